// KAM_CurveMatchingOperator: the model side of the Curve Matching command. Its list "KAMCurveMatching"
// holds the matching curve, the reference (a point, a curve or a surface edge), the continuity at the
// matched end and at the kept opposite end, the blend factor, the invert, average, trim and join
// switches, the pick positions that choose which ends meet, and the meeting point and end tangent of
// the end vector tool. Every step deforms the curve as selected, never the previous result.
#pragma once

#include "commands/matching/curve_matching_keys.h"
#include "framework/commands/modeling_cmd_operator_base.h"
#include "kernel/base/curve_derivatives.h"

class KAM_Curve3d;
class KAM_Strip;

class KAM_CurveMatchingOperator : public KAM_ModelingCmdOperatorBase {
    KAM_DECLARE_KIND(KAM_CurveMatchingOperator, "KAM_ModelingCmdOperatorBase", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    static constexpr const char* kListKey = curve_matching::kListName;
    static constexpr const char* kStepName = curve_matching::kStepName;

    KAM_CurveMatchingOperator();

    void DefineParameters() override;
    void FetchParameters();
    // A matching curve and a reference are picked; step and mode are not looked at.
    bool CanExecute(const char* stepName, int mode) override;
    void CollectInputGeometry() override;
    // 0 with at least one output geometry, 2 when nothing was done (the framework cancels the step).
    int Compute(int mode) override;
    void Close() override;

    // A free curve or a sided surface edge that carries no stored serial number; never a point.
    bool IsReferenceModifiable() const;
    // Fills "ModificationInput" (the matching curve, then the reference when it is to change) and
    // reports the effective trim, merge and average switches.
    void BuildModificationInput(bool& trim, bool& merge, bool& average);
    void UpdateReferenceRelParam();
    double GetMatchCurveParameter() const;
    double GetReferenceCurveParameter() const;
    void GetReferencePoint(KAM_Point3d& point) const;
    // Chooses the matched end and the reference end from the pick positions, writes the choice and
    // gives the end tool's start position and vector; false, writing no position, without curves.
    bool InitEndTool(KAM_Point3d& position, KAM_Point3d& tangent);

    bool GetReferenceTarget(KAM_CurveDerivatives& target);
    bool GetStoredReferenceTarget(KAM_CurveDerivatives& target);

    // The matched end of the matching curve: 0 below a relative parameter of 0.5, else 1.
    int MatchedEnd() const;

private:
    KAM_Ptr<KAM_Curve3d> ReferenceCurve() const;
    KAM_FeatureObj_ptr FirstReference() const;
    KAM_FeatureObj_ptr FirstMatchingCurve() const;
    int ReferenceKind() const;
    bool IsOn(const KAM_ValueParameter_ptr& p) const { return p && p->GetBoolValue(); }
    void AppendToChain(const KAM_FeatureObj_ptr& feature);

    bool m_fetched = false;
    KAM_ObjListParameter_ptr m_selectedMatchingCurve, m_selectedReference, m_modifiedMatchingCurve, m_modifiedReference,
        m_modificationInput, m_curveChain;
    KAM_ValueParameter_ptr m_continuity, m_keepOppositeEnd, m_continuityFix, m_blendFlag, m_blendFactor, m_averageFlag,
        m_invertFlag, m_initialInvertFlag, m_pickPosOnMatchingCurve, m_validPickPos, m_isPolyline, m_pickPosOnReference,
        m_referenceRelParam, m_matchRelParam, m_mergeCurves, m_trimReference, m_referenceGeoType, m_referenceEdgeSide,
        m_endPosition, m_endTangent;
};
KAM_DECLARE_PTR(KAM_CurveMatchingOperator);
