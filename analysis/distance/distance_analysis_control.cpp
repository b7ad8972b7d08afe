// The distance analysis control: the two selections and the computation once both hold.
#include "analysis/distance/distance_analysis_control.h"

#include "analysis/distance/distance_analysis_definition.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/selection_setup.h"

void KAM_DistanceAnalysisControl::Close() {
    KAM_AnalysisCmdControlBase::Close();
    if (m_state != kClosedAfterCancel && m_state != kClosedAfterOk) return;
    m_objectSelection.Reset();
    m_referenceSelection.Reset();
    m_objectButton.Reset();
    m_referenceButton.Reset();
}

void KAM_DistanceAnalysisControl::SetUpSelection(const KAM_SelectionParameter_ptr& selection, bool reference) {
    if (!selection || !selection->GetSelectionInfo()) return;
    KAM_SelectionInfo& info = *selection->GetSelectionInfo();
    info.m_prompt = reference ? L"Select Point, Curve, Surface or Mesh as reference for distance analysis"
                              : L"Select Point, Curve, Surface or Mesh";
    info.m_geometryFilter.SetCount(0);
    info.m_attributeFilter.SetCount(0);
    for (int code : {1, 4, 8, 16, 0x200000, 32}) info.AddGeometryFilter(code);
    selection->AddSubObjectFilter(2);
    selection->AddSubObjectFilter(1);
    info.m_minimumCount = 1;
    info.m_maximumCount = 1;
    info.m_distinctFromOthers = true;
    info.m_allowBlockGeometry = reference;
    info.m_acceptExtrusions = true;
    SetFeedbackShown(selection, true);
    selection->BindStartParameter(KAM_ParameterList_ptr(m_listUI),
                                  reference ? kDistanceSelectReferences : kDistanceSelectObject);
}

void KAM_DistanceAnalysisControl::CreateParameterUI() {
    if (!m_listUI) return;
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kDistanceSelectObject, false);
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kDistanceSelectReferences, false);
    (void)m_listUI->GetValueParameterUI(kDistanceSelectObject, m_objectButton);
    (void)m_listUI->GetValueParameterUI(kDistanceSelectReferences, m_referenceButton);
    m_objectSelection = KAM_SelectionParameter_ptr(FindParameter(kDistanceSelectedObject));
    SetUpSelection(m_objectSelection, false);
    m_referenceSelection = KAM_SelectionParameter_ptr(FindParameter(kDistanceSelectedReferences));
    SetUpSelection(m_referenceSelection, true);
    EnableSettingsPersistence();
    (void)m_listUI->SetPersistent(kDistanceProjectToCPlane);
}

bool KAM_DistanceAnalysisControl::StartObjectSelection() {
    m_selectionRunning = StartSelection(m_objectSelection, false);
    SetFeedbackShown(m_objectSelection, false, KAM_FeedbackMeshes::kSkip);
    SetFeedbackShown(m_referenceSelection, true);
    return m_selectionRunning;
}

bool KAM_DistanceAnalysisControl::StartReferenceSelection() {
    SetUpSelection(m_referenceSelection, true);
    m_selectionRunning = StartSelection(m_referenceSelection, false);
    SetFeedbackShown(m_referenceSelection, false, KAM_FeedbackMeshes::kSkip);
    SetFeedbackShown(m_objectSelection, true);
    return m_selectionRunning;
}

bool KAM_DistanceAnalysisControl::CheckSelections() {
    const bool object = IsSelectionComplete(m_objectSelection), reference = IsSelectionComplete(m_referenceSelection);
    if (!object) {
        (void)StartObjectSelection();
    } else if (reference) {
        SetFeedbackShown(m_objectSelection, false, KAM_FeedbackMeshes::kSkip);
        SetFeedbackShown(m_referenceSelection, false, KAM_FeedbackMeshes::kSkip);
    } else {
        (void)StartReferenceSelection();
    }
    return object && reference;
}

void KAM_DistanceAnalysisControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) return;
    bool complete = false;
    if (key == kDistanceSelectObject) {
        if (m_objectButton && m_objectButton->GetBoolValue()) (void)StartObjectSelection();
        return;
    }
    if (key == kDistanceSelectReferences) {
        if (m_referenceButton && m_referenceButton->GetBoolValue()) (void)StartReferenceSelection();
        return;
    }
    if (key == kDistanceSelectedObject || key == kDistanceSelectedReferences) {
        complete = CheckSelections();
    } else if (key == kDistanceProjectToCPlane) {
        complete = true;
    } else {
        (void)HandleExternalNameChange(key);
        return;
    }
    UpdateEnableStates();
    // Refused by the operator until both lists hold an object.
    if (complete) ForceApply("Analyze", KAM_TransactionApply);
}

void KAM_DistanceAnalysisControl::UpdateEnableStates() {
    const bool ready = IsSelectionComplete(m_objectSelection) && m_objectSelection->GetCount() > 0 &&
                       IsSelectionComplete(m_referenceSelection) && m_referenceSelection->GetCount() > 0;
    SetButtonEnabled(kAttributeOkButton, ready);
}
