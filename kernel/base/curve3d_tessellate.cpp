// KAM_Curve3d::Tessellate: a space curve refined into a polyline under the limits (loop in curve_tessellate_common.h,
// rest of the class in curve3d.cpp).
#include <cmath>

#include "kernel/base/curve3d.h"
#include "kernel/base/curve_tessellate_common.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/tessellation_settings.h"

bool KAM_Curve3d::Tessellate(const KAM_TessellationSettings& settings, KAM_PolylineCurve3d& out,
                             const KAM_Interval* subDomain) const {
    const int n = settings.initialSegmentCount;
    if (n < 1 || !IsValid()) return false;
    const KAM_Interval domain = Domain();
    double a = domain.t0, b = domain.t1;
    if (subDomain && subDomain->IsSet() && subDomain->t0 != subDomain->t1) {
        const KAM_Interval ab(a, b);
        if (ab.Includes(subDomain->t0)) a = subDomain->t0;
        if (KAM_Interval(a, b).Includes(subDomain->t1)) b = subDomain->t1;
    }
    // A decreasing sub-domain would give decreasing vertex parameters, which no polyline curve holds.
    if (!KAM_IsNumber(a) || !KAM_IsNumber(b) || !(a < b)) return false;

    // A clipped sub-domain has its own ends; the curve's ends would be wrong there.
    auto endPoint = [&](bool start) {
        if (start) return a == domain.t0 ? PointAtStart() : PointAt(a, 1);
        return b == domain.t1 ? PointAtEnd() : PointAt(b, 0);
    };
    const int sampled = curve_tessellation::InitialSegmentCount(settings);
    KAM_Array<KAM_Point3d> tangents(settings.angleTolerance > 0.0 ? sampled + 1 : 0);
    const bool ok = curve_tessellation::SampleEvenly(*this, settings, a, b, endPoint, out, tangents);
    if (ok) {
        curve_tessellation::RefineAll(settings, out, tangents,
                                      [&](int j) { return RefineTessellationSegment(j, settings, out, tangents); });
    }
    return ok;
}

bool KAM_Curve3d::RefineTessellationSegment(int j, const KAM_TessellationSettings& settings, KAM_PolylineCurve3d& out,
                                            KAM_Array<KAM_Point3d>& tangents) const {
    return curve_tessellation::RefineSegment(*this, j, settings, out, tangents);
}
