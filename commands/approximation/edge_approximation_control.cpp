// KAM_EdgeApproximationControl: the Edge Approximation command's control; see edge_approximation_control.h.
#include "commands/approximation/edge_approximation_control.h"

#include <vector>

#include "display/displayables/display_object.h"
#include "commands/approximation/approximation_instant_analyses.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"

using namespace edge_approximation;

namespace {

// Sub-objects: surface edges, naked ones only.
constexpr int kEdgeSubObjects = 2;
constexpr int kNakedEdges = 256;

}  // namespace

KAM_EdgeApproximationControl::KAM_EdgeApproximationControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                           const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    if (auto* approx = dynamic_cast<KAM_EdgeApproximationOperator*>(op.Get()))
        m_approx = KAM_EdgeApproximationOperator_ptr(approx);
}

void KAM_EdgeApproximationControl::CreateParameterUI() {
    // Applied and unchanged: OK computes again only after a change.
    m_needsApply = false;
    m_selectButton = ValueUI(m_listUI, kSelectEdgeButton);
    KAM_ParameterBase_ptr found;
    if (m_listUI && m_listUI->FindParameter(kSelectedEdge, found, true)) m_edge = found;
    if (AskFor(m_edge, {L"Select Surface Boundary Edge for Re-Approximation", {KAM_ObjectType::kCurve}, 1, 1})) {
        m_edge->AddSubObjectFilter(kEdgeSubObjects);
        m_edge->AddSubObjectFilter(kNakedEdges);
        ShowAndBind(m_edge, m_listUI, kSelectEdgeButton, true);
    }
    if (m_selectButton) m_selectButton->SetBoolValue(false, true);
    m_degree = ValueUI(m_listUI, kDegree);
    m_impliedSegments = ValueUI(m_listUI, kImpliedSegments);
    m_maxSegments = ValueUI(m_listUI, kMaxSegmentsKey);
    m_tolerance = ValueUI(m_listUI, kDeviationTolerance);
    m_mode = ValueUI(m_listUI, kDiscretizationMode);
    m_originalDegree = ValueUI(m_listUI, kOriginalDegree);
    m_originalSegments = ValueUI(m_listUI, kOriginalSegmentCount);
    ApplyRanges(m_listUI, kParameters);
    KAM_ParFactory::CreateParametersUI(m_listUI, kControlParameters);
    m_optionsButton = ValueUI(m_listUI, kAnalysisOptionsButton);
    EnableSettingsPersistence();
    for (const char* key : {kDegree, kMaxSegmentsKey, kDeviationTolerance, kDiscretizationMode})
        (void)m_listUI->SetPersistent(key);
}

void KAM_EdgeApproximationControl::CreateAnalyses() {
    m_deviationAnalysis = EnlistDeviationAnalysis(m_listUI, GetRunId(), kInputObjectList, kSelectedEdge, kInputPairs,
                                                  kSelectedEdge, true);
}

bool KAM_EdgeApproximationControl::EdgeComplete() const { return IsSelectionComplete(m_edge); }

bool KAM_EdgeApproximationControl::CanApply() const {
    if (!EdgeComplete()) return false;
    const int degree = m_originalDegree ? m_originalDegree->GetIntValue() : kEdgeApproxUnsetInt;
    const int spans = m_originalSegments ? m_originalSegments->GetIntValue() : kEdgeApproxUnsetInt;
    return (degree != kEdgeApproxUnsetInt && degree > 3) || (spans != kEdgeApproxUnsetInt && spans > 1);
}

void KAM_EdgeApproximationControl::ShowFeedback(bool show) {
    if (!m_edge) return;
    m_edge->SetHighlight(show, false);
    m_edge->UpdateDocumentSelection();
}

void KAM_EdgeApproximationControl::UpdateDeviationLine() {
    if (!m_approx) return;
    if (m_deviationAnalysis)
        m_approx->UpdateMaxDeviationDisplay(m_deviationAnalysis->IsActive(), m_deviationAnalysis->GetScalingFactor());
    else
        m_approx->RemoveMaxDeviationLine(true);
}

void KAM_EdgeApproximationControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "TransactionDone" || key == "UndoRedoDone") {
            ShowFeedback(false);
            UpdateDeviationLine();
            UpdateEnableStates();
        }
        if (m_deviationAnalysis) m_deviationAnalysis->UpdateUI(m_listUI, key);
        return;
    }
    // The base control refreshes the enable states once after each edit.
    if (key == kSelectEdgeButton) {
        if (IsOn(m_selectButton) && GetSelector()) m_selectionRuns = StartSelection(m_edge, false);
    } else if (key == kSelectedEdge) {
        ShowFeedback(true);
        if (m_approx) (void)m_approx->PrepareInput(true);
        m_needsApply = true;
    } else if (m_deviationAnalysis && m_deviationAnalysis->NeedsRecalculation(key)) {
        UpdateDeviationLine();
        m_deviationAnalysis->UpdateUI(m_listUI, key);
        if (m_operator) m_operator->ToggleAnalysis(GetRunId(), m_deviationAnalysis->GetSerialNumber());
    } else if (key == kDegree || key == kMaxSegmentsKey || key == kDeviationTolerance || key == kDiscretizationMode) {
        m_needsApply = true;
    }
}

void KAM_EdgeApproximationControl::Refresh() {
    UpdateEnableStates();
    if (m_deviationAnalysis) m_deviationAnalysis->UpdateUI(m_listUI, "");
    if (GetSelector()) m_selectionRuns = StartSelection(m_edge, false);
}

void KAM_EdgeApproximationControl::UpdateEnableStates() {
    SetEnabled(m_optionsButton, m_deviationAnalysis && m_deviationAnalysis->IsActive());
    const bool can = CanApply();
    SetButtonEnabled(kAttributeOkButton, can);
    SetButtonEnabled(kAttributeApplyButton, can);
}

bool KAM_EdgeApproximationControl::UpdateDisplayObjects(bool publish) {
    if (!m_container) return false;
    const char* name = m_resultDisplayName.c_str();
    const bool removed = m_container->RemoveByName(name, false);
    bool added = false;
    if (m_approx) {
        KAM_FeatureList features;
        KAM_ObjectArray<KAM_DisplayParameter_ptr> parameters;
        const int n = m_approx->GetResultEdgeDisplay(features, parameters);
        for (int i = 0; i < n && i < features.GetCount() && i < parameters.GetCount(); ++i) {
            auto object = KAM_DisplayObject_ptr::Adopt(
                new KAM_DisplayObject(name, KAM_BaseUnknown_ptr(features[i]), parameters[i], false));
            std::vector<KAM_DisplayObject_ptr> same;
            m_container->FindByName(name, same);
            bool there = false;
            for (const KAM_DisplayObject_ptr& o : same) there = there || (o && o->IsSameAs(*object));
            if (!there) added = m_container->Add(object) || added;
        }
    }
    if (!added && !removed) return false;
    TakeReferenceFeature();
    m_container->PublishChange(name, publish);
    return true;
}

void KAM_EdgeApproximationControl::Close() {
    m_deviationAnalysis.Reset();
    m_approx.Reset();
    m_edge.Reset();
    for (KAM_ValueParameterUI_ptr* p : {&m_selectButton, &m_degree, &m_impliedSegments, &m_maxSegments, &m_tolerance,
                                        &m_mode, &m_originalDegree, &m_originalSegments, &m_optionsButton})
        p->Reset();
    KAM_ControlBase::Close();
}
