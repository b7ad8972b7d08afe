// The Fillet Surface control without the host, over the floor z = 0 and the wall x = 0: set picks
// placing the start tools on their bases, changes that only mark the run, tool clicks and drags,
// the invert flag over re-picks and outside updates, the enable table, and the five analyses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "commands/blend/fillet_surface/fillet_surface_control.h"
#include "document/wrappers/collect_feature_geometry.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/abstract_analysis_manager.h"
#include "framework/commands/cmd_operator_base.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/vertex3d.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

// A bilinear plane patch o + s a + t b over [0, 1]^2.
std::unique_ptr<ON_NurbsSurface> Patch(ON_3dPoint o, ON_3dVector a, ON_3dVector b) {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    for (int d = 0; d < 2; ++d) (void)s->SetKnot(d, 0, 0.0), (void)s->SetKnot(d, 1, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const ON_3dPoint p = o + a * double(i) + b * double(j);
            (void)s->SetCV(i, j, ON_4dPoint(p.x, p.y, p.z, 1.0));
        }
    return s;
}

// A polysurface of unjoined faces over the plane z = 0, 20 / faces wide each along x.
std::unique_ptr<ON_Brep> FloorBrep(int faces = 1) {
    auto brep = std::make_unique<ON_Brep>();
    for (int k = 0; k < faces; ++k) {
        const double w = 20.0 / faces;
        const std::unique_ptr<ON_NurbsSurface> s = Patch({w * k, 0, 0}, {w, 0, 0}, {0, 20, 0});
        std::vector<ON_Curve*> loop;
        const ON_3dPoint c[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int e = 0; e < 4; ++e) {
            auto* line = new ON_LineCurve(c[e], c[(e + 1) % 4]);
            EXPECT_TRUE(line->ChangeDimension(2));
            loop.push_back(line);
        }
        (void)on_mesh_fixtures::AddFaceWithLoops(brep.get(), *s, {loop});
    }
    return brep;
}

KAM_Point3d PointOf(const KAM_ValueParameter_ptr& p) {
    KAM_Point3d v(0, 0, 0);
    if (p) p->GetPointValue(v);
    return v;
}

class FilletControl : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        SetAnalysisManager(KAM_Abstract_AnalysisManager_ptr(KAM_AnalysisManager::Instance()));
        op = KAM_FilletSurfaceOperator_ptr::Adopt(new KAM_FilletSurfaceOperator);
        op->DefineParameters();
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_FilletSurfaceControl_ptr::Adopt(new KAM_FilletSurfaceControl(7, KAM_CmdOperatorBase_ptr(op), ui));
        control->CreateParameterUI();
        control->CreateAnalyses();
        floor = doc->AddSurfaceObject(*Patch({0, 0, 0}, {20, 0, 0}, {0, 20, 0}));
        wall = doc->AddSurfaceObject(*Patch({0, 0, 0}, {0, 20, 0}, {0, 0, 20}));
    }
    void TearDown() override {
        control->Close();
        control.Reset();
        if (ui) ui->Invalidate();
        ui.Reset();
        if (op && op->GetParameterList()) op->GetParameterList()->Invalidate();
        op.Reset();
        SetAnalysisManager(KAM_Abstract_AnalysisManager_ptr());
        KAM_AnalysisManager::ReleaseInstance();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    KAM_FeatureObj_ptr Whole(CRhinoObject* o) {
        return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false));
    }
    // A pick of the object at p on side s, as the selector hands it over.
    void Pick(int s, const KAM_FeatureObj_ptr& f, const KAM_Point3d& p, bool fromUI = true) {
        const KAM_SelectionParameter_ptr& set = control->GetSetSelection(s);
        set->Clear(false);
        (void)set->AddObject(f, false);
        set->SetPickPoint(p);
        set->SetModified(false);
        control->HandleParameterDependencies(s == 0 ? "FS_Set0" : "FS_Set1", fromUI);
    }
    void BothSides() {
        Pick(0, Whole(floor), {6, 10, 0});
        Pick(1, Whole(wall), {0, 10, 6});
    }
    bool Shown(int s) const {
        return (control->GetVectorTool(s)->GetUiTool()->GetAttributes()->GetIntValue() & 0x1) != 0;
    }
    bool Enabled(const char* key) const { return control->UI(key)->GetAttributes().m_enabled; }

    CRhinoDoc* doc = nullptr;
    CRhinoObject *floor = nullptr, *wall = nullptr;
    KAM_FilletSurfaceOperator_ptr op;
    KAM_ParameterListUI_ptr ui;
    KAM_FilletSurfaceControl_ptr control;
};

TEST_F(FilletControl, SetPicksPlaceTheToolsOnTheirBasesAndComputeNothing) {
    EXPECT_FALSE(Shown(0));
    EXPECT_FALSE(Shown(1));
    Pick(0, Whole(floor), {6, 10, 0});
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(1)) << "set 2 is not picked yet";
    EXPECT_EQ(std::wstring(control->GetVectorTool(0)->GetText().c_str()), L"Set 1");
    EXPECT_TRUE(Enabled("StartSelRefPos0"));
    EXPECT_FALSE(Enabled("StartSelRefPos1"));
    Pick(1, Whole(wall), {0, 10, 6});
    EXPECT_TRUE(Shown(1));
    EXPECT_EQ(std::wstring(control->GetVectorTool(1)->GetText().c_str()), L"Set 2");
    // Both start points lie on their planes, facing the ball's side; the tools show them.
    const KAM_Point3d p0 = PointOf(control->UI("FS_PositionSet0")), p1 = PointOf(control->UI("FS_PositionSet1"));
    const KAM_Point3d n0 = PointOf(control->UI("FS_NormalSet0")), n1 = PointOf(control->UI("FS_NormalSet1"));
    EXPECT_NEAR(p0.z, 0.0, 1e-9);
    EXPECT_NEAR(p1.x, 0.0, 1e-9);
    EXPECT_GT(n0.z, 0.0);
    EXPECT_GT(n1.x, 0.0);
    EXPECT_EQ(PointOf(control->GetVectorTool(0)->GetOrigin()), p0);
    EXPECT_EQ(PointOf(control->GetVectorTool(1)->GetDirection()), n1);
    // Each pick point became the side's reference pick.
    for (int s = 0; s < 2; ++s) EXPECT_EQ(control->GetReferenceSelection(s)->GetCount(), 1) << s;
    EXPECT_TRUE(control->IsModified());
    // Computing parameters only mark the run; nothing is computed until Apply or OK.
    for (const char* key : {"FS_Radius", "FS_SmoothingFactor", "FS_FilletType", "FS_Trim0", "FS_Join"}) {
        control->m_needsApply = false;
        control->HandleParameterDependencies(key, true);
        EXPECT_TRUE(control->IsModified()) << key;
    }
    EXPECT_EQ(op->GetOutputFeatures().GetCount(), 0);
    EXPECT_EQ(op->m_resultDegree->GetIntValue(), KAM_FilletSurfaceOperator::kUnsetInt);
}

// A new reference pick moves the start of both sides to the ball near it and resets the flips.
TEST_F(FilletControl, AReferencePickMovesTheStart) {
    BothSides();
    control->UI("FS_Invert1")->SetBoolValue(true, false);
    const KAM_SelectionParameter_ptr& pick = control->GetReferenceSelection(0);
    pick->Clear(false);
    (void)pick->AddObject(
        CreateFeatureFromGeometry(KAM_Geometry_ptr(KAM_Vertex3d_ptr::Adopt(new KAM_Vertex3d(KAM_Point3d(8, 15, 0))))),
        false);
    pick->SetPickPoint(KAM_Point3d(8, 15, 0));  // as the point selector does
    pick->SetModified(false);
    control->m_needsApply = false;
    control->HandleParameterDependencies("FS_ReferencePoint0", true);
    const KAM_Point3d p0 = PointOf(control->UI("FS_PositionSet0")), p1 = PointOf(control->UI("FS_PositionSet1"));
    // Both starts on their planes, moved from y = 10 toward the new pick, on one ball (the same
    // section, symmetric about the bisecting plane x = z).
    EXPECT_NEAR(p0.z, 0.0, 1e-9);
    EXPECT_NEAR(p1.x, 0.0, 1e-9);
    EXPECT_GT(p0.y, 11.0);
    EXPECT_LE(p0.y, 15.0);
    EXPECT_NEAR(p0.y, p1.y, 1e-6);
    EXPECT_NEAR(p0.x, p1.z, 1e-6);
    EXPECT_FALSE(control->UI("FS_Invert1")->GetBoolValue());
    EXPECT_EQ(PointOf(control->GetVectorTool(0)->GetOrigin()), p0);
    EXPECT_FALSE(control->IsModified()) << "a reference pick does not mark the run";
}

TEST_F(FilletControl, AToolClickFlipsTheSideTogetherAndItsDragStartsNoStep) {
    BothSides();
    const KAM_UiVectorToolParameterAccess_ptr& tool = control->GetVectorTool(1);
    const KAM_Point3d before = PointOf(control->UI("FS_NormalSet1"));
    ASSERT_GT(before.x, 0.0);
    // Another event (a tip drag) changes nothing.
    control->m_needsApply = false;
    tool->GetUiTool()->GetEvent()->SetIntValue(0x30000000, false);
    control->HandleParameterDependencies("FS_VectorToolSet1", true);
    EXPECT_FALSE(control->UI("FS_Invert1")->GetBoolValue());
    EXPECT_EQ(PointOf(control->UI("FS_NormalSet1")), before);
    EXPECT_FALSE(control->IsModified());
    tool->GetUiTool()->GetEvent()->SetIntValue(KAM_FilletSurfaceControl::kClickEvent, false);
    control->HandleParameterDependencies("FS_VectorToolSet1", true);
    EXPECT_TRUE(control->UI("FS_Invert1")->GetBoolValue());
    EXPECT_EQ(PointOf(control->UI("FS_NormalSet1")), before * -1.0);
    EXPECT_EQ(PointOf(tool->GetDirection()), before * -1.0);
    EXPECT_EQ(tool->GetUiTool()->GetEvent()->GetIntValue(), 0) << "the event is taken";
    EXPECT_TRUE(control->IsModified());
    EXPECT_FALSE(control->UI("FS_Invert0")->GetBoolValue()) << "side 1 only";
    // Dragging the run's own tools starts and ends no step; another tool's drag does.
    control->m_CurrentTransactionMode = -1;
    control->StartDynamic("FS_VectorToolSet1");
    control->EndDynamic("FS_VectorToolSet0");
    EXPECT_EQ(control->m_CurrentTransactionMode, -1);
    control->StartDynamic("FS_VectorToolSet");
    EXPECT_EQ(control->m_CurrentTransactionMode, KAM_TransactionDynamicStart);
}

TEST_F(FilletControl, ARepickResetsTheInvertFlagAndAnOutsideUpdateKeepsIt) {
    BothSides();
    control->UI("FS_Invert0")->SetBoolValue(true, false);
    Pick(0, Whole(floor), {6, 10, 0});
    EXPECT_FALSE(control->UI("FS_Invert0")->GetBoolValue());
    // An outside update keeps the flag and applies it to the new direction.
    Pick(0, Whole(floor), {6, 10, 0}, false);
    const KAM_Point3d kept = PointOf(control->UI("FS_NormalSet0"));
    control->UI("FS_Invert0")->SetBoolValue(true, false);
    Pick(0, Whole(floor), {6, 10, 0}, false);
    EXPECT_TRUE(control->UI("FS_Invert0")->GetBoolValue());
    const KAM_Point3d reversed = PointOf(control->UI("FS_NormalSet0"));
    EXPECT_GT(kept.z, 0.0);
    EXPECT_EQ(reversed, kept * -1.0);
    // An outside update that empties a set hides its tool.
    control->GetSetSelection(1)->Clear(false);
    control->HandleParameterDependencies("FS_Set1", false);
    control->UpdateEnableStates();  // as the framework does after every change
    EXPECT_FALSE(Shown(1));
    EXPECT_FALSE(Enabled("StartSelRefPos1"));
}

TEST_F(FilletControl, EnableTable) {
    BothSides();
    // The shape factor belongs to no offered type.
    for (int type : {0, 1, 2, 3, 6, 7}) {
        control->UI("FS_FilletType")->SetIntValue(type, false);
        control->UpdateEnableStates();
        EXPECT_EQ(Enabled("FS_ShapeFactor"), type == 7) << type;
    }
    const struct {
        bool match0, match1;
        bool join, enlarge0, enlarge1;
    } rows[] = {{true, true, true, true, true},
                {true, false, true, true, false},
                {false, true, true, false, true},
                {false, false, false, false, false}};
    for (const auto& r : rows) {
        control->UI("FS_Match0")->SetBoolValue(r.match0, false);
        control->UI("FS_Match1")->SetBoolValue(r.match1, false);
        control->UpdateEnableStates();
        EXPECT_EQ(Enabled("FS_Join"), r.join) << r.match0 << r.match1;
        EXPECT_EQ(Enabled("FS_EnlargeMin0"), r.enlarge0) << r.match0 << r.match1;
        EXPECT_EQ(Enabled("FS_EnlargeMax0"), r.enlarge0) << r.match0 << r.match1;
        EXPECT_EQ(Enabled("FS_EnlargeMin1"), r.enlarge1) << r.match0 << r.match1;
    }
    // A face of a polysurface cannot be trimmed; a whole polysurface can.
    EXPECT_TRUE(Enabled("FS_Trim0"));
    CRhinoObject* poly = doc->AddBrepObject(*FloorBrep());
    ASSERT_TRUE(poly);
    const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_face, 0);
    Pick(0, KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(poly, nullptr, nullptr, 8, &ci, false)), {6, 10, 0});
    EXPECT_FALSE(Enabled("FS_Trim0"));
    EXPECT_FALSE(control->IsSetOfWholeObjects(0));
    EXPECT_TRUE(Enabled("FS_Trim1"));
    Pick(0, Whole(poly), {6, 10, 0});
    EXPECT_TRUE(Enabled("FS_Trim0"));
    // The analyses wait for a result.
    EXPECT_FALSE(Enabled("FS_MatchingAnalysisActivityFlag"));
    EXPECT_FALSE(Enabled("FS_FittingAnalysisActivityFlag"));
}

// After a step, a trimmed whole object's feedback hides it (its trimmed version replaces it); a face
// picked out of a polysurface stays shown.
TEST_F(FilletControl, TheFeedbackAfterAStepShowsWhatIsReplaced) {
    CRhinoObject* poly = doc->AddBrepObject(*FloorBrep());
    ASSERT_TRUE(poly);
    const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_face, 0);
    Pick(0, KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(poly, nullptr, nullptr, 8, &ci, false)), {6, 10, 0});
    Pick(1, Whole(wall), {0, 10, 6});
    for (int s = 0; s < 2; ++s) {
        op->m_trim[s]->SetBoolValue(true, false);
        control->UI(s == 0 ? "FS_Trim0" : "FS_Trim1")->SetBoolValue(true, false);
        (void)control->GetSetSelection(s)->UpdateFeedback(false);
    }
    ASSERT_EQ(op->Execute(0), kStepDone);
    ASSERT_GT(op->GetOutputFeatures().GetCount(), 0);
    control->HandleParameterDependencies("TransactionDone", false);
    EXPECT_EQ(control->GetSetSelection(0)->GetSelectionFeedback()->GetMode(), 2);
    EXPECT_EQ(control->GetSetSelection(1)->GetSelectionFeedback()->GetMode(), 1);
    EXPECT_FALSE(Enabled("FS_Trim0"));
    EXPECT_TRUE(Enabled("FS_MatchingAnalysisActivityFlag")) << "a result to analyse";
}

// The wrapper services the whole-object rule and the result edges stand on.
TEST_F(FilletControl, WrappersTellComponentsListEdgesAndGiveOneFacePerHostFace) {
    CRhinoObject* poly = doc->AddBrepObject(*FloorBrep(2));
    ASSERT_TRUE(poly);
    const KAM_FeatureObj_ptr whole = Whole(poly);
    const ON_COMPONENT_INDEX face(ON_COMPONENT_INDEX::brep_face, 1), edge(ON_COMPONENT_INDEX::brep_edge, 2);
    const KAM_FeatureObj_ptr faceRef(CreateRhinoObjectWrapper(poly, nullptr, nullptr, 8, &face, false));
    const KAM_FeatureObj_ptr edgeRef(CreateRhinoObjectWrapper(poly, nullptr, nullptr, ON::edge_filter, &edge, false));
    ASSERT_TRUE(faceRef && edgeRef);
    const KAM_FeatureObj_ptr vertex =
        CreateFeatureFromGeometry(KAM_Geometry_ptr(KAM_Vertex3d_ptr::Adopt(new KAM_Vertex3d(KAM_Point3d(1, 2, 3)))));
    const struct {
        const char* name;
        KAM_FeatureObj_ptr feature;
        bool component, whole;
    } rows[] = {{"face", faceRef, true, false},
                {"edge", edgeRef, true, false},
                {"polysurface", whole, false, true},
                {"surface", Whole(floor), false, true},
                {"vertex", vertex, false, true}};
    for (const auto& r : rows) {
        ASSERT_TRUE(r.feature) << r.name;
        EXPECT_EQ(r.feature->IsComponentReference(), r.component) << r.name;
        EXPECT_EQ(KAM_FilletSurfaceOperator::IsWholeDocumentObject(r.feature), r.whole) << r.name;
    }
    // One wrapper per edge of the polysurface, each edge once.
    const ON_Brep* brep = GetFeatureONBrep(whole);
    ASSERT_TRUE(brep);
    KAM_Rhino_Curve_ObjectList edges;
    KAM_KindCast<KAM_Rhino_Brep_Object>(whole)->GetEdgeObjects(edges);
    ASSERT_EQ(edges.GetCount(), brep->m_E.Count());
    for (int i = 0; i < edges.GetCount(); ++i) {
        EXPECT_EQ(edges[i]->GetStoredComponentIndex().m_index, i);
        EXPECT_EQ(edges[i]->GetStoredComponentIndex().m_type, ON_COMPONENT_INDEX::brep_edge);
    }
    // The kernel geometry of a set: one face per host face, the list emptied first.
    KAM_Geometry3dList geometries;
    geometries.Append(KAM_Geometry3d_ptr());
    KAM_FeatureList set;
    set.Append(whole);
    set.Append(Whole(floor));
    CollectFeatureGeometry(set, geometries);
    EXPECT_EQ(geometries.GetCount(), 3);
    for (const KAM_Geometry3d_ptr& g : geometries) EXPECT_TRUE(g);
}

TEST_F(FilletControl, FiveAnalysesForTheRunRestoredFromTheStoredFlags) {
    const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
    EXPECT_EQ(manager->GetDefinitions().GetCount(), 5);
    EXPECT_EQ(manager->GetAnalysisCount(), 0) << "command analyses are not the document's";
    for (int s = 0; s < 2; ++s) {
        ASSERT_TRUE(control->GetMatchingAnalysis(s));
        ASSERT_TRUE(control->GetFittingAnalysis(s));
        EXPECT_EQ(
            control->UI((KAM_String("SMD_NumberOfPoints") + KAM_FilletSurfaceControl::kFittingInstance[s]).c_str())
                ->GetIntValue(),
            100);
        EXPECT_TRUE(
            control->UI((KAM_String("SMD_ShowMaxDeviation") + KAM_FilletSurfaceControl::kMatchingInstance[s]).c_str())
                ->GetBoolValue());
    }
    ASSERT_TRUE(control->GetCurvatureAnalysis());
    // Stored: fitting on, matching off.
    control->UI("FS_FittingAnalysisActivityFlag")->SetBoolValue(true, false);
    control->UI("FS_MatchingAnalysisActivityFlag")->SetBoolValue(false, false);
    control->Refresh();
    for (int s = 0; s < 2; ++s) {
        const KAM_String fitting =
            KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(KAM_FilletSurfaceControl::kFittingInstance[s]);
        const KAM_String matching =
            KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(KAM_FilletSurfaceControl::kMatchingInstance[s]);
        EXPECT_TRUE(control->UI(fitting.c_str())->GetBoolValue()) << s;
        EXPECT_FALSE(control->UI(matching.c_str())->GetBoolValue()) << s;
    }
    // The run's settings keys are stored; the shape factor and the invert flags are not.
    for (const char* key : {"FS_Radius", "FS_SmoothingFactor", "FS_FilletType", "FS_Trim1", "FS_Join",
                            "FS_FittingAnalysisActivityFlag", "SMD_ShowMinDeviationFittingEdge1"})
        EXPECT_TRUE(control->UI(key)->GetSettingsFlag()) << key;
    for (const char* key : {"FS_ShapeFactor", "FS_Invert0", "FS_Curve", "FS_Polygon"})
        EXPECT_FALSE(control->UI(key)->GetSettingsFlag()) << key;
    control->Close();
    EXPECT_EQ(manager->GetDefinitions().GetCount(), 0) << "the run's analyses leave with it";
}

TEST_F(FilletControl, RangesRefuseATinyRadiusAndALargeSmoothing) {
    const struct {
        const char* key;
        double minimum, maximum;
    } rows[] = {{"FS_Radius", 0.001, 1.7976931348623157e308},
                {"FS_SmoothingFactor", 0.0, 0.25},
                {"FS_ShapeFactor", 0.001, 0.999}};
    for (const auto& r : rows) {
        const KAM_UIAttributes& a = control->UI(r.key)->GetAttributes();
        EXPECT_DOUBLE_EQ(a.m_minimum, r.minimum) << r.key;
        EXPECT_DOUBLE_EQ(a.m_maximum, r.maximum) << r.key;
    }
}

}  // namespace
