// Control-point editing of host NURBS curves.
#include "document/geometry/curve_cv_editing.h"

#include <cmath>
#include <memory>

#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

// Control points this close are one point.
constexpr double kPointTolerance = 1e-5;
// Planarity and linearity of a curve: 2^-32.
constexpr double kFlatTolerance = 2.3283064365386963e-10;
// A curvature vector shorter than this counts as zero.
constexpr double kZeroCurvature = 1e-5;
// Weights below this are no move.
constexpr double kSmallestWeight = 1e-5;
// The far end of a projection line, in lengths of its direction.
constexpr double kLineLength = 1000.0;
constexpr double kOneDegree = 0.017453292519943295;
// The duplicate that finds the target's parameter is widened by this many domain lengths a side.
constexpr double kExtrapolationReach = 1.1;

// The law's value at l in [0, 1]: the y of its quadratic Bezier (0, 0), (x1, y1), (1, 1), taken at the
// curve's parameter l; Linear is l.
double LawValue(int law, double l) {
    switch (law) {
        case kBlendStrong: return 2.0 * 0.9 * l * (1.0 - l) + l * l;
        case kBlendWeak: return 2.0 * 0.3 * l * (1.0 - l) + l * l;
        default: return l;  // Linear, and any value the command does not offer
    }
}

ON_3dVector Leg(const ON_NurbsCurve& c, int s) {
    ON_3dPoint a, b;
    if (!c.GetCV(s, a) || !c.GetCV(s + 1, b)) return ON_3dVector(0, 0, 0);
    return b - a;
}

// The reference direction of the normal constraint: the plane's normal for a planar curve that is not
// a line, else the pick direction.
ON_3dVector NormalReference(const ON_NurbsCurve& curve, const ON_3dVector& pick, bool& planar) {
    ON_Plane plane;
    planar = curve.IsPlanar(&plane, kFlatTolerance);
    if (planar && !curve.IsLinear(kFlatTolerance)) return plane.Normal();
    return pick;
}

// The curvature vector at the point of the curve nearest p, or R x T there when it is too short (or
// always when forced); the zero vector when no closest point is found.
ON_3dVector NormalNear(const ON_NurbsCurve& curve, const ON_3dPoint& p, const ON_3dVector& r, bool force_cross) {
    double t = 0;
    if (!curve.GetClosestPoint(p, &t)) return ON_3dVector(0, 0, 0);
    ON_3dPoint q;
    ON_3dVector tangent, kappa;
    if (!curve.EvCurvature(t, q, tangent, kappa)) return ON_3dVector(0, 0, 0);
    if (force_cross || kappa.Length() < kZeroCurvature) return ON_CrossProduct(r, tangent);
    return kappa;
}

}  // namespace

double ComputeBlendWeight(int law, bool closed, int overlap, int c, int d, int n) {
    // Indices at or beyond n are refused: n - 1 for c and n for d would divide by zero below.
    if (c < 0 || d < 0 || n < 0 || c >= n || d >= n) return 0.0;
    int np = n, cp = c, dp = d;
    if (closed) {
        if (overlap > 1) {
            np = n - overlap + 1;
        } else if (d == n - 1) {
            d = 0;
        }
        int h = np / 2;
        if (n % 2 == 0) {  // the parity of the given count, not of np
            --h;
            --np;
        }
        if (np <= 0) return 0.0;
        dp = d + h - c;
        if (dp >= np)
            dp -= np;
        else if (dp < 0)
            dp += np;
        if (dp < 0 || dp >= np) return 0.0;
        cp = h;
    }
    double l = 1.0;
    if (dp < cp) {
        l = static_cast<double>(dp) / cp;
    } else if (dp > cp) {
        const int span = np - cp - 1;
        if (span <= 0) return 0.0;
        l = static_cast<double>(np - dp - 1) / span;
    }
    double w = LawValue(law, l);
    if (w > 1.0) w = 1.0;
    if (w < kSmallestWeight) w = 0.0;
    return w;
}

int GetCurveSeamOverlap(const ON_NurbsCurve* curve) {
    if (!curve) return kNoSeamOverlap;
    if (curve->IsPeriodic()) return curve->Degree();
    const int n = curve->CVCount();
    ON_3dPoint last;
    if (n < 1 || !curve->GetCV(n - 1, last)) return kNoSeamOverlap;
    ON_3dPoint before_last;
    const bool has_before = n >= 2 && curve->GetCV(n - 2, before_last);
    for (int i = 0; i < n - 1; ++i) {
        ON_3dPoint p;
        if (!curve->GetCV(i, p) || p.DistanceTo(last) > kPointTolerance) continue;
        if (i == 0) return 1;
        ON_3dPoint prev;
        if (has_before && curve->GetCV(i - 1, prev) && prev.DistanceTo(before_last) <= kPointTolerance) return i + 1;
    }
    return kNoSeamOverlap;
}

void SetCurveCVWeighted(ON_NurbsCurve& curve, int i, const ON_3dPoint& point) {
    if (curve.IsRational()) {
        const double w = curve.Weight(i);
        (void)curve.SetCV(i, ON_4dPoint(w * point.x, w * point.y, w * point.z, w));  // false only out of range
    } else {
        (void)curve.SetCV(i, point);
    }
}

bool SetSurfaceCVWeighted(ON_NurbsSurface& surface, const ON_3dPoint& point, int i, int j) {
    if (surface.IsRational()) {
        const double w = surface.Weight(i, j);
        return surface.SetCV(i, j, ON_4dPoint(w * point.x, w * point.y, w * point.z, w));
    }
    return surface.SetCV(i, j, point);
}

void SyncCurveSeamCVs(ON_NurbsCurve& curve, bool start_is_master, int overlap) {
    const int n = curve.CVCount();
    if (n < 3 || curve.Degree() <= 0 || overlap <= 0 || overlap > n) return;
    for (int j = 0; j < overlap; ++j) {
        const int i = n - overlap + j;
        const int from = start_is_master ? j : i, to = start_is_master ? i : j;
        ON_3dPoint p;
        if (curve.GetCV(from, p)) SetCurveCVWeighted(curve, to, p);
    }
    if (overlap > 1 && curve.IsPeriodic()) (void)curve.MakePeriodicUniformKnotVector(1.0);  // the counts fit
}

ON_Polyline* MovePolylinePoints(const ON_Polyline& polyline, int a, const ON_3dPoint& target, int law) {
    const int n = polyline.Count();
    if (a < 0 || a >= n) return nullptr;
    const bool closed = polyline.IsClosed(0.0);
    const ON_3dVector move = target - polyline[a];
    auto* out = new ON_Polyline(polyline);
    for (int i = 0; i < n; ++i) (*out)[i] = polyline[i] + move * ComputeBlendWeight(law, closed, 0, a, i, n);
    return out;
}

ON_NurbsCurve* MoveCurveCVs(const ON_NurbsCurve& curve, int a, const ON_3dPoint& target, int law) {
    const int n = curve.CVCount();
    if (a < 0 || a >= n) return nullptr;
    auto out = std::make_unique<ON_NurbsCurve>(curve);
    ON_SimpleArray<ON_3dPoint> points;
    if (curve.IsPolyline(&points) > 2 && points.Count() == n) {
        ON_Polyline line;
        line.Append(points.Count(), points.Array());
        std::unique_ptr<ON_Polyline> moved(MovePolylinePoints(line, a, target, law));
        if (!moved) return nullptr;
        const ON_PolylineCurve pc(*moved);
        ON_NurbsCurve nurbs;
        if (pc.GetNurbForm(nurbs, 0.0) > 0) *out = nurbs;
        return out.release();
    }
    const bool closed = curve.IsClosed();
    const int overlap = GetCurveSeamOverlap(&curve);
    ON_3dPoint pa;
    if (!curve.GetCV(a, pa)) return nullptr;
    const ON_3dVector move = target - pa;
    for (int i = 0; i < n; ++i) {
        ON_3dPoint p;
        if (!curve.GetCV(i, p)) continue;
        SetCurveCVWeighted(*out, i, p + move * ComputeBlendWeight(law, closed, overlap, a, i, n));
    }
    SyncCurveSeamCVs(*out, a < n / 2, overlap);
    return out.release();
}

ON_3dVector GetCurveNormalAtCV(const ON_NurbsCurve& curve, int i, const ON_3dVector& pick_direction) {
    ON_3dPoint cv;
    if (i < 0 || i >= curve.CVCount() || !curve.GetCV(i, cv)) return ON_3dVector(0, 0, 0);
    bool planar = false;
    const ON_3dVector r = NormalReference(curve, pick_direction, planar);
    ON_3dVector n = NormalNear(curve, cv, r, planar);
    if (!n.Unitize()) return ON_3dVector(0, 0, 0);
    return n;
}

ON_3dVector GetCurveSegmentNormal(const ON_NurbsCurve& curve, int i, const ON_3dVector& pick_direction) {
    // The leg needs both of its control points.
    ON_3dPoint a, b;
    if (i < 0 || i + 1 >= curve.CVCount() || !curve.GetCV(i, a) || !curve.GetCV(i + 1, b)) return ON_3dVector(0, 0, 0);
    bool planar = false;
    const ON_3dVector r = NormalReference(curve, pick_direction, planar);
    ON_3dVector n = (NormalNear(curve, a, r, false) + NormalNear(curve, b, r, false)) * 0.5;
    if (!n.Unitize()) return ON_3dVector(0, 0, 0);
    return n;
}

ON_3dPoint ProjectPointToLine(const ON_3dPoint& x, const ON_3dPoint& origin, const ON_3dVector& direction) {
    const ON_Line line(origin, origin + direction * kLineLength);
    double t = 0;
    if (!line.IsValid() || !line.ClosestPointTo(x, &t)) return origin;
    return line.PointAt(t);
}

ON_3dVector ProjectVectorOnDirection(const ON_3dVector& v, const ON_3dVector& direction) {
    ON_3dVector unit = direction;
    if (!v.IsValid() || !direction.IsValid() || !unit.Unitize()) return ON_3dVector(0, 0, 0);
    const ON_3dPoint p = ProjectPointToLine(ON_3dPoint(v.x, v.y, v.z), ON_3dPoint(0, 0, 0), unit);
    return ON_3dVector(p.x, p.y, p.z);
}

void ApplyCVLocks(const KAM_CVEditConstraints& flags, const ON_3dPoint& p, ON_3dPoint& target) {
    if (flags.lockX) target.x = p.x;
    if (flags.lockY) target.y = p.y;
    if (flags.lockZ) target.z = p.z;
}

double SignedDistanceAlong(const ON_3dPoint& p, const ON_3dPoint& x, const ON_3dVector& n) {
    const ON_3dVector d = x - p;
    const double m = d.Length();
    return d.IsParallelTo(n, kOneDegree) == -1 ? -m : m;
}

namespace {

// The single or blended set of CV a to the target, then the seam sync.
void PlaceCV(ON_NurbsCurve& curve, int a, const ON_3dPoint& target, bool blend, int law, int overlap, int n) {
    if (!blend) {
        SetCurveCVWeighted(curve, a, target);
    } else if (std::unique_ptr<ON_NurbsCurve> moved{MoveCurveCVs(curve, a, target, law)}) {
        curve = *moved;
    }
    SyncCurveSeamCVs(curve, a < n / 2, overlap);
}

}  // namespace

void MoveCurveCV(ON_NurbsCurve& curve, const ON_NurbsCurve* reference, int a, int s, bool blend, int law,
                 const KAM_CVEditConstraints& flags, const ON_3dVector& delta, const ON_3dVector& pick_direction,
                 int n) {
    if (!reference || a < 0 || a > n - 1 || s < 0 || s > n - 2) return;
    ON_3dPoint p;
    if (!curve.GetCV(a, p)) return;
    const int overlap = GetCurveSeamOverlap(&curve);
    ON_3dPoint target = p + delta;
    if (flags.normal)
        target = ProjectPointToLine(target, p, GetCurveNormalAtCV(*reference, a, pick_direction));
    else
        ApplyCVLocks(flags, p, target);
    PlaceCV(curve, a, target, blend, law, overlap, n);
}

void MoveCurveCVTangent(ON_NurbsCurve& curve, int a, int s, bool blend, int law, const ON_3dVector& delta) {
    const int n = curve.CVCount();
    if (a < 0 || a > n - 1 || s < 0 || s > n - 2) return;
    ON_3dPoint p;
    if (!curve.GetCV(a, p)) return;
    const int overlap = GetCurveSeamOverlap(&curve);
    const ON_3dPoint target = ProjectPointToLine(p + delta, p, Leg(curve, s));
    PlaceCV(curve, a, target, blend, law, overlap, n);
}

void MoveCurveSegmentCVs(ON_NurbsCurve& curve, const ON_NurbsCurve* reference, int s, bool blend, int law,
                         const KAM_CVEditConstraints& flags, const ON_3dVector& delta,
                         const ON_3dVector& pick_direction, int n) {
    // The leg needs CV s + 1 as well.
    if (!reference || s < 0 || s > n - 2 || s + 1 >= curve.CVCount()) return;
    const bool closed = curve.IsClosed();
    const int overlap = GetCurveSeamOverlap(&curve);
    const bool constrained = flags.tangent || flags.normal;
    const ON_3dVector direction = flags.tangent  ? Leg(curve, s)
                                  : flags.normal ? GetCurveSegmentNormal(*reference, s, pick_direction)
                                                 : ON_3dVector(0, 0, 0);
    ON_3dVector moved = delta;
    for (int k = s; k <= s + 1; ++k) {
        ON_3dPoint p;
        if (!curve.GetCV(k, p)) continue;
        ON_3dPoint target = p + delta;
        if (constrained)
            target = ProjectPointToLine(target, p, direction);
        else
            ApplyCVLocks(flags, p, target);
        SetCurveCVWeighted(curve, k, target);
        SyncCurveSeamCVs(curve, s < n / 2, overlap);
        if (constrained) moved = target - p;
    }
    if (!blend) return;
    for (int i = 0; i < curve.CVCount(); ++i) {
        if (i == s || i == s + 1) continue;
        ON_3dPoint p;
        if (!curve.GetCV(i, p)) continue;
        ON_3dPoint target = p + moved * ComputeBlendWeight(law, closed, overlap, s, i, n);
        if (!flags.normal) ApplyCVLocks(flags, p, target);
        SetCurveCVWeighted(curve, i, target);
    }
    SyncCurveSeamCVs(curve, s < n / 2, overlap);
}

void MoveAllCurveCVs(ON_NurbsCurve& curve, const ON_NurbsCurve* reference, int a, const KAM_CVEditConstraints& flags,
                     const ON_3dVector& delta, const ON_3dVector& pick_direction) {
    const int n = curve.CVCount();
    if (a < 0 || a >= n) return;
    ON_3dPoint pa;
    if (!curve.GetCV(a, pa)) return;
    if (flags.normal) {
        if (!reference) return;
        const ON_3dVector na = GetCurveNormalAtCV(*reference, a, pick_direction);
        const double m = SignedDistanceAlong(pa, ProjectPointToLine(pa + delta, pa, na), na);
        for (int i = 0; i < n; ++i) {
            ON_3dPoint p;
            if (curve.GetCV(i, p))
                SetCurveCVWeighted(curve, i, p + GetCurveNormalAtCV(*reference, i, pick_direction) * m);
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        ON_3dPoint p;
        if (!curve.GetCV(i, p)) continue;
        ON_3dPoint target = p + delta;
        ApplyCVLocks(flags, p, target);
        SetCurveCVWeighted(curve, i, target);
    }
}

bool ExtrapolateCurveEnd(ON_NurbsCurve& curve, bool at_start, const ON_3dPoint& target) {
    ON_NurbsCurve wide(curve);
    if (!wide.IsValid()) return false;
    if (wide.Degree() < 2 && !wide.IncreaseDegree(2)) return false;
    const ON_Interval d = curve.Domain();
    const double reach = kExtrapolationReach * std::abs(d[1] - d[0]);
    double t = 0;
    if (!wide.Extend(ON_Interval(d[0] - reach, d[1] + reach)) || !wide.GetClosestPoint(target, &t)) return true;
    const double mid = d.Mid();
    ON_Interval next = d;
    if (t <= mid && at_start)
        next = ON_Interval(t, d[1]);
    else if (t > mid && !at_start)
        next = ON_Interval(d[0], t);
    if (!next.IsInterval() || next == d) return true;
    // Trim shortens; a domain reaching beyond the old one is first reached by extending the end span.
    if (next.Min() < d.Min() || next.Max() > d.Max()) (void)curve.Extend(next);  // Trim below finishes the job
    (void)curve.Trim(next);  // an interval inside the (extended) domain: the host trims it
    return true;
}

ON_3dVector ConstrainNudgeDirection(const ON_3dVector& v, const ON_3dVector& reference,
                                    const KAM_CVEditConstraints& flags, ON_3dVector& out) {
    if (!flags.lockX && !flags.lockY && !flags.lockZ && !flags.normal && !flags.tangent) {
        out = v;
        return out;
    }
    out = ON_3dVector(0, 0, 0);
    if (v.Length() < kPointTolerance) return out;
    if (!flags.lockX) out.x = v.x;
    if (!flags.lockY) out.y = v.y;
    if (!flags.lockZ) out.z = v.z;
    if (flags.normal) {
        out = reference;
        ON_3dVector uv = v, ur = reference;
        if (uv.Unitize() && ur.Unitize() && uv * ur < 0.0) out = reference * -1.0;
    }
    return out;
}
