// The shaded normal curvature control: the two picking steps, the enable rules, the scale and range
// rules and the colour bar's marks.
#include "analysis/shaded/shaded_normal_curvature_control.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/curvature/curvature_analysis_control.h"
#include "framework/commands/reaction_table.h"
#include "framework/parameters/custom_list_access.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/range_edits.h"
#include "framework/parameters/selection_setup.h"
#include "kernel/base/kernel_constants.h"

namespace {

constexpr double kBarScale = 90.0;

bool IsUnset(double v) { return v == KAM_UNSET_VALUE || !std::isfinite(v); }

void SetValue(const KAM_ValueParameterUI_ptr& p, double value) {
    if (p) p->SetDoubleValue(value, true);
}

bool Satisfied(const KAM_SelectionParameter_ptr& selection) { return IsSelectionComplete(selection); }

// v clamped into [a, b]; an unset bound is ignored.
double Clamp(double v, double a, double b) {
    if (!IsUnset(a) && v < a) v = a;
    if (!IsUnset(b) && v > b) v = b;
    return v;
}

}  // namespace

double KAM_SnapToSixDecimals(double x) { return std::floor(x * 1000000.0 + 0.5) / 1000000.0; }

KAM_WString KAM_NormalCurvatureMarkText(double value) {
    char text[64];
    if (std::fabs(value) < 1e-10) value = 0.0;
    (void)std::snprintf(text, sizeof text, std::fabs(value) > 1e12 ? "%g" : "%f", value);
    return KAM_WString(text);
}

void KAM_NormalCurvatureMarkPositions(double lower, double upper, double minimum, double maximum, double marks[2]) {
    const double span = maximum - minimum;
    // An empty found range would divide by zero: both marks then stand at the middle.
    if (IsUnset(minimum) || IsUnset(maximum) || !std::isfinite(span) || !(span > 0.0)) {
        marks[0] = marks[1] = kBarScale * 0.5;
        return;
    }
    marks[0] = std::max(0.0, (maximum - upper) / span * kBarScale);
    marks[1] = std::max(0.0, (lower - minimum) / span * kBarScale);
}

KAM_ShadedNormalCurvatureAnalysisControl::KAM_ShadedNormalCurvatureAnalysisControl(int runId,
                                                                                   const KAM_CmdOperatorBase_ptr& op,
                                                                                   const KAM_ParameterListUI_ptr& list)
    : KAM_AnalysisCmdControlBase(runId, op, list) {}

void KAM_ShadedNormalCurvatureAnalysisControl::Close() {
    KAM_AnalysisCmdControlBase::Close();
    if (m_state != kClosedAfterCancel && m_state != kClosedAfterOk) return;
    m_surfaceSelection.Reset();
    m_curveSelection.Reset();
    m_colorBar.Reset();
    for (KAM_ValueParameterUI_ptr* p :
         {&m_surfaceButton, &m_curveButton, &m_polylinesButton, &m_mode,      &m_curveCount, &m_indent,
          &m_evalCount,     &m_minimum,     &m_mid[0],          &m_mid[1],    &m_mid[2],     &m_maximum,
          &m_radius[0],     &m_radius[1],   &m_radius[2],       &m_radius[3], &m_radius[4],  &m_scaleMin,
          &m_scaleMax,      &m_resetButton, &m_lower,           &m_upper})
        p->Reset();
}

KAM_ShadedNormalCurvatureAnalysisDefinition_ptr KAM_ShadedNormalCurvatureAnalysisControl::GetDefinition() const {
    const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator();
    if (!op) return {};
    return KAM_ShadedNormalCurvatureAnalysisDefinition_ptr(op->GetDefinition());
}

void KAM_ShadedNormalCurvatureAnalysisControl::StartDynamic(const KAM_String& key) {
    if (key == kSncLowerRange || key == kSncUpperRange) m_dynamicSuppressed = true;
}

void KAM_ShadedNormalCurvatureAnalysisControl::EndDynamic(const KAM_String& key) {
    if (key == kSncLowerRange || key == kSncUpperRange) return;
    KAM_AnalysisCmdControlBase::EndDynamic(key);
}

void KAM_ShadedNormalCurvatureAnalysisControl::CreateParameterUI() {
    if (!m_listUI) return;
    m_surfaceButton = Find(kSncSelectSurfaceButton);
    m_curveButton = Find(kSncSelectCurveButton);
    m_polylinesButton = Find(kSncSelectPolylinesButton);
    m_surfaceSelection = KAM_SelectionParameter_ptr(FindParameter(kSncSurfaceSelection));
    m_curveSelection = KAM_SelectionParameter_ptr(FindParameter(kSncCurveSelection));
    m_mode = Find(kSncMode);
    m_curveCount = Find(kSncCurveCount);
    m_indent = Find(kSncCurveIndent);
    m_evalCount = Find(kSncEvalCount);
    m_colorBar = FindParameter(kSncColorBar);
    m_minimum = Find(kSncMinValueRange);
    m_mid[0] = Find(kSncMidValue1);
    m_mid[1] = Find(kSncMidValue2);
    m_mid[2] = Find(kSncMidValue3);
    m_maximum = Find(kSncMaxValueRange);
    for (int i = 0; i < 5; ++i) m_radius[i] = Find(kSncRadiusValue[i]);
    m_scaleMin = Find(kSncScaleMin);
    m_scaleMax = Find(kSncScaleMax);
    m_resetButton = Find(kSncResetScaleButton);
    m_lower = Find(kSncLowerRange);
    m_upper = Find(kSncUpperRange);

    SetEnabledIfChanged(m_curveButton, false);
    SetEnabledIfChanged(m_polylinesButton, false);
    if (const KAM_SelectionInfo_ptr info =
            AskFor(m_surfaceSelection, {L"Select surface for curvature analysis", {KAM_ObjectType::kSurface}, 1, 1})) {
        m_surfaceSelection->SetHighlight(false, false);
        info->m_allowBlockGeometry = false;
        info->m_acceptExtrusions = true;
        m_surfaceSelection->BindStartParameter(KAM_ParameterList_ptr(m_listUI), kSncSelectSurfaceButton);
    }
    SetIntRangeIfDifferent(m_curveCount, 10, 50, 1);
    SetIntRangeIfDifferent(m_evalCount, 10, 50, 1);
    SetRangeIfDifferent(m_indent, 0.0, 0.25, 0.01);
    for (const KAM_ValueParameterUI_ptr& p : {m_curveCount, m_indent, m_evalCount}) SetEnabledIfChanged(p, false);
    if (m_colorBar) {
        KAM_ParameterColorBarAccess access(m_colorBar);
        bool changed = false;
        if (access.GetValues() && access.GetValues()->GetDoubleListValue().GetCount() != 2) {
            KAM_Array<double> values;
            values.Append(0.0);
            values.Append(0.0);
            access.GetValues()->SetDoubleListValue(values, false);
            changed = true;
        }
        if (access.GetLabels() && access.GetLabels()->GetWStringListValue().GetCount() != 2) {
            KAM_ObjectArray<KAM_WString> labels;
            labels.Append(KAM_WString(L""));
            labels.Append(KAM_WString(L""));
            access.GetLabels()->SetWStringListValue(labels, false);
            changed = true;
        }
        if (changed && access.GetList()) access.GetList()->DispatchModified();
    }
    for (const KAM_ValueParameterUI_ptr& p : {m_scaleMin, m_scaleMax, m_lower, m_upper}) SetEnabledIfChanged(p, false);
    EnableSettingsPersistence();
    for (const char* key : {kSncMode, kSncCurveCount, kSncCurveIndent, kSncEvalCount})
        (void)m_listUI->SetPersistent(key);
}

bool KAM_ShadedNormalCurvatureAnalysisControl::StartInitialSelection() {
    if (!m_selector) return false;
    m_selectionRunning = StartSelection(m_surfaceSelection, false);
    return m_selectionRunning;
}

void KAM_ShadedNormalCurvatureAnalysisControl::StartSurfaceSelection() {
    if (m_surfaceSelection) m_surfaceSelection->SetHighlight(false, false);
    m_selectionRunning = StartSelection(m_surfaceSelection, false);
}

void KAM_ShadedNormalCurvatureAnalysisControl::StartCurveSelection() {
    if (m_curveSelection && m_curveSelection->GetSelectionInfo()) {
        KAM_SelectionInfo& info = *m_curveSelection->GetSelectionInfo();
        const int mode = Mode();
        if (mode == kNormalCurvatureRadialMode || mode == kNormalCurvatureConnectingMode) {
            info.m_prompt = mode == kNormalCurvatureRadialMode
                                ? L"Select curve for generating emitted radial intersection planes"
                                : L"Select two curves to define connecting intersection planes";
            info.AddGeometryFilter(4);
            info.AddAttributeFilter(8);
            m_curveSelection->SetHighlight(true, false);
            info.m_minimumCount = info.m_maximumCount = mode;
        }
    }
    m_selectionRunning = StartSelection(m_curveSelection, false);
}

bool KAM_ShadedNormalCurvatureAnalysisControl::CanCompute() const {
    if (!Satisfied(m_surfaceSelection) || !m_curveSelection || !m_curveSelection->GetSelectionInfo()) return false;
    const KAM_SelectionInfo& info = *m_curveSelection->GetSelectionInfo();
    const int count = m_curveSelection->GetCount();
    const int mode = Mode();
    return count >= info.m_minimumCount && (info.m_maximumCount == 0 || count <= info.m_maximumCount) &&
           (mode == kNormalCurvatureRadialMode || mode == kNormalCurvatureConnectingMode) && count == mode;
}

bool KAM_ShadedNormalCurvatureAnalysisControl::UpdateSelections(bool startNext) {
    if (startNext) {
        if (!Satisfied(m_surfaceSelection))
            StartSurfaceSelection();
        else if (!Satisfied(m_curveSelection))
            StartCurveSelection();
    }
    if (!CanCompute()) return false;
    m_surfaceSelection->SetHighlight(false, false);
    m_curveSelection->SetHighlight(true, false);
    return true;
}

void KAM_ShadedNormalCurvatureAnalysisControl::ResetResultValues() {
    for (const KAM_ValueParameterUI_ptr& p : {m_lower, m_upper}) {
        SetRangeIfDifferent(p, -1.0, 1.0, 0.1);
        SetValue(p, KAM_UNSET_VALUE);
    }
    for (const KAM_ValueParameterUI_ptr& p : {m_minimum, m_mid[0], m_mid[1], m_mid[2], m_maximum, m_radius[0],
                                              m_radius[1], m_radius[2], m_radius[3], m_radius[4]})
        SetValue(p, KAM_UNSET_VALUE);
}

bool KAM_ShadedNormalCurvatureAnalysisControl::SetRangeLimits(double a, double b) {
    // An unset end has no place on a slider.
    if (IsUnset(a) || IsUnset(b)) return false;
    const double p = KAM_SnapToSixDecimals(a), q = KAM_SnapToSixDecimals(b);
    if (p >= q) return false;
    const double e = KAM_SnapToSixDecimals((q - p) * 0.05);
    SetRangeIfDifferent(m_lower, p, KAM_SnapToSixDecimals(q - e), e);
    SetRangeIfDifferent(m_upper, KAM_SnapToSixDecimals(p + e), q, e);
    return true;
}

void KAM_ShadedNormalCurvatureAnalysisControl::UpdateColorBar() {
    if (!m_colorBar) return;
    KAM_ParameterColorBarAccess access(m_colorBar);
    const double lo = Value(m_lower), hi = Value(m_upper);
    double marks[2];
    KAM_NormalCurvatureMarkPositions(lo, hi, Value(m_minimum), Value(m_maximum), marks);
    if (const KAM_ValueParameter_ptr& values = access.GetValues()) {
        const KAM_Array<double>& old = values->GetDoubleListValue();
        if (old.GetCount() != 2 || old[0] != marks[0] || old[1] != marks[1]) {
            KAM_Array<double> now;
            now.Append(marks[0]);
            now.Append(marks[1]);
            values->SetDoubleListValue(now, false);
            values->DispatchModified();
        }
    }
    if (const KAM_ValueParameter_ptr& labels = access.GetLabels()) {
        const KAM_WString a = KAM_NormalCurvatureMarkText(lo), b = KAM_NormalCurvatureMarkText(hi);
        const KAM_ObjectArray<KAM_WString>& old = labels->GetWStringListValue();
        if (old.GetCount() != 2 || !(old[0] == a) || !(old[1] == b)) {
            KAM_ObjectArray<KAM_WString> now;
            now.Append(a);
            now.Append(b);
            labels->SetWStringListValue(now, false);
            labels->DispatchModified();
        }
    }
}

void KAM_ShadedNormalCurvatureAnalysisControl::UpdateEnableStates() {
    const bool s = Satisfied(m_surfaceSelection), c = Satisfied(m_curveSelection), all = s && c;
    SetButtonEnabled(kAttributeOkButton, all);
    SetEnabledIfChanged(m_mode, s);
    if (!s) {
        SetEnabledIfChanged(m_curveButton, false);
        SetEnabledIfChanged(m_polylinesButton, false);
    } else if (Mode() == kNormalCurvatureRadialMode) {
        SetEnabledIfChanged(m_curveButton, true);
        SetEnabledIfChanged(m_polylinesButton, false);
    } else if (Mode() == kNormalCurvatureConnectingMode) {
        SetEnabledIfChanged(m_curveButton, false);
        SetEnabledIfChanged(m_polylinesButton, true);
    }
    for (const KAM_ValueParameterUI_ptr& p :
         {m_curveCount, m_indent, m_evalCount, m_scaleMin, m_scaleMax, m_resetButton, m_lower, m_upper})
        SetEnabledIfChanged(p, all);
    if (!all) return;
    const double mn = Value(m_minimum), mx = Value(m_maximum);
    if (!(mx - mn > 0.001 * std::max(std::fabs(mn), std::fabs(mx)))) {
        SetEnabledIfChanged(m_lower, false);
        SetEnabledIfChanged(m_upper, false);
    }
    (void)SetRangeLimits(Value(m_scaleMin), Value(m_scaleMax));
    UpdateColorBar();
    const bool differs = std::fabs(Value(m_scaleMin) - mn) > 1e-6 || std::fabs(Value(m_scaleMax) - mx) > 1e-6;
    if (!(differs && mn != KAM_UNSET_VALUE && mx != KAM_UNSET_VALUE)) SetEnabledIfChanged(m_resetButton, false);
}

void KAM_ShadedNormalCurvatureAnalysisControl::ClearDisplay() {
    if (const KAM_ShadedNormalCurvatureAnalysisDefinition_ptr d = GetDefinition()) d->ClearDisplay(true);
}

void KAM_ShadedNormalCurvatureAnalysisControl::ApplyColorRange() {
    if (const KAM_ShadedNormalCurvatureAnalysisDefinition_ptr d = GetDefinition()) d->ApplyColorRange();
}

void KAM_ShadedNormalCurvatureAnalysisControl::RearmWarning() {
    if (const KAM_ShadedNormalCurvatureAnalysisDefinition_ptr d = GetDefinition())
        d->Implementation().m_warningPending = true;
}

void KAM_ShadedNormalCurvatureAnalysisControl::Compute() {
    if (CanCompute())
        ForceApply(kSncStepName, KAM_TransactionApply);
    else
        ClearDisplay();
}

void KAM_ShadedNormalCurvatureAnalysisControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key != "TransactionDone") return;
        if (Value(m_lower) == KAM_UNSET_VALUE) SetValue(m_lower, KAM_SnapToSixDecimals(Value(m_minimum)));
        if (Value(m_upper) == KAM_UNSET_VALUE) SetValue(m_upper, KAM_SnapToSixDecimals(Value(m_maximum)));
        UpdateEnableStates();
        return;
    }
    // What follows an edit of the dialog, by key: the edit's own work (false when what follows only a
    // change does not follow), then the enable states, then the computation. The tests drive this directly, so
    // the control refreshes the enable states itself.
    using C = KAM_ShadedNormalCurvatureAnalysisControl;
    // The enable states; the enable states only when the work changed something; the computation
    // (or a cleared display) only when it did.
    enum : unsigned { kEnables = 1, kEnablesOnChange = 2, kRecompute = 4 };
    static const KAM_KeyActionRow<bool (C::*)()> kReactions[] = {
        {kSncSelectSurfaceButton, &C::RestartSurfaceSelection},
        {kSncSurfaceSelection, &C::TakeSurfaceSelection, kEnables | kRecompute},
        {kSncCurveSelection, &C::TakeCurveSelection, kEnables | kRecompute},
        {kSncSelectCurveButton, &C::RestartCurveSelection},
        {kSncSelectPolylinesButton, &C::RestartCurveSelection},
        {kSncMode, &C::ChangeMode, kEnables},
        {kSncCurveCount, nullptr, kEnables | kRecompute},
        {kSncCurveIndent, nullptr, kEnables | kRecompute},
        {kSncEvalCount, nullptr, kEnables | kRecompute},
        {kSncScaleMin, &C::RaiseScaleMin, kEnables},
        {kSncScaleMax, &C::LowerScaleMax, kEnables},
        {kSncResetScaleButton, &C::ResetScale, kEnables},
        {kSncLowerRange, &C::MoveLowerRange, kEnablesOnChange},
        {kSncUpperRange, &C::MoveUpperRange, kEnablesOnChange},
    };
    const auto* row = RowOfKey(kReactions, key);
    if (!row) {
        (void)HandleExternalNameChange(key);
        return;
    }
    const bool changed = !row->act || (this->*row->act)();
    if ((row->follows & kEnables) || (changed && (row->follows & kEnablesOnChange))) UpdateEnableStates();
    if (changed && (row->follows & kRecompute)) Compute();
}

bool KAM_ShadedNormalCurvatureAnalysisControl::RestartSurfaceSelection() {
    if (m_surfaceButton && m_surfaceButton->GetBoolValue()) {
        ClearDisplay();
        ResetResultValues();
        StartSurfaceSelection();
    }
    return true;
}

bool KAM_ShadedNormalCurvatureAnalysisControl::TakeSelection(bool surface) {
    const bool complete = UpdateSelections(surface);
    if (complete) {
        ResetResultValues();
        RearmWarning();
    }
    return complete;
}

bool KAM_ShadedNormalCurvatureAnalysisControl::RestartCurveSelection() {
    ClearDisplay();
    ResetResultValues();
    StartCurveSelection();
    return true;
}

bool KAM_ShadedNormalCurvatureAnalysisControl::ChangeMode() {
    (void)StopSelection(m_curveSelection);
    if (m_curveSelection) m_curveSelection->Clear(true);
    ClearDisplay();
    StartCurveSelection();
    return true;
}

bool KAM_ShadedNormalCurvatureAnalysisControl::RaiseScaleMin() {
    const double n = Value(m_scaleMin);
    if (n > Value(m_scaleMax)) {
        const double upper = Value(m_upper), step = Step(m_upper);
        const double top = KAM_SnapToSixDecimals(upper == KAM_UNSET_VALUE ? n + step : std::max(n, upper) + step);
        SetValue(m_scaleMax, top);
        (void)SetRangeLimits(n, top);
    }
    ApplyColorRange();
    return true;
}

bool KAM_ShadedNormalCurvatureAnalysisControl::LowerScaleMax() {
    const double x = Value(m_scaleMax);
    if (Value(m_scaleMin) > x) {
        const double lower = Value(m_lower), step = Step(m_upper);
        const double bottom = KAM_SnapToSixDecimals(lower == KAM_UNSET_VALUE ? x - step : std::min(x, lower) - step);
        SetValue(m_scaleMin, bottom);
        (void)SetRangeLimits(bottom, x);
    }
    ApplyColorRange();
    return true;
}

bool KAM_ShadedNormalCurvatureAnalysisControl::ResetScale() {
    const double mn = KAM_SnapToSixDecimals(Value(m_minimum)), mx = KAM_SnapToSixDecimals(Value(m_maximum));
    SetValue(m_scaleMin, mn);
    SetValue(m_scaleMax, mx);
    (void)SetRangeLimits(mn, mx);
    for (const KAM_ValueParameterUI_ptr& p : {m_lower, m_upper}) {
        if (!p) continue;
        const KAM_UIAttributes& a = p->GetAttributes();
        SetValue(p, KAM_SnapToSixDecimals(Clamp(Clamp(Value(p), mn, mx), a.m_minimum, a.m_maximum)));
    }
    ApplyColorRange();
    return true;
}

bool KAM_ShadedNormalCurvatureAnalysisControl::MoveLowerRange() {
    const double lo = Value(m_lower), step = Step(m_upper);
    const bool moved = m_upper && lo > Value(m_upper) - step;
    if (moved) SetValue(m_upper, KAM_SnapToSixDecimals(std::min(m_upper->GetAttributes().m_maximum, lo + step)));
    ApplyColorRange();
    return moved;
}

bool KAM_ShadedNormalCurvatureAnalysisControl::MoveUpperRange() {
    const double hi = Value(m_upper), step = Step(m_lower);
    const bool moved = m_lower && Value(m_lower) + step > hi;
    if (moved) SetValue(m_lower, KAM_SnapToSixDecimals(std::max(m_lower->GetAttributes().m_minimum, hi - step)));
    ApplyColorRange();
    return moved;
}
