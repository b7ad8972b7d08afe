#include "kernel/queries/closest_point_on_surface.h"

#include <cmath>
#include <cstring>

#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/query_conventions.h"

namespace {

// How far beyond the seed an extended surface reaches, as a multiple of the seed's overshoot.
constexpr double kExtensionFactor = 1.2;
constexpr int kGridSamples = 30;

double Norm(const KAM_Point3d& v) { return std::sqrt(v.SquaredLength()); }

void WriteUnset(KAM_Point3d& q, double uv[2], double* distance, int flags[2]) {
    q = KAM_UNSET_POINT;
    if (uv) uv[0] = uv[1] = KAM_UNSET_VALUE;
    if (distance) *distance = KAM_UNSET_VALUE;
    if (flags) flags[0] = flags[1] = -1;
}

// A word-wise mix of doubles and integers (their bit patterns), cheap next to a grid search.
uint64_t MixWord(uint64_t h, uint64_t w) {
    h ^= w + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

uint64_t Mix(uint64_t h, const double* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint64_t w;
        std::memcpy(&w, data + i, sizeof w);
        h = MixWord(h, w);
    }
    return h;
}

uint64_t Fingerprint(const KAM_NurbsSurface& s) {
    uint64_t h = 1469598103934665603ull;
    for (int d = 0; d < 2; ++d) {
        h = MixWord(h, uint64_t(uint32_t(s.Degree(d))) << 32 | uint32_t(s.Count(d)));
        const KAM_KnotVector& k = s.Knots(d);
        if (k.KnotCount() > 0) h = Mix(h, k.KnotPtr(0), size_t(k.KnotCount()));
    }
    h = MixWord(h, s.IsRational() ? 1 : 0);
    if (s.Net()) h = Mix(h, s.Net(), size_t(s.Count(0)) * size_t(s.Count(1)) * size_t(s.Stride()));
    return h;
}

}  // namespace

void RefineClosestPointOnSurface(const KAM_Point3d& p, const KAM_Surface& surface, double u0, double v0,
                                 KAM_Interval box[2], KAM_Point3d& q, double uv[2], double* distance, int flags[2]) {
    if (!surface.IsValid()) return WriteUnset(q, uv, distance, flags);
    if (!WindowHolds(box[0], u0) || !WindowHolds(box[1], v0)) SurfaceSpanAtParameter(surface, u0, v0, box);
    const double lu = box[0].Length(), lv = box[1].Length();
    if (!KAM_IsSet(lu) || !KAM_IsSet(lv) || !KAM_IsSet(u0) || !KAM_IsSet(v0)) return WriteUnset(q, uv, distance, flags);
    const double tolU = KAM_QUERY_PARAMETER_FRACTION * lu, tolV = KAM_QUERY_PARAMETER_FRACTION * lv;
    double u = u0, v = v0;
    KAM_Point3d s, su, sv, suu, suv, svv;
    if (!surface.Ev2Der(u, v, s, su, sv, suu, suv, svv, WindowSide(box[0], u), WindowSide(box[1], v)))
        return WriteUnset(q, uv, distance, flags);
    for (int step = 1; step <= KAM_QUERY_MAX_STEPS; ++step) {
        const KAM_Point3d d = p - s;
        const double L = DotProduct3d(su, su), O = DotProduct3d(su, sv), N = DotProduct3d(sv, sv);
        const double R = L * N - O * O;
        const double huu = L - DotProduct3d(d, suu), huv = O - DotProduct3d(d, suv), hvv = N - DotProduct3d(d, svv);
        const double H = huu * hvv - huv * huv;
        const double A = DotProduct3d(d, su), B = DotProduct3d(d, sv);
        const double gu = A * N - B * O, gv = B * L - A * O;
        const double nu = A * hvv - B * huv, nv = B * huu - A * huv;
        double un = u, vn = v;
        if (H > 0.0 && R > 0.0) {
            un = u + (nu * gu > 0.0 && std::fabs(gu) * H > 0.5 * std::fabs(nu) * R ? nu / H : gu / R);
            vn = v + (nv * gv > 0.0 && std::fabs(gv) * H > 0.5 * std::fabs(nv) * R ? nv / H : gv / R);
        } else if (!(H > 0.0) && R > 0.0) {
            un = u + gu / R, vn = v + gv / R;
        }
        if (un != u) box[0].Clamp(un);
        if (vn != v) box[1].Clamp(vn);
        if (std::isnan(un) || std::isnan(vn)) break;
        KAM_Point3d ns, nsu, nsv, nsuu, nsuv, nsvv;
        if (!surface.Ev2Der(un, vn, ns, nsu, nsv, nsuu, nsuv, nsvv, WindowSide(box[0], un), WindowSide(box[1], vn)))
            break;
        const double moved = Norm(ns - s), du = std::fabs(un - u), dv = std::fabs(vn - v);
        u = un, v = vn, s = ns, su = nsu, sv = nsv, suu = nsuu, suv = nsuv, svv = nsvv;
        if (moved <= KAM_QUERY_POINT_TOLERANCE || (du <= tolU && dv <= tolV)) break;
    }
    q = s;
    if (uv) uv[0] = u, uv[1] = v;
    if (distance) *distance = Norm(p - s);
    if (flags) flags[0] = DomainEndFlag(surface.Domain(0), u), flags[1] = DomainEndFlag(surface.Domain(1), v);
}

void KAM_SurfaceSampleGrid::Invalidate() {
    m_surface = nullptr;
    m_fingerprint = 0;
    m_cacheable = false;
    us.SetCount(0);
    vs.SetCount(0);
    points.SetSize(0, 0);
}

bool KAM_SurfaceSampleGrid::Prepare(const KAM_Surface_ptr& surface) {
    if (!surface) return false;
    const bool nurbs = surface->IsKindOf("KAM_NurbsSurface");
    const uint64_t fingerprint = nurbs ? Fingerprint(static_cast<const KAM_NurbsSurface&>(*surface)) : 0;
    if (m_cacheable && nurbs && m_surface == surface.Get() && m_fingerprint == fingerprint && points.Count() > 0)
        return true;
    us.SetCount(0);
    vs.SetCount(0);
    points.SetSize(0, 0);
    SampleSurface(surface, us, vs, points, nullptr, nullptr, kGridSamples, kGridSamples, 0, 0, 0, 0);
    m_surface = surface.Get();
    m_fingerprint = fingerprint;
    m_cacheable = nurbs;
    return points.Count() > 0 && us.GetCount() == points.Rows() && vs.GetCount() == points.Columns();
}

void ClosestPointOnSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, KAM_Point3d& q, double uv[2],
                           double* distance, int flags[2], KAM_SurfaceSampleGrid* grid) {
    if (!surface || !surface->IsValid()) return WriteUnset(q, uv, distance, flags);
    KAM_SurfaceSampleGrid local;
    KAM_SurfaceSampleGrid& g = grid ? *grid : local;
    if (!g.Prepare(surface)) return WriteUnset(q, uv, distance, flags);
    KAM_Point3d seed;
    double position[2] = {0.0, 0.0};
    ClosestPointOnSampleGrid(p, g.points, seed, position, nullptr);
    const double u0 = ParameterAtSamplePosition(g.us, position[0]), v0 = ParameterAtSamplePosition(g.vs, position[1]);
    KAM_Interval box[2] = {ParameterWindowAtSample(g.us, position[0], 1), ParameterWindowAtSample(g.vs, position[1], 1)};
    double at[2] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE}, d = KAM_UNSET_VALUE;
    int f[2] = {-1, -1};
    RefineClosestPointOnSurface(p, *surface, u0, v0, box, q, at, &d, f);
    // On one side only: the nearest point along that side, wherever the seed's column lay.
    if ((f[0] >= 0) != (f[1] >= 0) && KAM_IsSet(d)) {
        const int side = f[0] >= 0 ? (f[0] == 0 ? 3 : 1) : (f[1] == 0 ? 0 : 2);
        KAM_Curve3d_ptr boundary;
        if (surface->BoundaryCurve(side, boundary) && boundary) {
            KAM_Interval window;
            KAM_Point3d b;
            double t = KAM_UNSET_VALUE, bd = KAM_UNSET_VALUE;
            RefineClosestPointOnCurve(p, *boundary, f[0] >= 0 ? at[1] : at[0], window, b, &t, &bd, nullptr);
            if (KAM_IsSet(t) && b.IsSet()) {
                q = b, d = bd;
                (f[0] >= 0 ? at[1] : at[0]) = t;
            }
        }
    }
    if (uv) uv[0] = at[0], uv[1] = at[1];
    if (distance) *distance = d;
    if (flags) flags[0] = f[0], flags[1] = f[1];
}

void RefineClosestPointOnExtendedSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, double u, double v,
                                         KAM_Interval box[2], KAM_Point3d& q, double uv[2]) {
    if (!surface || !surface->IsValid()) return WriteUnset(q, uv, nullptr, nullptr);
    const KAM_Interval du = surface->Domain(0), dv = surface->Domain(1);
    const bool inside = KAM_IsSet(u) && KAM_IsSet(v) && u >= du.Min() && u <= du.Max() && v >= dv.Min() && v <= dv.Max();
    if (inside) return RefineClosestPointOnSurface(p, *surface, u, v, box, q, uv, nullptr, nullptr);
    if (!surface->IsKindOf("KAM_NurbsSurface") || !KAM_IsSet(u) || !KAM_IsSet(v) || std::isnan(u) || std::isnan(v))
        return WriteUnset(q, uv, nullptr, nullptr);
    KAM_NurbsSurface extended(static_cast<const KAM_NurbsSurface&>(*surface));
    const double seeds[2] = {u, v};
    for (int dir = 0; dir < 2; ++dir) {
        const double a = dir == 0 ? du.Min() : dv.Min(), b = dir == 0 ? du.Max() : dv.Max(), s = seeds[dir];
        KAM_Interval range(a, b);
        box[dir] = range;
        if (s < a) {
            range = KAM_Interval(a + kExtensionFactor * (s - a), b);
            box[dir] = KAM_Interval(range.t0, a);
        } else if (s > b) {
            range = KAM_Interval(a, b + kExtensionFactor * (s - b));
            box[dir] = KAM_Interval(b, range.t1);
        }
        if (range != KAM_Interval(a, b) && !extended.Extend(dir, range)) return WriteUnset(q, uv, nullptr, nullptr);
    }
    RefineClosestPointOnSurface(p, extended, u, v, box, q, uv, nullptr, nullptr);
}

void ProjectPointOnSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, KAM_Point3d& q, double uv[2]) {
    if (!surface || !surface->IsValid()) return WriteUnset(q, uv, nullptr, nullptr);
    double at[2];
    int f[2];
    ClosestPointOnSurface(p, surface, q, at, nullptr, f);
    if (f[0] == -1 && f[1] == -1) {
        if (uv) uv[0] = at[0], uv[1] = at[1];
        return;
    }
    // A first-order step into the extension from the boundary foot.
    KAM_SurfaceDerivatives record = surface->DerivativesAt(at[0], at[1], 1, 0, 0);
    record.ComputeDualBasis();
    const KAM_Point3d w = p - record.point;
    KAM_Interval box[2];
    RefineClosestPointOnExtendedSurface(p, surface, at[0] + DotProduct3d(record.dualU, w),
                                        at[1] + DotProduct3d(record.dualV, w), box, q, uv);
}
