// The host selector: the object getter's own filter over the kinds of host objects, and the picking
// rules of a selection (replace and Shift, counts, distinct selections, refused picks, Escape).
#include "framework/host/rhino_selector_impl.h"

#include <deque>
#include <functional>
#include <memory>

#include "framework/host/get_object.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_sum_surface.h"
#include "platform/rhino/rhino_obj_ref.h"
#include "platform/rhino/rhino_object.h"
#include "platform/windows/win_keyboard.h"
#include "tests/document/wrappers/wrapper_fixtures.h"

using namespace wrapper_test;

namespace {

class HostObjects : public WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        openCurve = doc->AddCurveObject(Cubic());
        closedCurve = doc->AddCurveObject(Square());
        polyline = doc->AddCurveObject(Polyline());
        dome = AddDome();
        singleFace = AddSingleFaceBrep();
        trimmed = doc->AddBrepObject(*HoledFace(*Dome(2, 2)));
        box = AddPolysurface();
        std::unique_ptr<ON_Brep> tube(Extrusion(false).BrepForm());
        openBrep = doc->AddBrepObject(*tube);
        mesh = doc->AddMeshObject(QuadMesh());
        ON_SumSurface plane;
        ASSERT_TRUE(plane.Create(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)),
                                 ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 1, 0))));
        planeObject = doc->AddSurfaceObject(plane);
        extrusion = doc->AddExtrusionObject(Extrusion(true));
        ASSERT_TRUE(openCurve && closedCurve && polyline && dome && singleFace && trimmed && box && openBrep && mesh &&
                    planeObject && extrusion);
    }

public:
    CRhinoObject *openCurve = nullptr, *closedCurve = nullptr, *polyline = nullptr, *dome = nullptr,
                 *singleFace = nullptr, *trimmed = nullptr, *box = nullptr, *openBrep = nullptr, *mesh = nullptr,
                 *planeObject = nullptr, *extrusion = nullptr;
};

bool Passes(const KAM_GetObject& g, const CRhinoObject* o, ON_COMPONENT_INDEX ci = ON_COMPONENT_INDEX()) {
    const CRhinoObjRef reference(o, ci);
    return g.CustomGeometryFilter(o, reference.Geometry(), ci);
}

TEST_F(HostObjects, TheAttributeBitsSortObjectsByTheirProperties) {
    const ON_COMPONENT_INDEX edge(ON_COMPONENT_INDEX::brep_edge, 0), face(ON_COMPONENT_INDEX::brep_face, 0);
    struct Case {
        const char* what;
        CRhinoObject* HostObjects::*object;
        ON_COMPONENT_INDEX component;
        unsigned int bits;
        bool accepted;
    };
    const Case cases[] = {
        {"open curve, closed asked", &HostObjects::openCurve, {}, 0x4, false},
        {"open curve, open asked", &HostObjects::openCurve, {}, 0x8, true},
        {"closed curve, closed asked", &HostObjects::closedCurve, {}, 0x4, true},
        {"closed curve, open asked", &HostObjects::closedCurve, {}, 0x8, false},
        {"edge, wire only", &HostObjects::box, edge, 0x1, false},
        {"edge, wire or edge", &HostObjects::box, edge, 0x3, true},
        {"untrimmed surface", &HostObjects::dome, {}, 0x1000, true},
        {"plain surface, trimmed asked", &HostObjects::dome, {}, 0x800, false},
        {"surface, sub-surface asked", &HostObjects::dome, {}, 0x2000, false},
        {"single-face brep, untrimmed", &HostObjects::singleFace, {}, 0x1000, true},
        {"single-face brep, trimmed", &HostObjects::singleFace, {}, 0x800, false},
        {"solid polysurface, solid", &HostObjects::box, {}, 0x20000, true},
        {"solid polysurface, open", &HostObjects::box, {}, 0x40000, false},
        {"solid polysurface, manifold", &HostObjects::box, {}, 0x8000, true},
        {"solid polysurface, non-manifold", &HostObjects::box, {}, 0x10000, false},
        {"open polysurface, open", &HostObjects::openBrep, {}, 0x40000, true},
        {"open polysurface, solid", &HostObjects::openBrep, {}, 0x20000, false},
        {"open mesh, open", &HostObjects::mesh, {}, 0x100000, true},
        {"open mesh, closed", &HostObjects::mesh, {}, 0x80000, false},
        {"face of several, sub-surface", &HostObjects::box, face, 0x2000, true},
        {"face of several, top", &HostObjects::box, face, 0x4000, false},
        {"face of a single-face brep, top", &HostObjects::singleFace, face, 0x4000, true},
        {"everything", &HostObjects::box, {}, 0xFFFFFFFFu, true},
        {"nothing asked", &HostObjects::openCurve, {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KAM_GetObject g;
        g.m_attributeBits = c.bits;
        EXPECT_EQ(Passes(g, this->*c.object, c.component), c.accepted);
    }
}

TEST_F(HostObjects, KindFlagsRefuseWhatTheInfoDoesNotTake) {
    KAM_GetObject nurbs;
    nurbs.m_nurbsOnly = true;
    EXPECT_TRUE(Passes(nurbs, openCurve));
    EXPECT_FALSE(Passes(nurbs, polyline));
    EXPECT_FALSE(Passes(nurbs, planeObject));
    EXPECT_TRUE(Passes(nurbs, dome));
    EXPECT_TRUE(Passes(nurbs, trimmed));  // a trimmed face over a NURBS surface
    EXPECT_FALSE(Passes(nurbs, mesh));

    KAM_GetObject single;
    single.m_singleFaceOnly = true;
    EXPECT_FALSE(Passes(single, box));
    EXPECT_TRUE(Passes(single, singleFace));

    KAM_GetObject noPolysurfaces;
    noPolysurfaces.m_acceptPolysurfaces = false;
    EXPECT_FALSE(Passes(noPolysurfaces, box));
    EXPECT_TRUE(Passes(noPolysurfaces, singleFace));

    KAM_GetObject plain;
    EXPECT_FALSE(Passes(plain, extrusion));
    plain.m_acceptExtrusions = true;
    EXPECT_TRUE(Passes(plain, extrusion));
    EXPECT_TRUE(plain.CustomGeometryFilter(nullptr, nullptr, ON_COMPONENT_INDEX()));

    // A taken whole polysurface keeps its faces away; a taken face only itself.
    KAM_GetObject taken;
    taken.m_takenFeatures.Append(KAM_FeatureObj_ptr(Wrap(box)));
    EXPECT_FALSE(Passes(taken, box, ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_face, 1)));
    EXPECT_TRUE(Passes(taken, dome));
    KAM_GetObject takenFace;
    const ON_COMPONENT_INDEX face0(ON_COMPONENT_INDEX::brep_face, 0);
    takenFace.m_takenFeatures.Append(KAM_FeatureObj_ptr(Wrap(box, ON::surface_object, &face0)));
    EXPECT_FALSE(Passes(takenFace, box, face0));
    EXPECT_TRUE(Passes(takenFace, box, ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_face, 1)));
}

TEST(GetObjectFilters, OnlyKnownCodesReachTheHostFilters) {
    KAM_SelectionInfo info;
    info.m_geometryFilter.Append(0x4);
    info.m_geometryFilter.Append(0x10);  // polysurfaces are asked for with 0x200000
    info.m_geometryFilter.Append(0x200000);
    info.m_attributeFilter.Append(0x8);
    info.m_attributeFilter.Append(0x3);  // no such code
    EXPECT_EQ(KAM_GetObject::GeometryFilterOf(info), 0x200004u);
    EXPECT_EQ(KAM_GetObject::AttributeBitsOf(info), 0x8u);
    info.m_allowBlockGeometry = true;
    EXPECT_EQ(KAM_GetObject::GeometryFilterOf(info), 0x201004u);
    const KAM_GetObject g(info);
    EXPECT_TRUE(g.m_allowBlockGeometry);
    EXPECT_EQ(g.m_attributeBits, 0x8u);
}

// Picks from a list; an entry may press keys before it is read.
class PickList : public CRhinoScriptSource {
public:
    struct Entry {
        CRhinoScriptAnswer answer;
        std::function<void()> before;
    };
    std::deque<Entry> entries;
    int read = 0;
    CRhinoScriptAnswer last;  // the answer read last
    bool NextAnswer(CRhinoScriptAnswer& answer) override {
        if (entries.empty()) return false;
        Entry e = entries.front();
        entries.pop_front();
        if (e.before) e.before();
        answer = e.answer;
        last = e.answer;
        ++read;
        return true;
    }
    void Pick(const CRhinoObject* o, std::function<void()> before = {}) {
        Entry e;
        e.answer.pick_object = o;
        e.before = std::move(before);
        entries.push_back(e);
    }
    // A pick of a component (an edge, a face, a block part), or at a world point.
    void PickPart(const CRhinoObject* o, const ON_COMPONENT_INDEX& component) {
        Entry e;
        e.answer.pick_object = o;
        e.answer.pick_component = component;
        entries.push_back(e);
    }
    void PickAt(const CRhinoObject* o, const ON_3dPoint& at) {
        Entry e;
        e.answer.pick_object = o;
        e.answer.pick_has_point = true;
        e.answer.pick_point = at;
        entries.push_back(e);
    }
    void Type(const wchar_t* token, std::function<void()> before = {}) {
        Entry e;
        e.answer.tokens.push_back(token);
        e.before = std::move(before);
        entries.push_back(e);
    }
};

class SelectorPicking : public HostObjects {
protected:
    void SetUp() override {
        HostObjects::SetUp();
        CRhinoGet::SetScriptSource(&source);
        model = KAM_ParFactory::CreateRootParameterList("Run", 1);
        (void)KAM_ParFactory::CreateObjListParameter(model, "Curves", 1);
        (void)KAM_ParFactory::CreateObjListParameter(model, "Others", 1);
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), model));
        selection = KAM_SelectionParameter_ptr(ui->FindChild(KAM_String("Curves"), true));
        others = KAM_SelectionParameter_ptr(ui->FindChild(KAM_String("Others"), true));
        ASSERT_TRUE(selection && others);
        selection->GetSelectionInfo()->AddGeometryFilter(0x4);
        request = KAM_SelectionRequest_ptr::Adopt(new KAM_SelectionRequest);
        request->Add(selection);
        request->Add(others);
        impl = KAM_Ptr<KAM_RhinoSelectorImpl>::Adopt(new KAM_RhinoSelectorImpl);
        impl->SetRequest(request);
        impl->SetCurrentSelectionParameter(selection);
    }
    void TearDown() override {
        WinReleaseAllKeys();
        CRhinoGet::SetScriptSource(nullptr);
        impl.Reset();
        request.Reset();
        selection.Reset();
        others.Reset();
        ui->Invalidate();
        model->Invalidate();
        ui.Reset();
        model.Reset();
        HostObjects::TearDown();
    }
    std::vector<const CRhinoObject*> Held(const KAM_SelectionParameter_ptr& p) const {
        std::vector<const CRhinoObject*> out;
        for (const KAM_FeatureObj_ptr& f : p->GetFeatures()) {
            const KAM_Rhino_Object_ptr w(f);
            out.push_back(w ? w->GetHostObject() : nullptr);
        }
        return out;
    }
    void Hold(const KAM_SelectionParameter_ptr& p, std::initializer_list<CRhinoObject*> objects) {
        p->Clear(false);
        for (CRhinoObject* o : objects) ASSERT_TRUE(p->AddObject(KAM_FeatureObj_ptr(Wrap(o)), false));
    }
    PickList source;
    KAM_ParameterList_ptr model;
    KAM_ParameterListUI_ptr ui;
    KAM_SelectionParameter_ptr selection, others;
    KAM_SelectionRequest_ptr request;
    KAM_Ptr<KAM_RhinoSelectorImpl> impl;
};

TEST_F(SelectorPicking, APickReplacesACompleteSelectionAndShiftAdds) {
    CRhinoObject* third = doc->AddCurveObject(Cubic(5));
    selection->GetSelectionInfo()->m_maximumCount = 0;
    Hold(selection, {openCurve});
    source.Pick(closedCurve);
    source.Type(L"enter");
    impl->RunSelection();
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{closedCurve}));
    EXPECT_FALSE(impl->IsSelectionInProgress());

    source.Pick(third, [] { WinSetKeyDown(VK_SHIFT, true); });
    source.Type(L"enter");
    WinSetKeyDown(VK_SHIFT, true);
    impl->RunSelection();
    WinSetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{closedCurve, third}));
}

TEST_F(SelectorPicking, AMinimumOfThreeWithTwoHeldAsksForOneMore) {
    selection->GetSelectionInfo()->m_minimumCount = 3;
    selection->GetSelectionInfo()->m_maximumCount = 5;
    Hold(selection, {openCurve, closedCurve});
    source.Pick(polyline);
    source.Type(L"enter");
    impl->RunSelection();
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{openCurve, closedCurve, polyline}));
}

TEST_F(SelectorPicking, DistinctSelectionsKeepEachOthersObjectsAndRefusedPicksAskAgain) {
    selection->GetSelectionInfo()->m_distinctFromOthers = true;
    selection->GetSelectionInfo()->m_maximumCount = 1;
    Hold(others, {openCurve});
    source.Pick(openCurve);  // held by the other selection: the filter refuses it, the get stays open
    source.Pick(closedCurve);
    impl->RunSelection();
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{closedCurve}));
    EXPECT_EQ(source.read, 2);
    // Without the flag the same object may be in both.
    selection->GetSelectionInfo()->m_distinctFromOthers = false;
    source.Pick(openCurve);
    impl->RunSelection();
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{openCurve}));
}

TEST_F(SelectorPicking, WithAnExclusionListOnlyItsObjectsAreKeptAway) {
    selection->GetSelectionInfo()->m_distinctFromOthers = true;
    selection->GetSelectionInfo()->m_maximumCount = 1;
    Hold(others, {openCurve});
    // The partner of a pair, outside the run's selections.
    const KAM_SelectionParameter_ptr partner = KAM_SelectionParameter_ptr::Adopt(
        new KAM_SelectionParameter(KAM_EventSubscriber_ptr(), KAM_ObjListParameter_ptr()));
    ASSERT_TRUE(partner->AddObject(KAM_FeatureObj_ptr(Wrap(closedCurve)), false));
    selection->SetExclusionList(KAM_ObjListParameter_ptr(partner));
    source.Pick(closedCurve);  // held by the partner
    source.Pick(openCurve);    // held by the other selection of the run, which the partner stands for
    impl->RunSelection();
    selection->SetExclusionList(KAM_ObjListParameter_ptr());
    partner->Invalidate();
    EXPECT_EQ(source.read, 2);
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{openCurve}));
}

TEST_F(SelectorPicking, APickOfAnotherKindIsRefusedAndTheGetOpensAgain) {
    // 0x10 reaches no host filter (the host passes everything), but the info takes no curves.
    KAM_SelectionInfo& info = *selection->GetSelectionInfo();
    info.m_geometryFilter.SetCount(0);
    info.AddGeometryFilter(0x10);
    info.m_maximumCount = 1;
    source.Pick(openCurve);
    source.Pick(dome);
    impl->RunSelection();
    EXPECT_EQ(source.read, 2);
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{dome}));
}

TEST_F(SelectorPicking, EscapeAfterAPreselectionRestoresTheObjectsHeldBefore) {
    selection->GetSelectionInfo()->m_minimumCount = 2;
    selection->GetSelectionInfo()->m_maximumCount = 0;
    Hold(selection, {openCurve});  // incomplete: preselected, and the get goes on
    source.Type(L"escape", [] { WinSetKeyDown(VK_ESCAPE, true); });
    impl->RunSelection();
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{openCurve}));
    EXPECT_EQ(doc->UnselectAll(), 0);  // the document's selection is cleared again
}

TEST_F(SelectorPicking, WithoutAnAnswerTheGetEndsAndNothingChanges) {
    Hold(selection, {openCurve});
    impl->RunSelection();  // the script has ended: the get is cancelled
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{openCurve}));
    EXPECT_FALSE(impl->IsSelectionInProgress());
    // No current parameter: nothing runs.
    impl->StopSelection(selection);
    source.Pick(closedCurve);
    impl->RunSelection();
    EXPECT_EQ(source.read, 0);
}

TEST_F(SelectorPicking, CreateFeatureRefusesExtrusionsUnlessAccepted) {
    const CRhinoObjRef reference(extrusion);
    EXPECT_FALSE(impl->CreateFeature(extrusion, reference));
    selection->GetSelectionInfo()->m_acceptExtrusions = true;
    EXPECT_TRUE(impl->CreateFeature(extrusion, reference));
    KAM_FeatureList out{10};
    impl->AddPickedObject(openCurve, CRhinoObjRef(openCurve), out, true);
    EXPECT_EQ(out.GetCount(), 1);
}

}  // namespace

namespace {

// The host's handling of "!": the innermost open get is cancelled.
bool CancelRunner(void*, const wchar_t* script, int) {
    return std::wstring(script) == L"!" && CRhinoGet::CancelInnermostGet();
}

TEST_F(SelectorPicking, ACancelFromAHandlerInsideTheGetEndsItWithoutChange) {
    RhinoApp().SetScriptRunner(&CancelRunner, nullptr);
    Hold(selection, {openCurve});
    selection->GetSelectionInfo()->m_maximumCount = 1;
    bool cancelled = false;
    source.Type(L"nonsense", [&] { cancelled = impl->CancelSelection(); });
    source.Pick(polyline);
    impl->RunSelection();
    RhinoApp().SetScriptRunner(nullptr, nullptr);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{openCurve}));
    EXPECT_FALSE(impl->IsSelectionInProgress());
    EXPECT_FALSE(impl->m_running);
}

TEST_F(SelectorPicking, ACancelFromAGetInsideTheSelectorsEndsTheInnerOneAndChangesNothing) {
    RhinoApp().SetScriptRunner(&CancelRunner, nullptr);
    Hold(selection, {openCurve});
    selection->GetSelectionInfo()->m_maximumCount = 1;
    bool cancelled = false;
    CRhinoGet::result inner = CRhinoGet::no_result;
    source.Type(L"nonsense", [&] {
        CRhinoGetOption get;  // a handler's own get, two levels deep
        (void)get.AddCommandOption(ON_wString(L"Go"));
        inner = get.GetOption();
    });
    source.Type(L"Go", [&] { cancelled = impl->CancelSelection(); });
    source.Pick(polyline);
    impl->RunSelection();
    RhinoApp().SetScriptRunner(nullptr, nullptr);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(inner, CRhinoGet::cancel);  // "!" ends the innermost get only
    EXPECT_EQ(source.read, 3);
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{openCurve}));
    EXPECT_FALSE(impl->IsSelectionInProgress());
    EXPECT_EQ(CRhinoGet::OpenGetCount(), 0);
}

}  // namespace

#include "framework/host/rhino_auto_selector.h"
#include "framework/parameters/feature_options.h"

namespace {

// Lines along x: straight pieces meet tangentially end to end.
ON_LineCurve Segment(double x0, double y0, double x1, double y1) {
    return ON_LineCurve(ON_3dPoint(x0, y0, 0), ON_3dPoint(x1, y1, 0));
}

class ChainCompletion : public SelectorPicking {
protected:
    void SetUp() override {
        SelectorPicking::SetUp();
        // Only the chain pieces are curves; the fixture's others move far away in z.
        for (CRhinoObject* o : {openCurve, closedCurve, polyline}) (void)doc->DeleteObject(CRhinoObjRef(o));
        KAM_FeatureOptions::Instance()->SetChainSelection(1);
        selection->SetChainSelection(KAM_SelectionParameter_ptr(), KAM_SelectionParameter::kChainAutoComplete, 1.0, 1.0,
                                     KAM_SelectionParameter::kDefaultChainAngle);
    }
    void TearDown() override {
        KAM_FeatureOptions::Instance()->SetChainSelection(0);
        SelectorPicking::TearDown();
    }
    bool Complete() {
        KAM_RhinoAutoSelector chain;
        chain.SetSelectionParameter(selection);
        chain.m_feedback = false;
        return chain.Run();
    }
};

TEST_F(ChainCompletion, TangentNeighboursJoinAndAKinkedOneDoesNot) {
    CRhinoObject* left = doc->AddCurveObject(Segment(-10, 0, 0, 0));
    CRhinoObject* middle = doc->AddCurveObject(Segment(0, 0, 10, 0));
    CRhinoObject* right = doc->AddCurveObject(Segment(10, 0, 20, 0));
    const double kink = 2.0 * 3.14159265358979323846 / 180.0;
    (void)doc->AddCurveObject(Segment(20, 0, 20 + 10 * std::cos(kink), 10 * std::sin(kink)));
    Hold(selection, {middle});
    EXPECT_TRUE(Complete());
    const std::vector<const CRhinoObject*> held = Held(selection);
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held[0], middle);
    EXPECT_TRUE((held[1] == left && held[2] == right) || (held[1] == right && held[2] == left));
}

TEST_F(ChainCompletion, AReversedNeighbourIsTakenAndTheChainGoesOnFromItsStart) {
    CRhinoObject* seed = doc->AddCurveObject(Segment(0, 0, 10, 0));
    CRhinoObject* reversed = doc->AddCurveObject(Segment(20, 0, 10, 0));
    CRhinoObject* beyond = doc->AddCurveObject(Segment(20, 0, 30, 0));
    Hold(selection, {seed});
    EXPECT_TRUE(Complete());
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{seed, reversed, beyond}));
}

TEST_F(ChainCompletion, AClosedLoopStopsAndAShortSeedShrinksTheTolerances) {
    // A degenerate piece at the seed's end has no direction to continue.
    CRhinoObject* a = doc->AddCurveObject(Segment(0, 0, 10, 0));
    CRhinoObject* dot = doc->AddCurveObject(ON_LineCurve(ON_3dPoint(10, 0, 0), ON_3dPoint(10, 0, 0)));
    Hold(selection, {a});
    if (dot) EXPECT_FALSE(Complete());
    EXPECT_EQ(Held(selection).size(), 1u);

    // Two half circles: the chain closes after one piece although the other half still meets it.
    ON_ArcCurve upper(ON_Arc(ON_Circle(ON_3dPoint(0, 20, 0), 5.0), 3.14159265358979323846));
    ON_ArcCurve lower(upper);
    ON_Xform half;
    half.Rotation(3.14159265358979323846, ON_3dVector(0, 0, 1), ON_3dPoint(0, 20, 0));
    ASSERT_TRUE(lower.Transform(half));
    CRhinoObject* top = doc->AddCurveObject(upper);
    CRhinoObject* bottom = doc->AddCurveObject(lower);
    (void)doc->AddCurveObject(upper);  // a copy of the seed would continue the loop again
    Hold(selection, {top});
    EXPECT_TRUE(Complete());
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{top, bottom}));

    KAM_RhinoAutoSelector shrink;
    shrink.AdjustTolerances(Segment(0, 0, 3, 0));
    EXPECT_DOUBLE_EQ(shrink.m_endTolerance, 0.3);
    EXPECT_DOUBLE_EQ(shrink.m_overlapTolerance, 0.3);
    KAM_RhinoAutoSelector keep;
    keep.AdjustTolerances(Segment(0, 0, 30, 0));
    EXPECT_DOUBLE_EQ(keep.m_endTolerance, 1.0);
}

TEST_F(ChainCompletion, AChainThatWouldReachTheMaximumAddsNothing) {
    CRhinoObject* middle = doc->AddCurveObject(Segment(0, 0, 10, 0));
    (void)doc->AddCurveObject(Segment(-10, 0, 0, 0));
    (void)doc->AddCurveObject(Segment(10, 0, 20, 0));
    selection->GetSelectionInfo()->m_maximumCount = 3;  // 1 + 2 would equal it
    Hold(selection, {middle});
    EXPECT_FALSE(Complete());
    EXPECT_EQ(Held(selection).size(), 1u);
    selection->GetSelectionInfo()->m_maximumCount = 4;
    EXPECT_TRUE(Complete());
    EXPECT_EQ(Held(selection).size(), 3u);
}

TEST_F(ChainCompletion, APickThroughTheSelectorCompletesTheChain) {
    CRhinoObject* middle = doc->AddCurveObject(Segment(0, 0, 10, 0));
    (void)doc->AddCurveObject(Segment(-10, 0, 0, 0));
    (void)doc->AddCurveObject(Segment(10, 0, 20, 0));
    source.Pick(middle);
    source.Type(L"enter");
    impl->RunSelection();
    EXPECT_EQ(Held(selection).size(), 3u);
    EXPECT_EQ(Held(selection)[0], middle);
}

}  // namespace

#include "core/ui_event_handler.h"
#include "document/events/tmp_cmd_results.h"
#include "document/wrappers/host_services.h"
#include "platform/rhino/rhino_view.h"

namespace {

constexpr int kOtherRun = 99;

// Two results of another run cross at the origin; a click there hits both.
class TemporaryResultClicks : public SelectorPicking {
protected:
    void SetUp() override {
        SelectorPicking::SetUp();
        RhinoAddStandardViews(RhinoApp());
        view = RhinoApp().View(0);
        RhinoApp().SetActiveView(view);
        along = KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Segment(-5, 0, 5, 0))));
        across = KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Segment(0, -5, 0, 5))));
        KAM_FeatureList results{10};
        results.Append(along);
        results.Append(across);
        KAM_TmpCmdResults::SetResults(kOtherRun, results);
        request->SetRunId(1);
    }
    void TearDown() override {
        KAM_TmpCmdResults::RemoveResults(kOtherRun);
        along = across = KAM_FeatureObj_ptr();
        RhinoApp().RemoveAllViews();
        SelectorPicking::TearDown();
    }
    // A click at the world point, through the hub as the view input sends it.
    bool Click(const ON_3dPoint& at) {
        const ON_2dPoint client = WorldToScreen(*view, at);
        int x = static_cast<int>(std::lround(client.x)), y = static_cast<int>(std::lround(client.y));
        view->ClientToScreen(x, y);
        KAM_UISelEvent e(KAM_UIEvent::LeftButtonDown, x, y);
        KAM_UIEventHandler_ptr()->Publish(e);
        return e.m_consumed;
    }
    CRhinoView* view = nullptr;
    KAM_FeatureObj_ptr along, across;
};

TEST_F(TemporaryResultClicks, WithoutAMaximumEveryHitIsAddedAndWithOneTheFirstFillsIt) {
    impl->SubscribeUIEvents();
    ASSERT_TRUE(impl->IsFollowingUIEvents());
    EXPECT_TRUE(Click(ON_3dPoint(0, 0, 0)));
    EXPECT_EQ(selection->GetCount(), 2);
    EXPECT_FALSE(Click(ON_3dPoint(40, 40, 0)));  // nothing there: the host gets the click
    EXPECT_EQ(selection->GetCount(), 2);

    selection->Clear(false);
    selection->GetSelectionInfo()->m_maximumCount = 1;
    EXPECT_TRUE(Click(ON_3dPoint(0, 0, 0)));
    ASSERT_EQ(selection->GetCount(), 1);
    EXPECT_TRUE(selection->GetObject(0)->IsSameFeature(*along));
    KAM_Point3d direction;
    EXPECT_TRUE(selection->GetPickDirection(direction));
    impl->UnsubscribeUIEvents();
}

TEST_F(TemporaryResultClicks, CtrlTogglesAndAltLeavesTheClickToTheHost) {
    impl->SubscribeUIEvents();
    selection->GetSelectionInfo()->m_maximumCount = 0;
    EXPECT_TRUE(Click(ON_3dPoint(3, 0, 0)));  // the first result only
    ASSERT_EQ(selection->GetCount(), 1);
    WinSetKeyDown(VK_CONTROL, true);
    EXPECT_TRUE(Click(ON_3dPoint(3, 0, 0)));
    EXPECT_EQ(selection->GetCount(), 0);
    WinSetKeyDown(VK_CONTROL, false);
    WinSetKeyDown(VK_MENU, true);
    EXPECT_FALSE(Click(ON_3dPoint(3, 0, 0)));
    EXPECT_EQ(selection->GetCount(), 0);
    WinSetKeyDown(VK_MENU, false);
    // Results of the selector's own run are not offered.
    impl->UnsubscribeUIEvents();
    request->SetRunId(kOtherRun);
    impl->SubscribeUIEvents();
    EXPECT_FALSE(impl->IsFollowingUIEvents());
    EXPECT_FALSE(impl->PickUnderCursorAt(kOtherRun, 0, 0));
}

}  // namespace

namespace {

TEST_F(ChainCompletion, ContinuationFillsThePartnerFromTheEndNearestThePick) {
    CRhinoObject* seed = doc->AddCurveObject(Segment(0, 0, 10, 0));
    CRhinoObject* before = doc->AddCurveObject(Segment(-10, 0, 0, 0));
    CRhinoObject* after = doc->AddCurveObject(Segment(20, 0, 10, 0));  // reversed
    selection->SetChainSelection(others, 2, 1.0, 1.0, KAM_SelectionParameter::kDefaultChainAngle);
    struct Case {
        double pickX;
        CRhinoObject* expected;  // null: either end
        double joinX;
    };
    for (const Case& c : {Case{9.0, after, 10.0}, Case{1.0, before, 0.0}, Case{5.0, nullptr, 0.0}}) {
        SCOPED_TRACE(c.pickX);
        Hold(selection, {seed});
        others->Clear(false);
        selection->SetPickPoint(KAM_Point3d(c.pickX, 0, 0));
        ASSERT_TRUE(Complete());
        const std::vector<const CRhinoObject*> got = Held(others);
        ASSERT_EQ(got.size(), 1u);
        KAM_Point3d join;
        ASSERT_TRUE(others->GetPickPoint(join));
        if (c.expected) {
            EXPECT_EQ(got[0], c.expected);
            EXPECT_NEAR(join.x, c.joinX, 1e-9);
        } else {
            EXPECT_TRUE(got[0] == before || got[0] == after);
        }
    }
    // A partner that holds something already is left alone.
    Hold(selection, {seed});
    Hold(others, {before});
    EXPECT_FALSE(Complete());
    EXPECT_EQ(Held(others), (std::vector<const CRhinoObject*>{before}));
}

}  // namespace

namespace {

// Unit squares at z = 50, away from the fixture's objects.
CRhinoObject* AddSquare(CRhinoDoc& doc, double x0) {
    ON_SumSurface s;
    if (!s.Create(ON_LineCurve(ON_3dPoint(x0, 0, 50), ON_3dPoint(x0 + 1, 0, 50)),
                  ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 1, 0))))
        return nullptr;
    return doc.AddSurfaceObject(s);
}

ON_3dPoint Middle(const ON_Curve& c) { return c.PointAt(c.Domain().Mid()); }

TEST_F(ChainCompletion, AdjacentEdgeModeFindsTheOtherSurfacesEdge) {
    CRhinoObject* a = AddSquare(*doc, 0.0);
    CRhinoObject* b = AddSquare(*doc, 1.0);
    ASSERT_TRUE(a && b);
    // The edge of a along x = 1.
    KAM_Rhino_Object_ptr seed;
    for (int i = 0; i < 4 && !seed; ++i) {
        const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_edge, i);
        KAM_Rhino_Object_ptr e = Wrap(a, ON::edge_filter, &ci);
        const ON_Curve* c = e ? e->GetONCurve() : nullptr;
        if (c && std::fabs(Middle(*c).x - 1.0) < 1e-9) seed = e;
    }
    ASSERT_TRUE(seed);
    selection->Clear(false);
    ASSERT_TRUE(selection->AddObject(KAM_FeatureObj_ptr(seed), false));
    others->Clear(false);
    selection->SetChainSelection(others, 1, 0.5, 0.5, KAM_SelectionParameter::kDefaultChainAngle);
    ASSERT_TRUE(Complete());
    ASSERT_EQ(others->GetCount(), 1);
    const KAM_Rhino_Object_ptr found(others->GetObject(0));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetHostObject(), b);
    const ON_Curve* c = found->GetONCurve();

    ASSERT_TRUE(c);
    EXPECT_NEAR(Middle(*c).x, 1.0, 1e-9);
    EXPECT_NEAR(Middle(*c).y, 0.5, 1e-9);
    EXPECT_NEAR(Middle(*c).z, 50.0, 1e-9);
}

}  // namespace

namespace {

TEST_F(TemporaryResultClicks, WithALimitObjectsArePickedOneByOneAndASecondPickDropsOne) {
    selection->GetSelectionInfo()->m_maximumCount = 2;
    source.Pick(openCurve);
    source.Pick(openCurve);  // held: dropped again
    source.Pick(closedCurve);
    source.Pick(polyline);
    source.Pick(dome);  // never read: the selection is full
    impl->RunSelection();
    EXPECT_EQ(source.read, 4);
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{closedCurve, polyline}));
    EXPECT_FALSE(impl->IsFollowingUIEvents());
    EXPECT_FALSE(impl->IsSelectionInProgress());
}

}  // namespace

#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_pick.h"

namespace {

// Picks in the standard views: the pick ray of a get goes into the parameter.
class PickRays : public SelectorPicking {
protected:
    void SetUp() override {
        SelectorPicking::SetUp();
        RhinoAddStandardViews(RhinoApp());
        KAM_SelectionInfo& info = *selection->GetSelectionInfo();
        for (int code : {1, 8, 16, 32, 0x200000}) info.AddGeometryFilter(code);
        info.m_maximumCount = 1;
    }
    void TearDown() override {
        RhinoApp().RemoveAllViews();
        SelectorPicking::TearDown();
    }
};

TEST_F(PickRays, APickRecordsTheLineOfSightAndWhereItFirstMeetsThePickedObject) {
    struct Case {
        const char* what;
        CRhinoObject* PickRays::*object;
        ON_3dPoint at;
        bool onObject;  // the point lies on the object, else only on the line of sight
    };
    const Case cases[] = {
        {"surface", &PickRays::dome, ON_3dPoint(1.5, 1.2, 2.0), true},
        {"polysurface picked on its far side", &PickRays::box, ON_3dPoint(0.3, 0.4, 0.0), true},
        {"mesh", &PickRays::mesh, ON_3dPoint(1.2, 0.7, 1.0), true},
        {"curve: its pick point", &PickRays::openCurve, ON_3dPoint(1.5, 0.2, 0.0), true},
    };
    for (int v : {0, 3}) {
        CRhinoView* view = RhinoApp().View(v);
        RhinoApp().SetActiveView(view);
        const ON_Viewport& vp = view->ActiveViewport().VP();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (v == 0 ? " in Top" : " in Perspective"));
            CRhinoObject* object = this->*c.object;
            selection->Clear(false);
            source.PickAt(object, c.at);
            impl->RunSelection();
            ASSERT_EQ(Held(selection), (std::vector<const CRhinoObject*>{object}));
            KAM_Point3d d, p;
            ASSERT_TRUE(selection->GetPickDirection(d));
            ASSERT_TRUE(selection->GetPickPoint(p));
            const ON_3dPoint point(p.x, p.y, p.z);
            const ON_3dVector direction(d.x, d.y, d.z);
            EXPECT_NEAR(direction.Length(), 1.0, 1e-12);
            // The direction looks into the view: the camera's, or from the eye through the point.
            ON_3dVector sight = vp.CameraDirection();
            if (v == 3) sight = point - vp.CameraLocation();
            ASSERT_TRUE(sight.Unitize());
            EXPECT_NEAR((direction - sight).Length(), 0.0, 1e-6);
            // Where the pick was made, seen from the eye: the same window point.
            const ON_2dPoint seen = WorldToScreen(*view, point);
            ON_3dPoint selected;  // where the host put the pick on the object
            const CRhinoObjRef picked = RhinoPickReference(source.last, view, &selected);
            ON_2dPoint window;
            ASSERT_TRUE(picked.SelectionScreenPoint(window));
            EXPECT_NEAR(seen.x, window.x, 1e-6);
            EXPECT_NEAR(seen.y, window.y, 1e-6);
            ON_3dPoint closest;
            double t[2];
            ASSERT_TRUE(RhinoClosestPoint(*object->Geometry(), point, closest, t));
            EXPECT_LT(closest.DistanceTo(point), 1e-4);
            // Not beyond the picked place along the line: what is nearer the eye hides it.
            EXPECT_LE((point - selected) * direction, 1e-6);
        }
    }
    // From the top, the box's top cap hides the point picked on its bottom.
    RhinoApp().SetActiveView(RhinoApp().View(0));
    selection->Clear(false);
    source.PickAt(box, ON_3dPoint(0.3, 0.4, 0.0));
    impl->RunSelection();
    KAM_Point3d p;
    ASSERT_TRUE(selection->GetPickPoint(p));
    EXPECT_NEAR(p.x, 0.3, 1e-6);
    EXPECT_NEAR(p.y, 0.4, 1e-6);
    EXPECT_NEAR(p.z, 3.0, 1e-6);
}

TEST_F(PickRays, WithoutAPointOnTheObjectThePickPointLiesOnTheLineOfSight) {
    CRhinoView* view = RhinoApp().View(3);
    RhinoApp().SetActiveView(view);
    source.Pick(openCurve);  // no point: the curve's box centre, not on the curve
    impl->RunSelection();
    KAM_Point3d d, p;
    ASSERT_TRUE(selection->GetPickDirection(d));
    ASSERT_TRUE(selection->GetPickPoint(p));
    ON_3dVector toPoint = ON_3dPoint(p.x, p.y, p.z) - view->ActiveViewport().VP().CameraLocation();
    ASSERT_TRUE(toPoint.Unitize());
    EXPECT_NEAR((toPoint - ON_3dVector(d.x, d.y, d.z)).Length(), 0.0, 1e-6);

    // Preselection gives no view: nothing is recorded.
    selection->GetSelectionInfo()->m_minimumCount = 2;
    selection->GetSelectionInfo()->m_maximumCount = 0;
    Hold(selection, {openCurve});
    selection->ClearPick();
    source.Type(L"enter");
    impl->RunSelection();
    EXPECT_FALSE(selection->GetPickDirection(d));
}

TEST_F(PickRays, OneByOnePicksRecordTheRayToo) {
    ON_LineCurve line(ON_3dPoint(-5, 0, 0), ON_3dPoint(5, 0, 0));
    KAM_FeatureList results{10};
    results.Append(KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(line))));
    KAM_TmpCmdResults::SetResults(kOtherRun, results);
    request->SetRunId(1);
    RhinoApp().SetActiveView(RhinoApp().View(0));
    selection->GetSelectionInfo()->m_maximumCount = 1;
    source.PickAt(openCurve, ON_3dPoint(1.5, 0.2, 0.0));
    impl->RunSelection();
    KAM_TmpCmdResults::RemoveResults(kOtherRun);
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{openCurve}));
    KAM_Point3d d, p;
    ASSERT_TRUE(selection->GetPickDirection(d));
    EXPECT_NEAR(d.z, -1.0, 1e-12);
    ASSERT_TRUE(selection->GetPickPoint(p));
    ON_3dPoint closest;
    double t[2];
    ASSERT_TRUE(RhinoClosestPoint(*openCurve->Geometry(), ON_3dPoint(p.x, p.y, p.z), closest, t));
    EXPECT_LT(closest.DistanceTo(ON_3dPoint(p.x, p.y, p.z)), 1e-6);
}

}  // namespace

namespace {

// A square surface result of another run, away from the two crossing curves.
class SurfaceResultClicks : public TemporaryResultClicks {
protected:
    void SetUp() override {
        TemporaryResultClicks::SetUp();
        ON_SumSurface s;
        ASSERT_TRUE(s.Create(ON_LineCurve(ON_3dPoint(10, 10, 0), ON_3dPoint(14, 10, 0)),
                             ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 4, 0))));
        squareObject = doc->AddSurfaceObject(s);
        square = KAM_FeatureObj_ptr(Wrap(squareObject));
        ASSERT_TRUE(square);
        ASSERT_EQ(square->GetFeatureKind(), KAM_FeatureObj::kFeatureSurface);
        KAM_FeatureList results{10};
        results.Append(along);
        results.Append(across);
        results.Append(square);
        KAM_TmpCmdResults::SetResults(kOtherRun, results);
        KAM_SelectionInfo& info = *selection->GetSelectionInfo();
        info.m_geometryFilter.SetCount(0);
        info.m_maximumCount = 0;
        impl->SubscribeUIEvents();
    }
    void TearDown() override {
        impl->UnsubscribeUIEvents();
        square = KAM_FeatureObj_ptr();
        TemporaryResultClicks::TearDown();
    }
    CRhinoObject* squareObject = nullptr;
    KAM_FeatureObj_ptr square;
};

TEST_F(SurfaceResultClicks, ASurfaceIsHitWhereTheLineMeetsIt) {
    selection->GetSelectionInfo()->AddGeometryFilter(8);
    selection->GetSelectionInfo()->AddGeometryFilter(4);
    EXPECT_TRUE(Click(ON_3dPoint(12.5, 11.5, 0)));
    ASSERT_EQ(selection->GetCount(), 1);
    EXPECT_TRUE(selection->GetObject(0)->IsSameFeature(*square));  // the surface, not an edge
    KAM_Point3d p;
    ASSERT_TRUE(selection->GetPickPoint(p));
    const double pixel = GetActiveViewPixelSize(1, nullptr);
    EXPECT_NEAR(p.x, 12.5, pixel);
    EXPECT_NEAR(p.y, 11.5, pixel);
    EXPECT_NEAR(p.z, 0.0, 1e-6);
    EXPECT_FALSE(Click(ON_3dPoint(15, 11.5, 0)));  // beside it
}

TEST_F(SurfaceResultClicks, WhenOnlyCurvesAreTakenTheEdgeUnderTheCursorIs) {
    selection->GetSelectionInfo()->AddGeometryFilter(4);
    EXPECT_FALSE(Click(ON_3dPoint(12, 12, 0)));  // inside: no edge near
    EXPECT_EQ(selection->GetCount(), 0);
    const double pixel = GetActiveViewPixelSize(1, nullptr);
    const ON_3dPoint nearRight(14 + 0.5 * pixel, 11, 0);
    EXPECT_TRUE(Click(nearRight));
    ASSERT_EQ(selection->GetCount(), 1);
    const KAM_Rhino_Object_ptr edge(selection->GetObject(0));
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->GetFeatureKind(), KAM_FeatureObj::kFeatureEdge);
    EXPECT_EQ(edge->GetHostObject(), squareObject);
    const ON_Curve* curve = edge->GetONCurve();
    ASSERT_TRUE(curve);
    double t = 0.0;
    ASSERT_TRUE(curve->GetClosestPoint(nearRight, &t));
    EXPECT_LT(curve->PointAt(t).DistanceTo(nearRight), 2 * pixel);
    // Both ends of the edge lie on x = 14: the right side.
    EXPECT_NEAR(curve->PointAtStart().x, 14.0, 1e-9);
    EXPECT_NEAR(curve->PointAtEnd().x, 14.0, 1e-9);
    KAM_Point3d p;
    ASSERT_TRUE(selection->GetPickPoint(p));
    EXPECT_NEAR(p.x, 14.0, 1e-6);
    // Surfaces without curves: the edge is no hit.
    selection->Clear(false);
    selection->GetSelectionInfo()->m_geometryFilter.SetCount(0);
    selection->GetSelectionInfo()->AddGeometryFilter(32);
    EXPECT_FALSE(Click(nearRight));
}

}  // namespace

namespace {

// A block of two curves placed 10 units up, picked whole or by its parts.
class BlockPicking : public SelectorPicking {
protected:
    void SetUp() override {
        SelectorPicking::SetUp();
        parts.Append(&cubic);
        parts.Append(&segment);
        block = doc->AddInstanceObject(parts, ON_Xform::Translation(ON_3dVector(0, 0, 10)));
        ASSERT_TRUE(block);
    }
    const ON_Curve* PartCurve(const KAM_FeatureObj_ptr& f, int part) {
        const KAM_Rhino_Object_ptr w(f);
        if (!w || w->GetHostObject() != block) return nullptr;
        const ON_COMPONENT_INDEX ci = w->GetStoredComponentIndex();
        if (ci.m_type != ON_COMPONENT_INDEX::idef_part || ci.m_index != part) return nullptr;
        return w->GetONCurve();
    }
    ON_NurbsCurve cubic = Cubic();
    ON_LineCurve segment{ON_3dPoint(0, 0, 0), ON_3dPoint(0, 5, 0)};
    ON_SimpleArray<const ON_Geometry*> parts;
    CRhinoInstanceObject* block = nullptr;
};

TEST_F(BlockPicking, BlockGeometryIsRefusedUnlessAllowed) {
    const CRhinoObject* part = block->SubObject(0);
    ASSERT_TRUE(part && part->IsInstanceDefinitionGeometry());
    EXPECT_FALSE(block->IsInstanceDefinitionGeometry());
    EXPECT_FALSE(openCurve->IsInstanceDefinitionGeometry());

    selection->GetSelectionInfo()->m_maximumCount = 1;
    source.Pick(block);  // not an instance reference the filter asks for
    source.PickPart(block, ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::idef_part, 0));  // definition geometry
    source.Pick(openCurve);
    impl->RunSelection();
    EXPECT_EQ(source.read, 3);
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{openCurve}));

    selection->GetSelectionInfo()->m_allowBlockGeometry = true;
    source.PickPart(block, ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::idef_part, 1));
    impl->RunSelection();
    ASSERT_EQ(selection->GetCount(), 1);
    const ON_Curve* curve = PartCurve(selection->GetObject(0), 1);
    ASSERT_TRUE(curve);
    EXPECT_NEAR(curve->PointAtStart().DistanceTo(ON_3dPoint(0, 0, 10)), 0.0, 1e-12);
    EXPECT_NEAR(curve->PointAtEnd().DistanceTo(ON_3dPoint(0, 5, 10)), 0.0, 1e-12);
}

TEST_F(BlockPicking, APartIsFilteredAsTheWholeObjectItIs) {
    const CRhinoObject* cubicPart = block->SubObject(0);
    const CRhinoObject* linePart = block->SubObject(1);
    const ON_COMPONENT_INDEX first(ON_COMPONENT_INDEX::idef_part, 0), second(ON_COMPONENT_INDEX::idef_part, 1);
    KAM_GetObject nurbs;
    nurbs.m_allowBlockGeometry = true;
    nurbs.m_nurbsOnly = true;
    EXPECT_TRUE(nurbs.CustomGeometryFilter(cubicPart, cubicPart->Geometry(), first));
    EXPECT_FALSE(nurbs.CustomGeometryFilter(linePart, linePart->Geometry(), second));
    KAM_GetObject closed;
    closed.m_allowBlockGeometry = true;
    closed.m_attributeBits = 0x4;
    EXPECT_FALSE(closed.CustomGeometryFilter(cubicPart, cubicPart->Geometry(), first));
    closed.m_attributeBits = 0x8;
    EXPECT_TRUE(closed.CustomGeometryFilter(cubicPart, cubicPart->Geometry(), first));
}

TEST_F(BlockPicking, AnInstancePickedWithoutALimitBecomesItsParts) {
    selection->GetSelectionInfo()->m_allowBlockGeometry = true;
    selection->GetSelectionInfo()->m_maximumCount = 0;
    source.Pick(block);
    source.Type(L"enter");
    impl->RunSelection();
    ASSERT_EQ(selection->GetCount(), 2);
    const ON_Curve* first = PartCurve(selection->GetObject(0), 0);
    const ON_Curve* second = PartCurve(selection->GetObject(1), 1);
    ASSERT_TRUE(first && second);
    // The parts in place: the definition's curves moved by the instance's transform.
    for (double t : {0.0, 0.3, 0.8}) {
        const ON_3dPoint expected = cubic.PointAt(cubic.Domain().ParameterAt(t)) + ON_3dVector(0, 0, 10);
        EXPECT_NEAR(first->PointAt(first->Domain().ParameterAt(t)).DistanceTo(expected), 0.0, 1e-9);
    }
    EXPECT_NEAR(second->PointAtEnd().DistanceTo(ON_3dPoint(0, 5, 10)), 0.0, 1e-12);
}

}  // namespace

namespace {

TEST_F(ChainCompletion, TinyTolerancesJoinOnlyExactJoints) {
    CRhinoObject* seed = doc->AddCurveObject(Segment(0, 0, 10, 0));
    CRhinoObject* exact = doc->AddCurveObject(Segment(10, 0, 20, 0));
    (void)doc->AddCurveObject(Segment(-10, 0, -1e-6, 0));  // a millionth short of the seed
    (void)doc->AddCurveObject(Segment(20, 0, 30, 1e-6));   // a tenth of a microradian off
    selection->SetChainSelection(KAM_SelectionParameter_ptr(), KAM_SelectionParameter::kChainAutoComplete, 1e-9, 1e-9,
                                 1e-9);
    Hold(selection, {seed});
    EXPECT_TRUE(Complete());
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{seed, exact}));
}

TEST_F(ChainCompletion, AnEmptyDocumentOffersNothing) {
    CRhinoObject* seed = doc->AddCurveObject(Segment(0, 0, 10, 0));
    {
        CRhinoObjectIterator it(*doc, CRhinoObjectIterator::undeleted_objects);
        std::vector<CRhinoObject*> all;
        for (CRhinoObject* o = it.First(); o; o = it.Next())
            if (o != seed) all.push_back(o);
        for (CRhinoObject* o : all) (void)doc->DeleteObject(CRhinoObjRef(o));
    }
    Hold(selection, {seed});  // the only object left
    EXPECT_FALSE(Complete());
    EXPECT_EQ(selection->GetCount(), 1);
    others->Clear(false);
    selection->SetChainSelection(others, 2, 1.0, 1.0, KAM_SelectionParameter::kDefaultChainAngle);
    EXPECT_FALSE(Complete());
    EXPECT_EQ(others->GetCount(), 0);

    selection->GetSelectionInfo()->m_maximumCount = 0;
    EXPECT_FALSE(impl->CanPickTemporaryResults(0));
    EXPECT_FALSE(impl->PickUnderCursorAt(1, 10, 10));
    source.Type(L"enter");
    impl->RunSelection();
    EXPECT_EQ(source.read, 1);
    EXPECT_EQ(selection->GetCount(), 1);
    EXPECT_FALSE(impl->IsSelectionInProgress());
}

}  // namespace

namespace {

TEST_F(ChainCompletion, TheChainRunsOnAlongEdgesOfSurfacesAndPolysurfaces) {
    CRhinoObject* seed = doc->AddCurveObject(ON_LineCurve(ON_3dPoint(-5, 0, 50), ON_3dPoint(0, 0, 50)));
    CRhinoObject* a = AddSquare(*doc, 0.0);
    CRhinoObject* b = AddSquare(*doc, 1.0);
    ON_SumSurface third;
    ASSERT_TRUE(third.Create(ON_LineCurve(ON_3dPoint(2, 0, 50), ON_3dPoint(3, 0, 50)),
                             ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 1, 0))));
    std::unique_ptr<ON_Brep> face(ON_BrepFromSurface(third, nullptr));
    ASSERT_TRUE(face);
    CRhinoObject* c = doc->AddBrepObject(*face);
    (void)AddSquare(*doc, 40.0);  // far from both ends
    ASSERT_TRUE(seed && a && b && c);
    Hold(selection, {seed});
    EXPECT_TRUE(Complete());
    EXPECT_EQ(Held(selection), (std::vector<const CRhinoObject*>{seed, a, b, c}));
    for (int i = 1; i < selection->GetCount(); ++i) {
        const KAM_Rhino_Object_ptr edge(selection->GetObject(i));
        ASSERT_TRUE(edge);
        const ON_Curve* curve = edge->GetONCurve();
        ASSERT_TRUE(curve);
        // Along y = 0 at z = 50, from x = i - 1 to i in either direction.
        for (const ON_3dPoint& p : {curve->PointAtStart(), curve->PointAtEnd()}) {
            EXPECT_NEAR(p.y, 0.0, 1e-9);
            EXPECT_NEAR(p.z, 50.0, 1e-9);
        }
        EXPECT_NEAR(std::fmin(curve->PointAtStart().x, curve->PointAtEnd().x), i - 1.0, 1e-9);
        EXPECT_NEAR(std::fmax(curve->PointAtStart().x, curve->PointAtEnd().x), double(i), 1e-9);
    }
}

}  // namespace
