// The options dock bar's page over the real singletons and settings store: the rows a fresh file
// shows, each switch written at once and announced only when it changes the singleton, the eight
// display rows' indices, the projection base's and the selection's enable states, reloads, the
// full-screen rule, the page's end, the scale row and the list wrappers' own rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Rhino_ModelingPlugIn/options_dock_bar.h"
#include "core/event_classes.h"
#include "core/rhino_settings_impl.h"
#include "core/settings.h"
#include "display/displayables/display_options.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/feature_options.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/projection_base.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/support/temp_folder.h"

void KamRegisterModuleResources(AFX_MODULE_STATE& state) { KAM_RegisterOptionsBarResources(state); }

namespace {

// Counts the display events the options publish, by change kind.
class DisplayProbe : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(DisplayProbe, "KAM_EventSubscriber")

public:
    std::vector<int> kinds;
    static void On(KAM_EventSubscriber* s, KAM_Event* e, KAM_EventSubscriber_ptr&, int) {
        const auto* d = KAM_KindCast<KAM_DisplayEvent>(e);
        ASSERT_TRUE(d->m_allChanged && !d->m_objectChanged && !d->m_value && d->m_objectName.GetLength() == 0);
        static_cast<DisplayProbe*>(s)->kinds.push_back(d->m_changeKind);
    }
    std::vector<int> Take() {
        std::vector<int> out;
        out.swap(kinds);
        return out;
    }
};

class FullScreen : public CRhinoTestCommand {
public:
    explicit FullScreen(const wchar_t* name) : m_name(name) {}
    ON_UUID CommandUUID() const override { return ON_nil_uuid; }
    const wchar_t* EnglishCommandName() override { return m_name; }

private:
    const wchar_t* m_name;
};

ON_NurbsSurface Plane(double z) {
    ON_NurbsSurface s(3, false, 2, 2, 2, 2);
    (void)s.MakeClampedUniformKnotVector(0, 1.0);
    (void)s.MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)s.SetCV(i, j, ON_3dPoint(i, j, z));
    return s;
}

class OptionsBar : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        CreateSettingsStore();
        probe = KAM_Ptr<DisplayProbe>::Adopt(new DisplayProbe);
        KAM_PlyraDisplayOptions::Instance()->Subscribe(probe.Get(), KAM_DisplayEvent(), &DisplayProbe::On);
    }
    void TearDown() override {
        RhinoDestroyAllDockBars();
        KAM_PlyraDisplayOptions::DeleteInstance();
        KAM_FeatureOptions::ReleaseInstance();
        KAM_GlobalProjectionBase::ReleaseInstance();
        KAM_Settings::DeleteInstance();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
        unsetenv(KAM_PlyraDisplayOptions::kScaleVariable);
    }
    // The bar as the shell registers it, then shown as TQPlyraOptions shows it.
    KAM_Plyra_DialogOptions& Show() {
        CRhinoUiDockBar* bar = RhinoUiDockBarManager().CreateRhinoDockBar(
            RUNTIME_CLASS(KAM_Plyra_DockBarOptions), ON_nil_uuid, false, AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_ANY, nullptr,
            KAM_kPlyraOptionsBarStyle);
        EXPECT_NE(bar, nullptr);
        EXPECT_FALSE(RhinoUiDockBarManager().IsDockBarVisible(KAM_PlyraOptionsBarId()));
        EXPECT_EQ(command.RunCommand(CRhinoCommandContext(doc, CRhinoCommandContext::script_ui)),
                  CRhinoCommand::success);
        EXPECT_TRUE(RhinoUiDockBarManager().IsDockBarVisible(KAM_PlyraOptionsBarId()));
        return *dynamic_cast<KAM_Plyra_DialogOptions*>(bar->ClientWnd());
    }
    static CRhinoUiOptionsListCtrlItem* Row(KAM_Plyra_DialogOptions& page, const wchar_t* label, int nth = 1) {
        for (int i = 0; i < page.List().GetItemCount(); ++i)
            if (page.List().GetItem(i)->RowLabel() == label && --nth == 0) return page.List().GetItem(i);
        ADD_FAILURE() << "no row";
        return nullptr;
    }
    static int Index(KAM_Plyra_DialogOptions& page, const wchar_t* label, int nth = 1) {
        return Row(page, label, nth)->Index();
    }
    static int Checked(KAM_Plyra_DialogOptions& page, const wchar_t* label, int nth = 1) {
        return static_cast<CRhinoUiOptionsListCtrlCheckBox*>(Row(page, label, nth))->GetCheck();
    }
    static std::string Stored(const wchar_t* key) {
        KAM_WString out;
        (void)KAM_Settings::GetRhinoStore()->Read(key, L"(none)", L"settings", out, KAM_kOptionsFile);
        std::string s;
        for (const wchar_t* c = out.c_str(); c && *c; ++c) s += static_cast<char>(*c);
        return s;
    }
    KAM_FeatureList Surfaces(int n) {
        KAM_FeatureList list(10);
        for (int i = 0; i < n; ++i) {
            KAM_FeatureObj_ptr f;
            f = CreateRhinoObjectWrapper(doc->AddSurfaceObject(Plane(i)), nullptr, nullptr, 0, nullptr, false);
            list.Append(f);
        }
        return list;
    }

    KAM_TestFolder folder;
    CRhinoDoc* doc = nullptr;
    KAM_Ptr<DisplayProbe> probe;
    CCommandKAMPlyraOptions command;
};

TEST_F(OptionsBar, AFreshFileShowsTheDefaultsAndLoadingAnnouncesNothing) {
    KAM_Plyra_DialogOptions& page = Show();
    ASSERT_EQ(page.List().GetItemCount(), 17);
    struct Case {
        const wchar_t* label;
        int nth, checked;
    };
    for (const Case& c : std::vector<Case>{{L"Shading", 1, 1},
                                           {L"Transparent", 1, 1},
                                           {L"Control Points", 1, 1},
                                           {L"Visible Through Shading", 1, 0},
                                           {L"Spans", 1, 0},
                                           {L"U/V", 1, 0},
                                           {L"Control Points", 2, 1},
                                           {L"Spans", 2, 0},
                                           {L"Chain Selection", 1, 0},
                                           {L"Select Results", 1, 1},
                                           {L"Active", 1, 1},
                                           {L"Display", 1, 1}})
        EXPECT_EQ(Checked(page, c.label, c.nth), c.checked) << std::string(c.label, c.label + wcslen(c.label));
    const KAM_PlyraDisplayOptions_ptr display = KAM_PlyraDisplayOptions::Instance();
    EXPECT_TRUE(display->m_loaded);
    const int expected[KAM_OptCount] = {1, 1, 0, 0, 1, 0, 0, 1};
    for (int i = 0; i < KAM_OptCount; ++i) EXPECT_EQ(display->m_options[i], expected[i]) << i;
    EXPECT_TRUE(KAM_FeatureOptions::Instance()->GetLoaded());
    EXPECT_EQ(KAM_FeatureOptions::Instance()->GetSelectResults(), 1);
    EXPECT_TRUE(probe->Take().empty());
    // An empty base: Active and Display greyed, Select free.
    EXPECT_FALSE(Row(page, L"Active")->Enabled());
    EXPECT_FALSE(Row(page, L"Display")->Enabled());
    EXPECT_TRUE(Row(page, L"Select")->Enabled());
    // The command on a shown bar changes nothing and succeeds.
    EXPECT_EQ(command.RunCommand(CRhinoCommandContext(doc, CRhinoCommandContext::script_ui)), CRhinoCommand::success);
    EXPECT_TRUE(RhinoUiDockBarManager().IsDockBarVisible(KAM_PlyraOptionsBarId()));
}

TEST_F(OptionsBar, EachDisplayRowWritesItsKeyAndAnnouncesItsIndexOncePerChange) {
    KAM_Plyra_DialogOptions& page = Show();
    struct Case {
        const wchar_t* label;
        int nth;
        const wchar_t* key;
        int index;
    };
    const std::vector<Case> cases = {
        {L"Shading", 1, L"UseShading", 0},
        {L"Control Points", 1, L"SurfaceControlPoints", 1},
        {L"Spans", 1, L"SurfaceSegments", 2},
        {L"U/V", 1, L"SurfaceShowUV", 3},
        {L"Control Points", 2, L"CurveControlPoints", 4},
        {L"Spans", 2, L"CurveSegments", 5},
        {L"Visible Through Shading", 1, L"ShineThrough", 6},
        {L"Transparent", 1, L"ShadingTransparent", 7},
    };
    const KAM_PlyraDisplayOptions_ptr display = KAM_PlyraDisplayOptions::Instance();
    for (const Case& c : cases) {
        const int before = display->m_options[c.index];
        ASSERT_TRUE(page.List().ToggleCheck(Index(page, c.label, c.nth)));
        EXPECT_EQ(display->m_options[c.index], 1 - before) << c.index;
        EXPECT_EQ(Stored(c.key), before ? "0" : "1") << c.index;
        ASSERT_TRUE(page.List().ToggleCheck(Index(page, c.label, c.nth)));
        EXPECT_EQ(Stored(c.key), before ? "1" : "0") << c.index;
        EXPECT_EQ(probe->Take(), (std::vector<int>{c.index, c.index}));
    }
    // A switch the singleton holds already (set behind the page's back) is written and not announced.
    display->m_options[KAM_OptCurveSegments] = 1;
    ASSERT_TRUE(page.List().ToggleCheck(Index(page, L"Spans", 2)));
    EXPECT_EQ(Stored(L"CurveSegments"), "1");
    EXPECT_TRUE(probe->Take().empty());
    // The selection switches reach the feature options, unannounced.
    ASSERT_TRUE(page.List().ToggleCheck(Index(page, L"Chain Selection")));
    ASSERT_TRUE(page.List().ToggleCheck(Index(page, L"Select Results")));
    EXPECT_EQ(KAM_FeatureOptions::Instance()->GetChainSelection(), 1);
    EXPECT_EQ(KAM_FeatureOptions::Instance()->GetSelectResults(), 0);
    EXPECT_EQ(Stored(L"ChainSelection"), "1");
    EXPECT_EQ(Stored(L"SelectResults"), "0");
    EXPECT_TRUE(probe->Take().empty());
}

TEST_F(OptionsBar, StoredSwitchesReloadOnShowAndOnADocumentOpenedAndBadValuesTakeDefaults) {
    KAM_RhinoSettingsImpl& store = *KAM_Settings::GetRhinoStore();
    (void)store.Write(L"0", L"UseShading", L"settings", KAM_kOptionsFile);
    (void)store.Write(L"yes", L"CurveSegments", L"settings", KAM_kOptionsFile);  // not a switch: the default
    (void)store.Write(L"1", L"ChainSelection", L"settings", KAM_kOptionsFile);
    KAM_Plyra_DialogOptions& page = Show();
    EXPECT_EQ(Checked(page, L"Shading"), 0);
    EXPECT_EQ(Checked(page, L"Spans", 2), 0);
    EXPECT_EQ(Checked(page, L"Chain Selection"), 1);
    EXPECT_EQ(KAM_PlyraDisplayOptions::Instance()->m_options[0], 0);
    // Another writer changes the file: a document opened reloads it, and so does showing the bar again.
    (void)store.Write(L"1", L"UseShading", L"settings", KAM_kOptionsFile);
    page.OnEndOpenDocument(*doc, L"x.k3dm", false, false);
    EXPECT_EQ(Checked(page, L"Shading"), 1);
    (void)store.Write(L"1", L"SurfaceShowUV", L"settings", KAM_kOptionsFile);
    ASSERT_TRUE(RhinoUiDockBarManager().ShowDockBar(KAM_PlyraOptionsBarId(), false, false));
    EXPECT_EQ(Checked(page, L"U/V"), 0);  // hiding reads nothing
    ASSERT_TRUE(RhinoUiDockBarManager().ShowDockBar(KAM_PlyraOptionsBarId(), true, false));
    EXPECT_EQ(Checked(page, L"U/V"), 1);
    EXPECT_EQ(KAM_PlyraDisplayOptions::Instance()->m_options[KAM_OptSurfaceShowUV], 1);
    EXPECT_TRUE(probe->Take().empty());
}

TEST_F(OptionsBar, ProjectionBaseAndSelectionDriveTheEnableStates) {
    (void)KAM_Settings::GetRhinoStore()->Write(L"0", KAM_kProjectionBaseActiveKey, L"settings", KAM_kOptionsFile);
    KAM_Plyra_DialogOptions& page = Show();
    const KAM_GlobalProjectionBase_ptr base = KAM_GlobalProjectionBase::Instance();
    EXPECT_FALSE(base->GetActive());
    EXPECT_EQ(Checked(page, L"Active"), 0);
    // The user's choice of base objects turns Active on by itself and stores it.
    base->SetBaseObjects(Surfaces(2), KAM_GlobalProjectionBaseEvent::kSetFromDialog);
    EXPECT_TRUE(base->GetActive());
    EXPECT_EQ(Checked(page, L"Active"), 1);
    EXPECT_EQ(Stored(KAM_kProjectionBaseActiveKey), "1");
    EXPECT_TRUE(Row(page, L"Active")->Enabled());
    EXPECT_TRUE(Row(page, L"Display")->Enabled());
    // Display unchecked by the user reaches the base.
    ASSERT_TRUE(page.List().ToggleCheck(Index(page, L"Display")));
    EXPECT_FALSE(base->GetDisplay());
    EXPECT_EQ(Stored(KAM_kProjectionBaseDisplayKey), "0");

    // A follower list greys Select; letting it go frees it.
    KAM_ObjListParameter_ptr follower =
        KAM_ParFactory::CreateObjListParameter(KAM_ParameterList_ptr(), KAM_String("follower"), 1);
    KAM_ParameterBase_ptr asBase(follower.Get());
    EXPECT_TRUE(base->RegisterList(asBase));
    EXPECT_FALSE(Row(page, L"Select")->Enabled());
    EXPECT_FALSE(page.List().PressButton(Index(page, L"Select")));
    base->UnregisterList(asBase);
    EXPECT_TRUE(Row(page, L"Select")->Enabled());
    EXPECT_TRUE(page.List().PressButton(Index(page, L"Select")));  // kind 2

    // A selection step that forbids chains greys Chain Selection until the selection ends.
    KAM_SelectionEvent step;
    step.m_kind = 3;
    step.m_flag = false;
    KAM_ModelEventHandler::Instance()->Publish(step);
    EXPECT_FALSE(Row(page, L"Chain Selection")->Enabled());
    step.m_flag = true;
    KAM_ModelEventHandler::Instance()->Publish(step);
    EXPECT_TRUE(Row(page, L"Chain Selection")->Enabled());
    step.m_flag = false;
    KAM_ModelEventHandler::Instance()->Publish(step);
    KAM_SelectionEvent end;
    end.m_kind = 4;
    KAM_ModelEventHandler::Instance()->Publish(end);
    EXPECT_TRUE(Row(page, L"Chain Selection")->Enabled());
}

TEST_F(OptionsBar, FullScreenHidesAVisibleBarAndThePagesEndStopsItsHandler) {
    KAM_Plyra_DialogOptions& page = Show();
    const CRhinoCommandContext context(doc, CRhinoCommandContext::script_ui);
    FullScreen other(L"Zoom"), full(L"fullscreen");
    page.OnBeginCommand(other, context);
    EXPECT_TRUE(RhinoUiDockBarManager().IsDockBarVisible(KAM_PlyraOptionsBarId()));
    page.OnBeginCommand(full, context);
    EXPECT_FALSE(RhinoUiDockBarManager().IsDockBarVisible(KAM_PlyraOptionsBarId()));
    page.OnBeginCommand(full, context);  // a hidden bar stays hidden
    EXPECT_FALSE(RhinoUiDockBarManager().IsDockBarVisible(KAM_PlyraOptionsBarId()));

    const KAM_GlobalProjectionBase_ptr base = KAM_GlobalProjectionBase::Instance();
    const int subscribers = base->SubscriberCount();
    const int selection = KAM_ModelEventHandler::Instance()->SubscriberCount();
    RhinoDestroyAllDockBars();
    EXPECT_EQ(base->SubscriberCount(), subscribers - 1);
    EXPECT_EQ(KAM_ModelEventHandler::Instance()->SubscriberCount(), selection - 1);
    base->SetBaseObjects(Surfaces(1), KAM_GlobalProjectionBaseEvent::kSetFromDialog);  // reaches no page
    KAM_SelectionEvent end;
    end.m_kind = 4;
    KAM_ModelEventHandler::Instance()->Publish(end);
}

// Ends every bar from inside a selection event, before the page's handler is reached.
class BarDestroyer : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(BarDestroyer, "KAM_EventSubscriber")

public:
    int calls = 0;
    static void On(KAM_EventSubscriber* s, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
        ++static_cast<BarDestroyer*>(s)->calls;
        RhinoDestroyAllDockBars();
    }
};

TEST_F(OptionsBar, ThePageEndingWhileASelectionEventIsDeliveredIsSafe) {
    (void)Show();
    const KAM_ModelEventHandler_ptr events = KAM_ModelEventHandler::Instance();
    const int before = events->SubscriberCount();
    KAM_Ptr<BarDestroyer> destroyer = KAM_Ptr<BarDestroyer>::Adopt(new BarDestroyer);
    events->Subscribe(destroyer.Get(), KAM_SelectionEvent(), &BarDestroyer::On);
    KAM_SelectionEvent step;
    step.m_kind = 3;
    events->Publish(step);
    EXPECT_GE(destroyer->calls, 1);
    EXPECT_EQ(CRhinoUiDockBarManager::Find(KAM_PlyraOptionsBarId()), nullptr);
    EXPECT_EQ(events->SubscriberCount(), before);  // the page's handler left, the destroyer came
    events->Unsubscribe(destroyer.Get());
}

TEST_F(OptionsBar, TheScaleRowExistsOnlyWithItsVariableAndIsNotStored) {
    setenv(KAM_PlyraDisplayOptions::kScaleVariable, "", 1);
    KAM_Plyra_DialogOptions& page = Show();
    ASSERT_EQ(page.List().GetItemCount(), 19);
    EXPECT_STREQ(page.List().GetItem(17)->Text(), L"Display Scale");
    KAM_OptionsListCtrlEditBox& scale = page.ScaleRow();
    EXPECT_EQ(scale.EditType(), CRhinoUiOptionsListCtrlEditBox::integer_edit);
    EXPECT_TRUE(scale.MinEnabled() && scale.MaxEnabled());
    EXPECT_EQ(scale.Min(), 1.0);
    EXPECT_EQ(scale.Max(), 100.0);
    EXPECT_FALSE(page.List().EnterText(18, L"0"));
    EXPECT_FALSE(page.List().EnterText(18, L""));
    ASSERT_TRUE(page.List().EnterText(18, L"7"));
    EXPECT_EQ(KAM_PlyraDisplayOptions::Instance()->m_displayScale, 7);
    EXPECT_EQ(Stored(L"Scale: "), "(none)");
    EXPECT_TRUE(probe->Take().empty());
}

TEST(OptionsListWrappers, ComboMatchingAndTheRealEditsLimits) {
    struct Case {
        std::vector<const wchar_t*> entries;
        const wchar_t* text;
        bool shown;
        int selection;
    };
    for (const Case& c : std::vector<Case>{{{}, L"a", false, -1},
                                           {{L"English", L"German"}, L"german", true, 1},
                                           {{L"A", L"b", L"a"}, L"a", true, 2},
                                           {{L"English"}, L"French", true, -1}}) {
        KAM_OptionsListCtrl list;
        CRhinoUiOptionsListCtrlComboBox combo;
        combo.SetText(c.text);
        for (const wchar_t* e : c.entries) (void)combo.AddString(e);
        (void)combo.SetCurSel(c.entries.empty() ? -1 : 0);
        EXPECT_EQ(list.OnComboBoxPopulated(combo), c.shown);
        if (c.shown) EXPECT_EQ(combo.GetCurSel(), c.selection);
    }
    KAM_OptionsListCtrlEditBox edit;
    InitOptionsListRealEdit(edit, 2.5, 3.0, 3.0);
    EXPECT_FALSE(edit.MinEnabled() || edit.MaxEnabled());
    EXPECT_EQ(edit.EditType(), CRhinoUiOptionsListCtrlEditBox::real_edit);
    EXPECT_EQ(edit.NumberOfDecimals(), 4);
    EXPECT_STREQ(edit.Label(), L"Scale: ");
    EXPECT_FALSE(edit.AllowEmpty());
    InitOptionsListRealEdit(edit, 2.5, 1.0, 3.0);
    EXPECT_TRUE(edit.MinEnabled() && edit.MaxEnabled());
    KAM_OptionsListCtrlCheckBox check;
    check.SetCheck(1);
    InitOptionsListCheckBox(check, 2, L"Spans");
    EXPECT_EQ(check.GetCheck(), 0);
    EXPECT_STREQ(check.CheckText(), L"Spans");
    EXPECT_EQ(check.IndentLevel(), 2);
    EXPECT_TRUE(check.FullRowItem());
}

}  // namespace
