// Surface-surface closest points, the deviation searches and the sample grid index they seed on.
#include "kernel/queries/surface_surface_queries.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/numeric_functions.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/closest_points_between_curves.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/queries/curve_surface_queries.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/queries/surface_refinement_util.h"

namespace {

constexpr KAM_Point2d kUnset2d{KAM_UNSET_VALUE, KAM_UNSET_VALUE};
// The deviation searches keep feet whose gap is within 18 degrees of the normal, either way.
constexpr double kNormalCone = 0.1 * KAM_PI;
// Half the width, in normalized parameter, of the window a mapped seed is refined in.
constexpr double kMappedWindow = 0.05;
// The sampling of ClosestPointsBetweenSurfaces.
constexpr int kClosestSamples = 30;

struct Outputs {
    KAM_Point3d* pointA;
    KAM_Point3d* pointB;
    KAM_Point2d* uvA;
    KAM_Point2d* uvB;
    double Write(const KAM_Point3d& pa, const KAM_Point3d& pb, const KAM_Point2d& a, const KAM_Point2d& b,
                 double d) const {
        if (pointA) *pointA = pa;
        if (pointB) *pointB = pb;
        if (uvA) *uvA = a;
        if (uvB) *uvB = b;
        return d;
    }
    double Unset() const { return Write(KAM_UNSET_POINT, KAM_UNSET_POINT, kUnset2d, kUnset2d, KAM_UNSET_VALUE); }
};

bool Valid(const KAM_Surface_ptr& s) { return s && s->IsValid(); }

// Surface points and derivatives at one parameter pair.
struct Frame {
    KAM_Point3d s, su, sv, suu, suv, svv;
    bool Evaluate1(const KAM_Surface& surface, double u, double v) {
        return surface.Ev1Der(u, v, s, su, sv, 0, 0) && s.IsSet();
    }
    bool Evaluate2(const KAM_Surface& surface, double u, double v) {
        return surface.Ev2Der(u, v, s, su, sv, suu, suv, svv, 0, 0) && s.IsSet();
    }
    double Gram() const {
        const double a = su.SquaredLength(), b = DotProduct3d(su, sv), c = sv.SquaredLength();
        return a * c - b * b;
    }
    // The dual vectors of the tangent basis, for a positive Gram determinant g.
    void Duals(double g, KAM_Point3d& du, KAM_Point3d& dv) const {
        const double a = su.SquaredLength(), b = DotProduct3d(su, sv), c = sv.SquaredLength();
        du = (su * c - sv * b) * (1.0 / g);
        dv = (sv * a - su * b) * (1.0 / g);
    }
};

// The projection of a seed point onto the other surface, within a copy of its box.
struct Projection {
    KAM_Point3d foot = KAM_UNSET_POINT;
    KAM_Point2d uv = kUnset2d;
    double distance = KAM_UNSET_VALUE;
    int flags[2] = {-1, -1};
};

Projection Project(const KAM_Point3d& p, const KAM_Surface_ptr& s, double u, double v, const KAM_Interval box[2]) {
    Projection r;
    KAM_Interval b[2] = {box[0], box[1]};
    RefineClosestPointOnSurface(p, s, u, v, b, r.foot, &r.uv, &r.distance, r.flags);
    return r;
}

bool Usable(const Projection& r) { return r.foot.IsSet() && KAM_IsNumber(r.distance); }

bool Settle(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b, double ua, double va, double ub, double vb,
            KAM_Interval boxA[2], KAM_Interval boxB[2]) {
    return kam_refine::SettleBox(a, ua, va, boxA) && kam_refine::SettleBox(b, ub, vb, boxB);
}

bool Clamped(const KAM_Interval& box, double& t, double step, double tolerance) {
    const double before = t;
    t += step;
    box.Clamp(t);
    return std::fabs(t - before) > tolerance;
}

}  // namespace

double RefineSurfaceSurfaceClosestPoints(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b, double ua, double va,
                                         double ub, double vb, KAM_Interval boxA[2], KAM_Interval boxB[2],
                                         KAM_Point3d* pointA, KAM_Point3d* pointB, KAM_Point2d* uvA, KAM_Point2d* uvB) {
    const Outputs out{pointA, pointB, uvA, uvB};
    if (!Valid(a) || !Valid(b) || !Settle(a, b, ua, va, ub, vb, boxA, boxB)) return out.Unset();
    Frame fa, fb;
    if (!fa.Evaluate1(*a, ua, va) || !fb.Evaluate1(*b, ub, vb)) return out.Unset();
    const KAM_Point3d seedA = fa.s, seedB = fb.s;
    const KAM_Point2d seedUvA{ua, va}, seedUvB{ub, vb};
    const Projection onB = Project(seedA, b, ub, vb, boxB), onA = Project(seedB, a, ua, va, boxA);
    const double dA = Usable(onB) ? onB.distance : -1.0, dB = Usable(onA) ? onA.distance : -1.0;
    const double tua = KAM_QUERY_PARAMETER_FRACTION * boxA[0].Length(),
                 tva = KAM_QUERY_PARAMETER_FRACTION * boxA[1].Length();
    const double tub = KAM_QUERY_PARAMETER_FRACTION * boxB[0].Length(),
                 tvb = KAM_QUERY_PARAMETER_FRACTION * boxB[1].Length();
    for (int step = 0; step < KAM_QUERY_MAX_STEPS; ++step) {
        const double ga = fa.Gram(), gb = fb.Gram();
        const KAM_Point3d na = CrossProduct3d(fa.su, fa.sv), nb = CrossProduct3d(fb.su, fb.sv);
        const double nn = DotProduct3d(na, nb);
        if (!(ga > 0) || !(gb > 0) || !(std::fabs(nn) > 0)) break;
        const KAM_Point3d d = fb.s - fa.s;
        const KAM_Point3d carriedA = d - nb * (DotProduct3d(na, d) / nn);
        const KAM_Point3d carriedB = d - na * (DotProduct3d(nb, d) / nn);
        KAM_Point3d au, av, bu, bv;
        fa.Duals(ga, au, av);
        fb.Duals(gb, bu, bv);
        bool moved = Clamped(boxA[0], ua, 0.5 * DotProduct3d(au, carriedA), tua);
        moved = Clamped(boxA[1], va, 0.5 * DotProduct3d(av, carriedA), tva) || moved;
        moved = Clamped(boxB[0], ub, -0.5 * DotProduct3d(bu, carriedB), tub) || moved;
        moved = Clamped(boxB[1], vb, -0.5 * DotProduct3d(bv, carriedB), tvb) || moved;
        const KAM_Point3d oldA = fa.s, oldB = fb.s;
        if (!fa.Evaluate1(*a, ua, va) || !fb.Evaluate1(*b, ub, vb)) return out.Unset();
        if (Distance3d(oldA, fa.s) <= KAM_QUERY_POINT_TOLERANCE && Distance3d(oldB, fb.s) <= KAM_QUERY_POINT_TOLERANCE)
            break;
        if (!moved) break;
    }
    const double l = Distance3d(fa.s, fb.s);
    if (dA > l && dA >= dB) return out.Write(seedA, onB.foot, seedUvA, onB.uv, dA);
    if (dB > l && dB >= dA) return out.Write(onA.foot, seedB, onA.uv, seedUvB, dB);
    return out.Write(fa.s, fb.s, KAM_Point2d{ua, va}, KAM_Point2d{ub, vb}, l);
}

namespace {

// A 2 x 2 Newton block of one surface (sign +1 for surface A, -1 for surface B) when its determinant
// is positive, else the Gram entries; det receives the determinant of the Newton block.
void Block(const Frame& f, const KAM_Point3d& d, double sign, double h[3], double& det) {
    h[0] = f.su.SquaredLength() - sign * DotProduct3d(d, f.suu);
    h[1] = DotProduct3d(f.su, f.sv) - sign * DotProduct3d(d, f.suv);
    h[2] = f.sv.SquaredLength() - sign * DotProduct3d(d, f.svv);
    det = h[0] * h[2] - h[1] * h[1];
    if (!(det > 0)) {
        h[0] = f.su.SquaredLength();
        h[1] = DotProduct3d(f.su, f.sv);
        h[2] = f.sv.SquaredLength();
    }
}

// The halved step of one surface alone; false when neither its Newton block nor its Gram matrix
// is positive.
bool HalfStep(const Frame& f, const KAM_Point3d& d, double sign, double& du, double& dv) {
    double h[3], det;
    Block(f, d, sign, h, det);
    if (det > 0) {
        du = sign * 0.5 * DotProduct3d(f.su * h[2] - f.sv * h[1], d) / det;
        dv = sign * 0.5 * DotProduct3d(f.sv * h[0] - f.su * h[1], d) / det;
        return true;
    }
    const double g = f.Gram();
    if (!(g > 0)) return false;
    KAM_Point3d a, b;
    f.Duals(g, a, b);
    du = sign * 0.5 * DotProduct3d(a, d);
    dv = sign * 0.5 * DotProduct3d(b, d);
    return true;
}

struct Pair {
    KAM_Point3d pa, pb;
    double ua, va, ub, vb, d;
};

// The side continuation of the closest pair: candidates along the iso-curves of the box sides the
// pair lies on, each kept only when strictly nearer.
void ContinueAlongSides(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b, const KAM_Interval boxA[2],
                        const KAM_Interval boxB[2], Pair& best) {
    const int sa[2] = {DomainEndFlag(boxA[0], best.ua), DomainEndFlag(boxA[1], best.va)};
    const int sb[2] = {DomainEndFlag(boxB[0], best.ub), DomainEndFlag(boxB[1], best.vb)};
    // 0 interior, 1 on a u side, 2 on a v side, 3 corner.
    auto state = [](const int s[2]) {
        const bool u = s[0] != KAM_NOT_DOMAIN_END, v = s[1] != KAM_NOT_DOMAIN_END;
        return u && v ? 3 : (u ? 1 : (v ? 2 : 0));
    };
    const int stA = state(sa), stB = state(sb);
    auto iso = [](const KAM_Surface_ptr& s, int fixed, double value) {
        return KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(fixed, value, s));
    };
    auto keep = [&best](const Pair& c) {
        if (c.pa.IsSet() && c.pb.IsSet() && KAM_IsNumber(c.d) && c.d < best.d) best = c;
    };
    // The free parameter of an iso-curve of direction fixed (0 fixes u, so v runs).
    auto freeOf = [](int fixed, double u, double v) { return fixed == 0 ? v : u; };
    // The candidate along the iso-curve of the second surface's side, against the first surface's
    // interior (state 0) or its corner point (state 3); the mirrored case swaps the pair's roles.
    auto alongSecond = [&](const KAM_Surface_ptr& first, const KAM_Interval firstBox[2], int firstState,
                           const KAM_Surface_ptr& second, const KAM_Interval secondBox[2], int secondState,
                           const Pair& p) {
        const int fixed = secondState == 1 ? 0 : 1;
        const KAM_CurveOnSurface_ptr curve = iso(second, fixed, fixed == 0 ? p.ub : p.vb);
        KAM_Interval window = secondBox[1 - fixed];
        Pair c = p;
        double t = KAM_UNSET_VALUE;
        if (firstState == 0) {
            KAM_Interval box[2] = {firstBox[0], firstBox[1]};
            KAM_Point2d uv = kUnset2d;
            c.d = RefineCurveSurfaceClosestPoints2(curve, first, freeOf(fixed, p.ub, p.vb), p.ua, p.va, window, box,
                                                   &c.pb, &c.pa, &t, &uv);
            c.ua = uv.x, c.va = uv.y;
        } else {
            RefineClosestPointOnCurve(p.pa, *curve, freeOf(fixed, p.ub, p.vb), window, c.pb, &t, &c.d, nullptr);
        }
        (fixed == 0 ? c.vb : c.ub) = t;
        return c;
    };
    auto swapped = [](const Pair& p) { return Pair{p.pb, p.pa, p.ub, p.vb, p.ua, p.va, p.d}; };
    const bool sideA = stA == 1 || stA == 2, sideB = stB == 1 || stB == 2;
    if (sideB && (stA == 0 || stA == 3)) {
        keep(alongSecond(a, boxA, stA, b, boxB, stB, best));
    } else if (sideA && (stB == 0 || stB == 3)) {
        keep(swapped(alongSecond(b, boxB, stB, a, boxA, stA, swapped(best))));
    } else if (sideA && sideB) {
        const int fa = stA == 1 ? 0 : 1, fb = stB == 1 ? 0 : 1;
        const KAM_CurveOnSurface_ptr ca = iso(a, fa, fa == 0 ? best.ua : best.va);
        const KAM_CurveOnSurface_ptr cb = iso(b, fb, fb == 0 ? best.ub : best.vb);
        KAM_Interval wa = boxA[1 - fa], wb = boxB[1 - fb];
        Pair c = best;
        double ta = KAM_UNSET_VALUE, tb = KAM_UNSET_VALUE;
        c.d = RefineClosestPairOnCurves3d(*ca, *cb, freeOf(fa, best.ua, best.va), freeOf(fb, best.ub, best.vb), wa, wb,
                                          &c.pa, &c.pb, &ta, &tb);
        (fa == 0 ? c.va : c.ua) = ta;
        (fb == 0 ? c.vb : c.ub) = tb;
        keep(c);
    }
}

// The Newton steps are full steps clamped into the boxes and may circle a minimum they do not reach;
// alternating projections from the chosen pair never lengthen it and settle it onto a local minimum.
void Polish(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b, const KAM_Interval boxA[2], const KAM_Interval boxB[2],
            Pair& best) {
    for (int step = 0; step < 4 * KAM_QUERY_MAX_STEPS; ++step) {
        const Projection onB = Project(best.pa, b, best.ub, best.vb, boxB);
        if (!Usable(onB)) return;
        const Projection onA = Project(onB.foot, a, best.ua, best.va, boxA);
        if (!Usable(onA) || !(onA.distance < best.d)) return;
        const double gain = best.d - onA.distance;
        best = Pair{onA.foot, onB.foot, onA.uv.x, onA.uv.y, onB.uv.x, onB.uv.y, onA.distance};
        if (gain <= KAM_ZERO_TOLERANCE * KAM_QUERY_POINT_TOLERANCE) return;
    }
}

}  // namespace

double RefineClosestPointsBetweenSurfaces(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b, double ua, double va,
                                          double ub, double vb, KAM_Interval boxA[2], KAM_Interval boxB[2],
                                          KAM_Point3d* pointA, KAM_Point3d* pointB, KAM_Point2d* uvA,
                                          KAM_Point2d* uvB) {
    const Outputs out{pointA, pointB, uvA, uvB};
    if (!Valid(a) || !Valid(b) || !Settle(a, b, ua, va, ub, vb, boxA, boxB)) return out.Unset();
    Frame fa, fb;
    if (!fa.Evaluate2(*a, ua, va) || !fb.Evaluate2(*b, ub, vb)) return out.Unset();
    const KAM_Point3d seedA = fa.s, seedB = fb.s;
    const double ua0 = ua, va0 = va, ub0 = ub, vb0 = vb;
    const Projection onB = Project(seedA, b, ub, vb, boxB), onA = Project(seedB, a, ua, va, boxA);
    const double dA = Usable(onB) ? onB.distance : KAM_UNSET_VALUE;
    const double dB = Usable(onA) ? onA.distance : KAM_UNSET_VALUE;
    const double tol[4] = {
        KAM_QUERY_PARAMETER_FRACTION * boxA[0].Length(), KAM_QUERY_PARAMETER_FRACTION * boxA[1].Length(),
        KAM_QUERY_PARAMETER_FRACTION * boxB[0].Length(), KAM_QUERY_PARAMETER_FRACTION * boxB[1].Length()};
    KAM_Matrix<double> h(4, 4), rhs(4, 1), x(4, 1);
    for (int step = 0; step < KAM_QUERY_MAX_STEPS; ++step) {
        const KAM_Point3d d = fb.s - fa.s;
        double ha[3], hb[3], detA, detB;
        Block(fa, d, 1.0, ha, detA);
        Block(fb, d, -1.0, hb, detB);
        h(0, 0) = ha[0], h(0, 1) = ha[1], h(1, 0) = ha[1], h(1, 1) = ha[2];
        h(2, 2) = hb[0], h(2, 3) = hb[1], h(3, 2) = hb[1], h(3, 3) = hb[2];
        h(0, 2) = h(2, 0) = -DotProduct3d(fa.su, fb.su);
        h(0, 3) = h(3, 0) = -DotProduct3d(fa.su, fb.sv);
        h(1, 2) = h(2, 1) = -DotProduct3d(fa.sv, fb.su);
        h(1, 3) = h(3, 1) = -DotProduct3d(fa.sv, fb.sv);
        rhs(0, 0) = DotProduct3d(fa.su, d);
        rhs(1, 0) = DotProduct3d(fa.sv, d);
        rhs(2, 0) = -DotProduct3d(fb.su, d);
        rhs(3, 0) = -DotProduct3d(fb.sv, d);
        double steps[4] = {0, 0, 0, 0};
        bool last = false;
        if (h.SolveLeastSquares(rhs, x)) {
            for (int k = 0; k < 4; ++k) steps[k] = x(k, 0);
        } else {
            last = !HalfStep(fa, d, 1.0, steps[0], steps[1]);
            last = !HalfStep(fb, d, -1.0, steps[2], steps[3]) || last;
        }
        bool moved = Clamped(boxA[0], ua, steps[0], tol[0]);
        moved = Clamped(boxA[1], va, steps[1], tol[1]) || moved;
        moved = Clamped(boxB[0], ub, steps[2], tol[2]) || moved;
        moved = Clamped(boxB[1], vb, steps[3], tol[3]) || moved;
        const KAM_Point3d oldA = fa.s, oldB = fb.s;
        if (!fa.Evaluate2(*a, ua, va) || !fb.Evaluate2(*b, ub, vb)) return out.Unset();
        if (last) break;
        if (Distance3d(oldA, fa.s) <= KAM_QUERY_POINT_TOLERANCE && Distance3d(oldB, fb.s) <= KAM_QUERY_POINT_TOLERANCE)
            break;
        if (!moved) break;
    }
    Pair best{fa.s, fb.s, ua, va, ub, vb, Distance3d(fa.s, fb.s)};
    const double w = best.d;
    if (KAM_IsSet(dA) && w > dA && (!KAM_IsSet(dB) || dB >= dA))
        best = Pair{seedA, onB.foot, ua0, va0, onB.uv.x, onB.uv.y, dA};
    else if (KAM_IsSet(dB) && w > dB && (!KAM_IsSet(dA) || dA >= dB))
        best = Pair{onA.foot, seedB, onA.uv.x, onA.uv.y, ub0, vb0, dB};
    ContinueAlongSides(a, b, boxA, boxB, best);
    Polish(a, b, boxA, boxB, best);
    return out.Write(best.pa, best.pb, KAM_Point2d{best.ua, best.va}, KAM_Point2d{best.ub, best.vb}, best.d);
}

double ClosestPointsBetweenSurfaces(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b, KAM_Point3d* pointA,
                                    KAM_Point3d* pointB) {
    const Outputs out{pointA, pointB, nullptr, nullptr};
    if (!Valid(a) || !Valid(b)) return out.Unset();
    KAM_Array<double> usA, vsA, usB, vsB;
    KAM_Matrix<KAM_Point3d> gridA, gridB;
    SampleSurface(a, usA, vsA, gridA, nullptr, nullptr, kClosestSamples, kClosestSamples, 0, 0, 0, 0);
    SampleSurface(b, usB, vsB, gridB, nullptr, nullptr, kClosestSamples, kClosestSamples, 0, 0, 0, 0);
    if (gridA.Rows() < 1 || gridA.Columns() < 1 || gridB.Rows() < 1 || gridB.Columns() < 1 ||
        gridA.Rows() != usA.GetCount() || gridA.Columns() != vsA.GetCount() || gridB.Rows() != usB.GetCount() ||
        gridB.Columns() != vsB.GetCount())
        return out.Unset();
    double bound = Distance3d(gridA(0, 0), gridB(0, 0)) + 1.0;
    double seed[4] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    KAM_Interval boxA[2], boxB[2];
    // Pass one seeds A at its grid points and B at grid positions; pass two the other way round.
    for (int pass = 0; pass < 2; ++pass) {
        const KAM_Matrix<KAM_Point3d>& from = pass == 0 ? gridA : gridB;
        const KAM_Matrix<KAM_Point3d>& to = pass == 0 ? gridB : gridA;
        const KAM_Array<double>& fu = pass == 0 ? usA : usB;
        const KAM_Array<double>& fv = pass == 0 ? vsA : vsB;
        const KAM_Array<double>& tu = pass == 0 ? usB : usA;
        const KAM_Array<double>& tv = pass == 0 ? vsB : vsA;
        KAM_SampleGridIndex index(to);
        for (int i = 0; i < from.Rows(); ++i)
            for (int j = 0; j < from.Columns(); ++j) {
                KAM_Point3d q;
                double position[2], d = KAM_UNSET_VALUE;
                index.ClosestPoint(from(i, j), q, position, &d);
                if (!(d < bound)) continue;
                double* own = pass == 0 ? seed : seed + 2;
                double* other = pass == 0 ? seed + 2 : seed;
                KAM_Interval* ownBox = pass == 0 ? boxA : boxB;
                KAM_Interval* otherBox = pass == 0 ? boxB : boxA;
                own[0] = fu[i], own[1] = fv[j];
                other[0] = ParameterAtSamplePosition(tu, position[0]);
                other[1] = ParameterAtSamplePosition(tv, position[1]);
                ownBox[0] = ParameterWindowAtSampleIndex(fu, i);
                ownBox[1] = ParameterWindowAtSampleIndex(fv, j);
                otherBox[0] = ParameterWindowAtSample(tu, position[0], 1);
                otherBox[1] = ParameterWindowAtSample(tv, position[1], 1);
                bound = d;
            }
    }
    return RefineClosestPointsBetweenSurfaces(a, b, seed[0], seed[1], seed[2], seed[3], boxA, boxB, pointA, pointB,
                                              nullptr, nullptr);
}

namespace {

bool GridMatches(const KAM_Matrix<KAM_Point3d>& grid, const KAM_Array<double>& us, const KAM_Array<double>& vs) {
    return grid.Rows() > 0 && grid.Columns() > 0 && grid.Rows() == us.GetCount() && grid.Columns() == vs.GetCount();
}

// A recorded seed pair of a deviation search, with its boxes.
struct Seed {
    double g = -1.0;
    double ua = KAM_UNSET_VALUE, va = KAM_UNSET_VALUE, ub = KAM_UNSET_VALUE, vb = KAM_UNSET_VALUE;
    KAM_Interval boxA[2], boxB[2];
    bool found = false;
};

}  // namespace

double MaxDeviationBetweenSurfaceGrids(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b, const KAM_Array<double>& usA,
                                       const KAM_Array<double>& vsA, const KAM_Array<double>& usB,
                                       const KAM_Array<double>& vsB, const KAM_Matrix<KAM_Point3d>& gridA,
                                       const KAM_Matrix<KAM_Point3d>& gridB, KAM_Point3d* pointA, KAM_Point3d* pointB,
                                       KAM_Point2d* uvA, KAM_Point2d* uvB) {
    const Outputs out{pointA, pointB, uvA, uvB};
    if (!Valid(a) || !Valid(b) || !GridMatches(gridA, usA, vsA) || !GridMatches(gridB, usB, vsB)) return out.Unset();
    Seed seed;
    for (int pass = 0; pass < 2; ++pass) {
        const KAM_Matrix<KAM_Point3d>& from = pass == 0 ? gridA : gridB;
        const KAM_Matrix<KAM_Point3d>& to = pass == 0 ? gridB : gridA;
        const KAM_Surface_ptr& target = pass == 0 ? b : a;
        const KAM_Array<double>& fu = pass == 0 ? usA : usB;
        const KAM_Array<double>& fv = pass == 0 ? vsA : vsB;
        const KAM_Array<double>& tu = pass == 0 ? usB : usA;
        const KAM_Array<double>& tv = pass == 0 ? vsB : vsA;
        KAM_SampleGridIndex index(to);
        for (int i = 0; i < from.Rows(); ++i)
            for (int j = 0; j < from.Columns(); ++j) {
                const KAM_Point3d& x = from(i, j);
                KAM_Point3d q;
                double position[2], gd = KAM_UNSET_VALUE;
                index.ClosestPoint(x, q, position, &gd);
                // Every point is projected, not only those whose grid distance beats the gap so
                // far: the grid's chords can pass nearer than the surface, and a point screened out
                // by them would be missing from the largest gap.
                if (!KAM_IsNumber(gd)) continue;
                if (position[0] == 0 || position[0] == to.Rows() - 1 || position[1] == 0 ||
                    position[1] == to.Columns() - 1)
                    continue;
                KAM_Interval box[2] = {ParameterWindowAtSample(tu, position[0], 2),
                                       ParameterWindowAtSample(tv, position[1], 2)};
                const double su = ParameterAtSamplePosition(tu, position[0]);
                const double sv = ParameterAtSamplePosition(tv, position[1]);
                const Projection r = Project(x, target, su, sv, box);
                if (!Usable(r) || !(r.distance > seed.g)) continue;
                KAM_Point3d s, du, dv;
                if (!target->Ev1Der(r.uv.x, r.uv.y, s, du, dv, 0, 0)) continue;
                const KAM_Point3d n = CrossProduct3d(du, dv), gap = x - r.foot;
                if (!(n.SquaredLength() > KAM_ZERO_TOLERANCE) || !(gap.SquaredLength() > KAM_ZERO_TOLERANCE)) continue;
                const double angle = AngleBetween3d(n, gap);
                if (!(angle <= kNormalCone || angle >= KAM_PI - kNormalCone)) continue;
                seed.g = r.distance;
                seed.found = true;
                const KAM_Interval ownBox[2] = {ParameterWindowAtSampleIndex(fu, i),
                                                ParameterWindowAtSampleIndex(fv, j)};
                if (pass == 0) {
                    seed.ua = fu[i], seed.va = fv[j], seed.ub = r.uv.x, seed.vb = r.uv.y;
                    seed.boxA[0] = ownBox[0], seed.boxA[1] = ownBox[1], seed.boxB[0] = box[0], seed.boxB[1] = box[1];
                } else {
                    seed.ub = fu[i], seed.vb = fv[j], seed.ua = r.uv.x, seed.va = r.uv.y;
                    seed.boxB[0] = ownBox[0], seed.boxB[1] = ownBox[1], seed.boxA[0] = box[0], seed.boxA[1] = box[1];
                }
            }
    }
    if (!seed.found) {
        auto mid = [](const KAM_Array<double>& p) { return 0.5 * (p[0] + p[p.GetCount() - 1]); };
        seed.ua = mid(usA), seed.va = mid(vsA), seed.ub = mid(usB), seed.vb = mid(vsB);
        seed.boxA[0] = seed.boxA[1] = seed.boxB[0] = seed.boxB[1] = KAM_Interval();
    }
    return RefineSurfaceSurfaceClosestPoints(a, b, seed.ua, seed.va, seed.ub, seed.vb, seed.boxA, seed.boxB, pointA,
                                             pointB, uvA, uvB);
}

namespace {

// The first-to-last range of a parameter list and the normalized position of t in it (0 for a list
// whose ends are equal, so that every parameter maps to its start).
struct Range {
    double first = 0, last = 0;
    explicit Range(const KAM_Array<double>& p) : first(p[0]), last(p[p.GetCount() - 1]) {}
    double Normalize(double t) const {
        if (t == first || last == first) return 0.0;
        if (t == last) return 1.0;
        return (t - first) / (last - first);
    }
    double Map(double s) const { return s == 1.0 ? last : first + s * (last - first); }
    KAM_Interval Window(double s) const {
        return KAM_Interval(Map(std::max(0.0, s - kMappedWindow)), Map(std::min(1.0, s + kMappedWindow)));
    }
};

// One projection of a mapped search: grid point x of the surface "from" at (fu, fv), projected onto
// "to" from the mapped seed within the mapped window; recorded when it is the largest so far and its
// foot lies on no side of the domain.
void MappedProjection(const KAM_Point3d& x, const KAM_Surface_ptr& to, const Range ranges[4], double fu, double fv,
                      bool fromA, Seed& seed) {
    const Range& ou = ranges[0];
    const Range& ov = ranges[1];
    const Range& tu = ranges[2];
    const Range& tv = ranges[3];
    const double su = ou.Normalize(fu), sv = ov.Normalize(fv);
    const KAM_Interval box[2] = {tu.Window(su), tv.Window(sv)};
    const Projection r = Project(x, to, tu.Map(su), tv.Map(sv), box);
    if (!Usable(r) || !(r.distance > seed.g) || r.flags[0] != -1 || r.flags[1] != -1) return;
    seed.g = r.distance;
    seed.found = true;
    if (fromA)
        seed.ua = fu, seed.va = fv, seed.ub = r.uv.x, seed.vb = r.uv.y;
    else
        seed.ub = fu, seed.vb = fv, seed.ua = r.uv.x, seed.va = r.uv.y;
}

double RefineMapped(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b, const Range& uA, const Range& vA,
                    const Range& uB, const Range& vB, Seed& seed, const Outputs& out) {
    // No qualifying projection leaves no seed to refine from.
    if (!seed.found) return out.Unset();
    seed.boxA[0] = uA.Window(uA.Normalize(seed.ua));
    seed.boxA[1] = vA.Window(vA.Normalize(seed.va));
    seed.boxB[0] = uB.Window(uB.Normalize(seed.ub));
    seed.boxB[1] = vB.Window(vB.Normalize(seed.vb));
    return RefineSurfaceSurfaceClosestPoints(a, b, seed.ua, seed.va, seed.ub, seed.vb, seed.boxA, seed.boxB, out.pointA,
                                             out.pointB, out.uvA, out.uvB);
}

bool FiniteList(const KAM_Array<double>& p) {
    for (int i = 0; i < p.GetCount(); ++i)
        if (!KAM_IsNumber(p[i])) return false;
    return p.GetCount() > 0;
}

}  // namespace

double MaxDeviationBetweenSurfacesByDomainMap(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b,
                                              const KAM_Array<double>& usA, const KAM_Array<double>& vsA,
                                              const KAM_Array<double>& usB, const KAM_Array<double>& vsB,
                                              const KAM_Matrix<KAM_Point3d>& gridA,
                                              const KAM_Matrix<KAM_Point3d>& gridB, KAM_Point3d* pointA,
                                              KAM_Point3d* pointB, KAM_Point2d* uvA, KAM_Point2d* uvB) {
    const Outputs out{pointA, pointB, uvA, uvB};
    if (!Valid(a) || !Valid(b) || !GridMatches(gridA, usA, vsA) || !GridMatches(gridB, usB, vsB) || !FiniteList(usA) ||
        !FiniteList(vsA) || !FiniteList(usB) || !FiniteList(vsB))
        return out.Unset();
    const Range uA(usA), vA(vsA), uB(usB), vB(vsB);
    const Range toB[4] = {uA, vA, uB, vB}, toA[4] = {uB, vB, uA, vA};
    Seed seed;
    for (int i = 0; i < gridA.Rows(); ++i)
        for (int k = 0; k < gridA.Columns(); ++k) MappedProjection(gridA(i, k), b, toB, usA[i], vsA[k], true, seed);
    for (int i = 0; i < gridB.Rows(); ++i)
        for (int k = 0; k < gridB.Columns(); ++k) MappedProjection(gridB(i, k), a, toA, usB[i], vsB[k], false, seed);
    return RefineMapped(a, b, uA, vA, uB, vB, seed, out);
}

double MaxDeviationBetweenSurfacesOnCommonParameters(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b,
                                                     const KAM_Array<double>& us, const KAM_Array<double>& vs,
                                                     const KAM_Matrix<KAM_Point3d>& gridA,
                                                     const KAM_Matrix<KAM_Point3d>& gridB, KAM_Point3d* pointA,
                                                     KAM_Point3d* pointB, KAM_Point2d* uvA, KAM_Point2d* uvB) {
    const Outputs out{pointA, pointB, uvA, uvB};
    if (!Valid(a) || !Valid(b) || !FiniteList(us) || !FiniteList(vs)) return out.Unset();
    const Range u(us), v(vs);
    const Range ranges[4] = {u, v, u, v};
    const bool withA = GridMatches(gridA, us, vs), withB = GridMatches(gridB, us, vs);
    Seed seed;
    for (int i = 0; i < us.GetCount(); ++i)
        for (int j = 0; j < vs.GetCount(); ++j) {
            if (withA) MappedProjection(gridA(i, j), b, ranges, us[i], vs[j], true, seed);
            if (withB) MappedProjection(gridB(i, j), a, ranges, us[i], vs[j], false, seed);
        }
    return RefineMapped(a, b, u, v, u, v, seed, out);
}

// Sample grid index

namespace {

// The squared distance below which ClosestPointOnSampleGrid takes two grid points for one (a seam).
constexpr double kCoincidentSquared = KAM_ZERO_TOLERANCE;
// Bucket coordinates stay within this many cells of the grid's box.
constexpr int64_t kCoordinateLimit = int64_t(1) << 20;

bool LinesCoincide(const KAM_Matrix<KAM_Point3d>& g, bool rows, int a, int b) {
    const int n = rows ? g.Columns() : g.Rows();
    for (int k = 0; k < n; ++k) {
        const KAM_Point3d& p = rows ? g(a, k) : g(k, a);
        const KAM_Point3d& q = rows ? g(b, k) : g(k, b);
        if (!((p - q).SquaredLength() <= kCoincidentSquared)) return false;
    }
    return true;
}

}  // namespace

KAM_SampleGridIndex::KAM_SampleGridIndex(const KAM_Matrix<KAM_Point3d>& grid) : m_grid(grid) {
    const int rows = grid.Rows(), columns = grid.Columns();
    // Small grids, strips and seams: the scan is as fast or its seam rules apply.
    if (rows < 4 || columns < 4 || LinesCoincide(grid, true, 0, rows - 1) || LinesCoincide(grid, false, 0, columns - 1))
        return;
    double high[3] = {-1e300, -1e300, -1e300};
    m_low[0] = m_low[1] = m_low[2] = 1e300;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const KAM_Point3d& p = grid(i, j);
            const double c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                if (!KAM_IsNumber(c[k])) return;
                m_low[k] = std::min(m_low[k], c[k]);
                high[k] = std::max(high[k], c[k]);
            }
        }
    double e[3] = {high[0] - m_low[0], high[1] - m_low[1], high[2] - m_low[2]};
    std::sort(e, e + 3);
    const double n = double(rows) * columns;
    // About one sample a bucket whether the samples fill a volume, a sheet or a line.
    m_cell = std::max({std::cbrt(e[0] * e[1] * e[2] / n), std::sqrt(e[1] * e[2] / n), e[2] / n});
    if (!(m_cell > 0) || !std::isfinite(m_cell)) return;
    for (int k = 0; k < 3; ++k) m_dims[k] = std::min(kCoordinateLimit, int64_t((high[k] - m_low[k]) / m_cell) + 1);
    m_buckets.reserve(size_t(n));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const KAM_Point3d& p = grid(i, j);
            const int64_t x = CellCoordinate(p.x, 0), y = CellCoordinate(p.y, 1), z = CellCoordinate(p.z, 2);
            m_buckets.emplace_back(uint64_t((x * m_dims[1] + y) * m_dims[2] + z), i * columns + j);
        }
    std::sort(m_buckets.begin(), m_buckets.end());
    m_scan = false;
}

int64_t KAM_SampleGridIndex::CellCoordinate(double x, int axis) const {
    const double c = std::floor((x - m_low[axis]) / m_cell);
    return int64_t(std::clamp(c, 0.0, double(m_dims[axis] - 1)));
}

// The first grid point in row order of those nearest to p, found ring by ring of buckets around p's
// bucket until no bucket outside the rings can hold a nearer point.
int KAM_SampleGridIndex::NearestSample(const KAM_Point3d& p) const {
    const double c[3] = {p.x, p.y, p.z};
    int64_t centre[3];
    for (int k = 0; k < 3; ++k) centre[k] = CellCoordinate(c[k], k);
    double best = 1e300;
    int bestIndex = -1;
    const int columns = m_grid.Columns();
    // A point far inside an empty stretch of the box would visit many empty buckets: past one
    // bucket per sample the plain scan is cheaper.
    size_t visits = 0;
    auto scan = [&]() {
        const int n = m_grid.Rows() * columns;
        int nearest = 0;
        double least = (p - m_grid(0, 0)).SquaredLength();
        for (int index = 1; index < n; ++index) {
            const double d = (p - m_grid(index / columns, index % columns)).SquaredLength();
            if (d < least) least = d, nearest = index;
        }
        return nearest;
    };
    auto visit = [&](int64_t x, int64_t y, int64_t z) {
        ++visits;
        const uint64_t key = uint64_t((x * m_dims[1] + y) * m_dims[2] + z);
        auto it = std::lower_bound(m_buckets.begin(), m_buckets.end(), std::make_pair(key, -1));
        for (; it != m_buckets.end() && it->first == key; ++it) {
            const int index = it->second;
            const double d = (p - m_grid(index / columns, index % columns)).SquaredLength();
            if (d < best || (d == best && index < bestIndex)) best = d, bestIndex = index;
        }
    };
    for (int64_t r = 0;; ++r) {
        int64_t lo[3], hi[3];
        for (int k = 0; k < 3; ++k) lo[k] = centre[k] - r, hi[k] = centre[k] + r;
        for (int64_t x = std::max<int64_t>(lo[0], 0); x <= std::min(hi[0], m_dims[0] - 1); ++x)
            for (int64_t y = std::max<int64_t>(lo[1], 0); y <= std::min(hi[1], m_dims[1] - 1); ++y) {
                const bool shellXY = x == lo[0] || x == hi[0] || y == lo[1] || y == hi[1];
                for (int64_t z = std::max<int64_t>(lo[2], 0); z <= std::min(hi[2], m_dims[2] - 1); ++z)
                    if (shellXY || z == lo[2] || z == hi[2])
                        visit(x, y, z);
                    else
                        z = hi[2] - 1;
            }
        if (visits > m_buckets.size()) return scan();
        // Every bucket not yet visited lies beyond one face of the block: below lo or above hi in
        // some axis; the nearest such face bounds the distance of any point not yet seen.
        double bound = 1e300;
        bool rest = false;
        for (int k = 0; k < 3; ++k) {
            if (lo[k] > 0) {
                rest = true;
                bound = std::min(bound, std::max(0.0, c[k] - (m_low[k] + double(lo[k]) * m_cell)));
            }
            if (hi[k] < m_dims[k] - 1) {
                rest = true;
                bound = std::min(bound, std::max(0.0, (m_low[k] + double(hi[k] + 1) * m_cell) - c[k]));
            }
        }
        if (!rest || (bestIndex >= 0 && best < bound * bound)) return bestIndex;
    }
}

void KAM_SampleGridIndex::ClosestPoint(const KAM_Point3d& p, KAM_Point3d& q, double position[2], double* distance) {
    const int rows = m_grid.Rows(), columns = m_grid.Columns();
    const bool finite = KAM_IsNumber(p.x) && KAM_IsNumber(p.y) && KAM_IsNumber(p.z);
    const int nearest = m_scan || !finite ? -1 : NearestSample(p);
    if (nearest < 0) {
        ClosestPointOnSampleGrid(p, m_grid, q, position, distance);
        return;
    }
    // The cells around the nearest sample are those ClosestPointOnSampleGrid searches.
    const int r = nearest / columns, c = nearest % columns;
    const int r0 = std::max(r - 1, 0), r1 = std::min(r + 1, rows - 1);
    const int c0 = std::max(c - 1, 0), c1 = std::min(c + 1, columns - 1);
    if (!m_window.SetSize(r1 - r0 + 1, c1 - c0 + 1)) {
        ClosestPointOnSampleGrid(p, m_grid, q, position, distance);
        return;
    }
    for (int i = r0; i <= r1; ++i)
        for (int j = c0; j <= c1; ++j) m_window(i - r0, j - c0) = m_grid(i, j);
    // A window whose ends coincide would be searched as closed; the whole grid is not.
    if ((m_window.Rows() > 2 && LinesCoincide(m_window, true, 0, m_window.Rows() - 1)) ||
        (m_window.Columns() > 2 && LinesCoincide(m_window, false, 0, m_window.Columns() - 1))) {
        ClosestPointOnSampleGrid(p, m_grid, q, position, distance);
        return;
    }
    double local[2] = {0, 0};
    ClosestPointOnSampleGrid(p, m_window, q, local, distance);
    if (position) position[0] = r0 + local[0], position[1] = c0 + local[1];
}
