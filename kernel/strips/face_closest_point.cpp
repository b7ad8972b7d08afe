// Closest points on trimmed faces; KAM_FaceSampleCache.
#include "kernel/strips/face_closest_point.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/winding_number.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/queries/stored_key.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_classification.h"
#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"

namespace {

// Samples of a loop curve that seed its closest point: at least 60, four per span.
constexpr int kLoopMinimumSamples = 60;
constexpr int kLoopSamplesPerSpan = 4;

void WriteUnset(KAM_Point3d& q, KAM_Point2d* uv, double* distance) {
    q = KAM_Point3d{KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    if (uv) *uv = KAM_Point2d{KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    if (distance) *distance = KAM_UNSET_VALUE;
}

}  // namespace

// Face sample cache

struct KAM_FaceSampleCache::Loop {
    // The loop's polygon, which classification tests against, and the loop as one curve: its NURBS
    // form, or the polygon when a trim has none.
    KAM_PolylineCurve2d polygon;
    bool hasPolygon = false;
    bool sampled = false;
    KAM_Curve2d_ptr curve;
    std::unique_ptr<KAM_CurveOnSurface> onSurface;
    // Samples of the curve and their points on the surface (unset where evaluation failed).
    KAM_Array<double> params;
    std::vector<KAM_Point3d> points;
};

namespace {

// The loop's polygon as classification builds it.
bool LoopPolygon(const KAM_FaceLoop& loop, KAM_PolylineCurve2d& polygon) { return loop.ToPolyline(polygon, nullptr); }

// The loop as one curve of the parameter plane: its NURBS form, or its polygon when a trim has none,
// so that a foot point outside the face is not the answer while the loop has a shape.
KAM_Curve2d_ptr LoopCurve(const KAM_FaceLoop& loop, const KAM_PolylineCurve2d* polygon) {
    KAM_Curve2d_ptr curve(loop.ToNurbsCurve());
    if (curve) return curve;
    KAM_PolylineCurve2d_ptr copy = KAM_PolylineCurve2d_ptr::Adopt(new KAM_PolylineCurve2d());
    if (polygon) {
        *copy = *polygon;
    } else if (!LoopPolygon(loop, *copy)) {
        return KAM_Curve2d_ptr();
    }
    return copy;
}

// The samples of a loop's curve that seed its closest point, and their points on the surface.
bool SampleLoop(const KAM_CurveOnSurface& onSurface, const KAM_Curve2d_ptr& curve, KAM_Array<double>& params,
                std::vector<KAM_Point3d>& points) {
    KAM_ObjectArray<KAM_Point2d> uvs;
    SampleCurve2d(curve, params, uvs, kLoopMinimumSamples, kLoopSamplesPerSpan, 0);
    const int n = params.GetCount();
    points.clear();
    if (n < 2) return false;
    points.reserve(size_t(n));
    for (int i = 0; i < n; ++i) points.push_back(onSurface.PointAt(params[i], i + 1 < n ? 1 : 0));
    return true;
}

// Everything that decides a plane curve's shape, laid out flat; false for kinds not described.
bool DescribeCurve(const KAM_Curve2d* curve, std::vector<double>& out) {
    if (!curve) {
        out.push_back(0);
        return true;
    }
    if (const KAM_NurbsCurve2d* nurbs = KAM_KindCast<KAM_NurbsCurve2d>(curve)) {
        out.push_back(1.0);
        kam_query::AppendEngineKey(nurbs->Engine(), out);
        return true;
    }
    if (const KAM_PolylineCurve2d* polyline = KAM_KindCast<KAM_PolylineCurve2d>(curve)) {
        const KAM_ObjectArray<KAM_Point2d>& points = polyline->Polyline().Points();
        const KAM_Array<double>& parameters = polyline->Parameters();
        out.insert(out.end(), {2.0, double(points.GetCount()), double(parameters.GetCount())});
        for (const KAM_Point2d& q : points) out.insert(out.end(), {q.x, q.y});
        out.insert(out.end(), parameters.begin(), parameters.end());
        return true;
    }
    return false;
}

// Everything that decides the face's loops, laid out flat; false when a trim is not described.
bool DescribeLoops(const KAM_Face& face, std::vector<double>& out) {
    out.clear();
    out.push_back(face.LoopCount());
    for (int k = 0; k < face.LoopCount(); ++k) {
        const KAM_FaceLoop_ptr loop = face.Loop(k);
        if (!loop) {
            out.push_back(-1);
            continue;
        }
        out.push_back(loop->Trims().GetCount());
        for (const KAM_FaceTrim_ptr& trim : loop->Trims()) {
            if (!trim) return false;
            out.insert(out.end(), {trim->IsReversed() ? 1.0 : 0.0, trim->Interval().t0, trim->Interval().t1});
            if (!DescribeCurve(trim->BaseCurve().Get(), out) || !DescribeCurve(trim->TrimmedCurve().Get(), out) ||
                !DescribeCurve(trim->CachedPolyline(), out))
                return false;
        }
    }
    return true;
}

}  // namespace

KAM_FaceSampleCache::KAM_FaceSampleCache() = default;
KAM_FaceSampleCache::~KAM_FaceSampleCache() = default;

void KAM_FaceSampleCache::Clear() {
    m_surface.Clear();
    m_surfaceSampled = nullptr;
    m_reusable = false;
    m_data.clear();
    m_loops.clear();
}

void KAM_FaceSampleCache::Update(const KAM_Face& face) {
    const bool described = DescribeLoops(face, m_scratch);
    const bool same = m_reusable && described && m_surfaceSampled == face.Surface().Get() &&
                      m_generation == m_surface.Generation() && m_scratch == m_data;
    if (!same) {
        m_reusable = described;
        m_data.swap(m_scratch);
        m_surfaceSampled = face.Surface().Get();
        m_generation = m_surface.Generation();
        m_loops.clear();
        m_loops.resize(size_t(std::max(face.LoopCount(), 0)));
    }
}

const KAM_FaceSampleCache::Loop* KAM_FaceSampleCache::LoopData(const KAM_Face& face, int k, bool withSamples) {
    if (k < 0 || k >= int(m_loops.size())) return nullptr;
    std::unique_ptr<Loop>& slot = m_loops[size_t(k)];
    const KAM_FaceLoop_ptr loop = slot && (slot->sampled || !withSamples) ? KAM_FaceLoop_ptr() : face.Loop(k);
    if (!slot) {
        slot = std::make_unique<Loop>();
        if (loop) slot->hasPolygon = LoopPolygon(*loop, slot->polygon);
    }
    if (withSamples && !slot->sampled) {
        slot->sampled = true;
        if (loop) slot->curve = LoopCurve(*loop, slot->hasPolygon ? &slot->polygon : nullptr);
        if (slot->curve) {
            slot->onSurface =
                std::make_unique<KAM_CurveOnSurface>(slot->curve, LoopCarrierSurface(face.Surface()), false, false);
            if (!slot->onSurface->IsValid() || !SampleLoop(*slot->onSurface, slot->curve, slot->params, slot->points))
                slot->onSurface.reset();
        }
    }
    return slot.get();
}

namespace {

// The face's classification of a foot point (ClassifyPointsInFace) from the cached loop polygons.
int ClassifyWithPolygons(const KAM_Face& face, const KAM_Point2d& point, KAM_FaceSampleCache& cache) {
    const KAM_Surface_ptr surface = face.Surface();
    const double tol = FacePointTolerance(KAM_FACE_POINT_DEFAULT_TOLERANCE);
    const KAM_Interval du = surface->Domain(0), dv = surface->Domain(1);
    if (!KAM_IsNumber(point.x) || !KAM_IsNumber(point.y) || point.x < du.Min() - tol || point.x > du.Max() + tol ||
        point.y < dv.Min() - tol || point.y > dv.Max() + tol)
        return 0;
    auto test = [&](int k) {
        const KAM_FaceSampleCache::Loop* loop = cache.LoopData(face, k, false);
        return loop && loop->hasPolygon ? ClassifyPointInPolygon2d(loop->polygon, point, tol)
                                        : KAM_WINDING_TOO_FEW_POINTS;
    };
    const int outer = test(0);
    if (outer == KAM_WINDING_TOO_FEW_POINTS) return KAM_FACE_POINT_UNCLASSIFIED;
    if (outer == KAM_WINDING_ON_BOUNDARY) return -1;
    if (outer == 0) return 0;
    for (int j = 1; j < face.LoopCount(); ++j) {
        const int r = test(j);
        if (r == KAM_WINDING_TOO_FEW_POINTS) return KAM_FACE_POINT_UNCLASSIFIED;
        if (r == KAM_WINDING_ON_BOUNDARY) return -(j + 1);
        if (r != 0) return j;
    }
    return -1;
}

// Newton steps on the distance from p within the window: the refinement stops once its point moves
// by less than the point tolerance, which leaves the distance long by up to its square.
void PolishOnLoop(const KAM_Point3d& p, const KAM_CurveOnSurface& loop, const KAM_Interval& window, KAM_Point3d& q,
                  double& t, double& distance) {
    if (!KAM_IsSet(t) || !KAM_IsSet(distance)) return;
    for (int step = 0; step < 4; ++step) {
        KAM_Point3d c, c1, c2;
        if (!loop.Ev2Der(t, c, c1, c2, 0)) return;
        const KAM_Point3d r = c - p;
        const double h = c1.SquaredLength() + DotProduct3d(r, c2);
        if (!(h > 0.0)) return;
        double next = t - DotProduct3d(r, c1) / h;
        window.Clamp(next);
        if (!std::isfinite(next) || next == t) return;
        const KAM_Point3d cn = loop.PointAt(next, 0);
        if (!cn.IsSet()) return;
        const double dn = Distance3d(cn, p);
        if (!(dn < distance)) return;
        t = next, q = cn, distance = dn;
    }
}

// The nearest point of a loop carried onto the surface, from its samples: every sample at least as
// near as both its neighbours seeds a refinement within one sample step on either side, and the
// nearest result wins.
bool ClosestPointOnLoop(const KAM_Point3d& p, const KAM_CurveOnSurface& loop, const KAM_Array<double>& params,
                        const std::vector<KAM_Point3d>& points, KAM_Point3d& q, double& t, double& distance) {
    const int n = params.GetCount();
    if (n < 2 || int(points.size()) != n) return false;
    auto at = [&](int i) { return points[size_t(i)].IsSet() ? Distance3d(points[size_t(i)], p) : KAM_UNSET_VALUE; };
    bool found = false;
    auto keep = [&](const KAM_Point3d& qi, double ti, double di) {
        if (!qi.IsSet() || !KAM_IsSet(ti) || !KAM_IsSet(di) || (found && di >= distance)) return;
        q = qi;
        t = ti;
        distance = di;
        found = true;
    };
    double previous = KAM_UNSET_VALUE, here = at(0);
    for (int i = 0; i < n; ++i) {
        const double next = i + 1 < n ? at(i + 1) : KAM_UNSET_VALUE;
        const double di = here;
        const bool skip = !KAM_IsSet(di) || (i > 0 && di > previous) || (i + 1 < n && di > next);
        previous = here;
        here = next;
        if (skip) continue;
        // The sample itself stands when the loop has a corner there; each neighbouring step is
        // refined on its own, so that no iterate crosses such a corner.
        keep(points[size_t(i)], params[i], di);
        for (int side = -1; side <= 1; side += 2) {
            const int j = i + side;
            if (j < 0 || j >= n) continue;
            KAM_Interval window(std::min(params[i], params[j]), std::max(params[i], params[j]));
            KAM_Point3d qi;
            double ti = KAM_UNSET_VALUE, di2 = KAM_UNSET_VALUE;
            RefineClosestPointOnCurve(p, loop, params[i], window, qi, &ti, &di2, nullptr);
            PolishOnLoop(p, loop, window, qi, ti, di2);
            keep(qi, ti, di2);
        }
    }
    return found;
}

}  // namespace

void ClosestPointOnFace(const KAM_Point3d& p, const KAM_Face& face, KAM_Point3d& q, KAM_Point2d* uv, double* distance,
                        KAM_FaceSampleCache* cache) {
    WriteUnset(q, uv, distance);
    const KAM_Surface_ptr surface = face.Surface();
    if (!face.IsValid() || !surface) return;
    KAM_FaceSampleCache local;
    KAM_FaceSampleCache& samples = cache ? *cache : local;
    KAM_Point2d foot;
    double d = KAM_UNSET_VALUE;
    ClosestPointOnSurface(p, surface, q, &foot, &d, nullptr, &samples.SurfaceSamples());
    if (uv) *uv = foot;
    if (distance) *distance = d;
    if (!q.IsSet() || (face.HasNaturalBoundary() && face.LoopCount() == 1)) return;

    samples.Update(face);
    const int k = ClassifyWithPolygons(face, foot, samples);
    if (k < 0) return;
    const KAM_FaceSampleCache::Loop* loop = samples.LoopData(face, k, true);
    if (!loop || !loop->onSurface) return;
    KAM_Point3d loopPoint;
    double t = KAM_UNSET_VALUE, loopDistance = KAM_UNSET_VALUE;
    if (!ClosestPointOnLoop(p, *loop->onSurface, loop->params, loop->points, loopPoint, t, loopDistance)) return;
    q = loopPoint;
    if (uv) *uv = loop->curve->PointAt(t, 0);
    if (distance) *distance = loopDistance;
}
