// The deviation analysis control: the two selections, the ranges, the filters kept apart and the
// enable rules over the picked kinds.
#include "analysis/deviation/deviation_analysis_control.h"

#include "analysis/deviation/deviation_analysis_definition.h"
#include "document/model/doc_element.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/range_edits.h"
#include "framework/parameters/selection_setup.h"

namespace {

int FirstKind(const KAM_SelectionParameter_ptr& selection) {
    if (!IsSelectionComplete(selection) || selection->GetCount() == 0) return KAM_FeatureObj::kFeatureNone;
    const KAM_FeatureObj_ptr& first = selection->GetFeatures()[0];
    return first ? first->GetFeatureKind() : KAM_FeatureObj::kFeatureNone;
}

}  // namespace

void KAM_DeviationAnalysisControl::Close() {
    KAM_AnalysisCmdControlBase::Close();
    if (m_state != kClosedAfterCancel && m_state != kClosedAfterOk) return;
    m_objectSelection.Reset();
    m_referenceSelection.Reset();
    for (KAM_ValueParameterUI_ptr* p :
         {&m_objectButton, &m_referenceButton, &m_direction, &m_graphs, &m_points, &m_scaling, &m_directionPlane,
          &m_invert, &m_minFilter, &m_minFilterValue, &m_maxFilter, &m_maxFilterValue, &m_showMin, &m_showMax})
        p->Reset();
}

void KAM_DeviationAnalysisControl::ConfigureSelection(const KAM_SelectionParameter_ptr& selection, bool references) {
    if (!selection || !selection->GetSelectionInfo()) return;
    KAM_SelectionInfo& info = *selection->GetSelectionInfo();
    if (references) {
        info.m_prompt = L"Select Point(s), Curve(s), Surface(s) of Mesh(es) as reference for deviation analysis";
        info.AddGeometryFilter(1);
    } else {
        info.m_prompt = L"Select Curve, Surface or Mesh for deviation analysis";
    }
    for (int code : {4, 8, 16, 0x200000, 32}) info.AddGeometryFilter(code);
    selection->AddSubObjectFilter(2);
    selection->AddSubObjectFilter(1);
    info.m_minimumCount = 1;
    info.m_maximumCount = references ? 0 : 1;
    info.m_distinctFromOthers = true;
    info.m_allowBlockGeometry = references;
    info.m_acceptExtrusions = true;
    // The measured object's feedback is a temporary one; the references' stays.
    SetFeedbackShown(selection, true, references ? KAM_FeedbackMeshes::kInclude : KAM_FeedbackMeshes::kSkip);
    selection->BindStartParameter(KAM_ParameterList_ptr(m_listUI),
                                  references ? kDeviationSelectReferences : kDeviationSelectObjects);
}

void KAM_DeviationAnalysisControl::CreateParameterUI() {
    if (!m_listUI) return;
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kDeviationSelectObjects, false);
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kDeviationSelectReferences, false);
    m_objectButton = Find(kDeviationSelectObjects);
    m_referenceButton = Find(kDeviationSelectReferences);

    m_objectSelection = KAM_SelectionParameter_ptr(FindParameter(kDeviationSelectedObjects));
    ConfigureSelection(m_objectSelection, false);
    m_referenceSelection = KAM_SelectionParameter_ptr(FindParameter(kDeviationSelectedReferences));
    ConfigureSelection(m_referenceSelection, true);

    m_direction = Find(kDeviationProjectionMode);
    m_graphs = Find(kDeviationNbOfGraphs);
    m_points = Find(kDeviationNbOfPoints);
    m_scaling = Find(kDeviationScalingFactor);
    m_directionPlane = Find(kDeviationDirectionPlane);
    m_invert = Find(kDeviationInvertUV);
    m_minFilter = Find(kDeviationMinFilter);
    m_minFilterValue = Find(kDeviationMinFilterValue);
    m_maxFilter = Find(kDeviationMaxFilter);
    m_maxFilterValue = Find(kDeviationMaxFilterValue);
    m_showMin = Find(kDeviationShowMin);
    m_showMax = Find(kDeviationShowMax);

    SetRangeIfDifferent(m_graphs, 2, 100, 1);
    SetRangeIfDifferent(m_points, 2, 1000, 1);
    SetRangeIfDifferent(m_scaling, 0.1, 10000, 0.1);
    SetRangeIfDifferent(m_minFilterValue, 0, kFilterLimit, 1);
    SetRangeIfDifferent(m_maxFilterValue, 0.0001, kFilterLimit, 1);
    if (m_showMin) m_showMin->SetBoolValue(true, true);
    if (m_showMax) m_showMax->SetBoolValue(true, true);

    EnableSettingsPersistence();
    for (const char* key : {kDeviationProjectionMode, kDeviationNbOfGraphs, kDeviationNbOfPoints,
                            kDeviationScalingFactor, kDeviationShowMin, kDeviationShowMax})
        (void)m_listUI->SetPersistent(key);
}

bool KAM_DeviationAnalysisControl::StartInitialSelection() { return StartObjectSelection(); }

bool KAM_DeviationAnalysisControl::StartObjectSelection() {
    m_selectionRunning = StartSelection(m_objectSelection, false);
    SetFeedbackShown(m_objectSelection, false, KAM_FeedbackMeshes::kSkip);
    SetFeedbackShown(m_referenceSelection, true, KAM_FeedbackMeshes::kInclude);
    return m_selectionRunning;
}

bool KAM_DeviationAnalysisControl::StartReferenceSelection() {
    m_selectionRunning = StartSelection(m_referenceSelection, false);
    SetFeedbackShown(m_referenceSelection, false, KAM_FeedbackMeshes::kSkip);
    SetFeedbackShown(m_objectSelection, true, KAM_FeedbackMeshes::kSkip);
    return m_selectionRunning;
}

bool KAM_DeviationAnalysisControl::ContinueSelection() {
    const bool objects = IsSelectionComplete(m_objectSelection);
    const bool references = IsSelectionComplete(m_referenceSelection);
    if (!objects) {
        (void)StartObjectSelection();
    } else if (references) {
        SetFeedbackShown(m_objectSelection, false, KAM_FeedbackMeshes::kSkip);
        SetFeedbackShown(m_referenceSelection, false, KAM_FeedbackMeshes::kSkip);
    } else {
        (void)StartReferenceSelection();
    }
    return objects && references;
}

void KAM_DeviationAnalysisControl::KeepFiltersApart() {
    if (!m_minFilterValue || !m_maxFilterValue) return;
    double minimum = m_minFilterValue->GetDoubleValue();
    double maximum = m_maxFilterValue->GetDoubleValue();
    if (minimum >= maximum) {
        maximum = minimum + 0.01;
        if (maximum > kFilterLimit) {
            maximum = 10000.0;
            minimum = 9999.99;
            m_minFilterValue->SetDoubleValue(0.0, true);
        }
    }
    if (minimum >= maximum) {
        minimum = maximum - 0.01;
        if (minimum < 0.0001) {
            minimum = 0.0001;
            maximum = 0.0101;
        }
    }
    m_minFilterValue->SetDoubleValue(minimum, true);
    m_maxFilterValue->SetDoubleValue(maximum, true);
}

void KAM_DeviationAnalysisControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) return;
    if (key == kDeviationSelectObjects) {
        if (m_objectButton && m_objectButton->GetBoolValue()) (void)StartObjectSelection();
        return;
    }
    if (key == kDeviationSelectReferences) {
        if (m_referenceButton && m_referenceButton->GetBoolValue()) (void)StartReferenceSelection();
        return;
    }
    if (key == kDeviationSelectedObjects || key == kDeviationSelectedReferences) {
        const bool complete = ContinueSelection();
        UpdateEnableStates();
        if (!complete) return;
    } else if (key == kDeviationMinFilter || key == kDeviationMinFilterValue || key == kDeviationMaxFilter ||
               key == kDeviationMaxFilterValue) {
        KeepFiltersApart();
        UpdateEnableStates();
    } else if (key == kDeviationProjectionMode || key == kDeviationDirectionPlane || key == kDeviationNbOfGraphs ||
               key == kDeviationNbOfPoints || key == kDeviationScalingFactor || key == kDeviationInvertUV ||
               key == kDeviationShowMin || key == kDeviationShowMax) {
    } else {
        (void)HandleExternalNameChange(key);
        return;
    }
    // Refused by the operator until both lists hold an object.
    ForceApply("Analyze", KAM_TransactionApply);
}

void KAM_DeviationAnalysisControl::UpdateEnableStates() {
    using F = KAM_FeatureObj;
    const int object = FirstKind(m_objectSelection);
    const int reference = FirstKind(m_referenceSelection);
    bool curve = object == F::kFeatureCurve || object == F::kFeaturePolylineCurve || object == F::kFeatureEdge;
    bool polyline = object == F::kFeaturePolylineCurve;
    bool surface = object == F::kFeatureSurface || object == F::kFeaturePolysurface;
    const bool mesh = object == F::kFeatureMesh;
    if (reference == F::kFeaturePoint || (mesh && reference == F::kFeatureMesh)) curve = polyline = true;
    const bool referenceCurve =
        reference == F::kFeatureCurve || reference == F::kFeaturePolylineCurve || reference == F::kFeatureEdge;
    if (!surface) surface = reference == F::kFeaturePolysurface || (mesh && reference == F::kFeatureSurface);

    SetEnabledIfChanged(m_direction, !referenceCurve);
    SetEnabledIfChanged(m_graphs, !curve);
    SetEnabledIfChanged(m_points, !polyline);
    SetEnabledIfChanged(m_invert, surface);
    SetEnabledIfChanged(m_minFilterValue, m_minFilter && m_minFilter->GetBoolValue());
    SetEnabledIfChanged(m_maxFilterValue, m_maxFilter && m_maxFilter->GetBoolValue());
    SetButtonEnabled(kAttributeOkButton,
                     IsSelectionComplete(m_objectSelection) && IsSelectionComplete(m_referenceSelection));
}
