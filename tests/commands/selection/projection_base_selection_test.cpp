// The projection base's background pick without a host: what each event kind does to the highlight
// and to the base, the highlight parameter each kind of base gets, and the single run.
#include <gtest/gtest.h>

#include <vector>

#include "commands/selection/projection_base_selection.h"
#include "core/event_classes.h"
#include "document/events/model_event_handler.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/projection_base.h"
#include "platform/opennurbs/on_mesh.h"
#include "tests/commands/selection/chain_fixtures.h"
#include "tests/commands/selection/mesh_fixtures.h"

namespace {

using namespace chain_fixtures;

// Records the kinds the base publishes.
class KindProbe : public KAM_EventSubscriber {
public:
    static void OnEvent(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        static_cast<KindProbe*>(self)->kinds.push_back(static_cast<KAM_GlobalProjectionBaseEvent*>(event)->m_kind);
    }
    std::vector<int> kinds;
};

class ProjectionBaseSelection : public ChainDocument {
protected:
    void SetUp() override {
        ChainDocument::SetUp();
        base = KAM_GlobalProjectionBase::Instance();
        base->SetDisplay(true);
        probe = KAM_Ptr<KindProbe>::Adopt(new KindProbe);
        base->Subscribe(probe.Get(), KAM_GlobalProjectionBaseEvent(), &KindProbe::OnEvent);
        op = KAM_Ptr<KAM_ProjectionBaseSelOperator>::Adopt(new KAM_ProjectionBaseSelOperator);
        op->DefineParameters();
        list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_Ptr<KAM_ProjectionBaseSelControl>::Adopt(
            new KAM_ProjectionBaseSelControl(1, KAM_CmdOperatorBase_ptr(op), list));
        control->CreateParameterUI();
        control->Refresh();
        selection = control->GetSelection();
        ASSERT_TRUE(selection);
        feedback = selection->GetSelectionFeedback();
        ASSERT_TRUE(feedback);
    }
    void TearDown() override {
        selection.Reset();
        feedback.Reset();
        if (control) control->Close();
        op->Close();
        list->Invalidate();
        control.Reset();
        op.Reset();
        list.Reset();
        base->Unsubscribe(probe.Get());
        // The base's wrappers go before their document.
        base->Reset();
        base.Reset();
        ChainDocument::TearDown();
        KAM_GlobalProjectionBase::ReleaseInstance();
    }
    KAM_FeatureObj_ptr Wrap(CRhinoObject* o) {
        EXPECT_NE(o, nullptr);
        KAM_FeatureObj_ptr f;
        f = CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false);
        return f;
    }
    // A pick in the views: the selector writes the list, then the framework tells the control.
    void Pick(const KAM_FeatureObj_ptr& feature) {
        selection->Clear(false);
        if (feature) selection->SetObject(feature, false);
        control->HandleParameterDependencies("GlobalProjectionBaseSelection", true);
    }
    KAM_FeatureList Base() const { return base->GetBaseList()->GetFeatures(); }

    KAM_GlobalProjectionBase_ptr base;
    KAM_Ptr<KindProbe> probe;
    KAM_Ptr<KAM_ProjectionBaseSelOperator> op;
    KAM_ParameterListUI_ptr list;
    KAM_Ptr<KAM_ProjectionBaseSelControl> control;
    KAM_SelectionParameter_ptr selection;
    KAM_SelectionFeedback_ptr feedback;
};

TEST_F(ProjectionBaseSelection, TheRequestAndTheDisplayFlag) {
    const KAM_SelectionInfo_ptr info = selection->GetSelectionInfo();
    EXPECT_EQ(info->m_prompt, KAM_WString(L"Select projection Base"));
    EXPECT_EQ(info->m_minimumCount, 1);
    EXPECT_EQ(info->m_maximumCount, 1);
    EXPECT_TRUE(info->m_acceptExtrusions);
    for (int kind : {5, 6, 7}) EXPECT_TRUE(info->AcceptsKind(kind - 1)) << kind;
    for (int kind : {1, 2, 3}) EXPECT_FALSE(info->AcceptsKind(kind - 1)) << kind;
    ASSERT_TRUE(selection->GetStartParameter());
    EXPECT_EQ(selection->GetStartParameter()->GetKey(), KAM_String("StartGlobalProjectionBaseSelection"));
    EXPECT_EQ(feedback->GetDisplayParameter(), control->GetCurrentHighlight());
    EXPECT_TRUE(feedback->IsShown());

    // Kinds 1 and 0 follow the display flag, whatever it was before.
    struct Case {
        bool display;
        int kind;
    };
    for (const Case c : {Case{false, 1}, Case{true, 1}, Case{false, 0}, Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.display << " kind " << c.kind);
        base->SetDisplay(c.display);
        base->PublishKind(c.kind);
        EXPECT_EQ(feedback->IsShown(), c.display);
    }
    // A pick request without a selector starts nothing and changes nothing.
    base->PublishKind(KAM_GlobalProjectionBaseEvent::kPickRequested);
    EXPECT_EQ(selection->GetCount(), 0);
    EXPECT_TRUE(feedback->IsShown());
}

TEST_F(ProjectionBaseSelection, EachKindOfBaseGetsItsHighlight) {
    const KAM_FeatureObj_ptr surface = Add(Square(0, 0));
    const KAM_FeatureObj_ptr mesh = Wrap(doc->AddMeshObject(region_fixtures::Grid(3, 3)));
    ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    const KAM_FeatureObj_ptr curve = Wrap(doc->AddCurveObject(line));
    ASSERT_EQ(surface->GetFeatureKind(), 6);
    ASSERT_EQ(mesh->GetFeatureKind(), 5);

    Pick(surface);
    ASSERT_EQ(probe->kinds, std::vector<int>{KAM_GlobalProjectionBaseEvent::kSetFromDialog});
    ASSERT_EQ(Base().GetCount(), 1);
    EXPECT_TRUE(Base()[0]->IsSame(surface.Get()));
    EXPECT_EQ(control->GetCurrentHighlightKind(), 6);
    const auto* s = KAM_KindCast<KAM_DisplayParameterSurface>(feedback->GetDisplayParameter().Get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_borderColor, 0xC0C0C0);
    EXPECT_EQ(s->m_borderWidth, 2);
    EXPECT_TRUE(s->m_shaded);
    EXPECT_FALSE(s->m_showControlPoints);
    EXPECT_TRUE(feedback->IsShown());

    // A mesh after the surface: grey shaded, no wires over it.
    Pick(mesh);
    EXPECT_EQ(control->GetCurrentHighlightKind(), 5);
    const auto* m = KAM_KindCast<KAM_DisplayParameterMesh>(feedback->GetDisplayParameter().Get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_color, 0xC0C0C0);
    EXPECT_TRUE(m->m_shaded);
    EXPECT_FALSE(m->m_wires);
    EXPECT_EQ(feedback->GetDisplayParameter(), control->GetCurrentHighlight());
    EXPECT_TRUE(feedback->IsShown());

    // A kind without a highlight keeps the previous one; an empty pick hides the highlight.
    Pick(curve);
    EXPECT_EQ(control->GetCurrentHighlightKind(), 5);
    EXPECT_TRUE(KAM_KindCast<KAM_DisplayParameterMesh>(feedback->GetDisplayParameter().Get()));
    Pick(KAM_FeatureObj_ptr());
    EXPECT_FALSE(feedback->IsShown());
    EXPECT_EQ(Base().GetCount(), 0);
    EXPECT_EQ(probe->kinds, (std::vector<int>{3, 3, 3, 3}));
}

TEST_F(ProjectionBaseSelection, AnUndoneBaseReachesTheFollowersAsKindFourAndACloseEmptiesAll) {
    const KAM_FeatureObj_ptr first = Add(Square(0, 0));
    const KAM_FeatureObj_ptr second = Add(Square(5, 0));
    KAM_ObjListParameter_ptr follower =
        KAM_ParFactory::CreateObjListParameter(KAM_ParameterList_ptr(), KAM_String("Follower"), 1);
    (void)base->RegisterList(KAM_ParameterBase_ptr(follower));
    Pick(first);
    Pick(second);
    ASSERT_EQ(follower->GetCount(), 1);
    EXPECT_TRUE(follower->GetFeatures()[0]->IsSame(second.Get()));
    probe->kinds.clear();

    // The undo writes the earlier pick back into the list, not through the user interface.
    selection->Clear(false);
    selection->SetObject(first, false);
    control->HandleParameterDependencies("GlobalProjectionBaseSelection", false);
    EXPECT_EQ(probe->kinds, std::vector<int>{KAM_GlobalProjectionBaseEvent::kSetOtherwise});
    ASSERT_EQ(Base().GetCount(), 1);
    EXPECT_TRUE(Base()[0]->IsSame(first.Get()));
    ASSERT_EQ(follower->GetCount(), 1);
    EXPECT_TRUE(follower->GetFeatures()[0]->IsSame(first.Get()));

    // The start button pressed again empties the pick only; other keys do nothing.
    list->SetBoolValue("StartGlobalProjectionBaseSelection", true, false);
    control->HandleParameterDependencies("StartGlobalProjectionBaseSelection", true);
    EXPECT_EQ(selection->GetCount(), 0);
    EXPECT_EQ(Base().GetCount(), 1);
    control->HandleParameterDependencies("SomethingElse", true);
    EXPECT_EQ(probe->kinds.size(), 1u);

    // A base set elsewhere comes into the selection at the next refresh.
    control->Refresh();
    ASSERT_EQ(selection->GetCount(), 1);
    EXPECT_TRUE(selection->GetFeatures()[0]->IsSame(first.Get()));

    // The host's close: kind 1 (the display goes off, so does the highlight), then kind 5; the base
    // and the follower are empty and the follower is dropped.
    probe->kinds.clear();
    KAM_CloseDocumentEvent close;
    KAM_ModelEventHandler::Instance()->Publish(close);
    EXPECT_EQ(probe->kinds, (std::vector<int>{1, 5}));
    EXPECT_EQ(Base().GetCount(), 0);
    EXPECT_EQ(follower->GetCount(), 0);
    EXPECT_EQ(base->GetFollowerCount(), 0);
    EXPECT_FALSE(feedback->IsShown());
    selection->Clear(false);
}

TEST(ProjectionBaseSelectionRun, OneRunHoweverOftenStarted) {
    CRhinoDoc* doc = RhinoApp().NewDocument();
    ASSERT_NE(doc, nullptr);
    StartProjectionBaseSelection();
    KAM_ProjectionBaseSelCommand* command = KAM_ProjectionBaseSelCommand::Existing();
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->IsStarted());
    const int run = command->GetRunId();
    for (int i = 0; i < 3; ++i) {
        StartProjectionBaseSelection();
        KAM_GlobalProjectionBase::Instance()->PublishKind(KAM_GlobalProjectionBaseEvent::kPickRequested);
    }
    EXPECT_EQ(KAM_ProjectionBaseSelCommand::Existing(), command);
    EXPECT_EQ(command->GetRunId(), run);
    int registered = 0;
    for (int i = 0; i < KAM_CommandBase::GetRunningCommands().GetCount(); ++i)
        registered += KAM_CommandBase::GetRunningCommands()[i] == KAM_ProjectionBaseSelCommand::kCommandTypeId;
    EXPECT_EQ(registered, 1);
    EXPECT_TRUE(KAM_KindCast<KAM_ProjectionBaseSelControl>(command->GetControl().Get()));
    ReleaseProjectionBaseSelection();
    EXPECT_EQ(KAM_ProjectionBaseSelCommand::Existing(), nullptr);
    for (int i = 0; i < KAM_CommandBase::GetRunningCommands().GetCount(); ++i)
        EXPECT_NE(KAM_CommandBase::GetRunningCommands()[i], KAM_ProjectionBaseSelCommand::kCommandTypeId);
    RhinoApp().CloseDocument();
    KAM_GlobalProjectionBase::ReleaseInstance();
}

}  // namespace
