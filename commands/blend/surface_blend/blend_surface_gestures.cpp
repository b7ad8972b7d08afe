// The Surface Blend control's reactions to its 3D tools: the six vector tools, the coupling and
// scaling tool arrays, and the scaling tools re-placed from their factors and tangents.
#include <cmath>

#include "commands/blend/surface_blend/blend_surface_control.h"
#include "commands/blend/surface_blend/blend_surface_control_util.h"
#include "core/string.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/tool_attribute_bits.h"

using namespace tool_bits;
using namespace blend_control;
using namespace surface_blend;

namespace {

// At least 3 and at most 5 decimals, more while the shown digits would all be 0.
KAM_WString FactorText(double x) { return KAM_WString(L"Factor  ", x, 3, 5); }

KAM_Point3d VectorOf(const KAM_ValueParameter_ptr& p) {
    KAM_Point3d out(0, 0, 0);
    if (p && p->GetListCount() == 3) p->GetPointValue(out);
    return out;
}

// √((d·d)/(t·t)) clamped; false for a zero tangent, which gives no factor.
bool StretchFactor(const KAM_Point3d& d, const KAM_Point3d& t, double& factor) {
    const double tt = DotProduct3d(t, t);
    if (!(tt > 0.0) || !std::isfinite(tt)) return false;
    const double r = std::sqrt(DotProduct3d(d, d) / tt);
    if (!std::isfinite(r)) return false;
    factor = Clamp(r);
    return true;
}

}  // namespace

void KAM_BlendSurfaceControl::DragDecision() {
    if (GetForcedTransactionMode() == KAM_TransactionDynamicEnd)
        RequestStep(KAM_TransactionDynamicEnd);
    else if (IsShiftKeyDown())
        RequestStep(KAM_TransactionDynamicStep);
}

bool KAM_BlendSurfaceControl::HandleToolGesture(const KAM_String& key) {
    int side = -1;
    if ((side = SideOf(key, kVectorToolMidEdge)) >= 0)
        EdgeToolGesture(side);
    else if ((side = SideOf(key, kVectorToolMinEdge)) >= 0)
        EndToolGesture(side, 0);
    else if ((side = SideOf(key, kVectorToolMaxEdge)) >= 0)
        EndToolGesture(side, 1);
    else if ((side = SideOf(key, kToolArrayCouplingEdge)) >= 0)
        CouplingArrayGesture(side);
    else if ((side = SideOf(key, kToolArrayScalingEdge)) >= 0)
        ScalingArrayGesture(side);
    else
        return false;
    return true;
}

void KAM_BlendSurfaceControl::EdgeToolGesture(int side) {
    const int s = side & 1, o = 1 - s;
    m_currentSide = s;
    const KAM_UiVectorToolParameterAccess_ptr& tool = m_edgeTools[s];
    const int event = tool && tool->IsValid() ? tool->TakeEvent() : 0;

    if (const KAM_ValueParameterUI_ptr p = UI(kToolMidHeaderText))
        p->SetWStringValue((KAM_WString(L"Edge ") + KAM_WString(s + 1)).c_str(), true);
    const KAM_String continuity = SideKey(kContinuityEdge, s), angleMin = SideKey(kAngleMinFlag, s),
                     angleMax = SideKey(kAngleMaxFlag, s), partialMin = SideKey(kPartialMinFlag, s),
                     partialMax = SideKey(kPartialMaxFlag, s), invert = SideKey(kInvertFlag, s),
                     minKey = SideKey(kScaleFactorMinEdge, s), maxKey = SideKey(kScaleFactorMaxEdge, s);
    WriteInt(m_listUI, kToolMidContinuity, ReadInt(m_listUI, continuity.c_str()));
    Enable(m_listUI, kToolMidContinuity, IsEnabled(m_listUI, continuity.c_str()));
    WriteBool(m_listUI, kToolAngleFlag, ReadBool(m_listUI, angleMin.c_str()) && ReadBool(m_listUI, angleMax.c_str()));
    Enable(m_listUI, kToolAngleFlag, IsEnabled(m_listUI, angleMin.c_str()) || IsEnabled(m_listUI, angleMax.c_str()));
    WriteBool(m_listUI, kToolPartial, ReadBool(m_listUI, partialMin.c_str()) && ReadBool(m_listUI, partialMax.c_str()));
    Enable(m_listUI, kToolPartial, IsEnabled(m_listUI, partialMin.c_str()) || IsEnabled(m_listUI, partialMax.c_str()));
    WriteBool(m_listUI, kToolInvert, ReadBool(m_listUI, invert.c_str()));
    Enable(m_listUI, kToolInvert, IsEnabled(m_listUI, invert.c_str()));
    Enable(m_listUI, kToolResetShape, IsEnabled(m_listUI, minKey.c_str()) || IsEnabled(m_listUI, maxKey.c_str()));
    if (const KAM_ValueParameterUI_ptr p = UI(kToolShapeText))
        p->SetWStringValue(FactorText(ReadDouble(m_listUI, SideKey(kAverageScaleFactorEdge, s))).c_str(), true);
    const KAM_String activity = KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kInstance[s]);
    WriteBool(m_listUI, kToolMatching, ReadBool(m_listUI, activity.c_str()));
    Enable(m_listUI, kToolMatching, IsEnabled(m_listUI, activity.c_str()));
    Enable(m_listUI, kToolOptions, IsEnabled(m_listUI, (KAM_String(kMatchingShowButton) + kInstance[s]).c_str()));
    Enable(m_listUI, kToolAdjustScale, IsEnabled(m_listUI, SideKey(kAdjustScaleButtonEdge, s)));
    Enable(m_listUI, kToolRemoveAllCouplings, m_couplingArrays[s] && m_couplingArrays[s]->GetElementCount() > 0);
    Enable(m_listUI, kToolRemoveAllScalings, m_scalingArrays[s] && m_scalingArrays[s]->GetElementCount() > 0);

    if (event == kEventVectorClicked) {
        WriteBool(m_listUI, invert.c_str(), !ReadBool(m_listUI, invert.c_str()));
        RequestStep(KAM_TransactionApply);
    } else if (event == kEventMoved) {
        if (m_positionMid[s]) m_positionMid[s]->SetPointValue(VectorOf(tool->GetOrigin()), true);
        ShiftEdgeToIsoCurve(s);
        DragDecision();
    } else if (event == kEventVectorTipMoved) {
        double r = 0.0;
        const double w = Weighted(s);
        // A zero inner tangent (a collapsed side) or weight gives no factor: the old ones stay.
        if (!StretchFactor(VectorOf(tool->GetDirection()), ReadPoint(m_listUI, SideKey(kTangentMidEdge, s)), r) ||
            !(w > 0.0))
            return;
        const double k = r / w;
        const bool follow = ReadBool(m_listUI, kScaleFactorCoupling) || IsControlKeyDown();
        for (int e = 0; e < 2; ++e) {
            const char* scaleStem = e == 0 ? kScaleFactorMinEdge : kScaleFactorMaxEdge;
            const char* tangentStem = e == 0 ? kTangentMinEdge : kTangentMaxEdge;
            const double m = Clamp(k * ReadDouble(m_listUI, SideKey(scaleStem, s)));
            if (const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[s][e]; t && t->IsValid()) {
                t->GetDirection()->SetVectorValue(ReadPoint(m_listUI, SideKey(tangentStem, s)) * m, true);
                t->DispatchModified();
            }
            WriteDouble(m_listUI, SideKey(scaleStem, s), m);
            if (!follow) continue;
            const double mo = Clamp(k * ReadDouble(m_listUI, SideKey(scaleStem, o)));
            if (const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[o][e]; t && t->IsValid()) {
                t->GetDirection()->SetVectorValue(ReadPoint(m_listUI, SideKey(tangentStem, o)) * mo, true);
                t->DispatchModified();
            }
            WriteDouble(m_listUI, SideKey(scaleStem, o), mo);
        }
        WriteDouble(m_listUI, SideKey(kAverageScaleFactorEdge, s), Mean(s));
        if (follow) {
            EdgeToolFollowsFactors(o);
        }
        DragDecision();
    } else if (event != 0) {
        DragDecision();
    }
}

void KAM_BlendSurfaceControl::EdgeToolFollowsFactors(int side) {
    if (const KAM_UiVectorToolParameterAccess_ptr& t = m_edgeTools[side & 1]; t && t->IsValid()) {
        t->GetDirection()->SetVectorValue(ReadPoint(m_listUI, SideKey(kTangentMidEdge, side)) * Weighted(side), true);
        t->DispatchModified();
    }
    WriteDouble(m_listUI, SideKey(kAverageScaleFactorEdge, side), Mean(side));
}

void KAM_BlendSurfaceControl::EndToolGesture(int side, int end) {
    const int s = side & 1, o = 1 - s, e = end & 1;
    m_currentSide = s;
    m_currentEnd = e;
    const KAM_UiVectorToolParameterAccess_ptr& tool = m_endTools[s][e];
    const int event = tool && tool->IsValid() ? tool->TakeEvent() : 0;
    const KAM_String angleFlag = SideKey(kAngleFlagEnd[e], s), partial = SideKey(kPartialEnd[e], s),
                     limit = SideKey(kLimitEnd[e], s), invert = SideKey(kInvertFlag, s),
                     scale = SideKey(kScaleFactorEnd[e], s);

    if (const KAM_ValueParameterUI_ptr p = UI(kToolEndHeaderText))
        p->SetWStringValue((KAM_WString(e == 0 ? L"Start " : L"End ") + KAM_WString(s + 1)).c_str(), true);
    WriteInt(m_listUI, kToolEndContinuity, ReadInt(m_listUI, SideKey(kContinuityEnd[e], s)));
    WriteBool(m_listUI, kToolEndAngleFlag, ReadBool(m_listUI, angleFlag.c_str()));
    Enable(m_listUI, kToolEndAngleFlag, IsEnabled(m_listUI, angleFlag.c_str()));
    WriteBool(m_listUI, kToolEndPartial, ReadBool(m_listUI, partial.c_str()));
    Enable(m_listUI, kToolEndPartial, IsEnabled(m_listUI, partial.c_str()));
    WriteBool(m_listUI, kToolEndLimit, ReadBool(m_listUI, limit.c_str()));
    Enable(m_listUI, kToolEndLimit, IsEnabled(m_listUI, limit.c_str()));
    WriteBool(m_listUI, kToolInvert, ReadBool(m_listUI, invert.c_str()));
    Enable(m_listUI, kToolInvert, IsEnabled(m_listUI, invert.c_str()));
    Enable(m_listUI, kToolResetEndShape, IsEnabled(m_listUI, scale.c_str()));
    if (const KAM_ValueParameterUI_ptr p = UI(kToolShapeText))
        p->SetWStringValue(FactorText(ReadDouble(m_listUI, scale.c_str())).c_str(), true);

    if (event == kEventVectorClicked) {
        WriteBool(m_listUI, invert.c_str(), !ReadBool(m_listUI, invert.c_str()));
        RequestStep(KAM_TransactionApply);
    } else if (event == kEventMoved) {
        const KAM_Point3d p = VectorOf(tool->GetOrigin());
        WriteBool(m_listUI, partial.c_str(), true);
        if (const KAM_ValueParameterUI_ptr q = UI(SideKey(kPositionEnd[e], s))) q->SetPointValue(p, true);
        if (IsControlKeyDown()) {
            WriteBool(m_listUI, SideKey(kPartialEnd[e], o), true);
            const KAM_UiVectorToolParameterAccess_ptr& partner = m_endTools[o][e];
            if (partner && partner->IsValid()) {
                KAM_Point3d q = VectorOf(partner->GetOrigin());
                ProjectPartner(s, p, q);
                partner->GetOrigin()->SetPointValue(q, false);
                if (const KAM_ValueParameterUI_ptr r = UI(SideKey(kPositionEnd[e], o))) r->SetPointValue(q, true);
            }
        }
        DragDecision();
    } else if (event == kEventVectorTurned) {
        if (ReadBool(m_listUI, angleFlag.c_str()) && IsEnabled(m_listUI, angleFlag.c_str())) {
            const KAM_Plane plane = tool->GetRotationPlane();
            const KAM_Point3d d = VectorOf(tool->GetDirection());
            WriteDouble(m_listUI, SideKey(kAngleEnd[e], s),
                        std::atan2(DotProduct3d(d, plane.yAxis), DotProduct3d(d, plane.xAxis)));
        }
        DragDecision();
    } else if (event == kEventVectorTipMoved) {
        double r = 0.0;
        const double old = ReadDouble(m_listUI, scale.c_str());
        // A zero end tangent or factor gives no ratio: the old factors stay and nothing is asked for.
        if (!StretchFactor(VectorOf(tool->GetDirection()), ReadPoint(m_listUI, SideKey(kTangentEnd[e], s)), r) ||
            !(old > 0.0))
            return;
        WriteDouble(m_listUI, scale.c_str(), r);
        const double k = r / old;
        EdgeToolFollowsFactors(s);
        const bool coupled = ReadBool(m_listUI, kScaleFactorCoupling);
        const double avgS = ReadDouble(m_listUI, SideKey(kAverageScaleFactorEdge, s));
        auto scaleOther = [&](int end2, double m) {
            const KAM_String sk = SideKey(kScaleFactorEnd[end2], o);
            const KAM_String tk = SideKey(kTangentEnd[end2], o);
            if (const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[o][end2]; t && t->IsValid()) {
                t->GetDirection()->SetVectorValue(ReadPoint(m_listUI, tk.c_str()) * m, true);
                t->DispatchModified();
            }
            WriteDouble(m_listUI, sk.c_str(), m);
        };
        bool other = false;
        if (IsControlKeyDown()) {
            const double m =
                coupled
                    ? 2 * avgS - ReadDouble(m_listUI, SideKey(e == 0 ? kScaleFactorMaxEdge : kScaleFactorMinEdge, o))
                    : k * ReadDouble(m_listUI, SideKey(kScaleFactorEnd[e], o));
            scaleOther(e, Clamp(m));
            other = true;
        } else if (coupled) {
            const double avgO = ReadDouble(m_listUI, SideKey(kAverageScaleFactorEdge, o));
            const double ratio = avgO != 0.0 ? avgS / avgO : 1.0;
            for (int e2 = 0; e2 < 2; ++e2)
                scaleOther(
                    e2, Clamp(ratio *
                              ReadDouble(m_listUI, SideKey(e2 == 0 ? kScaleFactorMinEdge : kScaleFactorMaxEdge, o))));
            other = true;
        }
        if (other) {
            EdgeToolFollowsFactors(o);
        }
        DragDecision();
    } else if (event != 0) {
        DragDecision();
    }
}

void KAM_BlendSurfaceControl::ScalingArrayGesture(int side) {
    const int s = side & 1;
    m_currentSide = s;
    const KAM_ParameterArrayUI_ptr& array = m_scalingArrays[s];
    const KAM_Array<double> factors = m_scaleFactors[s] ? m_scaleFactors[s]->GetDoubleListValue() : KAM_Array<double>();
    const KAM_Array<bool> limits = m_scaleLimits[s] ? m_scaleLimits[s]->GetBoolListValue() : KAM_Array<bool>();
    KAM_Array<KAM_Point3d> tangents;
    if (!m_scaleTangents[s] || !m_scaleTangents[s]->GetPointListValue(tangents)) tangents.SetCount(0);
    if (AnyToolSelected(array)) {
        m_selectedToolNumbers = SelectedToolItemIds(array);
        if (m_selectedToolNumbers.GetCount() == 1) {
            const int n = m_selectedToolNumbers[0];
            m_currentTool = n;
            if (const KAM_ValueParameterUI_ptr p = UI(kToolEdgeScalingHeaderText))
                p->SetWStringValue(
                    (KAM_WString(L"Shape ") + L"Edge " + KAM_WString(s + 1) + L" (#" + KAM_WString(n + 1) + L")")
                        .c_str(),
                    true);
            Enable(m_listUI, kToolRemoveAllScalings, true);
            // A tool number past the lists (an undo, a test line) has no entry to show.
            if (n >= 0 && n < limits.GetCount()) WriteBool(m_listUI, kToolLimit, limits[n]);
            Enable(m_listUI, kToolLimit, true);
            if (n >= 0 && n < factors.GetCount())
                if (const KAM_ValueParameterUI_ptr p = UI(kToolShapeText))
                    p->SetWStringValue(FactorText(factors[n]).c_str(), true);
        }
    }
    const int n = m_currentTool;
    const KAM_UiVectorToolParameterAccess_ptr tool = GetVectorToolAccess(array, n);
    const int event = tool && tool->IsValid() ? tool->TakeEvent() : 0;
    if (event == kEventVectorTipMoved) {
        if (n < 0 || n >= factors.GetCount() || n >= tangents.GetCount()) return;
        const double t = tangents[n].Length();
        // A zero tangent gives no factor: the old one stays and nothing is asked for.
        if (!(t > 0.0) || !std::isfinite(t)) return;
        KAM_Array<double> written = factors;
        written[n] = VectorOf(tool->GetDirection()).Length() / t;
        m_scaleFactors[s]->SetDoubleListValue(written, true);
        DragDecision();
    } else if (event == kEventMoved) {
        DragDecision();
    }
}

void KAM_BlendSurfaceControl::CouplingArrayGesture(int side) {
    const int s = side & 1;
    m_currentSide = s;
    const KAM_ParameterArrayUI_ptr& array = m_couplingArrays[s];
    const KAM_Array<int> selected = GetSelectedToolIds(array);
    if (selected.GetCount() > 0) {
        m_selectedToolNumbers = selected;
        if (selected.GetCount() == 1) {
            const int n = selected[0];
            m_currentTool = n;
            if (const KAM_ValueParameterUI_ptr p = UI(kToolEdgeCouplingHeaderText))
                p->SetWStringValue(
                    (KAM_WString(L"Coupling ") + L"Edge " + KAM_WString(s + 1) + L" (#" + KAM_WString(n + 1) + L")")
                        .c_str(),
                    true);
            Enable(m_listUI, kToolRemoveAllCouplings, true);
        }
    }
    bool found = false;
    const KAM_Array<int> ids = GetToolEventIds(array);
    for (int i = 0; i < ids.GetCount() && !found; ++i)
        if (const KAM_UiPointToolParameterAccess_ptr t = GetPointToolAccessById(array, ids[i]))
            found = t->TakeEvent() == kEventMoved;
    if (GetForcedTransactionMode() == KAM_TransactionDynamicEnd)
        RequestStep(KAM_TransactionDynamicEnd);
    else if (found && IsShiftKeyDown())
        RequestStep(KAM_TransactionDynamicStep);
    if (found && IsControlKeyDown()) UpdateCouplingPartner(s, m_currentTool);
}

void KAM_BlendSurfaceControl::ScalingToolsFollowFactors(int side) {
    const int s = side & 1;
    if (!m_scaleFactors[s]) return;
    const KAM_Array<double> factors = m_scaleFactors[s]->GetDoubleListValue();
    KAM_Array<KAM_Point3d> tangents;
    if (!m_scaleTangents[s] || !m_scaleTangents[s]->GetPointListValue(tangents)) tangents.SetCount(0);
    for (int i = 0; i < factors.GetCount() && i < tangents.GetCount(); ++i)
        if (const KAM_UiVectorToolParameterAccess_ptr t = GetVectorToolAccess(m_scalingArrays[s], i)) {
            t->GetDirection()->SetVectorValue(tangents[i] * factors[i], true);
            t->DispatchModified();
        }
}

void KAM_BlendSurfaceControl::ScalingToolsFollowTangents(int side) {
    const int s = side & 1;
    if (!m_scaleFactors[s]) return;
    const KAM_Array<double> factors = m_scaleFactors[s]->GetDoubleListValue();
    KAM_Array<KAM_Point3d> tangents;
    if (!m_scaleTangents[s] || !m_scaleTangents[s]->GetPointListValue(tangents)) tangents.SetCount(0);
    for (int i = 0; i < tangents.GetCount() && i < factors.GetCount(); ++i)
        if (const KAM_UiVectorToolParameterAccess_ptr t = GetVectorToolAccessById(m_scalingArrays[s], i))
            t->GetDirection()->SetVectorValue(tangents[i] * factors[i], true);
}
