// KAM_CurveMatchingOperator: the model side of the Curve Matching command; see curve_matching_operator.h.
#include "commands/matching/curve_matching_operator.h"

#include <cmath>

#include "document/wrappers/feature_converter.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_lookup.h"
#include "framework/parameters/parameter_values.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/strip.h"

using namespace curve_matching;

namespace {

// (1 - r) t0 + r t1; unset when an end or r is.
double Blend(const KAM_Interval& domain, double r) {
    if (KAM_IsUnset(domain.t0) || KAM_IsUnset(domain.t1) || KAM_IsUnset(r)) return KAM_UNSET_VALUE;
    return (1.0 - r) * domain.t0 + r * domain.t1;
}

}  // namespace

KAM_CurveMatchingOperator::KAM_CurveMatchingOperator() = default;
void KAM_CurveMatchingOperator::DefineParameters() {
    static_assert(RowOf(kParameters, kReferenceStepType).IntValue() == kCompareWithInput);
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListKey, 1);
    const KAM_ParameterList_ptr& l = m_parameterList;
    KAM_ParFactory::CreateParameters(l, kParameters);
    FetchParameters();
}

void KAM_CurveMatchingOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    m_fetched = true;
    auto find = [this](const char* key) { return FindBelow(m_parameterList, key); };
    // The typed pointers take only parameters of their own kind.
    m_selectedMatchingCurve = find(kSelectedMatchingCurve);
    m_selectedReference = find(kSelectedReference);
    m_modifiedMatchingCurve = find(kModifiedMatchingCurve);
    m_modifiedReference = find(kModifiedReference);
    m_modificationInput = find(kModificationInput);
    m_curveChain = find(kCurveChain);
    m_continuity = find(kContinuity);
    m_keepOppositeEnd = find(kKeepOppositeEndFlag);
    m_continuityFix = find(kContinuityFix);
    m_blendFlag = find(kBlendFlag);
    m_blendFactor = find(kBlendFactor);
    m_averageFlag = find(kAverageFlag);
    m_invertFlag = find(kInvertFlag);
    m_initialInvertFlag = find(kInitialInvertFlag);
    m_pickPosOnMatchingCurve = find(kPickPosOnMatchingCurve);
    m_validPickPos = find(kValidPickPosOnMatchingCurve);
    m_isPolyline = find(kMatchingCurveIsPolylineFlag);
    m_pickPosOnReference = find(kPickPosOnReferenceCurve);
    m_referenceRelParam = find(kReferenceCurveRelParam);
    m_matchRelParam = find(kMatchCurveRelParam);
    m_mergeCurves = find(kMergeCurves);
    m_trimReference = find(kTrimRefCurve);
    m_referenceGeoType = find(kReferenceGeoType);
    m_referenceEdgeSide = find(kReferenceEdgeSide);
    m_endPosition = find(kEndPosition);
    m_endTangent = find(kEndTangent);
    BindComparisonParameters(kReferenceStepType, kReferenceTransactionStep);
    SetInputParameter(kModificationInput);
}

bool KAM_CurveMatchingOperator::CanExecute(const char*, int) {
    return m_selectedMatchingCurve && m_selectedMatchingCurve->GetCount() > 0 && m_selectedReference &&
           m_selectedReference->GetCount() > 0;
}

KAM_FeatureObj_ptr KAM_CurveMatchingOperator::FirstReference() const {
    return m_selectedReference ? m_selectedReference->GetObject(0) : KAM_FeatureObj_ptr();
}

KAM_FeatureObj_ptr KAM_CurveMatchingOperator::FirstMatchingCurve() const {
    return m_selectedMatchingCurve ? m_selectedMatchingCurve->GetObject(0) : KAM_FeatureObj_ptr();
}

int KAM_CurveMatchingOperator::ReferenceKind() const {
    return m_referenceGeoType ? m_referenceGeoType->GetIntValue() : 0;
}

KAM_Curve3d_ptr KAM_CurveMatchingOperator::ReferenceCurve() const {
    KAM_Curve3d_ptr curve;
    if (KAM_FeatureObj_ptr f = FirstReference()) curve = GetFeatureStrip(f);
    return curve;
}

int KAM_CurveMatchingOperator::MatchedEnd() const {
    const double r = m_matchRelParam ? m_matchRelParam->GetDoubleValue() : 1.0;
    return r < 0.5 ? 0 : 1;
}

bool KAM_CurveMatchingOperator::IsReferenceModifiable() const {
    const KAM_FeatureObj_ptr f = FirstReference();
    if (!f) return true;
    switch (ReferenceKind()) {
        case KAM_FeatureObj::kFeatureCurve:
        case KAM_FeatureObj::kFeaturePolylineCurve: return f->GetStoredSerialNumber() == 0;
        case KAM_FeatureObj::kFeatureEdge:
            if (!m_referenceEdgeSide || m_referenceEdgeSide->GetIntValue() == -1) return false;
            return f->GetStoredSerialNumber() == 0;
        default: return false;
    }
}

void KAM_CurveMatchingOperator::BuildModificationInput(bool& trim, bool& merge, bool& average) {
    trim = merge = average = false;
    if (!m_modificationInput) return;
    m_modificationInput->Clear(false);
    if (KAM_FeatureObj_ptr curve = FirstMatchingCurve()) (void)m_modificationInput->AddObject(curve, true);
    const KAM_FeatureObj_ptr f = FirstReference();
    if (!f) return;
    const bool frozen = f->GetStoredSerialNumber() != 0;
    const bool m = IsReferenceModifiable();
    const int kind = ReferenceKind();
    trim = !frozen && IsOn(m_trimReference) && m;
    merge = !frozen && IsOn(m_mergeCurves) && m;
    average = !frozen && IsOn(m_averageFlag) && m && kind != KAM_FeatureObj::kFeatureEdge;
    // An edge is never replaced: a trimmed or merged edge gives a new curve instead.
    if ((trim || merge || average) && kind != KAM_FeatureObj::kFeatureEdge) {
        (void)m_modificationInput->AddObject(f, false);
        m_modificationInput->SetModified(true);
    }
}

void KAM_CurveMatchingOperator::CollectInputGeometry() {
    bool trim = false, merge = false, average = false;
    BuildModificationInput(trim, merge, average);
    KAM_ModelingCmdOperatorBase::CollectInputGeometry();
}

void KAM_CurveMatchingOperator::UpdateReferenceRelParam() {
    const KAM_Curve3d_ptr rc = ReferenceCurve();
    if (!rc || !m_referenceRelParam) return;
    KAM_Point3d q;
    double t = KAM_UNSET_VALUE;
    ClosestPointOnCurve(PointOf(m_endPosition), *rc, q, &t, nullptr);
    m_referenceRelParam->SetDoubleValue(rc->Domain().NormalizedParameterAt(t), true);
}

double KAM_CurveMatchingOperator::GetMatchCurveParameter() const {
    const KAM_NurbsCurve3d_ptr m = GetFeatureNurbsCurve3d(FirstMatchingCurve());
    if (!m) return 0.0;
    return Blend(m->Domain(), m_matchRelParam ? m_matchRelParam->GetDoubleValue() : KAM_UNSET_VALUE);
}

double KAM_CurveMatchingOperator::GetReferenceCurveParameter() const {
    if (ReferenceKind() == KAM_FeatureObj::kFeaturePoint) return 0.0;
    const KAM_Curve3d_ptr rc = ReferenceCurve();
    if (!rc) return 0.0;
    return Blend(rc->Domain(), m_referenceRelParam ? m_referenceRelParam->GetDoubleValue() : KAM_UNSET_VALUE);
}

void KAM_CurveMatchingOperator::GetReferencePoint(KAM_Point3d& point) const {
    point = KAM_Point3d(0, 0, 0);
    if (ReferenceKind() == KAM_FeatureObj::kFeaturePoint) {
        const KAM_FeatureObj_ptr f = FirstReference();
        if (f && GetFeatureConverter()) {
            const ON_3dPoint p = GetFeatureConverter()->GetPoint(f);
            point = KAM_Point3d(p.x, p.y, p.z);
        }
        return;
    }
    if (const KAM_Curve3d_ptr rc = ReferenceCurve())
        point = rc->PointAt(
            Blend(rc->Domain(), m_referenceRelParam ? m_referenceRelParam->GetDoubleValue() : KAM_UNSET_VALUE), 0);
}

bool KAM_CurveMatchingOperator::InitEndTool(KAM_Point3d& position, KAM_Point3d& tangent) {
    const KAM_NurbsCurve3d_ptr m = GetFeatureNurbsCurve3d(FirstMatchingCurve());
    if (!m) return false;
    const bool point = ReferenceKind() == KAM_FeatureObj::kFeaturePoint;
    KAM_Point3d referencePoint(0, 0, 0);
    if (point) {
        const KAM_FeatureObj_ptr f = FirstReference();
        if (f && GetFeatureConverter()) {
            const ON_3dPoint p = GetFeatureConverter()->GetPoint(f);
            referencePoint = KAM_Point3d(p.x, p.y, p.z);
        }
    }
    KAM_Point3d pick = IsOn(m_validPickPos) ? PointOf(m_pickPosOnMatchingCurve)
                                            : (point ? referencePoint : PointOf(m_pickPosOnReference));
    const KAM_Point3d s = m->PointAtStart(), e = m->PointAtEnd();
    const double chord = (s - e).SquaredLength();
    // Ties go to the end.
    const bool start = (pick - e).SquaredLength() > (pick - s).SquaredLength();
    const double r = start ? 0.0 : 1.0;
    const KAM_Point3d n = start ? s : e;
    if (m_pickPosOnMatchingCurve) m_pickPosOnMatchingCurve->SetPointValue(pick, true);
    if (m_matchRelParam) m_matchRelParam->SetDoubleValue(r, true);
    if (point) {
        position = referencePoint;
        const KAM_Point3d t = m->TangentAt(Blend(m->Domain(), r), 0);
        const double d2 = (n - referencePoint).SquaredLength();
        double length = 0.0;
        bool reversed = false;
        if (chord / 4 > d2) {
            length = std::sqrt(chord) / 4;
            reversed = r > 0.5;
        } else {
            length = std::sqrt(d2) / 2;
            reversed = DotProduct3d(t, n - referencePoint) < 0;
        }
        tangent = (reversed ? -length : length) * t;
        if (m_initialInvertFlag) m_initialInvertFlag->SetBoolValue(false, true);
        if (m_referenceRelParam) m_referenceRelParam->SetDoubleValue(0.0, true);
        return true;
    }
    const KAM_Curve3d_ptr rc = ReferenceCurve();
    if (!rc) return false;
    const KAM_Point3d q = PointOf(m_pickPosOnReference);
    const KAM_Point3d a = rc->PointAtStart(), b = rc->PointAtEnd();
    const KAM_Interval domain = rc->Domain();
    const bool atStart = (b - q).SquaredLength() > (a - q).SquaredLength();
    position = atStart ? a : b;
    const double u = atStart ? domain.Min() : domain.Max();
    if (m_initialInvertFlag) m_initialInvertFlag->SetBoolValue(atStart, true);
    if (m_referenceRelParam) m_referenceRelParam->SetDoubleValue(atStart ? 0.0 : 1.0, true);
    const double d2 = (n - position).SquaredLength();
    double length = chord / 4 > d2 ? std::sqrt(chord) / 4 : std::sqrt(d2) / 2;
    const KAM_Point3d t = rc->TangentAt(u, 0);
    if (IsOn(m_invertFlag) != IsOn(m_initialInvertFlag)) length = -length;
    tangent = length * t;
    return true;
}

void KAM_CurveMatchingOperator::AppendToChain(const KAM_FeatureObj_ptr& feature) {
    if (m_curveChain && feature) (void)m_curveChain->AddObject(feature, true);
}

void KAM_CurveMatchingOperator::Close() {
    for (KAM_ObjListParameter_ptr* p : {&m_selectedMatchingCurve, &m_selectedReference, &m_modifiedMatchingCurve,
                                        &m_modifiedReference, &m_modificationInput, &m_curveChain})
        p->Reset();
    for (KAM_ValueParameter_ptr* p : {&m_continuity,        &m_keepOppositeEnd,   &m_continuityFix,
                                      &m_blendFlag,         &m_blendFactor,       &m_averageFlag,
                                      &m_invertFlag,        &m_initialInvertFlag, &m_pickPosOnMatchingCurve,
                                      &m_validPickPos,      &m_isPolyline,        &m_pickPosOnReference,
                                      &m_referenceRelParam, &m_matchRelParam,     &m_mergeCurves,
                                      &m_trimReference,     &m_referenceGeoType,  &m_referenceEdgeSide,
                                      &m_endPosition,       &m_endTangent})
        p->Reset();
    m_fetched = false;
    KAM_ModelingCmdOperatorBase::Close();
}
