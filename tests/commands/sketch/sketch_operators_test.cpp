// The two sketch operators without the host's commands: what a step needs, a stroke and point-by-point
// refits, curves taken into the sketch, the colour array, the end-point tools and the moves of them.
#include <gtest/gtest.h>

#include <vector>

#include "commands/sketch/sketch_operators.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/tool_parameter_access.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view.h"

namespace {

constexpr int kApply = 0, kDynamicStep = 3, kDynamicEnd = 4;

template <class Op>
struct SketchRun {
    SketchRun() {
        op = KAM_Ptr<Op>::Adopt(new Op);
        op->DefineParameters();
        Value("PointSketchCheckProjection")->SetBoolValue(false, false);
    }
    ~SketchRun() { op->Close(); }
    KAM_ValueParameter_ptr Value(const char* key) const {
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(op->GetParameterList()->FindParameter(key, p, true)) << key;
        return KAM_ValueParameter_ptr(p);
    }
    KAM_ObjListParameter_ptr List(const char* key) const {
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(op->GetParameterList()->FindParameter(key, p, true)) << key;
        return KAM_ObjListParameter_ptr(p);
    }
    KAM_ParameterArray_ptr Tools() const {
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(op->GetParameterList()->FindParameter("PointSketchToolArray", p, true));
        return KAM_ParameterArray_ptr(p);
    }
    std::vector<int> Ints(const char* key) const {
        const KAM_Array<int>& l = Value(key)->GetIntListValue();
        return std::vector<int>(l.GetData(), l.GetData() + l.GetCount());
    }
    // A stroke as the control hands it over: the points, a new curve, and the step.
    int Stroke(const std::vector<ON_3dPoint>& points) {
        ON_3dPointArray p;
        for (const ON_3dPoint& q : points) p.Append(q);
        op->SetSketchPoints(p);
        op->SetNewCurve(true);
        Value("PointsInitialized")->SetBoolValue(p.Count() > 1, false);
        return op->Execute(kApply);
    }
    const ON_Curve* Curve(int i) const { return GetFeatureONCurve(op->GetOutputFeatures()[i]); }
    KAM_Ptr<Op> op;
};

KAM_FeatureList ListOf(std::initializer_list<KAM_FeatureObj_ptr> features) {
    KAM_FeatureList out;
    for (const KAM_FeatureObj_ptr& f : features) out.Append(f);
    return out;
}

KAM_FeatureObj_ptr Point(double x, double y) {
    KAM_FeatureObj_ptr f;
    f = MakePointWrapper(ON_3dPoint(x, y, 0));
    return f;
}

KAM_FeatureObj_ptr LineCurve(const ON_3dPoint& a, const ON_3dPoint& b) {
    KAM_FeatureObj_ptr f;
    f = CreateRhinoObjectFromONGeometry(new ON_LineCurve(a, b));
    return f;
}

class SketchOperators : public ::testing::Test {
protected:
    void SetUp() override { RhinoAddStandardViews(RhinoApp()); }
    void TearDown() override { RhinoApp().RemoveAllViews(); }
};

TEST_F(SketchOperators, WhatAStepNeeds) {
    SketchRun<KAM_DynSketchOperator> r;
    EXPECT_FALSE(r.op->CanExecute("PointSketch", kApply));
    ON_3dPointArray one;
    one.Append(ON_3dPoint(1, 1, 0));
    r.op->SetSketchPoints(one);
    EXPECT_FALSE(r.op->CanExecute("PointSketch", kApply));
    EXPECT_EQ(r.Stroke({{1, 1, 0}}), kStepNothingDone);  // a stroke of one sample applies nothing
    EXPECT_TRUE(r.op->GetOutputFeatures().IsEmpty());
    EXPECT_FALSE(r.Value("PointsInitialized")->GetBoolValue());
    ON_3dPointArray two = one;
    two.Append(ON_3dPoint(5, 1, 0));
    r.op->SetSketchPoints(two);
    EXPECT_TRUE(r.op->CanExecute("PointSketch", kApply));
    // With projection on, a reference is needed.
    r.Value("PointSketchCheckProjection")->SetBoolValue(true, false);
    EXPECT_FALSE(r.op->CanExecute("PointSketch", kApply));
    EXPECT_TRUE(r.List("PointSketchSelectedReference")->AddObjects(ListOf({LineCurve({0, 0, 0}, {1, 0, 0})})));
    EXPECT_TRUE(r.op->CanExecute("PointSketch", kApply));
    EXPECT_EQ(std::string(r.op->GetParameterList()->GetKey().c_str()), "KAMDynSketch");
    SketchRun<KAM_PointSketchOperator> p;
    EXPECT_EQ(std::string(p.op->GetParameterList()->GetKey().c_str()), "KAMPointSketch");
    EXPECT_FALSE(p.op->IsKindOf("KAM_DynSketchOperator"));
    EXPECT_TRUE(p.op->IsKindOf("KAM_CmdOperatorBase"));
}

TEST_F(SketchOperators, StrokesGiveCurvesColoursAndEndTools) {
    SketchRun<KAM_DynSketchOperator> r;
    r.Value("PointSketchColor")->SetIntValue(0xFF0000, false);
    ASSERT_EQ(r.Stroke({{0, 0, 0}, {10, 0, 0}}), kStepDone);
    ASSERT_EQ(r.op->GetOutputFeatures().GetCount(), 1);
    EXPECT_EQ(r.Curve(0)->Degree(), 1);
    r.Value("PointSketchColor")->SetIntValue(255, false);
    ASSERT_EQ(r.Stroke({{10, 0, 0}, {12, 3, 0}, {15, 4, 0}, {18, 8, 0}}), kStepDone);
    ASSERT_EQ(r.op->GetOutputFeatures().GetCount(), 2);
    EXPECT_EQ(r.Ints("PointSketchColorArray"), (std::vector<int>{0xFF0000, 255}));
    // Three distinct ends: the shared one has one tool, at the point.
    EXPECT_EQ(r.Tools()->GetElementCount(), 3);
    EXPECT_EQ(r.Ints("PointSketchCurveStartPoints"), (std::vector<int>{0, 1}));
    EXPECT_EQ(r.Ints("PointSketchCurveEndPoints"), (std::vector<int>{1, 2}));
    KAM_Point3d at;
    KAM_PointToolParameterAccess(r.Tools()->GetElementList(1)).GetToolPosition()->GetPointValue(at);
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(at.y, 0);
    EXPECT_TRUE(r.Value("PointsInitialized")->GetBoolValue());
}

TEST_F(SketchOperators, PointByPointRefitsOneCurveFromAllItsPoints) {
    SketchRun<KAM_PointSketchOperator> r;
    KAM_ObjListParameter_ptr picked = r.List("PointSketchSelectedPoints");
    const ON_3dPoint points[] = {{0, 0, 0}, {4, 3, 0}, {8, 1, 0}, {12, 5, 0}};
    r.op->SetNewCurve(true);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(picked->AddObjects(ListOf({Point(points[k].x, points[k].y)})));
        if (k == 0) {
            // One point: where the curve starts, and a new curve.
            ON_3dPoint at;
            EXPECT_TRUE(r.op->GetContinuationPoint(at));
            EXPECT_EQ(at.x, 0);
            EXPECT_TRUE(r.op->GetNewCurve());
            EXPECT_FALSE(r.op->TakeSelectedPoints());
            continue;
        }
        ASSERT_TRUE(r.op->TakeSelectedPoints());
        EXPECT_EQ(r.op->GetSketchPoints().Count(), k + 1);
        r.Value("PointsInitialized")->SetBoolValue(true, false);
        ASSERT_EQ(r.op->Execute(kApply), kStepDone);
        ASSERT_EQ(r.op->GetOutputFeatures().GetCount(), 1);
        EXPECT_LT(r.Curve(0)->PointAtEnd().DistanceTo(points[k]), 1e-12);
        EXPECT_LT(r.Curve(0)->PointAtStart().DistanceTo(points[0]), 1e-12);
        EXPECT_EQ(r.Curve(0)->Degree(), k + 1 < 3 ? 1 : 3);
        EXPECT_FALSE(r.op->GetNewCurve());  // the next point continues this curve
    }
    EXPECT_EQ(r.Ints("PointSketchColorArray").size(), 1u);
    // A non-point object among the picks is skipped.
    ASSERT_TRUE(picked->AddObjects(ListOf({LineCurve({0, 9, 0}, {1, 9, 0})})));
    ASSERT_TRUE(r.op->TakeSelectedPoints());
    EXPECT_EQ(r.op->GetSketchPoints().Count(), 4);
}

TEST_F(SketchOperators, TakenCurvesComeFirstAndANewTakingReplacesThem) {
    SketchRun<KAM_DynSketchOperator> r;
    ASSERT_EQ(r.Stroke({{0, 20, 0}, {10, 20, 0}}), kStepDone);
    KAM_ObjListParameter_ptr curves = r.List("PointSketchSelectedCurves");
    const KAM_FeatureObj_ptr a = LineCurve({0, 0, 0}, {5, 0, 0}), b = LineCurve({0, 5, 0}, {5, 5, 0});
    ASSERT_TRUE(curves->AddObjects(ListOf({a, b})));
    ASSERT_TRUE(r.op->TakeSelectedCurves());
    ASSERT_EQ(r.op->GetOutputFeatures().GetCount(), 3);
    EXPECT_EQ(r.op->GetOutputFeatures()[0].Get(), a.Get());
    EXPECT_EQ(r.op->GetOutputFeatures()[1].Get(), b.Get());
    // The step gives them end tools.
    ASSERT_EQ(r.op->Execute(kApply), kStepDone);
    EXPECT_EQ(r.Tools()->GetElementCount(), 6);
    curves->Clear(false);
    const KAM_FeatureObj_ptr c = LineCurve({0, -5, 0}, {5, -5, 0});
    ASSERT_TRUE(curves->AddObjects(ListOf({c})));
    ASSERT_TRUE(r.op->TakeSelectedCurves());
    ASSERT_EQ(r.op->GetOutputFeatures().GetCount(), 2);
    EXPECT_EQ(r.op->GetOutputFeatures()[0].Get(), c.Get());
    EXPECT_LT(r.Curve(1)->PointAtStart().DistanceTo(ON_3dPoint(0, 20, 0)), 1e-12);
}

TEST_F(SketchOperators, ToolMovesMoveTheEndsAndOnlyTheEndStepRebuildsTheTools) {
    SketchRun<KAM_DynSketchOperator> r;
    ASSERT_EQ(r.Stroke({{0, 0, 0}, {10, 0, 0}}), kStepDone);
    ASSERT_EQ(r.Stroke({{10, 0, 0}, {10, 10, 0}}), kStepDone);
    const KAM_ParameterArray_ptr tools = r.Tools();
    ASSERT_EQ(tools->GetElementCount(), 3);
    // The transaction that made the tools is over: nothing counts as added or modified any more.
    tools->SetModified(false);
    tools->ResetModifiedFlags();
    const int shared = r.Ints("PointSketchCurveEndPoints")[0];
    const int index = tools->IndexOfItemId(shared);
    ASSERT_GE(index, 0);
    // As the UI mirror's sync leaves it: the position written and marked, not yet dispatched.
    KAM_PointToolParameterAccess(tools->GetElementList(index))
        .GetToolPosition()
        ->SetPointValue(KAM_Point3d(11, 2, 0), false);
    const KAM_ParameterBase* before = tools->GetElement(0).Get();
    ASSERT_EQ(r.op->Execute(kDynamicStep), kStepDone);
    EXPECT_LT(r.Curve(0)->PointAtEnd().DistanceTo(ON_3dPoint(11, 2, 0)), 1e-12);
    EXPECT_LT(r.Curve(1)->PointAtStart().DistanceTo(ON_3dPoint(11, 2, 0)), 1e-12);
    EXPECT_EQ(tools->GetElement(0).Get(), before);  // mode 3 keeps the array
    ASSERT_EQ(r.op->Execute(kDynamicEnd), kStepDone);
    EXPECT_NE(tools->GetElement(0).Get(), before);  // mode 4 rebuilds it
    EXPECT_EQ(r.Tools()->GetElementCount(), 3);
}

}  // namespace
