// KAM_SurfaceApproximationControl: the Surface Approximation command's control; see surface_approximation_control.h.
#include "commands/approximation/surface_approximation_control.h"

#include "commands/approximation/approximation_instant_analyses.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"

using namespace surface_approximation;

KAM_SurfaceApproximationControl::KAM_SurfaceApproximationControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                                 const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    if (auto* approx = dynamic_cast<KAM_SurfaceApproximationOperator*>(op.Get()))
        m_approx = KAM_SurfaceApproximationOperator_ptr(approx);
}

void KAM_SurfaceApproximationControl::CreateParameterUI() {
    // Applied and unchanged: OK computes again only after a change.
    m_needsApply = false;
    KAM_ParFactory::CreateParametersUI(m_listUI, kControlParameters);
    m_showButton = ValueUI(m_listUI, kDeviationShowButton);
    m_selectButton = ValueUI(m_listUI, kRefSelectButton);
    ApplyRanges(m_listUI, kParameters);
    KAM_ParameterBase_ptr found;
    if (m_listUI && m_listUI->FindParameter(kCurveSelection, found, true)) m_reference = found;
    if (m_reference) {
        const KAM_SelectionInfo_ptr info =
            AskFor(m_reference, {L"Select Reference Surface to re-approximate", {KAM_ObjectType::kSurface}, 1, 1});
        // A polysurface only as one untrimmed face.
        info->m_singleFaceOnly = true;
        info->m_acceptPolysurfaces = false;
        m_reference->SetHighlight(true, false);
        m_reference->UpdateDocumentSelection();
        m_reference->SetReferenceSelection(true);
        m_reference->BindStartParameter(KAM_ParameterList_ptr(m_listUI), kRefSelectButton);
    }
    EnableSettingsPersistence();
    for (const char* key : {kDegreeU, kDegreeV, kDeviation, kDiscMethod, kKeepInputSwitch})
        (void)m_listUI->SetPersistent(key);
}

void KAM_SurfaceApproximationControl::CreateAnalyses() {
    // The result against the reference; the command draws its own maximum label.
    m_deviation =
        EnlistDeviationAnalysis(m_listUI, GetRunId(), kInputResults, "", kInputObjectList, kCurveSelection, true);
}

void KAM_SurfaceApproximationControl::UpdateDeviationLabel() {
    if (!m_approx) return;
    if (m_deviation)
        m_approx->UpdateDeviationLabel(m_deviation->IsActive(), m_deviation->GetScalingFactor());
    else
        m_approx->UpdateDeviationLabel(false, 1.0);
}

bool KAM_SurfaceApproximationControl::ReferenceComplete() const { return IsSelectionComplete(m_reference); }

void KAM_SurfaceApproximationControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "TransactionDone" || key == "UndoRedoDone") {
            UpdateDeviationLabel();
            UpdateEnableStates();
        }
        if (m_deviation) m_deviation->UpdateUI(m_listUI, key);
        return;
    }
    // The base control refreshes the enable states once after each edit.
    if (key == kRefSelectButton) {
        if (m_selectButton && m_selectButton->GetBoolValue() && GetSelector()) (void)StartSelection(m_reference, false);
    } else if (key == kCurveSelection) {
        if (ReferenceComplete()) {
            m_needsApply = true;
            ForceApply(kStepName, KAM_TransactionApply);
        }
        if (m_deviation) m_deviation->UpdateUI(m_listUI, key);
        // Starting the picking again here would empty the reference just picked: the "Reference"
        // button picks another one.
        if (!ReferenceComplete()) RestartReferenceSelection();
    } else if (key == kDegreeU || key == kDegreeV || key == kDeviation || key == kDiscMethod) {
        m_needsApply = true;
    } else if (m_deviation && m_deviation->NeedsRecalculation(key)) {
        UpdateDeviationLabel();
        if (m_operator) m_operator->ToggleAnalysis(GetRunId(), m_deviation->GetSerialNumber());
        m_deviation->UpdateUI(m_listUI, key);
    }
}

void KAM_SurfaceApproximationControl::RestartReferenceSelection() {
    const KAM_SelectionParameter_ptr active = GetActiveSelectionParameter();
    if (!active || (m_reference && active.Get() == m_reference.Get())) (void)StartSelection(m_reference, false);
}

void KAM_SurfaceApproximationControl::Refresh() {
    UpdateEnableStates();
    if (m_deviation) m_deviation->UpdateUI(m_listUI, "");
    if (GetSelector()) (void)StartSelection(m_reference, false);
}

void KAM_SurfaceApproximationControl::UpdateEnableStates() {
    SetEnabled(m_showButton, m_deviation && m_deviation->IsActive());
    const bool complete = ReferenceComplete();
    SetButtonEnabled(kAttributeOkButton, complete);
    SetButtonEnabled(kAttributeApplyButton, complete);
}

void KAM_SurfaceApproximationControl::Close() {
    m_deviation.Reset();
    m_approx.Reset();
    m_selectButton.Reset();
    m_showButton.Reset();
    m_reference.Reset();
    KAM_ControlBase::Close();
}
