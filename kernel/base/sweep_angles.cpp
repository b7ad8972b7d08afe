// The angle range and domain shared by swept surfaces: snapping, reversal and trim.
#include "kernel/base/sweep_angles.h"

#include <cmath>

#include "kernel/base/bspline_rules.h"
#include "kernel/base/kernel_constants.h"

bool SnapIntoDomain(const KAM_Interval& domain, double& t) {
    if (!domain.IsSet()) return false;
    const double lo = domain.Min(), hi = domain.Max();
    if (std::fabs(t - lo) <= KAM_PARAMETER_TOLERANCE)
        t = lo;
    else if (std::fabs(t - hi) <= KAM_PARAMETER_TOLERANCE)
        t = hi;
    return t >= lo && t <= hi;
}

bool InsideDomain(const KAM_Interval& domain, double t) {
    return domain.IsSet() && t >= domain.Min() && t <= domain.Max();
}

bool SetAndDistinct(const KAM_Interval& i) { return i.IsSet() && i.t0 != i.t1; }

bool ReverseSweepAngles(KAM_Interval& angles, KAM_Interval& domain) {
    if (!SetAndDistinct(angles) || !SetAndDistinct(domain)) return false;
    angles = KAM_Interval(angles.t1, angles.t0);
    domain = KAM_Interval(-domain.t1, -domain.t0);
    return true;
}

bool TrimSweepAngles(KAM_Interval& angles, KAM_Interval& domain, const KAM_Interval& part, double tolerance) {
    if (!SetAndDistinct(angles) || !SetAndDistinct(domain) || !domain.Includes(part)) return false;
    const bool keepStart = std::fabs(part.t0 - domain.t0) <= tolerance;
    const bool keepEnd = std::fabs(part.t1 - domain.t1) <= tolerance;
    if (keepStart && keepEnd) return true;
    KAM_Interval cut = angles;
    if (!keepStart) cut.t0 = angles.ParameterAt(domain.NormalizedParameterAt(part.t0));
    if (!keepEnd) cut.t1 = angles.ParameterAt(domain.NormalizedParameterAt(part.t1));
    angles = cut;
    domain = part;
    return true;
}

bool SweepPartials(const KAM_Line& axis, const KAM_Xform& motion, const double* p, int n, double rate,
                   const KAM_Point3d* rise, bool transposed, double* values) {
    const KAM_Point3d point = motion.TransformPoint(KAM_Point3d(p[0], p[1], p[2]));
    values[0] = point.x;
    values[1] = point.y;
    values[2] = point.z;
    if (n == 0) return true;
    KAM_Point3d foot;
    if (!axis.ClosestPointTo(point, foot)) return false;
    const KAM_Point3d& axisDirection = axis.direction;
    for (int j = 0; j <= n; ++j) {
        // The j-th profile derivative moved with the surface, and its part off the axis.
        KAM_Point3d moved, offAxis;
        if (j == 0) {
            offAxis = point - foot;
        } else {
            moved = motion.TransformVector(KAM_Point3d(p[3 * j], p[3 * j + 1], p[3 * j + 2]));
            offAxis = moved - DotProduct3d(axisDirection, moved) * axisDirection;
        }
        const KAM_Point3d turned = CrossProduct3d(axisDirection, offAxis);
        double scale = 1.0;
        for (int k = 0; j + k <= n; ++k, scale *= rate) {
            const int order = j + k;
            if (order == 0) continue;
            KAM_Point3d partial;
            if (k == 0) {
                partial = moved;
            } else if (rise && j == 0 && k == 1) {
                partial = scale * (turned + *rise);
            } else {
                switch (k % 4) {
                    case 0: partial = offAxis; break;
                    case 1: partial = turned; break;
                    case 2: partial = -1.0 * offAxis; break;
                    default: partial = -1.0 * turned; break;
                }
                partial = scale * partial;
            }
            const int inV = transposed ? k : j;
            double* out = values + 3 * kam_bspline::PartialIndex(order - inV, inV);
            out[0] = partial.x;
            out[1] = partial.y;
            out[2] = partial.z;
        }
    }
    return true;
}
