// The Surfaces From Curve Net operator on kernel curves: the holes of a net filled one patch set
// each, every patch boundary measured against the curves, the star-filled sub-patches' seams, and
// the degree rule of straight holes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/patches/surfaces_from_curve_net_operator.h"
#include "document/conversions/on_mesh_adapter.h"
#include "document/wrappers/feature_converter.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/commands/patches/converter_environment.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/patch_seams.h"

namespace {

constexpr double kPi = 3.141592653589793;

// z = f(x) + f(y) over [0, 10]^2, f(t) = t (10 - t) / 50: each grid curve is a quadratic Bezier.
double F(double t) { return t * (10 - t) / 50; }
KAM_NurbsCurve3d_ptr AlongX(double y) {
    return Nurbs(2, {0, 0, 1, 1}, {{0, y, F(y)}, {5, y, 1 + F(y)}, {10, y, F(y)}});
}
KAM_NurbsCurve3d_ptr AlongY(double x) {
    return Nurbs(2, {0, 0, 1, 1}, {{x, 0, F(x)}, {x, 5, 1 + F(x)}, {x, 10, F(x)}});
}
KAM_NurbsCurve3d_ptr Line(const KAM_Point3d& a, const KAM_Point3d& b) { return Nurbs(1, {0, 1}, {a, b}); }

KAM_FeatureList Features(const std::vector<KAM_NurbsCurve3d_ptr>& curves) {
    KAM_FeatureList out;
    for (const KAM_NurbsCurve3d_ptr& c : curves) out.Append(CreateFeatureFromGeometry(KAM_Geometry_ptr(c)));
    return out;
}

std::vector<KAM_Surface_ptr> Surfaces(const KAM_FeatureList& features) {
    std::vector<KAM_Surface_ptr> out;
    for (const KAM_FeatureObj_ptr& f : features) out.push_back(GetFeatureSurface(f));
    return out;
}

// The curves as fine polylines, and the distance from p to the nearest of them.
using Polylines = std::vector<std::vector<KAM_Point3d>>;
Polylines Sampled(const std::vector<KAM_NurbsCurve3d_ptr>& curves) {
    Polylines out;
    for (const KAM_NurbsCurve3d_ptr& c : curves) {
        const KAM_Interval d = c->Domain();
        out.emplace_back();
        for (int k = 0; k <= 400; ++k) out.back().push_back(c->PointAt(d.ParameterAt(k / 400.0), k == 400 ? 0 : 1));
    }
    return out;
}
double ToCurves(const KAM_Point3d& p, const Polylines& lines) {
    double best = 1e300;
    for (const auto& line : lines)
        for (std::size_t k = 0; k + 1 < line.size(); ++k) {
            const KAM_Point3d a = line[k], e = line[k + 1] - a;
            double t = DotProduct3d(p - a, e) / std::max(DotProduct3d(e, e), 1e-300);
            t = std::max(0.0, std::min(1.0, t));
            best = std::min(best, (p - (a + t * e)).Length());
        }
    return best;
}

// The largest distance of the patches' boundaries (41 stations per edge and every span middle) to
// the curves; with skipInner the edges that run into the hole are left out.
double LargestBoundaryGap(const std::vector<KAM_Surface_ptr>& patches, const std::vector<KAM_NurbsCurve3d_ptr>& curves,
                          bool skipInner) {
    const Polylines lines = Sampled(curves);
    double worst = 0;
    for (const KAM_Surface_ptr& s : patches) {
        const KAM_NurbsSurface_ptr nurbs(s);
        for (int edge = 0; edge < 4; ++edge) {
            std::vector<double> stations;
            for (int i = 0; i <= 40; ++i) stations.push_back(i / 40.0);
            if (nurbs) {
                const int dir = edge == 0 || edge == 2 ? 0 : 1;
                const KAM_Interval d = s->Domain(dir);
                for (double k : SpanParameters(nurbs->Knots(dir), -1)) stations.push_back((k - d.Min()) / d.Length());
            }
            // A star's inner edges run into the hole: their middle lies away from every curve.
            double u, v;
            patch_seams::EdgeParameters(*s, edge, 0.5, u, v);
            if (skipInner && ToCurves(s->PointAt(u, v, 1, 1), lines) > 0.05) continue;
            for (double st : stations) {
                patch_seams::EdgeParameters(*s, edge, st, u, v);
                worst = std::max(worst, ToCurves(s->PointAt(u, v, 1, 1), lines));
            }
        }
    }
    return worst;
}

struct Net {
    KAM_SurfacesFromCurveNetOperator op;
    KAM_FeatureList results;
    KAM_Array<int> unfilled;
    bool Build(const std::vector<KAM_NurbsCurve3d_ptr>& curves, int size = 6) {
        const KAM_ObjectArray<KAM_Geometry3d_ptr> none;
        return op.BuildSurfaces(Features(curves), results, size, 0.1, none, &unfilled);
    }
};

// The 3 x 3 grid: four four-sided holes, one patch each, every boundary on its curves, and the
// patches across an inner curve meeting in position.
TEST(SurfacesFromCurveNetOperator, ThreeByThreeNetGivesOnePatchPerCellOnItsCurves) {
    const std::vector<KAM_NurbsCurve3d_ptr> curves = {AlongX(0), AlongX(5), AlongX(10),
                                                      AlongY(0), AlongY(5), AlongY(10)};
    Net net;
    ASSERT_TRUE(net.Build(curves));
    EXPECT_EQ(net.unfilled.GetCount(), 0);
    const auto patches = Surfaces(net.results);
    ASSERT_EQ(patches.size(), 4u);
    EXPECT_LT(LargestBoundaryGap(patches, curves, false), 1e-3);
    // Each cell's patch covers its own quarter: its middle lies inside the quarter.
    std::vector<int> quarters;
    for (const KAM_Surface_ptr& s : patches) {
        const KAM_Point3d m = s->PointAt(s->Domain(0).ParameterAt(0.5), s->Domain(1).ParameterAt(0.5), 1, 1);
        quarters.push_back((m.x > 5 ? 1 : 0) + (m.y > 5 ? 2 : 0));
        EXPECT_LT(patch_seams::LargestTurnDegrees(*s, 10), 90.0);
    }
    std::sort(quarters.begin(), quarters.end());
    EXPECT_EQ(quarters, (std::vector<int>{0, 1, 2, 3}));
}

// A pentagon and a triangle cell (the triangle with a reference mesh would go to a star as well):
// five sides fill with a star of four-sided patches that meet G1 among themselves.
TEST(SurfacesFromCurveNetOperator, StarFilledSubPatchesMeetTangentially) {
    std::vector<KAM_NurbsCurve3d_ptr> curves;
    std::vector<KAM_Point3d> corners;
    for (int i = 0; i < 5; ++i) {
        const double a = 2 * kPi * i / 5;
        corners.push_back(KAM_Point3d(5 * std::cos(a), 5 * std::sin(a), 0.3 * std::sin(2 * a)));
    }
    for (int i = 0; i < 5; ++i) {
        const KAM_Point3d a = corners[i], b = corners[(i + 1) % 5];
        const KAM_Point3d m = 0.5 * (a + b) + KAM_Point3d(0, 0, 0.8);
        curves.push_back(Nurbs(2, {0, 0, 1, 1}, {a, m, b}));
    }
    Net net;
    ASSERT_TRUE(net.Build(curves));
    const auto patches = Surfaces(net.results);
    ASSERT_EQ(patches.size(), 5u) << "a star of five patches";
    EXPECT_LT(LargestBoundaryGap(patches, curves, true), 1e-3);
    EXPECT_LT(patch_seams::LargestSeamAngleDegrees(patches, 41, 1e-3), 0.5);
    for (const KAM_Surface_ptr& s : patches) EXPECT_LT(patch_seams::LargestTurnDegrees(*s, 10), 90.0);
}

// Straight holes: degree 5 x 5; one curved curve keeps the default degrees. Curves of other kinds
// do not count against the rule.
TEST(SurfacesFromCurveNetOperator, AllLinearHolesUseDegreeFive) {
    const struct {
        const char* name;
        bool curvedFirst;
        bool linear;
    } cases[] = {{"all lines", false, true}, {"one quadratic", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KAM_NurbsCurve3d_ptr> curves = {
            c.curvedFirst ? Nurbs(2, {0, 0, 1, 1}, {{0, 0, 0}, {5, -1, 0.5}, {10, 0, 0}}) : Line({0, 0, 0}, {10, 0, 0}),
            Line({10, 0, 0}, {10, 10, 1}), Line({10, 10, 1}, {0, 10, 0}), Line({0, 10, 0}, {0, 0, 0})};
        KAM_CurveNetworkGraph graph;
        KAM_ObjectArray<KAM_Curve3d_ptr> pieces;
        for (const auto& k : curves) pieces.Append(KAM_Curve3d_ptr(k));
        ASSERT_TRUE(BuildCurveNetworkGraph(pieces, graph, 0.1));
        KAM_CurveNetworkHole hole;
        for (KAM_CurveNetworkEdge& e : graph.Edges()) hole.Append(&e);
        EXPECT_EQ(AllHoleCurvesLinear(hole), c.linear);
        Net net;
        ASSERT_TRUE(net.Build(curves));
        const auto patches = Surfaces(net.results);
        ASSERT_EQ(patches.size(), 1u);
        const KAM_NurbsSurface_ptr s(patches[0]);
        ASSERT_TRUE(s);
        if (c.linear) {
            EXPECT_EQ(s->Degree(0), 5);
            EXPECT_EQ(s->Degree(1), 5);
        }
        EXPECT_LT(LargestBoundaryGap(patches, curves, false), 1e-3);
    }
}

// No closed loop: success with no surface; a single closed curve fills its own one-sided hole.
TEST(SurfacesFromCurveNetOperator, OpenNetsGiveNothingAndClosedCurvesTheirOwnPatch) {
    {
        Net net;
        ASSERT_TRUE(net.Build({AlongX(0), AlongY(0), AlongX(5)}));
        EXPECT_EQ(net.results.GetCount(), 0);
        EXPECT_EQ(net.unfilled.GetCount(), 0);
    }
    {
        // A circle of radius 4 as a rational quadratic with nine points.
        const double w = std::sqrt(0.5);
        const std::vector<KAM_Point3d> p = {{4, 0, 0},   {4, 4, 0},  {0, 4, 0},  {-4, 4, 0}, {-4, 0, 0},
                                            {-4, -4, 0}, {0, -4, 0}, {4, -4, 0}, {4, 0, 0}};
        const KAM_NurbsCurve3d_ptr circle = Nurbs(2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, p, {1, w, 1, w, 1, w, 1, w, 1});
        Net net;
        ASSERT_TRUE(net.Build({circle}));
        EXPECT_GE(net.results.GetCount(), 1);
        EXPECT_EQ(net.unfilled.GetCount(), 0);
        EXPECT_LT(LargestBoundaryGap(Surfaces(net.results), {circle}, true), 1e-3);
    }
}

// The operator's own step: no curves is 2; a net without loops is success with count 0.
TEST(SurfacesFromCurveNetOperator, ExecuteCountsTheSurfacesAndFailsWithoutCurves) {
    KAM_SurfacesFromCurveNetOperator op;
    op.DefineParameters();
    EXPECT_EQ(op.Execute(0), kStepNothingDone);
    KAM_ParameterBase_ptr p;
    ASSERT_TRUE(op.GetParameterList()->FindParameter("SelectCurves", p, true));
    auto* list = KAM_KindCast<KAM_ObjListParameter>(p.Get());
    ASSERT_TRUE(list);
    for (const KAM_FeatureObj_ptr& f : Features({AlongX(0), AlongY(0), AlongX(5)})) list->AddObject(f, false);
    KAM_ParameterBase_ptr count;
    ASSERT_TRUE(op.GetParameterList()->FindParameter("CreatedSurfacesCount", count, true));
    auto* value = KAM_KindCast<KAM_ValueParameter>(count.Get());
    ASSERT_TRUE(value);
    value->SetIntValue(7, false);
    EXPECT_EQ(op.Execute(0), kStepDone);
    EXPECT_EQ(value->GetIntValue(), 0);
    for (const KAM_FeatureObj_ptr& f : Features({AlongX(10), AlongY(10)})) list->AddObject(f, false);
    EXPECT_EQ(op.Execute(0), kStepDone);
    EXPECT_EQ(value->GetIntValue(), 2);
    op.Close();
}

// A triangle cell with a reference mesh: the single flag goes off, so the hole fills with a star of
// four-sided patches around a centre drawn onto the mesh (a plane at z = 0.4 over the cell); they
// meet the curves and each other G1. Without the mesh the centre is the patches' own.
TEST(SurfacesFromCurveNetOperator, AReferenceMeshDrawsTheTrianglesStarCentre) {
    const std::vector<KAM_NurbsCurve3d_ptr> curves = {Nurbs(2, {0, 0, 1, 1}, {{0, 0, 0}, {5, -1, 0.5}, {10, 0, 0}}),
                                                      Nurbs(2, {0, 0, 1, 1}, {{10, 0, 0}, {8.5, 5, 0.5}, {5, 8, 0}}),
                                                      Nurbs(2, {0, 0, 1, 1}, {{5, 8, 0}, {1.5, 5, 0.5}, {0, 0, 0}})};
    // A flat mesh a little above the cell, 12 x 12 quads over [-1, 11]^2 at z = 0.4.
    ON_Mesh mesh(144, 169, false, false);
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j <= 12; ++j) (void)mesh.SetVertex(i * 13 + j, ON_3dPoint(-1.0 + i, -1.0 + j, 0.4));
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            (void)mesh.SetQuad(i * 12 + j, i * 13 + j, (i + 1) * 13 + j, (i + 1) * 13 + j + 1, i * 13 + j + 1);
    (void)mesh.ComputeVertexNormals();
    for (bool withMesh : {false, true}) {
        SCOPED_TRACE(withMesh);
        KAM_ObjectArray<KAM_Geometry3d_ptr> reference;
        if (withMesh) reference.Append(KAM_Geometry3d_ptr::Adopt(new KAM_ON_MeshAdapter(&mesh)));
        KAM_SurfacesFromCurveNetOperator op;
        KAM_FeatureList results;
        ASSERT_TRUE(op.BuildSurfaces(Features(curves), results, 6, 0.1, reference));
        const auto patches = Surfaces(results);
        ASSERT_GE(patches.size(), 1u);
        EXPECT_LT(LargestBoundaryGap(patches, curves, true), 1e-3);
        if (withMesh) {
            ASSERT_GE(patches.size(), 3u) << "a star";
            EXPECT_LT(patch_seams::LargestSeamAngleDegrees(patches, 41, 1e-3), 0.5);
        }
        // The centre: the corner all the patches share.
        std::vector<KAM_Point3d> corners;
        for (const KAM_Surface_ptr& p : patches)
            for (double fu : {0.0, 1.0})
                for (double fv : {0.0, 1.0})
                    corners.push_back(p->PointAt(p->Domain(0).ParameterAt(fu), p->Domain(1).ParameterAt(fv), 1, 1));
        int shared = 0;
        for (const KAM_Point3d& c : corners) {
            int count = 0;
            for (const KAM_Point3d& d : corners) count += (c - d).Length() < 1e-6 ? 1 : 0;
            if (count < int(patches.size())) continue;
            ++shared;
            if (withMesh)
                EXPECT_NEAR(c.z, 0.4, 1e-3);
            else
                EXPECT_GT(std::fabs(c.z - 0.4), 0.05) << "the centre is not the mesh's";
        }
        if (withMesh) EXPECT_GE(shared, int(patches.size()));
    }
}

}  // namespace
