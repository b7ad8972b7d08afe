// The shaded deviation control: the two picking steps, the range rules, the scale buttons and the
// enable rules.
#include "analysis/shaded/shaded_deviation_control.h"

#include <cmath>

#include "analysis/curvature/curvature_analysis_control.h"
#include "framework/parameters/custom_list_access.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/range_edits.h"
#include "framework/parameters/selection_setup.h"

namespace {

double R6(double x) { return std::floor(x * 1000000.0 + 0.5) / 1000000.0; }

double Value(const KAM_ValueParameterUI_ptr& p) { return p ? p->GetDoubleValue() : KAM_UNSET_VALUE; }

void SetValue(const KAM_ValueParameterUI_ptr& p, double value) {
    if (p) p->SetDoubleValue(value, true);
}

}  // namespace

void KAM_ShadedDistanceAnalysisControl::Close() {
    KAM_AnalysisCmdControlBase::Close();
    if (m_state != kClosedAfterCancel && m_state != kClosedAfterOk) return;
    m_objectSelection.Reset();
    m_referenceSelection.Reset();
    m_colorBar.Reset();
    for (KAM_ValueParameterUI_ptr* p : {&m_objectButton, &m_referenceButton, &m_minimum, &m_maximum, &m_showMin,
                                        &m_showMax, &m_lower, &m_upper, &m_resetButton, &m_symmetricButton})
        p->Reset();
}

KAM_ShadedDistanceAnalysisDefinition_ptr KAM_ShadedDistanceAnalysisControl::GetDefinition() const {
    const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator();
    if (!op) return {};
    return KAM_ShadedDistanceAnalysisDefinition_ptr(op->GetDefinition());
}

void KAM_ShadedDistanceAnalysisControl::ConfigureSelection(const KAM_SelectionParameter_ptr& selection,
                                                           bool reference) {
    if (!selection || !selection->GetSelectionInfo()) return;
    KAM_SelectionInfo& info = *selection->GetSelectionInfo();
    if (reference) {
        info.m_prompt = L"Select reference object (point, curve, surface or mesh) for shaded deviation analysis";
        for (int code : {1, 4, 8, 0x200000, 32}) info.AddGeometryFilter(code);
    } else {
        info.m_prompt = L"Select objects (surface, polysurface or mesh) for shaded deviation analysis";
        for (int code : {8, 0x200000, 32}) info.AddGeometryFilter(code);
    }
    info.m_minimumCount = 1;
    info.m_maximumCount = reference ? 1 : 0;
    info.m_allowBlockGeometry = false;
    info.m_acceptExtrusions = true;
    selection->BindStartParameter(KAM_ParameterList_ptr(m_listUI),
                                  reference ? kSdaSelectReferenceButton : kSdaSelectObjectsButton);
    SetFeedbackShown(selection, false);
}

void KAM_ShadedDistanceAnalysisControl::CreateParameterUI() {
    if (!m_listUI) return;
    m_objectButton = Find(kSdaSelectObjectsButton);
    m_referenceButton = Find(kSdaSelectReferenceButton);
    m_objectSelection = KAM_SelectionParameter_ptr(FindParameter(kSdaSelectedObjects));
    ConfigureSelection(m_objectSelection, false);
    m_referenceSelection = KAM_SelectionParameter_ptr(FindParameter(kSdaSelectedReferenceObjects));
    ConfigureSelection(m_referenceSelection, true);
    m_minimum = Find(kSdaMinDist);
    m_maximum = Find(kSdaMaxDist);
    m_showMin = Find(kSdaShowMin);
    m_showMax = Find(kSdaShowMax);
    m_colorBar = FindParameter(kSdaColorBar);
    UpdateColorBar();
    m_lower = Find(kSdaLowerRange);
    m_upper = Find(kSdaUpperRange);
    m_resetButton = Find(kSdaResetScaleButton);
    m_symmetricButton = Find(kSdaSymmetricScaleButton);
    for (const KAM_ValueParameterUI_ptr& p : {m_lower, m_upper}) {
        SetRangeIfDifferent(p, -kRangeLimit, kRangeLimit, kRangeStep);
        SetEnabledIfChanged(p, false);
    }
    ResetRanges();
    EnableSettingsPersistence();
    for (const char* key : {kSdaLowerRange, kSdaUpperRange, kSdaShowMin, kSdaShowMax})
        (void)m_listUI->SetPersistent(key);
}

void KAM_ShadedDistanceAnalysisControl::UpdateColorBar() {
    if (!m_colorBar) return;
    KAM_ParameterColorBarAccess access(m_colorBar);
    bool changed = false;
    if (const KAM_ValueParameter_ptr& values = access.GetValues()) {
        const double want[4] = {0.0, 0.0, 0.0, 240.0};
        const KAM_Array<double>& old = values->GetDoubleListValue();
        bool same = old.GetCount() == 4;
        for (int i = 0; same && i < 4; ++i) same = old[i] == want[i];
        if (!same) {
            KAM_Array<double> now;
            for (double v : want) now.Append(v);
            values->SetDoubleListValue(now, false);
            changed = true;
        }
    }
    if (const KAM_ValueParameter_ptr& labels = access.GetLabels()) {
        const KAM_ObjectArray<KAM_WString>& old = labels->GetWStringListValue();
        if (old.GetCount() != 2 || !(old[0] == KAM_WString(L"")) || !(old[1] == KAM_WString(L""))) {
            KAM_ObjectArray<KAM_WString> now;
            now.Append(KAM_WString(L""));
            now.Append(KAM_WString(L""));
            labels->SetWStringListValue(now, false);
            changed = true;
        }
    }
    if (changed && access.GetList()) access.GetList()->DispatchModified();
}

void KAM_ShadedDistanceAnalysisControl::ResetRanges() {
    for (const KAM_ValueParameterUI_ptr& p : {m_lower, m_upper}) {
        SetRangeIfDifferent(p, -kRangeLimit, kRangeLimit, kRangeStep);
        SetValue(p, KAM_UNSET_VALUE);
    }
}

bool KAM_ShadedDistanceAnalysisControl::StartInitialSelection() { return StartSelection(false); }

bool KAM_ShadedDistanceAnalysisControl::StartSelection(bool reference) {
    const KAM_SelectionParameter_ptr& selection = reference ? m_referenceSelection : m_objectSelection;
    SetFeedbackShown(selection, false);
    m_selectionRunning = KAM_ControlBase::StartSelection(selection, false);
    return m_selectionRunning;
}

bool KAM_ShadedDistanceAnalysisControl::BothSelectionsComplete() const {
    return IsSelectionComplete(m_objectSelection) && IsSelectionComplete(m_referenceSelection);
}

bool KAM_ShadedDistanceAnalysisControl::CheckSelections() {
    if (!IsSelectionComplete(m_objectSelection))
        (void)StartSelection(false);
    else if (!IsSelectionComplete(m_referenceSelection))
        (void)StartSelection(true);
    const bool complete = BothSelectionsComplete();
    if (complete) {
        SetFeedbackShown(m_objectSelection, false);
        SetFeedbackShown(m_referenceSelection, true);
    }
    return complete;
}

void KAM_ShadedDistanceAnalysisControl::ApplyDisplayChange() {
    const KAM_ShadedDistanceAnalysisDefinition_ptr d = GetDefinition();
    if (!d) return;
    d->ApplyColorRange(d->GetParameterList());
    d->Implementation().UpdateDisplay();
}

void KAM_ShadedDistanceAnalysisControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) return;
    const KAM_ShadedDistanceAnalysisDefinition_ptr definition = GetDefinition();
    if (key == kSdaSelectObjectsButton) {
        if (m_objectButton && m_objectButton->GetBoolValue()) (void)StartSelection(false);
    } else if (key == kSdaSelectReferenceButton) {
        if (m_referenceButton && m_referenceButton->GetBoolValue()) {
            if (definition) definition->ClearDisplay(true);
            ResetRanges();
            (void)StartSelection(true);
        }
    } else if (key == kSdaSelectedObjects || key == kSdaSelectedReferenceObjects) {
        if (CheckSelections()) {
            ResetRanges();
            ForceApply(kSdaStepName, KAM_TransactionApply);
        }
        UpdateEnableStates();
    } else if (key == kSdaShowMin || key == kSdaShowMax) {
        ApplyDisplayChange();
    } else if (key == kSdaLowerRange) {
        const double lower = Value(m_lower), step = m_upper ? m_upper->GetAttributes().m_step : 0.0;
        const bool moved = m_upper && lower > Value(m_upper) - step;
        if (moved) SetValue(m_upper, R6(std::fmin(m_upper->GetAttributes().m_maximum, lower + step)));
        ApplyDisplayChange();
        if (moved) UpdateEnableStates();
    } else if (key == kSdaUpperRange) {
        const double upper = Value(m_upper), step = m_lower ? m_lower->GetAttributes().m_step : 0.0;
        const bool moved = m_lower && upper < Value(m_lower) + step;
        if (moved) SetValue(m_lower, R6(std::fmax(m_lower->GetAttributes().m_minimum, upper - step)));
        ApplyDisplayChange();
        if (moved) UpdateEnableStates();
    } else if (key == kSdaResetScaleButton) {
        SetValue(m_lower, Value(m_minimum));
        SetValue(m_upper, Value(m_maximum));
        ApplyDisplayChange();
    } else if (key == kSdaSymmetricScaleButton) {
        const double mn = Value(m_minimum), mx = Value(m_maximum);
        if (mn * mx < 0.0) {
            if (std::fabs(mx) > std::fabs(mn)) {
                SetValue(m_lower, -mx);
                SetValue(m_upper, mx);
            } else {
                SetValue(m_lower, mn);
                SetValue(m_upper, -mn);
            }
            ApplyDisplayChange();
        }
    } else {
        (void)HandleExternalNameChange(key);
    }
}

void KAM_ShadedDistanceAnalysisControl::UpdateEnableStates() {
    const bool complete = BothSelectionsComplete();
    SetButtonEnabled(kAttributeOkButton, complete);
    SetButtonEnabled(kAttributeApplyButton, complete);
    SetEnabledIfChanged(m_objectButton, true);
    SetEnabledIfChanged(m_referenceButton, true);
    SetEnabledIfChanged(m_lower, complete);
    SetEnabledIfChanged(m_upper, complete);
    const double mn = Value(m_minimum), mx = Value(m_maximum), lower = Value(m_lower), upper = Value(m_upper);
    // Unordered values (NaN) count as different.
    const bool differs = !(mn == lower) || !(mx == upper);
    SetEnabledIfChanged(m_resetButton, complete && differs);
    SetEnabledIfChanged(m_symmetricButton, complete && mx * mn < 0.0 && lower + upper != 0.0);
    if (complete) UpdateColorBar();
}
