// The Surface Blend control's reactions to its 3D tools: the six vector tools, the coupling and
// scaling tool arrays, and the scaling tools re-placed from their factors and tangents.
#include <cmath>

#include "commands/blend/surface_blend/blend_surface_control.h"
#include "commands/blend/surface_blend/blend_surface_control_util.h"
#include "core/string.h"
#include "framework/commands/cmd_operator_base.h"

using namespace blend_control;

namespace {

constexpr int kBaseState = 0x10000000;
constexpr int kRotationState = 0x20000000;
constexpr int kTipState = 0x30000000;
constexpr int kClick = static_cast<int>(0xB0000000u);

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
    if ((side = SideOf(key, "SB_VectorToolMidEdge")) >= 0)
        EdgeToolGesture(side);
    else if ((side = SideOf(key, "SB_VectorToolMinEdge")) >= 0)
        EndToolGesture(side, 0);
    else if ((side = SideOf(key, "SB_VectorToolMaxEdge")) >= 0)
        EndToolGesture(side, 1);
    else if ((side = SideOf(key, "SB_ToolArrayCouplingEdge")) >= 0)
        CouplingArrayGesture(side);
    else if ((side = SideOf(key, "SB_ToolArrayScalingEdge")) >= 0)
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

    if (const KAM_ValueParameterUI_ptr p = UI("ToolMidHeaderText"))
        p->SetWStringValue((KAM_WString(L"Edge ") + KAM_WString(s + 1)).c_str(), true);
    const KAM_String continuity = Key("SB_ContinuityEdge", s), angleMin = Key("SB_AngleMinFlag", s),
                     angleMax = Key("SB_AngleMaxFlag", s), partialMin = Key("SB_PartialMinFlag", s),
                     partialMax = Key("SB_PartialMaxFlag", s), invert = Key("SB_InvertFlag", s),
                     minKey = Key("SB_ScaleFactorMinEdge", s), maxKey = Key("SB_ScaleFactorMaxEdge", s);
    WriteInt("ToolMidContinuity", ReadInt(continuity.c_str()));
    Enable("ToolMidContinuity", EnabledOf(continuity.c_str()));
    WriteBool("ToolAngleFlag", ReadBool(angleMin.c_str()) && ReadBool(angleMax.c_str()));
    Enable("ToolAngleFlag", EnabledOf(angleMin.c_str()) || EnabledOf(angleMax.c_str()));
    WriteBool("ToolPartial", ReadBool(partialMin.c_str()) && ReadBool(partialMax.c_str()));
    Enable("ToolPartial", EnabledOf(partialMin.c_str()) || EnabledOf(partialMax.c_str()));
    WriteBool("ToolInvert", ReadBool(invert.c_str()));
    Enable("ToolInvert", EnabledOf(invert.c_str()));
    Enable("ToolResetShape", EnabledOf(minKey.c_str()) || EnabledOf(maxKey.c_str()));
    if (const KAM_ValueParameterUI_ptr p = UI("ToolShapeText"))
        p->SetWStringValue(FactorText(ReadDouble(Key("SB_AverageScaleFactorEdge", s).c_str())).c_str(), true);
    const KAM_String activity = KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kInstance[s]);
    WriteBool("ToolMatching", ReadBool(activity.c_str()));
    Enable("ToolMatching", EnabledOf(activity.c_str()));
    Enable("ToolOptions", EnabledOf((KAM_String("MatchingShowButton") + kInstance[s]).c_str()));
    Enable("ToolAdjustScale", EnabledOf(Key("SMD_AdjustScaleButtonEdge", s).c_str()));
    Enable("ToolRemoveAllCouplings", m_couplingArrays[s] && m_couplingArrays[s]->GetElementCount() > 0);
    Enable("ToolRemoveAllScalings", m_scalingArrays[s] && m_scalingArrays[s]->GetElementCount() > 0);

    if (event == kClick) {
        WriteBool(invert.c_str(), !ReadBool(invert.c_str()));
        RequestStep(KAM_TransactionApply);
    } else if (event == kBaseState) {
        if (m_positionMid[s]) m_positionMid[s]->SetPointValue(VectorOf(tool->GetOrigin()), true);
        ShiftEdgeToIsoCurve(s);
        DragDecision();
    } else if (event == kTipState) {
        double r = 0.0;
        const double w = Weighted(s);
        // A zero inner tangent (a collapsed side) or weight gives no factor: the old ones stay.
        if (!StretchFactor(VectorOf(tool->GetDirection()), ReadPoint(Key("SB_TangentMidEdge", s).c_str()), r) ||
            !(w > 0.0))
            return;
        const double k = r / w;
        const bool follow = ReadBool("SB_ScaleFactorCoupling") || IsControlKeyDown();
        for (int e = 0; e < 2; ++e) {
            const char* scaleStem = e == 0 ? "SB_ScaleFactorMinEdge" : "SB_ScaleFactorMaxEdge";
            const char* tangentStem = e == 0 ? "SB_TangentMinEdge" : "SB_TangentMaxEdge";
            const double m = Clamp(k * ReadDouble(Key(scaleStem, s).c_str()));
            if (const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[s][e]; t && t->IsValid()) {
                t->GetDirection()->SetVectorValue(ReadPoint(Key(tangentStem, s).c_str()) * m, true);
                t->DispatchModified();
            }
            WriteDouble(Key(scaleStem, s).c_str(), m);
            if (!follow) continue;
            const double mo = Clamp(k * ReadDouble(Key(scaleStem, o).c_str()));
            if (const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[o][e]; t && t->IsValid()) {
                t->GetDirection()->SetVectorValue(ReadPoint(Key(tangentStem, o).c_str()) * mo, true);
                t->DispatchModified();
            }
            WriteDouble(Key(scaleStem, o).c_str(), mo);
        }
        WriteDouble(Key("SB_AverageScaleFactorEdge", s).c_str(), Mean(s));
        if (follow) {
            if (const KAM_UiVectorToolParameterAccess_ptr& t = m_edgeTools[o]; t && t->IsValid()) {
                t->GetDirection()->SetVectorValue(ReadPoint(Key("SB_TangentMidEdge", o).c_str()) * Weighted(o), true);
                t->DispatchModified();
            }
            WriteDouble(Key("SB_AverageScaleFactorEdge", o).c_str(), Mean(o));
        }
        DragDecision();
    } else if (event != 0) {
        DragDecision();
    }
}

void KAM_BlendSurfaceControl::EndToolGesture(int side, int end) {
    const int s = side & 1, o = 1 - s, e = end & 1;
    m_currentSide = s;
    m_currentEnd = e;
    const KAM_UiVectorToolParameterAccess_ptr& tool = m_endTools[s][e];
    const int event = tool && tool->IsValid() ? tool->TakeEvent() : 0;
    const char* const minMax = e == 0 ? "Min" : "Max";
    auto key = [&](const char* before, const char* after, int k) {
        return KAM_String(before) + minMax + after + ((k & 1) ? "1" : "0");
    };
    const KAM_String angleFlag = key("SB_Angle", "Flag", s), partial = key("SB_Partial", "Flag", s),
                     limit = key("SB_Limit", "Flag", s), invert = Key("SB_InvertFlag", s),
                     scale = key("SB_ScaleFactor", "Edge", s);

    if (const KAM_ValueParameterUI_ptr p = UI("ToolEndHeaderText"))
        p->SetWStringValue((KAM_WString(e == 0 ? L"Start " : L"End ") + KAM_WString(s + 1)).c_str(), true);
    WriteInt("ToolEndContinuity", ReadInt(key("SB_Continuity", "Edge", s).c_str()));
    WriteBool("ToolEndAngleFlag", ReadBool(angleFlag.c_str()));
    Enable("ToolEndAngleFlag", EnabledOf(angleFlag.c_str()));
    WriteBool("ToolEndPartial", ReadBool(partial.c_str()));
    Enable("ToolEndPartial", EnabledOf(partial.c_str()));
    WriteBool("ToolEndLimit", ReadBool(limit.c_str()));
    Enable("ToolEndLimit", EnabledOf(limit.c_str()));
    WriteBool("ToolInvert", ReadBool(invert.c_str()));
    Enable("ToolInvert", EnabledOf(invert.c_str()));
    Enable("ToolResetEndShape", EnabledOf(scale.c_str()));
    if (const KAM_ValueParameterUI_ptr p = UI("ToolShapeText"))
        p->SetWStringValue(FactorText(ReadDouble(scale.c_str())).c_str(), true);

    if (event == kClick) {
        WriteBool(invert.c_str(), !ReadBool(invert.c_str()));
        RequestStep(KAM_TransactionApply);
    } else if (event == kBaseState) {
        const KAM_Point3d p = VectorOf(tool->GetOrigin());
        WriteBool(partial.c_str(), true);
        if (const KAM_ValueParameterUI_ptr q = UI(key("SB_Position", "Edge", s).c_str())) q->SetPointValue(p, true);
        if (IsControlKeyDown()) {
            WriteBool(key("SB_Partial", "Flag", o).c_str(), true);
            const KAM_UiVectorToolParameterAccess_ptr& partner = m_endTools[o][e];
            if (partner && partner->IsValid()) {
                KAM_Point3d q = VectorOf(partner->GetOrigin());
                ProjectPartner(s, p, q);
                partner->GetOrigin()->SetPointValue(q, false);
                if (const KAM_ValueParameterUI_ptr r = UI(key("SB_Position", "Edge", o).c_str()))
                    r->SetPointValue(q, true);
            }
        }
        DragDecision();
    } else if (event == kRotationState) {
        if (ReadBool(angleFlag.c_str()) && EnabledOf(angleFlag.c_str())) {
            const KAM_Plane plane = tool->GetRotationPlane();
            const KAM_Point3d d = VectorOf(tool->GetDirection());
            WriteDouble(key("SB_Angle", "Edge", s).c_str(),
                        std::atan2(DotProduct3d(d, plane.yAxis), DotProduct3d(d, plane.xAxis)));
        }
        DragDecision();
    } else if (event == kTipState) {
        double r = 0.0;
        const double old = ReadDouble(scale.c_str());
        // A zero end tangent or factor gives no ratio: the old factors stay and nothing is asked for.
        if (!StretchFactor(VectorOf(tool->GetDirection()), ReadPoint(key("SB_Tangent", "Edge", s).c_str()), r) ||
            !(old > 0.0))
            return;
        WriteDouble(scale.c_str(), r);
        const double k = r / old;
        if (const KAM_UiVectorToolParameterAccess_ptr& t = m_edgeTools[s]; t && t->IsValid()) {
            t->GetDirection()->SetVectorValue(ReadPoint(Key("SB_TangentMidEdge", s).c_str()) * Weighted(s), true);
            t->DispatchModified();
        }
        WriteDouble(Key("SB_AverageScaleFactorEdge", s).c_str(), Mean(s));
        const bool coupled = ReadBool("SB_ScaleFactorCoupling");
        const double avgS = ReadDouble(Key("SB_AverageScaleFactorEdge", s).c_str());
        auto scaleOther = [&](int end2, double m) {
            const char* const mm = end2 == 0 ? "Min" : "Max";
            const KAM_String sk = KAM_String("SB_ScaleFactor") + mm + "Edge" + (o ? "1" : "0");
            const KAM_String tk = KAM_String("SB_Tangent") + mm + "Edge" + (o ? "1" : "0");
            if (const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[o][end2]; t && t->IsValid()) {
                t->GetDirection()->SetVectorValue(ReadPoint(tk.c_str()) * m, true);
                t->DispatchModified();
            }
            WriteDouble(sk.c_str(), m);
        };
        bool other = false;
        if (IsControlKeyDown()) {
            const double m =
                coupled
                    ? 2 * avgS - ReadDouble(Key(e == 0 ? "SB_ScaleFactorMaxEdge" : "SB_ScaleFactorMinEdge", o).c_str())
                    : k * ReadDouble(key("SB_ScaleFactor", "Edge", o).c_str());
            scaleOther(e, Clamp(m));
            other = true;
        } else if (coupled) {
            const double avgO = ReadDouble(Key("SB_AverageScaleFactorEdge", o).c_str());
            const double ratio = avgO != 0.0 ? avgS / avgO : 1.0;
            for (int e2 = 0; e2 < 2; ++e2)
                scaleOther(
                    e2, Clamp(ratio *
                              ReadDouble(Key(e2 == 0 ? "SB_ScaleFactorMinEdge" : "SB_ScaleFactorMaxEdge", o).c_str())));
            other = true;
        }
        if (other) {
            if (const KAM_UiVectorToolParameterAccess_ptr& t = m_edgeTools[o]; t && t->IsValid()) {
                t->GetDirection()->SetVectorValue(ReadPoint(Key("SB_TangentMidEdge", o).c_str()) * Weighted(o), true);
                t->DispatchModified();
            }
            WriteDouble(Key("SB_AverageScaleFactorEdge", o).c_str(), Mean(o));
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
            if (const KAM_ValueParameterUI_ptr p = UI("ToolEdgeScalingHeaderText"))
                p->SetWStringValue(
                    (KAM_WString(L"Shape ") + L"Edge " + KAM_WString(s + 1) + L" (#" + KAM_WString(n + 1) + L")")
                        .c_str(),
                    true);
            Enable("ToolRemoveAllScalings", true);
            // A tool number past the lists (an undo, a test line) has no entry to show.
            if (n >= 0 && n < limits.GetCount()) WriteBool("ToolLimit", limits[n]);
            Enable("ToolLimit", true);
            if (n >= 0 && n < factors.GetCount())
                if (const KAM_ValueParameterUI_ptr p = UI("ToolShapeText"))
                    p->SetWStringValue(FactorText(factors[n]).c_str(), true);
        }
    }
    const int n = m_currentTool;
    const KAM_UiVectorToolParameterAccess_ptr tool = GetVectorToolAccess(array, n);
    const int event = tool && tool->IsValid() ? tool->TakeEvent() : 0;
    if (event == kTipState) {
        if (n < 0 || n >= factors.GetCount() || n >= tangents.GetCount()) return;
        const double t = tangents[n].Length();
        // A zero tangent gives no factor: the old one stays and nothing is asked for.
        if (!(t > 0.0) || !std::isfinite(t)) return;
        KAM_Array<double> written = factors;
        written[n] = VectorOf(tool->GetDirection()).Length() / t;
        m_scaleFactors[s]->SetDoubleListValue(written, true);
        DragDecision();
    } else if (event == kBaseState) {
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
            if (const KAM_ValueParameterUI_ptr p = UI("ToolEdgeCouplingHeaderText"))
                p->SetWStringValue(
                    (KAM_WString(L"Coupling ") + L"Edge " + KAM_WString(s + 1) + L" (#" + KAM_WString(n + 1) + L")")
                        .c_str(),
                    true);
            Enable("ToolRemoveAllCouplings", true);
        }
    }
    bool found = false;
    const KAM_Array<int> ids = GetToolEventIds(array);
    for (int i = 0; i < ids.GetCount() && !found; ++i)
        if (const KAM_UiPointToolParameterAccess_ptr t = GetPointToolAccessById(array, ids[i]))
            found = t->TakeEvent() == kBaseState;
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
