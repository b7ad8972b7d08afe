// Which widgets of the Surface Blend dialog are enabled, which handles of its vector tools are
// usable, and whether Ok and Apply are: all from the current values, written on every call.
#include "commands/blend/surface_blend/blend_surface_control.h"
#include "commands/blend/surface_blend/blend_surface_control_util.h"
#include "framework/parameters/tool_attribute_bits.h"

using namespace blend_control;
using namespace surface_blend;

void KAM_BlendSurfaceControl::UpdateEnableStates() {
    const bool can = m_operator && m_operator->CanExecute(kStepName, 0);
    const bool fix = ReadBool(m_listUI, kFixParameterizationFlag);
    Enable(m_listUI, kToolAutoCoupling, can && ReadBool(m_listUI, kEnableAutoCouplingFlag));
    Enable(m_listUI, kDegree, fix);
    Enable(m_listUI, kSegments, fix);
    Enable(m_listUI, kShortEdgeTolerance, ReadBool(m_listUI, kShortEdgeFlag));
    Enable(m_listUI, kMergeKnotsTolerance,
           ReadBool(m_listUI, kMergeKnotsFlag) || !ReadBool(m_listUI, kDiscreteSeamShiftFlag));
    Enable(m_listUI, kKeepLinkKnotsFlag, ReadBool(m_listUI, kSkipPettySegmentsFlag));
    const bool join = !fix || ReadBool(m_listUI, kMaxNbSegmentsFlag);
    Enable(m_listUI, kJoinFlag, join);
    Enable(m_listUI, kDeviationFlag, join && !ReadBool(m_listUI, kJoinFlag));
    Enable(m_listUI, kDeviationTolerance, join && !ReadBool(m_listUI, kJoinFlag) && ReadBool(m_listUI, kDeviationFlag));
    for (int s = 0; s < 2; ++s) {
        const bool curve = m_isCurve[s] && m_isCurve[s]->GetBoolValue();
        const int c = EffectiveContinuity(s);
        Enable(m_listUI, SideKey(kSmoothFactor, s), ReadBool(m_listUI, SideKey(kSmoothFlag, s)));
        Enable(m_listUI, SideKey(kContinuityEdge, s), !curve);
        for (const char* stem : {kInvertFlag, kScaleFactorMinEdge, kScaleFactorMaxEdge, kAverageScaleFactorEdge})
            Enable(m_listUI, SideKey(stem, s), c > 0);
        Enable(m_listUI, SideKey(kLengthRatioEdge, s), c > 1);
        Enable(m_listUI, SideKey(kRaiseDegreeFlag, s), !fix && c > 0);
        for (int e = 0; e < 2; ++e) {
            const int atEnd = ReadInt(m_listUI, SideKey(e == 0 ? kContinuityMinEdge : kContinuityMaxEdge, s));
            const int k = c < atEnd ? c : atEnd;
            const KAM_String flag = SideKey(e == 0 ? kAngleMinFlag : kAngleMaxFlag, s);
            const bool a = ReadBool(m_listUI, flag.c_str());
            Enable(m_listUI, flag.c_str(), k > 0);
            Enable(m_listUI, SideKey(e == 0 ? kAngleMinEdge : kAngleMaxEdge, s), a && k > 0);
            const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[s][e];
            if (!t || !t->IsValid()) continue;
            SetBit(t->GetAttributes(), tool_bits::kVectorClickHidden, c <= 0);
            SetBit(t->GetAttributes(), tool_bits::kVectorTipFixed, c < 1);
            SetBit(t->GetAttributes(), tool_bits::kVectorInRotationPlane, a && k > 0);
            SetBit(t->GetAttributes(), tool_bits::kVectorLimitAngle, a && k > 0);
            SetBit(t->GetAttributes(), tool_bits::kVectorDirectionFixed, !(a && k >= 1));
        }
        if (const KAM_UiVectorToolParameterAccess_ptr& t = m_edgeTools[s]; t && t->IsValid()) {
            SetBit(t->GetAttributes(), tool_bits::kVectorClickHidden, c <= 0);
            SetBit(t->GetAttributes(), tool_bits::kVectorTipFixed, c < 1);
        }
    }
    Enable(m_listUI, kScaleFactorCoupling,
           IsEnabled(m_listUI, SideKey(kAverageScaleFactorEdge, 0)) &&
               IsEnabled(m_listUI, SideKey(kAverageScaleFactorEdge, 1)));
    Enable(m_listUI, kLengthRatioCoupling,
           IsEnabled(m_listUI, SideKey(kLengthRatioEdge, 0)) && IsEnabled(m_listUI, SideKey(kLengthRatioEdge, 1)));
    const bool curvature = m_curvature && m_curvature->IsActive();
    Enable(m_listUI, kCurvatureShowButton, curvature);
    Enable(m_listUI, kCurvatureAdjustScale, curvature);
    const bool results = m_operator && m_operator->GetOutputFeatures().GetCount() > 0;
    bool r[2], m[2], d[2];
    for (int s = 0; s < 2; ++s) {
        r[s] = m_matching[s] && results;
        Enable(m_listUI, KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kInstance[s]).c_str(), r[s]);
        m[s] = r[s] && m_matching[s]->IsActive();
        Enable(m_listUI, (KAM_String(kMatchingShowButton) + kInstance[s]).c_str(), m[s]);
        d[s] = m[s] && ReadInt(m_listUI, SideKey(kDiagModeEdge, s)) != 1;
        Enable(m_listUI, SideKey(kAdjustScaleButtonEdge, s), d[s]);
    }
    Enable(m_listUI, kMatchingAnalysisActivityFlag, r[0] || r[1]);
    Enable(m_listUI, kMatchingAnalysisOptionsButton, m[0] || m[1]);
    Enable(m_listUI, kMatchingAnalysisAdjustScaleButton, d[0] || d[1]);
    SetButtonEnabled(0, can);
    SetButtonEnabled(1, can);
}
