// The curve matching analysis control: selections, scale memory, Adjust Scale and the enable rules.
#include "analysis/matching/curve_matching_analysis_control.h"

#include <cmath>

#include "analysis/matching/curve_matching_analysis_definition.h"
#include "analysis/matching/curve_matching_analysis_operator.h"
#include "analysis/matching/surface_matching_analysis_definition.h"
#include "document/wrappers/rhino_object.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"
#include "kernel/base/kernel_constants.h"

namespace {

using Op = KAM_CurveMatchingAnalysisOperator;
using Def = KAM_CurveMatchingAnalysisDefinition;

constexpr double kFiveDegrees = 0.08726646259971647;
constexpr const char* kResultKeys[5] = {"CMD_DevPosition", "CMD_DevTangential", "CMD_DevCurvature", "CMD_DevFlow",
                                        "CMD_DevSpeed"};
constexpr const wchar_t* kFullPrompt = L"Select second object (curve, surface edge or point)";

void Highlight(const KAM_SelectionParameter_ptr& selection, bool on) {
    if (!selection) return;
    selection->SetHighlight(on, false);
    selection->UpdateDocumentSelection();
}

}  // namespace

void KAM_CurveMatchingAnalysisControl::Close() {
    KAM_AnalysisCmdControlBase::Close();
    if (m_state != kClosedAfterCancel && m_state != kClosedAfterOk) return;
    m_objects.Reset();
    m_references.Reset();
    for (KAM_ValueParameterUI_ptr* p :
         {&m_selectObjectButton, &m_selectReferenceButton, &m_diagMode, &m_scalingFactor, &m_adjustScale, &m_showLabel})
        p->Reset();
    for (KAM_ValueParameterUI_ptr& p : m_results) p.Reset();
}

KAM_ValueParameterUI_ptr KAM_CurveMatchingAnalysisControl::Find(const char* key) const {
    return KAM_ValueParameterUI_ptr(FindParameter(key));
}

KAM_CurveMatchingAnalysisDefinition_ptr KAM_CurveMatchingAnalysisControl::GetDefinition() const {
    const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator();
    if (!op || !op->IsKindOf(Op::KindName())) return {};
    return KAM_CurveMatchingAnalysisDefinition_ptr(op->GetDefinition());
}

double KAM_CurveMatchingAnalysisControl::GetRememberedScale(int mode) const {
    const auto found = m_scales.find(mode);
    return found == m_scales.end() ? 0.0 : found->second;
}

void KAM_CurveMatchingAnalysisControl::CreateParameterUI() {
    if (!m_listUI) return;
    m_applyOnDemand = true;
    m_needsApply = false;
    m_selectObjectButton = Find(Op::kSelectObjectButton);
    m_selectReferenceButton = Find(Op::kSelectReferenceButton);
    auto setUp = [this](const char* key, const wchar_t* prompt, std::initializer_list<int> filters, const char* start) {
        KAM_SelectionParameter_ptr s(FindParameter(key));
        const KAM_SelectionInfo_ptr info = AskFor(s, {prompt, filters, 1, 1});
        if (!info) return s;
        s->AddSubObjectFilter(0);
        Highlight(s, true);
        info->m_distinctFromOthers = true;
        info->m_acceptExtrusions = true;
        s->BindStartParameter(KAM_ParameterList_ptr(m_listUI), start);
        return s;
    };
    m_objects = setUp(Def::kObjectSelection, L"Select first object (curve or surface edge)", {KAM_ObjectType::kCurve},
                      Op::kSelectObjectButton);
    m_references = setUp(Def::kReferenceSelection, kFullPrompt, {KAM_ObjectType::kCurve, KAM_ObjectType::kPoint},
                         Op::kSelectReferenceButton);
    if (m_objects) m_objects->SetChainSelection(m_references, 2, 1.0, 1.0, kFiveDegrees);

    m_diagMode = Find("CMD_DiagMode");
    if (m_diagMode) m_diagMode->SetIntValue(1, true);
    m_scalingFactor = Find("CMD_ScalingFactor");
    if (m_scalingFactor) {
        const KAM_UIAttributes& a = m_scalingFactor->GetAttributes();
        if (a.m_minimum != 0.1 || a.m_maximum != 10000.0 || a.m_step != 0.1) {
            m_scalingFactor->SetRealRange(0.1, 10000.0, 0.1);
            m_scalingFactor->GetAttributes().m_changed = true;
            m_scalingFactor->SendAttributeChange(true);
        }
    }
    m_adjustScale = Find("CMD_AdjustScaleButton");
    m_showLabel = Find("CMD__ShowLabel");
    if (m_showLabel) m_showLabel->SetBoolValue(true, true);
    for (int k = 0; k < 5; ++k) m_results[k] = Find(kResultKeys[k]);

    EnableSettingsPersistence();
    (void)m_listUI->SetPersistent("CMD_DiagMode");
    (void)m_listUI->SetPersistent("CMD__ShowLabel");
}

void KAM_CurveMatchingAnalysisControl::OnNewAnalysis() {
    if (m_selector) m_selectionRunning = StartSelection(m_objects, false);
}

void KAM_CurveMatchingAnalysisControl::StartObjectSelection() {
    if (m_objects) m_objects->Clear(true);
    if (m_selector) m_selectionRunning = StartSelection(m_objects, false);
    Highlight(m_objects, false);
    Highlight(m_references, true);
}

void KAM_CurveMatchingAnalysisControl::StartReferenceSelection() {
    if (m_references && m_references->GetSelectionInfo()) {
        bool edge = false;
        if (IsSelectionComplete(m_objects)) {
            const auto* object = KAM_KindCast<const KAM_Rhino_Object>(m_objects->GetFeatures()[0].Get());
            edge = object && object->GetONBrepEdge();
        }
        m_references->GetSelectionInfo()->m_prompt = edge ? L"Select second object (curve or point)" : kFullPrompt;
    }
    if (m_selector) m_selectionRunning = StartSelection(m_references, false);
    Highlight(m_references, false);
    Highlight(m_objects, true);
}

bool KAM_CurveMatchingAnalysisControl::SelectionChanged() {
    const bool m = IsSelectionComplete(m_objects), r = IsSelectionComplete(m_references);
    if (!m)
        StartObjectSelection();
    else if (r) {
        Highlight(m_objects, false);
        Highlight(m_references, false);
    } else
        StartReferenceSelection();
    return m && r;
}

void KAM_CurveMatchingAnalysisControl::Redraw() {
    const KAM_CurveMatchingAnalysisDefinition_ptr d = GetDefinition();
    if (!d) return;
    d->ApplyParameters(d->GetParameterList());
    (void)d->Impl().BuildDisplay();
}

void KAM_CurveMatchingAnalysisControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "TransactionDone" || key == "UndoRedoDone") UpdateEnableStates();
        return;
    }
    auto pressed = [](const KAM_ValueParameterUI_ptr& p) { return p && p->GetBoolValue(); };
    if (key == Op::kSelectObjectButton) {
        if (pressed(m_selectObjectButton)) StartObjectSelection();
        UpdateEnableStates();
    } else if (key == Op::kSelectReferenceButton) {
        if (pressed(m_selectReferenceButton)) StartReferenceSelection();
        UpdateEnableStates();
    } else if (key == Def::kObjectSelection || key == Def::kReferenceSelection) {
        const bool done = SelectionChanged();
        UpdateEnableStates();
        if (done) ForceApply(kStepName, KAM_TransactionApply);
    } else if (key == "CMD_DiagMode") {
        if (m_scales.count(Mode()) && m_scalingFactor) m_scalingFactor->SetDoubleValue(m_scales[Mode()], true);
        Redraw();
        UpdateEnableStates();
    } else if (key == "CMD_ScalingFactor") {
        if (m_scales.count(Mode()) && m_scalingFactor) m_scales[Mode()] = m_scalingFactor->GetDoubleValue();
        Redraw();
    } else if (key == "CMD_AdjustScaleButton") {
        const KAM_CurveMatchingAnalysisDefinition_ptr d = GetDefinition();
        if (!d) return;
        const double s = d->Impl().GetSuggestedScaleFactor();
        if (KAM_IsUnset(s) || !std::isfinite(s)) return;
        const double rounded = KAM_SurfaceMatchingAnalysisDefinition::RoundSuggestedScale(s);
        if (m_scales.count(Mode())) m_scales[Mode()] = rounded;
        if (m_scalingFactor) m_scalingFactor->SetDoubleValue(rounded, true);
        Redraw();
    } else if (key == "CMD__ShowLabel") {
        Redraw();
    } else {
        (void)HandleExternalNameChange(key);
    }
}

void KAM_CurveMatchingAnalysisControl::UpdateEnableStates() {
    // A stored mode that names no mode (garbage reads as 0) would draw nothing: position instead.
    if (m_diagMode && (Mode() < 1 || Mode() > 31)) m_diagMode->SetIntValue(1, true);
    const bool both = IsSelectionComplete(m_objects) && IsSelectionComplete(m_references);
    bool curves = both;
    if (curves)
        for (const KAM_FeatureObj_ptr& f : m_references->GetFeatures())
            if (f && f->GetFeatureKind() == KAM_FeatureObj::kFeaturePoint) curves = false;
    SetEnabledIfChanged(m_scalingFactor, true);
    SetEnabledIfChanged(m_diagMode, curves);
    SetEnabledIfChanged(m_results[0], both);
    for (int k = 1; k < 5; ++k) SetEnabledIfChanged(m_results[k], curves);
    if (!curves) {
        if (m_diagMode) m_diagMode->SetIntValue(1, true);
        if (m_scalingFactor) m_scalingFactor->SetDoubleValue(m_scales[1], true);
        for (int k = 1; k < 5; ++k)
            if (m_results[k]) m_results[k]->SetDoubleValue(KAM_UNSET_VALUE, true);
    }
    const KAM_CurveMatchingAnalysisDefinition_ptr d = GetDefinition();
    SetEnabledIfChanged(m_adjustScale, both && d && !KAM_IsUnset(d->Impl().GetSuggestedScaleFactor()));
    SetButtonEnabled(kAttributeApplyButton, both);
    SetButtonEnabled(kAttributeOkButton, both);
}
