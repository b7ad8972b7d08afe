// The selection parameter over host objects in the headless host: the write-back to the operator's
// object list, chain settings, kind acceptance, feedback display objects (looks, temporary candidates,
// hiding the host objects in mode 1), release and invalidation, and its record.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "framework/parameters/document_access.h"
#include "framework/parameters/feature_options.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/projection_base.h"
#include "framework/parameters/selection_parameter.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/framework/parameters/parameter_probe.h"
#include "tests/support/parameter_fixtures.h"

using namespace parameter_test;

namespace {

constexpr double kDegree = 0.017453292519943295;

KAM_ObjListParameter_ptr PlainList(const char* key) {
    return KAM_ObjListParameter_ptr::Adopt(new KAM_ObjListParameter(KAM_EventSubscriber_ptr(), key, 0));
}

// Records the display events of a container as "name single redraw all", and invalidations.
class DisplayProbe : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(DisplayProbe, "KAM_EventSubscriber")

public:
    static KAM_Ptr<DisplayProbe> Make() { return KAM_Ptr<DisplayProbe>::Adopt(new DisplayProbe); }
    void Watch(KAM_EventSubscriber& publisher) {
        publisher.Subscribe(this, KAM_DisplayEvent(), &OnDisplay);
        publisher.Subscribe(this, KAM_InvalidateEvent(), &OnInvalidate);
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::vector<std::string> events;

private:
    static void OnDisplay(KAM_EventSubscriber* s, KAM_Event* e, KAM_EventSubscriber_ptr&, int) {
        const auto* event = static_cast<KAM_DisplayEvent*>(e);
        std::ostringstream line;
        line << event->m_objectName.c_str() << ' ' << event->m_objectChanged << event->m_value << event->m_allChanged;
        static_cast<DisplayProbe*>(s)->events.push_back(line.str());
    }
    static void OnInvalidate(KAM_EventSubscriber* s, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
        static_cast<DisplayProbe*>(s)->events.push_back("invalidate");
    }
};

class SelectionParameterTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        surfaceObject = AddDome();
        meshObject = doc->AddMeshObject(wrapper_test::QuadMesh());
        curveObject = doc->AddCurveObject(wrapper_test::Cubic());
        surface = KAM_FeatureObj_ptr(Wrap(surfaceObject));
        mesh = KAM_FeatureObj_ptr(Wrap(meshObject));
        curve = KAM_FeatureObj_ptr(Wrap(curveObject));
        ASSERT_TRUE(surface && mesh && curve);
        ASSERT_EQ(surface->GetFeatureKind(), KAM_FeatureObj::kFeatureSurface);
        ASSERT_EQ(mesh->GetFeatureKind(), KAM_FeatureObj::kFeatureMesh);
        ASSERT_EQ(curve->GetFeatureKind(), KAM_FeatureObj::kFeatureCurve);
        model = KAM_ParFactory::CreateRootParameterList("Blend", 1);
        inputs = KAM_ObjListParameter_ptr(KAM_ParFactory::CreateObjListParameter(model, "Inputs", 1));
        container = KAM_DisplayObjectContainer_ptr::Adopt(new KAM_DisplayObjectContainer());
        display = DisplayProbe::Make();
        display->Watch(*container);
    }
    void TearDown() override {
        if (ui) ui->Invalidate();
        model->Invalidate();
        container->ClearSubscriptions();
        // The wrappers go before their document.
        surface = mesh = curve = KAM_FeatureObj_ptr();
        inputs = KAM_ObjListParameter_ptr();
        model = KAM_ParameterList_ptr();
        container = KAM_DisplayObjectContainer_ptr();
        WrapperTest::TearDown();
    }
    // The UI mirror of the model list, and the selection parameter it made for "Inputs".
    KAM_SelectionParameter_ptr MakeSelection() {
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), model));
        KAM_SelectionParameter_ptr selection(ui->FindChild(KAM_String("Inputs"), true));
        if (selection) selection->GetSelectionFeedback()->SetContainer(container);
        return selection;
    }
    std::vector<KAM_DisplayObject_ptr> Objects(const char* name) const {
        std::vector<KAM_DisplayObject_ptr> out;
        container->FindByName(name, out);
        return out;
    }

    CRhinoObject* surfaceObject = nullptr;
    CRhinoObject* meshObject = nullptr;
    CRhinoObject* curveObject = nullptr;
    KAM_FeatureObj_ptr surface, mesh, curve;
    KAM_ParameterList_ptr model;
    KAM_ObjListParameter_ptr inputs;
    KAM_ParameterListUI_ptr ui;
    KAM_DisplayObjectContainer_ptr container;
    KAM_Ptr<DisplayProbe> display;
};

TEST_F(SelectionParameterTest, MirrorsTheModelListAndWritesEveryChangeBack) {
    inputs->AddObject(surface, false);
    inputs->AddObject(curve, false);
    model->ResetModifiedFlags();
    Probe_ptr probe = Probe_ptr::Adopt(new ProbeSubscriber);
    std::vector<std::string> order;
    probe->onChange = [&](KAM_ParameterBase& p) {
        order.push_back(p.IsKindOf("KAM_SelectionParameter") ? "selection" : "model");
    };
    probe->Watch(*inputs);

    KAM_SelectionParameter_ptr selection = MakeSelection();
    ASSERT_TRUE(selection);
    EXPECT_STREQ(selection->GetClassName(), "KAM_SelectionParameter");
    EXPECT_TRUE(selection->IsKindOf("KAM_ObjListParameter"));
    EXPECT_EQ(selection->GetPersistFlag(), 0);
    EXPECT_TRUE(selection->GetModelList().Get() == inputs.Get());
    EXPECT_TRUE(IsEqual(selection->GetFeatures(), inputs->GetFeatures()));
    EXPECT_FALSE(inputs->IsModified());
    EXPECT_TRUE(order.empty());

    probe->Watch(*selection);
    ASSERT_TRUE(selection->AddObject(mesh, true));
    EXPECT_EQ(inputs->GetCount(), 3);
    EXPECT_EQ(order, (std::vector<std::string>{"model", "selection"}));

    // A removal is remembered in both, so that an undo of the host can bring it back into both.
    order.clear();
    ASSERT_TRUE(selection->RemoveObject(0));
    EXPECT_EQ(inputs->GetCount(), 2);
    EXPECT_EQ(inputs->GetRemovedReferences().GetCount(), 1);

    KAM_SelectionParameter_ptr copy(selection->Clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->GetModelList().Get() == inputs.Get());
    EXPECT_TRUE(IsEqual(copy->GetFeatures(), selection->GetFeatures()));
    copy->Invalidate();
    const KAM_ObjListParameter_ptr plain = PlainList("x");
    EXPECT_FALSE(plain->Clone()->IsKindOf("KAM_SelectionParameter"));

    // The end of the mirror leaves the operator's inputs as they are, removed references included.
    ui->Invalidate();
    ui = KAM_ParameterListUI_ptr();
    EXPECT_EQ(selection->GetCount(), 0);
    EXPECT_FALSE(selection->GetModelList());
    EXPECT_FALSE(selection->GetSelectionInfo());
    EXPECT_FALSE(selection->GetSelectionFeedback());
    EXPECT_EQ(inputs->GetCount(), 2);
    EXPECT_EQ(inputs->GetRemovedReferences().GetCount(), 1);
}

TEST_F(SelectionParameterTest, HostObjectsStartParameterAndProjectionBase) {
    KAM_ParameterList_ptr options = KAM_ParFactory::CreateParameterList(model, "Options", 1);
    KAM_ParFactory::CreateBoolParameter(options, "PickInputs", true, 0);
    inputs->AddObject(surface, false);
    KAM_SelectionParameter_ptr selection = MakeSelection();
    ASSERT_TRUE(selection);

    EXPECT_TRUE(selection->ContainsHostObject(KAM_FeatureObj_ptr(Wrap(surfaceObject))));
    EXPECT_FALSE(selection->ContainsHostObject(curve));
    EXPECT_FALSE(selection->ContainsHostObject(KAM_FeatureObj_ptr()));

    KAM_ValueParameterUI_ptr start;
    ASSERT_TRUE(ui->GetValueParameterUI("PickInputs", start));
    Probe_ptr probe = Probe_ptr::Adopt(new ProbeSubscriber);
    probe->Watch(*start);
    ASSERT_TRUE(start->GetBoolValue());
    selection->BindStartParameter(KAM_ParameterList_ptr(ui), "PickInputs");
    EXPECT_TRUE(selection->GetStartParameter().Get() == start.Get());
    EXPECT_FALSE(start->GetBoolValue());
    EXPECT_EQ(probe->Take(), (std::vector<std::string>{"ui:PickInputs"}));
    selection->BindStartParameter(KAM_ParameterList_ptr(), "PickInputs");
    EXPECT_TRUE(selection->GetStartParameter());

    // Following the projection base empties the selection and takes the base's objects into the
    // operator's list as well.
    KAM_FeatureList base;
    base.Append(curve);
    KAM_GlobalProjectionBase::Instance()->SetBaseObjects(base, KAM_GlobalProjectionBaseEvent::kSetOtherwise);
    const int followers = KAM_GlobalProjectionBase::Instance()->GetFollowerCount();
    selection->SetUseGlobalProjectionBase(true);
    EXPECT_TRUE(selection->UsesGlobalProjectionBase());
    EXPECT_EQ(KAM_GlobalProjectionBase::Instance()->GetFollowerCount(), followers + 1);
    ASSERT_EQ(inputs->GetCount(), 1);
    EXPECT_TRUE(inputs->GetObject(0).Get() == curve.Get());
    ui->Invalidate();
    ui = KAM_ParameterListUI_ptr();
    EXPECT_EQ(KAM_GlobalProjectionBase::Instance()->GetFollowerCount(), followers);
    KAM_GlobalProjectionBase::ReleaseInstance();
}

TEST_F(SelectionParameterTest, ChainSettingsAndAutoCompletion) {
    inputs->AddObject(surface, false);
    inputs->AddObject(curve, false);
    KAM_SelectionParameter_ptr selection = MakeSelection();
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->GetChainAngleTolerance(), KAM_SelectionParameter::kDefaultChainAngle);
    EXPECT_EQ(selection->GetChainSearchDistance(), 1.0);

    KAM_SelectionParameter_ptr partner(PlainList("Other")->CreateUIParameter(KAM_EventSubscriber_ptr()));
    selection->SetChainSelection(partner, 1, 3.0, 0.5, 10 * kDegree);
    EXPECT_TRUE(selection->GetChainPartner().Get() == partner.Get());
    EXPECT_EQ(selection->GetChainModeFlags(), 1);
    EXPECT_EQ(selection->GetChainSearchDistance(), 3.0);
    EXPECT_EQ(selection->GetChainGapTolerance(), 0.5);
    EXPECT_EQ(selection->GetChainAngleTolerance(), KAM_SelectionParameter::kMaximumChainAngle);
    EXPECT_FALSE(selection->AreChainTolerancesSet());
    EXPECT_FALSE(selection->CanAutoComplete());

    selection->SetChainTolerances(0.25, 2 * kDegree);
    EXPECT_EQ(selection->GetChainModeFlags(), 5);
    EXPECT_NEAR(selection->GetChainAngleTolerance(), 2 * kDegree, 1e-15);
    EXPECT_EQ(selection->GetChainGapTolerance(), 0.25);
    EXPECT_TRUE(selection->AreChainTolerancesSet());
    selection->SetChainSelection(partner, 4, 1.0, 1.0, 5 * kDegree);
    EXPECT_FALSE(selection->AreChainTolerancesSet());

    const int option = KAM_FeatureOptions::Instance()->GetChainSelection();
    struct Case {
        const char* name;
        int chainOption;
        int maximum;
        bool expected;
    };
    const Case cases[] = {{"option off", 0, 0, false},
                          {"no limit", 1, 0, true},
                          {"room for a third", 1, 3, true},
                          {"two of two", 1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_FeatureOptions::Instance()->SetChainSelection(c.chainOption);
        selection->GetSelectionInfo()->m_maximumCount = c.maximum;
        EXPECT_EQ(selection->CanAutoComplete(), c.expected);
    }
    KAM_FeatureOptions::Instance()->SetChainSelection(option);

    selection->ReleaseChainPartner();
    EXPECT_FALSE(selection->GetChainPartner());
    partner->Invalidate();
}

TEST(SelectionInfoTest, GeometryFilterAcceptsFeatureKinds) {
    struct Case {
        const char* name;
        std::vector<int> filter;
        int kind;
        bool expected;
    };
    const Case cases[] = {
        {"point by point code", {1}, KAM_FeatureObj::kFeaturePoint, true},
        {"point by grip code", {2}, KAM_FeatureObj::kFeaturePoint, true},
        {"point refused by curves", {4}, KAM_FeatureObj::kFeaturePoint, false},
        {"curve", {4}, KAM_FeatureObj::kFeatureCurve, true},
        {"polyline", {4}, KAM_FeatureObj::kFeaturePolylineCurve, true},
        {"edge", {4}, KAM_FeatureObj::kFeatureEdge, true},
        {"mesh", {32}, KAM_FeatureObj::kFeatureMesh, true},
        {"mesh refused by surfaces", {8, 16}, KAM_FeatureObj::kFeatureMesh, false},
        {"surface by surface code", {8}, KAM_FeatureObj::kFeatureSurface, true},
        {"surface by polysurface code", {16}, KAM_FeatureObj::kFeatureSurface, true},
        {"polysurface refused by surfaces", {8}, KAM_FeatureObj::kFeaturePolysurface, false},
        {"polysurface by filter", {0x200000}, KAM_FeatureObj::kFeaturePolysurface, true},
        {"no kind", {1, 2, 4, 8, 16, 32}, KAM_FeatureObj::kFeatureNone, false},
        {"empty filter", {}, KAM_FeatureObj::kFeatureSurface, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_SelectionInfo info;
        for (int code : c.filter) info.AddGeometryFilter(code);
        EXPECT_EQ(info.AcceptsKind(c.kind - 1), c.expected);
    }
    KAM_SelectionInfo info;
    info.AddGeometryFilter(8);
    info.AddGeometryFilter(8);
    info.AddAttributeFilter(3);
    info.AddAttributeFilter(3);
    EXPECT_EQ(info.m_geometryFilter.GetCount(), 1);
    EXPECT_EQ(info.m_attributeFilter.GetCount(), 1);
    EXPECT_EQ(info.m_minimumCount, 1);
    EXPECT_TRUE(info.m_acceptPolysurfaces);
    EXPECT_TRUE(info.m_allowTemporaryResults);
}

TEST_F(SelectionParameterTest, HighlightDrawsWhiteFeedbackInTheForeground) {
    inputs->AddObject(surface, false);
    inputs->AddObject(mesh, false);
    inputs->AddObject(curve, false);
    KAM_SelectionParameter_ptr selection = MakeSelection();
    ASSERT_TRUE(selection);
    const KAM_SelectionFeedback_ptr feedback = selection->GetSelectionFeedback();
    // Nothing is drawn while the feedback is off.
    EXPECT_FALSE(selection->UpdateFeedback(true));
    EXPECT_EQ(container->GetCount(), 0);

    selection->SetHighlight(true, false);
    EXPECT_TRUE(feedback->IsShown());
    const std::vector<KAM_DisplayObject_ptr> shown = Objects("SelectionFeedbackInputs");
    ASSERT_EQ(shown.size(), 2u);  // the mesh is skipped
    EXPECT_EQ(display->Take(), (std::vector<std::string>{"SelectionFeedbackInputs 110"}));
    EXPECT_TRUE(shown[0]->GetSource().Get() == surface.Get());
    EXPECT_TRUE(shown[0]->m_keepParameter);
    const KAM_DisplayParameterSurface* s = KAM_KindCast<KAM_DisplayParameterSurface>(shown[0]->m_parameter.Get());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->m_borderColor, kColorWhite);
    EXPECT_EQ(s->m_borderWidth, 2);
    EXPECT_EQ(s->m_geometryMask, kForegroundChannel);
    EXPECT_FALSE(s->m_shaded);
    EXPECT_FALSE(s->m_showControlPoints);
    const KAM_DisplayParameterCurve* c = KAM_KindCast<KAM_DisplayParameterCurve>(shown[1]->m_parameter.Get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->m_color, kColorWhite);
    EXPECT_EQ(c->m_width, 2);
    EXPECT_EQ(c->m_geometryMask, kForegroundChannel);
    EXPECT_FALSE(c->m_showEndPoints);

    // The same state again changes nothing; an update replaces the objects by equal ones.
    selection->SetHighlight(true, true);
    EXPECT_TRUE(display->Take().empty());
    EXPECT_TRUE(selection->UpdateFeedback(false));
    EXPECT_EQ(Objects("SelectionFeedbackInputs").size(), 2u);
    EXPECT_EQ(display->Take(), (std::vector<std::string>{"SelectionFeedbackInputs 100"}));

    // A change of the selection follows on Clear.
    selection->Clear(true);
    EXPECT_TRUE(Objects("SelectionFeedbackInputs").empty());

    selection->AddObjects(inputs->GetFeatures());  // empty now: nothing
    selection->AddObject(mesh, false);
    selection->SetHighlight(false, true);
    selection->SetHighlight(true, true);
    const std::vector<KAM_DisplayObject_ptr> meshes = Objects("SelectionFeedbackInputs");
    ASSERT_EQ(meshes.size(), 1u);
    const KAM_DisplayParameterMesh* m = KAM_KindCast<KAM_DisplayParameterMesh>(meshes[0]->m_parameter.Get());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->m_color, kColorWhite);
    EXPECT_FALSE(m->m_shaded);
    EXPECT_TRUE(m->m_wires);
    EXPECT_EQ(m->m_geometryMask, kForegroundChannel);

    display->Take();
    selection->SetHighlight(false, true);
    EXPECT_EQ(container->GetCount(), 0);
    EXPECT_EQ(display->Take(), (std::vector<std::string>{"SelectionFeedbackInputs 110"}));
}

TEST_F(SelectionParameterTest, TemporaryCandidatesAreYellowUnlessHighlighted) {
    KAM_SelectionParameter_ptr selection = MakeSelection();
    ASSERT_TRUE(selection);
    const KAM_SelectionFeedback_ptr feedback = selection->GetSelectionFeedback();
    KAM_FeatureList candidates;
    candidates.Append(curve);
    candidates.Append(surface);

    struct Case {
        const char* name;
        bool highlight;
        int color;
    };
    for (const Case& c : {Case{"plain", false, kColorYellow}, Case{"highlighted", true, kColorWhite}}) {
        SCOPED_TRACE(c.name);
        feedback->ShowTemporary(candidates, c.highlight);
        EXPECT_TRUE(feedback->IsTemporaryShown());
        const std::vector<KAM_DisplayObject_ptr> shown = Objects("TmpObjSelectionFeedbackInputs");
        ASSERT_EQ(shown.size(), 2u);
        const KAM_DisplayParameterCurve* k = KAM_KindCast<KAM_DisplayParameterCurve>(shown[0]->m_parameter.Get());
        ASSERT_TRUE(k);
        EXPECT_EQ(k->m_color, c.color);
        EXPECT_EQ(k->m_width, 2);
        EXPECT_EQ(k->m_geometryMask, kForegroundChannel);
        const KAM_DisplayParameterSurface* s = KAM_KindCast<KAM_DisplayParameterSurface>(shown[1]->m_parameter.Get());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->m_borderColor, c.color);
        EXPECT_EQ(s->m_borderWidth, 5);
        EXPECT_EQ(s->m_isoColor, c.color);
        EXPECT_EQ(s->m_isoWidth, 2);
        EXPECT_TRUE(s->m_showSegments);
        EXPECT_EQ(display->Take(), (std::vector<std::string>{"TmpObjSelectionFeedbackInputs 110"}));
        feedback->ClearTemporary();
        EXPECT_FALSE(feedback->IsTemporaryShown());
        EXPECT_EQ(container->GetCount(), 0);
        display->Take();
    }

    // One candidate goes by its object; showing the selection ends the rest.
    feedback->ShowTemporary(candidates, false);
    feedback->RemoveTemporary(KAM_BaseUnknown_ptr(curve));
    const std::vector<KAM_DisplayObject_ptr> left = Objects("TmpObjSelectionFeedbackInputs");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0]->GetSource().Get() == surface.Get());
    selection->AddObject(curve, false);
    selection->SetHighlight(true, false);
    EXPECT_TRUE(Objects("TmpObjSelectionFeedbackInputs").empty());
    EXPECT_FALSE(feedback->IsTemporaryShown());
    EXPECT_EQ(Objects("SelectionFeedbackInputs").size(), 1u);
}

TEST_F(SelectionParameterTest, ModeOneHidesTheHostObjectsAndLeavingItShowsThem) {
    inputs->AddObject(surface, false);
    inputs->AddObject(curve, false);
    KAM_SelectionParameter_ptr selection = MakeSelection();
    ASSERT_TRUE(selection);
    const KAM_SelectionFeedback_ptr feedback = selection->GetSelectionFeedback();

    // While the feedback is off a mode is not even stored.
    feedback->SetMode(KAM_SelectionFeedback::kHideHostObjects);
    EXPECT_EQ(feedback->GetMode(), 0);
    EXPECT_FALSE(surfaceObject->IsHidden());

    selection->SetHighlight(true, false);
    ASSERT_EQ(container->GetCount(), 2);
    feedback->SetMode(KAM_SelectionFeedback::kHideHostObjects);
    EXPECT_EQ(feedback->GetMode(), KAM_SelectionFeedback::kHideHostObjects);
    EXPECT_TRUE(surfaceObject->IsHidden());
    EXPECT_TRUE(curveObject->IsHidden());
    EXPECT_FALSE(meshObject->IsHidden());
    EXPECT_EQ(feedback->GetHiddenFeatures().GetCount(), 2);
    EXPECT_EQ(container->GetCount(), 0);

    // Showing again in mode 1 hides each object once.
    EXPECT_TRUE(selection->UpdateFeedback(true));
    EXPECT_EQ(feedback->GetHiddenFeatures().GetCount(), 2);
    EXPECT_TRUE(surfaceObject->IsHidden());

    feedback->SetMode(0);
    EXPECT_FALSE(surfaceObject->IsHidden());
    EXPECT_FALSE(curveObject->IsHidden());
    EXPECT_TRUE(feedback->GetHiddenFeatures().IsEmpty());
    EXPECT_EQ(Objects("SelectionFeedbackInputs").size(), 2u);

    // Hiding the feedback in mode 1 brings the host objects back too.
    feedback->SetMode(KAM_SelectionFeedback::kHideHostObjects);
    ASSERT_TRUE(curveObject->IsHidden());
    selection->SetHighlight(false, false);
    EXPECT_FALSE(curveObject->IsHidden());
    EXPECT_FALSE(surfaceObject->IsHidden());
}

TEST_F(SelectionParameterTest, ACommandsOwnLookIsConvertedToTheFeatureKind) {
    KAM_SelectionParameter_ptr selection = MakeSelection();
    ASSERT_TRUE(selection);
    const KAM_SelectionFeedback_ptr feedback = selection->GetSelectionFeedback();
    struct Case {
        const char* name;
        KAM_DisplayParameter_ptr own;
        int kind;
        const char* expectedClass;  // null: none
        int color;
    };
    auto polyline = KAM_Ptr<KAM_DisplayParameterPolyline>::Adopt(new KAM_DisplayParameterPolyline());
    polyline->m_color = 0x123456;
    auto brep = KAM_Ptr<KAM_DisplayParameterBrep>::Adopt(new KAM_DisplayParameterBrep());
    brep->m_color = 0x654321;
    brep->m_shadingMask = 0x7FFFF;
    auto surfaceLook = KAM_Ptr<KAM_DisplayParameterSurface>::Adopt(new KAM_DisplayParameterSurface());
    surfaceLook->m_borderColor = 0x00AA00;
    auto curveLook = KAM_Ptr<KAM_DisplayParameterCurve>::Adopt(new KAM_DisplayParameterCurve());
    curveLook->m_color = 0x0000AA;
    auto point = KAM_Ptr<KAM_DisplayParameterPoint>::Adopt(new KAM_DisplayParameterPoint());
    const KAM_DisplayParameter_ptr p(polyline), b(brep), s(surfaceLook), c(curveLook), pt(point);
    const Case cases[] = {
        {"polyline look on a curve", p, KAM_FeatureObj::kFeatureCurve, "KAM_DisplayParameterCurve", 0x123456},
        {"curve look on a curve", c, KAM_FeatureObj::kFeatureCurve, "KAM_DisplayParameterCurve", 0x0000AA},
        {"brep look on a surface", b, KAM_FeatureObj::kFeatureSurface, "KAM_DisplayParameterSurface", 0x654321},
        {"surface look on a polysurface", s, KAM_FeatureObj::kFeaturePolysurface, "KAM_DisplayParameterBrep", 0x00AA00},
        {"curve look on an edge", c, KAM_FeatureObj::kFeatureEdge, "KAM_DisplayParameterPolyline", 0x0000AA},
        {"polyline look on a polyline", p, KAM_FeatureObj::kFeaturePolylineCurve, "KAM_DisplayParameterPolyline",
         0x123456},
        {"point look on a point", pt, KAM_FeatureObj::kFeaturePoint, "KAM_DisplayParameterPoint", kColorBlue},
        {"point look on a mesh", pt, KAM_FeatureObj::kFeatureMesh, nullptr, 0},
        {"curve look on a surface", c, KAM_FeatureObj::kFeatureSurface, nullptr, 0},
        {"no kind", c, KAM_FeatureObj::kFeatureNone, nullptr, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        feedback->SetDisplayParameter(k.own);
        const KAM_DisplayParameter_ptr made = feedback->MakeDisplayParameter(k.kind, false, false);
        if (!k.expectedClass) {
            EXPECT_FALSE(made);
            continue;
        }
        ASSERT_TRUE(made);
        EXPECT_STREQ(made->GetClassName(), k.expectedClass);
        int color = -1;
        if (auto* q = KAM_KindCast<KAM_DisplayParameterCurve>(made.Get())) color = q->m_color;
        if (auto* q = KAM_KindCast<KAM_DisplayParameterSurface>(made.Get())) color = q->m_borderColor;
        if (auto* q = KAM_KindCast<KAM_DisplayParameterBrep>(made.Get())) color = q->m_color;
        if (auto* q = KAM_KindCast<KAM_DisplayParameterPolyline>(made.Get())) color = q->m_color;
        if (auto* q = KAM_KindCast<KAM_DisplayParameterPoint>(made.Get())) color = q->m_color;
        EXPECT_EQ(color, k.color);
        if (k.kind != KAM_FeatureObj::kFeaturePoint) EXPECT_EQ(made->m_geometryMask, kForegroundChannel);
    }
    feedback->SetDisplayParameter(b);
    const KAM_DisplayParameter_ptr converted =
        feedback->MakeDisplayParameter(KAM_FeatureObj::kFeatureSurface, false, false);
    EXPECT_EQ(KAM_KindCast<KAM_DisplayParameterSurface>(converted.Get())->m_shadingMask, 0x7FFFF & kChannelMaskBits);
    // Without a look of its own a point is red and keeps the geometry channel.
    feedback->SetDisplayParameter(KAM_DisplayParameter_ptr());
    const KAM_DisplayParameter_ptr red = feedback->MakeDisplayParameter(KAM_FeatureObj::kFeaturePoint, true, false);
    ASSERT_TRUE(red);
    EXPECT_EQ(KAM_KindCast<KAM_DisplayParameterPoint>(red.Get())->m_color, kColorRed);
    EXPECT_EQ(KAM_KindCast<KAM_DisplayParameterPoint>(red.Get())->m_size, 5);
    EXPECT_EQ(red->m_geometryMask, kGeometryChannel);
}

TEST_F(SelectionParameterTest, ReleaseEmptiesAndInvalidatesTheContainer) {
    inputs->AddObject(curve, false);
    KAM_SelectionParameter_ptr selection = MakeSelection();
    ASSERT_TRUE(selection);
    KAM_SelectionParameter_ptr other(PlainList("Second")->CreateUIParameter(KAM_EventSubscriber_ptr()));
    EXPECT_FALSE(selection->GetExclusionList());
    selection->SetExclusionList(KAM_ObjListParameter_ptr(other));
    EXPECT_TRUE(selection->GetExclusionList().Get() == other.Get());

    selection->SetHighlight(true, false);
    ASSERT_EQ(container->GetCount(), 1);
    display->Take();
    const KAM_SelectionFeedback_ptr feedback = selection->GetSelectionFeedback();
    EXPECT_TRUE(feedback->GetOwner().Get() == selection.Get());
    feedback->Hide(false);
    feedback->ReleaseAll();
    selection->ReleaseFeedback();
    EXPECT_FALSE(selection->GetSelectionFeedback());
    EXPECT_FALSE(feedback->GetOwner());
    EXPECT_FALSE(feedback->GetContainer());
    EXPECT_EQ(container->GetCount(), 0);
    const std::vector<std::string> events = display->Take();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "invalidate");
    // Without a feedback the operations do nothing.
    selection->SetHighlight(true, true);
    EXPECT_FALSE(selection->UpdateFeedback(true));

    ui->Invalidate();
    ui = KAM_ParameterListUI_ptr();
    EXPECT_FALSE(selection->GetExclusionList());
    EXPECT_FALSE(selection->IsReferenceSelection());
    other->Invalidate();
}

// The record is the object list's: the same bytes as the model list's, read back by an object list.
TEST_F(SelectionParameterTest, RecordIsTheObjectListsRecord) {
    inputs->AddObject(surface, false);
    inputs->AddObject(curve, false);
    KAM_SelectionParameter_ptr selection = MakeSelection();
    ASSERT_TRUE(selection);
    const std::string bytes = parameter_fixture::Record(*selection);
    EXPECT_EQ(bytes, parameter_fixture::Record(*inputs));
    std::istringstream in(bytes);
    KAM_BinaryReader reader(in);
    int type = 0;
    ASSERT_EQ(reader.ReadInt(type), 4);
    EXPECT_EQ(type, ParTypeObjectList);
    KAM_String key;
    ASSERT_GT(reader.ReadString(key), 0);
    EXPECT_STREQ(key.c_str(), "Inputs");
    EXPECT_EQ(PlainList(key.c_str())->Read(reader), 4 + 2 * KAM_ObjListParameter::kEntryBytes);
}

}  // namespace

TEST_F(SelectionParameterTest, DocumentSelectionFollowsTheListOnlyWhileHighlighted) {
    SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr::Adopt(new KAM_RhinoDocAccess));
    inputs->AddObject(surface, false);
    inputs->AddObject(curve, false);
    KAM_SelectionParameter_ptr selection = MakeSelection();
    ASSERT_TRUE(selection);
    (void)meshObject->Select(true, true, true, false);
    // Not highlighted: the document's selection is left as it is.
    selection->UpdateDocumentSelection();
    EXPECT_TRUE(meshObject->IsSelected());
    EXPECT_FALSE(surfaceObject->IsSelected());
    // Highlighted: exactly the listed objects.
    selection->SetHighlight(true, false);
    selection->UpdateDocumentSelection();
    EXPECT_FALSE(meshObject->IsSelected());
    EXPECT_TRUE(surfaceObject->IsSelected());
    EXPECT_TRUE(curveObject->IsSelected());
    // Without a document access nothing happens.
    SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
    (void)meshObject->Select(true, true, true, false);
    selection->UpdateDocumentSelection();
    EXPECT_TRUE(meshObject->IsSelected());
}
