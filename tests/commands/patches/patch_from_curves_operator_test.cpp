// The Surface from Curves operator and control over host objects in an active document: the step's
// answers, the failure message and gap line, the degrees kept without a reference and raised and
// fitted with one (measured against the reference by the test), settings no dialog offers, and the
// projection-base coupling with the base set in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/geometry/analysis_geometry_startup.h"
#include "commands/patches/patch_from_curves_control.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/projection_base.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/commands/patches/patch_from_curves_fixtures.h"

namespace {

using namespace patch_fixtures;

const bool kAnalysisGeometry = (InitializeAnalysisGeometry(), true);

ON_3dPoint P(double x, double y, double z = 0.0) { return ON_3dPoint(x, y, z); }

// The reference height field z = 0.3 + 0.1 x + 0.05 y^2 over [-2, 2]^2 as a biquadratic patch.
std::unique_ptr<ON_NurbsSurface> Reference() {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 3, 3, 3, 3);
    (void)s->MakeClampedUniformKnotVector(0, 1.0);
    (void)s->MakeClampedUniformKnotVector(1, 1.0);
    (void)s->SetDomain(0, -2.0, 2.0);
    (void)s->SetDomain(1, -2.0, 2.0);
    // Quadratic Bezier in y through heights 0.05 y^2: the middle row carries -0.2 at y = 0.
    const double zy[3] = {0.2, -0.2, 0.2};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double x = -2.0 + 2.0 * i, y = -2.0 + 2.0 * j;
            (void)s->SetCV(i, j, P(x, y, 0.3 + 0.1 * x + zy[j]));
        }
    return s;
}
double ReferenceHeight(double x, double y) { return 0.3 + 0.1 * x + 0.05 * y * y; }

void CollectPrint(void* context, const wchar_t* text) { static_cast<std::wstring*>(context)->append(text); }

class PatchFromCurvesTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        RhinoApp().SetPrintHandler(&CollectPrint, &printed);
        op = KAM_PatchFromCurvesOperator_ptr::Adopt(new KAM_PatchFromCurvesOperator);
        op->DefineParameters();
    }
    void TearDown() override {
        curves.Empty();
        references.Empty();
        if (control) {
            control->Close();
            control.Reset();
        }
        if (ui) ui->Invalidate();
        ui.Reset();
        if (op) op->Close();
        if (op && op->GetParameterList()) op->GetParameterList()->Invalidate();
        op.Reset();
        KAM_GlobalProjectionBase::Instance()->Reset();
        RhinoApp().SetPrintHandler(nullptr, nullptr);
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    KAM_FeatureObj_ptr Whole(CRhinoObject* o) {
        return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false));
    }
    void AddCurves(const std::vector<ON_NurbsCurve>& list) {
        for (const ON_NurbsCurve& c : list) {
            CRhinoObject* o = doc->AddCurveObject(c);
            ASSERT_TRUE(o);
            curves.Append(Whole(o));
        }
        const KAM_ObjListParameter_ptr l(Parameter("PatchCurvesSelectEdges"));
        l->Clear(false);
        (void)l->AddObjects(curves);
    }
    void SetReference(const KAM_FeatureObj_ptr& feature) {
        references.Empty();
        references.Append(feature);
        const KAM_ObjListParameter_ptr l(Parameter("PatchCurvesSelectReference"));
        l->Clear(false);
        (void)l->AddObjects(references);
        op->GetParameterList()->SetBoolValue("PatchCurvesCheckProjection", true, false);
    }
    KAM_ParameterBase_ptr Parameter(const char* key) const {
        KAM_ParameterBase_ptr p;
        (void)op->GetParameterList()->FindParameter(key, p, true);
        return p;
    }
    void SetDegrees(int u, int v) {
        KAM_ValueParameter_ptr(Parameter("PatchCurvesMinimumDegree_U"))->SetIntValue(u, false);
        KAM_ValueParameter_ptr(Parameter("PatchCurvesMinimumDegree_V"))->SetIntValue(v, false);
    }
    const ON_NurbsSurface* Result() const {
        if (op->GetOutputFeatures().GetCount() != 1) return nullptr;
        const KAM_Rhino_Object_ptr r(op->GetOutputFeatures()[0]);
        return r ? ON_NurbsSurface::Cast(r->GetONGeometry()) : nullptr;
    }
    void MakeControl() {
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control =
            KAM_PatchFromCurvesControl_ptr::Adopt(new KAM_PatchFromCurvesControl(7, KAM_CmdOperatorBase_ptr(op), ui));
        control->CreateParameterUI();
        control->CreateAnalyses();
    }
    KAM_ValueParameterUI_ptr UI(const KAM_String& key) {
        KAM_ValueParameterUI_ptr p;
        (void)ui->GetValueParameterUI(key, p);
        return p;
    }

    CRhinoDoc* doc = nullptr;
    std::wstring printed;
    KAM_PatchFromCurvesOperator_ptr op;
    KAM_FeatureList curves, references;
    KAM_ParameterListUI_ptr ui;
    KAM_PatchFromCurvesControl_ptr control;
};

const wchar_t kFailure[] = L"Surface creation not successful. Please check your input geometry and tolerance.\n";

TEST_F(PatchFromCurvesTest, TwoCrossingLinesAtToleranceOneGiveOneSurfaceAndResultZero) {
    AddCurves({Line(P(-1, 0), P(1, 0)), Line(P(0, -1), P(0, 1))});
    EXPECT_TRUE(op->CanExecute(nullptr, 0));
    EXPECT_EQ(op->Execute(0), kStepDone);
    const ON_NurbsSurface* s = Result();
    ASSERT_TRUE(s);
    const ON_NurbsCurve edges[4] = {Line(P(-1, -1), P(1, -1)), Line(P(1, -1), P(1, 1)), Line(P(1, 1), P(-1, 1)),
                                    Line(P(-1, 1), P(-1, -1))};
    EXPECT_LT(BoundaryMismatch(*s, {&edges[0], &edges[1], &edges[2], &edges[3]}), 1e-6);
    EXPECT_TRUE(printed.empty());
}

TEST_F(PatchFromCurvesTest, CurvesThatDoNotCrossGiveNoSurfaceTheMessageAndTheGapLine) {
    struct Row {
        std::string name;
        std::vector<ON_NurbsCurve> curves;
        double gap;
    };
    const std::vector<Row> rows = {
        {"three parallel lines", {Line(P(0, 0), P(5, 0)), Line(P(0, 1.25), P(5, 1.25)), Line(P(0, 3), P(5, 3))}, 1.25},
        {"four lines without a frame",
         {Line(P(-1, 0), P(5, 0)), Line(P(0, -1), P(0, 3)), Line(P(4, -1), P(4, 1.5)), Line(P(-1, 2), P(5, 2))},
         0.5}};
    for (const Row& r : rows) {
        printed.clear();
        curves.Empty();
        AddCurves(r.curves);
        EXPECT_EQ(op->Execute(0), kStepNothingDone) << r.name;
        EXPECT_EQ(op->GetOutputFeatures().GetCount(), 0) << r.name;
        EXPECT_EQ(printed, kFailure) << r.name;
        const KAM_Display& preview = op->GetImpl().m_preview;
        ASSERT_EQ(preview.m_polylines.size(), 1u) << r.name;
        ASSERT_EQ(preview.m_labels.size(), 1u) << r.name;
        char expected[32];
        std::snprintf(expected, sizeof expected, "%.3lf", r.gap);
        EXPECT_EQ(preview.m_labels[0].text, std::wstring(expected, expected + std::string(expected).size())) << r.name;
    }
}

TEST_F(PatchFromCurvesTest, TheReferenceRaisesAndFitsTheSurfaceWithoutItTheBuilderDegreesStay) {
    // Two skew lines: the ruled surface of degree (3, 1) for minimum degrees (3, 3).
    AddCurves({Line(P(-1, -1, 0), P(1, -1, 0)), Line(P(-1, 1, 0.5), P(1, 1, 0.5))});
    SetDegrees(3, 3);
    ASSERT_EQ(op->Execute(0), kStepDone);
    ASSERT_TRUE(Result());
    EXPECT_EQ(Result()->Degree(0), 3);
    EXPECT_EQ(Result()->Degree(1), 1);

    // The height field as a surface and as a mesh of 40 x 40 quads: each is a reference of its own.
    ON_Mesh mesh;
    const int n = 40;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = -2.0 + 4.0 * i / n, y = -2.0 + 4.0 * j / n;
            (void)mesh.SetVertex(j * (n + 1) + i, P(x, y, ReferenceHeight(x, y)));
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            (void)mesh.SetQuad(j * n + i, a, a + 1, a + n + 2, a + n + 1);
        }
    (void)mesh.ComputeVertexNormals();
    CRhinoObject* targets[2] = {doc->AddSurfaceObject(*Reference()), doc->AddMeshObject(mesh)};
    for (CRhinoObject* target : targets) {
        ASSERT_TRUE(target);
        SetReference(Whole(target));
        SetDegrees(4, 5);
        ASSERT_EQ(op->Execute(0), kStepDone);
        const ON_NurbsSurface* s = Result();
        ASSERT_TRUE(s);
        EXPECT_GE(s->Degree(0), 4);
        EXPECT_GE(s->Degree(1), 5);
        // The test's own measure: the vertical distance to the height field bounds the distance from
        // above; the mesh's facets lie within 1e-3 of the field.
        double worst = 0.0;
        for (int i = 0; i <= 30; ++i)
            for (int j = 0; j <= 30; ++j) {
                const ON_3dPoint p = s->PointAt(s->Domain(0).ParameterAt(i / 30.0), s->Domain(1).ParameterAt(j / 30.0));
                worst = std::max(worst, std::fabs(p.z - ReferenceHeight(p.x, p.y)));
            }
        EXPECT_LT(worst, 0.1 * 1.1 + 1e-3) << (target == targets[0] ? "surface" : "mesh");
    }
}

// A reference that is neither a surface, a one-face polysurface nor a mesh (here a curve).
TEST_F(PatchFromCurvesTest, AReferenceOfAnotherKindLeavesTheRaisedSurfaceUnfitted) {
    AddCurves({Line(P(-1, -1, 0), P(1, -1, 0)), Line(P(-1, 1, 0.5), P(1, 1, 0.5))});
    CRhinoObject* target = doc->AddCurveObject(Line(P(0, 0, 3), P(1, 0, 3)));
    ASSERT_TRUE(target);
    SetReference(Whole(target));
    SetDegrees(3, 2);
    ASSERT_EQ(op->Execute(0), kStepDone);
    const ON_NurbsSurface* s = Result();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Degree(1), 2);
    // Still the ruled surface between the two lines.
    const ON_NurbsCurve a0 = Line(P(-1, -1, 0), P(1, -1, 0)), a1 = Line(P(-1, 1, 0.5), P(1, 1, 0.5));
    const ON_NurbsCurve r0 = Line(a0.PointAtStart(), a1.PointAtStart()), r1 = Line(a0.PointAtEnd(), a1.PointAtEnd());
    EXPECT_LT(BoundaryMismatch(*s, {&a0, &a1, &r0, &r1}), 1e-6);
}

TEST_F(PatchFromCurvesTest, FewCurvesAndDegreesNoDialogOffersMakeNothing) {
    AddCurves({Line(P(-1, 0), P(1, 0))});
    EXPECT_FALSE(op->CanExecute(nullptr, 0));
    EXPECT_EQ(op->Execute(0), kStepNothingDone);
    EXPECT_TRUE(printed.empty()) << "fewer than two curves: nothing is tried";
    curves.Empty();
    AddCurves({Line(P(-1, 0), P(1, 0)), Line(P(0, -1), P(0, 1))});
    for (const auto& [u, v] : {std::pair{0, 3}, std::pair{3, -1}, std::pair{10, 3}, std::pair{3, 40}}) {
        printed.clear();
        SetDegrees(u, v);
        EXPECT_EQ(op->Execute(0), kStepNothingDone) << u << " " << v;
        EXPECT_EQ(op->GetOutputFeatures().GetCount(), 0);
        EXPECT_EQ(printed, kFailure);
    }
}

TEST_F(PatchFromCurvesTest, ControlOffersTheRangesAndFollowsTheProjectionBaseOnlyWhileInUse) {
    MakeControl();
    const KAM_ValueParameterUI_ptr tolerance = UI("PatchCurvesEdgeTolerance");
    ASSERT_TRUE(tolerance);
    EXPECT_EQ(tolerance->GetAttributes().m_minimum, 0.001);
    EXPECT_EQ(tolerance->GetAttributes().m_maximum, 2147483647.0);
    EXPECT_EQ(tolerance->GetAttributes().m_step, 0.1);
    for (const char* key : {"PatchCurvesMinimumDegree_U", "PatchCurvesMinimumDegree_V"}) {
        const KAM_ValueParameterUI_ptr d = UI(key);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->GetAttributes().m_minimum, 1) << key;
        EXPECT_EQ(d->GetAttributes().m_maximum, 9) << key;
        EXPECT_EQ(d->GetAttributes().m_step, 1) << key;
    }
    KAM_GlobalProjectionBase::Instance()->Reset();
    KAM_GlobalProjectionBase::Instance()->SetActive(true);
    control->Refresh();
    EXPECT_FALSE(UI("PatchCurvesUseProjectionBase")->GetAttributes().m_enabled) << "no base objects";

    CRhinoObject* target = doc->AddSurfaceObject(*Reference());
    ASSERT_TRUE(target);
    KAM_FeatureList base;
    base.Append(Whole(target));
    KAM_GlobalProjectionBase::Instance()->SetBaseObjects(base, KAM_GlobalProjectionBaseEvent::kSetFromDialog);
    EXPECT_TRUE(UI("PatchCurvesUseProjectionBase")->GetAttributes().m_enabled);
    EXPECT_FALSE(UI("PatchCurvesCheckProjection")->GetBoolValue());

    UI("PatchCurvesUseProjectionBase")->SetBoolValue(true, false);
    control->HandleParameterDependencies("PatchCurvesUseProjectionBase", true);
    EXPECT_TRUE(control->ProjectionBaseInUse());
    EXPECT_TRUE(UI("PatchCurvesCheckProjection")->GetBoolValue());
    const KAM_ObjListParameter_ptr reference(Parameter("PatchCurvesSelectReference"));
    EXPECT_EQ(reference->GetCount(), 1);

    // No result yet: neither analysis is offered; after a step both are.
    KAM_String curveFlag, referenceFlag;
    KAM_DeviationAnalysisDefinition::ActivityFlagKey(curveFlag, kPatchCurvesDeviationInstance);
    KAM_DeviationAnalysisDefinition::ActivityFlagKey(referenceFlag, kPatchReferenceDeviationInstance);
    EXPECT_FALSE(UI(curveFlag)->GetAttributes().m_enabled);
    EXPECT_FALSE(UI(referenceFlag)->GetAttributes().m_enabled);
    AddCurves({Line(P(-1, 0), P(1, 0)), Line(P(0, -1), P(0, 1))});
    ASSERT_EQ(op->Execute(0), kStepDone);
    control->HandleParameterDependencies("TransactionDone", false);
    EXPECT_TRUE(UI(curveFlag)->GetAttributes().m_enabled);
    EXPECT_TRUE(UI(referenceFlag)->GetAttributes().m_enabled);
    EXPECT_TRUE(UI("DeviationFromReferenceShowButton")->GetAttributes().m_enabled);

    // An inactive base is not in use: the reference leaves it and no fitting is asked for.
    KAM_GlobalProjectionBase::Instance()->SetActive(false);
    KAM_GlobalProjectionBase::Instance()->PublishKind(KAM_GlobalProjectionBaseEvent::kActiveChanged);
    EXPECT_FALSE(control->ProjectionBaseInUse());
    EXPECT_EQ(reference->GetCount(), 0);
    EXPECT_FALSE(UI("PatchCurvesCheckProjection")->GetBoolValue());
    EXPECT_FALSE(UI("PatchCurvesUseProjectionBase")->GetAttributes().m_enabled);
}

}  // namespace
