// The surface matching analysis control: selections, scale memory, Adjust Scale, the evaluation
// point and the enable rules.
#include "analysis/matching/surface_matching_analysis_control.h"

#include <cmath>

#include "analysis/matching/surface_matching_analysis_definition.h"
#include "analysis/matching/surface_matching_analysis_operator.h"
#include "document/wrappers/rhino_object.h"
#include "framework/commands/reaction_table.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"
#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_brep.h"

const char* const kSurfaceMatchingResultKeys[15] = {
    "SMD_DevPosAtPoint", "SMD_MinDevPos",      "SMD_MaxDevPos",    "SMD_DevTangAtPoint", "SMD_MinDevTang",
    "SMD_MaxDevTang",    "SMD_DevCurvAtPoint", "SMD_MinDevCurv",   "SMD_MaxDevCurv",     "SMD_DevG3AtPoint",
    "SMD_MinDevG3",      "SMD_MaxDevG3",       "SMD_DevG4AtPoint", "SMD_MinDevG4",       "SMD_MaxDevG4",
};

namespace {

using Op = KAM_SurfaceMatchingAnalysisOperator;
using Def = KAM_SurfaceMatchingAnalysisDefinition;

namespace {
bool Pressed(const KAM_ValueParameterUI_ptr& p) { return p && p->GetBoolValue(); }
}  // namespace

constexpr double kDegree = 0.017453292519943295;
constexpr double kFiveDegrees = 0.08726646259971647;
constexpr double kMaxScale = 10000.0;
constexpr double kMinScale = 0.1;

void PublishRangeIfDifferent(const KAM_ValueParameterUI_ptr& p, double minimum, double maximum, double step) {
    if (!p) return;
    const KAM_UIAttributes& a = p->GetAttributes();
    if (a.m_minimum == minimum && a.m_maximum == maximum && a.m_step == step) return;
    SetUIRange(KAM_ParameterBase_ptr(p), minimum, maximum, step);
    p->GetAttributes().m_changed = true;
    p->SendAttributeChange(true);
}

// Highlighting of a selection's features: shown with the host selection following it, or hidden.
void Highlight(const KAM_SelectionParameter_ptr& selection, bool on) {
    if (!selection) return;
    selection->SetHighlight(on, false);
    selection->UpdateDocumentSelection();
}

const ON_BrepEdge* EdgeOf(const KAM_FeatureObj_ptr& feature) {
    const auto* object = KAM_KindCast<const KAM_Rhino_Object>(feature.Get());
    return object ? object->GetONBrepEdge() : nullptr;
}

}  // namespace

void KAM_SurfaceMatchingAnalysisControl::Close() {
    KAM_AnalysisCmdControlBase::Close();
    if (m_state != kClosedAfterCancel && m_state != kClosedAfterOk) return;
    for (KAM_SelectionParameter_ptr* s : {&m_edges, &m_referenceEdges, &m_referenceSurfaces}) s->Reset();
    for (KAM_ValueParameterUI_ptr* p :
         {&m_selectEdgeButton, &m_selectReferenceButton, &m_selectSurfaceButton, &m_detailsButton, &m_refInnerSurf,
          &m_diagMode, &m_numberOfPoints, &m_scalingFactor, &m_adjustScale, &m_invertGraph, &m_showMin, &m_showMax,
          &m_nominal, &m_showCurrentPoint, &m_showCurvatureGraph, &m_evaluateAt})
        p->Reset();
    for (KAM_ValueParameterUI_ptr& p : m_results) p.Reset();
    m_tool.Reset();
    m_toolList.Reset();
}

KAM_ValueParameterUI_ptr KAM_SurfaceMatchingAnalysisControl::Find(const char* key) const {
    return KAM_ValueParameterUI_ptr(FindParameter(key));
}

KAM_SurfaceMatchingAnalysisDefinition_ptr KAM_SurfaceMatchingAnalysisControl::GetDefinition() const {
    const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator();
    if (!op || !op->IsKindOf(Op::KindName())) return {};
    return KAM_SurfaceMatchingAnalysisDefinition_ptr(op->GetDefinition());
}

double KAM_SurfaceMatchingAnalysisControl::GetRememberedScale(int mode) const {
    const auto found = m_scales.find(mode);
    return found == m_scales.end() ? 0.0 : found->second;
}

void KAM_SurfaceMatchingAnalysisControl::CreateParameterUI() {
    if (!m_listUI) return;
    m_applyOnDemand = true;
    m_needsApply = false;
    m_selectEdgeButton = Find(Op::kSelectEdgeButton);
    m_selectReferenceButton = Find(Op::kSelectReferenceButton);
    m_selectSurfaceButton = Find(Op::kSelectReferenceSurfaceButton);
    m_detailsButton = Find(Op::kDetailsButton);

    auto setUp = [this](const char* key, const wchar_t* prompt, std::initializer_list<int> filters, int attribute,
                        int maximum, const char* start) {
        KAM_SelectionParameter_ptr s(FindParameter(key));
        const KAM_SelectionInfo_ptr info = AskFor(s, {prompt, filters, 1, maximum});
        if (!info) return s;
        if (attribute) s->AddSubObjectFilter(attribute);
        info->m_distinctFromOthers = true;
        info->m_acceptExtrusions = true;
        Highlight(s, true);
        s->BindStartParameter(KAM_ParameterList_ptr(m_listUI), start);
        return s;
    };
    using T = KAM_ObjectType;
    m_edges = setUp(Def::kEdgeSelection, L"Select edge of surface", {T::kCurve}, 2, 1, Op::kSelectEdgeButton);
    m_referenceEdges = setUp(Def::kReferenceEdgeSelection, L"Select refering objects (surface edges or curves)",
                             {T::kCurve}, 0, 0, Op::kSelectReferenceButton);
    m_referenceSurfaces =
        setUp(Def::kReferenceSurfaceSelection, L"Select refering surface object(s)",
              {T::kSurface, T::kPolysurface, T::kPolysurfaceFilter}, 0, 0, Op::kSelectReferenceSurfaceButton);
    if (m_edges) m_edges->SetChainSelection(m_referenceEdges, 1, 1.0, 1.0, kDegree);
    if (m_referenceEdges) m_referenceEdges->SetChainTolerances(0.1, kFiveDegrees);

    m_refInnerSurf = Find("SMD_RefInnerSurf");
    m_diagMode = Find(Def::kDiagMode);
    m_numberOfPoints = Find(Def::kNumberOfPoints);
    m_scalingFactor = Find(Def::kScalingFactor);
    m_nominal = Find(Def::kNominalValuePosition);
    m_evaluateAt = Find(Def::kEvaluateAtPointPerc);
    PublishRangeIfDifferent(m_numberOfPoints, 2, 1000, 1);
    PublishRangeIfDifferent(m_scalingFactor, kMinScale, kMaxScale, 0.1);
    PublishRangeIfDifferent(m_nominal, 0, 2147483647, 0);
    PublishRangeIfDifferent(m_evaluateAt, 0, 1, 0.05);

    m_invertGraph = Find(Def::kInvertGraph);
    m_showMin = Find(Def::kShowMinDeviation);
    m_showMax = Find(Def::kShowMaxDeviation);
    m_showCurrentPoint = Find(Def::kShowCurrPoint);
    m_showCurvatureGraph = Find(Def::kShowCurvatureGraph);
    for (const auto& [p, value] :
         {std::pair{m_invertGraph, false}, std::pair{m_showMin, true}, std::pair{m_showMax, true},
          std::pair{m_showCurrentPoint, false}, std::pair{m_showCurvatureGraph, false}})
        if (p) p->SetBoolValue(value, true);
    if (m_evaluateAt) m_evaluateAt->SetDoubleValue(0.0, true);

    m_adjustScale = Find(Def::kAdjustScaleButton);
    m_toolList = KAM_ParameterListUI_ptr(FindParameter(kToolKey));
    if (m_toolList)
        m_tool = KAM_UiPointToolParameterAccess_ptr::Adopt(
            new KAM_UiPointToolParameterAccess(KAM_ParameterList_ptr(m_toolList)));
    for (int k = 0; k < 15; ++k) m_results[k] = Find(kSurfaceMatchingResultKeys[k]);

    EnableSettingsPersistence();
    for (const char* key : {Def::kDiagMode, Def::kNumberOfPoints, Def::kShowMinDeviation, Def::kShowMaxDeviation,
                            Def::kShowCurrPoint, Def::kShowCurvatureGraph})
        (void)m_listUI->SetPersistent(key);
}

void KAM_SurfaceMatchingAnalysisControl::OnNewAnalysis() {
    if (m_selector) m_selectionRunning = StartSelection(m_edges, false);
}

void KAM_SurfaceMatchingAnalysisControl::StartEdgeSelection() {
    Highlight(m_edges, false);
    Highlight(m_referenceEdges, true);
    Highlight(m_referenceSurfaces, true);
    for (const KAM_SelectionParameter_ptr& s : {m_edges, m_referenceEdges, m_referenceSurfaces})
        if (s) s->Clear(true);
    if (m_selector) m_selectionRunning = StartSelection(m_edges, false);
}

void KAM_SurfaceMatchingAnalysisControl::StartReferenceSelection(bool surfaces) {
    if (!GetDefinition()) return;
    const KAM_SelectionParameter_ptr& other = surfaces ? m_referenceEdges : m_referenceSurfaces;
    if (other) other->Clear(true);
    if (m_selector) m_selectionRunning = StartSelection(surfaces ? m_referenceSurfaces : m_referenceEdges, false);
    for (const KAM_SelectionParameter_ptr& s : {m_edges, m_referenceEdges, m_referenceSurfaces}) Highlight(s, false);
}

bool KAM_SurfaceMatchingAnalysisControl::SelectionChanged(bool edge) {
    const bool e = IsSelectionComplete(m_edges);
    const bool r = IsSelectionComplete(m_referenceEdges) || IsSelectionComplete(m_referenceSurfaces);
    bool result = e && r;
    if (edge) {
        if (!e) {
            StartEdgeSelection();
        } else if (!r) {
            const KAM_FeatureObj_ptr feature =
                m_edges->GetCount() > 0 ? m_edges->GetFeatures()[0] : KAM_FeatureObj_ptr();
            const ON_BrepEdge* brepEdge = EdgeOf(feature);
            // An interior edge (two trims) is matched against its other side.
            if (brepEdge && brepEdge->TrimCount() == 2 && m_referenceEdges) {
                m_referenceEdges->SetObject(feature, false);
                result = true;
            } else {
                StartReferenceSelection(false);
            }
        }
    }
    if (result) {
        for (const KAM_SelectionParameter_ptr& s : {m_edges, m_referenceEdges, m_referenceSurfaces})
            Highlight(s, false);
        UpdateToolReference();
    }
    if (m_refInnerSurf) m_refInnerSurf->SetBoolValue(IsSelectionComplete(m_referenceSurfaces), true);
    return result;
}

void KAM_SurfaceMatchingAnalysisControl::ApplyRememberedScale() {
    const auto found = m_scales.find(Mode());
    if (found != m_scales.end() && m_scalingFactor) m_scalingFactor->SetDoubleValue(found->second, true);
}

void KAM_SurfaceMatchingAnalysisControl::RefreshGraphs() {
    const KAM_SurfaceMatchingAnalysisDefinition_ptr d = GetDefinition();
    if (!d) return;
    const KAM_ParameterList_ptr list = d->GetParameterList();
    d->ApplyParameters(list);
    (void)d->Impl().UpdateGraphs();
    d->ApplyParameters(list);
    (void)d->Impl().UpdateCurrentPointDisplay();
}

void KAM_SurfaceMatchingAnalysisControl::UpdateEvaluationPoint(bool fromTool) {
    const KAM_SurfaceMatchingAnalysisDefinition_ptr d = GetDefinition();
    if (!d || !m_tool || !m_tool->GetToolPosition()) return;
    const KAM_SurfaceMatchingAnalysisDefinitionImpl& impl = d->Impl();
    auto moveTool = [this](const ON_3dPoint& p) {
        m_tool->GetToolPosition()->SetPointValue(KAM_Point3d(p.x, p.y, p.z), false);
        m_tool->DispatchModified();
    };
    if (fromTool) {
        KAM_Point3d position;
        m_tool->GetToolPosition()->GetPointValue(position);
        double p = 0.0;
        if (!impl.PercentAtPoint(ON_3dPoint(position.x, position.y, position.z), p)) return;
        if (p <= 0.0 || p >= 1.0) {
            p = p <= 0.0 ? 0.0 : 1.0;
            ON_3dPoint end;
            if (!impl.PointAtPercent(p, end)) return;
            moveTool(end);
        }
        if (m_evaluateAt) m_evaluateAt->SetDoubleValue(p, true);
        return;
    }
    ON_3dPoint point;
    const double percent = m_evaluateAt ? m_evaluateAt->GetDoubleValue() : 0.0;
    if (impl.PointAtPercent(percent, point)) moveTool(point);
}

void KAM_SurfaceMatchingAnalysisControl::UpdateToolReference() {
    if (!m_tool) return;
    KAM_UiToolParameterAccess& ui = *m_tool->GetUiTool();
    if (m_edges && m_edges->GetCount() == 1) ui.SetReferenceGeometry(m_edges->GetFeatures());
    if (ui.GetAttributes()) ui.GetAttributes()->SetIntValue(ui.GetAttributes()->GetIntValue() | 0x10000, false);
    UpdateEvaluationPoint(false);
    m_tool->DispatchModified();
}

void KAM_SurfaceMatchingAnalysisControl::SetToolShown(bool shown) {
    if (!m_tool) return;
    const KAM_ValueParameter_ptr& a = m_tool->GetUiTool()->GetAttributes();
    if (!a) return;
    const int old = a->GetIntValue();
    const int wanted = shown ? (old | 3) : (old & ~3);
    if (wanted == old) return;
    a->SetIntValue(wanted, false);
    m_tool->DispatchModified();
}

bool KAM_SurfaceMatchingAnalysisControl::HasCurveReferences() const {
    if (!m_referenceEdges) return false;
    for (const KAM_FeatureObj_ptr& f : m_referenceEdges->GetFeatures()) {
        const auto* object = KAM_KindCast<const KAM_Rhino_Object>(f.Get());
        if (object && !object->GetONBrepEdge()) return true;
    }
    return false;
}

void KAM_SurfaceMatchingAnalysisControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "TransactionDone") {
            UpdateEvaluationPoint(false);
            UpdateEnableStates();
        } else if (key == "UndoRedoDone") {
            UpdateEnableStates();
        } else if (key == Def::kEdgeSelection) {
            UpdateToolReference();
        }
        return;
    }
    // What follows an edit of the dialog, by key: the edit's own work (false when the computation does
    // not follow it), then the enable states, then the computation; other keys go to
    // HandleExternalNameChange.
    using C = KAM_SurfaceMatchingAnalysisControl;
    enum : unsigned { kEnables = 1, kApply = 2 };
    static const KAM_KeyActionRow<bool (C::*)()> kReactions[] = {
        {Op::kSelectEdgeButton, &C::PressSelectEdge, kEnables},
        {Op::kSelectReferenceButton, &C::PressSelectReference, kEnables},
        {Op::kSelectReferenceSurfaceButton, &C::PressSelectReferenceSurface, kEnables},
        {Def::kEdgeSelection, &C::TakeEdgeSelection, kEnables | kApply},
        {Def::kReferenceEdgeSelection, &C::TakeReferenceSelection, kEnables | kApply},
        {Def::kReferenceSurfaceSelection, &C::TakeReferenceSelection, kEnables | kApply},
        {Def::kDiagMode, &C::ChangeMode, kEnables | kApply},
        {Def::kNumberOfPoints, nullptr, kEnables | kApply},
        {Def::kScalingFactor, &C::RememberScale, kApply},
        {Def::kAdjustScaleButton, &C::AdjustScale},
        {Def::kShowMinDeviation, &C::RedrawGraphs},
        {Def::kShowMaxDeviation, &C::RedrawGraphs},
        {Def::kInvertGraph, &C::RedrawGraphs},
        {Def::kEvaluateAtPointPerc, &C::MoveEvaluationPoint},
        {kToolKey, &C::MoveEvaluationPointByTool},
        {Def::kNominalValuePosition, nullptr, kApply},
        {Def::kShowCurrPoint, &C::ShowCurrentPoint},
        {Def::kShowCurvatureGraph, &C::ShowCurvatureGraph},
        {Op::kDetailsButton},
    };
    const auto* row = RowOfKey(kReactions, key);
    if (!row) {
        (void)HandleExternalNameChange(key);
        return;
    }
    const bool apply = !row->act || (this->*row->act)();
    if (row->follows & kEnables) UpdateEnableStates();
    if (apply && (row->follows & kApply)) ForceApply(kStepName, KAM_TransactionApply);
}

bool KAM_SurfaceMatchingAnalysisControl::PressSelectEdge() {
    if (Pressed(m_selectEdgeButton)) StartEdgeSelection();
    return true;
}

bool KAM_SurfaceMatchingAnalysisControl::PressSelectReference() {
    if (Pressed(m_selectReferenceButton)) StartReferenceSelection(false);
    return true;
}

bool KAM_SurfaceMatchingAnalysisControl::PressSelectReferenceSurface() {
    if (Pressed(m_selectSurfaceButton)) StartReferenceSelection(true);
    return true;
}

bool KAM_SurfaceMatchingAnalysisControl::TakeSelection(bool edge) { return SelectionChanged(edge); }

bool KAM_SurfaceMatchingAnalysisControl::ChangeMode() {
    ApplyRememberedScale();
    return true;
}

bool KAM_SurfaceMatchingAnalysisControl::RememberScale() {
    if (m_scales.count(Mode()) && m_scalingFactor) m_scales[Mode()] = m_scalingFactor->GetDoubleValue();
    return true;
}

bool KAM_SurfaceMatchingAnalysisControl::AdjustScale() {
    const KAM_SurfaceMatchingAnalysisDefinition_ptr d = GetDefinition();
    if (!d) return false;
    const double s = d->Impl().GetSuggestedScaleFactor();
    if (KAM_IsUnset(s) || !std::isfinite(s)) return false;
    const double rounded = Def::RoundSuggestedScale(s);
    if (m_scales.count(Mode())) m_scales[Mode()] = rounded;
    if (m_scalingFactor) m_scalingFactor->SetDoubleValue(rounded, true);
    RefreshGraphs();
    return true;
}

bool KAM_SurfaceMatchingAnalysisControl::RedrawGraphs() {
    RefreshGraphs();
    return true;
}

bool KAM_SurfaceMatchingAnalysisControl::ShowEvaluationPoint(bool fromTool) {
    UpdateEvaluationPoint(fromTool);
    const KAM_SurfaceMatchingAnalysisDefinition_ptr d = GetDefinition();
    if (!d) return false;
    d->ApplyParameters(d->GetParameterList());
    (void)d->Impl().UpdateCurrentPointDisplay();
    d->StoreResults(true);
    return true;
}

bool KAM_SurfaceMatchingAnalysisControl::ShowCurrentPoint() {
    const KAM_SurfaceMatchingAnalysisDefinition_ptr d = GetDefinition();
    if (!d) return false;
    d->ApplyParameters(d->GetParameterList());
    (void)d->Impl().UpdateCurrentPointDisplay();
    return true;
}

bool KAM_SurfaceMatchingAnalysisControl::ShowCurvatureGraph() {
    const KAM_SurfaceMatchingAnalysisDefinition_ptr d = GetDefinition();
    if (!d) return false;
    d->ApplyParameters(d->GetParameterList());
    (void)d->Impl().UpdateCurvatureGraphDisplay();
    return true;
}

void KAM_SurfaceMatchingAnalysisControl::UpdateEnableStates() {
    // A stored mode that names no order (garbage reads as 0) would draw nothing: position instead.
    if (m_diagMode && (Mode() < 1 || Mode() > 63)) {
        m_diagMode->SetIntValue(1, true);
        ApplyRememberedScale();
    }
    const bool e = IsSelectionComplete(m_edges);
    const bool r = IsSelectionComplete(m_referenceEdges) || IsSelectionComplete(m_referenceSurfaces);
    const bool complete = e && r;
    SetEnabledIfChanged(m_numberOfPoints, true);
    SetEnabledIfChanged(m_scalingFactor, true);
    SetToolShown(m_showCurrentPoint && m_showCurrentPoint->GetBoolValue() && complete);
    const bool curves = r && HasCurveReferences();
    if (!curves) {
        SetEnabledIfChanged(m_diagMode, true);
        for (int k = 3; k < 15; ++k) SetEnabledIfChanged(m_results[k], true);
    } else {
        if (m_diagMode && m_diagMode->GetAttributes().m_enabled) {
            m_diagMode->SetIntValue(1, true);
            ApplyRememberedScale();
        }
        SetEnabledIfChanged(m_diagMode, false);
        for (int k = 3; k < 15; ++k) {
            SetEnabledIfChanged(m_results[k], false);
            if (m_results[k]) m_results[k]->SetDoubleValue(0.0, true);
        }
    }
    const int mode = Mode();
    SetEnabledIfChanged(m_invertGraph, (mode & 62) != 0);
    SetEnabledIfChanged(m_showCurvatureGraph, (mode & 12) != 0);
    SetButtonEnabled(kAttributeOkButton, complete);
    const KAM_SurfaceMatchingAnalysisDefinition_ptr d = GetDefinition();
    const bool suggestion = complete && d && !KAM_IsUnset(d->Impl().GetSuggestedScaleFactor());
    SetEnabledIfChanged(m_adjustScale, suggestion);
    SetEnabledIfChanged(m_detailsButton, complete);
}

void KAM_SurfaceMatchingAnalysisControl::Refresh() {
    KAM_AnalysisCmdControlBase::Refresh();
    if (m_tool) {
        KAM_UiToolParameterAccess& ui = *m_tool->GetUiTool();
        if (ui.GetAttributes()) ui.GetAttributes()->SetIntValue(ui.GetAttributes()->GetIntValue() & ~1, false);
        ui.SetToolFlag2(false);
        m_tool->SetText(L"");
        m_tool->DispatchModified();
    }
    UpdateToolReference();
    UpdateEnableStates();
}
