// The classic and multi-plane section controls: selections, ranges, the reactions to changes and the
// enable rules.
#include "analysis/geometry/analysis_values.h"
#include "analysis/sections/section_analysis_control.h"

#include "analysis/sections/section_analysis_classic_definition.h"
#include "analysis/sections/section_control_support.h"
#include "document/wrappers/construction_plane_list.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/range_edits.h"
#include "framework/commands/reaction_table.h"

using namespace KAM_SectionControlSupport;

KAM_SectionAnalysisClassicControl::KAM_SectionAnalysisClassicControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                                     const KAM_ParameterListUI_ptr& list)
    : KAM_SectionAnalysisClassicControl(runId, op, list, false) {}

KAM_SectionAnalysisClassicControl::KAM_SectionAnalysisClassicControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                                     const KAM_ParameterListUI_ptr& list,
                                                                     bool multiPlane)
    : KAM_SectionControlBase(runId, op, list), m_multiPlane(multiPlane) {}

void KAM_SectionAnalysisClassicControl::Close() {
    KAM_AnalysisCmdControlBase::Close();
    if (m_state != kClosedAfterCancel && m_state != kClosedAfterOk) return;
    m_selection.Reset();
    m_radialSelection.Reset();
    for (KAM_ValueParameterUI_ptr* p :
         {&m_selectButton,   &m_useAll,         &m_plane,    &m_selectRadial, &m_selectCPlane,
          &m_definedPlane,   &m_offsetMode,     &m_count,    &m_offset,       &m_discrete,
          &m_color,          &m_checkCurvature, &m_activity, &m_displayMode,  &m_scaling,
          &m_scaleCurvature, &m_scaleRadius,    &m_invert,   &m_suggest,      &m_save})
        p->Reset();
}

void KAM_SectionAnalysisClassicControl::CreateParameterUI() {
    m_applyOnDemand = true;
    m_needsApply = false;
    if (!m_listUI) return;
    for (const char* key :
         {kSectionSelectButton, kSectionSelectRadialButton, kSectionSelectCPlane, kSectionCurvatureActivityFlag})
        (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, key, false);
    const KAM_ParameterList_ptr list(m_listUI);
    m_selection = KAM_SelectionParameter_ptr(FindParameter(kSectionSelectedObjects));
    SetUpSelection(m_selection, L"Select Surfaces and/or Meshes", {0x200000, 8, 0x20}, false, 0, list,
                   kSectionSelectButton);
    m_radialSelection = KAM_SelectionParameter_ptr(FindParameter(kSectionSelectedRadialObjects));
    SetUpSelection(m_radialSelection, L"Select Curve", {4}, true, 1, list, kSectionSelectRadialButton);

    (void)KAM_ParFactory::CreateDoubleParameterUI(m_listUI, kSectionScaleFactorCurvature, 10.0);
    (void)KAM_ParFactory::CreateDoubleParameterUI(m_listUI, kSectionScaleFactorRadius, 1.0);
    m_selectButton = Find(kSectionSelectButton);
    m_selectRadial = Find(kSectionSelectRadialButton);
    m_selectCPlane = Find(kSectionSelectCPlane);
    m_activity = Find(kSectionCurvatureActivityFlag);
    m_scaleCurvature = Find(kSectionScaleFactorCurvature);
    m_scaleRadius = Find(kSectionScaleFactorRadius);
    m_scaling = Find(kSectionCurvatureScalingFactor);
    m_count = Find(kSectionNbOfPlanes);
    m_offset = Find(kSectionOffset);
    m_discrete = Find(kSectionDiscrete);
    SetRangeIfDifferent(m_scaleCurvature, 0, kMaxGraphScalingFactor, 1);
    SetRangeIfDifferent(m_scaleRadius, 0, kMaxGraphScalingFactor, 1);
    SetRangeIfDifferent(m_scaling, 0, kMaxGraphScalingFactor, 1);
    SetIntRangeIfDifferent(m_count, 1, 100, 1);
    SetRangeIfDifferent(m_offset, 0.1, 1000, 1);
    SetRangeIfDifferent(m_discrete, -100000, 100000, 10);

    m_useAll = Find(kSectionUseAllObjects);
    m_plane = Find(kSectionPlane);
    m_definedPlane = Find(kSectionDefinedPlane);
    m_offsetMode = Find(kSectionOffsetMode);
    m_color = Find(kSectionColor);
    m_checkCurvature = Find(kSectionCheckCurvature);
    m_displayMode = Find(kSectionCurvatureDisplayMode);
    m_invert = Find(kSectionCurvatureInvertGraphDirection);
    m_suggest = Find(kSectionSuggestScale);
    m_save = Find(kSectionSaveButton);

    EnableSettingsPersistence();
    for (const char* key :
         {kSectionUseAllObjects, kSectionPlane, kSectionColor, kSectionOffsetMode, kSectionCheckCurvature,
          kSectionCurvatureDisplayMode, kSectionCurvatureInvertGraphDirection})
        (void)m_listUI->SetPersistent(key);
}

void KAM_SectionAnalysisClassicControl::Refresh() {
    KAM_AnalysisControlBase::Refresh();
    const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator();
    const char* own = m_multiPlane ? "KAM_SectionAnalysisNOperator" : "KAM_SectionAnalysisClassicOperator";
    if (op && op->IsKindOf(own) && (m_multiPlane || !op->IsKindOf("KAM_SectionAnalysisNOperator")) &&
        !op->IsLabelPlaced() && BoolOf(m_useAll))
        op->SetInputsSelected(true);
    const KAM_ValueParameterUI_ptr remembered = RememberedScale();
    if (m_scaling && remembered) m_scaling->SetDoubleValue(remembered->GetDoubleValue(), true);
    UpdateEnableStates();
    m_savedPlaneMode = IntOf(m_plane);
}

void KAM_SectionAnalysisClassicControl::OnNewAnalysis() {
    if (!m_multiPlane && BoolOf(m_useAll)) {
        m_needsApply = true;
    } else if (!BoolOf(m_useAll) && m_selector) {
        (void)StartSelection(m_selection, false);
    }
    const int mode = IntOf(m_plane);
    if (mode == kSectionPlaneRadial || mode == kSectionPlaneCPlane) SetPlaneMode(kSectionPlaneX);
}

void KAM_SectionAnalysisClassicControl::ApplyConstructionPlane(int index) {
    KAM_ConstructionPlaneList planes;
    planes.Collect();
    if (index < 0 || index >= planes.Count() || !m_definedPlane) return;
    m_definedPlane->SetPlaneValue(planes.GetPlane(index), true);
}

void KAM_SectionAnalysisClassicControl::OnOk() {
    KAM_AnalysisControlBase::OnOk();
    if (m_multiPlane)
        m_needsApply = true;
    else
        MarkCalculation();
}

namespace {

// What follows a key's own reaction, in this order: the edit marked as not applied yet, the
// calculation marked, the enable states refreshed once, an apply forced.
constexpr int kModified = 1;
constexpr int kCalculate = 2;
constexpr int kStates = 4;
constexpr int kApply = 8;

using Control = KAM_SectionAnalysisClassicControl;

// A key's reaction: its own action (none for the plain settings) and what follows it in the classic
// and in the multi-plane control. The curvature check box, whose follow-ups depend on its value,
// reacts on its own.
struct Reaction {
    const char* key;
    bool (Control::*act)();
    int classic;
    int multiPlane;
};

}  // namespace

void KAM_SectionAnalysisClassicControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "TransactionDone" || key == "UndoRedoDone") UpdateEnableStates();
        return;
    }
    static const Reaction kReactions[] = {
        {kSectionSelectedObjects, &Control::StopCompleteSelection, kCalculate | kStates | kApply, kStates | kApply},
        {kSectionUseAllObjects, &Control::FollowUseAll, kModified | kCalculate | kStates, kModified | kStates},
        {kSectionSelectRadialButton, &Control::StartRadialSelection, kCalculate | kStates, kStates},
        {kSectionSelectedRadialObjects, &Control::TakeRadialSelection, kModified | kCalculate | kStates,
         kModified | kStates},
        {kSectionPlane, &Control::FollowPlaneMode, kModified | kCalculate | kStates, kModified | kStates},
        {kSectionOffsetMode, nullptr, kModified | kCalculate | kStates, kModified | kStates},
        {kSectionNbOfPlanes, nullptr, kModified | kCalculate | kStates, kModified | kStates},
        {kSectionOffset, nullptr, kModified | kCalculate | kStates, kModified | kStates},
        {kSectionDiscrete, nullptr, kModified | kCalculate | kStates, kModified | kStates},
        {kSectionDefinedPlane, nullptr, kModified | kCalculate | kStates, kModified | kStates},
        {kSectionColor, nullptr, kModified | kStates | kApply, kModified | kStates},
        {kSectionCurvatureInvertGraphDirection, nullptr, kModified | kStates | kApply, kModified | kStates},
        {kSectionCurvatureScalingFactor, &Control::RememberScale, kModified | kStates | kApply, kModified | kStates},
        {kSectionSuggestScale, &Control::PressSuggestScale, kModified | kStates | kApply, kModified | kStates | kApply},
        {kSectionCurvatureActivityFlag, &Control::FollowCurvatureActivity, kModified | kCalculate | kStates,
         kModified | kStates},
        {kSectionCurvatureDisplayMode, &Control::RestoreRememberedScale, kModified | kCalculate | kStates,
         kModified | kStates | kApply},
        {kSectionSaveButton, &Control::RequestCommit, kCalculate | kApply, kApply},
    };
    int follows = 0;
    if (key == kSectionSelectButton) {
        if (BoolOf(m_selectButton) && m_selector) (void)StartSelection(m_selection, false);
        return;
    } else if (key == kSectionCheckCurvature) {
        const bool on = BoolOf(m_checkCurvature);
        if (m_activity) m_activity->SetBoolValue(on, true);
        follows = kModified | kStates;
        // The classic sections recompute with their graphs and redraw at once without them.
        if (!m_multiPlane)
            follows |= on ? kCalculate : kApply;
        else
            follows |= kApply;
    } else {
        const Reaction* row = RowOfKey(kReactions, key);
        if (!row) {
            (void)HandleExternalNameChange(key);
            return;
        }
        if (row->act) (void)(this->*row->act)();
        follows = m_multiPlane ? row->multiPlane : row->classic;
    }
    if (follows & kModified) m_needsApply = true;
    if (follows & kCalculate) MarkCalculation();
    if (follows & kStates) UpdateEnableStates();
    if (follows & kApply) ForceApply("Analyze", KAM_TransactionApply);
}

bool KAM_SectionAnalysisClassicControl::StopCompleteSelection() {
    if (IsSelectionComplete(m_selection)) (void)StopSelection(m_selection);
    return true;
}

bool KAM_SectionAnalysisClassicControl::FollowUseAll() {
    if (BoolOf(m_useAll))
        (void)StopSelection(m_selection);
    else if (m_selector)
        (void)StartSelection(m_selection, false);
    if (const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator()) op->SetInputsSelected(true);
    return true;
}

bool KAM_SectionAnalysisClassicControl::StartRadialSelection() {
    if (BoolOf(m_selectRadial) && m_selector) (void)StartSelection(m_radialSelection, false);
    return true;
}

bool KAM_SectionAnalysisClassicControl::TakeRadialSelection() {
    if (IsSelectionComplete(m_radialSelection)) {
        (void)StopSelection(m_radialSelection);
        m_savedPlaneMode = kSectionPlaneRadial;
        SetPlaneMode(kSectionPlaneRadial);
    } else {
        SetPlaneMode(m_savedPlaneMode == kSectionPlaneRadial ? kSectionPlaneX : m_savedPlaneMode);
    }
    return true;
}

bool KAM_SectionAnalysisClassicControl::FollowPlaneMode() {
    const int mode = IntOf(m_plane);
    if (mode == kSectionPlaneRadial) {
        if (m_radialSelection) m_radialSelection->Clear(true);
        if (m_selector) (void)StartSelection(m_radialSelection, false);
    } else {
        (void)StopSelection(m_radialSelection);
        if (m_radialSelection) m_radialSelection->Clear(true);
        m_savedPlaneMode = mode;
    }
    return true;
}

void KAM_SectionAnalysisClassicControl::UpdateEnableStates() {
    SetEnabledIfChanged(m_selectButton, !BoolOf(m_useAll));
    SetEnabledIfChanged(m_selectCPlane, false);
    SetEnabledIfChanged(m_selectRadial, false);
    const int planeMode = IntOf(m_plane);
    if (planeMode == kSectionPlaneRadial && !IsSelectionComplete(m_radialSelection)) {
        SetPlaneMode(m_savedPlaneMode == kSectionPlaneRadial ? kSectionPlaneX : m_savedPlaneMode);
        SetEnabledIfChanged(m_selectRadial, true);
    }
    if (planeMode == kSectionPlaneCPlane) SetEnabledIfChanged(m_selectCPlane, true);
    switch (IntOf(m_offsetMode)) {
        case kSectionByNumber:
            SetEnabledIfChanged(m_count, true);
            SetEnabledIfChanged(m_offset, false);
            SetEnabledIfChanged(m_discrete, false);
            if (planeMode == kSectionPlaneRadial) SetEnabledIfChanged(m_selectRadial, true);
            break;
        case kSectionByOffset:
            SetEnabledIfChanged(m_count, false);
            SetEnabledIfChanged(m_offset, true);
            SetEnabledIfChanged(m_discrete, false);
            break;
        case kSectionDiscreteMode:
            SetEnabledIfChanged(m_count, false);
            SetEnabledIfChanged(m_offset, false);
            SetEnabledIfChanged(m_discrete, true);
            break;
        default: break;
    }
    const bool curvature = BoolOf(m_checkCurvature);
    for (const KAM_ValueParameterUI_ptr& p : {m_suggest, m_displayMode, m_scaling, m_invert})
        SetEnabledIfChanged(p, curvature);
    const KAM_ValueParameterUI_ptr remembered = RememberedScale();
    if (remembered && m_scaling && remembered->GetDoubleValue() != m_scaling->GetDoubleValue())
        remembered->SetDoubleValue(m_scaling->GetDoubleValue(), true);
    const bool ready = BoolOf(m_useAll) || IsSelectionComplete(m_selection);
    const bool idle = !GetActiveSelectionParameter();
    if (m_multiPlane) {
        SetButtonEnabled(kAttributeApplyButton, idle && ready);
        SetButtonEnabled(kAttributeOkButton, idle && ready);
    } else {
        SetButtonEnabled(kAttributeApplyButton, idle && ready && (m_needsApply || !m_applyOnDemand));
        SetButtonEnabled(kAttributeOkButton, ready);
    }
}
