// KAM_SmoothCmdControl: the Smoothing command's control; see smooth_cmd_control.h.
#include "commands/smoothing/smooth_cmd_control.h"

#include "commands/smoothing/smooth_cmd_keys.h"
#include "document/wrappers/feature_converter.h"
#include "framework/parameters/tool_attribute_bits.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"
#include "ui/tools/point_tool.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/surface.h"

using namespace smoothing;

namespace {

constexpr double kClosedTolerance = 0.001;

const wchar_t* const kEndHeaders[2] = {L"Start", L"End"};
const wchar_t* const kEdgeHeaders[4] = {L"V Start", L"U End", L"V End", L"U Start"};
const wchar_t* const kEdgeLetters[4] = {L"V", L"U", L"V", L"U"};

const wchar_t* ContinuitySuffix(int continuity) {
    if (continuity == 0) return L" (P)";
    // A stored value above 1 acts as tangency in the smoothing, so it reads as tangency here too.
    if (continuity > 0) return L" (T)";
    return L"";
}

// The midpoint of each edge in edge order: S(mid u, min v), S(max u, mid v), S(mid u, max v), S(min u, mid v).
void EdgeMidpoints(const KAM_Surface& s, KAM_Point3d out[4]) {
    const KAM_Interval u = s.Domain(0), v = s.Domain(1);
    const double params[4][2] = {{u.Mid(), v.Min()}, {u.Max(), v.Mid()}, {u.Mid(), v.Max()}, {u.Min(), v.Mid()}};
    for (int e = 0; e < 4; ++e) {
        const double a = params[e][0], b = params[e][1];
        out[e] = KAM_IsSet(a) && KAM_IsSet(b) ? s.PointAt(a, b, 0, 0) : KAM_UNSET_POINT;
    }
}

}  // namespace

KAM_SmoothCmdControl::KAM_SmoothCmdControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                           const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    if (auto* smooth = dynamic_cast<KAM_SmoothCmdOperator*>(op.Get())) m_smooth = KAM_SmoothCmdOperator_ptr(smooth);
}

void KAM_SmoothCmdControl::CreateParameterUI() {
    // Applied and unchanged: OK alone runs no further step.
    m_needsApply = false;
    (void)KAM_ParFactory::CreateIntParameterUI(m_listUI, kToolEndFixContinuity, -1);
    (void)KAM_ParFactory::CreateIntParameterUI(m_listUI, kToolEdgeFixContinuity, -1);
    (void)KAM_ParFactory::CreateWStringParameterUI(m_listUI, kToolEndHeaderText, L"End #");
    (void)KAM_ParFactory::CreateWStringParameterUI(m_listUI, kToolEdgeHeaderText, L"Edge #");
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kDeviationValueFlag, false);
    (void)KAM_ParFactory::CreateIntParameterUI(m_listUI, kGeometryType, 0);
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kEndClosed, false);
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kEdgeUClosed, false);
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kEdgeVClosed, false);

    KAM_ParameterBase_ptr found;
    if (m_listUI && m_listUI->FindParameter(kSelectObjects, found, true)) m_selection = found;
    m_selectButton = ValueUI(m_listUI, kSelectButton);
    m_factorU = ValueUI(m_listUI, kFactorU);
    m_factorV = ValueUI(m_listUI, kFactorV);
    m_coupling = ValueUI(m_listUI, kFactorCoupling);
    m_edgeInfluence = ValueUI(m_listUI, kEdgeInfluenceFactor);
    m_efficiency = ValueUI(m_listUI, kEfficiencyFactor);
    m_fixContinuity = ValueUI(m_listUI, kFixContinuity);
    for (int i = 0; i < kEnds; ++i) {
        m_endContinuity[i] = ValueUI(m_listUI, kEndContinuity[i]);
        m_endPosition[i] = ValueUI(m_listUI, kEndPosition[i]);
    }
    for (int e = 0; e < kEdges; ++e) {
        m_edgeContinuity[e] = ValueUI(m_listUI, kEdgeContinuity[e]);
        m_edgePosition[e] = ValueUI(m_listUI, kEdgePosition[e]);
    }
    m_deviationFlag = ValueUI(m_listUI, kDeviationValueFlag);
    m_endClosed = ValueUI(m_listUI, kEndClosed);
    m_edgeUClosed = ValueUI(m_listUI, kEdgeUClosed);
    m_edgeVClosed = ValueUI(m_listUI, kEdgeVClosed);
    m_geometryType = ValueUI(m_listUI, kGeometryType);
    m_toolEndContinuity = ValueUI(m_listUI, kToolEndFixContinuity);
    m_toolEdgeContinuity = ValueUI(m_listUI, kToolEdgeFixContinuity);
    m_toolEndHeader = ValueUI(m_listUI, kToolEndHeaderText);
    m_toolEdgeHeader = ValueUI(m_listUI, kToolEdgeHeaderText);
    m_iterative = ValueUI(m_listUI, kIterativeFlag);
    m_keepControlPoints = ValueUI(m_listUI, kKeepControlPoints);
    ApplyRanges(m_listUI, kParameters);

    for (int i = 0; i < kEnds; ++i)
        if (const KAM_ParameterList_ptr list = ToolList(m_listUI, kEndTool[i]))
            m_endTools[i] = KAM_UiPointToolParameterAccess_ptr::Adopt(new KAM_UiPointToolParameterAccess(list));
    for (int e = 0; e < kEdges; ++e)
        if (const KAM_ParameterList_ptr list = ToolList(m_listUI, kEdgeTool[e]))
            m_edgeTools[e] = KAM_UiPointToolParameterAccess_ptr::Adopt(new KAM_UiPointToolParameterAccess(list));

    if (const KAM_SelectionInfo_ptr info =
            AskFor(m_selection,
                   {L"Select curve or surface to smooth", {KAM_ObjectType::kCurve, KAM_ObjectType::kSurface}, 1, 1})) {
        info->m_acceptPolysurfaces = false;
        info->m_singleFaceOnly = true;
        info->m_nurbsOnly = true;
        info->m_allowTemporaryResults = false;
        ShowAndBind(m_selection, m_listUI, kSelectButton);
    }
    if (m_selectButton) m_selectButton->SetBoolValue(false, false);

    auto setUpTool = [](const KAM_UiPointToolParameterAccess_ptr& t) {
        if (!t || !t->GetToolPosition()) return;
        t->GetToolPosition()->SetPointValue(KAM_Point3d(0, 0, 0), false);
        SetBits(t->GetAttributes(), KAM_3DUIPointTool::kFixed, 0);
        SetBits(t->GetUiTool()->GetAttributes(), 0, tool_bits::kShown);
        t->GetUiTool()->SetToolFlag2(false);
    };
    for (const KAM_UiPointToolParameterAccess_ptr& t : m_endTools) setUpTool(t);
    for (const KAM_UiPointToolParameterAccess_ptr& t : m_edgeTools) setUpTool(t);

    EnableSettingsPersistence();
    for (const char* key : {kFixContinuity, kFactorCoupling, kIterativeFlag, kKeepControlPoints})
        (void)m_listUI->SetPersistent(key);
}

void KAM_SmoothCmdControl::OnSelectionDone() {
    const KAM_FeatureList objects = m_selection ? m_selection->GetFeatures() : KAM_FeatureList();
    int kind = 0;
    if (objects.GetCount() > 0 && objects[0]) {
        kind = objects[0]->GetFeatureKind();
        const KAM_Geometry3d_ptr g = GetFeatureKernelGeometry3d(objects[0]);
        if (const auto* curve = dynamic_cast<const KAM_Curve3d*>(g.Get())) {
            if (m_endClosed) m_endClosed->SetBoolValue(curve->IsClosed(kClosedTolerance), false);
            const KAM_Point3d ends[2] = {curve->PointAtStart(), curve->PointAtEnd()};
            for (int i = 0; i < kEnds; ++i) {
                if (m_endPosition[i]) m_endPosition[i]->SetPointValue(ends[i], true);
                PlaceTool(m_endTools[i], ends[i]);
            }
        } else if (const auto* surface = dynamic_cast<const KAM_Surface*>(g.Get())) {
            if (m_edgeUClosed) m_edgeUClosed->SetBoolValue(surface->IsClosed(0, kClosedTolerance), false);
            if (m_edgeVClosed) m_edgeVClosed->SetBoolValue(surface->IsClosed(1, kClosedTolerance), false);
            KAM_Point3d mid[4];
            EdgeMidpoints(*surface, mid);
            for (int e = 0; e < kEdges; ++e) {
                if (m_edgePosition[e]) m_edgePosition[e]->SetPointValue(mid[e], true);
                PlaceTool(m_edgeTools[e], mid[e]);
            }
        }
    }
    if (m_geometryType) m_geometryType->SetIntValue(kind, false);
    UpdateTools();
    for (const KAM_UiPointToolParameterAccess_ptr& t : m_endTools)
        if (t) t->DispatchModified();
    for (const KAM_UiPointToolParameterAccess_ptr& t : m_edgeTools)
        if (t) t->DispatchModified();
}

void KAM_SmoothCmdControl::PlaceTool(const KAM_UiPointToolParameterAccess_ptr& tool, const KAM_Point3d& at) {
    if (tool && tool->GetToolPosition()) tool->GetToolPosition()->SetPointValue(at, false);
}

int KAM_SmoothCmdControl::DynamicMode() const {
    const int forced = GetForcedTransactionMode();
    const bool dragging = forced == KAM_TransactionDynamicStart || forced == KAM_TransactionDynamicStep ||
                          forced == KAM_TransactionDynamicEnd;
    return dragging ? forced : KAM_TransactionApply;
}

// The model's notifications: the tools follow their positions, a new pick starts the smoothing anew.
const KAM_SmoothCmdControl::Reaction KAM_SmoothCmdControl::kModelReactions[] = {
    {kEndPosition[0], 0, &KAM_SmoothCmdControl::FollowEndPosition},
    {kEndPosition[1], 1, &KAM_SmoothCmdControl::FollowEndPosition},
    {kEdgePosition[0], 0, &KAM_SmoothCmdControl::FollowEdgePosition},
    {kEdgePosition[1], 1, &KAM_SmoothCmdControl::FollowEdgePosition},
    {kEdgePosition[2], 2, &KAM_SmoothCmdControl::FollowEdgePosition},
    {kEdgePosition[3], 3, &KAM_SmoothCmdControl::FollowEdgePosition},
    {kSelectObjects, 0, &KAM_SmoothCmdControl::RestartSmoothing},
};

// The edits in the dialog and the views; each may ask for the step, of a kind and in a mode. The base
// control refreshes the enable states once after each.
const KAM_SmoothCmdControl::Reaction KAM_SmoothCmdControl::kUiReactions[] = {
    {kSelectButton, 0, &KAM_SmoothCmdControl::PickObject},
    {kSelectObjects, 0, &KAM_SmoothCmdControl::TakeObject},
    {kEfficiencyFactor, 0, &KAM_SmoothCmdControl::Reblend},
    {kFactorU, 0, &KAM_SmoothCmdControl::TakeFactor},
    {kFactorV, 1, &KAM_SmoothCmdControl::TakeFactor},
    {kFactorCoupling, 0, &KAM_SmoothCmdControl::TakeCoupling},
    {kEdgeInfluenceFactor, 0, &KAM_SmoothCmdControl::SmoothWhileDragging},
    {kFixContinuity, 0, &KAM_SmoothCmdControl::TakeFixContinuity},
    {kDeviationValueFlag, 0, &KAM_SmoothCmdControl::ShowDeviation},
    {kIterativeFlag, 0, &KAM_SmoothCmdControl::MarkOutOfDate},
    {kKeepControlPoints, 0, &KAM_SmoothCmdControl::MarkOutOfDate},
    {kToolEndFixContinuity, 0, &KAM_SmoothCmdControl::TakeEndToolContinuity},
    {kToolEdgeFixContinuity, 0, &KAM_SmoothCmdControl::TakeEdgeToolContinuity},
    {kEndTool[0], 0, &KAM_SmoothCmdControl::PickEndTool},
    {kEndTool[1], 1, &KAM_SmoothCmdControl::PickEndTool},
    {kEdgeTool[0], 0, &KAM_SmoothCmdControl::PickEdgeTool},
    {kEdgeTool[1], 1, &KAM_SmoothCmdControl::PickEdgeTool},
    {kEdgeTool[2], 2, &KAM_SmoothCmdControl::PickEdgeTool},
    {kEdgeTool[3], 3, &KAM_SmoothCmdControl::PickEdgeTool},
};

void KAM_SmoothCmdControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "TransactionDone" || key == "UndoRedoDone") {
            if (m_smooth) m_smooth->UpdateDeviationDisplay(IsOn(m_deviationFlag));
            UpdateEnableStates();
            if (key == "UndoRedoDone") UpdateTools();
            return;
        }
        StepRequest unused;
        for (const Reaction& row : kModelReactions)
            if (key == row.key) (this->*row.react)(row.index, unused);
        return;
    }
    StepRequest step;
    step.executable = m_smooth && m_smooth->CanExecute(kStepName, 0);
    for (const Reaction& row : kUiReactions)
        if (key == row.key) (this->*row.react)(row.index, step);
    // Every edit sets the kind of the next step, also one that asks for none.
    if (m_smooth) m_smooth->SetStepKind(step.kind);
    if (step.apply) {
        m_needsApply = true;
        ForceApply(kStepName, step.mode);
    }
}

void KAM_SmoothCmdControl::FollowEndPosition(int end, StepRequest&) {
    PlaceTool(m_endTools[end], PointOf(m_endPosition[end]));
}

void KAM_SmoothCmdControl::FollowEdgePosition(int edge, StepRequest&) {
    PlaceTool(m_edgeTools[edge], PointOf(m_edgePosition[edge]));
}

void KAM_SmoothCmdControl::RestartSmoothing(int, StepRequest&) {
    if (!m_smooth) return;
    m_smooth->ResetSmoothing();
    m_smooth->CollectInput(true);
}

void KAM_SmoothCmdControl::PickObject(int, StepRequest&) {
    if (IsOn(m_selectButton) && GetSelector()) (void)StartSelection(m_selection, false);
}

void KAM_SmoothCmdControl::TakeObject(int, StepRequest& step) {
    OnSelectionDone();
    if (!step.executable) return;
    m_smooth->SetPassThrough(true);
    step.apply = true;
}

void KAM_SmoothCmdControl::Reblend(int, StepRequest& step) {
    if (!step.executable) return;
    step.kind = KAM_SmoothCmdOperator::kReblend;
    step.mode = DynamicMode();
    step.apply = true;
}

void KAM_SmoothCmdControl::SmoothWhileDragging(int, StepRequest& step) {
    if (!step.executable) return;
    step.mode = DynamicMode();
    step.apply = true;
}

void KAM_SmoothCmdControl::TakeFactor(int direction, StepRequest& step) {
    SmoothWhileDragging(direction, step);
    if (!IsOn(m_coupling)) return;
    const KAM_ValueParameterUI_ptr& source = direction == 0 ? m_factorU : m_factorV;
    const KAM_ValueParameterUI_ptr& other = direction == 0 ? m_factorV : m_factorU;
    if (source && other) other->SetDoubleValue(source->GetDoubleValue(), true);
}

void KAM_SmoothCmdControl::TakeCoupling(int, StepRequest& step) {
    if (IsOn(m_coupling) && m_factorU && m_factorV && m_factorU->GetDoubleValue() != m_factorV->GetDoubleValue()) {
        m_factorV->SetDoubleValue(m_factorU->GetDoubleValue(), true);
        step.apply = step.executable;
    }
}

void KAM_SmoothCmdControl::TakeFixContinuity(int, StepRequest& step) {
    const int value = IntOf(m_fixContinuity, -1);
    for (int i = 0; i < kEnds; ++i) {
        if (m_endContinuity[i]) m_endContinuity[i]->SetIntValue(value, true);
        UpdateEndTool(i);
    }
    for (int e = 0; e < kEdges; ++e) {
        if (m_edgeContinuity[e]) m_edgeContinuity[e]->SetIntValue(value, true);
        UpdateEdgeTool(e);
    }
    step.apply = true;
}

void KAM_SmoothCmdControl::ShowDeviation(int, StepRequest&) {
    if (m_smooth) m_smooth->UpdateDeviationDisplay(IsOn(m_deviationFlag));
}

void KAM_SmoothCmdControl::MarkOutOfDate(int, StepRequest&) { m_needsApply = true; }

void KAM_SmoothCmdControl::TakeEndToolContinuity(int, StepRequest& step) {
    if (m_endContinuity[m_currentEnd]) m_endContinuity[m_currentEnd]->SetIntValue(IntOf(m_toolEndContinuity, -1), true);
    UpdateEndTool(m_currentEnd);
    step.apply = true;
}

void KAM_SmoothCmdControl::TakeEdgeToolContinuity(int, StepRequest& step) {
    if (m_edgeContinuity[m_currentEdge])
        m_edgeContinuity[m_currentEdge]->SetIntValue(IntOf(m_toolEdgeContinuity, -1), true);
    UpdateEdgeTool(m_currentEdge);
    step.apply = true;
}

void KAM_SmoothCmdControl::PickEndTool(int end, StepRequest&) {
    m_currentEnd = end;
    if (m_toolEndHeader) m_toolEndHeader->SetWStringValue(kEndHeaders[end], true);
    if (m_toolEndContinuity) m_toolEndContinuity->SetIntValue(IntOf(m_endContinuity[end], -1), true);
}

void KAM_SmoothCmdControl::PickEdgeTool(int edge, StepRequest&) {
    m_currentEdge = edge;
    if (m_toolEdgeHeader) m_toolEdgeHeader->SetWStringValue(kEdgeHeaders[edge], true);
    if (m_toolEdgeContinuity) m_toolEdgeContinuity->SetIntValue(IntOf(m_edgeContinuity[edge], -1), true);
}

void KAM_SmoothCmdControl::Refresh() {
    const int value = IntOf(m_fixContinuity, -1);
    for (const KAM_ValueParameterUI_ptr& p : m_endContinuity)
        if (p) p->SetIntValue(value, true);
    for (const KAM_ValueParameterUI_ptr& p : m_edgeContinuity)
        if (p) p->SetIntValue(value, true);
    UpdateEnableStates();
    UpdateTools();
    if (GetSelector()) (void)StartSelection(m_selection, false);
}

void KAM_SmoothCmdControl::UpdateEnableStates() {
    const bool c = m_smooth && m_smooth->CanExecute(kStepName, 0);
    const int type = IntOf(m_geometryType);
    bool closed = false, allFixed = false;
    if (type == 2 || type == 3) {
        closed = IsOn(m_endClosed);
        allFixed = IntOf(m_endContinuity[0], -1) >= 0 && IntOf(m_endContinuity[1], -1) >= 0;
    } else if (type == 6 || type == 7) {
        closed = IsOn(m_edgeUClosed) && IsOn(m_edgeVClosed);
        allFixed = true;
        for (const KAM_ValueParameterUI_ptr& p : m_edgeContinuity) allFixed = allFixed && IntOf(p, -1) >= 0;
    }
    SetEnabled(m_fixContinuity, c && !closed);
    SetEnabled(m_edgeInfluence, c && allFixed && !closed);
    SetEnabled(m_efficiency, m_smooth && m_smooth->CanBlendResult());
    SetButtonEnabled(kAttributeOkButton, c);
    SetButtonEnabled(kAttributeApplyButton, c);
}

void KAM_SmoothCmdControl::OnApplyButton() {
    if (m_smooth) m_smooth->SetStepKind(KAM_SmoothCmdOperator::kFullSmoothing);
}

KAM_WString KAM_SmoothCmdControl::EndToolLabel(int end) const {
    KAM_WString label(L"U");
    if (end >= 0 && end < kEnds) label += ContinuitySuffix(IntOf(m_endContinuity[end], -1));
    return label;
}

KAM_WString KAM_SmoothCmdControl::EdgeToolLabel(int edge) const {
    if (edge < 0 || edge >= kEdges) return KAM_WString();
    KAM_WString label(kEdgeLetters[edge]);
    label += ContinuitySuffix(IntOf(m_edgeContinuity[edge], -1));
    return label;
}

void KAM_SmoothCmdControl::UpdateEndTool(int end) {
    if (end < 0 || end >= kEnds || !m_endTools[end]) return;
    const KAM_UiPointToolParameterAccess_ptr& t = m_endTools[end];
    t->SetText(EndToolLabel(end));
    SetBits(t->GetAttributes(), tool_bits::kPointLabelShown, 0);
    t->DispatchModified();
}

void KAM_SmoothCmdControl::UpdateEdgeTool(int edge) {
    if (edge < 0 || edge >= kEdges || !m_edgeTools[edge]) return;
    const KAM_UiPointToolParameterAccess_ptr& t = m_edgeTools[edge];
    t->SetText(EdgeToolLabel(edge));
    SetBits(t->GetAttributes(), tool_bits::kPointLabelShown, 0);
    t->DispatchModified();
}

void KAM_SmoothCmdControl::OfferTool(const KAM_UiPointToolParameterAccess_ptr& tool, bool offered) {
    if (!tool) return;
    SetBit(tool->GetAttributes(), tool_bits::kPointLabelShown, offered);
    SetBit(tool->GetUiTool()->GetAttributes(), tool_bits::kShown, offered);
    // Clearing the flag also deselects the tool.
    const bool flag = (tool->GetUiTool()->GetAttributes() && (tool->GetUiTool()->GetAttributes()->GetIntValue() &
                                                              KAM_UiToolParameterAccess::kToolFlag2) != 0);
    if (flag != offered) tool->GetUiTool()->SetToolFlag2(offered);
    if (!offered) tool->GetUiTool()->SetSelected(false);
}

void KAM_SmoothCmdControl::UpdateTools() {
    const int type = IntOf(m_geometryType);
    const bool curve = type == 2 || type == 3;
    const bool surface = type == 6 || type == 7;
    for (int i = 0; i < kEnds; ++i) {
        if (!m_endTools[i]) continue;
        m_endTools[i]->SetText(EndToolLabel(i));
        OfferTool(m_endTools[i], curve && !IsOn(m_endClosed));
    }
    for (int e = 0; e < kEdges; ++e) {
        if (!m_edgeTools[e]) continue;
        m_edgeTools[e]->SetText(EdgeToolLabel(e));
        // Edges v = min and v = max go when the surface closes in v, the u edges when it closes in u.
        const bool acrossV = e == 0 || e == 2;
        const bool closed = acrossV ? IsOn(m_edgeVClosed) : IsOn(m_edgeUClosed);
        OfferTool(m_edgeTools[e], surface && !closed);
    }
}

void KAM_SmoothCmdControl::Close() {
    for (KAM_UiPointToolParameterAccess_ptr& t : m_endTools) t.Reset();
    for (KAM_UiPointToolParameterAccess_ptr& t : m_edgeTools) t.Reset();
    m_smooth.Reset();
    m_selection.Reset();
    for (KAM_ValueParameterUI_ptr* p :
         {&m_selectButton, &m_factorU, &m_factorV, &m_coupling, &m_edgeInfluence, &m_efficiency, &m_fixContinuity,
          &m_deviationFlag, &m_endClosed, &m_edgeUClosed, &m_edgeVClosed, &m_geometryType, &m_toolEndContinuity,
          &m_toolEdgeContinuity, &m_toolEndHeader, &m_toolEdgeHeader, &m_iterative, &m_keepControlPoints})
        p->Reset();
    for (KAM_ValueParameterUI_ptr& p : m_endContinuity) p.Reset();
    for (KAM_ValueParameterUI_ptr& p : m_edgeContinuity) p.Reset();
    for (KAM_ValueParameterUI_ptr& p : m_endPosition) p.Reset();
    for (KAM_ValueParameterUI_ptr& p : m_edgePosition) p.Reset();
    KAM_ControlBase::Close();
}
