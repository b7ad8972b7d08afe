// The self-measure of the hole-filling patches: boundary gaps, normal angles and cross curvatures
// against the strips, and the same across the seams between the patches of one hole.
#include "kernel/patches/patch_measure.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <limits>
#include <vector>

#include "kernel/base/bounding_box.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/nurbs/iso_line_evaluator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_curve.h"

namespace patch_measure {

namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();
// Samples per edge that seed the projections onto it.
constexpr int kEdgeSamples = 33;
// Gauss-Newton steps of a projection onto an edge; the seams' feet lie on it, so few are needed.
constexpr int kEdgeSteps = 30;
// A projection step below this fraction of the edge's parameter range has converged.
constexpr double kEdgeStepTolerance = 1e-13;

double AngleBetween(const KAM_Point3d& a, const KAM_Point3d& b) {
    const double value = std::atan2(CrossProduct3d(a, b).Length(), DotProduct3d(a, b));
    return std::isfinite(value) ? value : KAM_PI;
}

KAM_Point3d Unit(const KAM_Point3d& v) {
    const double l = v.Length();
    return l > 0.0 && std::isfinite(l) ? (1.0 / l) * v : KAM_Point3d(0, 0, 0);
}

bool Usable(const KAM_SurfaceDerivatives& r, int n) {
    if (r.order < n) return false;
    const KAM_Point3d* vectors[6] = {&r.point, &r.su, &r.sv, &r.suu, &r.suv, &r.svv};
    for (int i = 0; i < (n >= 2 ? 6 : n >= 1 ? 3 : 1); ++i)
        if (!std::isfinite(vectors[i]->x) || !std::isfinite(vectors[i]->y) || !std::isfinite(vectors[i]->z))
            return false;
    return true;
}

// One edge of one patch: 0 at v min (along u), 1 at u max (along v), 2 at v max, 3 at u min.
struct Edge {
    const KAM_Surface* surface = nullptr;
    // The edge as a curve when the surface gives one: the projections step along it at a fraction
    // of a surface evaluation's cost.
    KAM_Curve3d_ptr curve;
    // A NURBS patch's records along the edge, from its net contracted once across it.
    KAM_IsoLineEvaluator line;
    int patch = 0, side = 0;
    KAM_Interval du, dv;
    KAM_Point3d samples[kEdgeSamples];
    KAM_BoundingBox box;
    double spacing = 0.0;  // longest sample chord
    double length = 0.0;
    // The control points of the edge curve when they hold it in their convex hull (all weights
    // positive); empty otherwise. A point on the far side of a plane from all of them is at least
    // that far from the edge, so a projection that could not come nearer is never made.
    std::vector<KAM_Point3d> hull;
    double hullRounding = 0.0;  // margin for the edge's evaluated points straying off the hull
    bool alongU() const { return side == 0 || side == 2; }
    void Parameters(double s, double& u, double& v) const {
        switch (side) {
            case 0:
                u = du.ParameterAt(s);
                v = dv.Min();
                break;
            case 1:
                u = du.Max();
                v = dv.ParameterAt(s);
                break;
            case 2:
                u = du.ParameterAt(s);
                v = dv.Max();
                break;
            default:
                u = du.Min();
                v = dv.ParameterAt(s);
                break;
        }
    }
    // The record of order n at station s; order -1 when the evaluation fails.
    KAM_SurfaceDerivatives At(double s, int n) const {
        double u, v;
        Parameters(s, u, v);
        if (line.IsBound() && n >= 0 && n <= 2) {
            double values[3 * 6];
            KAM_SurfaceDerivatives r(n);
            if (line.Evaluate(alongU() ? u : v, values, n, 0))
                r.Set(values);
            else
                r.order = -1;
            return r;
        }
        return surface->DerivativesAt(u, v, n, 0, 0);
    }
    // The point at station s, from the curve when there is one.
    bool PointAt(double s, KAM_Point3d& point) const {
        if (curve) return curve->EvPoint(curve->Domain().ParameterAt(s), point, 0);
        double u, v;
        Parameters(s, u, v);
        return surface->EvPoint(u, v, point, 0, 0);
    }
    // The point and d/ds at station s, from the curve when there is one; false when it fails.
    bool PointAndAlong(double s, KAM_Point3d& point, KAM_Point3d& along) const {
        if (curve) {
            const KAM_Interval d = curve->Domain();
            KAM_Point3d d1;
            if (!curve->Ev1Der(d.ParameterAt(s), point, d1, 0)) return false;
            along = (d.Max() - d.Min()) * d1;
        } else {
            const KAM_SurfaceDerivatives r = At(s, 1);
            if (!Usable(r, 1)) return false;
            point = r.point;
            along = Along(r);
        }
        return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z) && std::isfinite(along.x) &&
               std::isfinite(along.y) && std::isfinite(along.z);
    }
    // d/ds of the point along the edge from the record's partials.
    KAM_Point3d Along(const KAM_SurfaceDerivatives& r) const {
        return alongU() ? (du.Max() - du.Min()) * r.su : (dv.Max() - dv.Min()) * r.sv;
    }
};

bool SetUpEdge(const KAM_Surface& surface, int patch, int side, Edge& e) {
    e.surface = &surface;
    e.patch = patch;
    e.side = side;
    e.du = surface.Domain(0);
    e.dv = surface.Domain(1);
    if (!e.du.IsSet() || !e.dv.IsSet()) return false;
    e.box = KAM_BoundingBox();
    e.length = e.spacing = 0.0;
    e.curve = KAM_Curve3d_ptr();
    {
        const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(&surface);
        const double across = side == 0 ? e.dv.Min() : side == 1 ? e.du.Max() : side == 2 ? e.dv.Max() : e.du.Min();
        // Unbound where it cannot serve: the surface evaluates then.
        if (nurbs) (void)e.line.Bind(*nurbs, e.alongU() ? 0 : 1, across, 0, 2);
    }
    {
        KAM_Curve3d_ptr c;
        const bool u = e.alongU();
        if (surface.IsoCurve(u ? 1 : 0,
                             side == 0   ? e.dv.Min()
                             : side == 1 ? e.du.Max()
                             : side == 2 ? e.dv.Max()
                                         : e.du.Min(),
                             c) &&
            c && c->Domain().IsSet())
            e.curve = c;
    }
    e.hull.clear();
    if (const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(e.curve.Get())) {
        KAM_Array<KAM_Point3d> cvs;
        bool usable = nurbs->GetCVs(cvs) && cvs.GetCount() == nurbs->Count();
        for (int i = 0; usable && i < cvs.GetCount(); ++i) {
            const double w = nurbs->IsRational() ? nurbs->Engine().Weight(i) : 1.0;
            const KAM_Point3d& q = cvs[i];
            usable = w > 0.0 && std::isfinite(w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
        }
        double scale = 1.0;
        for (int i = 0; usable && i < cvs.GetCount(); ++i) {
            e.hull.push_back(cvs[i]);
            scale = std::max({scale, std::fabs(cvs[i].x), std::fabs(cvs[i].y), std::fabs(cvs[i].z)});
        }
        if (!usable) e.hull.clear();
        e.hullRounding = 1e-10 * scale;
    }
    for (int i = 0; i < kEdgeSamples; ++i) {
        if (!e.PointAt(double(i) / (kEdgeSamples - 1), e.samples[i])) return false;
        e.box.Union(e.samples[i]);
        if (i > 0) {
            const double chord = (e.samples[i] - e.samples[i - 1]).Length();
            e.spacing = std::max(e.spacing, chord);
            e.length += chord;
        }
    }
    return std::isfinite(e.length);
}

// The index of edge e's sample nearest to p, and its distance in d.
int NearestSample(const Edge& e, const KAM_Point3d& p, double& d) {
    int best = 0;
    d = kInfinite;
    for (int i = 0; i < kEdgeSamples; ++i) {
        const double di = (e.samples[i] - p).Length();
        if (di < d) {
            d = di;
            best = i;
        }
    }
    return best;
}

// Whether every point of edge e lies farther than `beyond` from p, by the plane through p normal to
// the direction from the edge's nearest sample: false when the edge keeps no hull.
bool HullFartherThan(const Edge& e, const KAM_Point3d& p, double beyond) {
    if (e.hull.empty() || !std::isfinite(beyond)) return false;
    double bestD;
    const int best = NearestSample(e, p, bestD);
    if (!(bestD > beyond + e.hullRounding)) return false;
    const KAM_Point3d w = (1.0 / bestD) * (p - e.samples[best]);
    for (const KAM_Point3d& q : e.hull)
        if (!(DotProduct3d(w, p - q) > beyond + e.hullRounding)) return false;
    return true;
}

// The nearest point of edge e to p: the nearest sample, then Gauss-Newton steps along the edge.
// Returns the distance (infinite when an evaluation fails) and the station in s.
double ProjectOntoEdge(const Edge& e, const KAM_Point3d& p, double& s) {
    double bestD;
    const int best = NearestSample(e, p, bestD);
    s = double(best) / (kEdgeSamples - 1);
    for (int step = 0; step < kEdgeSteps; ++step) {
        KAM_Point3d point, d1;
        if (!e.PointAndAlong(s, point, d1)) return kInfinite;
        const double g = DotProduct3d(d1, d1);
        if (!(g > 0.0)) break;
        const double next = std::clamp(s - DotProduct3d(point - p, d1) / g, 0.0, 1.0);
        const bool done = std::fabs(next - s) < kEdgeStepTolerance;
        s = next;
        if (done) break;
    }
    KAM_Point3d q;
    if (!e.PointAt(s, q)) return kInfinite;
    return (q - p).Length();
}

// The normal curvature of the record in the direction of the space vector x (projected into its
// tangent plane), about the record's own unit normal.
double CurvatureAlong(KAM_SurfaceDerivatives& r, const KAM_Point3d& x) {
    r.ComputeDualBasis();
    return r.NormalCurvature(r.ParameterDirection(x));
}

double RelativeDifference(double a, double b, double floor) {
    const double value = std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), floor});
    return std::isfinite(value) ? value : kInfinite;
}

// The nearest point of the strip to p, seeded at t (the previous station's foot) and globally when
// the refinement stops at an end of the domain or far away.
double ProjectOntoStrip(const KAM_Strip_ptr& strip, const KAM_Point3d& p, double& t, bool seeded, double far) {
    KAM_Point3d q;
    double d = kInfinite;
    if (seeded) {
        KAM_Interval window = strip->Domain();
        int endFlag = -1;
        double found = t;
        RefineClosestPointOnCurve(p, *strip, t, window, q, &found, &d, &endFlag);
        if (std::isfinite(d) && KAM_IsNumber(found) && endFlag < 0 && d <= far) {
            t = found;
            return d;
        }
    }
    double found = KAM_UNSET_VALUE;
    ClosestPointOnCurve(p, strip, q, &found, &d, nullptr);
    if (!KAM_IsNumber(found) || !std::isfinite(d)) return kInfinite;
    t = found;
    return d;
}

// The stations of an edge (fractions of its parameter range, increasing, strictly between 0 and 1):
// evenly spaced ones and the middle of every knot span of the patch along the edge.
std::vector<double> EdgeStations(const Edge& e) {
    std::vector<double> stations;
    for (int i = 1; i <= kPatchMeasureStations; ++i) stations.push_back(double(i) / (kPatchMeasureStations + 1));
    const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(e.surface);
    if (nurbs) {
        const KAM_Interval d = e.alongU() ? e.du : e.dv;
        KAM_Array<double> values;
        KAM_Array<int> multiplicities;
        const double width = d.Max() - d.Min();
        if (width > 0.0 && nurbs->Knots(e.alongU() ? 0 : 1).GetDistinctKnots(values, multiplicities)) {
            double previous = d.Min();
            for (int j = 0; j <= values.GetCount(); ++j) {
                const double next = j < values.GetCount() ? std::min(values[j], d.Max()) : d.Max();
                if (next > previous) {
                    const double s = (0.5 * (previous + next) - d.Min()) / width;
                    if (s > 0.0 && s < 1.0) stations.push_back(s);
                    previous = next;
                }
            }
        }
    }
    std::sort(stations.begin(), stations.end());
    stations.erase(std::unique(stations.begin(), stations.end()), stations.end());
    return stations;
}

// Visits the stations from the middle outwards, the lower half first, so that each projection is
// seeded at its neighbour's foot; restart() is called before the upper half begins.
template <class Visit, class Restart>
bool FromTheMiddle(const std::vector<double>& stations, Visit visit, Restart restart) {
    const int n = int(stations.size()), middle = n / 2;
    for (int i = middle; i >= 0; --i)
        if (!visit(stations[std::size_t(i)])) return false;
    restart();
    for (int i = middle + 1; i < n; ++i)
        if (!visit(stations[std::size_t(i)])) return false;
    return true;
}

}  // namespace

double Figures::Excess(const Tolerances& t) const {
    const double value = std::max({boundaryGap / t.gap, seamGap / t.gap, boundaryAngle / t.angle, seamAngle / t.angle,
                                   boundaryCurvature / t.curvature, seamCurvature / t.curvature});
    return std::isnan(value) ? kInfinite : value;
}

bool DegreeRaise::WorthRaising(const Figures& f, const Tolerances& t) {
    // A raise that does not bring the figures a tenth nearer is no progress.
    constexpr double kProgress = 0.9;
    const double excess = f.Excess(t);
    if (!m_started || excess < kProgress * m_best) {
        m_started = true;
        m_best = excess;
        m_stalled = 0;
        return true;
    }
    m_best = std::min(m_best, excess);
    return ++m_stalled < m_stalls;
}

bool AppendTriangleQuads(const KAM_TriangleSurface_ptr& triangle, KAM_ObjectArray<KAM_Surface_ptr>& out) {
    const KAM_TriangleBezierSurface_ptr t(triangle);
    if (!t) return false;
    KAM_NurbsSurface_ptr quads[3];
    const double third = 1.0 / 3.0;
    if (!t->SplitIntoQuads(third, third, third, quads[0], quads[1], quads[2])) return false;
    for (const KAM_NurbsSurface_ptr& q : quads) out.Append(KAM_Surface_ptr(q));
    return true;
}

KAM_Array<int> ActiveOrders(const KAM_ObjectArray<KAM_Strip_ptr>& strips, int cap) {
    KAM_Array<int> orders;
    for (int k = 0; k < strips.GetCount(); ++k) orders.Append(strips[k] ? std::min(strips[k]->ActiveOrder(), cap) : -1);
    return orders;
}

KAM_Array<int> OwnOrders(const KAM_ObjectArray<KAM_Strip_ptr>& strips, int cap) {
    KAM_Array<int> orders;
    for (int k = 0; k < strips.GetCount(); ++k) orders.Append(strips[k] ? std::min(strips[k]->Order(), cap) : -1);
    return orders;
}

Figures MeasureHole(const KAM_ObjectArray<KAM_Strip_ptr>& strips, const KAM_Array<int>& orders,
                    const KAM_ObjectArray<KAM_Surface_ptr>& patches, int seamContinuity, const Tolerances& tolerances) {
    Figures f;
    auto fail = [&f]() {
        f.boundaryGap = f.boundaryAngle = f.boundaryCurvature = kInfinite;
        f.seamGap = f.seamAngle = f.seamCurvature = kInfinite;
        return f;
    };
    const int np = patches.GetCount(), ns = strips.GetCount();
    if (np == 0 || ns == 0 || orders.GetCount() != ns) return fail();
    for (int k = 0; k < ns; ++k)
        if (!strips[k] || !strips[k]->IsValid()) return fail();

    std::vector<Edge> edges(std::size_t(4 * np));
    for (int i = 0; i < np; ++i) {
        if (!patches[i]) return fail();
        for (int side = 0; side < 4; ++side) {
            Edge& e = edges[std::size_t(4 * i + side)];
            if (!SetUpEdge(*patches[i], i, side, e)) return fail();
        }
    }
    // Samples of each strip and their longest chord, to pass over strips far from an edge. A strip
    // that fails to evaluate keeps no samples and is always tried.
    std::vector<std::vector<KAM_Point3d>> stripSamples(static_cast<std::size_t>(ns));
    std::vector<double> stripSpacing(static_cast<std::size_t>(ns), 0.0);
    for (int k = 0; k < ns; ++k) {
        const KAM_Interval d = strips[k]->Domain();
        std::vector<KAM_Point3d>& out = stripSamples[std::size_t(k)];
        for (int i = 0; i < kEdgeSamples; ++i) {
            KAM_Point3d q;
            if (!d.IsSet() || !strips[k]->EvPoint(d.ParameterAt(double(i) / (kEdgeSamples - 1)), q, 0) ||
                !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) {
                out.clear();
                break;
            }
            if (!out.empty())
                stripSpacing[std::size_t(k)] = std::max(stripSpacing[std::size_t(k)], (q - out.back()).Length());
            out.push_back(q);
        }
    }
    const double floor = tolerances.curvatureFloor;
    const double touch = tolerances.gap;

    // The nearest other patch edge to p within reach, or -1: the first edge (in order) of the least
    // projected distance. Edges are tried nearest box first, and one whose padded box lies farther
    // than the best distance so far is passed over: it lies farther still, so the answer is the one
    // every edge tried would give.
    std::vector<std::pair<double, std::size_t>> candidates;
    candidates.reserve(edges.size());
    auto nearestOtherEdge = [&](const Edge& self, const KAM_Point3d& p, double reach, double& s, double& d) {
        int found = -1;
        d = kInfinite;
        candidates.clear();
        for (std::size_t j = 0; j < edges.size(); ++j) {
            const Edge& e = edges[j];
            if (e.patch == self.patch) continue;
            // The edge lies within its spacing of its samples' box.
            const double dx = std::max({e.box.m_min.x - p.x, 0.0, p.x - e.box.m_max.x});
            const double dy = std::max({e.box.m_min.y - p.y, 0.0, p.y - e.box.m_max.y});
            const double dz = std::max({e.box.m_min.z - p.z, 0.0, p.z - e.box.m_max.z});
            const double beyond = std::max({dx, dy, dz}) - e.spacing;
            if (beyond > reach) continue;
            candidates.push_back({beyond, j});
        }
        std::sort(candidates.begin(), candidates.end());
        for (const auto& [beyond, j] : candidates) {
            if (beyond > d) break;
            // An edge that cannot come nearer than the best so far would change nothing.
            if (HullFartherThan(edges[j], p, d)) continue;
            double sj;
            const double dj = ProjectOntoEdge(edges[j], p, sj);
            if (dj < d || (dj == d && found >= 0 && int(j) < found)) {
                d = dj;
                s = sj;
                found = int(j);
            }
        }
        return found;
    };

    // Past the stop the fill misses whatever the other edges show.
    const double stopAbove = std::max(tolerances.stopAbove, 1.0);
    for (const Edge& e : edges) {
        if (f.Excess(tolerances) > stopAbove) return f;
        if (e.length <= touch) continue;  // a collapsed edge meets nothing
        const std::vector<double> stations = EdgeStations(e);
        double sMiddle, dMiddle;
        const bool seam =
            nearestOtherEdge(e, e.samples[kEdgeSamples / 2], touch, sMiddle, dMiddle) >= 0 && dMiddle <= touch;
        if (seam) {
            // Derivatives only as far as the seam continuity asks.
            const int need = std::clamp(seamContinuity, 0, 2);
            std::vector<double> sign(std::size_t(np), 0.0);  // 0 until matched
            // From the middle outwards: the orientations are matched where the patches first meet.
            const bool met = FromTheMiddle(
                stations,
                [&](double s) {
                    KAM_SurfaceDerivatives a = e.At(s, need);
                    if (!Usable(a, need)) return false;
                    double so, d;
                    const int other = nearestOtherEdge(e, a.point, kInfinite, so, d);
                    if (other < 0 || !std::isfinite(d)) return false;
                    f.seamGap = std::max(f.seamGap, d);
                    if (need < 1) return true;
                    const Edge& o = edges[std::size_t(other)];
                    KAM_SurfaceDerivatives b = o.At(so, need);
                    if (!Usable(b, need)) return false;
                    const KAM_Point3d na = Unit(CrossProduct3d(a.su, a.sv)), nb = Unit(CrossProduct3d(b.su, b.sv));
                    // Matched once per neighbour, so a normal that turns over along the seam shows as
                    // an angle near pi.
                    double& matched = sign[std::size_t(o.patch)];
                    if (matched == 0.0) matched = DotProduct3d(na, nb) < 0.0 ? -1.0 : 1.0;
                    f.seamAngle = std::max(f.seamAngle, AngleBetween(na, matched * nb));
                    if (need >= 2) {
                        const KAM_Point3d across = CrossProduct3d(na, e.Along(a));
                        const double ka = CurvatureAlong(a, across), kb = matched * CurvatureAlong(b, across);
                        f.seamCurvature = std::max(f.seamCurvature, RelativeDifference(ka, kb, floor));
                    }
                    return true;
                },
                []() {});
            if (!met) return fail();
            continue;
        }
        // A boundary edge: the strip nearest to its middle, the first (in order) of the least
        // distance. Strips are tried nearest samples first; one whose samples lie farther than its
        // spacing beyond the best distance so far is passed over.
        int strip = -1;
        double t = KAM_UNSET_VALUE, best = kInfinite;
        const KAM_Point3d& middlePoint = e.samples[kEdgeSamples / 2];
        std::vector<std::pair<double, int>> stripOrder;
        for (int k = 0; k < ns; ++k) {
            double nearest = kInfinite;
            for (const KAM_Point3d& q : stripSamples[std::size_t(k)])
                nearest = std::min(nearest, (q - middlePoint).Length());
            stripOrder.push_back({std::isfinite(nearest) ? nearest - stripSpacing[std::size_t(k)] : -kInfinite, k});
        }
        std::stable_sort(
            stripOrder.begin(), stripOrder.end(),
            [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first < b.first; });
        for (const auto& [below, k] : stripOrder) {
            if (below > best) break;
            double tk = KAM_UNSET_VALUE;
            const double dk = ProjectOntoStrip(strips[k], middlePoint, tk, false, kInfinite);
            if (dk < best || (dk == best && strip >= 0 && k < strip)) {
                best = dk;
                strip = k;
                t = tk;
            }
        }
        if (strip < 0) return fail();
        const KAM_Strip_ptr& s = strips[strip];
        const int order = std::min({std::max(orders[strip], 0), s->Order(), 2});
        const double tMiddle = t;
        const bool met = FromTheMiddle(
            stations,
            [&](double at) {
                KAM_SurfaceDerivatives a = e.At(at, order);
                if (!Usable(a, order)) return false;
                const double d = ProjectOntoStrip(s, a.point, t, true, 10.0 * touch);
                if (!std::isfinite(d)) return false;
                f.boundaryGap = std::max(f.boundaryGap, d);
                if (order < 1) return true;
                KAM_SurfaceDerivatives r = s->SurfaceDerivativesAt(t, order, 0);
                if (!Usable(r, order)) return false;
                const KAM_Point3d na = Unit(CrossProduct3d(a.su, a.sv));
                KAM_Point3d nr = Unit(CrossProduct3d(r.su, r.sv));
                const double orientation = DotProduct3d(na, nr) < 0.0 ? -1.0 : 1.0;
                nr = orientation * nr;
                f.boundaryAngle = std::max(f.boundaryAngle, AngleBetween(na, nr));
                if (order < 2) return true;
                const KAM_Point3d across = CrossProduct3d(na, e.Along(a));
                const double ka = CurvatureAlong(a, across), kr = orientation * CurvatureAlong(r, across);
                f.boundaryCurvature = std::max(f.boundaryCurvature, RelativeDifference(ka, kr, floor));
                return true;
            },
            [&]() { t = tMiddle; });
        if (!met) return fail();
    }
    return f;
}

}  // namespace patch_measure
