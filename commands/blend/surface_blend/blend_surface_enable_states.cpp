// Which widgets of the Surface Blend dialog are enabled, which handles of its vector tools are
// usable, and whether Ok and Apply are: all from the current values, written on every call.
#include "commands/blend/surface_blend/blend_surface_control.h"
#include "commands/blend/surface_blend/blend_surface_control_util.h"

using namespace blend_control;

namespace {
constexpr int kTipOff = 0x1;
constexpr int kInRotationPlane = 0x4;
constexpr int kRotationOff = 0x20;
constexpr int kClickHidden = 0x40;
constexpr int kRotationOption = 0x200;
}  // namespace

void KAM_BlendSurfaceControl::UpdateEnableStates() {
    const bool can = m_operator && m_operator->CanExecute("Blend", 0);
    const bool fix = ReadBool("SB_FixParameterizationFlag");
    Enable("ToolAutoCoupling", can && ReadBool("EnableAutoCouplingFlag"));
    Enable("SB_Degree", fix);
    Enable("SB_Segments", fix);
    Enable("SB_ShortEdgeTolerance", ReadBool("SB_ShortEdgeFlag"));
    Enable("SB_MergeKnotsTolerance", ReadBool("SB_MergeKnotsFlag") || !ReadBool("SB_DiscreteSeamShiftFlag"));
    Enable("SB_KeepLinkKnotsFlag", ReadBool("SB_SkipPettySegmentsFlag"));
    const bool join = !fix || ReadBool("SB_MaxNbSegmentsFlag");
    Enable("SB_JoinFlag", join);
    Enable("SB_DeviationFlag", join && !ReadBool("SB_JoinFlag"));
    Enable("SB_DeviationTolerance", join && !ReadBool("SB_JoinFlag") && ReadBool("SB_DeviationFlag"));
    for (int s = 0; s < 2; ++s) {
        const bool curve = m_isCurve[s] && m_isCurve[s]->GetBoolValue();
        const int c = EffectiveContinuity(s);
        Enable(Key("SB_SmoothFactor", s).c_str(), ReadBool(Key("SB_SmoothFlag", s).c_str()));
        Enable(Key("SB_ContinuityEdge", s).c_str(), !curve);
        for (const char* stem :
             {"SB_InvertFlag", "SB_ScaleFactorMinEdge", "SB_ScaleFactorMaxEdge", "SB_AverageScaleFactorEdge"})
            Enable(Key(stem, s).c_str(), c > 0);
        Enable(Key("SB_LengthRatioEdge", s).c_str(), c > 1);
        Enable(Key("SB_RaiseDegreeFlag", s).c_str(), !fix && c > 0);
        for (int e = 0; e < 2; ++e) {
            const int atEnd = ReadInt(Key(e == 0 ? "SB_ContinuityMinEdge" : "SB_ContinuityMaxEdge", s).c_str());
            const int k = c < atEnd ? c : atEnd;
            const KAM_String flag = Key(e == 0 ? "SB_AngleMinFlag" : "SB_AngleMaxFlag", s);
            const bool a = ReadBool(flag.c_str());
            Enable(flag.c_str(), k > 0);
            Enable(Key(e == 0 ? "SB_AngleMinEdge" : "SB_AngleMaxEdge", s).c_str(), a && k > 0);
            const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[s][e];
            if (!t || !t->IsValid()) continue;
            SetBit(t->GetAttributes(), kClickHidden, c <= 0);
            SetBit(t->GetAttributes(), kTipOff, c < 1);
            SetBit(t->GetAttributes(), kInRotationPlane, a && k > 0);
            SetBit(t->GetAttributes(), kRotationOption, a && k > 0);
            SetBit(t->GetAttributes(), kRotationOff, !(a && k >= 1));
        }
        if (const KAM_UiVectorToolParameterAccess_ptr& t = m_edgeTools[s]; t && t->IsValid()) {
            SetBit(t->GetAttributes(), kClickHidden, c <= 0);
            SetBit(t->GetAttributes(), kTipOff, c < 1);
        }
    }
    Enable("SB_ScaleFactorCoupling",
           EnabledOf("SB_AverageScaleFactorEdge0") && EnabledOf("SB_AverageScaleFactorEdge1"));
    Enable("SB_LengthRatioCoupling", EnabledOf("SB_LengthRatioEdge0") && EnabledOf("SB_LengthRatioEdge1"));
    const bool curvature = m_curvature && m_curvature->IsActive();
    Enable("CurvatureShowButton", curvature);
    Enable("CurvatureAdjustScale", curvature);
    const bool results = m_operator && m_operator->GetOutputFeatures().GetCount() > 0;
    bool r[2], m[2], d[2];
    for (int s = 0; s < 2; ++s) {
        r[s] = m_matching[s] && results;
        Enable(KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(kInstance[s]).c_str(), r[s]);
        m[s] = r[s] && m_matching[s]->IsActive();
        Enable((KAM_String("MatchingShowButton") + kInstance[s]).c_str(), m[s]);
        d[s] = m[s] && ReadInt(Key("SMD_DiagModeEdge", s).c_str()) != 1;
        Enable(Key("SMD_AdjustScaleButtonEdge", s).c_str(), d[s]);
    }
    Enable("SB_MatchingAnalysisActivityFlag", r[0] || r[1]);
    Enable("SB_MatchingAnalysisOptionsButton", m[0] || m[1]);
    Enable("SB_MatchingAnalysisAdjustScaleButton", d[0] || d[1]);
    SetButtonEnabled(0, can);
    SetButtonEnabled(1, can);
}
