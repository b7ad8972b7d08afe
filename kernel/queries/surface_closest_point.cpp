// Closest points on surfaces, extended surfaces and faces; KAM_SurfaceSampleCache.
#include "kernel/queries/surface_closest_point.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/base/curve_on_surface.h"
#include "kernel/base/face.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/newton.h"
#include "kernel/base/numeric_functions.h"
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
    if (flags) flags[0] = flags[1] = KAM_NOT_DOMAIN_END;
}

const KAM_NurbsSurface* AsNurbs(const KAM_Surface& s) {
    return KAM_KindCast<KAM_NurbsSurface>(&s);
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
    Frame frame;
    if (!Evaluate(surface, u, v, box, frame)) {
        WriteUnset(q, uv, distance, flags);
        return;
    }
    kam_newton::Refine2d(
        box[0], box[1], KAM_QUERY_MAX_STEPS, KAM_QUERY_POINT_TOLERANCE, tu, tv, u, v, frame,
        [&](double atU, double atV, const Frame& at, double& nextU, double& nextV) {
            const KAM_Point3d toTarget = p - at.s;
            // The first fundamental form and its determinant.
            const double metricUU = DotProduct3d(at.su, at.su), metricUV = DotProduct3d(at.su, at.sv),
                         metricVV = DotProduct3d(at.sv, at.sv);
            const double metricDet = metricUU * metricVV - metricUV * metricUV;
            // The Hessian of half the squared distance and its determinant.
            const double huu = metricUU - DotProduct3d(toTarget, at.suu), huv = metricUV - DotProduct3d(toTarget, at.suv),
                         hvv = metricVV - DotProduct3d(toTarget, at.svv);
            const double hessianDet = huu * hvv - huv * huv;
            const double toTargetU = DotProduct3d(toTarget, at.su), toTargetV = DotProduct3d(toTarget, at.sv);
            // The Gauss-Newton and the Newton steps, each times its matrix's determinant.
            const double gaussNewtonU = toTargetU * metricVV - toTargetV * metricUV,
                         gaussNewtonV = toTargetV * metricUU - toTargetU * metricUV;
            const double newtonU = toTargetU * hvv - toTargetV * huv, newtonV = toTargetV * huu - toTargetU * huv;
            if (hessianDet > 0.0 && metricDet > 0.0) {
                nextU = atU + kam_newton::GuardedNewtonStep(gaussNewtonU, newtonU, hessianDet, metricDet);
                nextV = atV + kam_newton::GuardedNewtonStep(gaussNewtonV, newtonV, hessianDet, metricDet);
            } else if (hessianDet <= 0.0 && metricDet > 0.0) {
                nextU = atU + gaussNewtonU / metricDet;
                nextV = atV + gaussNewtonV / metricDet;
            }
            return kam_newton::Proposal::kStep;
        },
        [&](double nextU, double nextV, Frame& to) { return Evaluate(surface, nextU, nextV, box, to); },
        [](const Frame& from, const Frame& to) { return (to.s - from.s).Length(); });
    q = frame.s;
    if (uv) *uv = KAM_Point2d{u, v};
    if (distance) *distance = (p - frame.s).Length();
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
    struct Iterate {
        KAM_Point3d s, st, stt;
    } at;
    if (!eval(t, at.s, at.st, at.stt)) return;
    kam_newton::Refine1d(
        window, KAM_QUERY_MAX_STEPS, KAM_QUERY_POINT_TOLERANCE, tolerance, t, at,
        [&](double x, const Iterate& it, double& next) {
            const KAM_Point3d fromTarget = it.s - p;
            const double gradient = DotProduct3d(fromTarget, it.st);
            const double speedSquared = it.st.SquaredLength();
            const double hess = speedSquared + DotProduct3d(fromTarget, it.stt);
            if (hess > 0.0)
                next = x - gradient / hess;
            else if (speedSquared > 0.0)
                next = x - gradient / speedSquared;
            return kam_newton::Proposal::kStep;
        },
        [&](double x, Iterate& it) { return eval(x, it.s, it.st, it.stt); },
        [](const Iterate& from, const Iterate& to) { return (to.s - from.s).Length(); });
    const KAM_Point3d s = at.s;
    q = s;
    result = t;
    distance = (p - s).Length();
}

bool SurfaceUsable(const KAM_Surface_ptr& surface) { return surface && surface->IsValid(); }

}  // namespace

// Sample cache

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

// Queries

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
    if (!SurfaceUsable(surface) || !FinitePoint(p) || !KAM_IsNumber(u) || !KAM_IsNumber(v)) {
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
    if (!q.IsSet() || (flags[0] == KAM_NOT_DOMAIN_END && flags[1] == KAM_NOT_DOMAIN_END)) {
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
    const int k = ClassifyPointsInFace(face, foot, onBoundary, KAM_FACE_POINT_DEFAULT_TOLERANCE);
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
