// The Curve Blend control's reactions: parameters that follow a change, the end tools' gestures,
// the placing of the ends when references are picked, and whether the step "Blend" runs.
#include <cmath>

#include "commands/blend/curve_blend/blend_curve_control.h"
#include "document/wrappers/feature_converter.h"
#include "framework/commands/cmd_operator_base.h"
#include "kernel/base/interval.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/plane.h"
#include "kernel/strips/strip.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kMinScale = 0.05;
constexpr double kMaxScale = 2.5;
constexpr int kBaseMoved = 0x10000000;
constexpr int kRotated = 0x20000000;
constexpr int kTipMoved = 0x30000000;
constexpr int kClick = static_cast<int>(0xB0000000u);
constexpr int kShown = 0x1;

const char* const kDigit[2] = {"0", "1"};
KAM_String Key(const char* stem, int end) { return KAM_String(stem) + kDigit[end & 1]; }

int EndOf(const KAM_String& key, const char* stem) {
    if (key == Key(stem, 0)) return 0;
    if (key == Key(stem, 1)) return 1;
    return -1;
}

double Clamp(double v) { return v < kMinScale ? kMinScale : (v > kMaxScale ? kMaxScale : v); }

// Half a turn towards zero: an angle of exactly 0 becomes -π.
double HalfTurn(double a) { return a >= 0 ? a - kPi : a + kPi; }

KAM_Point3d VectorOf(const KAM_ValueParameter_ptr& p) {
    KAM_Point3d out(0, 0, 0);
    if (p && p->GetListCount() == 3) p->GetPointValue(out);
    return out;
}

}  // namespace

void KAM_BlendCurveControl::Recompute(int mode) {
    if (m_operator && m_operator->CanExecute("Blend", mode)) ForceApply("Blend", mode);
}

int KAM_BlendCurveControl::DynamicMode() const {
    return GetForcedTransactionMode() == KAM_TransactionDynamicEnd ? KAM_TransactionDynamicEnd
                                                                   : KAM_TransactionDynamicStep;
}

void KAM_BlendCurveControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    int i = -1;
    if (!fromUI) {
        if (key == "TransactionDone") {
            UpdateEnableStates();
        } else if (key == "UndoRedoDone") {
            SyncToolReference(0);
            SyncToolReference(1);
            RefreshEndTools();
            UpdateEnableStates();
        } else if ((i = EndOf(key, "SelectedReference")) >= 0) {
            SyncToolReference(i);
            RefreshEndTools();
        } else if ((i = EndOf(key, "CB_EndPosition")) >= 0) {
            if (const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[i]; t && t->IsValid())
                t->GetOrigin()->SetPointValue(ReadPoint(key.c_str()), false);
        } else if ((i = EndOf(key, "CB_EndTangent")) >= 0) {
            if (const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[i]; t && t->IsValid())
                t->GetDirection()->SetVectorValue(
                    ReadPoint(key.c_str()) * ReadDouble(Key("CB_ScaleFactorEdge", i).c_str()), true);
        } else if ((i = EndOf(key, "CB_EndRotPlane")) >= 0) {
            KAM_Plane plane;
            const KAM_ValueParameterUI_ptr p = UI(key.c_str());
            if (!p || !p->GetPlaneValue(plane)) plane = KAM_Plane();
            const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[i];
            if (t && t->IsValid() && t->GetRotationPlaneParameter())
                t->GetRotationPlaneParameter()->SetPlaneValue(plane, true);
        }
        if (m_curvature) m_curvature->UpdateUI(m_listUI, key);
        return;
    }

    const bool autoApply = ReadBool("CB_AutoApplyFlag");
    enum { kNo, kImmediate, kDynamic, kAuto } recompute = kNo;
    bool enables = false;

    if ((i = EndOf(key, "StartReferenceSelection")) >= 0) {
        if (ReadBool(key.c_str()) && m_selector) (void)StartSelection(m_selections[i], false);
    } else if ((i = EndOf(key, "SelectedReference")) >= 0) {
        OnReferenceSelected(i);
        if (!(m_operator && m_operator->CanExecute("Blend", 0)))
            (void)StartSelection(m_selections[1 - i], false);
        else
            (void)StopSelection(m_selections[i]);
        recompute = kImmediate;
        enables = true;
    } else if ((i = EndOf(key, "CB_ScaleFactorEdge")) >= 0) {
        if (ReadBool("CB_ScaleFactorCoupling"))
            WriteDouble(Key("CB_ScaleFactorEdge", 1 - i).c_str(), ReadDouble(key.c_str()));
        recompute = kDynamic;
    } else if ((i = EndOf(key, "CB_LengthRatioEdge")) >= 0) {
        if (ReadBool("CB_LengthRatioCoupling"))
            WriteDouble(Key("CB_LengthRatioEdge", 1 - i).c_str(), ReadDouble(key.c_str()));
        recompute = kDynamic;
    } else if (key == "CB_ScaleFactorCoupling") {
        if (ReadBool(key.c_str())) WriteDouble("CB_ScaleFactorEdge1", ReadDouble("CB_ScaleFactorEdge0"));
        recompute = kImmediate;
    } else if (key == "CB_LengthRatioCoupling") {
        if (ReadBool(key.c_str())) WriteDouble("CB_LengthRatioEdge1", ReadDouble("CB_LengthRatioEdge0"));
        recompute = kImmediate;
    } else if ((i = EndOf(key, "CB_MergeCurves")) >= 0) {
        if (ReadBool(key.c_str())) WriteBool(Key("CB_TrimRefCurve", i).c_str(), false);
        recompute = kAuto;
        enables = true;
    } else if ((i = EndOf(key, "CB_TrimRefCurve")) >= 0) {
        if (ReadBool(key.c_str())) WriteBool(Key("CB_MergeCurves", i).c_str(), false);
        recompute = kAuto;
        enables = true;
    } else if ((i = EndOf(key, "CB_ContinuityEdge")) >= 0) {
        UpdateEndToolLabel(i);
        recompute = kImmediate;
        enables = true;
    } else if (EndOf(key, "CB_InvertFlag") >= 0) {
        recompute = kImmediate;
    } else if (EndOf(key, "CB_AngleFlag") >= 0) {
        recompute = kImmediate;
        enables = true;
    } else if (EndOf(key, "CB_AngleEdge") >= 0 || key == "CB_AutoApplyFlag") {
        recompute = kAuto;
    } else if (key == "CB_CurveType") {
        recompute = kAuto;
        enables = true;
    } else if (key == "ToolContinuity") {
        WriteInt(Key("CB_ContinuityEdge", m_toolEnd).c_str(), ReadInt("ToolContinuity"));
        UpdateEndToolLabel(m_toolEnd);
        recompute = kImmediate;
        enables = true;
    } else if (key == "ToolAngleFlag") {
        WriteBool(Key("CB_AngleFlag", m_toolEnd).c_str(), ReadBool("ToolAngleFlag"));
        recompute = kImmediate;
        enables = true;
    } else if (key == "ToolInvert") {
        WriteBool(Key("CB_InvertFlag", m_toolEnd).c_str(), ReadBool("ToolInvert"));
        recompute = kImmediate;
    } else if (key == "ToolResetShape") {
        WriteDouble(Key("CB_ScaleFactorEdge", m_toolEnd).c_str(), 1.0);
        if (ReadBool("CB_ScaleFactorCoupling")) WriteDouble(Key("CB_ScaleFactorEdge", 1 - m_toolEnd).c_str(), 1.0);
        recompute = kImmediate;
    } else if ((i = EndOf(key, "CB_VectorTool")) >= 0) {
        ToolEvent(i);
    } else if (m_curvature && m_curvature->NeedsRecalculation(key)) {
        if (m_operator) m_operator->ToggleAnalysis(m_runId, m_curvature->GetSerialNumber());
        m_curvature->UpdateUI(m_listUI, key);
        if (m_operator) m_operator->ToggleAnalysis(m_runId, m_curvature->GetSerialNumber());
        enables = true;
    }

    switch (recompute) {
        case kImmediate: Recompute(KAM_TransactionApply); break;
        case kDynamic: Recompute(DynamicMode()); break;
        case kAuto:
            if (autoApply) Recompute(KAM_TransactionApply);
            break;
        case kNo: break;
    }
    if (enables) UpdateEnableStates();
}

void KAM_BlendCurveControl::ToolEvent(int end) {
    const int t = end & 1, o = 1 - t;
    m_toolEnd = t;
    const KAM_UiVectorToolParameterAccess_ptr& tool = m_tools[t];
    const int event = tool && tool->IsValid() ? tool->TakeEvent() : 0;

    if (const KAM_ValueParameterUI_ptr p = UI("ToolHeaderText")) p->SetWStringValue(t == 0 ? L"End 1" : L"End 2", true);
    const KAM_String continuity = Key("CB_ContinuityEdge", t), angleFlag = Key("CB_AngleFlag", t),
                     invert = Key("CB_InvertFlag", t), scale = Key("CB_ScaleFactorEdge", t);
    WriteInt("ToolContinuity", ReadInt(continuity.c_str()));
    WriteBool("ToolAngleFlag", ReadBool(angleFlag.c_str()));
    WriteBool("ToolInvert", ReadBool(invert.c_str()));
    Enable("ToolContinuity", EnabledOf(continuity.c_str()));
    Enable("ToolAngleFlag", EnabledOf(angleFlag.c_str()));
    Enable("ToolInvert", EnabledOf(invert.c_str()));
    Enable("ToolResetShape", EnabledOf(scale.c_str()));
    const bool turning = ReadBool(angleFlag.c_str()) && EnabledOf(angleFlag.c_str());

    if (event == kClick) {
        if (!turning)
            WriteBool(invert.c_str(), !ReadBool(invert.c_str()));
        else
            WriteDouble(Key("CB_AngleEdge", t).c_str(), HalfTurn(ReadDouble(Key("CB_AngleEdge", t).c_str())));
        Recompute(KAM_TransactionApply);
    } else if (event == kBaseMoved) {
        if (const KAM_ValueParameterUI_ptr p = UI(Key("CB_EndPosition", t).c_str()))
            p->SetPointValue(VectorOf(tool->GetOrigin()), true);
        Recompute(DynamicMode());
    } else if (event == kRotated) {
        if (turning) {
            const KAM_Point3d d = VectorOf(tool->GetDirection());
            const KAM_Plane plane = tool->GetRotationPlane();
            double a = std::atan2(DotProduct3d(d, plane.yAxis), DotProduct3d(d, plane.xAxis));
            if (ReadBool(invert.c_str())) a = HalfTurn(a);
            WriteDouble(Key("CB_AngleEdge", t).c_str(), a);
        }
        Recompute(DynamicMode());
    } else if (event == kTipMoved) {
        const KAM_Point3d d = VectorOf(tool->GetDirection());
        const double tangent = ReadPoint(Key("CB_EndTangent", t).c_str()).Length();
        // A zero end tangent (both ends on one point) gives no factor: the old one stays.
        if (tangent > 0.0 && std::isfinite(tangent)) {
            const double s = Clamp(d.Length() / tangent);
            const double f = ReadDouble(scale.c_str());
            WriteDouble(scale.c_str(), s);
            if ((ReadBool("CB_ScaleFactorCoupling") || IsControlKeyDown()) && f != 0.0 && std::isfinite(f)) {
                const double s2 = Clamp(s / f * ReadDouble(Key("CB_ScaleFactorEdge", o).c_str()));
                if (const KAM_UiVectorToolParameterAccess_ptr& other = m_tools[o]; other && other->IsValid()) {
                    other->GetDirection()->SetVectorValue(ReadPoint(Key("CB_EndTangent", o).c_str()) * s2, true);
                    other->DispatchModified();
                }
                WriteDouble(Key("CB_ScaleFactorEdge", o).c_str(), s2);
            }
        }
        Recompute(DynamicMode());
    } else if (event != 0) {
        Recompute(DynamicMode());
    }
}

void KAM_BlendCurveControl::OnReferenceSelected(int end) {
    const int i = end & 1;
    const KAM_SelectionParameter_ptr& selection = m_selections[i];
    if (!selection) return;
    KAM_Point3d pick;
    const bool picked = selection->GetPickPoint(pick);
    if (picked)
        if (const KAM_ValueParameterUI_ptr p = UI(Key("CB_PickPosition", i).c_str())) p->SetPointValue(pick, true);
    WriteBool(Key("CB_ValidPickPosition", i).c_str(), picked);
    const KAM_FeatureList features = selection->GetFeatures();
    const KAM_String kindKey = KAM_String("Reference") + kDigit[i] + "GeoType";
    const KAM_String sideKey = KAM_String("Reference") + kDigit[i] + "EdgeSide";
    if (features.GetCount() > 0) {
        const int kind = features[0]->GetFeatureKind();
        WriteInt(kindKey.c_str(), kind);
        int side = -1;
        if (kind == KAM_FeatureObj::kFeatureEdge) {
            bool reversed = false;
            if (!GetEdgeSurface(features[0], side, reversed)) side = -1;
        }
        WriteInt(sideKey.c_str(), side);
    }
    auto shown = [this](int k) {
        const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[k];
        return t && t->IsValid() && (t->GetUiTool()->GetAttributes()->GetIntValue() & kShown) != 0;
    };
    if (shown(0) || shown(1)) {
        SyncToolReference(i);
        if (features.GetCount() > 0) {
            KAM_Point3d P = KAM_UNSET_POINT;
            if (features[0]->GetFeatureKind() == KAM_FeatureObj::kFeaturePoint) {
                if (const KAM_Abstract_FeatureConverter_ptr converter = GetFeatureConverter()) {
                    const ON_3dPoint q = converter->GetPoint(features[0]);
                    P = KAM_Point3d(q.x, q.y, q.z);
                }
            } else if (const KAM_Strip_ptr strip = GetFeatureStrip(features[0])) {
                const KAM_Interval domain = strip->Domain();
                const double q = ReadDouble(Key("CB_CurveRelParameter", i).c_str());
                if (KAM_IsSet(q) && KAM_IsSet(domain.t0) && KAM_IsSet(domain.t1))
                    P = strip->PointAt((1 - q) * domain.t0 + q * domain.t1, 0);
            }
            if (P.IsSet()) {
                if (const KAM_ValueParameterUI_ptr p = UI(Key("CB_EndPosition", i).c_str())) p->SetPointValue(P, true);
                if (m_tools[i] && m_tools[i]->IsValid()) m_tools[i]->GetOrigin()->SetPointValue(P, false);
            }
        }
    } else if (m_blend) {
        KAM_Point3d P[2];
        if (m_blend->InitialEnds(P[0], P[1])) {
            for (int j = 0; j < 2; ++j) {
                if (const KAM_ValueParameterUI_ptr p = UI(Key("CB_EndPosition", j).c_str()))
                    p->SetPointValue(P[j], true);
                if (const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[j]; t && t->IsValid()) {
                    t->GetOrigin()->SetPointValue(P[j], false);
                    SyncToolReference(j);
                    t->DispatchModified();
                }
            }
        }
    }
    RefreshEndTools();
}
