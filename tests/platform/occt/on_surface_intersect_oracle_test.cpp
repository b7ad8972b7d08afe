// The stand-in's surface–surface intersection against OpenCASCADE's GeomAPI_IntSS as an independent
// oracle, on seeded random bicubic pairs (crossing walls, stacked sheets that make loops and
// near-tangent touches, tilted planes) and on the cylinder and torus against planes: every point of
// our curves lies on both surfaces (by OpenCASCADE's projection), and the two answers lie within the
// tolerance of each other both ways (sampled Hausdorff distance).
#include <gtest/gtest.h>

#include <GeomAPI_IntSS.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_ssx_event.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"
#include "tests/support/case_runner.h"

namespace {

constexpr double kTol = 1.0e-3;
// OpenCASCADE's curves are sampled this densely, so that their chords stay far inside kTol.
constexpr int kOracleSamples = 600;
// Our vertices are solved to a hundredth of the tolerance; twice that confirms a point on a surface.
constexpr double kConfirmed = 2.0e-5;

Handle(Geom_BSplineSurface) ToOcct(const ON_NurbsSurface& n) {
    const int cu = n.CVCount(0), cv = n.CVCount(1);
    TColgp_Array2OfPnt poles(1, cu, 1, cv);
    TColStd_Array2OfReal weights(1, cu, 1, cv);
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            ON_3dPoint p;
            EXPECT_TRUE(n.GetCV(i, j, p));
            poles.SetValue(i + 1, j + 1, gp_Pnt(p.x, p.y, p.z));
            weights.SetValue(i + 1, j + 1, n.IsRational() ? n.Weight(i, j) : 1.0);
        }
    // Knots without their two end copies become distinct values with multiplicities.
    const auto knots = [&](int dir, std::vector<double>& values, std::vector<int>& mults) {
        for (int i = 0; i < n.KnotCount(dir); ++i) {
            const double k = n.Knot(dir, i);
            if (!values.empty() && values.back() == k)
                ++mults.back();
            else {
                values.push_back(k);
                mults.push_back(1);
            }
        }
        ++mults.front();
        ++mults.back();
    };
    std::vector<double> ku, kv;
    std::vector<int> mu, mv;
    knots(0, ku, mu);
    knots(1, kv, mv);
    TColStd_Array1OfReal uk(1, static_cast<int>(ku.size())), vk(1, static_cast<int>(kv.size()));
    TColStd_Array1OfInteger um(1, static_cast<int>(mu.size())), vm(1, static_cast<int>(mv.size()));
    for (size_t i = 0; i < ku.size(); ++i) {
        uk.SetValue(static_cast<int>(i) + 1, ku[i]);
        um.SetValue(static_cast<int>(i) + 1, mu[i]);
    }
    for (size_t i = 0; i < kv.size(); ++i) {
        vk.SetValue(static_cast<int>(i) + 1, kv[i]);
        vm.SetValue(static_cast<int>(i) + 1, mv[i]);
    }
    return new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, n.Degree(0), n.Degree(1));
}

// Distance to a bounded patch by OpenCASCADE's evaluation: a local Newton foot point from a seed
// (u, v), or OpenCASCADE's global projection without one. A foot clamped to a side gives an upper
// bound of the distance, so the checks below can only be stricter than the truth.
class Projector {
public:
    explicit Projector(const Handle(Geom_BSplineSurface) & s) : m_s(s) { s->Bounds(m_u0, m_u1, m_v0, m_v1); }
    double Distance(const ON_3dPoint& p) {
        double u = 0, v = 0;
        return Distance(p, u, v, false);
    }
    // With seeded, (u, v) is the seed; either way it receives the foot's parameters.
    double Distance(const ON_3dPoint& p, double& u, double& v, bool seeded) {
        const gp_Pnt q(p.x, p.y, p.z);
        if (!seeded) {
            GeomAPI_ProjectPointOnSurf proj(q, m_s, m_u0, m_u1, m_v0, m_v1);
            if (proj.NbPoints() == 0) return INFINITY;
            proj.LowerDistanceParameters(u, v);
        }
        for (int iter = 0; iter < 40; ++iter) {
            gp_Pnt sp;
            gp_Vec du, dv, duu, dvv, duv;
            m_s->D2(u, v, sp, du, dv, duu, dvv, duv);
            const gp_Vec r(q, sp);
            const double g0 = r.Dot(du), g1 = r.Dot(dv);
            const double a = du.Dot(du) + r.Dot(duu), b = du.Dot(dv) + r.Dot(duv), c = dv.Dot(dv) + r.Dot(dvv);
            const double det = a * c - b * b;
            double su = 0, sv = 0;
            if (det > 0 && a > 0) {
                su = -(c * g0 - b * g1) / det;
                sv = -(a * g1 - b * g0) / det;
            } else {
                su = -g0 / std::fmax(du.Dot(du), 1e-300);
                sv = -g1 / std::fmax(dv.Dot(dv), 1e-300);
            }
            const double nu = std::clamp(u + su, m_u0, m_u1), nv = std::clamp(v + sv, m_v0, m_v1);
            const bool done = std::fabs(nu - u) + std::fabs(nv - v) <= 1e-15 * (m_u1 - m_u0 + m_v1 - m_v0);
            u = nu;
            v = nv;
            if (done) break;
        }
        return m_s->Value(u, v).Distance(q);
    }

private:
    Handle(Geom_BSplineSurface) m_s;
    double m_u0 = 0, m_u1 = 0, m_v0 = 0, m_v1 = 0;
};

// Polylines with the boxes of runs of their segments, so that a distance to them visits only the
// runs whose box is nearer than the nearest segment found so far: the same least distance as over
// every segment.
class IndexedPolylines {
public:
    static constexpr size_t kRun = 16;
    explicit IndexedPolylines(const std::vector<std::vector<ON_3dPoint>>& lines) : m_lines(lines) {
        for (size_t l = 0; l < lines.size(); ++l)
            for (size_t i = 0; i + 1 < lines[l].size(); i += kRun) {
                Run r{l, i, std::min(i + kRun, lines[l].size() - 1), {}, {}};
                r.low = r.high = lines[l][i];
                for (size_t k = i; k <= r.end; ++k)
                    for (int x = 0; x < 3; ++x) {
                        r.low[x] = std::fmin(r.low[x], lines[l][k][x]);
                        r.high[x] = std::fmax(r.high[x], lines[l][k][x]);
                    }
                m_runs.push_back(r);
            }
    }

    double Distance(const ON_3dPoint& p) const {
        // Runs taken nearest box first from a heap: most queries stop after a few, so sorting all
        // of them would cost more than the segments visited.
        std::vector<std::pair<double, size_t>> order;
        order.reserve(m_runs.size());
        for (size_t r = 0; r < m_runs.size(); ++r) order.emplace_back(BoxDistance(m_runs[r], p), r);
        const auto nearer_first = [](const auto& x, const auto& y) { return x > y; };
        std::make_heap(order.begin(), order.end(), nearer_first);
        double best = INFINITY;
        while (!order.empty()) {
            std::pop_heap(order.begin(), order.end(), nearer_first);
            const auto [low, r] = order.back();
            order.pop_back();
            if (low >= best) break;
            const Run& run = m_runs[r];
            const auto& l = m_lines[run.line];
            for (size_t i = run.begin; i < run.end; ++i) best = std::fmin(best, ON_Line(l[i], l[i + 1]).DistanceTo(p));
        }
        return best;
    }

private:
    struct Run {
        size_t line, begin, end;  // segments begin .. end - 1
        ON_3dPoint low, high;
    };
    static double BoxDistance(const Run& r, const ON_3dPoint& p) {
        double sum = 0.0;
        for (int x = 0; x < 3; ++x) {
            const double d = std::fmax(std::fmax(r.low[x] - p[x], 0.0), p[x] - r.high[x]);
            sum += d * d;
        }
        return std::sqrt(sum);
    }
    const std::vector<std::vector<ON_3dPoint>>& m_lines;
    std::vector<Run> m_runs;
};

struct Outcome {
    bool oracle_done = false;
    double worst_off_surface = 0.0;  // our points from either surface
    double ours_to_oracle = 0.0;
    double oracle_to_ours = 0.0;
    int ours = 0, oracle = 0;
    int oracle_missed = 0;  // our curves, on both surfaces, that the oracle has not
};

// Our curves (the first surface may be any kind; its NURBS form goes to OpenCASCADE) against the
// oracle's.
Outcome Compare(const ON_Surface& a, const ON_Surface& b, int trial = -1) {
    Outcome r;
    ON_NurbsSurface na, nb;
    if (a.GetNurbForm(na) <= 0 || b.GetNurbForm(nb) <= 0) return r;
    const Handle(Geom_BSplineSurface) sa = ToOcct(na), sb = ToOcct(nb);
    Projector pa(sa), pb(sb);
    ON_SimpleArray<ON_SSX_EVENT> x;
    a.IntersectSurface(&b, x, kTol);
    std::vector<std::vector<ON_3dPoint>> ours;
    std::vector<std::vector<std::array<double, 4>>> ours_uv;  // seeds on the NURBS forms
    const auto nurbs_uv = [](const ON_Surface& s, double u, double v, double* out) {
        for (int dir = 0; dir < 2; ++dir) {
            const ON_Interval d = s.Domain(dir);
            double& w = dir ? v : u;
            if (!d.Includes(w)) w -= d.Length() * std::floor((w - d[0]) / d.Length());
        }
        // Seeds only where the NURBS form keeps the parameters; elsewhere the global projection.
        if (s.HasNurbForm() != 1) return;
        out[0] = u;
        out[1] = v;
    };
    const bool seed_a = a.HasNurbForm() == 1, seed_b = b.HasNurbForm() == 1;
    for (int i = 0; i < x.Count(); ++i) {
        const auto* c = ON_PolylineCurve::Cast(x[i].m_curve3d);
        const auto* ca = ON_PolylineCurve::Cast(x[i].m_curveA);
        const auto* cb = ON_PolylineCurve::Cast(x[i].m_curveB);
        if (!c || !ca || !cb || ca->PointCount() != c->PointCount() || cb->PointCount() != c->PointCount()) {
            r.worst_off_surface = INFINITY;
            return r;
        }
        ours.emplace_back(c->m_pline.Array(), c->m_pline.Array() + c->m_pline.Count());
        ours_uv.emplace_back();
        for (int k = 0; k < c->PointCount(); ++k) {
            std::array<double, 4> uv{};
            nurbs_uv(a, ca->m_pline[k].x, ca->m_pline[k].y, uv.data());
            nurbs_uv(b, cb->m_pline[k].x, cb->m_pline[k].y, uv.data() + 2);
            ours_uv.back().push_back(uv);
        }
    }
    r.ours = static_cast<int>(ours.size());
    std::vector<std::vector<ON_3dPoint>> oracle;
    try {
        GeomAPI_IntSS inter(sa, sb, 1.0e-7);
        if (!inter.IsDone()) return r;
        for (int i = 1; i <= inter.NbLines(); ++i) {
            const Handle(Geom_Curve) c = inter.Line(i);
            const double t0 = std::fmax(c->FirstParameter(), -1.0e3), t1 = std::fmin(c->LastParameter(), 1.0e3);
            std::vector<ON_3dPoint> pts;
            double ua = 0, va = 0, ub = 0, vb = 0;
            bool seeded = false;
            for (int k = 0; k <= kOracleSamples; ++k) {
                const gp_Pnt p = c->Value(t0 + (t1 - t0) * k / kOracleSamples);
                const ON_3dPoint q(p.X(), p.Y(), p.Z());
                // Only what lies on both bounded patches; each foot seeds the next.
                seeded = pa.Distance(q, ua, va, seeded) <= 1e-5 && pb.Distance(q, ub, vb, seeded) <= 1e-5;
                if (seeded)
                    pts.push_back(q);
                else if (pts.size() > 1) {
                    oracle.push_back(pts);
                    pts.clear();
                } else
                    pts.clear();
            }
            if (pts.size() > 1) oracle.push_back(pts);
        }
    } catch (const Standard_Failure&) {
        return r;
    }
    r.oracle_done = true;
    if (getenv("KAM_ORACLE_DUMP") && atoi(getenv("KAM_ORACLE_DUMP")) == trial) {
        for (const auto& l : ours)
            printf("ours %zu pts %g %g %g -> %g %g %g\n", l.size(), l.front().x, l.front().y, l.front().z, l.back().x,
                   l.back().y, l.back().z);
        for (const auto& l : oracle)
            printf("occt %zu pts %g %g %g -> %g %g %g\n", l.size(), l.front().x, l.front().y, l.front().z, l.back().x,
                   l.back().y, l.back().z);
    }
    r.oracle = static_cast<int>(oracle.size());
    // Where our parameters are no seed, the last foot found seeds a local search, and only a foot
    // farther than the distance a check decides at (kConfirmed for vertices, kTol for the middles
    // of chords) falls back to OpenCASCADE's global projection: a local foot is an upper bound of
    // the distance, so each check decides as with the global projection everywhere, at a small part
    // of its cost.
    const auto distance = [](Projector& p, const ON_3dPoint& q, double& u, double& v, bool seeded, bool& chained,
                             double decides_at) {
        if (seeded) return p.Distance(q, u, v, true);
        if (chained) {
            double cu = u, cv = v;
            const double d = p.Distance(q, cu, cv, true);
            if (d <= decides_at) {
                u = cu;
                v = cv;
                return d;
            }
        }
        chained = true;
        return p.Distance(q, u, v, false);
    };
    const IndexedPolylines oracleIndex(oracle), oursIndex(ours);
    for (size_t n = 0; n < ours.size(); ++n) {
        const auto& l = ours[n];
        bool missed = false;
        bool chained_a = false, chained_b = false;
        std::array<double, 4> foot{};
        for (size_t i = 0; i < l.size(); ++i) {
            const ON_3dPoint mid = i + 1 < l.size() ? l[i] + (l[i + 1] - l[i]) * 0.5 : l[i];
            std::array<double, 4> uv = ours_uv[n][i];
            if (!seed_a) uv[0] = foot[0], uv[1] = foot[1];
            if (!seed_b) uv[2] = foot[2], uv[3] = foot[3];
            const double da = distance(pa, l[i], uv[0], uv[1], seed_a, chained_a, kConfirmed);
            const double db = distance(pb, l[i], uv[2], uv[3], seed_b, chained_b, kConfirmed);
            r.worst_off_surface = std::fmax(r.worst_off_surface, std::fmax(da, db));
            r.worst_off_surface =
                std::fmax(r.worst_off_surface, std::fmax(distance(pa, mid, uv[0], uv[1], seed_a, chained_a, kTol),
                                                         distance(pb, mid, uv[2], uv[3], seed_b, chained_b, kTol)));
            foot = uv;
            const double far = oracleIndex.Distance(l[i]);
            // A vertex far from the oracle's curves that OpenCASCADE's own projection puts on both
            // surfaces to the solving accuracy is a piece the oracle missed.
            if (far > 2.0 * kTol && da <= kConfirmed && db <= kConfirmed)
                missed = true;
            else
                r.ours_to_oracle = std::fmax(r.ours_to_oracle, far);
        }
        r.oracle_missed += missed;
    }
    for (const auto& l : oracle)
        for (const ON_3dPoint& q : l) r.oracle_to_ours = std::fmax(r.oracle_to_ours, oursIndex.Distance(q));
    if (ours.empty() && oracle.empty()) r.ours_to_oracle = r.oracle_to_ours = 0.0;
    return r;
}

// A random bicubic of the fixture placed by f.
std::unique_ptr<ON_NurbsSurface> Placed(std::mt19937& rng, int spans, bool rational,
                                        const std::function<ON_3dPoint(const ON_3dPoint&)>& f) {
    auto s = on_test::RandomBicubic(rng, spans, 0.3, rational);
    for (int i = 0; i < s->CVCount(0); ++i)
        for (int j = 0; j < s->CVCount(1); ++j) {
            ON_3dPoint p;
            EXPECT_TRUE(s->GetCV(i, j, p));
            const double w = s->Weight(i, j);
            const ON_3dPoint q = f(p);
            EXPECT_TRUE(s->SetCV(i, j, ON_4dPoint(q.x * w, q.y * w, q.z * w, w)));
        }
    return s;
}

// The trials of seed 2024 compared without KAM_TEST_LONG=1: 0 to 9 but 5 (every kind, one to four
// spans one way, rational and not), 36, 56, 101, 104 and 116, 95 (rational, four spans both ways),
// 100 (a rational stacked sheet), 98 (a curve of ours that the oracle misses), and 78, 88, 124 and
// 155, which faults of the marching fail where all others pass (a chord left unchecked at its middle
// or on the last step onto a side, the side seeds left out).
constexpr int kSampleTrials[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 36, 56, 78, 88, 95, 98, 100, 101, 104, 116, 124, 155};

// The pairs are drawn in order from the seed, then intersected and compared on worker threads: all
// 240 with KAM_TEST_LONG=1, otherwise the sample above.
TEST(OnSurfaceIntersectOracle, RandomBicubicPairsAndPlanesAgreeWithOpenCascade) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    struct Trial {
        int spans_a = 0, spans_b = 0;
        bool rational = false;
        const char* name = "";
        std::unique_ptr<ON_NurbsSurface> a, b;
        Outcome r;
    };
    std::vector<Trial> trials(240);
    for (int trial = 0; trial < int(trials.size()); ++trial) {
        Trial& t = trials[size_t(trial)];
        const int kind = trial % 3;
        const int spans_a = t.spans_a = 1 + trial % 4, spans_b = t.spans_b = 1 + (trial / 4) % 4;
        const bool rational = t.rational = trial % 5 == 0;
        t.a = Placed(rng, spans_a, rational, [](const ON_3dPoint& p) { return p; });
        if (kind == 0) {
            t.name = "crossing wall";
            const double tilt = 0.4 * unit(rng), shift = 0.3 * unit(rng);
            t.b = Placed(rng, spans_b, rational, [&](const ON_3dPoint& p) {
                return ON_3dPoint(p.x * 1.2 - 0.1, 0.5 + shift + p.z + tilt * p.x, (p.y - 0.5) * 0.9);
            });
        } else if (kind == 1) {
            t.name = "stacked sheet";
            const double lift = 0.15 * unit(rng);
            t.b = Placed(rng, spans_b, rational, [&](const ON_3dPoint& p) { return ON_3dPoint(p.y, p.x, p.z + lift); });
        } else {
            t.name = "tilted plane";
            const ON_3dVector n(0.5 * unit(rng), 0.5 * unit(rng), 1.0);
            ON_3dVector ax;
            ax.PerpendicularTo(n);
            ax.Unitize();
            ON_3dVector ay = ON_CrossProduct(n, ax);
            ay.Unitize();
            const ON_3dPoint c(0.5 + 0.2 * unit(rng), 0.5 + 0.2 * unit(rng), 0.1 * unit(rng));
            t.b = on_test::Plane(c - ax * 1.5 - ay * 1.5, ax * 3.0, ay * 3.0);
        }
    }
    const char* dump = getenv("KAM_ORACLE_DUMP");
    std::vector<int> run(std::begin(kSampleTrials), std::end(kSampleTrials));
    if (kam_test::LongRun() || dump) {
        run.resize(trials.size());
        for (size_t i = 0; i < run.size(); ++i) run[i] = int(i);
    }
    const int measured = int(run.size());
    kam_test::ForEachCase(measured, [&](int i) {
        const int trial = run[size_t(i)];
        Trial& t = trials[size_t(trial)];
        if (dump && atoi(dump) != trial) return;
        SCOPED_TRACE(testing::Message() << "trial " << trial << " " << t.name);
        t.r = Compare(*t.a, *t.b, trial);
    });
    int compared = 0, oracle_missed = 0;
    for (const int trial : run) {
        const Trial& t = trials[size_t(trial)];
        if (dump && atoi(dump) != trial) continue;
        SCOPED_TRACE(testing::Message() << "trial " << trial << " " << t.name << " spans " << t.spans_a << "x"
                                        << t.spans_b << (t.rational ? " rational" : ""));
        const Outcome& r = t.r;
        EXPECT_LE(r.worst_off_surface, kTol);
        if (!r.oracle_done) continue;
        ++compared;
        oracle_missed += r.oracle_missed;
        EXPECT_LE(r.ours_to_oracle, 2.0 * kTol) << r.ours << " curves against " << r.oracle;
        EXPECT_LE(r.oracle_to_ours, 2.0 * kTol) << r.ours << " curves against " << r.oracle;
    }
    // The oracle answered for nearly all, and missed few of our curves: a comparison that quietly
    // stopped, or an oracle that sees nothing, would prove nothing.
    EXPECT_GE(compared, 200 * measured / 240);
    EXPECT_LE(oracle_missed * 20, compared) << oracle_missed << " of our curves missing from the oracle";
    std::printf("oracle: %d cases compared, %d curves of ours not in the oracle's answer\n", compared, oracle_missed);
}

TEST(OnSurfaceIntersectOracle, CylinderAndTorusAgainstPlanesAgreeWithOpenCascade) {
    const auto cylinder = on_test::Cylinder(1.0, 2.0);
    const auto torus = on_test::Torus(2.0, 0.5);
    struct Case {
        const char* name;
        const ON_Surface* s;
        std::unique_ptr<ON_NurbsSurface> plane;
        int curves;
    };
    Case cases[] = {
        {"cylinder, plane along the axis", cylinder.get(), on_test::Plane({0.3, -2, -1}, {0, 4, 0}, {0, 0, 4}), 2},
        {"cylinder, slanted plane", cylinder.get(), on_test::Plane({-2, -2, 0.4}, {4, 0, 0.5}, {0, 4, 0.6}), 1},
        {"torus, level plane", torus.get(), on_test::Plane({-3, -3, 0.1}, {6, 0, 0}, {0, 6, 0}), 2},
        {"torus, plane through the axis", torus.get(), on_test::Plane({0, -3, -1}, {0, 6, 0}, {0, 0, 2}), 2},
        {"torus, tilted plane", torus.get(), on_test::Plane({-3, -3, -0.3}, {6, 0, 0.3}, {0, 6, 0.2}), 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = Compare(*c.s, *c.plane);
        EXPECT_EQ(r.ours, c.curves);
        EXPECT_LE(r.worst_off_surface, kTol);
        ASSERT_TRUE(r.oracle_done);
        EXPECT_LE(r.ours_to_oracle, 2.0 * kTol);
        EXPECT_LE(r.oracle_to_ours, 2.0 * kTol);
    }
}

}  // namespace
