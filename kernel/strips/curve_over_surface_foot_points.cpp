// KAM_CurveOverSurface: the foot-point computation and the extension to the surface boundary (the
// rest of the class is in curve_over_surface.cpp).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kernel/base/line.h"
#include "kernel/base/winding_number.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/line_queries.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/strips/curve_over_surface.h"
#include "kernel/strips/face_classification.h"

namespace {

// A sample this close to the surface, or to its projection line, counts as over the surface.
constexpr double kGapTolerance = 0.001;
// Runs shorter than this share of the curve's domain are not kept.
constexpr double kShortestRun = 0.01;
// A refinement along the boundary that has not met the curve by then will not.
constexpr int kCrossingSteps = 50;
// A crossing on a side whose projection line passes farther from the curve than this is solved
// for: the walk's gap tolerance leaves its foot point off by several times that along the side.
constexpr double kCrossingGap = 1e-12;
// Near-iso tests: the curve within 5 degrees of one partial, at least 30 from the other, and the
// other coordinate varying by at most a fifth of its domain.
constexpr double kNearIsoAngle = 0.08726646259971647;
constexpr double kAcrossAngle = 0.5235987755982988;
constexpr double kNearIsoRange = 0.2;

struct Sample {
    double t = 0.0;
    KAM_Point3d p;
    KAM_Point2d foot = KAM_UNSET_POINT2D;
    double gap = KAM_UNSET_VALUE;
    int side[2] = {-1, -1};
    bool lost = true;
    bool onLimit = false;  // moved onto the limiting curve
    bool inside = true;    // inside the limiting polygon, or no polygon
    double limitParameter = KAM_UNSET_VALUE;
    bool OnSide() const { return side[0] >= 0 || side[1] >= 0; }
    bool OnBoundary() const { return OnSide() || onLimit; }
};

struct Entry {
    double t;
    KAM_Point2d foot;
    bool IsSet() const { return KAM_IsSet(t) && KAM_IsSet(foot.x) && KAM_IsSet(foot.y); }
};

double& Coordinate(KAM_Point2d& p, int d) { return d == 0 ? p.x : p.y; }
double Coordinate(const KAM_Point2d& p, int d) { return d == 0 ? p.x : p.y; }

double Distance(const KAM_Point3d& a, const KAM_Point3d& b) { return std::sqrt((a - b).SquaredLength()); }

}  // namespace

namespace {

// The working state of one foot-point computation.
class FootPointRun {
public:
    FootPointRun(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface, bool alongDirection,
                 const KAM_Point3d& unitDirection, double maximumDistance, const KAM_CurveOnSurface_ptr& limit,
                 const KAM_PolylineCurve2d_ptr& polygon)
        : m_curve(curve),
          m_surface(surface),
          m_along(alongDirection),
          m_direction(unitDirection),
          m_maximumDistance(maximumDistance),
          m_polygon(polygon) {
        if (limit && limit->IsValid() && limit->Curve2d()) {
            m_limit = KAM_Curve3d_ptr(limit);
            m_limit2d = limit->Curve2d();
        }
        m_domain[0] = surface->Domain(0);
        m_domain[1] = surface->Domain(1);
        m_tolerance[0] = m_domain[0].Length() * KAM_PARAMETER_TOLERANCE;
        m_tolerance[1] = m_domain[1].Length() * KAM_PARAMETER_TOLERANCE;
        m_curveDomain = curve->Domain();
        m_tT = m_curveDomain.Length() * KAM_PARAMETER_TOLERANCE;
        // Sides 3 (u min), 1 (u max), 0 (v min), 2 (v max), as pairs by the fixed direction.
        const int sides[2][2] = {{3, 1}, {0, 2}};
        for (int d = 0; d < 2; ++d)
            for (int e = 0; e < 2; ++e)
                if (!surface->BoundaryCurve(sides[d][e], m_boundary[d][e])) m_boundary[d][e] = KAM_Curve3d_ptr();
    }

    double CurveTolerance() const { return m_tT; }

    KAM_Point3d SurfacePoint(const KAM_Point2d& uv) const { return m_surface->PointAt(uv.x, uv.y, 0, 0); }

    // The projection line through the surface point of uv: along the direction, or the unit normal.
    bool LineAt(const KAM_Point2d& uv, KAM_Line& line) const {
        KAM_SurfaceDerivatives r = m_surface->DerivativesAt(uv.x, uv.y, 1, 0, 0);
        if (r.order < 0) return false;
        if (m_along) {
            line = KAM_Line(r.point, m_direction);
            return true;
        }
        if (!r.IsRegular()) r = m_surface->DerivativesAt(uv.x, uv.y, 4, 0, 0);
        r.ComputeNormal();
        if (!KAM_IsSet(r.normal.x)) return false;
        line = KAM_Line(r.point, r.normal);
        return line.IsValid();
    }

    // Foot point of one sample, seeded from the previous one unless that was lost.
    void Project(Sample& s, const Sample* previous) {
        s.side[0] = s.side[1] = -1;
        const bool global = !previous || previous->lost;
        KAM_Interval box[2] = {m_domain[0], m_domain[1]};
        KAM_Point2d uv = KAM_UNSET_POINT2D;
        KAM_Point3d q;
        if (m_along) {
            const KAM_Line line(s.p, m_direction);
            const bool hit = global ? IntersectLineSurface(line, m_surface, q, &uv)
                                    : RefineLineSurfaceIntersection(line, m_surface, previous->foot.x, previous->foot.y,
                                                                    box, q, &uv);
            if (!hit) {
                PlaceOnSide(line, s);
                Decide(s);
                return;
            }
        } else {
            int flags[2] = {-1, -1};
            double distance;
            if (global)
                ClosestPointOnSurface(s.p, m_surface, q, &uv, &distance, flags, &m_cache);
            else
                RefineClosestPointOnSurface(s.p, m_surface, previous->foot.x, previous->foot.y, box, q, &uv, &distance,
                                            flags);
            s.side[0] = flags[0];
            s.side[1] = flags[1];
        }
        s.foot = uv;
        if (!KAM_IsSet(uv.x) || !KAM_IsSet(uv.y)) {
            s.lost = true;
            return;
        }
        for (int d = 0; d < 2; ++d) {
            if (s.side[d] >= 0) continue;
            double& x = Coordinate(s.foot, d);
            if (x <= m_domain[d].Min() + m_tolerance[d]) {
                x = m_domain[d].Min();
                s.side[d] = 0;
            } else if (x >= m_domain[d].Max() - m_tolerance[d]) {
                x = m_domain[d].Max();
                s.side[d] = 1;
            }
        }
        Limit(s);
        s.gap = Distance(s.p, SurfacePoint(s.foot));
        Decide(s);
    }

    // A foot point outside the limiting polygon, on its edge, or on a side goes onto the limiting
    // curve where there is one.
    void Limit(Sample& s) const {
        s.onLimit = false;
        s.inside = true;
        if (!m_polygon) return;
        if (!s.OnSide()) {
            const int w = ClassifyPointInPolygon2d(*m_polygon, s.foot, KAM_FACE_POINT_DEFAULT_TOLERANCE);
            s.inside = w != 0 && w != KAM_WINDING_ON_BOUNDARY && w != KAM_WINDING_TOO_FEW_POINTS;
        } else {
            s.inside = false;
        }
        if (s.inside || !m_limit) return;
        KAM_Point2d q;
        double index = KAM_UNSET_VALUE;
        ClosestPointOnPolyline2d(s.foot, m_polygon->Polyline(), q, &index);
        const double seed = PolylineCurveParameterAt(*m_polygon, index);
        if (!KAM_IsSet(seed)) return;
        const double t = OnLimit(s.p, seed);
        if (!KAM_IsSet(t)) return;
        const KAM_Point2d foot = m_limit2d->PointAt(t, 0);
        if (!KAM_IsSet(foot.x) || !KAM_IsSet(foot.y)) return;
        s.foot = foot;
        s.limitParameter = t;
        s.onLimit = true;
        for (int d = 0; d < 2; ++d) {
            const double x = Coordinate(foot, d);
            // Exact on purpose: only a point the limiting curve puts on a side counts as on it.
            s.side[d] = x == m_domain[d].Min() ? 0 : (x == m_domain[d].Max() ? 1 : -1);
        }
    }

    // The limiting curve's parameter nearest to p (along the direction: nearest its line), from seed.
    double OnLimit(const KAM_Point3d& p, double seed) const {
        KAM_Interval window;
        KAM_Point3d q;
        double t = KAM_UNSET_VALUE, distance = KAM_UNSET_VALUE;
        if (m_along) {
            RefineClosestPointsLineCurve(KAM_Line(p, m_direction), m_limit, seed, window, q, &t, &distance);
        } else {
            int endFlag;
            RefineClosestPointOnCurve(p, m_limit, seed, window, q, &t, &distance, &endFlag);
        }
        return t;
    }

    // A sample whose line misses the surface goes to the nearest side.
    void PlaceOnSide(const KAM_Line& line, Sample& s) const {
        double distance[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        double parameter[2] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE};
        int side[2] = {0, 0};
        for (int d = 0; d < 2; ++d)
            for (int e = 0; e < 2; ++e) {
                if (!m_boundary[d][e]) continue;
                KAM_Point3d q;
                double t = KAM_UNSET_VALUE, gap = KAM_UNSET_VALUE;
                ClosestPointsLineCurve(line, m_boundary[d][e], q, &t, &gap);
                if (KAM_IsSet(gap) && gap < distance[d]) {
                    distance[d] = gap;
                    parameter[d] = t;
                    side[d] = e;
                }
            }
        const KAM_Point2d low(m_domain[0].Min(), m_domain[1].Min()), high(m_domain[0].Max(), m_domain[1].Max());
        auto end = [&](int d, int e) { return e == 0 ? Coordinate(low, d) : Coordinate(high, d); };
        if (distance[0] + kGapTolerance < distance[1] && KAM_IsSet(parameter[0])) {
            s.foot = KAM_Point2d(end(0, side[0]), parameter[0]);
            s.side[0] = side[0];
            s.side[1] = -1;
        } else if (distance[1] + kGapTolerance < distance[0] && KAM_IsSet(parameter[1])) {
            s.foot = KAM_Point2d(parameter[1], end(1, side[1]));
            s.side[0] = -1;
            s.side[1] = side[1];
        } else {
            s.foot = KAM_Point2d(end(0, side[0]), end(1, side[1]));
            s.side[0] = side[0];
            s.side[1] = side[1];
        }
        s.gap = Distance(s.p, SurfacePoint(s.foot));
    }

    // Lost by distance, or on the boundary with the projection line passing beside the sample.
    void Decide(Sample& s) const {
        if (!KAM_IsSet(s.gap) || std::isnan(s.gap) || s.gap > m_maximumDistance) {
            s.lost = true;
            return;
        }
        s.lost = false;
        if ((s.OnBoundary() || !s.inside) && s.gap > kGapTolerance) {
            KAM_Line line;
            const double off = LineAt(s.foot, line) ? line.DistanceTo(s.p) : KAM_UNSET_VALUE;
            s.lost = !KAM_IsSet(off) || off > kGapTolerance;
        }
    }

    // Where the projection leaves the surface between the found sample f and its lost neighbour l.
    Entry Crossing(Sample f, Sample l) const {
        // On a closed surface a sample on one side may equally lie on the opposite one: take the side
        // nearer the found sample, unless that side lies outside the limiting polygon.
        bool moved = false;
        for (int d = 0; d < 2; ++d) {
            if (l.side[d] < 0) continue;
            KAM_Point2d candidate = l.foot;
            Coordinate(candidate, d) = l.side[d] == 0 ? m_domain[d].Max() : m_domain[d].Min();
            if (m_polygon && ClassifyPointInPolygon2d(*m_polygon, candidate, KAM_FACE_POINT_DEFAULT_TOLERANCE) == 0)
                continue;
            if (Distance(SurfacePoint(candidate), SurfacePoint(l.foot)) < kGapTolerance) {
                const double x = Coordinate(f.foot, d);
                const bool nearLow = std::fabs(x - m_domain[d].Min()) <= std::fabs(m_domain[d].Max() - x);
                const double end = nearLow ? m_domain[d].Min() : m_domain[d].Max();
                // Exact on purpose: only a coordinate that changed moves the start.
                moved = moved || Coordinate(l.foot, d) != end;
                Coordinate(l.foot, d) = end;
                l.side[d] = nearLow ? 0 : 1;
            }
        }
        // The limiting parameter recorded for the other side is stale: start on the limiting curve
        // where it passes nearest the found sample.
        if (moved && m_limit) ReseedOnLimit(f, l);
        if (l.OnBoundary()) return CrossingOnSide(f, l);
        // Lost by distance only: where the gap reaches the maximum, interpolated.
        if (!KAM_IsSet(l.gap) || !KAM_IsSet(f.gap)) return Entry{KAM_UNSET_VALUE, KAM_UNSET_POINT2D};
        const double w = l.gap == m_maximumDistance   ? 0.0
                         : f.gap == m_maximumDistance ? 1.0
                                                      : (m_maximumDistance - l.gap) / (f.gap - l.gap);
        if (!std::isfinite(w)) return Entry{KAM_UNSET_VALUE, KAM_UNSET_POINT2D};
        const double t = (1.0 - w) * l.t + w * f.t;
        const KAM_Point2d seed((1.0 - w) * l.foot.x + w * f.foot.x, (1.0 - w) * l.foot.y + w * f.foot.y);
        const KAM_Point3d c = m_curve->PointAt(t, 0);
        if (!KAM_IsSet(c.x)) return Entry{KAM_UNSET_VALUE, KAM_UNSET_POINT2D};
        KAM_Interval box[2] = {m_domain[0], m_domain[1]};
        KAM_Point2d uv = seed;
        KAM_Point3d q;
        if (m_along) {
            (void)RefineLineSurfaceIntersection(KAM_Line(c, m_direction), m_surface, seed.x, seed.y, box, q,
                                                &uv);  // taken as it ends
        } else {
            int flags[2];
            RefineClosestPointOnSurface(c, m_surface, seed.x, seed.y, box, q, &uv, nullptr, flags);
        }
        return Entry{t, uv};
    }

    // The point of the limiting curve's plane curve nearest f's foot point becomes l's foot point,
    // seeded from the limiting polygon; both samples take its parameter.
    void ReseedOnLimit(Sample& f, Sample& l) const {
        if (!m_polygon) return;
        KAM_Point2d q;
        double index = KAM_UNSET_VALUE;
        ClosestPointOnPolyline2d(f.foot, m_polygon->Polyline(), q, &index);
        const double seed = PolylineCurveParameterAt(*m_polygon, index);
        if (!KAM_IsSet(seed)) return;
        KAM_Interval window;
        KAM_Point2d foot;
        double t = KAM_UNSET_VALUE;
        int endFlag;
        RefineClosestPointOnCurve2d(f.foot, m_limit2d, seed, window, foot, &t, nullptr, &endFlag);
        if (!KAM_IsSet(t) || !KAM_IsSet(foot.x) || !KAM_IsSet(foot.y)) return;
        l.foot = foot;
        l.limitParameter = t;
        f.limitParameter = t;
    }

    // Slides the foot point along the side of l until its projection line meets the curve.
    Entry CrossingOnSide(const Sample& f, const Sample& l) const {
        KAM_Point2d foot = l.foot;
        double t = l.t;
        Entry best{l.t, l.foot};
        double bestGap = std::numeric_limits<double>::max();
        double previousGap = std::numeric_limits<double>::max();
        bool reset = false;
        double limitParameter = l.limitParameter;
        const int side[2] = {l.side[0], l.side[1]};
        for (int step = 0; step < kCrossingSteps; ++step) {
            KAM_Line line;
            if (!LineAt(foot, line)) break;
            KAM_Interval window(std::min(l.t, f.t), std::max(l.t, f.t));
            KAM_Point3d c;
            double tNew = KAM_UNSET_VALUE, gap = KAM_UNSET_VALUE;
            RefineClosestPointsLineCurve(line, m_curve, t, window, c, &tNew, &gap);
            if (!KAM_IsSet(gap) || !KAM_IsSet(tNew)) break;
            if (gap < bestGap) {
                bestGap = gap;
                best = Entry{tNew, foot};
            }
            if (gap >= previousGap) {
                if (reset) break;
                reset = true;
                foot = f.foot;
                if (f.onLimit) limitParameter = f.limitParameter;
                previousGap = std::numeric_limits<double>::max();
                continue;
            }
            previousGap = gap;
            t = tNew;
            if (gap <= kGapTolerance) break;
            if (l.onLimit && m_limit) {
                const double s = OnLimit(c, limitParameter);
                if (!KAM_IsSet(s)) break;
                const KAM_Point2d next = m_limit2d->PointAt(s, 0);
                if (!KAM_IsSet(next.x) || !KAM_IsSet(next.y)) break;
                limitParameter = s;
                foot = next;
                continue;
            }
            // Move along the side (on a corner along both, the nearer move wins; v = const on a tie).
            KAM_Point2d next = foot;
            double nextDistance = std::numeric_limits<double>::max();
            for (int d = 1; d >= 0; --d) {
                if (side[d] < 0) continue;
                const KAM_Curve3d_ptr& boundary = m_boundary[d][side[d]];
                if (!boundary) continue;
                const int free = 1 - d;
                KAM_Interval span;
                KAM_Point3d q;
                double s = KAM_UNSET_VALUE, distance = KAM_UNSET_VALUE;
                if (m_along) {
                    RefineClosestPointsLineCurve(KAM_Line(c, m_direction), boundary, Coordinate(foot, free), span, q,
                                                 &s, &distance);
                } else {
                    int endFlag;
                    RefineClosestPointOnCurve(c, boundary, Coordinate(foot, free), span, q, &s, &distance, &endFlag);
                }
                if (!KAM_IsSet(s) || !KAM_IsSet(distance) || !(distance < nextDistance)) continue;
                nextDistance = distance;
                next = foot;
                Coordinate(next, free) = s;
                Coordinate(next, d) = side[d] == 0 ? m_domain[d].Min() : m_domain[d].Max();
            }
            if (nextDistance == std::numeric_limits<double>::max()) break;
            if (!m_along) PolishAlongSide(c, next, side);
            foot = next;
        }
        if (!m_along && !l.onLimit && bestGap > kCrossingGap) SolveCrossingOnSide(f, l, side, best);
        return best;
    }

    // Normal projection, one side: the gap from C(t) to its nearest point on the side has no part
    // across the side exactly where the projection leaves the surface. That part changes sign from
    // the found sample to the lost one; regula falsi (Illinois) finds where, when the walk stalled
    // short of it.
    void SolveCrossingOnSide(const Sample& f, const Sample& l, const int side[2], Entry& best) const {
        if ((side[0] >= 0) == (side[1] >= 0)) return;
        const int across = side[0] >= 0 ? 0 : 1;
        KAM_Point2d foot = best.foot;
        auto across_part = [&](double t, KAM_Point2d& at) {
            const KAM_Point3d c = m_curve->PointAt(t, 0);
            if (!KAM_IsSet(c.x)) return KAM_UNSET_VALUE;
            PolishAlongSide(c, at, side);
            KAM_Point3d s, su, sv;
            if (!m_surface->Ev1Der(at.x, at.y, s, su, sv, 0, 0)) return KAM_UNSET_VALUE;
            const KAM_Point3d d = across == 0 ? su : sv;
            const double length = std::sqrt(d.SquaredLength());
            return length > 0.0 ? DotProduct3d(c - s, d) / length : KAM_UNSET_VALUE;
        };
        KAM_Point2d fa = f.foot, la = l.foot;
        Coordinate(fa, across) = Coordinate(l.foot, across);
        double a = f.t, b = l.t, ga = across_part(a, fa), gb = across_part(b, la);
        if (!KAM_IsSet(ga) || !KAM_IsSet(gb) || !(ga * gb < 0.0)) return;
        int kept = 0;
        for (int step = 0; step < 100 && std::fabs(b - a) > 1e-15 * (1.0 + std::fabs(a)); ++step) {
            const double t = (a * gb - b * ga) / (gb - ga);
            foot = std::fabs(t - a) < std::fabs(t - b) ? fa : la;
            const double g = across_part(t, foot);
            if (!KAM_IsSet(g)) return;
            if (g * gb < 0.0) {
                a = b, ga = gb, fa = la, kept = 0;
            } else if (++kept >= 2) {
                ga *= 0.5;
            }
            b = t, gb = g, la = foot;
            if (g == 0.0) break;
        }
        best = Entry{b, la};
    }

    // Newton steps on the distance from c along one side: the boundary refinement stops once its
    // point moves by less than the point tolerance, too coarse for the crossing's foot point.
    void PolishAlongSide(const KAM_Point3d& c, KAM_Point2d& foot, const int side[2]) const {
        if ((side[0] >= 0) == (side[1] >= 0)) return;
        const int free = side[0] >= 0 ? 1 : 0;
        for (int step = 0; step < 4; ++step) {
            KAM_Point3d s, su, sv, suu, suv, svv;
            if (!m_surface->Ev2Der(foot.x, foot.y, s, su, sv, suu, suv, svv, 0, 0)) return;
            const KAM_Point3d r = c - s, d1 = free == 0 ? su : sv, d2 = free == 0 ? suu : svv;
            const double h = d1.SquaredLength() - DotProduct3d(r, d2);
            if (!(h > KAM_ZERO_TOLERANCE)) return;
            double x = Coordinate(foot, free) + DotProduct3d(r, d1) / h;
            m_domain[free].Clamp(x);
            if (!std::isfinite(x) || x == Coordinate(foot, free)) return;
            Coordinate(foot, free) = x;
        }
    }

private:
    KAM_Curve3d_ptr m_curve;
    KAM_Surface_ptr m_surface;
    bool m_along;
    KAM_Point3d m_direction;
    double m_maximumDistance;
    KAM_Interval m_domain[2];
    double m_tolerance[2];
    KAM_Interval m_curveDomain;
    double m_tT = 0.0;
    KAM_Curve3d_ptr m_boundary[2][2];  // [fixed direction][low, high end]
    KAM_PolylineCurve2d_ptr m_polygon;
    KAM_Curve3d_ptr m_limit;
    KAM_Curve2d_ptr m_limit2d;
    KAM_SurfaceSampleCache m_cache;
};

}  // namespace

void KAM_CurveOverSurface::ComputeFootPointCurve() {
    ForgetPoints();
    m_valid = m_startOnBoundary = m_endOnBoundary = m_reversed = false;
    m_isoDirection = m_nearIsoDirection = -1;
    m_parameters.SetCount(0);
    m_footPoints.SetCount(0);
    if (!m_curve || !m_surface || !m_curve->IsValid() || !m_surface->IsValid()) return;

    KAM_Array<double> parameters;
    KAM_ObjectArray<KAM_Point3d> points;
    SampleCurve3d(m_curve, parameters, points);
    const int n = std::min(parameters.GetCount(), points.GetCount());
    if (n < 2) return;
    FootPointRun run(m_curve, m_surface, HasDirection(), UnitDirection(), m_maximumDistance, m_limitingCurve,
                     m_limitingPolygon);
    std::vector<Sample> samples(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        samples[size_t(i)].t = parameters[i];
        samples[size_t(i)].p = points[i];
    }
    // Sample 0 is seeded from sample 1, which starts with a global search.
    for (int i = 1; i < n; ++i) run.Project(samples[size_t(i)], i > 1 ? &samples[size_t(i) - 1] : nullptr);
    run.Project(samples[0], &samples[1]);
    // Foot points are taken to rounding, so that an exact iso line reads as one; a foot on a side
    // moves along it only, and stays as found when the polish would take it off the side.
    for (Sample& s : samples) {
        if (s.lost) continue;
        if (s.OnBoundary()) {
            if (HasDirection()) continue;
            KAM_Point2d polished = s.foot;
            Polish(s.p, polished);
            if ((s.side[0] >= 0 && polished.x != s.foot.x) || (s.side[1] >= 0 && polished.y != s.foot.y)) continue;
            s.foot = polished;
        } else {
            Polish(s.p, s.foot);
        }
        s.gap = std::sqrt((s.p - m_surface->PointAt(s.foot.x, s.foot.y, 0, 0)).SquaredLength());
    }

    const double domainLength = m_curve->Domain().Length();
    const double tT = run.CurveTolerance();
    std::vector<Entry> kept;
    bool startFlag = false, endFlag = false;
    for (int i = 0; i < n && !m_valid;) {
        if (samples[size_t(i)].lost) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < n && !samples[size_t(last) + 1].lost) ++last;
        std::vector<Entry> entries;
        for (int j = i; j <= last; ++j) entries.push_back(Entry{samples[size_t(j)].t, samples[size_t(j)].foot});
        if (i == 0) {
            startFlag = samples[0].OnBoundary();
        } else {
            startFlag = true;
            const Entry c = run.Crossing(samples[size_t(i)], samples[size_t(i) - 1]);
            if (!c.IsSet()) {
                // No crossing to place: the run starts at its first found sample.
            } else if (std::fabs(c.t - entries.front().t) <= tT)
                entries.front() = c;
            else if (c.t < entries.front().t)
                entries.insert(entries.begin(), c);
        }
        const int next = last + 1;
        if (entries.size() < 2 && last != n - 1) {
            i = next;
            continue;
        }
        if (last == n - 1) {
            endFlag = samples[size_t(n) - 1].OnBoundary();
        } else {
            endFlag = true;
            const Entry c = run.Crossing(samples[size_t(last)], samples[size_t(next)]);
            if (!c.IsSet()) {
                // No crossing to place: the run ends at its last found sample.
            } else if (std::fabs(c.t - entries.back().t) <= tT)
                entries.back() = c;
            else if (c.t > entries.back().t)
                entries.push_back(c);
        }
        if (entries.size() >= 2 && entries.back().t - entries.front().t >= kShortestRun * domainLength) {
            m_valid = true;
            kept = std::move(entries);
            m_startOnBoundary = startFlag;
            m_endOnBoundary = endFlag;
        }
        i = next;
    }
    if (!m_valid) return;
    for (const Entry& e : kept) {
        m_parameters.Append(e.t);
        m_footPoints.Append(e.foot);
    }

    // Iso and near-iso classification.
    const int count = m_footPoints.GetCount();
    KAM_Point2d mean(0, 0);
    for (const KAM_Point2d& p : m_footPoints) mean = KAM_Point2d(mean.x + p.x, mean.y + p.y);
    mean = KAM_Point2d(mean.x / count, mean.y / count);
    bool sameU = true, sameV = true;
    for (const KAM_Point2d& p : m_footPoints) {
        sameU = sameU && std::fabs(p.x - mean.x) <= KAM_DOUBLE_EPSILON;
        sameV = sameV && std::fabs(p.y - mean.y) <= KAM_DOUBLE_EPSILON;
    }
    const KAM_Point2d& first = m_footPoints[0];
    const KAM_Point2d& lastFoot = m_footPoints[count - 1];
    if (sameU) {
        m_isoDirection = 1;
        m_reversed = first.y > lastFoot.y;
    } else if (sameV) {
        m_isoDirection = 0;
        m_reversed = first.x > lastFoot.x;
    } else {
        bool increasing[2] = {true, true}, decreasing[2] = {true, true};
        double maxAngle[2] = {0.0, 0.0}, minAngle[2] = {KAM_PI, KAM_PI};
        KAM_Interval range[2];
        for (int i = 0; i < count; ++i) {
            const KAM_Point2d& p = m_footPoints[i];
            KAM_SurfaceDerivatives r = m_surface->DerivativesAt(p.x, p.y, 1, 0, 0);
            const KAM_CurveDerivatives c = m_curve->DerivativesAt(m_parameters[i], 1, i == 0 ? 1 : 0);
            if (r.order < 1 || c.order < 1) {
                increasing[0] = increasing[1] = decreasing[0] = decreasing[1] = false;
                break;
            }
            r.ComputeDualBasis();
            const double d[2] = {DotProduct3d(c.d1, r.dualU), DotProduct3d(c.d1, r.dualV)};
            const KAM_Point3d partial[2] = {r.su, r.sv};
            for (int k = 0; k < 2; ++k) {
                const double x = Coordinate(p, k);
                const bool grows = i + 1 < count ? Coordinate(m_footPoints[i + 1], k) > x : true;
                const bool falls = i + 1 < count ? Coordinate(m_footPoints[i + 1], k) < x : true;
                increasing[k] = increasing[k] && d[k] > 0.0 && grows;
                decreasing[k] = decreasing[k] && d[k] < 0.0 && falls;
                double a = AngleBetween3d(c.d1, partial[k]);
                if (a > KAM_HALF_PI) a = KAM_PI - a;
                maxAngle[k] = std::max(maxAngle[k], a);
                minAngle[k] = std::min(minAngle[k], a);
                (void)range[k].Union(x);  // a set coordinate always joins the range
            }
        }
        for (int k = 0; k < 2; ++k) {
            const int other = 1 - k;
            const bool monotone = increasing[k] || decreasing[k];
            if (monotone && maxAngle[k] <= kNearIsoAngle && minAngle[other] >= kAcrossAngle &&
                range[other].Length() <= kNearIsoRange * m_surface->Domain(other).Length()) {
                m_nearIsoDirection = k == 0 ? 1 : 0;
                m_reversed = decreasing[k];
            }
        }
    }

    // The curve is cut to the run kept.
    const KAM_Interval domain = m_curve->Domain();
    const double t0 = m_parameters[0], t1 = m_parameters[count - 1];
    if (t0 != domain.Min() || t1 != domain.Max()) {
        KAM_Curve3d_ptr trimmed(m_curve->Duplicate());
        if (trimmed && trimmed->Trim(KAM_Interval(t0, t1), KAM_PARAMETER_TOLERANCE)) {
            m_curve = trimmed;
            const KAM_Interval now = m_curve->Domain();
            m_parameters[0] = now.Min();
            m_parameters[count - 1] = now.Max();
        }
    }
}

void KAM_CurveOverSurface::ExtendToSurfaceBoundary(const char* endFlags, double maximumExtension) {
    ForgetPoints();
    if (!endFlags || (m_startOnBoundary && m_endOnBoundary) || !m_curve || !m_surface) return;
    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(m_curve);
    if (!nurbs || m_curve->IsClosed(KAM_ZERO_TOLERANCE) || m_footPoints.GetCount() < 2) return;
    const KAM_Interval domain = m_curve->Domain();
    KAM_Interval grown = domain;
    const bool flagged[2] = {endFlags[0] != 0, endFlags[1] != 0};
    const bool onBoundary[2] = {m_startOnBoundary, m_endOnBoundary};
    for (int end = 0; end < 2; ++end) {
        if (onBoundary[end] || !flagged[end]) continue;
        const double t = end == 0 ? domain.Min() : domain.Max();
        const KAM_Point2d p = end == 0 ? m_footPoints[0] : m_footPoints[m_footPoints.GetCount() - 1];
        const KAM_CurveDerivatives c = m_curve->DerivativesAt(t, 1, end == 0 ? 1 : 0);
        KAM_SurfaceDerivatives r = m_surface->DerivativesAt(p.x, p.y, 1, 0, 0);
        if (c.order < 1 || r.order < 1) continue;
        r.ComputeDualBasis();
        double d[2] = {DotProduct3d(c.d1, r.dualU), DotProduct3d(c.d1, r.dualV)};
        if (end == 0) d[0] = -d[0], d[1] = -d[1];
        double h = KAM_UNSET_VALUE;
        for (int k = 0; k < 2; ++k) {
            const KAM_Interval side = m_surface->Domain(k);
            const double x = Coordinate(p, k);
            double q = KAM_UNSET_VALUE;
            if (d[k] > 0.0) q = (side.Max() - x) / d[k];
            if (d[k] < 0.0) q = (side.Min() - x) / d[k];
            if (!std::isfinite(q) || !(q < std::numeric_limits<double>::max()) || !KAM_IsSet(q)) continue;
            if (!KAM_IsSet(h) || q < h) h = q;
        }
        if (!KAM_IsSet(h)) continue;
        h *= 1.25;
        const double speed = std::sqrt(c.d1.SquaredLength());
        if (KAM_IsSet(maximumExtension) && maximumExtension > 0.0 && speed > KAM_DOUBLE_EPSILON)
            h = std::min(h, maximumExtension / speed);
        if (end == 0)
            grown.t0 -= h;
        else
            grown.t1 += h;
    }
    if (grown == domain) return;
    KAM_NurbsCurve3d_ptr extended(m_curve->Duplicate());
    if (extended && extended->Engine().Extend(grown)) m_curve = KAM_Curve3d_ptr(extended);
}
