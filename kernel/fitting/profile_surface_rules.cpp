// KAM_ProfileSurface's answers to the surface interface's questions of the lower layers: spans,
// samples and the NURBS form of its iso curves; the rest of the class is in profile_surface*.cpp.
#include "kernel/base/sample_parameters.h"
#include "kernel/fitting/profile_surface.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/query_conventions.h"

namespace {

int CurveDegree(const KAM_Curve3d_ptr& curve) {
    if (const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curve)) return nurbs->Degree();
    return 1;
}

}  // namespace

void KAM_ProfileSurface::SpanAtParameter(double u, double v, KAM_Interval box[2]) const {
    box[0] = Domain(0);
    box[1] = Domain(1);
    const KAM_Interval uDomain = box[0];
    if (Rail()) CurveSpanAtParameter(*Rail(), u, box[0], &uDomain);
    if (const KAM_NurbsCurve3d_ptr iso = IsoCurve(u, 0)) CurveSpanAtParameter(*iso, v, box[1]);
}

void KAM_ProfileSurface::GetSampleParameters(int direction, KAM_Array<double>& out, const KAM_Interval* interval,
                                             int minimum, int perSpan, int maximum) const {
    const KAM_Interval domain = Domain(direction);
    const KAM_KnotVector knots = direction == 1 ? KnotVector(1) : KAM_KnotVector();
    if (direction == 0)
        GetCurve3dSampleParameters(Rail(), out, interval ? interval : &domain, minimum, perSpan, maximum);
    else if (knots.KnotCount() > 0)
        KnotSampleParameters(knots, domain, interval, minimum, perSpan, maximum, out);
    else
        DivideInterval(interval ? *interval : domain, out, minimum, perSpan, maximum);
}

bool KAM_ProfileSurface::IsoCurveDegrees(int& du, int& dv) const {
    du = CurveDegree(Rail());
    dv = CurveDegree(Profile(0));
    return true;
}

bool KAM_ProfileSurface::IsoCurveKnots(int direction, KAM_KnotVector& out) const {
    if (!HasNurbsIsoCurves(direction)) return false;
    out = KnotVector(direction);
    return true;
}

bool KAM_ProfileSurface::HasNurbsIsoCurves(int direction) const {
    if (ProfileCount() != 1 || !KAM_KindCast<KAM_NurbsCurve3d>(Profile(0))) return false;
    if (direction == 1)
        return FrameMode() <= 7 || FrameMode() == kTrackAlongRail || FrameMode() == kTrackAboutFixedDirection;
    return direction == 0 && FrameMode() == kWorldFrame && KAM_KindCast<KAM_NurbsCurve3d>(Rail());
}
