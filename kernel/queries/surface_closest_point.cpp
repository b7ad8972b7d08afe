#include "kernel/queries/surface_closest_point.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/base/curve_on_surface.h"
#include "kernel/base/face.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/queries/surface_refinement_util.h"
#include "kernel/strips/face_classification.h"

namespace {

constexpr int kGridSamples = 30;
// Foot points are tested against the face's loops with the default point-test tolerance.
constexpr double kFaceFootTolerance = 1e-5;
// Samples of a loop curve that seed its closest point: at least 60, four per span.
constexpr int kLoopMinimumSamples = 60;
constexpr int kLoopSamplesPerSpan = 4;
// How far beyond a side the extension reaches, relative to the seed's distance from it.
constexpr double kExtensionReach = 1.2;

const KAM_Point3d kUnsetPoint{KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};

void WriteUnset(KAM_Point3d& q, KAM_Point2d* uv, double* distance, int flags[2]) {
    q = kUnsetPoint;
    if (uv) *uv = KAM_Point2d{KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    if (distance) *distance = KAM_UNSET_VALUE;
    if (flags) flags[0] = flags[1] = -1;
}

const KAM_NurbsSurface* AsNurbs(const KAM_Surface& s) {
    return s.IsKindOf("KAM_NurbsSurface") ? static_cast<const KAM_NurbsSurface*>(&s) : nullptr;
}

bool FinitePoint(const KAM_Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

struct Frame {
    KAM_Point3d s, su, sv, suu, suv, svv;
};

bool Evaluate(const KAM_Surface& surface, double u, double v, const KAM_Interval box[2], Frame& f) {
    return surface.Ev2Der(u, v, f.s, f.su, f.sv, f.suu, f.suv, f.svv, WindowSide(box[0], u), WindowSide(box[1], v));
}

// The refinement on a settled box.
void Refine(const KAM_Point3d& p, const KAM_Surface& surface, double u, double v, KAM_Interval box[2], KAM_Point3d& q,
            KAM_Point2d* uv, double* distance, int flags[2]) {
    const double tu = KAM_QUERY_PARAMETER_FRACTION * box[0].Length();
    const double tv = KAM_QUERY_PARAMETER_FRACTION * box[1].Length();
    Frame f;
    if (!Evaluate(surface, u, v, box, f)) {
        WriteUnset(q, uv, distance, flags);
        return;
    }
    for (int step = 0; step < KAM_QUERY_MAX_STEPS; ++step) {
        const KAM_Point3d d = p - f.s;
        const double l = DotProduct3d(f.su, f.su), o = DotProduct3d(f.su, f.sv), n = DotProduct3d(f.sv, f.sv);
        const double r = l * n - o * o;
        const double huu = l - DotProduct3d(d, f.suu), huv = o - DotProduct3d(d, f.suv),
                     hvv = n - DotProduct3d(d, f.svv);
        const double h = huu * hvv - huv * huv;
        const double a = DotProduct3d(d, f.su), b = DotProduct3d(d, f.sv);
        const double gu = a * n - b * o, gv = b * l - a * o;
        const double nu = a * hvv - b * huv, nv = b * huu - a * huv;
        double nextU = u, nextV = v;
        if (h > 0.0 && r > 0.0) {
            // Newton where it agrees with Gauss-Newton in sign and is not more than twice as long.
            auto choose = [&](double g, double m) {
                return m * g > 0.0 && std::fabs(g) * h > std::fabs(m) * r * 0.5 ? m / h : g / r;
            };
            nextU = u + choose(gu, nu);
            nextV = v + choose(gv, nv);
        } else if (h <= 0.0 && r > 0.0) {
            nextU = u + gu / r;
            nextV = v + gv / r;
        }
        box[0].Clamp(nextU);
        box[1].Clamp(nextV);
        Frame g;
        if (!std::isfinite(nextU) || !std::isfinite(nextV) || !Evaluate(surface, nextU, nextV, box, g)) break;
        const double moved = (g.s - f.s).Length();
        const double du = std::fabs(nextU - u), dv = std::fabs(nextV - v);
        u = nextU, v = nextV, f = g;
        if (moved <= KAM_QUERY_POINT_TOLERANCE || (du <= tu && dv <= tv)) break;
    }
    q = f.s;
    if (uv) *uv = KAM_Point2d{u, v};
    if (distance) *distance = (p - f.s).Length();
    if (flags) {
        flags[0] = DomainEndFlag(surface.Domain(0), u);
        flags[1] = DomainEndFlag(surface.Domain(1), v);
    }
}

// Newton steps along the side where the parameter of direction `fixed` is held at w: the closest
// point on that boundary curve, within the smooth span of the free direction.
void RefineAlongSide(const KAM_Point3d& p, const KAM_Surface_ptr& surface, int fixed, double w, double t,
                     KAM_Point3d& q, double& result, double& distance) {
    const int free = 1 - fixed;
    KAM_Interval box[2];
    if (fixed == 0)
        SurfaceSpanAtParameter(surface, w, t, box);
    else
        SurfaceSpanAtParameter(surface, t, w, box);
    const KAM_Interval window = box[free];
    if (!WindowHolds(window, t)) return;
    // The fixed parameter lies on a domain end: evaluate it from inside the domain.
    const int fixedSide = w <= surface->Domain(fixed).Min() ? 1 : 0;
    const double tolerance = KAM_QUERY_PARAMETER_FRACTION * window.Length();
    auto eval = [&](double x, KAM_Point3d& s, KAM_Point3d& st, KAM_Point3d& stt) {
        KAM_Point3d su, sv, suu, suv, svv;
        const int side = WindowSide(window, x);
        const bool ok = fixed == 0 ? surface->Ev2Der(w, x, s, su, sv, suu, suv, svv, fixedSide, side)
                                   : surface->Ev2Der(x, w, s, su, sv, suu, suv, svv, side, fixedSide);
        st = fixed == 0 ? sv : su;
        stt = fixed == 0 ? svv : suu;
        return ok;
    };
    KAM_Point3d s, st, stt;
    if (!eval(t, s, st, stt)) return;
    for (int step = 0; step < KAM_QUERY_MAX_STEPS; ++step) {
        const KAM_Point3d d = s - p;
        const double g = DotProduct3d(d, st);
        const double k = st.SquaredLength();
        const double hess = k + DotProduct3d(d, stt);
        double next = t;
        if (hess > 0.0)
            next = t - g / hess;
        else if (k > 0.0)
            next = t - g / k;
        window.Clamp(next);
        KAM_Point3d ns, nst, nstt;
        if (!std::isfinite(next) || !eval(next, ns, nst, nstt)) break;
        const double moved = (ns - s).Length();
        const double dt = std::fabs(next - t);
        t = next, s = ns, st = nst, stt = nstt;
        if (moved <= KAM_QUERY_POINT_TOLERANCE || dt <= tolerance) break;
    }
    q = s;
    result = t;
    distance = (p - s).Length();
}

bool SurfaceUsable(const KAM_Surface_ptr& surface) { return surface && surface->IsValid(); }

}  // namespace

// ---- sample cache ----

void KAM_SurfaceSampleCache::Clear() {
    m_surface = KAM_Surface_ptr();
    m_reusable = false;
    m_data.clear();
}

namespace {

// Everything that decides the shape of a NURBS surface, laid out flat for comparison.
void Describe(const KAM_NurbsSurface& s, std::vector<double>& out) {
    out.clear();
    out.push_back(s.Degree(0));
    out.push_back(s.Degree(1));
    out.push_back(s.Count(0));
    out.push_back(s.Count(1));
    out.push_back(s.IsRational() ? 1 : 0);
    out.push_back(s.Stride());
    for (int d = 0; d < 2; ++d) {
        const KAM_Interval domain = s.Domain(d);
        out.push_back(domain.t0);
        out.push_back(domain.t1);
        const KAM_KnotVector& k = s.Knots(d);
        const double* knots = k.Knots();
        if (knots) out.insert(out.end(), knots, knots + k.KnotCount());
    }
    const double* net = s.Net();
    if (net) out.insert(out.end(), net, net + size_t(s.Count(0)) * size_t(s.Count(1)) * size_t(s.Stride()));
}

}  // namespace

bool KAM_SurfaceSampleCache::Matches(const KAM_Surface_ptr& surface) const {
    if (!m_reusable || m_surface.Get() != surface.Get()) return false;
    const KAM_NurbsSurface* nurbs = AsNurbs(*surface);
    if (!nurbs) return false;
    // Compared in place, in the order Describe lays the data out.
    const double* stored = m_data.data();
    const double* end = stored + m_data.size();
    auto same = [&](const double* values, size_t n) {
        if (size_t(end - stored) < n || (n && std::memcmp(values, stored, n * sizeof(double)) != 0)) return false;
        stored += n;
        return true;
    };
    const double head[6] = {double(nurbs->Degree(0)), double(nurbs->Degree(1)), double(nurbs->Count(0)),
                            double(nurbs->Count(1)), nurbs->IsRational() ? 1.0 : 0.0, double(nurbs->Stride())};
    if (!same(head, 6)) return false;
    for (int d = 0; d < 2; ++d) {
        const KAM_Interval domain = nurbs->Domain(d);
        const double ends[2] = {domain.t0, domain.t1};
        if (!same(ends, 2)) return false;
        const KAM_KnotVector& k = nurbs->Knots(d);
        if (k.Knots() && !same(k.Knots(), size_t(k.KnotCount()))) return false;
    }
    const double* net = nurbs->Net();
    if (net && !same(net, size_t(nurbs->Count(0)) * size_t(nurbs->Count(1)) * size_t(nurbs->Stride()))) return false;
    return stored == end;
}

void KAM_SurfaceSampleCache::Remember(const KAM_Surface_ptr& surface) {
    m_surface = surface;
    const KAM_NurbsSurface* nurbs = AsNurbs(*surface);
    m_reusable = nurbs != nullptr;
    if (nurbs) Describe(*nurbs, m_data);
}

bool KAM_SurfaceSampleCache::Update(const KAM_Surface_ptr& surface) {
    if (!SurfaceUsable(surface)) return false;
    if (Matches(surface)) return true;
    m_us.SetCount(0);
    m_vs.SetCount(0);
    (void)m_grid.SetSize(0, 0);  // emptying needs no storage
    SampleSurface(surface, m_us, m_vs, m_grid, nullptr, nullptr, kGridSamples, kGridSamples, 0, 0, 0, 0);
    const bool ok = m_grid.Rows() >= 1 && m_grid.Columns() >= 1 && m_grid.Rows() == m_us.GetCount() &&
                    m_grid.Columns() == m_vs.GetCount();
    if (ok)
        Remember(surface);
    else
        Clear();
    return ok;
}

// ---- queries ----

void RefineClosestPointOnSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, double u, double v,
                                 KAM_Interval box[2], KAM_Point3d& q, KAM_Point2d* uv, double* distance, int flags[2]) {
    if (!SurfaceUsable(surface) || !FinitePoint(p) || !kam_refine::SettleBox(surface, u, v, box)) {
        WriteUnset(q, uv, distance, flags);
        return;
    }
    Refine(p, *surface, u, v, box, q, uv, distance, flags);
}

void ClosestPointOnSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, KAM_Point3d& q, KAM_Point2d* uv,
                           double* distance, int flags[2], KAM_SurfaceSampleCache* cache) {
    WriteUnset(q, uv, distance, flags);
    if (!SurfaceUsable(surface) || !FinitePoint(p)) return;
    KAM_SurfaceSampleCache local;
    KAM_SurfaceSampleCache& samples = cache ? *cache : local;
    if (!samples.Update(surface)) return;
    KAM_Point3d seed;
    double position[2];
    ClosestPointOnSampleGrid(p, samples.Grid(), seed, position, nullptr);
    double u, v;
    KAM_Interval box[2];
    if (!kam_refine::SampleSeed(samples.Us(), position[0], u, box[0]) ||
        !kam_refine::SampleSeed(samples.Vs(), position[1], v, box[1]))
        return;
    int sides[2];
    KAM_Point2d at;
    double d;
    RefineClosestPointOnSurface(p, surface, u, v, box, q, &at, &d, sides);
    if (!q.IsSet()) return;
    // On exactly one side: the nearest point along that side may lie away from the seed's cell.
    if ((sides[0] == -1) != (sides[1] == -1)) {
        const int fixed = sides[0] != -1 ? 0 : 1;
        double& t = fixed == 0 ? at.y : at.x;
        const double w = fixed == 0 ? at.x : at.y;
        RefineAlongSide(p, surface, fixed, w, t, q, t, d);
    }
    if (uv) *uv = at;
    if (distance) *distance = d;
    if (flags) flags[0] = sides[0], flags[1] = sides[1];
}

void RefineClosestPointOnExtendedSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, double u, double v,
                                         KAM_Interval box[2], KAM_Point3d& q, KAM_Point2d* uv) {
    if (!SurfaceUsable(surface) || !FinitePoint(p) || !kam_refine::IsFinite(u) || !kam_refine::IsFinite(v)) {
        WriteUnset(q, uv, nullptr, nullptr);
        return;
    }
    const KAM_Interval domain[2] = {surface->Domain(0), surface->Domain(1)};
    const double seed[2] = {u, v};
    if (domain[0].Includes(u, false) && domain[1].Includes(v, false)) {
        RefineClosestPointOnSurface(p, surface, u, v, box, q, uv, nullptr, nullptr);
        return;
    }
    const KAM_NurbsSurface* nurbs = AsNurbs(*surface);
    if (!nurbs) {
        WriteUnset(q, uv, nullptr, nullptr);
        return;
    }
    KAM_NurbsSurface_ptr extended = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(*nurbs));
    for (int d = 0; d < 2; ++d) {
        const double a = domain[d].Min(), b = domain[d].Max(), s = seed[d];
        KAM_Interval range(a, b);
        if (s < a) {
            range = KAM_Interval(a + kExtensionReach * (s - a), b);
            box[d] = KAM_Interval(range.t0, a);
        } else if (s > b) {
            range = KAM_Interval(a, b + kExtensionReach * (s - b));
            box[d] = KAM_Interval(b, range.t1);
        } else {
            box[d] = range;
            continue;
        }
        if (!extended->Extend(d, range)) {
            WriteUnset(q, uv, nullptr, nullptr);
            return;
        }
    }
    RefineClosestPointOnSurface(p, KAM_Surface_ptr(extended.Get()), u, v, box, q, uv, nullptr, nullptr);
}

void ProjectPointOnSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, KAM_Point3d& q, KAM_Point2d* uv) {
    KAM_Point2d at;
    int flags[2];
    ClosestPointOnSurface(p, surface, q, &at, nullptr, flags);
    if (!q.IsSet() || (flags[0] == -1 && flags[1] == -1)) {
        if (uv) *uv = q.IsSet() ? at : KAM_Point2d{KAM_UNSET_VALUE, KAM_UNSET_VALUE};
        return;
    }
    // First-order step from the boundary foot point into the extension.
    KAM_SurfaceDerivatives record = surface->DerivativesAt(at.x, at.y, 1, 0, 0);
    record.ComputeDualBasis();
    const KAM_Point3d w = p - record.point;
    const double u = at.x + DotProduct3d(record.dualU, w), v = at.y + DotProduct3d(record.dualV, w);
    KAM_Interval box[2];
    RefineClosestPointOnExtendedSurface(p, surface, u, v, box, q, uv);
}

namespace {

// The nearest point of a loop carried onto the surface. The loop's plane curve is sampled and its
// samples lifted onto the surface; every sample at least as near as both its neighbours seeds a
// refinement within one sample step on either side, and the nearest result wins.
bool ClosestPointOnLoop(const KAM_Point3d& p, const KAM_CurveOnSurface& loop, const KAM_Curve2d_ptr& curve,
                        KAM_Point3d& q, double& t, double& distance) {
    KAM_Array<double> params;
    KAM_ObjectArray<KAM_Point2d> uvs;
    SampleCurve2d(curve, params, uvs, kLoopMinimumSamples, kLoopSamplesPerSpan, 0);
    const int n = params.GetCount();
    if (n < 2) return false;
    KAM_Array<double> d(n);
    d.SetCount(n);
    for (int i = 0; i < n; ++i) {
        const KAM_Point3d s = loop.PointAt(params[i], i + 1 < n ? 1 : 0);
        d[i] = s.IsSet() ? Distance3d(s, p) : KAM_UNSET_VALUE;
    }
    bool found = false;
    auto keep = [&](const KAM_Point3d& qi, double ti, double di) {
        if (!qi.IsSet() || !KAM_IsSet(ti) || !KAM_IsSet(di) || (found && di >= distance)) return;
        q = qi;
        t = ti;
        distance = di;
        found = true;
    };
    for (int i = 0; i < n; ++i) {
        if (!KAM_IsSet(d[i]) || (i > 0 && d[i] > d[i - 1]) || (i + 1 < n && d[i] > d[i + 1])) continue;
        // The sample itself stands when the loop has a corner there; each neighbouring step is
        // refined on its own, so that no iterate crosses such a corner.
        keep(loop.PointAt(params[i], i + 1 < n ? 1 : 0), params[i], d[i]);
        for (int side = -1; side <= 1; side += 2) {
            const int j = i + side;
            if (j < 0 || j >= n) continue;
            KAM_Interval window(std::min(params[i], params[j]), std::max(params[i], params[j]));
            KAM_Point3d qi;
            double ti = KAM_UNSET_VALUE, di = KAM_UNSET_VALUE;
            RefineClosestPointOnCurve(p, loop, params[i], window, qi, &ti, &di, nullptr);
            keep(qi, ti, di);
        }
    }
    return found;
}

}  // namespace

void ClosestPointOnFace(const KAM_Point3d& p, const KAM_Face& face, KAM_Point3d& q, KAM_Point2d* uv, double* distance) {
    WriteUnset(q, uv, distance, nullptr);
    const KAM_Surface_ptr surface = face.Surface();
    if (!face.IsValid() || !surface) return;
    KAM_Point2d foot;
    double d = KAM_UNSET_VALUE;
    ClosestPointOnSurface(p, surface, q, &foot, &d, nullptr);
    if (uv) *uv = foot;
    if (distance) *distance = d;
    if (!q.IsSet() || (face.HasNaturalBoundary() && face.LoopCount() == 1)) return;

    unsigned char onBoundary = 0;
    const int k = ClassifyPointsInFace(face, foot, onBoundary, kFaceFootTolerance);
    if (k < 0) return;
    const KAM_FaceLoop_ptr loop = face.Loop(k);
    if (!loop) return;
    // The loop as one curve of the parameter plane: its NURBS form, or its polygon when a trim has
    // none, so that a foot point outside the face is not the answer while the loop has a shape.
    KAM_Curve2d_ptr curve(loop->ToNurbsCurve());
    if (!curve) {
        KAM_PolylineCurve2d_ptr polygon = KAM_PolylineCurve2d_ptr::Adopt(new KAM_PolylineCurve2d());
        if (!loop->ToPolyline(*polygon, nullptr)) return;
        curve = polygon;
    }
    const KAM_CurveOnSurface onSurface(curve, surface, false, false);
    KAM_Point3d loopPoint;
    double t = KAM_UNSET_VALUE, loopDistance = KAM_UNSET_VALUE;
    if (!onSurface.IsValid() || !ClosestPointOnLoop(p, onSurface, curve, loopPoint, t, loopDistance)) return;
    q = loopPoint;
    if (uv) *uv = curve->PointAt(t, 0);
    if (distance) *distance = loopDistance;
}
