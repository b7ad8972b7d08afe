// The Curve Matching operator and control on their own parameter list, below the host (whose
// geometry dump writes polylines and NURBS curves alike, and which shows no tool attributes): what a
// step outputs for a polyline matching curve, which references may change with the step, and the
// end tool's attribute bits.
#include <gtest/gtest.h>

#include "commands/matching/curve_matching_control.h"
#include "commands/matching/curve_matching_operator.h"
#include "core/event_classes.h"
#include "framework/commands/transaction_manager.h"
#include "framework/parameters/parameter_ui.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/parameter_list.h"
#include "kernel/base/polyline3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

double Distance(const KAM_Point3d& a, const KAM_Point3d& b) { return (a - b).Length(); }

const ON_3dPoint kPolyline[] = {{-4, -4, 0}, {-3, -3.5, 0}, {-2, -4, 0.2}, {-1, -3.6, 0}};

KAM_FeatureObj_ptr Wrap(ON_Geometry* g) {
    KAM_FeatureObj_ptr f;
    f = CreateRhinoObjectFromONGeometry(g);
    return f;
}

KAM_FeatureObj_ptr PolylineFeature() {
    ON_3dPointArray points;
    for (const ON_3dPoint& p : kPolyline) points.Append(p);
    return Wrap(new ON_PolylineCurve(points));
}

// A cubic reference ending at (0.5, 0.5, 0.2), away from the polyline.
KAM_FeatureObj_ptr ReferenceFeature() {
    auto* c = new ON_NurbsCurve(3, false, 4, 5);
    const double knots[] = {0, 0, 0, 1, 2, 2, 2};
    for (int i = 0; i < 7; ++i) c->SetKnot(i, knots[i]);
    const ON_3dPoint cv[] = {{5, -3, 0}, {4, -2, 1}, {3, -1, 0.5}, {2, 0.2, 0.3}, {0.5, 0.5, 0.2}};
    for (int i = 0; i < 5; ++i) c->SetCV(i, cv[i]);
    return Wrap(c);
}

struct StepRun {
    KAM_CurveMatchingOperator_ptr op = KAM_CurveMatchingOperator_ptr::Adopt(new KAM_CurveMatchingOperator);
    StepRun() { op->DefineParameters(); }
    ~StepRun() { op->Close(); }
    KAM_ParameterList_ptr List() const { return op->GetParameterList(); }
    KAM_ObjListParameter_ptr Objects(const char* key) const {
        KAM_ParameterBase_ptr p;
        (void)List()->FindParameter(key, p, true);
        return KAM_ObjListParameter_ptr(p);
    }
    void Pick(const KAM_FeatureObj_ptr& curve, bool polyline, const KAM_FeatureObj_ptr& reference,
              double matchRelParam = 1.0) {
        Objects("SelectedMatchingCurve")->SetObject(curve, false);
        Objects("SelectedReference")->SetObject(reference, false);
        List()->SetIntValue("ReferenceGeoType", KAM_FeatureObj::kFeatureCurve);
        List()->SetBoolValue("MatchingCurveIsPolylineFlag", polyline, false);
        List()->SetDoubleValue("CM_MatchCurveRelParam", matchRelParam, false);
        List()->SetDoubleValue("CM_ReferenceCurveRelParam", 1.0, false);
        op->FetchParameters();
        KAM_Point3d position, tangent;
        ASSERT_TRUE(op->InitEndTool(position, tangent));
        KAM_ParameterBase_ptr p;
        ASSERT_TRUE(List()->FindParameter("CM_EndPosition", p, true));
        KAM_ValueParameter_ptr(p)->SetPointValue(position, false);
        ASSERT_TRUE(List()->FindParameter("CM_EndTangent", p, true));
        KAM_ValueParameter_ptr(p)->SetVectorValue(tangent, false);
    }
    int Step(int continuity) {
        List()->SetIntValue("CM_Continuity", continuity);
        op->CollectInputGeometry();
        return op->Compute(KAM_TransactionApply);
    }
};

// A polyline whose result keeps degree 1 (position only, blend off: the matched end point moves to
// the reference's end, the others stay) comes out as the polyline of those points; a result of
// higher degree, or a curve that was no polyline, stays a NURBS curve.
TEST(CurveMatchingOperator, ADegreeOneResultOfAPolylineIsAPolylineOfItsControlPoints) {
    const KAM_Point3d refEnd(0.5, 0.5, 0.2);
    {
        StepRun run;
        run.Pick(PolylineFeature(), true, ReferenceFeature());
        ASSERT_EQ(run.Step(0), kStepDone);
        ASSERT_EQ(run.op->GetOutputGeometry().GetCount(), 1);
        KAM_Ptr<KAM_Polyline3d> out;
        out = run.op->GetOutputGeometry()[0];
        ASSERT_TRUE(out) << "a degree-1 result of a polyline is a polyline";
        ASSERT_EQ(out->PointCount(), 4);
        for (int i = 0; i < 3; ++i)
            EXPECT_LT(Distance(out->Points()[i], KAM_Point3d(kPolyline[i].x, kPolyline[i].y, kPolyline[i].z)), 1e-12)
                << "point " << i;
        EXPECT_LT(Distance(out->Points()[3], refEnd), 1e-12);
    }
    const struct {
        bool polyline;
        int continuity;
        const char* why;
    } nurbs[] = {{true, 2, "curvature raises the degree"}, {false, 0, "no polyline picked"}};
    for (const auto& c : nurbs) {
        SCOPED_TRACE(c.why);
        StepRun run;
        run.Pick(PolylineFeature(), c.polyline, ReferenceFeature());
        ASSERT_EQ(run.Step(c.continuity), kStepDone);
        ASSERT_EQ(run.op->GetOutputGeometry().GetCount(), 1);
        KAM_Ptr<KAM_Polyline3d> asPolyline;
        asPolyline = run.op->GetOutputGeometry()[0];
        KAM_NurbsCurve3d_ptr asNurbs;
        asNurbs = run.op->GetOutputGeometry()[0];
        EXPECT_FALSE(asPolyline);
        ASSERT_TRUE(asNurbs);
        KAM_Point3d end;
        ASSERT_TRUE(asNurbs->GetCV(asNurbs->Count() - 1, end));
        EXPECT_LT(Distance(end, refEnd), 1e-9);
    }
}

// A reference carrying a stored serial number (a curve of another object's history) never joins the
// modification input, whatever trim, join and average ask; the same curve without one does.
TEST(CurveMatchingOperator, AReferenceWithAStoredSerialIsNeverModified) {
    for (const unsigned serial : {0u, 7u}) {
        for (const char* key : {"CM_TrimRefCurve", "CM_MergeCurves", "CM_AverageFlag"}) {
            SCOPED_TRACE(testing::Message() << key << " serial " << serial);
            StepRun run;
            const KAM_FeatureObj_ptr reference = ReferenceFeature();
            reference->SetStoredSerialNumber(serial);
            run.Pick(PolylineFeature(), false, reference);
            run.List()->SetBoolValue(key, true, false);
            run.op->FetchParameters();
            bool trim = true, merge = true, average = true;
            run.op->BuildModificationInput(trim, merge, average);
            const int inputs = run.Objects("ModificationInput")->GetCount();
            EXPECT_EQ(run.op->IsReferenceModifiable(), serial == 0);
            if (serial != 0) {
                EXPECT_FALSE(trim || merge || average);
                EXPECT_EQ(inputs, 1) << "only the matching curve";
            } else {
                EXPECT_TRUE(trim || merge || average);
                EXPECT_EQ(inputs, 2);
            }
        }
    }
}

// The end tool's bits after the enable rules, for each reference kind, continuity and average:
// 0x40 (no click marker) exactly when invert is off the table (position, average or a point),
// 0x8 (base fixed) exactly for average or a point, the tool's keep-on-reference bit otherwise.
TEST(CurveMatchingControl, EndToolBitsFollowContinuityAverageAndThePointReference) {
    const struct {
        bool point;
        int continuity;
        bool average;
        bool clickHidden, baseFixed;
    } cases[] = {
        {false, 0, false, true, false}, {false, 1, false, false, false}, {false, 3, false, false, false},
        {false, 2, true, true, true},   {false, 0, true, true, true},    {true, 2, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.point << " continuity " << c.continuity << " average "
                                        << c.average);
        StepRun run;
        run.Pick(PolylineFeature(), false, ReferenceFeature());
        const KAM_ParameterListUI_ptr list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), run.List()));
        const KAM_Ptr<KAM_CurveMatchingControl> control = KAM_Ptr<KAM_CurveMatchingControl>::Adopt(
            new KAM_CurveMatchingControl(1, KAM_CmdOperatorBase_ptr(run.op), list));
        control->CreateParameterUI();
        ASSERT_TRUE(control->GetEndTool());
        // The model's list and its UI mirror, as a pick and the dialog leave them.
        for (const KAM_ParameterList_ptr& l : {run.List(), KAM_ParameterList_ptr(list)}) {
            if (c.point) l->SetIntValue("ReferenceGeoType", KAM_FeatureObj::kFeaturePoint);
            l->SetIntValue("CM_Continuity", c.continuity);
            l->SetBoolValue("CM_AverageFlag", c.average, false);
        }
        control->UpdateEnableStates();
        const int vector = control->GetEndTool()->GetAttributes()->GetIntValue();
        const int ui = control->GetEndTool()->GetUiTool()->GetAttributes()->GetIntValue();
        EXPECT_EQ((vector & 0x40) != 0, c.clickHidden);
        EXPECT_EQ((vector & 0x8) != 0, c.baseFixed);
        EXPECT_EQ((ui & 0x10000) != 0, !c.baseFixed);
        control->Close();
        list->Invalidate();
    }
}

// The control over a run whose apply events the test answers as the command would: one transaction
// around the operator's step.
struct SteppedControl : KAM_EventSubscriber {
    SteppedControl() {
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        run.op->FetchParameters();
        manager = KAM_TransactionManager_ptr::Adopt(new KAM_TransactionManager(kRunId));
        run.op->SetTransactionManager(KAM_AbstractTransactionManager_ptr(manager));
        manager->SetOperator(KAM_CmdOperatorBase_ptr(run.op));
        manager->Initialize(kRunId);
        list = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), run.List()));
        control = KAM_Ptr<KAM_CurveMatchingControl>::Adopt(
            new KAM_CurveMatchingControl(kRunId, KAM_CmdOperatorBase_ptr(run.op), list));
        control->CreateParameterUI();
        control->Subscribe(this, KAM_ApplyEvent(), &SteppedControl::OnApply);
    }
    ~SteppedControl() override {
        control->Unsubscribe(this);
        control->Close();
        manager->Close(true);
        manager->Reset();
        manager->SetOperator(KAM_CmdOperatorBase_ptr());
        list->Invalidate();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    }
    static void OnApply(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        auto* s = static_cast<SteppedControl*>(self);
        const auto* apply = static_cast<KAM_ApplyEvent*>(event);
        ++s->applies;
        s->manager->BeginTransaction(apply->m_stepName, kRunId, true);
        s->run.op->RefreshInputRecords();
        if (s->run.op->Execute(apply->m_mode) == kStepNothingDone)
            s->manager->CancelCurrentTransaction();
        else
            s->manager->CloseCurrentTransaction(s->run.List(), apply->m_mode, false);
    }
    void Pick(const char* key, const KAM_FeatureObj_ptr& feature) {
        KAM_ParameterBase_ptr p;
        ASSERT_TRUE(list->FindParameter(key, p, true)) << key;
        KAM_ObjListParameter_ptr(p)->SetObject(feature, false);
        control->HandleParameterDependencies(key, true);
        control->ApplyPending();
    }
    static constexpr int kRunId = 5;
    StepRun run;
    KAM_TransactionManager_ptr manager;
    KAM_ParameterListUI_ptr list;
    KAM_Ptr<KAM_CurveMatchingControl> control;
    int applies = 0;
};

// The reference that completes the picks computes the first step; a reference picked after that
// result is a state of its own, "Selected Reference": nothing is computed and the result stays.
TEST(CurveMatchingControl, AReferencePickedAfterAResultOnlyRecordsTheState) {
    SteppedControl s;
    s.Pick("SelectedMatchingCurve", PolylineFeature());
    EXPECT_EQ(s.applies, 0);
    s.Pick("SelectedReference", ReferenceFeature());
    ASSERT_EQ(s.applies, 1);
    ASSERT_EQ(s.run.op->GetOutputGeometry().GetCount(), 1);
    const KAM_Geometry3d_ptr result = s.run.op->GetOutputGeometry()[0];
    const KAM_FeatureList features = s.run.op->GetOutputFeatures();
    ASSERT_FALSE(features.IsEmpty());
    const int count = s.manager->GetTransactionCount();
    const std::string resultStep = s.manager->GetCurrentTransaction()->GetName().c_str();

    s.Pick("SelectedReference", Wrap(new ON_Point(ON_3dPoint(0, 2, 0.5))));
    EXPECT_EQ(s.applies, 1) << "no step was asked for";
    ASSERT_EQ(s.run.op->GetOutputGeometry().GetCount(), 1);
    EXPECT_EQ(s.run.op->GetOutputGeometry()[0].Get(), result.Get());
    EXPECT_TRUE(IsEqual(s.run.op->GetOutputFeatures(), features));
    ASSERT_EQ(s.manager->GetTransactionCount(), count + 1);
    EXPECT_EQ(std::string(s.manager->GetCurrentTransaction()->GetName().c_str()), "Selected Reference");
    EXPECT_EQ(std::string(s.manager->GetTransaction(count - 1)->GetName().c_str()), resultStep);
}

// A pick from the middle of the matching curve on names its end: a relative parameter of one half
// matches end 1, and the start's point stays.
TEST(CurveMatchingOperator, APickFromTheMiddleOnMatchesTheEnd) {
    const KAM_Point3d refEnd(0.5, 0.5, 0.2);
    const struct {
        double relative;
        int end;
    } cases[] = {{0.5, 1}, {0.75, 1}, {1.0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        StepRun run;
        run.Pick(PolylineFeature(), true, ReferenceFeature(), c.relative);
        ASSERT_EQ(run.Step(0), kStepDone);
        KAM_Ptr<KAM_Polyline3d> out;
        out = run.op->GetOutputGeometry()[0];
        ASSERT_TRUE(out);
        ASSERT_EQ(out->PointCount(), 4);
        const int moved = c.end == 1 ? 3 : 0, kept = 3 - moved;
        EXPECT_LT(Distance(out->Points()[moved], refEnd), 1e-12);
        EXPECT_LT(Distance(out->Points()[kept], KAM_Point3d(kPolyline[kept].x, kPolyline[kept].y, kPolyline[kept].z)),
                  1e-12);
    }
}

}  // namespace
