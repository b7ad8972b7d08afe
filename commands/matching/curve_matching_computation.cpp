// KAM_CurveMatchingOperator::Compute: the target record at the meeting point, the alignment of the
// matched end (and of the reference in average mode), then trimming and joining.
#include <algorithm>
#include <cmath>
#include <cwchar>

#include "commands/matching/curve_matching_operator.h"
#include "document/wrappers/feature_converter.h"
#include "framework/parameters/parameter_values.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/curve_contact.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/base/interval.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/polyline3d.h"
#include "kernel/fitting/curve3d_align_operator.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "kernel/strips/curve_strip.h"
#include "kernel/strips/strip.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTrimTolerance = 1.1920928955078125e-7;
KAM_CurveDerivatives PointRecord(const KAM_Point3d& p) {
    KAM_CurveDerivatives t(p);
    t.d1 = KAM_Point3d(1, 0, 0);
    return t;
}

// The join of the two curves, or empty when they do not connect into one curve. The connection may
// reverse its members in place, so it works on copies.
KAM_Curve3d_ptr Join(const KAM_Curve3d_ptr& first, const KAM_Curve3d_ptr& second) {
    KAM_CurveConnectOperator connect;
    connect.m_chainAngleTolerance = kPi;
    KAM_Curve3d_ptr a, b;
    a = first->Duplicate();
    b = second->Duplicate();
    if (!a || !b) return {};
    connect.m_inputCurves.Append(a);
    connect.m_inputCurves.Append(b);
    if (!connect.Connect()) return {};
    // Two chains are no join.
    if (connect.m_connectedCurves.GetCount() != 1) return {};
    return connect.ConnectedCurve();
}

bool IsSinglePoint(const KAM_NurbsCurve3d& curve) {
    KAM_Point3d first;
    if (!curve.GetCV(0, first)) return true;
    for (int i = 1; i < curve.Count(); ++i) {
        KAM_Point3d p;
        if (!curve.GetCV(i, p) || !(p == first)) return false;
    }
    return true;
}

}  // namespace

bool KAM_CurveMatchingOperator::GetReferenceTarget(KAM_CurveDerivatives& target) {
    if (!GetFeatureNurbsCurve3d(FirstMatchingCurve())) return false;
    if (ReferenceKind() == KAM_FeatureObj::kFeaturePoint) {
        KAM_Point3d p = PointOf(m_endPosition);
        if (KAM_IsUnset(p.x) && KAM_IsUnset(p.y) && KAM_IsUnset(p.z)) GetReferencePoint(p);
        target = PointRecord(p);
        return true;
    }
    const KAM_Curve3d_ptr rc = ReferenceCurve();
    if (!rc) return false;
    double t = KAM_UNSET_VALUE;
    if (IsOn(m_averageFlag)) {
        t = rc->Domain().ParameterAt(m_referenceRelParam ? m_referenceRelParam->GetDoubleValue() : KAM_UNSET_VALUE);
    } else {
        KAM_Point3d q;
        ClosestPointOnCurve(PointOf(m_endPosition), *rc, q, &t, nullptr);
        if (m_referenceRelParam) m_referenceRelParam->SetDoubleValue(rc->Domain().NormalizedParameterAt(t), true);
    }
    target = rc->DerivativesAt(t, 4, 0);
    return true;
}

bool KAM_CurveMatchingOperator::GetStoredReferenceTarget(KAM_CurveDerivatives& target) {
    if (ReferenceKind() == KAM_FeatureObj::kFeaturePoint) {
        KAM_Point3d p;
        GetReferencePoint(p);
        target = PointRecord(p);
        return true;
    }
    const KAM_Curve3d_ptr rc = ReferenceCurve();
    if (!rc) return false;
    target = rc->DerivativesAt(GetReferenceCurveParameter(), 4, 0);
    return true;
}

int KAM_CurveMatchingOperator::Compute(int mode) {
    KAM_Geometry3dList comparison;
    GetComparisonGeometry(comparison);
    KAM_Curve3d_ptr input;
    if (comparison.GetCount() > 0) input = comparison[0];
    m_outputGeometry.Clear();
    if (m_curveChain) m_curveChain->Clear(true);
    if (!input) return kStepNothingDone;
    // A polyline comes as its degree-1 NURBS form.
    KAM_NurbsCurve3d_ptr m;
    m = input;
    if (!m) m = input->GetNurbsCurve();
    if (!m) return kStepNothingDone;
    m_resultCheck.SetCommandName(L"Curve Matching");
    // A closed curve has no free end to move, and a curve of one point no direction to leave by.
    if (m->IsClosed(0.0) || IsSinglePoint(*m)) {
        m_resultCheck.Fail(IsSinglePoint(*m) ? L"the curve to match has no length"
                                             : L"a closed curve has no end to match");
        return kStepNothingDone;
    }

    KAM_Curve3dAlignOperator align;
    align.m_curve = m;
    align.m_blendFactor = IsOn(m_blendFlag) && m_blendFactor ? m_blendFactor->GetDoubleValue() : 0.0;
    // The landed alignment raises the degree where the end rows need more control points.
    align.m_adaptDegree = true;

    KAM_CurveDerivatives target;
    const bool haveTarget =
        mode == KAM_TransactionExternalUpdate ? GetStoredReferenceTarget(target) : GetReferenceTarget(target);
    if (!haveTarget) return kStepNothingDone;
    bool trim = false, merge = false, average = false;
    BuildModificationInput(trim, merge, average);

    const int e = MatchedEnd(), o = 1 - e;
    const int c = std::min(m_continuity ? m_continuity->GetIntValue() : 0, 4);
    const int k = IsOn(m_keepOppositeEnd) ? std::min(m_continuityFix ? m_continuityFix->GetIntValue() : 0, 4) : -1;
    align.m_continuity[e] = c;
    align.m_continuity[o] = k;
    const bool inv = IsOn(m_invertFlag) != IsOn(m_initialInvertFlag);
    align.m_scaleFactors[0][e] = inv ? -1.0 : 1.0;
    align.m_scaleFactors[0][o] = 0.0;

    if (average) {
        const KAM_Interval domain = m->Domain();
        KAM_CurveDerivatives own = m->DerivativesAt(e == 0 ? domain.t0 : domain.t1, 4, 0);
        if (target.order > 0 && DotProduct3d(own.d1, target.d1) < 0) {
            own.d1 = -1.0 * own.d1;
            own.d3 = -1.0 * own.d3;
        }
        target = AverageCurveDerivatives(target, own, 1);
    }
    if (m_endPosition) m_endPosition->SetPointValue(target.point, true);
    if (target.order > 0 && m_endTangent) {
        KAM_Point3d current;
        m_endTangent->GetPointValue(current);
        double length = current.Length();
        if (inv) length = -length;
        KAM_Point3d unit = target.d1;
        unit.Normalize();
        m_endTangent->SetVectorValue(length * unit, true);
    }
    align.m_targetDerivatives[e] = target;
    align.m_targetPlanes[e].reset();
    align.m_targetDerivatives[o] = KAM_CurveDerivatives();
    if (!align.Align()) {
        wchar_t cause[80];
        (void)std::swprintf(cause, 80, L"the end cannot be aligned to the reference with G%d", c);
        m_resultCheck.Fail(cause);
        return kStepNothingDone;
    }

    KAM_NurbsCurve3d_ptr r1;
    r1 = align.ResultCurve();
    if (!r1) return kStepNothingDone;
    {
        // The matched end measured against the target it was given, both run into the curve as the
        // alignment takes an end record (a reversed direction asked by the invert flags).
        KAM_CurveDerivatives wanted = target;
        if (inv) wanted.Reverse();
        const KAM_Interval d = r1->Domain();
        const int asked = std::min(c, target.order);
        KAM_CurveDerivatives own = r1->DerivativesAt(e == 0 ? d.t0 : d.t1, asked, e == 0 ? 1 : -1);
        if (e == 1) own.Reverse();
        const int met = GeometricOrderMet(own, wanted, asked, KAM_JointThresholds());
        m_resultCheck.AddContinuity(L"the matched end", met, asked);
    }
    const KAM_FeatureObj_ptr f1 = CreateFeatureFromGeometry(KAM_Geometry_ptr(r1));
    if (m_modifiedMatchingCurve) {
        m_modifiedMatchingCurve->Clear(true);
        if (f1) (void)m_modifiedMatchingCurve->AddObject(f1, true);
        m_modifiedMatchingCurve->SetModified(true);
    }
    AppendToChain(f1);
    KAM_Geometry3d_ptr matched = r1;
    if (IsOn(m_isPolyline) && r1->Degree() == 1) {
        KAM_Ptr<KAM_Polyline3d> polyline = KAM_Ptr<KAM_Polyline3d>::Adopt(new KAM_Polyline3d);
        for (int i = 0; i < r1->Count(); ++i) {
            KAM_Point3d p;
            if (r1->GetCV(i, p)) (void)polyline->AppendPoint(p);
        }
        matched = polyline;
    }
    m_outputGeometry.Append(matched);
    const KAM_Curve3d_ptr matchedCurve = r1;

    if (average) {
        KAM_NurbsCurve3d_ptr mr = GetFeatureNurbsCurve3d(FirstReference());
        const int er = m_referenceRelParam && m_referenceRelParam->GetDoubleValue() < 0.5 ? 0 : 1, eo = 1 - er;
        align.m_curve = mr;
        align.m_continuity[er] = c;
        align.m_continuity[eo] = k;
        align.m_scaleFactors[0][er] = er == 1 ? -1.0 : 1.0;
        align.m_scaleFactors[0][eo] = 0.0;
        align.m_targetDerivatives[er] = target;
        align.m_targetDerivatives[eo] = KAM_CurveDerivatives();
        align.m_targetPlanes[0].reset();
        align.m_targetPlanes[1].reset();
        // Only the matched curve moved to the mean: the two no longer meet, so the step fails.
        if (!mr || !align.Align() || !align.ResultCurve()) {
            m_outputGeometry.Clear();
            return kStepNothingDone;
        }
        const KAM_Curve3d_ptr r2 = align.ResultCurve();
        const KAM_FeatureObj_ptr f2 = CreateFeatureFromGeometry(KAM_Geometry_ptr(r2));
        if (m_modifiedReference) {
            m_modifiedReference->Clear(true);
            if (f2) (void)m_modifiedReference->AddObject(f2, true);
        }
        AppendToChain(f2);
        bool merged = false;
        if (merge)
            if (KAM_Curve3d_ptr j = Join(r2, matchedCurve)) {
                m_outputGeometry[0] = j;
                merged = true;
            }
        if (!merged) m_outputGeometry.Append(r2);
    } else if (ReferenceKind() != KAM_FeatureObj::kFeaturePoint) {
        const KAM_FeatureObj_ptr reference = FirstReference();
        if (m_modifiedReference) {
            m_modifiedReference->Clear(true);
            (void)m_modifiedReference->AddObject(reference, true);
        }
        const KAM_Strip_ptr strip = GetFeatureStrip(reference);
        double u = GetReferenceCurveParameter();
        KAM_Curve3d_ptr rc;
        if (strip) {
            if (strip->HasNurbsForm()) rc = strip->GetNurbsCurve();
            if (!rc)
                if (const auto* cos = dynamic_cast<const KAM_CurveOnSurfaceStrip*>(strip.Get()))
                    rc = cos->CurveOnSurface();
            if (!rc)
                if (const auto* cs = dynamic_cast<const KAM_CurveStrip*>(strip.Get())) rc = cs->Curve();
        }
        if (!rc) {
            rc = GetFeatureNurbsCurve3d(reference);
            if (rc && strip) {
                KAM_Point3d q;
                ClosestPointOnCurve(strip->PointAt(u, 0), *rc, q, &u, nullptr);
            }
        }
        // Trimming works on a copy: the reference's own geometry stays.
        if (rc) rc = rc->Duplicate();
        bool kept = false;
        if (rc) {
            const KAM_Interval whole = rc->Domain();
            const KAM_Interval part = inv ? KAM_Interval(u, whole.t1) : KAM_Interval(whole.t0, u);
            if (part.t0 == whole.t0 && part.t1 == whole.t1) {
                AppendToChain(reference);
                kept = true;
            } else if (!KAM_IsUnset(part.t0) && !KAM_IsUnset(part.t1) && part.t1 > part.t0) {
                const bool trimmed = rc->Trim(part, kTrimTolerance);
                AppendToChain(CreateFeatureFromGeometry(KAM_Geometry_ptr(rc)));
                kept = trimmed;
            }
        }
        if (kept) {
            if (trim || merge) {
                bool merged = false;
                if (merge)
                    if (KAM_Curve3d_ptr j = Join(rc, matchedCurve)) {
                        m_outputGeometry[0] = j;
                        merged = true;
                    }
                if (!merged) m_outputGeometry.Append(rc);
            }
        } else if ((trim || merge) && m_modificationInput && m_modificationInput->GetCount() > 1) {
            // No trimmed part: the reference stays as it is.
            (void)m_modificationInput->RemoveObject(1);
        }
    }
    return m_outputGeometry.IsEmpty() ? kStepNothingDone : kStepDone;
}
