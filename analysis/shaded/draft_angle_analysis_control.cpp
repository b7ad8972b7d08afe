// The draft angle control.
#include "analysis/shaded/draft_angle_analysis_control.h"

#include "analysis/curvature/curvature_analysis_control.h"
#include "analysis/shaded/draft_angle_analysis_operator.h"
#include "document/wrappers/construction_plane_list.h"
#include "framework/commands/reaction_table.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/range_edits.h"
#include "framework/parameters/selection_setup.h"
#include "kernel/base/kernel_constants.h"
#include "platform/windows/win_keyboard.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kAngleStep = 0.008726646259971648;  // half a degree

constexpr const char* kSelectAll = "DAA_SelectAllOption";
constexpr const char* kVector = "DAA_DraftVector";
constexpr const char* kAngle = "DAA_DraftAngle";
constexpr const char* kBoth = "DAA_BothDirections";
constexpr const char* kInvert = "DAA_InvertDirection";
constexpr const char* kPosition = "DAA_PostionTolerance";
constexpr const char* kDefect = "DAA_DefectTolerance";
constexpr const char* kSegment = "DAA_MaxSegmentLength";

}  // namespace

bool KAM_DraftAngleAnalysisControl::Bool(const char* key) const {
    const KAM_ValueParameterUI_ptr p = Find(key);
    return p && p->GetBoolValue();
}

KAM_DraftAngleAnalysisDefinition_ptr KAM_DraftAngleAnalysisControl::GetDefinition() const {
    const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator();
    return op ? KAM_DraftAngleAnalysisDefinition_ptr(op->GetDefinition()) : KAM_DraftAngleAnalysisDefinition_ptr();
}

void KAM_DraftAngleAnalysisControl::CreateParameterUI() {
    if (!m_listUI) return;
    m_needsApply = false;
    for (const char* key : {kSetX, kSetY, kSetZ, kCreateCPlane, kSelectCPlane, kSuggest})
        (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, key, false);
    if (const KAM_ValueParameterUI_ptr all = Find(kSelectAll)) all->SetBoolValue(false, true);
    m_selection = KAM_SelectionParameter_ptr(FindParameter(kDraftAngleSelection));
    if (const KAM_SelectionInfo_ptr info =
            AskFor(m_selection, {L"Select set of surfaces or meshes for draft angle analysis",
                                 {KAM_ObjectType::kSurface, KAM_ObjectType::kPolysurfaceFilter, KAM_ObjectType::kMesh},
                                 1,
                                 0})) {
        m_selection->AddSubObjectFilter(0x4000);
        m_selection->SetHighlight(true, true);
        info->m_distinctFromOthers = true;
        m_selection->BindStartParameter(KAM_ParameterList_ptr(m_listUI),
                                        KAM_DraftAngleAnalysisOperator::kSelectObjectButton);
        info->m_allowBlockGeometry = true;
        info->m_acceptExtrusions = true;
    }
    if (const KAM_ValueParameterUI_ptr vector = Find(kVector)) {
        vector->SetVectorValue(KAM_Point3d(1, 0, 0), true);
        SetRangeIfDifferent(vector, -1.0, 1.0, 0.1);
    }
    SetRangeIfDifferent(Find(kAngle), 0.0, kHalfPi, kAngleStep);
    SetRangeIfDifferent(Find(kPosition), 0.001, 0.1, 0.001);
    SetRangeIfDifferent(Find(kDefect), 0.001, 0.1, 0.001);
    SetRangeIfDifferent(Find(kSegment), 0.05, 1.0, 0.05);
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kWriteCurves, false);
    EnableSettingsPersistence();
    for (const char* key : {kAngle, kBoth, kInvert, kPosition, kDefect, kSegment}) (void)m_listUI->SetPersistent(key);
}

void KAM_DraftAngleAnalysisControl::Refresh() {
    KAM_AnalysisCmdControlBase::Refresh();
    const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator();
    if (op && !op->IsLabelPlaced() && Bool(kSelectAll)) op->SetInputsSelected(true);
}

bool KAM_DraftAngleAnalysisControl::StartInitialSelection() {
    if (!m_selector || !m_selection) return false;
    m_selectionRunning = StartSelection(m_selection, false);
    return m_selectionRunning;
}

void KAM_DraftAngleAnalysisControl::StartObjectSelection() {
    (void)StartInitialSelection();
    if (m_selection && m_selection->GetSelectionFeedback() && m_selection->GetSelectionFeedback()->IsShown())
        m_selection->SetHighlight(false, true);
}

void KAM_DraftAngleAnalysisControl::DisableBeforeStep() {
    for (const char* key :
         {KAM_DraftAngleAnalysisOperator::kSelectObjectButton, kSelectAll, kSetX, kSetY, kSetZ, kCreateCPlane, kSuggest,
          kAngle, kBoth, kInvert, kPosition, kDefect, kSegment, kWriteCurves})
        SetEnabledIfChanged(Find(key), false);
}

void KAM_DraftAngleAnalysisControl::ApplyStep(int mode) {
    DisableBeforeStep();
    ForceApply(kStepName, mode);
    UpdateEnableStates();
}

void KAM_DraftAngleAnalysisControl::SetDraftVector(double x, double y, double z) {
    if (const KAM_ValueParameterUI_ptr vector = Find(kVector)) vector->SetVectorValue(KAM_Point3d(x, y, z), true);
}

void KAM_DraftAngleAnalysisControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) return;
    // What follows an edit of the dialog, by key: the edit's own work (false when nothing follows it),
    // then the computation; the base control refreshes the enable states after every edit. Any other
    // key changes nothing now.
    using C = KAM_DraftAngleAnalysisControl;
    enum : unsigned { kApply = 1 };
    static const KAM_KeyActionRow<bool (C::*)()> kReactions[] = {
        {KAM_DraftAngleAnalysisOperator::kSelectObjectButton, &C::PressSelectObject},
        {kSelectAll, &C::ChangeSelectAll, kApply},
        {kDraftAngleSelection, &C::TakeSelection, kApply},
        {kSetX, &C::SetDraftX, kApply},
        {kSetY, &C::SetDraftY, kApply},
        {kSetZ, &C::SetDraftZ, kApply},
        {kCreateCPlane, &C::CreateConstructionPlane},
        {kSuggest, &C::TakeSuggestedVector, kApply},
        {kVector, &C::FollowVectorTool},
        {kAngle, nullptr, kApply},
        {kBoth, nullptr, kApply},
        {kInvert, nullptr, kApply},
        {kWriteCurves, &C::WriteDefectCurves},
    };
    const auto* row = RowOfKey(kReactions, key);
    if (!row || (row->act && !(this->*row->act)())) return;
    if (row->follows & kApply) ApplyStep(KAM_TransactionApply);
}

bool KAM_DraftAngleAnalysisControl::PressSelectObject() {
    if (Bool(KAM_DraftAngleAnalysisOperator::kSelectObjectButton)) StartObjectSelection();
    return true;
}

bool KAM_DraftAngleAnalysisControl::ChangeSelectAll() {
    if (Bool(kSelectAll)) {
        if (m_selection) {
            (void)StopSelection(m_selection);
            m_selection->SetHighlight(false, true);
            if (m_selection->GetCount() > 0) m_selection->Clear(true);
        }
    } else {
        StartObjectSelection();
    }
    if (const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator()) op->SetInputsSelected(true);
    return true;
}

bool KAM_DraftAngleAnalysisControl::TakeSelection() {
    if (!m_selection) return false;
    m_selection->SetHighlight(false, true);
    return m_selection->GetCount() > 0;
}

bool KAM_DraftAngleAnalysisControl::SetDraftX() {
    SetDraftVector(1, 0, 0);
    return true;
}

bool KAM_DraftAngleAnalysisControl::SetDraftY() {
    SetDraftVector(0, 1, 0);
    return true;
}

bool KAM_DraftAngleAnalysisControl::SetDraftZ() {
    SetDraftVector(0, 0, 1);
    return true;
}

bool KAM_DraftAngleAnalysisControl::CreateConstructionPlane() {
    if (const KAM_DraftAngleAnalysisDefinition_ptr definition = GetDefinition())
        (void)definition->Implementation().CreateConstructionPlane();
    return true;
}

bool KAM_DraftAngleAnalysisControl::TakeSuggestedVector() {
    const KAM_DraftAngleAnalysisDefinition_ptr definition = GetDefinition();
    if (!definition) return false;
    const double* s = definition->Implementation().m_suggested;
    SetDraftVector(s[0], s[1], s[2]);
    return true;
}

bool KAM_DraftAngleAnalysisControl::FollowVectorTool() {
    switch (GetForcedTransactionMode()) {
        case KAM_TransactionDynamicStart: ApplyStep(KAM_TransactionDynamicStep); break;
        case KAM_TransactionDynamicStep:
            if (GetAsyncKeyState(VK_SHIFT) & 0x8000) ApplyStep(KAM_TransactionDynamicStep);
            break;
        case KAM_TransactionDynamicEnd: ApplyStep(KAM_TransactionDynamicEnd); break;
        default: ApplyStep(KAM_TransactionApply); break;
    }
    return true;
}

bool KAM_DraftAngleAnalysisControl::WriteDefectCurves() {
    // The tolerances are read now: changing them alone never recomputes the colouring.
    const KAM_DraftAngleAnalysisDefinition_ptr definition = GetDefinition();
    if (!definition) return false;
    DisableBeforeStep();
    definition->ApplyParameters(definition->GetParameterList());
    (void)definition->Implementation().CreateDefectCurves();
    return true;
}

void KAM_DraftAngleAnalysisControl::SetDraftVectorFromCPlane(int index) {
    KAM_ConstructionPlaneList planes;
    planes.Collect();
    if (index < 0 || index >= planes.Count()) return;
    const KAM_Plane& plane = planes.GetPlane(index);
    SetDraftVector(plane.zAxis.x, plane.zAxis.y, plane.zAxis.z);
}

void KAM_DraftAngleAnalysisControl::UpdateEnableStates() {
    const bool all = Bool(kSelectAll);
    const bool ready = all || IsSelectionComplete(m_selection);
    for (const char* key :
         {kSelectAll, kSetX, kSetY, kSetZ, kCreateCPlane, kSelectCPlane, kAngle, kPosition, kDefect, kSegment})
        SetEnabledIfChanged(Find(key), true);
    SetEnabledIfChanged(Find(KAM_DraftAngleAnalysisOperator::kSelectObjectButton), !all);
    bool suggested = false;
    if (const KAM_DraftAngleAnalysisDefinition_ptr definition = GetDefinition()) {
        const double* s = definition->Implementation().m_suggested;
        suggested = KAM_IsSet(s[0]) && KAM_IsSet(s[1]) && KAM_IsSet(s[2]);
    }
    SetEnabledIfChanged(Find(kSuggest), suggested);
    SetEnabledIfChanged(Find(kWriteCurves), suggested);
    const KAM_ValueParameterUI_ptr angle = Find(kAngle);
    const bool angled = angle && angle->GetDoubleValue() != 0.0;
    SetEnabledIfChanged(Find(kBoth), angled);
    SetEnabledIfChanged(Find(kInvert), angled && !Bool(kBoth));
    SetButtonEnabled(kAttributeApplyButton, ready);
    SetButtonEnabled(kAttributeOkButton, ready);
}
