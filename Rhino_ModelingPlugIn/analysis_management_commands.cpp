// The analysis management host commands.
#include "Rhino_ModelingPlugIn/analysis_management_commands.h"

#include "analysis/management/analysis_admin_command.h"
#include "analysis/management/analysis_admin_dialog.h"
#include "analysis/management/analyses_in_document.h"
#include "document/wrappers/host_services.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/analysis/analysis_manager.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/rhino_app.h"

namespace {

ON_UUID Uuid(const char* text) {
    ON_UUID id{};
    (void)ON_UuidFromString(text, id);
    return id;
}

// A management run started under the command's help page; true when it started.
bool StartManagement(KAM_CRhinoCommand& host) {
    auto command = KAM_AnalysisAdminCommand_ptr::Adopt(new KAM_AnalysisAdminCommand);
    command->SetMode(KAM_AnalysisAdminCommand::kManagementMode);
    (void)host.BuildHelpUrl(command->GetHelpTopic());
    if (!command->Start(kAnalysisManagementTypeId, KAM_WString(host.GetHelpUrl().Array()))) return false;
    AnalysisManagementRunning = true;
    return true;
}

void PrepareManagementHelp(KAM_CRhinoCommand& host) {
    auto command = KAM_AnalysisAdminCommand_ptr::Adopt(new KAM_AnalysisAdminCommand);
    (void)host.BuildHelpUrl(command->GetHelpTopic());
}

void PublishAll(const KAM_AnalysisManager_ptr& manager, int kind) {
    KAM_AnalysisModifyEvent event(-1, kind);
    manager->Publish(event);
}

}  // namespace

CCommandKAMAnalysisManager::CCommandKAMAnalysisManager()
    : KAM_CRhinoCommand(false, false), m_uuid(Uuid("d3d1768e-5815-48fb-ab04-1946196c6953")) {}

CRhinoCommand::result CCommandKAMAnalysisManager::RunCommand(const CRhinoCommandContext&) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return StartManagement(*this) ? success : failure;
}

void CCommandKAMAnalysisManager::PrepareHelpUrl() { PrepareManagementHelp(*this); }

CCommandKAMAnalysisAdmin::CCommandKAMAnalysisAdmin()
    : KAM_CRhinoCommand(false, false), m_uuid(Uuid("b589ed28-e5ff-40d2-b47c-e052f73978a1")) {}

CRhinoCommand::result CCommandKAMAnalysisAdmin::RunCommand(const CRhinoCommandContext&) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    int action =
        AskAnalysisAdminAction(L"Action", 9, kEdit, L"Edit", L"ActivateAll", L"DeactivateAll", L"ShowHandles",
                               L"HideHandles", L"ActivateShow", L"DeactivateHide", L"DeleteAll", L"ResetHandles");
    if (action < kEdit || action > kResetHandles) action = kEdit;
    const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
    if (manager->GetAnalysisCount() > 0 && !AnalysisBackgroundRunning)
        (void)RhinoApp().RunScript(kAnalysisBackgroundScript, 1);
    switch (action) {
        case kEdit: return StartManagement(*this) ? success : failure;
        case kActivateAll: manager->ActivateAll(true); break;
        case kDeactivateAll: manager->ActivateAll(false); break;
        case kShowHandles: PublishAll(manager, KAM_AnalysisManager::kShowAllLabels); break;
        case kHideHandles: PublishAll(manager, KAM_AnalysisManager::kHideAllLabels); break;
        case kActivateShow:
            manager->ActivateAll(true);
            PublishAll(manager, KAM_AnalysisManager::kShowAllLabels);
            break;
        case kDeactivateHide:
            manager->ActivateAll(false);
            PublishAll(manager, KAM_AnalysisManager::kHideAllLabels);
            break;
        case kDeleteAll: manager->DeleteAll(); break;
        case kResetHandles: manager->ResetToolPositions(); break;
        default: break;
    }
    // The action was done: it answers success.
    return success;
}

void CCommandKAMAnalysisAdmin::PrepareHelpUrl() { PrepareManagementHelp(*this); }
