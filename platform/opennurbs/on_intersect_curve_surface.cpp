// Curve–surface intersection (ON_Curve::IntersectSurface and the line form): seeds where the sampled
// curve passes through the surface's seed triangles, refined by Newton on C(t) = S(u, v).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_intersect_util.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_surface.h"

namespace {

using on_intersect::SurfacePatch;

// Samples per span of a curved curve, so that its polyline follows it closely enough to cross the
// same seed triangles.
constexpr int kCurveSamplesPerSpan = 8;
// Seeds are taken a little beyond each triangle and segment, so that the surface's bulge over its
// triangles and the curve's over its chords lose no crossing (in barycentric and segment fractions).
constexpr double kSeedMargin = 0.15;
constexpr int kNewtonIterations = 24;
// Seeds along a segment that lies in a triangle's plane, so that an overlap shows its ends.
constexpr int kAlongsideSeeds = 5;
// Interior samples that decide whether the curve stays on the surface between two events.
constexpr int kOverlapSamples = 5;
constexpr size_t kSegmentsForTree = 16;

struct Hit {
    double t, u, v;
    ON_3dPoint c, s;
    double gap;
};

// Newton on C(t) - S(u, v) = 0, kept inside the domains; false unless it ends within the tolerance.
bool Refine(const ON_Curve& curve, const ON_Interval& cd, const SurfacePatch& patch, double tolerance, Hit& h) {
    double t = h.t, u = h.u, v = h.v;
    double best = INFINITY;
    for (int iter = 0; iter < kNewtonIterations; ++iter) {
        ON_3dPoint c, s;
        ON_3dVector dc, su, sv;
        if (!curve.Ev1Der(t, c, dc) || !patch.Ev1(u, v, s, su, sv)) return false;
        const ON_3dVector f = c - s;
        const double gap = f.Length();
        if (!std::isfinite(gap)) return false;
        if (gap < best) {
            best = gap;
            h = {t, u, v, c, s, gap};
        }
        if (gap == 0.0) break;
        double a[9] = {dc.x, -su.x, -sv.x, dc.y, -su.y, -sv.y, dc.z, -su.z, -sv.z};
        double b[3] = {-f.x, -f.y, -f.z};
        if (!on_intersect::SolveLinear(3, a, b)) break;
        const double nt = std::clamp(t + b[0], cd[0], cd[1]);
        const double nu = patch.Clamp(0, u + b[1]), nv = patch.Clamp(1, v + b[2]);
        // Converged to rounding: the step no longer moves the parameters.
        if (nt == t && nu == u && nv == v) break;
        t = nt;
        u = nu;
        v = nv;
    }
    h.u = patch.Wrap(0, h.u);
    h.v = patch.Wrap(1, h.v);
    return best <= tolerance;
}

bool StaysOnSurface(const ON_Curve& curve, const ON_Surface& surface, double t0, double t1, double tolerance) {
    for (int i = 1; i <= kOverlapSamples; ++i) {
        const ON_3dPoint p = curve.PointAt(t0 + (t1 - t0) * i / (kOverlapSamples + 1));
        double u = 0.0, v = 0.0;
        if (!p.IsValid() || !surface.GetClosestPoint(p, &u, &v, tolerance)) return false;
        if (surface.PointAt(u, v).DistanceTo(p) > tolerance) return false;
    }
    return true;
}

// Whether the segment a-b meets the box (slabs).
bool SegmentMeetsBox(const ON_3dPoint& a, const ON_3dPoint& b, const ON_BoundingBox& box) {
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 3; ++k) {
        const double o = a[k], d = b[k] - a[k], lo = box.m_min[k], hi = box.m_max[k];
        if (d == 0.0) {
            if (o < lo || o > hi) return false;
            continue;
        }
        double s0 = (lo - o) / d, s1 = (hi - o) / d;
        if (s0 > s1) std::swap(s0, s1);
        t0 = std::max(t0, s0);
        t1 = std::min(t1, s1);
        if (t0 > t1) return false;
    }
    return true;
}

// The parameter rectangle of the NURBS spans whose control hulls (padded by the tolerance) the
// segment meets: a span lies inside its control points' hull, so no crossing lies outside. False
// when the surface is no NURBS surface with positive weights; empty set when no span is met.
bool SpansMetBySegment(const ON_Surface& surface, const ON_3dPoint& a, const ON_3dPoint& b, double pad, bool& any,
                       ON_Interval& s_domain, ON_Interval& t_domain) {
    const ON_NurbsSurface* n = ON_NurbsSurface::Cast(&surface);
    any = false;
    if (!n || n->Order(0) < 2 || n->Order(1) < 2) return false;
    const int o0 = n->Order(0), o1 = n->Order(1), c0 = n->CVCount(0), c1 = n->CVCount(1);
    std::vector<ON_3dPoint> cv(static_cast<size_t>(c0 * c1));
    for (int i = 0; i < c0; ++i)
        for (int j = 0; j < c1; ++j) {
            if (n->IsRational()) {
                ON_4dPoint h;
                if (!n->GetCV(i, j, h) || !(h.w > 0.0)) return false;
            }
            ON_3dPoint& p = cv[static_cast<size_t>(i * c1 + j)];
            if (!n->GetCV(i, j, p) || !p.IsValid()) return false;
        }
    double lo[2] = {0, 0}, hi[2] = {0, 0};
    for (int i = 0; i + o0 <= c0; ++i) {
        const double u0 = n->Knot(0, i + o0 - 2), u1 = n->Knot(0, i + o0 - 1);
        if (!(u1 > u0)) continue;
        for (int j = 0; j + o1 <= c1; ++j) {
            const double v0 = n->Knot(1, j + o1 - 2), v1 = n->Knot(1, j + o1 - 1);
            if (!(v1 > v0)) continue;
            ON_BoundingBox box(cv[static_cast<size_t>(i * c1 + j)], cv[static_cast<size_t>(i * c1 + j)]);
            for (int a2 = i; a2 < i + o0; ++a2)
                for (int b2 = j; b2 < j + o1; ++b2) {
                    const ON_3dPoint& p = cv[static_cast<size_t>(a2 * c1 + b2)];
                    for (int k = 0; k < 3; ++k) {
                        box.m_min[k] = std::min(box.m_min[k], p[k]);
                        box.m_max[k] = std::max(box.m_max[k], p[k]);
                    }
                }
            for (int k = 0; k < 3; ++k) box.m_min[k] -= pad, box.m_max[k] += pad;
            if (!SegmentMeetsBox(a, b, box)) continue;
            if (!any) lo[0] = u0, hi[0] = u1, lo[1] = v0, hi[1] = v1;
            lo[0] = std::min(lo[0], u0), hi[0] = std::max(hi[0], u1);
            lo[1] = std::min(lo[1], v0), hi[1] = std::max(hi[1], v1);
            any = true;
        }
    }
    (void)s_domain.Set(lo[0], hi[0]);
    (void)t_domain.Set(lo[1], hi[1]);
    return true;
}

}  // namespace

int ON_Curve::IntersectSurface(const ON_Surface* surfaceB, ON_SimpleArray<ON_X_EVENT>& x, double tolerance,
                               double overlap_tolerance, const ON_Interval* curveA_domain,
                               const ON_Interval* surfaceB_udomain, const ON_Interval* surfaceB_vdomain) const {
    if (!surfaceB) return 0;
    if (!(tolerance > 0.0)) tolerance = ON_X_EVENT::kDefaultIntersectionTolerance;
    if (!(overlap_tolerance > 0.0)) overlap_tolerance = tolerance;
    if (!std::isfinite(tolerance) || !std::isfinite(overlap_tolerance)) return 0;
    const ON_Interval cd = curveA_domain ? *curveA_domain : Domain();
    SurfacePatch patch;
    if (!cd.IsIncreasing() || !patch.Set(*surfaceB, surfaceB_udomain, surfaceB_vdomain)) return 0;
    const std::shared_ptr<const on_intersect::SeedEntry> seeds =
        on_intersect::Seeds(*surfaceB, patch.domain[0], patch.domain[1]);
    if (!seeds) return 0;
    const on_intersect::SeedMesh& mesh = seeds->mesh;

    ON_SimpleArray<double> ts;
    SampleParameters(cd, Degree() <= 1 ? 1 : kCurveSamplesPerSpan, ts);
    std::vector<ON_3dPoint> cp(static_cast<size_t>(ts.Count()));
    for (int i = 0; i < ts.Count(); ++i) {
        cp[static_cast<size_t>(i)] = PointAt(ts[i]);
        if (!cp[static_cast<size_t>(i)].IsValid()) return 0;
    }
    // A curve of few segments (a pick line) meets each triangle directly: a tree would cost more to
    // build than it saves.
    const bool use_tree = cp.size() > kSegmentsForTree + 1;
    std::vector<ON_BoundingBox> boxes;
    if (use_tree) boxes.reserve(mesh.tri.size());
    for (const auto& tri : mesh.tri) {
        if (!use_tree) break;
        const ON_3dPoint &a = mesh.p[static_cast<size_t>(tri[0])], &b = mesh.p[static_cast<size_t>(tri[1])],
                         &c = mesh.p[static_cast<size_t>(tri[2])];
        const double pad = kSeedMargin * std::max({a.DistanceTo(b), b.DistanceTo(c), c.DistanceTo(a)}) + tolerance;
        boxes.push_back(on_intersect::TriangleBox(a, b, c, pad));
    }
    on_intersect::BoxTree tree;
    tree.Build(boxes);

    std::vector<Hit> hits;
    std::vector<int> found;
    for (size_t i = 0; i + 1 < cp.size(); ++i) {
        const ON_3dPoint &p0 = cp[i], &p1 = cp[i + 1];
        const double len = p0.DistanceTo(p1);
        found.clear();
        if (use_tree) {
            tree.Query(on_intersect::TriangleBox(p0, p1, p1, kSeedMargin * len + tolerance), found);
        } else {
            found.resize(mesh.tri.size());
            for (size_t k = 0; k < found.size(); ++k) found[k] = static_cast<int>(k);
        }
        for (int k : found) {
            const auto& tri = mesh.tri[static_cast<size_t>(k)];
            if (!seeds->normal_ok[static_cast<size_t>(k)]) continue;
            const ON_3dPoint t3[3] = {mesh.p[static_cast<size_t>(tri[0])], mesh.p[static_cast<size_t>(tri[1])],
                                      mesh.p[static_cast<size_t>(tri[2])]};
            const ON_3dVector& n = seeds->normal[static_cast<size_t>(k)];
            const double d0 = (p0 - t3[0]) * n, d1 = (p1 - t3[0]) * n;
            // Where the segment meets the triangle's plane; along its length when it lies in it.
            double fractions[kAlongsideSeeds];
            int count = 0;
            if (std::fabs(d0) <= tolerance && std::fabs(d1) <= tolerance) {
                for (int j = 0; j < kAlongsideSeeds; ++j)
                    fractions[count++] = static_cast<double>(j) / (kAlongsideSeeds - 1);
            } else if (d0 != d1) {
                const double f = d0 / (d0 - d1);
                if (f >= -kSeedMargin && f <= 1.0 + kSeedMargin) fractions[count++] = std::clamp(f, 0.0, 1.0);
            }
            for (int j = 0; j < count; ++j) {
                const double f = fractions[j];
                const ON_3dPoint q = p0 + (p1 - p0) * f;
                double w[3];
                if (!on_intersect::Barycentric(t3, q, w)) continue;
                if (w[0] < -kSeedMargin || w[1] < -kSeedMargin || w[2] < -kSeedMargin) continue;
                Hit h{};
                h.t = ts[static_cast<int>(i)] + (ts[static_cast<int>(i) + 1] - ts[static_cast<int>(i)]) * f;
                h.u = h.v = 0.0;
                for (int m = 0; m < 3; ++m) {
                    h.u += w[m] * mesh.uv[static_cast<size_t>(tri[static_cast<size_t>(m)])].x;
                    h.v += w[m] * mesh.uv[static_cast<size_t>(tri[static_cast<size_t>(m)])].y;
                }
                h.u = patch.Clamp(0, h.u);
                h.v = patch.Clamp(1, h.v);
                if (Refine(*this, cd, patch, tolerance, h)) hits.push_back(h);
            }
        }
    }
    if (hits.empty()) return 0;
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.t < b.t; });
    // Seeds of one crossing converge to one place: keep the closest of each cluster.
    std::vector<Hit> events;
    for (const Hit& h : hits) {
        if (!events.empty() && events.back().c.DistanceTo(h.c) <= tolerance) {
            if (h.gap < events.back().gap) events.back() = h;
            continue;
        }
        events.push_back(h);
    }
    const int before = x.Count();
    for (size_t i = 0; i < events.size(); ++i) {
        size_t j = i;
        while (j + 1 < events.size() &&
               StaysOnSurface(*this, *surfaceB, events[j].t, events[j + 1].t, overlap_tolerance))
            ++j;
        ON_X_EVENT& e = x.AppendNew();
        const Hit &a = events[i], &b = events[j];
        e.m_type = j > i ? ON_X_EVENT::csx_overlap : ON_X_EVENT::csx_point;
        e.m_a[0] = a.t;
        e.m_a[1] = b.t;
        e.m_A[0] = a.c;
        e.m_A[1] = b.c;
        e.m_b[0] = a.u;
        e.m_b[1] = a.v;
        e.m_b[2] = b.u;
        e.m_b[3] = b.v;
        e.m_B[0] = a.s;
        e.m_B[1] = b.s;
        i = j;
    }
    return x.Count() - before;
}

int ON_Line::IntersectSurface(const ON_Surface* surfaceB, ON_SimpleArray<ON_X_EVENT>& x, double intersection_tolerance,
                              double overlap_tolerance, const ON_Interval* line_domain,
                              const ON_Interval* surfaceB_udomain, const ON_Interval* surfaceB_vdomain) const {
    if (!IsValid()) return 0;
    const ON_LineCurve curve(*this, 0.0, 1.0);
    // A line meets few spans of a large NURBS surface: seeding only those spans saves triangulating
    // the whole surface for every projected point.
    if (surfaceB && !line_domain && !surfaceB_udomain && !surfaceB_vdomain) {
        const double tolerance =
            intersection_tolerance > 0.0 ? intersection_tolerance : ON_X_EVENT::kDefaultIntersectionTolerance;
        bool any = false;
        ON_Interval s_domain, t_domain;
        if (std::isfinite(tolerance) &&
            SpansMetBySegment(*surfaceB, from, to, 2.0 * tolerance, any, s_domain, t_domain)) {
            if (!any) return 0;
            if (s_domain != surfaceB->Domain(0) || t_domain != surfaceB->Domain(1))
                return curve.IntersectSurface(surfaceB, x, intersection_tolerance, overlap_tolerance, nullptr,
                                              &s_domain, &t_domain);
        }
    }
    return curve.IntersectSurface(surfaceB, x, intersection_tolerance, overlap_tolerance, line_domain, surfaceB_udomain,
                                  surfaceB_vdomain);
}
