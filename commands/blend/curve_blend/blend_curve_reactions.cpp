// The Curve Blend control's reactions: parameters that follow a change, the end tools' gestures,
// the placing of the ends when references are picked, and whether the step "Blend" runs.
#include <cmath>

#include "commands/blend/curve_blend/blend_curve_control.h"
#include "commands/blend/curve_blend/blend_curve_keys.h"
#include "commands/blend/shared/scale_factor_bounds.h"
#include "commands/blend/shared/vector_tool_sync.h"
#include "document/wrappers/feature_converter.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/parameter_values.h"
#include "kernel/base/interval.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/plane.h"
#include "kernel/strips/strip.h"
#include "framework/parameters/tool_attribute_bits.h"

using namespace tool_bits;
using blend_scale::Clamp;
using namespace curve_blend;

namespace {

// Half a turn towards zero: an angle of exactly 0 becomes -π.
double HalfTurn(double a) { return a >= 0 ? a - kPi : a + kPi; }

KAM_Point3d VectorOf(const KAM_ValueParameter_ptr& p) {
    KAM_Point3d out(0, 0, 0);
    if (p && p->GetListCount() == 3) p->GetPointValue(out);
    return out;
}

// What an edit computes: nothing, a step, a dynamic step, or a step when automatic apply is on.
enum StepKind { kNo, kImmediate, kDynamic, kAuto };

// With the coupling on, the other side takes the value the side's key was given.
void CopyToOtherSide(const KAM_ParameterListUI_ptr& list, const char* coupling, const char* stem, int side,
                     const KAM_String& key) {
    if (ReadBool(list, coupling)) WriteDouble(list, SideKey(stem, 1 - side), ReadDouble(list, key.c_str()));
}

// A coupling switched on: side 1 takes side 0's value.
void CoupleSides(const KAM_ParameterListUI_ptr& list, const char* coupling, const char* stem) {
    if (ReadBool(list, coupling)) WriteDouble(list, SideKey(stem, 1), ReadDouble(list, SideKey(stem, 0)));
}

// Of two exclusive flags of an end, the one switched on clears the other.
void Exclusive(const KAM_ParameterListUI_ptr& list, const KAM_String& key, const char* other, int side) {
    if (ReadBool(list, key.c_str())) WriteBool(list, SideKey(other, side), false);
}

}  // namespace

void KAM_BlendCurveControl::Recompute(int mode) {
    if (m_operator && m_operator->CanExecute(kStepName, mode)) ForceApply(kStepName, mode);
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
        } else if ((i = SideOf(key, kSelectedReference)) >= 0) {
            SyncToolReference(i);
            RefreshEndTools();
        } else if ((i = SideOf(key, kEndPosition)) >= 0) {
            if (const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[i]; t && t->IsValid())
                t->GetOrigin()->SetPointValue(ReadPoint(m_listUI, key.c_str()), false);
        } else if ((i = SideOf(key, kEndTangent)) >= 0) {
            if (const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[i]; t && t->IsValid())
                t->GetDirection()->SetVectorValue(
                    ReadPoint(m_listUI, key.c_str()) * ReadDouble(m_listUI, SideKey(kScaleFactorEdge, i)), true);
        } else if ((i = SideOf(key, kEndRotPlane)) >= 0) {
            SetToolRotationPlane(m_tools[i], UI(key.c_str()));
        }
        if (m_curvature) m_curvature->UpdateUI(m_listUI, key);
        return;
    }

    using C = KAM_BlendCurveControl;
    // A key (an end's, when sided), the step its edit asks for, whether the enable states follow, and
    // the reaction before that (none for the keys whose reaction is only the step).
    struct Row {
        const char* key;
        bool sided;
        StepKind recompute;
        bool enables;
        void (*react)(C&, const KAM_String&, int);
    };
    static const Row kRows[] = {
        {kInvertFlag, true, kImmediate, false, nullptr},
        {kAngleFlag, true, kImmediate, true, nullptr},
        {kAngleEdge, true, kAuto, false, nullptr},
        {kAutoApplyFlag, false, kAuto, false, nullptr},
        {kCurveType, false, kAuto, true, nullptr},
        {kStartReferenceSelection, true, kNo, false,
         [](C& c, const KAM_String& key, int i) {
             if (ReadBool(c.m_listUI, key.c_str()) && c.m_selector) (void)c.StartSelection(c.m_selections[i], false);
         }},
        {kSelectedReference, true, kImmediate, true,
         [](C& c, const KAM_String&, int i) {
             c.OnReferenceSelected(i);
             if (!(c.m_operator && c.m_operator->CanExecute(kStepName, 0)))
                 (void)c.StartSelection(c.m_selections[1 - i], false);
             else
                 (void)c.StopSelection(c.m_selections[i]);
         }},
        {kScaleFactorEdge, true, kDynamic, false,
         [](C& c, const KAM_String& key, int i) {
             CopyToOtherSide(c.m_listUI, kScaleFactorCoupling, kScaleFactorEdge, i, key);
         }},
        {kLengthRatioEdge, true, kDynamic, false,
         [](C& c, const KAM_String& key, int i) {
             CopyToOtherSide(c.m_listUI, kLengthRatioCoupling, kLengthRatioEdge, i, key);
         }},
        {kScaleFactorCoupling, false, kImmediate, false,
         [](C& c, const KAM_String&, int) { CoupleSides(c.m_listUI, kScaleFactorCoupling, kScaleFactorEdge); }},
        {kLengthRatioCoupling, false, kImmediate, false,
         [](C& c, const KAM_String&, int) { CoupleSides(c.m_listUI, kLengthRatioCoupling, kLengthRatioEdge); }},
        {kMergeCurves, true, kAuto, true,
         [](C& c, const KAM_String& key, int i) { Exclusive(c.m_listUI, key, kTrimRefCurve, i); }},
        {kTrimRefCurve, true, kAuto, true,
         [](C& c, const KAM_String& key, int i) { Exclusive(c.m_listUI, key, kMergeCurves, i); }},
        {kContinuityEdge, true, kImmediate, true, [](C& c, const KAM_String&, int i) { c.UpdateEndToolLabel(i); }},
        {kToolContinuity, false, kImmediate, true,
         [](C& c, const KAM_String&, int) {
             WriteInt(c.m_listUI, SideKey(kContinuityEdge, c.m_toolEnd), ReadInt(c.m_listUI, kToolContinuity));
             c.UpdateEndToolLabel(c.m_toolEnd);
         }},
        {kToolAngleFlag, false, kImmediate, true,
         [](C& c, const KAM_String&, int) {
             WriteBool(c.m_listUI, SideKey(kAngleFlag, c.m_toolEnd), ReadBool(c.m_listUI, kToolAngleFlag));
         }},
        {kToolInvert, false, kImmediate, false,
         [](C& c, const KAM_String&, int) {
             WriteBool(c.m_listUI, SideKey(kInvertFlag, c.m_toolEnd), ReadBool(c.m_listUI, kToolInvert));
         }},
        {kToolResetShape, false, kImmediate, false,
         [](C& c, const KAM_String&, int) {
             WriteDouble(c.m_listUI, SideKey(kScaleFactorEdge, c.m_toolEnd), 1.0);
             if (ReadBool(c.m_listUI, kScaleFactorCoupling))
                 WriteDouble(c.m_listUI, SideKey(kScaleFactorEdge, 1 - c.m_toolEnd), 1.0);
         }},
        {kVectorTool, true, kNo, false, [](C& c, const KAM_String&, int i) { c.ToolEvent(i); }},
    };

    const bool autoApply = ReadBool(m_listUI, kAutoApplyFlag);
    StepKind recompute = kNo;
    bool enables = false;
    const Row* row = nullptr;
    for (const Row& r : kRows) {
        i = r.sided ? SideOf(key, r.key) : (key == r.key ? 0 : -1);
        if (i >= 0) {
            row = &r;
            break;
        }
    }
    if (row) {
        recompute = row->recompute;
        enables = row->enables;
        if (row->react) row->react(*this, key, i);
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

    if (const KAM_ValueParameterUI_ptr p = UI(kToolHeaderText)) p->SetWStringValue(t == 0 ? L"End 1" : L"End 2", true);
    const KAM_String continuity = SideKey(kContinuityEdge, t), angleFlag = SideKey(kAngleFlag, t),
                     invert = SideKey(kInvertFlag, t), scale = SideKey(kScaleFactorEdge, t);
    WriteInt(m_listUI, kToolContinuity, ReadInt(m_listUI, continuity.c_str()));
    WriteBool(m_listUI, kToolAngleFlag, ReadBool(m_listUI, angleFlag.c_str()));
    WriteBool(m_listUI, kToolInvert, ReadBool(m_listUI, invert.c_str()));
    Enable(m_listUI, kToolContinuity, IsEnabled(m_listUI, continuity.c_str()));
    Enable(m_listUI, kToolAngleFlag, IsEnabled(m_listUI, angleFlag.c_str()));
    Enable(m_listUI, kToolInvert, IsEnabled(m_listUI, invert.c_str()));
    Enable(m_listUI, kToolResetShape, IsEnabled(m_listUI, scale.c_str()));
    const bool turning = ReadBool(m_listUI, angleFlag.c_str()) && IsEnabled(m_listUI, angleFlag.c_str());

    if (event == kEventVectorClicked) {
        if (!turning)
            WriteBool(m_listUI, invert.c_str(), !ReadBool(m_listUI, invert.c_str()));
        else
            WriteDouble(m_listUI, SideKey(kAngleEdge, t), HalfTurn(ReadDouble(m_listUI, SideKey(kAngleEdge, t))));
        Recompute(KAM_TransactionApply);
    } else if (event == kEventMoved) {
        if (const KAM_ValueParameterUI_ptr p = UI(SideKey(kEndPosition, t)))
            p->SetPointValue(VectorOf(tool->GetOrigin()), true);
        Recompute(DynamicMode());
    } else if (event == kEventVectorTurned) {
        if (turning) {
            const KAM_Point3d d = VectorOf(tool->GetDirection());
            const KAM_Plane plane = tool->GetRotationPlane();
            double a = std::atan2(DotProduct3d(d, plane.yAxis), DotProduct3d(d, plane.xAxis));
            if (ReadBool(m_listUI, invert.c_str())) a = HalfTurn(a);
            WriteDouble(m_listUI, SideKey(kAngleEdge, t), a);
        }
        Recompute(DynamicMode());
    } else if (event == kEventVectorTipMoved) {
        const KAM_Point3d d = VectorOf(tool->GetDirection());
        const double tangent = ReadPoint(m_listUI, SideKey(kEndTangent, t)).Length();
        // A zero end tangent (both ends on one point) gives no factor: the old one stays.
        if (tangent > 0.0 && std::isfinite(tangent)) {
            const double s = Clamp(d.Length() / tangent);
            const double f = ReadDouble(m_listUI, scale.c_str());
            WriteDouble(m_listUI, scale.c_str(), s);
            if ((ReadBool(m_listUI, kScaleFactorCoupling) || IsControlKeyDown()) && f != 0.0 && std::isfinite(f)) {
                const double s2 = Clamp(s / f * ReadDouble(m_listUI, SideKey(kScaleFactorEdge, o)));
                if (const KAM_UiVectorToolParameterAccess_ptr& other = m_tools[o]; other && other->IsValid()) {
                    other->GetDirection()->SetVectorValue(ReadPoint(m_listUI, SideKey(kEndTangent, o)) * s2, true);
                    other->DispatchModified();
                }
                WriteDouble(m_listUI, SideKey(kScaleFactorEdge, o), s2);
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
        if (const KAM_ValueParameterUI_ptr p = UI(SideKey(kPickPosition, i))) p->SetPointValue(pick, true);
    WriteBool(m_listUI, SideKey(kValidPickPosition, i), picked);
    const KAM_FeatureList features = selection->GetFeatures();
    const KAM_String kindKey = kReferenceGeoType[i];
    const KAM_String sideKey = kReferenceEdgeSide[i];
    if (features.GetCount() > 0) {
        const int kind = features[0]->GetFeatureKind();
        WriteInt(m_listUI, kindKey.c_str(), kind);
        int side = -1;
        if (kind == KAM_FeatureObj::kFeatureEdge) {
            bool reversed = false;
            if (!GetEdgeSurface(features[0], side, reversed)) side = -1;
        }
        WriteInt(m_listUI, sideKey.c_str(), side);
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
                const double q = ReadDouble(m_listUI, SideKey(kCurveRelParameter, i));
                if (KAM_IsSet(q) && KAM_IsSet(domain.t0) && KAM_IsSet(domain.t1))
                    P = strip->PointAt((1 - q) * domain.t0 + q * domain.t1, 0);
            }
            if (P.IsSet()) {
                if (const KAM_ValueParameterUI_ptr p = UI(SideKey(kEndPosition, i))) p->SetPointValue(P, true);
                if (m_tools[i] && m_tools[i]->IsValid()) m_tools[i]->GetOrigin()->SetPointValue(P, false);
            }
        }
    } else if (m_blend) {
        KAM_Point3d P[2];
        if (m_blend->InitialEnds(P[0], P[1])) {
            for (int j = 0; j < 2; ++j) {
                if (const KAM_ValueParameterUI_ptr p = UI(SideKey(kEndPosition, j))) p->SetPointValue(P[j], true);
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
