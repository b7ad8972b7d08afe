// The NURBS curve's closest point against an oracle of the test's own (dense sampling, each promising
// sample refined by golden-section search on the distance) and against the generic sampled search of
// ON_Curve, which it must never do worse than: seeded random curves of degrees 1 to 7, rational or
// not, with kinks, empty-span-free knots of every multiplicity, sub-domains, and points on, near, far
// from, beyond the ends of and at the centres of curvature of the curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_curve_proxy.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_poly_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

struct Oracle {
    double distance = INFINITY;
    double t = 0.0;
};

// Golden-section search of the distance on [a, b], started from the better end.
void Refine(const ON_Curve& c, const ON_3dPoint& p, double a, double b, Oracle& best) {
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    double f1 = c.PointAt(x1).DistanceTo(p), f2 = c.PointAt(x2).DistanceTo(p);
    for (int k = 0; k < 90 && b - a > 1e-16 * std::max(1.0, std::fabs(a)); ++k) {
        if (f1 < f2) {
            b = x2, x2 = x1, f2 = f1;
            x1 = b - g * (b - a);
            f1 = c.PointAt(x1).DistanceTo(p);
        } else {
            a = x1, x1 = x2, f1 = f2;
            x2 = a + g * (b - a);
            f2 = c.PointAt(x2).DistanceTo(p);
        }
    }
    const double ends[4][2] = {{x1, f1}, {x2, f2}, {a, c.PointAt(a).DistanceTo(p)}, {b, c.PointAt(b).DistanceTo(p)}};
    for (const auto& e : ends)
        if (e[1] < best.distance) best = {e[1], e[0]};
}

// Dense samples of one domain, shared by the queries on it.
struct Dense {
    std::vector<double> t;
    std::vector<ON_3dPoint> p;
    double chord = 0.0;  // the longest chord between neighbours
};

Dense Sample(const ON_Curve& c, const ON_Interval& d, int n) {
    Dense s;
    for (int i = 0; i <= n; ++i) {
        s.t.push_back(d.ParameterAt(static_cast<double>(i) / n));
        s.p.push_back(c.PointAt(s.t.back()));
        if (i > 0) s.chord = std::max(s.chord, s.p[static_cast<size_t>(i)].DistanceTo(s.p[static_cast<size_t>(i - 1)]));
    }
    return s;
}

Oracle ClosestByOracle(const ON_Curve& c, const Dense& s, const ON_3dPoint& p) {
    const size_t n = s.t.size();
    std::vector<double> dist(n);
    double lowest = INFINITY;
    for (size_t i = 0; i < n; ++i) lowest = std::min(lowest, dist[i] = s.p[i].DistanceTo(p));
    // Only a local minimum within a chord of the lowest sample can hold a closer point; when many tie
    // (a point at a centre of curvature), the lowest dozen stand for them.
    std::vector<std::pair<double, size_t>> minima;
    for (size_t i = 0; i < n; ++i) {
        const bool local = (i == 0 || dist[i] <= dist[i - 1]) && (i + 1 == n || dist[i] <= dist[i + 1]);
        if (local && dist[i] <= lowest + 2.0 * s.chord) minima.emplace_back(dist[i], i);
    }
    std::sort(minima.begin(), minima.end());
    if (minima.size() > 12) minima.resize(12);
    Oracle best{dist[0], s.t[0]};
    for (const auto& m : minima)
        Refine(c, p, s.t[m.second > 0 ? m.second - 1 : 0], s.t[std::min(m.second + 1, n - 1)], best);
    return best;
}

// A clamped curve of the given degree and spans: interior multiplicities 1..degree (degree: a kink
// or worse), CVs in a box, and when rational weights spread over [0.2, 5].
ON_NurbsCurve MakeCurve(std::mt19937& rng, int dim, bool rational, int degree, int spans, bool closed) {
    std::uniform_real_distribution<double> coord(-1.0, 1.0), gap(0.2, 1.5), unit(0.0, 1.0);
    std::vector<double> knots(static_cast<size_t>(degree), 0.0);
    double t = 0.0;
    for (int s = 1; s < spans; ++s) {
        t += gap(rng);
        const int m = unit(rng) < 0.7 ? 1 : 1 + static_cast<int>(unit(rng) * degree) % degree;
        knots.insert(knots.end(), static_cast<size_t>(m), t);
    }
    t += gap(rng);
    knots.insert(knots.end(), static_cast<size_t>(degree), t);
    const int order = degree + 1;
    const int cv_count = static_cast<int>(knots.size()) - order + 2;
    ON_NurbsCurve c(dim, rational, order, cv_count);
    for (int i = 0; i < c.KnotCount(); ++i) (void)c.SetKnot(i, knots[static_cast<size_t>(i)]);  // in range
    std::vector<ON_3dPoint> cvs;
    for (int i = 0; i < cv_count; ++i) {
        const double x = coord(rng) + 0.6 * i;  // a general drift, with loops and folds from the noise
        const double y = coord(rng);
        const double z = dim > 2 ? coord(rng) : 0.0;
        cvs.emplace_back(x, y, z);
    }
    if (closed) cvs.back() = cvs.front();
    for (int i = 0; i < cv_count; ++i) {
        const double w = rational ? std::exp(std::log(0.2) + unit(rng) * std::log(25.0)) : 1.0;
        const ON_3dPoint& q = cvs[static_cast<size_t>(i)];
        (void)c.SetCV(i, ON_4dPoint(q.x * w, q.y * w, q.z * w, w));  // in range
    }
    return c;
}

// A query point of one of the awkward kinds, about the curve c over the domain d.
ON_3dPoint MakePoint(std::mt19937& rng, const ON_Curve& c, const ON_Interval& d, int kind) {
    std::uniform_real_distribution<double> unit(0.0, 1.0), coord(-1.0, 1.0);
    const ON_3dVector noise(coord(rng), coord(rng), coord(rng));
    const double t = d.ParameterAt(unit(rng));
    switch (kind) {
        case 0: return c.PointAt(t);                                   // on the curve
        case 1: return c.PointAt(t) + noise * 1e-3;                    // just off it
        case 2: return c.PointAt(t) + noise * 0.3;                     // near it
        case 3: return c.PointAt(d.ParameterAt(0.5)) + noise * 100.0;  // far off
        case 4: {                                                      // beyond an end, near the tangent
            const bool start = unit(rng) < 0.5;
            const double e = start ? d[0] : d[1];
            ON_3dVector tangent = c.TangentAt(e);
            if (start) tangent = -tangent;
            return c.PointAt(e) + tangent * (0.01 + 2.0 * unit(rng)) + noise * 1e-4;
        }
        case 5: {  // at a centre of curvature
            const ON_3dVector k = c.CurvatureAt(t);
            const double k2 = k * k;
            if (!(k2 > 1e-6)) return c.PointAt(t) + noise;
            return c.PointAt(t) + k / k2 + noise * 1e-6;
        }
        default: {  // anywhere about it
            ON_BoundingBox box = c.BoundingBox();
            return ON_3dPoint(box.m_min.x + (box.m_max.x - box.m_min.x) * unit(rng),
                              box.m_min.y + (box.m_max.y - box.m_min.y) * unit(rng), coord(rng));
        }
    }
}

struct Tally {
    int cases = 0, worse_than_sampled = 0, worse_than_oracle = 0;
    int sampled_worse_than_oracle = 0;  // the generic sampled search's misses, for the record
};

// Queries of every kind on c over d (a sub-domain when sub) against the oracle and the sampled search.
void CheckQueries(std::mt19937& rng, const ON_Curve& c, const ON_Interval& d, bool sub, int points, int dense_count,
                  int label, Tally& tally) {
    const Dense dense = Sample(c, d, dense_count);
    for (int j = 0; j < points; ++j) {
        const ON_3dPoint p = MakePoint(rng, c, d, j % 7);
        const Oracle oracle = ClosestByOracle(c, dense, p);
        double t = 0.0, t_sampled = 0.0;
        ASSERT_TRUE(c.GetClosestPoint(p, &t, 0.0, sub ? &d : nullptr)) << label << " " << j;
        ASSERT_TRUE(c.ON_Curve::GetClosestPoint(p, &t_sampled, 0.0, sub ? &d : nullptr)) << label << " " << j;
        ASSERT_TRUE(t >= d[0] && t <= d[1])
            << label << " " << j << ": " << t << " outside [" << d[0] << ", " << d[1] << "]";
        const double found = c.PointAt(t).DistanceTo(p);
        const double sampled = c.PointAt(t_sampled).DistanceTo(p);
        const double scale = std::max(1.0, oracle.distance);
        ++tally.cases;
        if (sampled > oracle.distance + 1e-9 * scale) ++tally.sampled_worse_than_oracle;
        if (found > sampled + 1e-11 * scale) {
            ++tally.worse_than_sampled;
            ADD_FAILURE() << "farther than the sampled search: curve " << label << " point " << j << " kind " << j % 7
                          << ": " << found << " against " << sampled;
        }
        if (found > oracle.distance + 1e-9 * scale) {
            ++tally.worse_than_oracle;
            ADD_FAILURE() << "farther than the oracle: curve " << label << " point " << j << " kind " << j % 7 << ": "
                          << found << " at " << t << " against " << oracle.distance << " at " << oracle.t;
        }
        // The reach: refused when the closest point lies beyond it, found when it lies within.
        if (found > 1e-6) {
            double r = 0.0;
            EXPECT_FALSE(c.GetClosestPoint(p, &r, 0.5 * found, sub ? &d : nullptr)) << label << " " << j;
            EXPECT_TRUE(c.GetClosestPoint(p, &r, 2.0 * found, sub ? &d : nullptr)) << label << " " << j;
        }
    }
}

// A random sub-interval of d, at least a thousandth of it.
ON_Interval SubInterval(std::mt19937& rng, const ON_Interval& d) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double a = d.ParameterAt(unit(rng)), b = d.ParameterAt(unit(rng));
    if (a > b) std::swap(a, b);
    if (b - a < 1e-3 * d.Length()) {
        a = std::max(d[0], a - 1e-3 * d.Length());
        b = std::min(d[1], a + 1e-3 * d.Length());
    }
    return ON_Interval(a, b);
}

// Random curves of degrees 1 to 7, 1 to 6 spans; with proxy, each shown through a curve proxy of a
// random part, reversed or not, on a domain of its own.
void RunCases(unsigned seed, int curves, int points_per_curve, int dense_per_span, bool proxy, Tally& tally) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int degrees[] = {1, 2, 3, 3, 3, 4, 5, 7};
    for (int k = 0; k < curves; ++k) {
        const int degree = degrees[k % 8];
        const int spans = 1 + static_cast<int>(unit(rng) * 6);
        const bool rational = unit(rng) < 0.5;
        const int dim = unit(rng) < 0.2 ? 2 : 3;
        const ON_NurbsCurve c = MakeCurve(rng, dim, rational, degree, spans, unit(rng) < 0.15);
        ASSERT_TRUE(c.IsValid()) << k;
        const bool sub = unit(rng) < 0.3;
        if (!proxy) {
            const ON_Interval d = sub ? SubInterval(rng, c.Domain()) : c.Domain();
            CheckQueries(rng, c, d, sub, points_per_curve, dense_per_span * spans, k, tally);
            continue;
        }
        ON_CurveProxy shown(&c, unit(rng) < 0.5 ? c.Domain() : SubInterval(rng, c.Domain()));
        if (unit(rng) < 0.5) ASSERT_TRUE(shown.Reverse());
        if (unit(rng) < 0.5) ASSERT_TRUE(shown.SetDomain(-2.0, 5.0 * unit(rng) + 0.1));
        const ON_Interval d = sub ? SubInterval(rng, shown.Domain()) : shown.Domain();
        CheckQueries(rng, shown, d, sub, points_per_curve, dense_per_span * spans, k, tally);
    }
}

}  // namespace

TEST(OnNurbsCurveClosestPoint, NeverFartherThanTheSampledSearchNorTheOracle) {
    Tally tally;
    RunCases(20261217u, 250, 16, 200, false, tally);
    EXPECT_EQ(tally.worse_than_sampled, 0);
    EXPECT_EQ(tally.worse_than_oracle, 0);
}

// Through curve proxies (as brep edges and trims are): the shown curve's search over the shown part.
TEST(OnNurbsCurveClosestPoint, ThroughProxies) {
    Tally tally;
    RunCases(99u, 80, 14, 200, true, tally);
    EXPECT_EQ(tally.worse_than_sampled, 0);
    EXPECT_EQ(tally.worse_than_oracle, 0);
}

// The same at a larger scale, by hand.
TEST(OnNurbsCurveClosestPoint, DISABLED_ManyMoreCases) {
    Tally tally;
    RunCases(7u, 20000, 10, 1000, false, tally);
    RunCases(8u, 5000, 10, 1000, true, tally);
    EXPECT_EQ(tally.worse_than_sampled, 0);
    EXPECT_EQ(tally.worse_than_oracle, 0);
}

// The exact circle as a rational quadratic: from its centre every point is closest, from anywhere
// else the closed form; sub-domains give the nearer end when the closed-form point lies outside.
TEST(OnNurbsCurveClosestPoint, CircleClosedForms) {
    const double s = std::sqrt(0.5);
    const double pts[9][3] = {{1, 0, 1},   {1, 1, s},  {0, 1, 1},  {-1, 1, s}, {-1, 0, 1},
                              {-1, -1, s}, {0, -1, 1}, {1, -1, s}, {1, 0, 1}};
    ON_NurbsCurve c(3, true, 3, 9);
    const double knots[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    for (int i = 0; i < 10; ++i) (void)c.SetKnot(i, knots[i]);  // in range
    for (int i = 0; i < 9; ++i)
        (void)c.SetCV(i, ON_4dPoint(2 * pts[i][0] * pts[i][2], 2 * pts[i][1] * pts[i][2], 0.0, pts[i][2]));
    double t = 0.0;
    ASSERT_TRUE(c.GetClosestPoint(ON_3dPoint(0, 0, 0), &t));
    EXPECT_NEAR(c.PointAt(t).DistanceTo(ON_3dPoint(0, 0, 0)), 2.0, 1e-12);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * ON_PI), radius(0.01, 6.0), height(-2.0, 2.0);
    for (int k = 0; k < 200; ++k) {
        const double a = angle(rng), r = radius(rng), z = height(rng);
        const ON_3dPoint p(r * std::cos(a), r * std::sin(a), z);
        const ON_3dPoint expect(2.0 * std::cos(a), 2.0 * std::sin(a), 0.0);
        ASSERT_TRUE(c.GetClosestPoint(p, &t)) << k;
        EXPECT_LT(c.PointAt(t).DistanceTo(expect), 1e-7) << k;
        // On the quarter [0, 1] (angles 0 to 90 degrees) the answer is the closed form or an end.
        const ON_Interval quarter(0.0, 1.0);
        ASSERT_TRUE(c.GetClosestPoint(p, &t, 0.0, &quarter)) << k;
        ASSERT_TRUE(t >= 0.0 && t <= 1.0) << k;
        const ON_3dPoint ends[2] = {ON_3dPoint(2, 0, 0), ON_3dPoint(0, 2, 0)};
        const double want =
            a <= 0.5 * ON_PI ? expect.DistanceTo(p) : std::min(ends[0].DistanceTo(p), ends[1].DistanceTo(p));
        EXPECT_NEAR(c.PointAt(t).DistanceTo(p), want, 1e-9) << k;
    }
}

namespace {

// A seeded chain of 2 to 6 segments, each starting where the last one ends: lines, arcs (some
// reversed, some over most of a turn), polylines and NURBS pieces of the kinds above, on domains of
// their own; sometimes the whole chain is reversed or given a new domain.
std::unique_ptr<ON_PolyCurve> MakeChain(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0), coord(-1.0, 1.0);
    auto chain = std::make_unique<ON_PolyCurve>();
    ON_3dPoint end{coord(rng), coord(rng), coord(rng)};
    const int count = 2 + static_cast<int>(unit(rng) * 5);
    for (int k = 0; k < count; ++k) {
        const ON_3dVector step{0.5 + unit(rng), coord(rng), coord(rng)};
        ON_Curve* segment = nullptr;
        switch (static_cast<int>(unit(rng) * 4)) {
            case 0: segment = new ON_LineCurve(end, end + step); break;
            case 1: {
                const double radius = 0.2 + 1.5 * unit(rng), angle = 0.1 + 6.0 * unit(rng);
                ON_3dVector x = step, y{coord(rng), coord(rng), coord(rng)};
                EXPECT_TRUE(x.Unitize());
                y = y - x * (x * y);
                EXPECT_TRUE(y.Unitize());
                auto* arc = new ON_ArcCurve(ON_Arc(ON_Plane(end - radius * x, x, y), radius, angle));
                if (unit(rng) < 0.3) {
                    // Reversed, then moved so that its new start meets the chain.
                    EXPECT_TRUE(arc->Reverse());
                    const ON_3dVector shift = end - arc->PointAtStart();
                    arc->m_arc.plane.origin = arc->m_arc.plane.origin + shift;
                }
                if (unit(rng) < 0.5) EXPECT_TRUE(arc->SetDomain(0.0, 0.1 + 3.0 * unit(rng)));
                segment = arc;
                break;
            }
            case 2: {
                ON_3dPointArray points;
                points.Append(end);
                const int n = 2 + static_cast<int>(unit(rng) * 5);
                for (int i = 1; i < n; ++i)
                    points.Append(*points.Last() +
                                  ON_3dVector{0.1 + 0.5 * unit(rng), 0.6 * coord(rng), 0.6 * coord(rng)});
                segment = new ON_PolylineCurve(points);
                break;
            }
            default: {
                const int degree = 2 + static_cast<int>(unit(rng) * 3);
                const bool rational = unit(rng) < 0.5;
                const int spans = 1 + static_cast<int>(unit(rng) * 3);
                ON_NurbsCurve c = MakeCurve(rng, 3, rational, degree, spans, false);
                const ON_3dVector shift = end - c.PointAtStart();
                for (int i = 0; i < c.CVCount(); ++i) {
                    ON_4dPoint cv;
                    EXPECT_TRUE(c.GetCV(i, cv));
                    EXPECT_TRUE(c.SetCV(
                        i, ON_4dPoint(cv.x + cv.w * shift.x, cv.y + cv.w * shift.y, cv.z + cv.w * shift.z, cv.w)));
                }
                segment = new ON_NurbsCurve(c);
                break;
            }
        }
        end = segment->PointAtEnd();
        EXPECT_TRUE(chain->Append(segment));
    }
    if (unit(rng) < 0.3) EXPECT_TRUE(chain->Reverse());
    if (unit(rng) < 0.3) EXPECT_TRUE(chain->SetDomain(-1.0, 2.0 * unit(rng)));
    return chain;
}

}  // namespace

// Chains of lines, arcs, polylines and NURBS pieces: each segment's own search, the best taken, is
// never farther than the oracle (dense samples, refined) nor than the generic sampled search, which
// misses the nearest point of such chains (several in a thousand queries: the record shows how many).
// Sub-domains cut segments anywhere.
TEST(OnPolyCurveClosestPoint, SeededChainsOfLinesArcsPolylinesAndNurbsPieces) {
    std::mt19937 rng(68);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Tally tally;
    for (int k = 0; k < 120; ++k) {
        const std::unique_ptr<ON_PolyCurve> chain = MakeChain(rng);
        ASSERT_TRUE(chain->IsValid()) << k;
        const bool sub = unit(rng) < 0.3;
        const ON_Interval d = sub ? SubInterval(rng, chain->Domain()) : chain->Domain();
        CheckQueries(rng, *chain, d, sub, 14, 300 * chain->Count(), k, tally);
    }
    RecordProperty("sampled_search_misses", tally.sampled_worse_than_oracle);
    RecordProperty("cases", tally.cases);
    EXPECT_EQ(tally.worse_than_sampled, 0);
    EXPECT_EQ(tally.worse_than_oracle, 0);
}

// The arc and the polyline alone, closed forms: from the arc's centre every point is as near, so
// the start; a point above the arc's plane finds the foot of its projection; a foot outside the arc
// gives the nearer end; a polyline's nearest point is on the segment it projects on.
TEST(OnPolyCurveClosestPoint, ArcAndPolylineClosedForms) {
    const ON_ArcCurve arc(
        ON_Arc(ON_Plane(ON_3dPoint(1, 2, 3), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0)), 2.0, 0.5 * ON_PI), 10.0,
        20.0);
    double t = 0.0;
    ASSERT_TRUE(arc.GetClosestPoint(ON_3dPoint(1, 2, 7), &t));
    EXPECT_EQ(t, 10.0);
    const double cases[][4] = {
        // point x, y, z; expected parameter
        {1 + 5 * std::cos(0.3), 2 + 5 * std::sin(0.3), 9.0, 10.0 + 10.0 * 0.3 / (0.5 * ON_PI)},
        {1 + std::cos(1.2), 2 + std::sin(1.2), 3.0, 10.0 + 10.0 * 1.2 / (0.5 * ON_PI)},
        {1 + std::cos(-0.4), 2 + std::sin(-0.4), 3.0, 10.0},  // before the start
        {1 + std::cos(2.2), 2 + std::sin(2.2), 3.0, 20.0},    // past the end
        {1 + std::cos(-2.0), 2 + std::sin(-2.0), 3.0, 10.0},  // opposite, nearer the start
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(arc.GetClosestPoint(ON_3dPoint(c[0], c[1], c[2]), &t));
        EXPECT_NEAR(t, c[3], 1e-12) << c[0] << " " << c[1];
    }
    // A sub-domain holding only the end part: a foot before it gives the sub-domain's start.
    const ON_Interval tail(15.0, 20.0);
    ASSERT_TRUE(arc.GetClosestPoint(ON_3dPoint(1 + 3 * std::cos(0.2), 2 + 3 * std::sin(0.2), 3), &t, 0.0, &tail));
    EXPECT_EQ(t, 15.0);
    EXPECT_FALSE(arc.GetClosestPoint(ON_3dPoint(1, 2, 3), &t, 1.0));  // every point 2 away
    ON_3dPointArray points;
    points.Append(ON_3dPoint(0, 0, 0)), points.Append(ON_3dPoint(2, 0, 0)), points.Append(ON_3dPoint(2, 3, 0));
    const ON_PolylineCurve polyline(points);
    ASSERT_TRUE(polyline.GetClosestPoint(ON_3dPoint(1.5, -1, 4), &t));
    EXPECT_NEAR(t, 0.75, 1e-15);
    ASSERT_TRUE(polyline.GetClosestPoint(ON_3dPoint(3, 2, 0), &t));
    EXPECT_NEAR(t, 1.0 + 2.0 / 3.0, 1e-15);
}
