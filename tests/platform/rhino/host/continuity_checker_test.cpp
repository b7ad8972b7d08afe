// The continuity checker against closed forms: halves of a circle, sphere and cylinder meet smoothly;
// a plane and a tangent cylinder differ in curvature by exactly 1; a crease gives its angle; a bicubic
// and a quintic cut at a simple knot meet to the order their knot allows and no further; broken pairs
// are flagged; the arc-length derivatives of a helix are its closed forms.
#include "tests/support/continuity_checker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "platform/rhino/host/session.h"
#include "tests/support/temp_folder.h"

namespace {

using continuity::End;
using continuity::SurfaceSide;

// A circular helix (a cos t, a sin t, b t), exact to any order.
class Helix : public ON_Curve {
public:
    Helix(double a, double b) : m_a(a), m_b(b) {}
    ON_Interval Domain() const override { return ON_Interval(0.0, 4.0); }
    bool SetDomain(double, double) override { return false; }
    int SpanCount() const override { return 1; }
    bool GetSpanVector(double* s) const override { return s[0] = 0.0, s[1] = 4.0, true; }
    int Degree() const override { return 3; }
    int Dimension() const override { return 3; }
    bool Evaluate(double t, int n, int stride, double* v, int, int*) const override {
        for (int k = 0; k <= n; ++k) {
            // The k-th derivative of cos and sin turns them by k quarter turns.
            v[k * stride] = m_a * std::cos(t + k * ON_PI / 2);
            v[k * stride + 1] = m_a * std::sin(t + k * ON_PI / 2);
            v[k * stride + 2] = k == 0 ? m_b * t : k == 1 ? m_b : 0.0;
        }
        return true;
    }
    bool Reverse() override { return false; }
    int GetNurbForm(ON_NurbsCurve&, double, const ON_Interval*) const override { return 0; }
    bool Trim(const ON_Interval&) override { return false; }
    bool GetBBox(double*, double*, bool) const override { return false; }
    bool Transform(const ON_Xform&) override { return false; }

private:
    double m_a, m_b;
};

// The bilinear patch through four corners (00, 10, 01, 11) over [0, 1]^2.
std::unique_ptr<ON_NurbsSurface> Patch(ON_3dPoint p00, ON_3dPoint p10, ON_3dPoint p01, ON_3dPoint p11) {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    for (int d = 0; d < 2; ++d) (void)s->SetKnot(d, 0, 0.0), (void)s->SetKnot(d, 1, 1.0);
    (void)s->SetCV(0, 0, ON_4dPoint(p00.x, p00.y, p00.z, 1));
    (void)s->SetCV(1, 0, ON_4dPoint(p10.x, p10.y, p10.z, 1));
    (void)s->SetCV(0, 1, ON_4dPoint(p01.x, p01.y, p01.z, 1));
    (void)s->SetCV(1, 1, ON_4dPoint(p11.x, p11.y, p11.z, 1));
    return s;
}

// A 2D line of the parameter plane.
std::unique_ptr<ON_Curve> Line2d(double u0, double v0, double u1, double v1) {
    auto c = std::make_unique<ON_LineCurve>(ON_3dPoint(u0, v0, 0), ON_3dPoint(u1, v1, 0));
    EXPECT_TRUE(c->ChangeDimension(2));
    return c;
}

std::unique_ptr<ON_RevSurface> Revolved(const ON_Curve& profile, double a0, double a1) {
    auto s = std::make_unique<ON_RevSurface>();
    EXPECT_TRUE(s->Create(profile, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(a0, a1)));
    return s;
}

// The line u = const of a surface's domain at its start or end.
std::unique_ptr<ON_Curve> USide(const ON_Surface& s, bool end) {
    const double u = s.Domain(0)[end ? 1 : 0];
    return Line2d(u, s.Domain(1)[0], u, s.Domain(1)[1]);
}

TEST(ContinuityChecker, HalvesOfACircleSphereAndCylinderMeetSmoothly) {
    const ON_Circle circle(ON_Plane(), 2.5);
    const ON_ArcCurve first(ON_Arc(circle, ON_Interval(0.0, ON_PI))),
        second(ON_Arc(circle, ON_Interval(ON_PI, 2 * ON_PI)));
    const continuity::CurveSeamReport c = continuity::CheckCurveSeam(first, End::end, second, End::start);
    ASSERT_TRUE(c.valid) << c.failure;
    EXPECT_EQ(continuity::Verdict(c, 4, {1e-12, 1e-12, 1e-9}), "");
    // Either half's start meets the other's end the same way round.
    EXPECT_EQ(
        continuity::Verdict(continuity::CheckCurveSeam(second, End::end, first, End::start), 4, {1e-12, 1e-12, 1e-9}),
        "");

    const ON_ArcCurve meridian(
        ON_Arc(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1)), 3.0),
               ON_Interval(-ON_PI / 2, ON_PI / 2)));
    const ON_LineCurve wall(ON_3dPoint(1.5, 0, -1), ON_3dPoint(1.5, 0, 2));
    for (const ON_Curve* profile : {static_cast<const ON_Curve*>(&meridian), static_cast<const ON_Curve*>(&wall)}) {
        const auto a = Revolved(*profile, 0.0, ON_PI), b = Revolved(*profile, ON_PI, 2 * ON_PI);
        const auto ca = USide(*a, true), cb = USide(*b, false);
        const continuity::SurfaceSeamReport r = continuity::CheckSurfaceSeam({a.get(), ca.get()}, {b.get(), cb.get()});
        ASSERT_TRUE(r.valid) << r.failure;
        EXPECT_GT(r.stations, 100);
        EXPECT_EQ(continuity::Verdict(r, 3, {1e-12, 1e-9, 1e-9}), "");
    }
}

TEST(ContinuityChecker, APlaneAndATangentCylinderDifferInCurvatureByOne) {
    // The plane z = 0 for y <= 0 and, beyond y = 0, the cylinder of radius 2 about the line y = 0, z = 2.
    const auto plane = Patch({0, -1, 0}, {3, -1, 0}, {0, 0, 0}, {3, 0, 0});
    const ON_ArcCurve section(
        ON_Arc(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 2), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1)), 2.0),
               ON_Interval(-ON_PI / 2, 0.0)));
    // Swept along x: a surface of revolution would turn; the ruled surface of two copies is the cylinder.
    ON_ArcCurve far_section(section);
    ASSERT_TRUE(far_section.Translate(ON_3dVector(3, 0, 0)));
    ON_NurbsSurface cylinder;
    ASSERT_TRUE(cylinder.CreateRuledSurface(section, far_section));
    // The plane's side v = 1; the cylinder's side is its u start (the arc's start), along v.
    const auto pa = Line2d(0, 1, 1, 1);
    const auto cb = Line2d(cylinder.Domain(0)[0], cylinder.Domain(1)[0], cylinder.Domain(0)[0], cylinder.Domain(1)[1]);
    const continuity::SurfaceSeamReport r =
        continuity::CheckSurfaceSeam({plane.get(), pa.get()}, {&cylinder, cb.get()});
    ASSERT_TRUE(r.valid) << r.failure;
    EXPECT_LT(r.gap.value, 1e-12);
    EXPECT_LT(r.angle.value, 1e-12);
    EXPECT_NEAR(r.curvature.value, 1.0, 1e-12);
    EXPECT_EQ(continuity::Verdict(r, 1, {1e-9, 1e-9, 1e-9}), "");
    EXPECT_NE(continuity::Verdict(r, 2, {1e-9, 1e-9, 1e-9}).find("curvature 1"), std::string::npos);
}

TEST(ContinuityChecker, BrokenPairsAreFlagged) {
    const double c30 = std::cos(ON_PI / 6), s30 = std::sin(ON_PI / 6);
    const auto floor = Patch({0, -1, 0}, {2, -1, 0}, {0, 0, 0}, {2, 0, 0});
    const auto top = Line2d(0, 1, 1, 1);
    const auto bottom = Line2d(0, 0, 1, 0);
    struct Case {
        const char* name;
        std::unique_ptr<ON_NurbsSurface> other;
        double gap, angle;
    };
    Case cases[] = {
        {"a 30 degree crease", Patch({0, 0, 0}, {2, 0, 0}, {0, c30, s30}, {2, c30, s30}), 0.0, ON_PI / 6},
        {"a gap of 1e-3", Patch({0, 0, 1e-3}, {2, 0, 1e-3}, {0, 1, 1e-3}, {2, 1, 1e-3}), 1e-3, 0.0},
        // The same crease with the other side's normal turned: the sense is ignored.
        {"a crease against the normal", Patch({0, c30, s30}, {2, c30, s30}, {0, 0, 0}, {2, 0, 0}), 0.0, ON_PI / 6},
    };
    for (Case& c : cases) {
        const ON_Curve* side = std::string(c.name).find("against") != std::string::npos ? top.get() : bottom.get();
        const continuity::SurfaceSeamReport r =
            continuity::CheckSurfaceSeam({floor.get(), top.get()}, {c.other.get(), side});
        ASSERT_TRUE(r.valid) << c.name << r.failure;
        EXPECT_NEAR(r.gap.value, c.gap, 1e-12) << c.name;
        EXPECT_NEAR(r.angle.value, c.angle, 1e-12) << c.name;
        EXPECT_NE(continuity::Verdict(r, 1, {1e-4, 1e-4, 1e-3}), "") << c.name;
    }
    // Normals that agree and curvatures that do not: tangent cylinders of radii 1 and 2 about lines
    // through the z axis, meeting along x at the origin.
    const auto arc = [](double r, double a0, double a1) {
        ON_ArcCurve near(ON_Arc(ON_Circle(ON_Plane(ON_3dPoint(0, 0, r), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1)), r),
                                ON_Interval(a0, a1)));
        ON_ArcCurve far(near);
        EXPECT_TRUE(far.Translate(ON_3dVector(2, 0, 0)));
        auto s = std::make_unique<ON_NurbsSurface>();
        EXPECT_TRUE(s->CreateRuledSurface(near, far));
        return s;
    };
    const auto small = arc(1.0, -ON_PI / 2, 0.0), large = arc(2.0, -ON_PI, -ON_PI / 2);
    const auto sa = Line2d(small->Domain(0)[0], small->Domain(1)[0], small->Domain(0)[0], small->Domain(1)[1]);
    const auto sb = Line2d(large->Domain(0)[1], large->Domain(1)[0], large->Domain(0)[1], large->Domain(1)[1]);
    const continuity::SurfaceSeamReport r =
        continuity::CheckSurfaceSeam({small.get(), sa.get()}, {large.get(), sb.get()});
    ASSERT_TRUE(r.valid) << r.failure;
    EXPECT_LT(r.angle.value, 1e-12);
    EXPECT_NEAR(r.curvature.value, 0.5, 1e-12);  // 1 against 1/2
    EXPECT_EQ(continuity::Verdict(r, 1, {1e-9, 1e-9, 1e-9}), "");
    EXPECT_NE(continuity::Verdict(r, 2, {1e-9, 1e-9, 1e-3}), "");
}

// A seeded random cubic (or quintic) in each direction with simple interior knots.
ON_NurbsSurface RandomBicubic(std::mt19937& rng) {
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    ON_NurbsSurface s(3, false, 4, 4, 6, 5);
    const double ku[] = {0, 0, 0, 1, 2, 2.5, 4, 4, 4}, kv[] = {0, 0, 0, 1, 3, 3, 3};
    for (int i = 0; i < 9; ++i) (void)s.SetKnot(0, i, ku[i]);
    for (int i = 0; i < 7; ++i) (void)s.SetKnot(1, i, kv[i]);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5; ++j)
            (void)s.SetCV(i, j, ON_4dPoint(i + jitter(rng), j + jitter(rng), 2 * jitter(rng), 1));
    return s;
}

// The part of a NURBS surface on one side of u = cut, by knot insertion to full multiplicity.
ON_NurbsSurface PartInU(const ON_NurbsSurface& s, double cut, bool left) {
    ON_NurbsSurface full(s);
    EXPECT_TRUE(full.InsertKnot(0, cut, full.Order(0) - 1));
    int first = 0;
    while (full.Knot(0, first) < cut) ++first;  // the first of the cut's knots
    // Left: the knots up to the cut's last, CVs 0..first; right: from the cut's first, CVs first on.
    const int order = full.Order(0);
    const int start = left ? 0 : first;
    const int count = left ? first + 1 : full.CVCount(0) - first;
    ON_NurbsSurface part(3, full.IsRational(), order, full.Order(1), count, full.CVCount(1));
    for (int i = 0; i < part.KnotCount(0); ++i) (void)part.SetKnot(0, i, full.Knot(0, start + i));
    for (int i = 0; i < part.KnotCount(1); ++i) (void)part.SetKnot(1, i, full.Knot(1, i));
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < full.CVCount(1); ++j) {
            ON_4dPoint p;
            (void)full.GetCV(start + i, j, p);
            (void)part.SetCV(i, j, p);
        }
    return part;
}

TEST(ContinuityChecker, ABicubicCutAtASimpleKnotIsG2AndNotG3) {
    std::mt19937 rng(81);
    for (int round = 0; round < 3; ++round) {
        const ON_NurbsSurface s = RandomBicubic(rng);
        const ON_NurbsSurface a = PartInU(s, 2.0, true), b = PartInU(s, 2.0, false);
        ASSERT_TRUE(a.IsValid() && b.IsValid());
        ASSERT_EQ(a.Domain(0)[1], 2.0);
        ASSERT_EQ(b.Domain(0)[0], 2.0);
        // The halves are the surface itself on their sides.
        for (double u : {0.5, 1.9}) EXPECT_LT(a.PointAt(u, 1.3).DistanceTo(s.PointAt(u, 1.3)), 1e-12);
        for (double u : {2.1, 3.7}) EXPECT_LT(b.PointAt(u, 0.4).DistanceTo(s.PointAt(u, 0.4)), 1e-12);
        const auto ca = USide(a, true), cb = USide(b, false);
        const continuity::SurfaceSeamReport r = continuity::CheckSurfaceSeam({&a, ca.get()}, {&b, cb.get()});
        ASSERT_TRUE(r.valid) << r.failure;
        EXPECT_EQ(continuity::Verdict(r, 2, {1e-12, 1e-9, 1e-9}), "") << round;
        EXPECT_GT(r.g3.value, 1e-3) << round;
        EXPECT_NE(continuity::Verdict(r, 3, {1e-12, 1e-9, 1e-9}), "") << round;
    }
}

TEST(ContinuityChecker, AQuinticInUCutAtASimpleKnotIsG3) {
    // C4 across the cut: the curvature derivative must agree, though each half's parameters differ.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    ON_NurbsSurface s(3, true, 6, 3, 8, 4);
    const double ku[] = {0, 0, 0, 0, 0, 1, 2, 3.5, 5, 5, 5, 5, 5}, kv[] = {0, 0, 1, 2, 2};
    for (int i = 0; i < 12; ++i) (void)s.SetKnot(0, i, ku[i]);
    for (int i = 0; i < 5; ++i) (void)s.SetKnot(1, i, kv[i]);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) {
            const double w = 1.0 + 0.2 * ((i + 2 * j) % 3);
            (void)s.SetCV(i, j, ON_4dPoint(w * (i + jitter(rng)), w * (j + jitter(rng)), w * 2 * jitter(rng), w));
        }
    const ON_NurbsSurface a = PartInU(s, 2.0, true), b = PartInU(s, 2.0, false);
    const auto ca = USide(a, true), cb = USide(b, false);
    const continuity::SurfaceSeamReport r = continuity::CheckSurfaceSeam({&a, ca.get()}, {&b, cb.get()});
    ASSERT_TRUE(r.valid) << r.failure;
    EXPECT_EQ(continuity::Verdict(r, 3, {1e-12, 1e-9, 1e-9}), "");
}

TEST(ContinuityChecker, AQuinticCutAtASimpleKnotIsG4) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> jitter(-1.0, 1.0);
    for (int round = 0; round < 3; ++round) {
        ON_NurbsCurve c(3, round == 2, 6, 8);
        const double k[] = {0, 0, 0, 0, 0, 1, 2.5, 3, 3, 3, 3, 3};
        for (int i = 0; i < 12; ++i) (void)c.SetKnot(i, k[i]);
        for (int i = 0; i < 8; ++i) {
            const double w = round == 2 ? 1.0 + 0.3 * (i % 3) : 1.0;
            (void)c.SetCV(i, ON_4dPoint(w * (i + 0.3 * jitter(rng)), w * jitter(rng), w * jitter(rng), w));
        }
        ON_NurbsCurve left(c), right(c);
        ASSERT_TRUE(left.Trim(ON_Interval(0, 1)) && right.Trim(ON_Interval(1, 3)));
        const continuity::CurveSeamReport r = continuity::CheckCurveSeam(left, End::end, right, End::start);
        ASSERT_TRUE(r.valid) << r.failure;
        EXPECT_EQ(continuity::Verdict(r, 4, {1e-12, 1e-9, 1e-9}), "") << round;
        // Met end to end, the second turned round, it is the same seam.
        ASSERT_TRUE(right.Reverse());
        EXPECT_EQ(
            continuity::Verdict(continuity::CheckCurveSeam(left, End::end, right, End::end), 4, {1e-12, 1e-9, 1e-9}),
            "");
        // A kink: the first's last control point pulled aside.
        ON_NurbsCurve bent(left);
        ON_4dPoint p;
        ASSERT_TRUE(bent.GetCV(bent.CVCount() - 2, p));
        ASSERT_TRUE(bent.SetCV(bent.CVCount() - 2, ON_4dPoint(p.x, p.y + 0.1 * p.w, p.z, p.w)));
        const continuity::CurveSeamReport kink = continuity::CheckCurveSeam(bent, End::end, right, End::end);
        EXPECT_LT(kink.gap, 1e-12);
        EXPECT_GT(kink.angle, 1e-3);
    }
}

TEST(ContinuityChecker, ArcLengthDerivativesOfAHelixAreItsClosedForms) {
    const double a = 1.7, b = 0.6, c = std::hypot(a, b);
    const Helix helix(a, b);
    for (double t : {0.0, 0.3, 1.9, 3.5}) {
        ON_3dVector d[5];
        ASSERT_TRUE(continuity::ArcLengthDerivatives(helix, t, 1, d));
        // x(s) = (a cos(s / c), a sin(s / c), b s / c) with s = c t.
        for (int k = 1; k <= 4; ++k) {
            const double f = std::pow(1 / c, k);
            const ON_3dVector expected(a * f * std::cos(t + k * ON_PI / 2), a * f * std::sin(t + k * ON_PI / 2),
                                       k == 1 ? b / c : 0.0);
            EXPECT_LT((d[k] - expected).Length(), 1e-14 * std::max(1.0, expected.Length()))
                << "t " << t << " order " << k;
        }
        EXPECT_NEAR(d[1].Length(), 1.0, 1e-15);
        EXPECT_NEAR(d[2].Length(), a / (c * c), 1e-15);  // the helix's curvature
    }
}

TEST(ContinuityChecker, DefaultTolerancesAreTheAlignmentsAcceptance) {
    const continuity::Tolerances t = continuity::DefaultTolerances(0.01), capped = continuity::DefaultTolerances(1.0);
    EXPECT_DOUBLE_EQ(t.gap, 0.005);
    EXPECT_DOUBLE_EQ(t.angle, 0.005);
    EXPECT_DOUBLE_EQ(t.relative, 0.05);
    EXPECT_DOUBLE_EQ(capped.gap, 0.05);
    EXPECT_DOUBLE_EQ(capped.relative, 0.5);
}

}  // namespace

namespace {

// The plane z = 0 for -1 <= y <= 0 (its north edge, 2, at y = 0), a patch creased 30 degrees up from
// it (its south edge, 0, on that line) and one that goes on flat; two halves of a circle of radius 2
// as rational quadratics, and a line leaving the circle at a right angle.
const char* const kSeamScene = R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [
 {"id": "floor", "geometry": {"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],
  "points": [[[0, -1, 0], [0, 0, 0]], [[2, -1, 0], [2, 0, 0]]]}},
 {"id": "crease", "geometry": {"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],
  "points": [[[0, 0, 0], [0, 0.8660254037844387, 0.5]], [[2, 0, 0], [2, 0.8660254037844387, 0.5]]]}},
 {"id": "flat", "geometry": {"type": "brep", "from_surface": {"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],
  "points": [[[0, 0, 0], [0, 1, 0]], [[2, 0, 0], [2, 1, 0]]]}}},
 {"id": "upper", "geometry": {"type": "nurbs_curve", "degree": 2, "knots": [0, 0, 1, 1, 2, 2],
  "points": [[2, 0, 0], [2, 2, 0, 0.7071067811865476], [0, 2, 0], [-2, 2, 0, 0.7071067811865476], [-2, 0, 0]]}},
 {"id": "lower", "geometry": {"type": "nurbs_curve", "degree": 2, "knots": [0, 0, 1, 1, 2, 2],
  "points": [[-2, 0, 0], [-2, -2, 0, 0.7071067811865476], [0, -2, 0], [2, -2, 0, 0.7071067811865476], [2, 0, 0]]}},
 {"id": "spoke", "geometry": {"type": "line", "points": [[2, 0, 0], [3, 0, 0]]}}]}
)";

TEST(ContinuityExpectation, ChecksSeamsOfDocumentObjects) {
    KAM_TestFolder folder;
    std::ofstream(folder.Sub("seams.json")) << kSeamScene;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk);
    ASSERT_EQ(session.RunScriptText("@open seams.json\n", "t.kam", folder.Path()), kamhost::kExitOk)
        << session.CommandWindow();
    struct Case {
        const char* line;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"@expect continuity floor.edge 2 flat.edge 0 G2", kamhost::kExitOk, ""},
        {"@expect continuity floor.edge 2 crease.edge 0 G0", kamhost::kExitOk, ""},
        {"@expect continuity floor.edge 2 crease.edge 0 G1", kamhost::kExitFault,
         "expectation failed: continuity G1 (found angle 0.524"},
        {"@expect continuity floor.edge 2 crease.edge 0 G1 angle 0.53", kamhost::kExitOk, ""},
        {"@expect continuity floor.edge 0 crease.edge 0 G0", kamhost::kExitFault, "found gap 1"},
        {"@expect continuity upper.end lower.start G4", kamhost::kExitOk, ""},
        {"@expect continuity lower.end upper.start G2", kamhost::kExitOk, ""},
        {"@expect continuity upper.start spoke.start G0", kamhost::kExitOk, ""},
        {"@expect continuity upper.start spoke.start G1", kamhost::kExitFault, "found angle 1.57"},
        {"@expect continuity floor.edge 4 crease.edge 0 G0", kamhost::kExitScriptError,
         "floor has 4 edge(s), no edge 4"},
        {"@expect continuity floor.start crease.edge 0 G0", kamhost::kExitScriptError, "floor is not a curve"},
        {"@expect continuity upper.edge 0 lower.start G0", kamhost::kExitScriptError, "upper has 0 edge(s)"},
        {"@expect continuity floor.edge 2 upper.end G0", kamhost::kExitScriptError, "two edges or two curve ends"},
        {"@expect continuity floor crease.edge 0 G0", kamhost::kExitScriptError, "name an edge or an end of floor"},
        {"@expect continuity floor.edge 2 crease.edge 0 G4", kamhost::kExitScriptError, "surfaces are checked to G3"},
        {"@expect continuity floor.edge 2 crease.edge 0 G1 slope 2", kamhost::kExitScriptError, "@expect continuity A"},
        {"@expect continuity ghost.start upper.start G0", kamhost::kExitScriptError, "no object is called \"ghost\""},
    };
    for (const Case& c : cases) {
        const size_t before = session.CommandWindow().size();
        EXPECT_EQ(session.RunScriptText(std::string(c.line) + "\n", "t.kam", folder.Path()), c.code) << c.line;
        EXPECT_NE(session.CommandWindow().find(c.message, before), std::string::npos)
            << c.line << "\n"
            << session.CommandWindow().substr(before);
    }
    (void)session.Finish();
}

}  // namespace
