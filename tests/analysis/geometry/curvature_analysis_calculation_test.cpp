// Curvature combs against closed forms: circles, an ellipse by brute force, lines and polylines,
// iso-lines of a sphere, a cylinder and a torus, a bicubic by finite differences; the labels, the
// suggested scale and the passes over features.
#include "analysis/geometry/curvature_analysis_calculation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/geometry/surface_curvature_line.h"
#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "tests/analysis/geometry/curvature_test_surfaces.h"
#include "tests/document/wrappers/wrapper_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using Calc = KAM_CurvatureAnalysisCalculation;

ON_3dVector Tooth(const KAM_AnalysisResultGraphOnCurve& g, int i) { return g.GraphPoints()[i] - g.BasePoints()[i]; }

ON_ArcCurve Circle(double r, const ON_3dPoint& centre = ON_3dPoint(0, 0, 0)) {
    return ON_ArcCurve(ON_Circle(ON_Plane(centre, ON_3dVector(0, 0, 1)), r));
}

// The circle's NURBS form stretched along x: the ellipse of half axes a (x) and b (y).
ON_NurbsCurve Ellipse(double a, double b) {
    ON_NurbsCurve c;
    EXPECT_GT(Circle(b).GetNurbForm(c, 0.0, nullptr), 0);
    ON_Xform stretch;
    stretch.m_xform[0][0] = a / b;
    EXPECT_TRUE(c.Transform(stretch));
    return c;
}

// Half axes a, b: curvature at the point p of the ellipse, in closed form from its angle.
double EllipseCurvature(double a, double b, const ON_3dPoint& p) {
    const double t = std::atan2(p.y / b, p.x / a);
    const double s = std::sin(t), c = std::cos(t);
    return a * b / std::pow(a * a * s * s + b * b * c * c, 1.5);
}

// Profiles turned a full turn about the z axis: u turns, v runs along the profile.
std::unique_ptr<ON_RevSurface> Revolve(const ON_Curve& profile) {
    auto s = std::make_unique<ON_RevSurface>();
    EXPECT_TRUE(s->Create(profile, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(0.0, 2 * kPi)));
    return s;
}

std::unique_ptr<ON_RevSurface> Sphere(double r) {
    ON_Plane xz(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1));
    ON_Arc half;
    EXPECT_TRUE(half.Create(ON_Circle(xz, r), ON_Interval(-kPi / 2, kPi / 2)));
    return Revolve(ON_ArcCurve(half));
}

std::unique_ptr<ON_RevSurface> Cylinder(double r, double h) {
    return Revolve(ON_LineCurve(ON_3dPoint(r, 0, 0), ON_3dPoint(r, 0, h)));
}

std::unique_ptr<ON_RevSurface> Torus(double R, double r) {
    ON_Plane xz(ON_3dPoint(R, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1));
    return Revolve(ON_ArcCurve(ON_Circle(xz, r)));
}

// The index of the tip at exactly that point; -1 for none.
int TipIndex(const KAM_AnalysisResultGraphOnCurve& g, const ON_3dPoint& p) {
    for (int i = 0; i < g.GraphPoints().Count(); ++i)
        if (g.GraphPoints()[i].DistanceTo(p) == 0.0) return i;
    return -1;
}

// A valid cubic whose end has no tangent: its last control points coincide.
ON_NurbsCurve CuspedCubic() {
    ON_NurbsCurve c(3, false, 4, 4);
    (void)c.MakeClampedUniformKnotVector(1.0);
    const ON_3dPoint cv[4] = {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(2, 1, 0), ON_3dPoint(2, 1, 0)};
    for (int i = 0; i < 4; ++i) (void)c.SetCV(i, cv[i]);
    return c;
}

double LengthAlong(const ON_3dVector& v, const ON_3dVector& unit) { return v * unit; }

}  // namespace

TEST(CurvatureCalculation, CircleTeethInBothModesAndDirections) {
    const struct {
        bool radius, outward;
        double signedLength;  // along the unit vector from the centre to the sample
    } cases[] = {
        {false, true, 0.5},
        {false, false, -0.5},
        {true, true, 2.0},
        {true, false, -2.0},
    };
    const ON_ArcCurve circle = Circle(2.0, ON_3dPoint(1, -1, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " outward " << c.outward);
        Calc calc;
        ASSERT_TRUE(calc.CalculateCurve(circle, 20, c.radius, true, true, c.outward));
        ASSERT_EQ(calc.Graphs().GetCount(), 1);
        const KAM_AnalysisResultGraphOnCurve& g = *calc.Graphs()[0];
        ASSERT_EQ(g.BasePoints().Count(), 20);
        ASSERT_EQ(g.GraphPoints().Count(), 20);
        EXPECT_FALSE(g.HasBaseLine());
        for (int i = 0; i < 20; ++i) {
            ON_3dVector out = g.BasePoints()[i] - ON_3dPoint(1, -1, 0);
            EXPECT_NEAR(out.Length(), 2.0, 1e-12);
            ASSERT_TRUE(out.Unitize());
            const ON_3dVector tooth = Tooth(g, i);
            EXPECT_NEAR(LengthAlong(tooth, out), c.signedLength, 1e-9) << i;
            EXPECT_NEAR((tooth - out * c.signedLength).Length(), 0.0, 1e-9) << i;
        }
        // Both labels at tips of the comb.
        ASSERT_EQ(calc.MaxLabels().GetCount(), 1);
        ASSERT_EQ(calc.MinLabels().GetCount(), 1);
        EXPECT_GE(TipIndex(g, calc.MaxLabels()[0]->GetPosition()), 0);
        EXPECT_GE(TipIndex(g, calc.MinLabels()[0]->GetPosition()), 0);
        const double value = std::fabs(c.signedLength);
        EXPECT_STREQ(calc.MaxLabels()[0]->GetText().c_str(), KAM_WString(L"Max ", value, 4, 6).c_str());
    }
}

TEST(CurvatureCalculation, EllipseLabelsSitAtTheExtremesABruteForceFinds) {
    const ON_NurbsCurve ellipse = Ellipse(3.0, 1.0);
    for (int points : {20, 21, 37}) {
        SCOPED_TRACE(points);
        Calc calc;
        ASSERT_TRUE(calc.CalculateCurve(ellipse, points, false, true, true, true));
        const KAM_AnalysisResultGraphOnCurve& g = *calc.Graphs()[0];
        ASSERT_EQ(g.BasePoints().Count(), points);
        int iMin = 0, iMax = 0;
        std::vector<double> k(points);
        for (int i = 0; i < points; ++i) {
            k[i] = EllipseCurvature(3.0, 1.0, g.BasePoints()[i]);
            EXPECT_NEAR(Tooth(g, i).Length(), k[i], 1e-9 * k[i]) << i;
            // Away from the centre of curvature: outward for a convex curve.
            EXPECT_GT(Tooth(g, i) * (g.BasePoints()[i] - ON_3dPoint(0, 0, 0)), 0.0);
            if (k[i] < k[iMin]) iMin = i;
            if (k[i] > k[iMax]) iMax = i;
        }
        // Symmetric samples tie up to rounding: the label's tooth is one of the extreme value.
        const int atMin = TipIndex(g, calc.MinLabels()[0]->GetPosition());
        const int atMax = TipIndex(g, calc.MaxLabels()[0]->GetPosition());
        ASSERT_GE(atMin, 0);
        ASSERT_GE(atMax, 0);
        EXPECT_NEAR(k[atMin], k[iMin], 1e-9 * k[iMin]);
        EXPECT_NEAR(k[atMax], k[iMax], 1e-9 * k[iMax]);
        EXPECT_STREQ(calc.MinLabels()[0]->GetText().c_str(), KAM_WString(L"Min ", k[iMin], 4, 6).c_str());
        EXPECT_STREQ(calc.MaxLabels()[0]->GetText().c_str(), KAM_WString(L"Max ", k[iMax], 4, 6).c_str());
    }
    // 21 samples meet all four axis ends: curvature 3 at (±3, 0) and 1/9 at (0, ±1).
    Calc calc;
    ASSERT_TRUE(calc.CalculateCurve(ellipse, 21, false, true, true, true));
    EXPECT_STREQ(calc.MaxLabels()[0]->GetText().c_str(), L"Max 3.0000");
    EXPECT_STREQ(calc.MinLabels()[0]->GetText().c_str(), L"Min 0.1111");
}

TEST(CurvatureCalculation, StraightPiecesAndPolylines) {
    // A line: one graph of zero teeth, both labels 0 at its start.
    {
        Calc calc;
        const ON_LineCurve line(ON_3dPoint(1, 2, 3), ON_3dPoint(4, 6, 3));
        ASSERT_TRUE(calc.CalculateCurve(line, 20, false, true, true, true));
        ASSERT_EQ(calc.Graphs().GetCount(), 1);
        const KAM_AnalysisResultGraphOnCurve& g = *calc.Graphs()[0];
        for (int i = 0; i < g.BasePoints().Count(); ++i) EXPECT_EQ(Tooth(g, i).Length(), 0.0);
        EXPECT_STREQ(calc.MinLabels()[0]->GetText().c_str(), L"Min 0.0000");
        EXPECT_STREQ(calc.MaxLabels()[0]->GetText().c_str(), L"Max 0.0000");
        EXPECT_EQ(calc.MinLabels()[0]->GetPosition().DistanceTo(ON_3dPoint(1, 2, 3)), 0.0);
        EXPECT_EQ(calc.MaxLabels()[0]->GetPosition().DistanceTo(ON_3dPoint(1, 2, 3)), 0.0);
    }
    // A polyline on a circle of radius 5: each vertex's arc is that circle.
    {
        ON_3dPointArray pts;
        for (int i = 0; i < 12; ++i) pts.Append(ON_3dPoint(5 * std::cos(i * 0.4), 5 * std::sin(i * 0.4), 0));
        for (bool radius : {false, true}) {
            Calc calc;
            ASSERT_TRUE(calc.CalculatePolyline(pts, radius, false, true, true));
            const KAM_AnalysisResultGraphOnCurve& g = *calc.Graphs()[0];
            EXPECT_TRUE(g.HasBaseLine());
            for (int i = 0; i < 12; ++i) {
                ON_3dVector out = pts[i] - ON_3dPoint(0, 0, 0);
                ASSERT_TRUE(out.Unitize());
                EXPECT_NEAR(LengthAlong(Tooth(g, i), out), radius ? 5.0 : 0.2, 1e-9);
            }
        }
    }
    // Nearly and exactly straight vertices: radius 9999.99 at most, curvature 1/9999.99.
    for (double bulge : {0.0, 1e-9}) {
        ON_3dPointArray pts;
        pts.Append(ON_3dPoint(0, 0, 0));
        pts.Append(ON_3dPoint(1, bulge, 0));
        pts.Append(ON_3dPoint(2, 0, 0));
        for (bool radius : {false, true}) {
            Calc calc;
            ASSERT_TRUE(calc.CalculatePolyline(pts, radius, true, true, true));
            EXPECT_STREQ(calc.MaxLabels()[0]->GetText().c_str(),
                         radius ? L"Max 9999.9900" : KAM_WString(L"Max ", 1.0 / 9999.99, 4, 6).c_str());
        }
    }
}

TEST(CurvatureCalculation, BadCurvesFailWithoutAComb) {
    ON_3dPointArray same;
    same.Append(ON_3dPoint(1, 1, 1));
    same.Append(ON_3dPoint(1, 1, 1));
    ON_3dPointArray nan = same;
    nan[1] = ON_3dPoint(std::nan(""), 0, 0);
    nan.Append(ON_3dPoint(3, 0, 0));
    ON_3dPointArray one;
    one.Append(ON_3dPoint(0, 0, 0));
    for (const ON_3dPointArray* pts : {&same, &nan, &one}) {
        Calc calc;
        EXPECT_FALSE(calc.CalculatePolyline(*pts, false, true, true, true));
        EXPECT_EQ(calc.Graphs().GetCount(), 0);
        EXPECT_EQ(calc.MaxLabels().GetCount(), 0);
    }
    ON_NurbsCurve broken = wrapper_test::Cubic();
    ASSERT_TRUE(broken.SetCV(1, ON_3dPoint(std::nan(""), 0, 0)));
    Calc calc;
    EXPECT_FALSE(calc.CalculateCurve(broken, 20, false, true, true, true));
    EXPECT_FALSE(calc.CalculateCurve(CuspedCubic(), 20, false, true, true, true));
    EXPECT_EQ(calc.Graphs().GetCount(), 0);
    // Fewer than 2 points: nothing and true.
    for (int n : {1, 0, -1}) EXPECT_TRUE(calc.CalculateCurve(Circle(1), n, false, true, true, true));
    EXPECT_EQ(calc.Graphs().GetCount(), 0);
}

TEST(CurvatureCalculation, IsoLinesOfSphereCylinderAndTorus) {
    struct Case {
        const char* name;
        std::unique_ptr<ON_RevSurface> surface;
        int direction;
        // Expected |tooth| and the unit normal at a base point.
        std::function<double(const ON_3dPoint&)> value;
        std::function<ON_3dVector(const ON_3dPoint&)> normal;
    };
    auto radial = [](const ON_3dPoint& p) {
        ON_3dVector n(p.x, p.y, 0.0);
        (void)n.Unitize();
        return n;
    };
    auto fromCentre = [](const ON_3dPoint& p) {
        ON_3dVector n = p - ON_3dPoint(0, 0, 0);
        (void)n.Unitize();
        return n;
    };
    std::vector<Case> cases;
    for (double r : {0.5, 2.0}) {
        for (int d : {0, 1})
            cases.push_back({"sphere", Sphere(r), d, [r](const ON_3dPoint&) { return 1.0 / r; }, fromCentre});
        cases.push_back({"cylinder circles", Cylinder(r, 3), 0, [r](const ON_3dPoint&) { return 1.0 / r; }, radial});
        cases.push_back({"cylinder rulings", Cylinder(r, 3), 1, [](const ON_3dPoint&) { return 0.0; }, radial});
    }
    auto tube = [](const ON_3dPoint& p) {
        const ON_3dVector out(p.x, p.y, 0.0);
        ON_3dVector axisward = out;
        (void)axisward.Unitize();
        ON_3dVector n = p - ON_3dPoint(3 * axisward.x, 3 * axisward.y, 0);
        (void)n.Unitize();
        return n;
    };
    auto cosV = [](const ON_3dPoint& p) { return std::hypot(p.x, p.y) - 3.0; };
    cases.push_back({"torus tube circles", Torus(3, 1), 1, [](const ON_3dPoint&) { return 1.0; }, tube});
    cases.push_back({"torus parallels", Torus(3, 1), 0,
                     [cosV](const ON_3dPoint& p) { return std::fabs(cosV(p)) / (3.0 + cosV(p)); }, tube});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " direction " << c.direction);
        Calc calc;
        ASSERT_TRUE(calc.CalculateSurface(*c.surface, c.direction, 6, 15, false, true, true, true));
        // The parallels at the sphere's poles are points: no samples, no graph.
        ASSERT_GE(calc.Graphs().GetCount(), 4);
        ASSERT_LE(calc.Graphs().GetCount(), 6);
        double largest = 0.0;
        int teeth = 0;
        for (const KAM_AnalysisResultGraphOnCurve_ptr& g : calc.Graphs()) {
            EXPECT_TRUE(g->HasBaseLine());
            for (int i = 0; i < g->BasePoints().Count(); ++i, ++teeth) {
                const ON_3dPoint& p = g->BasePoints()[i];
                const ON_3dVector tooth = Tooth(*g, i);
                const double expected = c.value(p);
                largest = std::max(largest, expected);
                EXPECT_NEAR(tooth.Length(), expected, 1e-9) << i;
                // Along the normal: nothing left across it.
                const ON_3dVector n = c.normal(p);
                EXPECT_NEAR((tooth - n * (tooth * n)).Length(), 0.0, 1e-9) << i;
            }
        }
        EXPECT_GE(teeth, 4 * 14);
        // The face's labels: one each, the maximum at a tooth of the largest value.
        ASSERT_EQ(calc.MaxLabels().GetCount(), 1);
        EXPECT_STREQ(calc.MaxLabels()[0]->GetText().c_str(), KAM_WString(L"Max ", largest, 4, 6).c_str());
    }
}

TEST(CurvatureCalculation, BicubicIsoLinesAgainstFiniteDifferences) {
    std::mt19937 rng(76);
    for (int trial = 0; trial < 3; ++trial) {
        const auto s = curvature_test_surfaces::RandomBicubic(rng, 3, trial == 2);
        for (int direction : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << " direction " << direction);
            Calc calc;
            ASSERT_TRUE(calc.CalculateSurface(*s, direction, 5, 12, false, false, false, false));
            // The samples' parameters, to difference the surface there by ourselves.
            KAM_ON_SurfaceCurvatureLineSet lines;
            ASSERT_TRUE(BuildIsoCurvatureLines(s.get(), direction, 5, lines, 12, Calc::kEdgeMargin));
            ASSERT_EQ(calc.Graphs().GetCount(), lines.GetCount());
            for (int l = 0; l < lines.GetCount(); ++l) {
                const KAM_AnalysisResultGraphOnCurve& g = *calc.Graphs()[l];
                int i = 0;
                for (const KAM_ON_SurfaceCurvatureLine_ptr& piece : lines[l]) {
                    for (int k = 0; k < piece->m_samples.Count(); ++k, ++i) {
                        const ON_2dPoint uv = piece->m_samples[k];
                        ASSERT_LT(i, g.BasePoints().Count());
                        EXPECT_LT(g.BasePoints()[i].DistanceTo(s->PointAt(uv.x, uv.y)), 1e-12);
                        const double du = direction == 0 ? 1.0 : 0.0, dv = 1.0 - du;
                        const double k_fd =
                            curvature_test_surfaces::FiniteDifferenceNormalCurvature(*s, uv.x, uv.y, du, dv);
                        ON_3dVector n;
                        ASSERT_TRUE(s->EvNormal(uv.x, uv.y, n));
                        // Not outward: the tip is the sample plus the signed curvature along the normal.
                        EXPECT_NEAR(Tooth(g, i) * n, k_fd, 1e-4 * std::max(1.0, std::fabs(k_fd))) << l << " " << i;
                    }
                }
                EXPECT_EQ(i, g.BasePoints().Count());
            }
        }
    }
}

TEST(CurvatureCalculation, SuggestedScale) {
    const struct {
        bool radius;
        double expected;
    } cases[] = {{false, 1.1314}, {true, 0.2828}};
    for (const auto& c : cases) {
        Calc calc;
        EXPECT_EQ(calc.GetSuggestedScale(), KAM_UNSET_VALUE);
        ASSERT_TRUE(calc.CalculateCurve(Circle(2.0), 20, c.radius, false, true, true));
        EXPECT_NEAR(calc.GetSuggestedScale(), c.expected, 1e-4);
        calc.Reset();
        EXPECT_EQ(calc.GetSuggestedScale(), KAM_UNSET_VALUE);
    }
    // A plane: every value 0, both labels 0.0000, no suggestion.
    ON_NurbsSurface plane(3, false, 2, 2, 2, 2);
    (void)plane.MakeClampedUniformKnotVector(0, 1.0);
    (void)plane.MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)plane.SetCV(i, j, ON_3dPoint(i, j, 0));
    Calc calc;
    ASSERT_TRUE(calc.CalculateSurface(plane, 1, 4, 10, false, true, true, true));
    EXPECT_STREQ(calc.MinLabels()[0]->GetText().c_str(), L"Min 0.0000");
    EXPECT_STREQ(calc.MaxLabels()[0]->GetText().c_str(), L"Max 0.0000");
    EXPECT_EQ(calc.GetSuggestedScale(), KAM_UNSET_VALUE);
    // Maxima above 1000 count as 1000: the circle of radius 1e-4 (curvature 1e4).
    Calc tiny;
    ASSERT_TRUE(tiny.CalculateCurve(Circle(3e-5), 20, false, false, true, true));
    EXPECT_EQ(tiny.GetSuggestedScale(), KAM_UNSET_VALUE);  // a tenth of its diagonal is below 1e-5
    Calc small;
    ASSERT_TRUE(small.CalculateCurve(Circle(5e-4), 20, false, false, true, true));
    EXPECT_NEAR(small.GetSuggestedScale(), 0.1 * std::sqrt(32.0) * 5e-4 / 2 / 1000.0, 1e-12);
}

TEST(CurvatureCalculation, LabelDecimals) {
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {
        {0.5, L"Max 0.5000"},        {0.0001, L"Max 0.0001"},     {0.00005, L"Max 0.00005"},
        {0.00001, L"Max 0.00001"},   {0.000005, L"Max 0.000005"}, {0.0000001, L"Max 0.000000"},
        {0.00000005, L"Max 0.0000"}, {0.0, L"Max 0.0000"},        {123.456789, L"Max 123.4568"},
    };
    for (const auto& c : cases) EXPECT_STREQ(CurvatureLabelText(L"Max ", c.value).c_str(), c.text) << c.value;
}

class CurvaturePassTest : public wrapper_test::WrapperTest {
protected:
    KAM_FeatureObj_ptr Feature(CRhinoObject* o) { return KAM_FeatureObj_ptr(Wrap(o)); }
};

TEST_F(CurvaturePassTest, PassesSkipOtherKindsAndStopAtTheFirstFailure) {
    const ON_NurbsCurve broken = CuspedCubic();
    KAM_FeatureList features;
    features.Append(Feature(doc->AddPointObject(ON_3dPoint(1, 1, 1))));
    features.Append(Feature(doc->AddMeshObject(wrapper_test::QuadMesh())));
    features.Append(Feature(doc->AddCurveObject(Circle(2.0))));
    features.Append(Feature(doc->AddCurveObject(broken)));
    features.Append(Feature(doc->AddCurveObject(Circle(1.0))));
    for (const KAM_FeatureObj_ptr& f : features) ASSERT_TRUE(f);
    Calc calc;
    EXPECT_FALSE(calc.CalculateCurves(features, 20, false, true, true, true));
    // The first circle's comb and labels stay; the one after the broken curve is never computed.
    ASSERT_EQ(calc.Graphs().GetCount(), 1);
    EXPECT_EQ(calc.MaxLabels().GetCount(), 1);
    EXPECT_NEAR(Tooth(*calc.Graphs()[0], 0).Length(), 0.5, 1e-9);

    // Points and meshes alone: nothing and true, on both passes.
    KAM_FeatureList others;
    others.Append(features[0]);
    others.Append(features[1]);
    Calc none;
    EXPECT_TRUE(none.CalculateCurves(others, 20, false, true, true, true));
    EXPECT_TRUE(none.CalculateSurfaces(others, 1, 5, 20, false, true, true, true));
    EXPECT_EQ(none.Graphs().GetCount(), 0);
    // A direction other than 0 and 1 computes nothing.
    KAM_FeatureList dome;
    dome.Append(Feature(AddDome()));
    EXPECT_TRUE(none.CalculateSurfaces(dome, 2, 5, 20, false, true, true, true));
    EXPECT_EQ(none.Graphs().GetCount(), 0);
    EXPECT_TRUE(none.CalculateSurfaces(dome, 0, 5, 20, false, true, true, true));
    EXPECT_EQ(none.Graphs().GetCount(), 5);
}

TEST_F(CurvaturePassTest, PolysurfacesGiveLabelsPerFaceAndEdgesTheirCurveOnFace) {
    KAM_FeatureList features;
    features.Append(Feature(AddPolysurface()));
    Calc calc;
    ASSERT_TRUE(calc.CalculateSurfaces(features, 1, 3, 10, false, true, true, true));
    // Three faces of three iso-lines each, two labels per face.
    EXPECT_EQ(calc.Graphs().GetCount(), 9);
    EXPECT_EQ(calc.MinLabels().GetCount(), 3);
    EXPECT_EQ(calc.MaxLabels().GetCount(), 3);

    // An edge of the dome: its curve on the face, sampled and compared with its own curvature.
    CRhinoObject* face = AddSingleFaceBrep();
    const ON_Brep* brep = GetFeatureONBrep(Feature(face));
    ASSERT_TRUE(brep);
    ASSERT_GT(brep->m_E.Count(), 0);
    const ON_BrepEdge& edge = brep->m_E[0];
    Calc edges;
    ASSERT_TRUE(edges.CalculateCurve(edge, 9, false, false, true, true));
    const KAM_AnalysisResultGraphOnCurve& g = *edges.Graphs()[0];
    const ON_Interval d = edge.Domain();
    for (int i = 0; i < 9; ++i) {
        ON_3dPoint p;
        ON_3dVector t, k;
        ASSERT_TRUE(edge.EvCurvature(d.ParameterAt(i / 8.0), p, t, k));
        EXPECT_LT(g.BasePoints()[i].DistanceTo(p), 1e-7) << i;
        EXPECT_NEAR(Tooth(g, i).Length(), k.Length(), 1e-6 * std::max(1.0, k.Length())) << i;
    }
}

TEST_F(CurvaturePassTest, TrimmedFacesJoinTheirPiecesAndUntrimmedOnesMatchTheirSurface) {
    // A face with a hole: the lines across it come in two pieces, each line one graph of all of them.
    const auto dome = on_mesh_fixtures::Dome(2, 2);
    const auto holed = wrapper_test::HoledFace(*dome);
    KAM_FeatureList features;
    features.Append(Feature(doc->AddBrepObject(*holed)));
    const ON_Brep* brep = GetFeatureONBrep(features[0]);
    ASSERT_TRUE(brep);
    KAM_ON_SurfaceCurvatureLineSet lines;
    ASSERT_TRUE(BuildIsoCurvatureLines(brep->Face(0), 1, 5, lines, 30, Calc::kEdgeMargin));
    int split = 0;
    for (const KAM_ON_SurfaceCurvatureLineList& l : lines) split += l.GetCount() > 1;
    ASSERT_GT(split, 0) << "a line crosses the hole";
    Calc calc;
    ASSERT_TRUE(calc.CalculateSurfaces(features, 1, 5, 30, false, true, true, true));
    ASSERT_EQ(calc.Graphs().GetCount(), lines.GetCount());
    for (int l = 0; l < lines.GetCount(); ++l) {
        int samples = 0;
        for (const KAM_ON_SurfaceCurvatureLine_ptr& piece : lines[l]) samples += piece->m_samples.Count();
        EXPECT_EQ(calc.Graphs()[l]->BasePoints().Count(), samples) << l;
    }
    EXPECT_EQ(calc.MaxLabels().GetCount(), 1) << "one label per face over all its lines";

    // The brep form of the dome (untrimmed, its face reversed or not) gives the dome's own teeth.
    for (bool reversed : {false, true}) {
        std::unique_ptr<ON_Brep> form(ON_BrepFromSurface(*dome));
        ASSERT_TRUE(form);
        form->m_F[0].m_bRev = reversed;
        KAM_FeatureList one;
        one.Append(Feature(doc->AddBrepObject(*form)));
        ASSERT_TRUE(GetFeatureONBrep(one[0]));
        Calc fromBrep, fromSurface;
        ASSERT_TRUE(fromBrep.CalculateSurfaces(one, 0, 4, 12, false, false, true, true));
        ASSERT_TRUE(fromSurface.CalculateSurface(*dome, 0, 4, 12, false, false, true, true));
        ASSERT_EQ(fromBrep.Graphs().GetCount(), fromSurface.Graphs().GetCount());
        for (int g = 0; g < fromBrep.Graphs().GetCount(); ++g) {
            const KAM_AnalysisResultGraphOnCurve &a = *fromBrep.Graphs()[g], &b = *fromSurface.Graphs()[g];
            ASSERT_EQ(a.BasePoints().Count(), b.BasePoints().Count());
            for (int i = 0; i < a.BasePoints().Count(); ++i)
                EXPECT_LT(a.GraphPoints()[i].DistanceTo(b.GraphPoints()[i]), 1e-12) << reversed << " " << g << " " << i;
        }
    }
}
