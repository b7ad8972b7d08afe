// The shaded curvature control: selection set-up, the colour range rules and the enable states.
#include "analysis/shaded/shaded_curvature_analysis_control.h"

#include <algorithm>
#include <cmath>

#include "analysis/curvature/curvature_analysis_control.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/range_edits.h"
#include "framework/parameters/selection_setup.h"
#include "kernel/base/kernel_constants.h"

namespace {

void SetValue(const KAM_ValueParameterUI_ptr& p, double value) {
    if (p) p->SetDoubleValue(value, true);
}

}  // namespace

void KAM_ShadedCurvatureAnalysisControl::Close() {
    KAM_AnalysisCmdControlBase::Close();
    if (m_state != kClosedAfterCancel && m_state != kClosedAfterOk) return;
    m_selection.Reset();
    for (KAM_ValueParameterUI_ptr* p : {&m_selectButton, &m_type, &m_radiusMin, &m_radiusMax, &m_lower, &m_upper,
                                        &m_minimum, &m_maximum, &m_angleSensitivity})
        p->Reset();
}

KAM_ShadedCurvatureAnalysisDefinition_ptr KAM_ShadedCurvatureAnalysisControl::GetDefinition() const {
    const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator();
    if (!op || !op->IsKindOf("KAM_ShadedCurvatureAnalysisOperator")) return {};
    return KAM_ShadedCurvatureAnalysisDefinition_ptr(op->GetDefinition());
}

void KAM_ShadedCurvatureAnalysisControl::StartDynamic(const KAM_String& key) {
    if (key == kShadedCurvatureLowerRange || key == kShadedCurvatureUpperRange) m_dynamicSuppressed = true;
}

void KAM_ShadedCurvatureAnalysisControl::EndDynamic(const KAM_String& key) {
    if (key == kShadedCurvatureLowerRange || key == kShadedCurvatureUpperRange) return;
    KAM_AnalysisCmdControlBase::EndDynamic(key);
}

void KAM_ShadedCurvatureAnalysisControl::CreateParameterUI() {
    if (!m_listUI) return;
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kShadedCurvatureSelectButton, false);
    m_selectButton = Find(kShadedCurvatureSelectButton);
    m_selection = KAM_SelectionParameter_ptr(FindParameter(kShadedCurvatureSelectedObjects));
    if (const KAM_SelectionInfo_ptr info =
            AskFor(m_selection, {L"Select Surface for curvature analysis",
                                 {KAM_ObjectType::kSurface, KAM_ObjectType::kPolysurfaceFilter},
                                 1,
                                 0})) {
        const KAM_SelectionFeedback_ptr feedback = m_selection->GetSelectionFeedback();
        if (feedback && feedback->IsShown()) {
            (void)feedback->Hide(true);
            m_selection->UpdateDocumentSelection();
        }
        info->m_allowBlockGeometry = true;
        info->m_acceptExtrusions = true;
        m_selection->BindStartParameter(KAM_ParameterList_ptr(m_listUI), kShadedCurvatureSelectButton);
    }
    m_type = Find(kShadedCurvatureType);
    m_radiusMin = Find(kShadedCurvatureRadiusMin);
    m_radiusMax = Find(kShadedCurvatureRadiusMax);
    m_lower = Find(kShadedCurvatureLowerRange);
    m_upper = Find(kShadedCurvatureUpperRange);
    m_minimum = Find(kShadedCurvatureMinimumCurvature);
    m_maximum = Find(kShadedCurvatureMaximumCurvature);
    m_angleSensitivity = Find(kShadedCurvatureAngleSensitivity);

    SetRangeIfDifferent(m_angleSensitivity, 0, 1, 0.2);
    SetRangeIfDifferent(m_radiusMin, 0, 1.7976931348623157e308, 0.5);
    SetRangeIfDifferent(m_radiusMax, 0, 1.7976931348623157e308, 0.5);
    for (const KAM_ValueParameterUI_ptr& p : {m_radiusMin, m_radiusMax, m_lower, m_upper})
        SetEnabledIfChanged(p, false);

    EnableSettingsPersistence();
    (void)m_listUI->SetPersistent(kShadedCurvatureType);
    (void)m_listUI->SetPersistent(kShadedCurvatureAngleSensitivity);
}

bool KAM_ShadedCurvatureAnalysisControl::StartInitialSelection() {
    if (!m_selector) return false;
    m_selectionRunning = StartSelection(m_selection, false);
    return m_selectionRunning;
}

void KAM_ShadedCurvatureAnalysisControl::ResetColorRange() {
    SetRangeIfDifferent(m_lower, -1, 1, 0.1);
    SetRangeIfDifferent(m_upper, -1, 1, 0.1);
    SetValue(m_lower, 0.0);
    SetValue(m_upper, 0.0);
    SetValue(m_minimum, KAM_UNSET_VALUE);
    SetValue(m_maximum, KAM_UNSET_VALUE);
    SetValue(m_angleSensitivity, 0.4);
}

void KAM_ShadedCurvatureAnalysisControl::ApplyColorRange() {
    if (const KAM_ShadedCurvatureAnalysisDefinition_ptr definition = GetDefinition()) definition->ApplyColorRange();
}

void KAM_ShadedCurvatureAnalysisControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    const double m = Value(m_minimum), M = Value(m_maximum);
    const double s = (M - m) * 0.01;
    if (!fromUI) {
        if (key != "TransactionDone" && key != kShadedCurvatureSelectedObjects) return;
        SetRangeIfDifferent(m_lower, m, M - s, s);
        SetRangeIfDifferent(m_upper, m + s, M, s);
        SetValue(m_lower, m);
        SetValue(m_upper, M);
        UpdateEnableStates();
        ApplyColorRange();
        return;
    }
    if (key == kShadedCurvatureSelectButton) {
        if (m_selectButton && m_selectButton->GetBoolValue() && m_selector)
            m_selectionRunning = StartSelection(m_selection, false);
    } else if (key == kShadedCurvatureSelectedObjects) {
        if (IsSelectionComplete(m_selection)) (void)StopSelection(m_selection);
        ResetColorRange();
        UpdateEnableStates();
        ForceApply("Analyze", KAM_TransactionApply);
    } else if (key == kShadedCurvatureType) {
        ResetColorRange();
        UpdateEnableStates();
        ForceApply("Analyze", KAM_TransactionApply);
    } else if (key == kShadedCurvatureRadiusMin || key == kShadedCurvatureRadiusMax ||
               key == kShadedCurvatureAngleSensitivity) {
        ForceApply("Analyze", KAM_TransactionApply);
    } else if (key == kShadedCurvatureLowerRange) {
        const double lower = Value(m_lower);
        const bool pushed = Value(m_upper) <= lower;
        if (pushed) SetValue(m_upper, lower + s < M ? lower + s : M);
        ApplyColorRange();
        if (pushed) UpdateEnableStates();
    } else if (key == kShadedCurvatureUpperRange) {
        const double upper = Value(m_upper);
        const bool pushed = upper <= Value(m_lower);
        if (pushed) SetValue(m_lower, m < upper - s ? upper - s : m);
        ApplyColorRange();
        if (pushed) UpdateEnableStates();
    } else {
        (void)HandleExternalNameChange(key);
    }
}

void KAM_ShadedCurvatureAnalysisControl::UpdateEnableStates() {
    const bool valid = IsSelectionComplete(m_selection);
    SetButtonEnabled(kAttributeOkButton, valid);
    SetButtonEnabled(kAttributeApplyButton, valid);
    const int type = Type();
    SetEnabledIfChanged(m_radiusMin, type == 8);
    SetEnabledIfChanged(m_radiusMax, type == 7);
    const bool ranged = type != 7 && type != 8 && valid;
    SetEnabledIfChanged(m_lower, ranged);
    SetEnabledIfChanged(m_upper, ranged);
    SetEnabledIfChanged(m_angleSensitivity, ranged);
    if (ranged) {
        const double m = Value(m_minimum), M = Value(m_maximum);
        if (M - m <= 0.001 * std::max(std::fabs(m), std::fabs(M))) {
            SetEnabledIfChanged(m_lower, false);
            SetEnabledIfChanged(m_upper, false);
        }
        const double t = (M - m) * 0.01;
        SetRangeIfDifferent(m_lower, m, M - t, t);
        SetRangeIfDifferent(m_upper, m + t, M, t);
    } else {
        SetRangeIfDifferent(m_lower, -1, 1, 0.1);
        SetRangeIfDifferent(m_upper, -1, 1, 0.1);
        SetValue(m_lower, -1.0);
        SetValue(m_upper, 1.0);
    }
}
