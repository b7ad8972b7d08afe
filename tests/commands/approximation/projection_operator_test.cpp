// Tests of the Projection command's operator: stored values outside the dialog's ranges are clamped
// when read, and a projection that hits nothing is no result.
#include "commands/approximation/projection_operator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "commands/approximation/projection_basic_operator.h"
#include "document/wrappers/feature_geometry.h"
#include "platform/opennurbs/on_line_curve.h"
#include "tests/analysis/matching/global_matching_fixtures.h"

namespace {

using global_matching_fixtures::Wrap;

struct Fixture {
    KAM_ProjectionOperator_ptr op = KAM_ProjectionOperator_ptr::Adopt(new KAM_ProjectionOperator);
    KAM_ObjListParameter_ptr object, targets;
    Fixture() {
        op->DefineParameters();
        object = Find("ObjectSelection");
        targets = Find("TargetSelection");
    }
    ~Fixture() { op->Close(); }
    KAM_ParameterBase_ptr Find(const char* key) const {
        KAM_ParameterBase_ptr found;
        EXPECT_TRUE(op->GetParameterList()->FindParameter(key, found, true)) << key;
        return found;
    }
    KAM_ValueParameter_ptr Value(const char* key) const {
        KAM_ValueParameter_ptr v;
        v = Find(key);
        return v;
    }
};

// Max over samples of the distance of the curve from the plane z = 0.
double OffPlane(const ON_Curve& c) {
    double worst = 0;
    for (int i = 0; i <= 200; ++i) worst = std::max(worst, std::fabs(c.PointAt(c.Domain().ParameterAt(i / 200.0)).z));
    return worst;
}

TEST(ProjectionOperator, StoredValuesOutsideTheRangesAreClamped) {
    const struct {
        int degree;
        double tolerance;
        int mode;
    } cases[] = {{0, 0.01, 3}, {-4, 0.01, 3}, {99, 0.01, 3}, {3, -1.0, 3},
                 {3, 0.0, 3},  {3, 1e9, 3},   {3, 0.01, 9},  {3, 0.01, -2}};
    for (const auto& c : cases) {
        Fixture f;
        f.object->SetObject(Wrap(new ON_LineCurve(ON_3dPoint(0.2, 0.3, 0.5), ON_3dPoint(0.8, 0.6, 0.7))), false);
        (void)f.targets->AddObject(Wrap(global_matching_fixtures::Base()), false);
        f.Value("PR_MaxDegree")->SetIntValue(c.degree, false);
        f.Value("PR_Tolerance")->SetDoubleValue(c.tolerance, false);
        f.Value("PR_ProjectionMode")->SetIntValue(c.mode, false);
        ASSERT_EQ(f.op->Execute(KAM_TransactionApply), kStepDone) << c.degree << " " << c.tolerance << " " << c.mode;
        ASSERT_EQ(f.op->GetOutputFeatures().GetCount(), 1);
        const ON_Curve* got = GetFeatureONCurve(f.op->GetOutputFeatures()[0]);
        ASSERT_NE(got, nullptr);
        EXPECT_LE(got->Degree(), KAM_ProjectionOperator::kMaxDegree);
        EXPECT_LT(OffPlane(*got), KAM_ProjectionOperator::ClampTolerance(c.tolerance) + 1e-9);
    }
    EXPECT_EQ(KAM_ProjectionOperator::ClampTolerance(std::nan("")), 0.01);
}

TEST(ProjectionOperator, NothingProjectedIsNoResult) {
    Fixture f;
    EXPECT_EQ(f.op->Execute(KAM_TransactionOk), kStepNothingDone);  // neither object nor target
    f.object->SetObject(Wrap(new ON_LineCurve(ON_3dPoint(5, 5, 1), ON_3dPoint(6, 5, 1))), false);
    EXPECT_FALSE(f.op->CanExecute(nullptr, KAM_TransactionOk));
    EXPECT_EQ(f.op->Execute(KAM_TransactionOk), kStepNothingDone);
    (void)f.targets->AddObject(Wrap(global_matching_fixtures::Base()), false);
    ASSERT_TRUE(f.op->CanExecute(nullptr, KAM_TransactionOk));
    // Along Z the curve beside the square misses it: no output, so OK commits nothing.
    f.Value("PR_ProjectionMode")->SetIntValue(kProjectZ, false);
    EXPECT_EQ(f.op->Execute(KAM_TransactionOk), kStepNothingDone);
    EXPECT_TRUE(f.op->GetOutputFeatures().IsEmpty());
    // A multi-face polysurface is not projected.
    f.object->SetObject(Wrap(global_matching_fixtures::TwoFaces()), false);
    EXPECT_EQ(f.op->Execute(KAM_TransactionOk), kStepNothingDone);
}

}  // namespace
