// The host control implementation: display objects of a run mirrored as displayables with the display
// options applied, the factory table by feature kind, and the host queries.
#include "framework/host/rhino_control_base_impl.h"

#include <memory>

#include "core/event_classes.h"
#include "display/displayables/display_options.h"
#include "display/displayables/displayable_curves.h"
#include "display/displayables/displayable_primitives.h"
#include "display/displayables/displayable_shaded.h"
#include "document/wrappers/host_services.h"
#include "document/wrappers/rhino_point_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/host/host_framework.h"
#include "platform/rhino/rhino_view.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/support/command_run_doubles.h"
#include "tests/support/command_run_fixtures.h"

using namespace command_fixture;
using namespace wrapper_test;

namespace {

constexpr int kOffsetKind = 41;

struct ConduitProbe {
    static std::vector<KAM_Displayable_ptr> Of(const KAM_DisplayContainer& c) {
        std::vector<KAM_Displayable_ptr> out;
        for (const auto& [id, d] : c.GetDisplayables()) out.push_back(d);
        return out;
    }
};

class HostControlTest : public WrapperTest {
protected:
    DocumentAccessScope access;

    void SetUp() override {
        WrapperTest::SetUp();
        KAM_InstallHostFramework();
        ResetOptions();
    }
    void TearDown() override {
        for (OffsetRunCommand_ptr& run : runs)
            if (run->IsStarted() && run->dialog) run->dialog->Finish(false);
        runs.clear();
        KAM_RemoveHostFramework();
        ResetOptions();
        RhinoApp().RemoveAllViews();
        WrapperTest::TearDown();
    }
    static void ResetOptions() {
        KAM_PlyraDisplayOptions_ptr o = KAM_PlyraDisplayOptions::Instance();
        o->m_loaded = false;
        for (int& v : o->m_options) v = 0;
    }
    static void SetOptions(std::initializer_list<int> on) {
        KAM_PlyraDisplayOptions_ptr o = KAM_PlyraDisplayOptions::Instance();
        o->m_loaded = true;
        for (int& v : o->m_options) v = 0;
        for (int i : on) o->m_options[i] = 1;
    }
    OffsetRunCommand_ptr StartRun(int curves) {
        OffsetRunSetup setup;
        setup.hostSides = true;
        for (int i = 0; i < curves; ++i) setup.inputs.Append(KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Cubic(i)))));
        auto run = OffsetRunCommand_ptr::Adopt(new OffsetRunCommand(std::move(setup)));
        runs.push_back(run);
        EXPECT_TRUE(run->Start(kOffsetKind, L"KAM_Offset.htm"));
        return run;
    }
    static KAM_RhinoControlBaseImpl* HostImpl(const OffsetRunCommand_ptr& run) {
        return dynamic_cast<KAM_RhinoControlBaseImpl*>(run->GetControl()->GetImpl().Get());
    }
    std::vector<OffsetRunCommand_ptr> runs;
};

TEST_F(HostControlTest, ARunsResultsBecomeDisplayablesOfItsGroupAndAnOptionChangeRebuildsThem) {
    SetOptions({});
    OffsetRunCommand_ptr run = StartRun(2);
    ASSERT_TRUE(run->IsStarted());
    KAM_RhinoControlBaseImpl* impl = HostImpl(run);
    ASSERT_NE(impl, nullptr);
    EXPECT_TRUE(impl->IsKindOf("KAM_ControlBaseImpl"));
    const std::string group = "Res_" + std::to_string(run->GetRunId());

    (void)doc->TakeDeferredRedraw();
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"2"));
    std::vector<KAM_Displayable_ptr> shown = ConduitProbe::Of(*impl->GetConduitContainer());
    ASSERT_EQ(shown.size(), 2u);
    for (const KAM_Displayable_ptr& d : shown) {
        EXPECT_EQ(std::string(d->m_name.c_str()), group);
        ASSERT_TRUE(d->IsKindOf("KAM_DisplayableCurve"));
        const KAM_DisplayParameterCurve_ptr p(static_cast<KAM_DisplayablePrimitive*>(d.Get())->GetParameter());
        ASSERT_TRUE(p);
        // The control asks for control points; the options, loaded and off, take them away.
        EXPECT_FALSE(p->m_showControlPoints);
        EXPECT_FALSE(p->m_showKnots);
    }
    // The curves sit at the offset heights (inputs at z = 0 and 1, distance 2).
    ON_BoundingBox box = impl->GetConduitContainer()->GetBoundingBox(true);
    EXPECT_NEAR(box.m_min.z, 2.0, 1e-9);
    EXPECT_NEAR(box.m_max.z, 3.0, 1e-9);
    EXPECT_TRUE(doc->TakeDeferredRedraw());

    // An options change rebuilds every group seen, and redraws.
    KAM_PlyraDisplayOptions::Instance()->m_options[KAM_OptCurveControlPoints] = 1;
    KAM_PlyraDisplayOptions::Instance()->m_options[KAM_OptCurveSegments] = 1;
    KAM_PlyraDisplayOptions::Instance()->PublishAllChanged(KAM_OptCurveControlPoints);
    shown = ConduitProbe::Of(*impl->GetConduitContainer());
    ASSERT_EQ(shown.size(), 2u);
    for (const KAM_Displayable_ptr& d : shown) {
        const KAM_DisplayParameterCurve_ptr p(static_cast<KAM_DisplayablePrimitive*>(d.Get())->GetParameter());
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->m_showControlPoints);
        EXPECT_TRUE(p->m_showKnots);
    }
    EXPECT_TRUE(doc->TakeDeferredRedraw());

    // A new step replaces the group rather than adding to it.
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"5"));
    EXPECT_EQ(ConduitProbe::Of(*impl->GetConduitContainer()).size(), 2u);
    EXPECT_NEAR(impl->GetConduitContainer()->GetBoundingBox(true).m_min.z, 5.0, 1e-9);

    // The conduit container goes with the run.
    auto listed = [](const KAM_DisplayContainer* c) {
        for (KAM_RhinoDisplayContainer* r = KAM_RhinoDisplayContainer::First(); r; r = r->Next())
            if (static_cast<const KAM_DisplayContainer*>(r) == c) return true;
        return false;
    };
    const KAM_DisplayContainer* conduit = impl->GetConduitContainer();
    EXPECT_TRUE(listed(conduit));
    ASSERT_TRUE(run->dialog->Act(L"click", L"Cancel"));
    EXPECT_FALSE(run->IsStarted());
    EXPECT_FALSE(listed(conduit));

    // The analysis display the set-up asked for outlives the run, until the host sides go.
    auto containers = [] {
        int n = 0;
        for (KAM_RhinoDisplayContainer* r = KAM_RhinoDisplayContainer::First(); r; r = r->Next()) ++n;
        return n;
    };
    EXPECT_EQ(containers(), 1);
    KAM_RemoveHostFramework();
    EXPECT_EQ(containers(), 0);
}

TEST_F(HostControlTest, WithoutInstalledHostSidesAControlRunsWithoutThem) {
    KAM_RemoveHostFramework();
    OffsetRunCommand_ptr run = StartRun(1);
    ASSERT_TRUE(run->IsStarted());
    EXPECT_FALSE(run->GetControl()->GetImpl());
    EXPECT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"2"));
}

TEST_F(HostControlTest, ViewDirectionNeedsAnActiveViewAndToleranceFollowsTheDocument) {
    auto impl = KAM_Ptr<KAM_RhinoControlBaseImpl>::Adopt(new KAM_RhinoControlBaseImpl);
    KAM_Point3d direction(7, 8, 9);
    EXPECT_FALSE(impl->GetPickLine(KAM_Point3d(1, 2, 3), direction));
    EXPECT_EQ(direction.x, 7.0);
    EXPECT_EQ(direction.z, 9.0);

    RhinoAddStandardViews(RhinoApp());
    RhinoApp().SetActiveView(RhinoApp().View(0));
    ASSERT_TRUE(impl->GetPickLine(KAM_Point3d(1, 2, 3), direction));
    const ON_Line line = GetActiveViewFrustumLine(nullptr);
    const ON_3dVector expected = line.Direction();
    // Parallel to the view's line of sight.
    const double cross = ON_CrossProduct(ON_3dVector(direction.x, direction.y, direction.z), expected).Length();
    EXPECT_NEAR(cross, 0.0, 1e-9 * expected.Length() * expected.Length());

    ON_3dmSettings settings;
    settings.m_ModelAbsoluteTolerance = 0.02;
    doc->Properties().SetCurrentSettings(settings);
    EXPECT_DOUBLE_EQ(impl->GetDocumentSettings(), 0.01);
    settings.m_ModelAbsoluteTolerance = 3.0;
    doc->Properties().SetCurrentSettings(settings);
    EXPECT_DOUBLE_EQ(impl->GetDocumentSettings(), 0.05);
}

// The factories by feature kind, straight on display objects.
class DisplayableFactoryTest : public HostControlTest {
protected:
    KAM_Ptr<KAM_RhinoControlBaseImpl> impl = KAM_Ptr<KAM_RhinoControlBaseImpl>::Adopt(new KAM_RhinoControlBaseImpl);

    KAM_Displayable_ptr Make(const KAM_FeatureObj_ptr& f, const KAM_DisplayParameter_ptr& p, bool keep = false) {
        return KAM_Displayable_ptr(impl->CreateDisplayable(
            KAM_DisplayObject_ptr::Adopt(new KAM_DisplayObject("n", KAM_BaseUnknown_ptr(f), p, keep))));
    }
    template <class P>
    static KAM_Ptr<P> ParamOf(const KAM_Displayable_ptr& d) {
        auto* primitive = dynamic_cast<KAM_DisplayablePrimitive*>(d.Get());
        return primitive ? KAM_Ptr<P>(primitive->GetParameter()) : KAM_Ptr<P>();
    }
};

TEST_F(DisplayableFactoryTest, EachFeatureKindGetsItsDisplayableAndDefaults) {
    struct Case {
        const char* what;
        KAM_FeatureObj_ptr feature;
        const char* kind;
    };
    auto point = KAM_FeatureObj_ptr(Wrap(doc->AddPointObject(ON_3dPoint(1, 2, 3))));
    auto curve = KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Cubic())));
    auto polyline = KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Polyline())));
    auto mesh = KAM_FeatureObj_ptr(Wrap(doc->AddMeshObject(QuadMesh())));
    auto surface = KAM_FeatureObj_ptr(Wrap(AddDome()));
    auto brep = KAM_FeatureObj_ptr(Wrap(AddPolysurface()));
    const Case cases[] = {
        {"point", point, "KAM_DisplayablePoint"},          {"curve", curve, "KAM_DisplayableCurve"},
        {"polyline", polyline, "KAM_DisplayablePolyline"}, {"mesh", mesh, "KAM_DisplayableMesh"},
        {"surface", surface, "KAM_DisplayableSurface"},    {"brep", brep, "KAM_DisplayableBrep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.feature);
        const KAM_Displayable_ptr d = Make(c.feature, {});
        ASSERT_TRUE(d);
        EXPECT_EQ(ClassOf(d), c.kind);
        EXPECT_EQ(std::string(d->m_name.c_str()), "n");
    }
    EXPECT_EQ(ParamOf<KAM_DisplayParameterPoint>(Make(point, {}))->m_color, kColorBlue);
    EXPECT_EQ(ParamOf<KAM_DisplayParameterCurve>(Make(curve, {}))->m_width, 4);
    const auto pl = ParamOf<KAM_DisplayParameterPolyline>(Make(polyline, {}));
    EXPECT_EQ(pl->m_color, kColorWhite);
    EXPECT_EQ(pl->m_width, 1);
    EXPECT_EQ(ParamOf<KAM_DisplayParameterMesh>(Make(mesh, {}))->m_color, kColorWhite);
    const auto bp = ParamOf<KAM_DisplayParameterBrep>(Make(brep, {}));
    EXPECT_EQ(bp->m_color, kColorBlue);
    EXPECT_EQ(bp->m_width, 5);

    // No feature, or one that owns kernel geometry rather than a host object: nothing.
    EXPECT_FALSE(impl->CreateDisplayable(KAM_DisplayObject_ptr::Adopt(
        new KAM_DisplayObject("n", KAM_BaseUnknown_ptr(KAM_DisplayParameter_ptr(bp)), {}, false))));
    EXPECT_FALSE(impl->CreateDisplayable(KAM_DisplayObject_ptr()));
}

TEST_F(DisplayableFactoryTest, ShadingFollowsTheOptionsTheKeepFlagAndWholeness) {
    auto surface = KAM_FeatureObj_ptr(Wrap(AddDome()));
    // Options not loaded: a whole surface is shaded.
    EXPECT_TRUE(ParamOf<KAM_DisplayParameterSurface>(Make(surface, {}))->m_shaded);

    SetOptions({KAM_OptSurfaceControlPoints, KAM_OptShadingTransparent});
    auto given = KAM_DisplayParameterSurface_ptr::Adopt(new KAM_DisplayParameterSurface);
    KAM_Displayable_ptr d = Make(surface, KAM_DisplayParameter_ptr(given));
    // The display object's own parameter is the one changed and used.
    EXPECT_EQ(ParamOf<KAM_DisplayParameterSurface>(d).Get(), given.Get());
    EXPECT_FALSE(given->m_shaded);  // UseShading off, although the default is shaded
    EXPECT_DOUBLE_EQ(given->m_transparency, 0.7);
    EXPECT_TRUE(given->m_showControlPoints);
    EXPECT_FALSE(given->m_showSegments);

    // A kept parameter stays exactly as it is.
    auto kept = KAM_DisplayParameterSurface_ptr::Adopt(new KAM_DisplayParameterSurface);
    kept->m_showControlPoints = false;
    (void)Make(surface, KAM_DisplayParameter_ptr(kept), true);
    EXPECT_TRUE(kept->m_shaded);
    EXPECT_DOUBLE_EQ(kept->m_transparency, 0.0);
    EXPECT_FALSE(kept->m_showControlPoints);

    // A face of a polysurface (a feature naming sub-objects) is never shaded, loaded options or not.
    SetOptions({KAM_OptUseShading});
    const ON_COMPONENT_INDEX face(ON_COMPONENT_INDEX::brep_face, 1);
    KAM_Rhino_Object_ptr faceFeature = Wrap(AddPolysurface(), ON::surface_object, &face);
    ASSERT_TRUE(faceFeature);
    if (!faceFeature->HasSubIndices()) ASSERT_TRUE(faceFeature->AddSubIndex(1));
    for (bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        if (!loaded) ResetOptions();
        const KAM_Displayable_ptr fd = Make(KAM_FeatureObj_ptr(faceFeature), {});
        ASSERT_TRUE(fd);
        EXPECT_FALSE(ParamOf<KAM_DisplayParameterSurface>(fd)->m_shaded);
    }
    // A whole surface with shading on: shaded, with the host object's render mesh when there is one.
    SetOptions({KAM_OptUseShading});
    d = Make(surface, {});
    EXPECT_TRUE(ParamOf<KAM_DisplayParameterSurface>(d)->m_shaded);
}

TEST_F(DisplayableFactoryTest, AnEdgeWithAPolylineParameterTakesItsVertexSettings) {
    CRhinoObject* box = AddPolysurface();
    const ON_COMPONENT_INDEX edge(ON_COMPONENT_INDEX::brep_edge, 0);
    KAM_Rhino_Object_ptr edgeFeature = Wrap(box, ON::edge_filter, &edge);
    ASSERT_TRUE(edgeFeature);
    ASSERT_EQ(edgeFeature->GetFeatureKind(), 4);
    auto given = KAM_DisplayParameterPolyline_ptr::Adopt(new KAM_DisplayParameterPolyline);
    given->m_showVertices = true;
    given->m_vertexColor = 0x123456;
    given->m_vertexSize = 7;
    given->m_color = 0x00AA00;
    const KAM_Displayable_ptr d = Make(KAM_FeatureObj_ptr(edgeFeature), KAM_DisplayParameter_ptr(given));
    ASSERT_TRUE(d);
    EXPECT_EQ(ClassOf(d), "KAM_DisplayableBrepEdge");
    const auto p = ParamOf<KAM_DisplayParameterBrepEdge>(d);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->m_showEndPoints);
    EXPECT_TRUE(p->m_showControlPoints);
    EXPECT_EQ(p->m_controlPointColor, 0x123456);
    EXPECT_EQ(p->m_controlPointSize, 7);
    EXPECT_EQ(p->m_color, 0x00AA00);
}

TEST_F(DisplayableFactoryTest, SingleNameEventsRebuildOneGroupAndAnEmptyNameClearsAll) {
    auto container = KAM_DisplayObjectContainer_ptr::Adopt(new KAM_DisplayObjectContainer);
    impl->AttachContainer(container);
    auto curve = KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Cubic())));
    auto point = KAM_FeatureObj_ptr(Wrap(doc->AddPointObject(ON_3dPoint(1, 2, 3))));
    (void)container->Add(
        KAM_DisplayObject_ptr::Adopt(new KAM_DisplayObject("A", KAM_BaseUnknown_ptr(curve), {}, false)));
    (void)container->Add(
        KAM_DisplayObject_ptr::Adopt(new KAM_DisplayObject("B", KAM_BaseUnknown_ptr(point), {}, false)));
    container->PublishChange("A", false);
    container->PublishChange("B", false);
    container->PublishChange("A", false);  // rebuilt, not doubled
    ASSERT_EQ(ConduitProbe::Of(*impl->GetConduitContainer()).size(), 2u);
    ASSERT_EQ(impl->GetGroupNames().GetCount(), 2);
    EXPECT_TRUE(impl->GetGroupNames()[0] == L"A");

    // An empty name: everything goes, then the objects without a name (none) come back.
    KAM_DisplayEvent e;
    e.m_objectChanged = true;
    e.m_objectName = "";
    impl->OnDisplayEvent(&e);
    EXPECT_EQ(ConduitProbe::Of(*impl->GetConduitContainer()).size(), 0u);

    // An event of another class changes nothing.
    KAM_SelectionEvent other;
    impl->OnDisplayEvent(&other);
    EXPECT_EQ(ConduitProbe::Of(*impl->GetConduitContainer()).size(), 0u);

    // All names: both groups come back in the order first seen.
    KAM_PlyraDisplayOptions::Instance()->PublishAllChanged(0);
    const std::vector<KAM_Displayable_ptr> shown = ConduitProbe::Of(*impl->GetConduitContainer());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(std::string(shown[0]->m_name.c_str()), "A");
    EXPECT_EQ(std::string(shown[1]->m_name.c_str()), "B");
    impl->DetachContainer();
}

}  // namespace
