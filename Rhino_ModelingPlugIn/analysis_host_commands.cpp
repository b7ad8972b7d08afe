// The label run's and the kind toggle's host commands.
#include "Rhino_ModelingPlugIn/analysis_host_commands.h"

#include <string>
#include <vector>

#include "analysis/management/analysis_admin_tool_dialog.h"
#include "analysis/management/analysis_admin_command.h"
#include "document/wrappers/host_services.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/analysis/analysis_manager.h"
#include "platform/mfc/afx_module_state.h"

namespace {

constexpr const wchar_t* kOverviewTopic = L"overview.htm";

}  // namespace

const wchar_t* const CCommandKAMAnalysisToggleCmd::kKindNames[kKindCount] = {
    L"CurveMatching", L"SurfaceMatching", L"Sections",   L"Deviation",       L"Distance",
    L"Curvature",     L"ShadedCurvature", L"DraftAngle", L"ShadedDeviation",
};
const KAM_CommandId CCommandKAMAnalysisToggleCmd::kKindCommandIds[kKindCount] = {
    KAM_CommandId::kCurveMatchingAnalysis,   KAM_CommandId::kSurfaceMatchingAnalysis,
    KAM_CommandId::kSectionAnalysis,         KAM_CommandId::kDeviationAnalysis,
    KAM_CommandId::kDistanceAnalysis,        KAM_CommandId::kCurvatureAnalysis,
    KAM_CommandId::kShadedCurvatureAnalysis, KAM_CommandId::kDraftAngleAnalysis,
    KAM_CommandId::kShadedDeviationAnalysis};

CCommandKAMAnalysisBackgroundCmd::CCommandKAMAnalysisBackgroundCmd() : KAM_CRhinoCommand(false, false) {
    (void)ON_UuidFromString("5d0e3b7a-61c4-4f2e-8a93-7b1c2d4e5f47", m_uuid);
}

CRhinoCommand::result CCommandKAMAnalysisBackgroundCmd::RunCommand(const CRhinoCommandContext&) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (AnalysisBackgroundRunning) return failure;
    auto command = KAM_AnalysisAdminCommand_ptr::Adopt(new KAM_AnalysisAdminCommand);
    command->SetMode(KAM_AnalysisAdminCommand::kBackgroundMode);
    // A started run is held by the framework's registry; a refused one goes with this pointer.
    return command->Start(kAnalysisBackgroundTypeId, KAM_WString()) ? success : failure;
}

void CCommandKAMAnalysisBackgroundCmd::PrepareHelpUrl() { (void)BuildHelpUrl(kOverviewTopic); }

CCommandKAMAnalysisToggleCmd::CCommandKAMAnalysisToggleCmd() : KAM_CRhinoCommand(false, false) {
    (void)ON_UuidFromString("5d0e3b7a-61c4-4f2e-8a93-7b1c2d4e5f48", m_uuid);
}

CRhinoCommand::result CCommandKAMAnalysisToggleCmd::RunCommand(const CRhinoCommandContext&) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    std::vector<std::wstring> names;
    for (const wchar_t* name : kKindNames) names.emplace_back(name);
    for (const wchar_t* name : kKindNames) names.push_back(std::wstring(name) + L"All");
    std::vector<const wchar_t*> options;
    for (const std::wstring& name : names) options.push_back(name.c_str());
    int n = AskCommandOption(L"Activate/Deactivate", static_cast<int>(options.size()), options.data(), 1);
    if (n < 1 || n > 2 * kKindCount) n = 1;
    const bool all = n > kKindCount;
    const int kind = all ? n - kKindCount : n;
    KAM_AnalysisManager::Instance()->ToggleType(KAM_IdNumber(kKindCommandIds[kind - 1]), all);
    return success;
}

void CCommandKAMAnalysisToggleCmd::PrepareHelpUrl() { (void)BuildHelpUrl(kOverviewTopic); }
