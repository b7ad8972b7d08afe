// The chain's conversion to one NURBS curve and its speed matching at kinks.

#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

// The NURBS form of one segment: a deep copy, or the conversion of a polyline curve or an ellipse.
KAM_NurbsCurve3d_ptr SegmentAsNurbs(const KAM_Curve3d_ptr& segment) {
    if (!segment) return KAM_NurbsCurve3d_ptr();
    if (const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(segment)) return CopyNurbsCurve3d(*nurbs);
    if (const KAM_PolylineCurve3d* polyline = KAM_KindCast<KAM_PolylineCurve3d>(segment))
        return polyline->ToNurbsCurve();
    if (const KAM_Ellipse3d* ellipse = KAM_KindCast<KAM_Ellipse3d>(segment)) return ellipse->ToNurbsCurve();
    return KAM_NurbsCurve3d_ptr();
}

}  // namespace

KAM_NurbsCurve3d_ptr KAM_CompositeCurve3d::ToNurbsCurve() const {
    KAM_NurbsCurve3d_ptr result;
    if (!IsValid()) return result;
    const int n = SegmentCount();
    for (int i = 0; i < n; ++i) {
        KAM_NurbsCurve3d_ptr piece = SegmentAsNurbs(Segment(i));
        if (!piece) return KAM_NurbsCurve3d_ptr();
        // On its composite range the piece joins with the chain's own parametrisation.
        if (!piece->SetDomain(KAM_Interval(m_breakpoints[i], m_breakpoints[i + 1]))) return KAM_NurbsCurve3d_ptr();
        if (!result) {
            result = piece;
            continue;
        }
        // Ends within 2^-23 merge into one C0 joint; others are joined with a jump.
        if (!result->Engine().Append(piece->Engine(), false, KAM_PARAMETER_TOLERANCE)) return KAM_NurbsCurve3d_ptr();
    }
    return result;
}

bool KAM_CompositeCurve3d::MatchSpeedAtKinks(KAM_Array<double>* oldParameters, KAM_Array<double>* newParameters) {
    if (!IsValid()) return false;
    const int n = SegmentCount();
    KAM_ObjectArray<KAM_Curve3d_ptr>& segments = *m_segments;
    // Each segment first takes its composite range as its own domain: the chain evaluates the same,
    // and the parameters reported below are the chain's.
    for (int k = 0; k < n; ++k) {
        const KAM_Interval range(m_breakpoints[k], m_breakpoints[k + 1]);
        if (segments[k]->Domain() != range && !segments[k]->SetDomain(range)) return false;
    }

    KAM_Array<double> oldMerged, newMerged, oldOne, newOne, firstOld, firstNew;
    bool ok = true;
    for (int k = 0; k < n; ++k) {
        KAM_Curve3d& segment = *segments[k];
        const KAM_Interval own = segment.Domain();
        oldOne.SetCount(0);
        newOne.SetCount(0);
        if (KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(&segment)) {
            if (!KAM_NurbsCurveBase::MatchSpeedAtKinks(nurbs->Engine(), &oldOne, &newOne)) {
                ok = false;
                break;
            }
        } else {
            oldOne.Append(own.t0);
            oldOne.Append(own.t1);
            newOne = oldOne;
        }
        if (k == 0) {
            firstOld = oldOne;
            firstNew = newOne;
            oldMerged = oldOne;
            newMerged = newOne;
            continue;
        }
        for (int i = 1; i < oldOne.GetCount(); ++i) oldMerged.Append(oldOne[i]);
        // The joint: this segment starts where its predecessor ends, at its predecessor's speed.
        const double joint = newMerged[newMerged.GetCount() - 1], ownStart = newOne[0];
        const double before = segments[k - 1]->DerivativeAt(joint, 0).Length();
        const double after = segment.DerivativeAt(ownStart, 1).Length();
        const double ratio = before > 0.0 && after > 0.0 ? after / before : 1.0;
        for (int i = 1; i < newOne.GetCount(); ++i) newMerged.Append(joint + ratio * (newOne[i] - ownStart));
        if (!segment.SetDomain(KAM_Interval(joint, newMerged[newMerged.GetCount() - 1]))) {
            ok = false;
            break;
        }
    }
    for (int k = 0; k < n; ++k) m_breakpoints[k] = segments[k]->Domain().t0;
    m_breakpoints[n] = segments[n - 1]->Domain().t1;
    if (oldParameters) *oldParameters = ok ? oldMerged : firstOld;
    if (newParameters) *newParameters = ok ? newMerged : firstNew;
    return ok;
}
