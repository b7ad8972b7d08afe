// The Surface on Mesh operator on its own parameter list: the fit of a sampled saddle measured by
// brute force, the whole mesh standing in for a region not grown, the fallbacks of out-of-range
// settings compared with the defaults' surface, and the failures that leave no result.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "commands/selection/quick_surfacing_operator.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/parameter_list.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "tests/commands/selection/surface_fit_measure.h"

namespace {

using fit_measure::DistanceToSurface;
using fit_measure::Saddle;

// The fit aims at 0.1; a rounding above it still counts as within.
constexpr double kFitTolerance = 0.1 + 1e-9;

// n x n cells over [x0, x1] x [y0, y1] of the saddle, two triangles a cell.
ON_Mesh SaddleMesh(int n, double x0, double x1, double y0, double y1) {
    ON_Mesh m;
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = x0 + (x1 - x0) * i / n, y = y0 + (y1 - y0) * j / n;
            (void)m.SetVertex(at(i, j), ON_3dPoint(x, y, Saddle(x, y)));
        }
    int f = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            (void)m.SetTriangle(f++, at(i, j), at(i + 1, j), at(i + 1, j + 1));
            (void)m.SetTriangle(f++, at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return m;
}

KAM_FeatureObj_ptr Wrap(const ON_Mesh& mesh) {
    KAM_FeatureObj_ptr f;
    f = CreateRhinoObjectFromONGeometry(new ON_Mesh(mesh));
    return f;
}

struct FitRun {
    KAM_QuickSurfacingOperator_ptr op = KAM_QuickSurfacingOperator_ptr::Adopt(new KAM_QuickSurfacingOperator);
    FitRun() { op->DefineParameters(); }
    ~FitRun() { op->Close(); }
    KAM_ParameterList_ptr List() const { return op->GetParameterList(); }
    KAM_ObjListParameter_ptr Objects(const char* key) const {
        KAM_ParameterBase_ptr p;
        (void)List()->FindParameter(key, p, true);
        return KAM_ObjListParameter_ptr(p);
    }
    const ON_Surface* Result() const {
        const KAM_FeatureList& out = op->GetOutputFeatures();
        return out.GetCount() == 1 ? GetFeatureONSurface(out[0]) : nullptr;
    }
};

// The largest distance from the mesh's vertices to the surface.
double LargestDeviation(const ON_Surface& srf, const ON_Mesh& mesh) {
    double worst = 0.0;
    for (int v = 0; v < mesh.VertexCount(); ++v)
        worst = std::max(worst, DistanceToSurface(srf, ON_3dPoint(mesh.m_V[v])).distance);
    return worst;
}

TEST(QuickSurfacingOperator, WithoutARegionTheWholeMeshIsFittedAndBecomesTheRegion) {
    FitRun run;
    const ON_Mesh mesh = SaddleMesh(12, -1.5, 1.5, -1.5, 1.5);
    const KAM_FeatureObj_ptr ref = Wrap(mesh);
    run.Objects("SubmeshCreation_SelectedRefMesh")->SetObject(ref, false);
    ASSERT_EQ(run.op->Execute(KAM_TransactionApply), kStepDone);
    const ON_Surface* srf = run.Result();
    ASSERT_NE(srf, nullptr);
    EXPECT_LE(LargestDeviation(*srf, mesh), kFitTolerance);
    // The surface reaches the mesh's corners: it covers the whole mesh, not a part of it.
    for (const ON_3dPoint c :
         {ON_3dPoint(-1.5, -1.5, 0), ON_3dPoint(1.5, -1.5, 0), ON_3dPoint(-1.5, 1.5, 0), ON_3dPoint(1.5, 1.5, 0)})
        EXPECT_LE(DistanceToSurface(*srf, c).distance, kFitTolerance) << c.x << " " << c.y;
    const KAM_ObjListParameter_ptr region = run.Objects("SubmeshCreation_ResultSubmesh");
    ASSERT_EQ(region->GetCount(), 1);
    EXPECT_EQ(region->GetObject(0), ref);
}

TEST(QuickSurfacingOperator, AGrownRegionIsFittedAloneWithinTheTolerance) {
    FitRun run;
    const ON_Mesh whole = SaddleMesh(16, -2, 2, -2, 2);
    const ON_Mesh part = SaddleMesh(10, 0.25, 1.75, -0.75, 0.75);
    run.Objects("SubmeshCreation_SelectedRefMesh")->SetObject(Wrap(whole), false);
    run.Objects("SubmeshCreation_ResultSubmesh")->SetObject(Wrap(part), false);
    ASSERT_EQ(run.op->Execute(KAM_TransactionApply), kStepDone);
    const ON_Surface* srf = run.Result();
    ASSERT_NE(srf, nullptr);
    EXPECT_LE(LargestDeviation(*srf, part), kFitTolerance);
    // Without extrapolation the surface stays over the region: every sample within the region's
    // box widened by the tolerance.
    const ON_Interval ds = srf->Domain(0), dt = srf->Domain(1);
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            const ON_3dPoint p = srf->PointAt(ds.ParameterAt(i / 20.0), dt.ParameterAt(j / 20.0));
            EXPECT_TRUE(p.x > 0.25 - kFitTolerance && p.x < 1.75 + kFitTolerance && p.y > -0.75 - kFitTolerance &&
                        p.y < 0.75 + kFitTolerance)
                << p.x << " " << p.y;
        }
}

TEST(QuickSurfacingOperator, OutOfRangeSettingsFitAsTheDefaults) {
    const ON_Mesh mesh = SaddleMesh(10, -1.5, 1.5, -1.0, 1.0);
    auto fit = [&](int degree, double smoothing) {
        FitRun run;
        run.Objects("SubmeshCreation_SelectedRefMesh")->SetObject(Wrap(mesh), false);
        run.List()->SetIntValue("QuickSrfMaxDegree", degree);
        run.List()->SetDoubleValue("QuickSurfSmoothFactor", smoothing, false);
        EXPECT_EQ(run.op->Execute(KAM_TransactionApply), kStepDone);
        const auto* n = dynamic_cast<const ON_NurbsSurface*>(run.Result());
        return n ? std::make_unique<ON_NurbsSurface>(*n) : nullptr;
    };
    const auto reference = fit(3, 0.1);
    ASSERT_TRUE(reference);
    const struct {
        int degree;
        double smoothing;
    } cases[] = {{33, 0.1}, {1000, 0.1}, {0, 0.1}, {-4, 0.1}, {3, -0.01}, {3, 1.5}, {40, 7.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "degree " << c.degree << " smoothing " << c.smoothing);
        const auto got = fit(c.degree, c.smoothing);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->Degree(0), reference->Degree(0));
        ASSERT_EQ(got->Degree(1), reference->Degree(1));
        ASSERT_EQ(got->CVCount(), reference->CVCount());
        for (int i = 0; i < got->CVCount(0); ++i)
            for (int j = 0; j < got->CVCount(1); ++j) {
                ON_4dPoint a, b;
                (void)got->GetCV(i, j, a);
                (void)reference->GetCV(i, j, b);
                EXPECT_EQ(a.x, b.x);
                EXPECT_EQ(a.y, b.y);
                EXPECT_EQ(a.z, b.z);
            }
    }
}

TEST(QuickSurfacingOperator, FailuresLeaveNoResult) {
    {
        FitRun run;  // no reference mesh
        EXPECT_FALSE(run.op->CanExecute(nullptr, KAM_TransactionApply));
        EXPECT_EQ(run.op->Execute(KAM_TransactionApply), kStepNothingDone);
        EXPECT_EQ(run.op->GetOutputFeatures().GetCount(), 0);
    }
    {
        FitRun run;  // a reference mesh without faces
        ON_Mesh empty;
        (void)empty.SetVertex(0, ON_3dPoint(0, 0, 0));
        (void)empty.SetVertex(1, ON_3dPoint(1, 0, 0));
        run.Objects("SubmeshCreation_SelectedRefMesh")->SetObject(Wrap(empty), false);
        EXPECT_TRUE(run.op->CanExecute(nullptr, KAM_TransactionApply));
        EXPECT_EQ(run.op->Execute(KAM_TransactionApply), kStepNothingDone);
        EXPECT_EQ(run.op->GetOutputFeatures().GetCount(), 0);
    }
    {
        FitRun run;  // a non-mesh object as the reference
        KAM_FeatureObj_ptr point;
        point = MakePointWrapper(ON_3dPoint(1, 2, 3));
        run.Objects("SubmeshCreation_SelectedRefMesh")->SetObject(point, false);
        EXPECT_EQ(run.op->Execute(KAM_TransactionApply), kStepNothingDone);
        EXPECT_EQ(run.op->GetOutputFeatures().GetCount(), 0);
    }
}

}  // namespace
