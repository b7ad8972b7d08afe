#include <cmath>

#include "kernel/base/curve3d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/tessellation_settings.h"

namespace {

KAM_Point3d Unitized(KAM_Point3d v) {
    if (v.SquaredLength() > 0.0) v.UnitizeAndGetLength();
    return v;
}

bool MaximumLengthInForce(const KAM_TessellationSettings& s) {
    return s.maximumLength > 0.0 && s.maximumLength > s.minimumLength;
}

// acos of a dot product of unit vectors that rounding may push just outside [-1, 1].
double AngleOfDot(double dot) { return std::acos(std::fmax(-1.0, std::fmin(1.0, dot))); }

// Refinement stops growing the output here: settings that can never be met (a tiny maximum length on a
// long curve, a snap tolerance of zero) would otherwise refine without end.
constexpr int kMaximumTessellationVertices = 1 << 18;
// The validity tolerance of polylines, 2^-23.
constexpr double kTessellationPointSpacing = 1.1920928955078125e-7;

}  // namespace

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
    if (!KAM_IsSet(a) || !KAM_IsSet(b) || !(a < b) || !std::isfinite(a) || !std::isfinite(b)) return false;

    out.Empty();
    const bool angle = settings.angleTolerance > 0.0;
    KAM_Array<KAM_Point3d> tangents(angle ? n + 1 : 0);
    const double step = std::fabs(b - a) / n;
    const double minimum = settings.minimumLength;
    bool ok = true;

    if (minimum > 0.0 && step <= minimum) {
        // A clipped sub-domain has its own ends; the curve's ends would be wrong there.
        const bool appended = out.Append(a, a == domain.t0 ? PointAtStart() : PointAt(a, 1)) &&
                              out.Append(b, b == domain.t1 ? PointAtEnd() : PointAt(b, 0));
        if (angle) {
            KAM_Point3d p, d0, d1;
            const bool ok0 = Ev1Der(a, p, d0, 0);
            const bool ok1 = Ev1Der(b, p, d1, 0);
            tangents.Append(Unitized(d0));
            tangents.Append(Unitized(d1));
            ok = ok0 && ok1;
        }
        ok = ok && appended;
    } else {
        KAM_Point3d previous;
        bool havePrevious = false;
        for (int i = 0; i <= n && ok; ++i) {
            const double t = i == n ? b : a + i * step;
            KAM_Point3d point, d1;
            ok = angle ? Ev1Der(t, point, d1, 0) : EvPoint(t, point, 0);
            if (!ok) break;
            if (minimum > 0.0 && havePrevious && (point - previous).SquaredLength() <= minimum * minimum) {
                if (i < n) continue;
                if (out.PointCount() > 1) {
                    out.Remove(out.PointCount() - 1);
                    if (angle) tangents.Remove(tangents.GetCount() - 1);
                }
            }
            if (out.Append(t, point)) {
                if (angle) tangents.Append(Unitized(d1));
                previous = point;
                havePrevious = true;
            }
        }
    }

    const bool refine = settings.insertCount > 0 &&
                        (MaximumLengthInForce(settings) || settings.chordTolerance > 0.0 || angle);
    if (ok && refine && out.PointCount() >= 2) {
        int j = 0;
        while (j < out.PointCount() - 1 && out.PointCount() < kMaximumTessellationVertices) {
            if (!RefineTessellationSegment(j, settings, out, tangents)) ++j;
        }
    }
    return ok;
}

bool KAM_Curve3d::RefineTessellationSegment(int j, const KAM_TessellationSettings& settings, KAM_PolylineCurve3d& out,
                                            KAM_Array<KAM_Point3d>& tangents) const {
    const int count = out.PointCount();
    if (j < 0 || j >= count - 1) return false;
    const KAM_ObjectArray<KAM_Point3d>& points = out.Polyline().Points();
    const KAM_Array<double>& parameters = out.Parameters();
    const KAM_Point3d pj = points[j], pk = points[j + 1];
    const KAM_Point3d d = pk - pj;
    const double squared = d.SquaredLength();
    const double length = squared > 0.0 ? std::sqrt(squared) : 0.0;
    const double minimum = settings.minimumLength;
    if (minimum > 0.0 && length < minimum) return false;

    const int k = settings.insertCount;
    if (k <= 0) return false;
    // Points closer than this would make the output an invalid polyline; without a snap tolerance
    // nothing else stops a criterion that cannot be met.
    if (length < (k + 1) * kTessellationPointSpacing) return false;
    const double u = j < parameters.GetCount() ? parameters[j] : KAM_UNSET_VALUE;
    const double w = j + 1 < parameters.GetCount() ? parameters[j + 1] : KAM_UNSET_VALUE;
    if (!KAM_IsSet(u) || !KAM_IsSet(w)) return false;
    const double v = (w - u) / (k + 1);
    // Also stops a segment whose step has shrunk to nothing or become NaN.
    if (!(2.0 * out.SnapTolerance() <= v)) return false;

    const bool angle = settings.angleTolerance > 0.0;
    bool fails = MaximumLengthInForce(settings) && length > settings.maximumLength;
    if (!fails && settings.chordTolerance > 0.0) {
        KAM_Point3d mid;
        if (!EvPoint((u + w) * 0.5, mid, 0)) return false;
        fails = (pj + 0.5 * d - mid).Length() > settings.chordTolerance;
    }
    if (!fails && angle && length > 0.0 && j + 1 < tangents.GetCount()) {
        const KAM_Point3d direction = d * (1.0 / length);
        fails = AngleOfDot(DotProduct3d(direction, tangents[j])) > settings.angleTolerance ||
                AngleOfDot(DotProduct3d(direction, tangents[j + 1])) > settings.angleTolerance;
    }
    if (!fails) return false;

    KAM_Point3d previous = pj;
    const KAM_Point3d next = pk;
    for (int i = 1; i <= k; ++i) {
        const double t = u + i * v;
        KAM_Point3d point, d1;
        if (!(angle ? Ev1Der(t, point, d1, 0) : EvPoint(t, point, 0))) return false;
        if (minimum > 0.0 && (Distance3d(point, previous) <= minimum || Distance3d(point, next) <= minimum)) return false;
        if (!out.Insert(j + i, t, point)) return false;
        if (angle) tangents.Insert(j + i, Unitized(d1));
        previous = point;
    }
    return true;
}
