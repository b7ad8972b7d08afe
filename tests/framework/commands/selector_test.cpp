// The selector over a run's selection parameters and a recording host side: start, stop and switch,
// the selection events, and which objects a selection may take given the others.
#include "document/events/model_event_handler.h"
#include "framework/commands/selector.h"
#include "framework/parameters/par_factory.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/support/command_run_doubles.h"

using namespace command_fixture;
using namespace wrapper_test;

namespace {

// Records the selection events of the model event handler.
class SelectionEvents : public KAM_EventSubscriber {
public:
    void Listen() { KAM_ModelEventHandler::Instance()->Subscribe(this, KAM_SelectionEvent(), &On); }
    void Stop() { KAM_ModelEventHandler::Instance()->Unsubscribe(this); }
    static void On(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        auto* e = static_cast<KAM_SelectionEvent*>(event);
        static_cast<SelectionEvents*>(self)->heard.push_back({e->m_kind, e->m_flag, std::wstring(e->m_text.c_str())});
    }
    struct Heard {
        int kind;
        bool flag;
        std::wstring prompt;
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> heard;
};

class SelectorTest : public WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        model = KAM_ParFactory::CreateRootParameterList("Pick", 1);
        for (const char* key : {"First", "Second", "Third"}) KAM_ParFactory::CreateObjListParameter(model, key, 1);
        KAM_ParFactory::CreateBoolParameter(model, "FirstStart", true, 1);
        KAM_ParFactory::CreateBoolParameter(model, "SecondStart", true, 1);
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), model));
        impl = RecordingSelectorImpl_ptr::Adopt(new RecordingSelectorImpl);
        selector = KAM_Selector_ptr::Adopt(new KAM_Selector(KAM_SelectorImpl_ptr(impl)));
        selector->Initialize(7, ui);
        impl->calls.clear();  // the reset of Initialize cancels
        events = KAM_Ptr<SelectionEvents>::Adopt(new SelectionEvents);
        events->Listen();
    }
    void TearDown() override {
        events->Stop();
        selector->Reset();
        ui->Invalidate();
        model->Invalidate();
        WrapperTest::TearDown();
    }
    KAM_SelectionParameter_ptr Selection(const char* key) {
        return KAM_SelectionParameter_ptr(ui->FindChild(key, true));
    }
    KAM_FeatureObj_ptr Curve(double z) { return KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Cubic(z)))); }

    KAM_ParameterList_ptr model;
    KAM_ParameterListUI_ptr ui;
    RecordingSelectorImpl_ptr impl;
    KAM_Selector_ptr selector;
    KAM_Ptr<SelectionEvents> events;
};

TEST_F(SelectorTest, TheRequestHoldsTheRunsSelectionParametersOnce) {
    const KAM_SelectionRequest_ptr& request = selector->GetRequest();
    EXPECT_EQ(request->GetRunId(), 7);
    ASSERT_EQ(request->GetParameters().GetCount(), 3);
    request->Add(Selection("First"));
    EXPECT_EQ(request->GetParameters().GetCount(), 3);
    EXPECT_EQ(impl->GetRequest().Get(), request.Get());
    // A parameter of another list is not the run's: starting it changes nothing.
    KAM_ParameterList_ptr other = KAM_ParFactory::CreateRootParameterList("Other", 1);
    KAM_ParFactory::CreateObjListParameter(other, "First", 1);
    KAM_ParameterListUI_ptr otherUI =
        KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), other));
    EXPECT_FALSE(selector->StartSelection(KAM_SelectionParameter_ptr(otherUI->FindChild("First", true)), false));
    EXPECT_FALSE(selector->GetCurrentSelectionParameter());
    otherUI->Invalidate();
    other->Invalidate();
}

TEST_F(SelectorTest, StartRestartSwitchAndStop) {
    const KAM_SelectionParameter_ptr first = Selection("First"), second = Selection("Second");
    first->BindStartParameter(KAM_ParameterList_ptr(ui), "FirstStart");
    ASSERT_TRUE(first->GetStartParameter());
    first->GetStartParameter()->SetBoolValue(true, false);
    EXPECT_TRUE(selector->StartSelection(first, false));
    impl->m_running = true;
    EXPECT_FALSE(selector->StartSelection(first, false));  // running: no second start without restart
    EXPECT_TRUE(selector->StartSelection(first, true));
    // Switching resets the previous parameter's start toggle.
    EXPECT_TRUE(selector->StartSelection(second, false));
    EXPECT_FALSE(first->GetStartParameter()->GetBoolValue());
    EXPECT_EQ(selector->GetCurrentSelectionParameter().Get(), second.Get());
    EXPECT_FALSE(selector->StopSelection(first));  // not current
    EXPECT_TRUE(selector->StopSelection(second));
    EXPECT_FALSE(selector->GetCurrentSelectionParameter());
    EXPECT_FALSE(selector->IsStarted());
    EXPECT_EQ(impl->calls, std::vector<std::string>{"StopSelection"});
}

TEST_F(SelectorTest, RunningASelectionPublishesItsStateAroundTheHostPicking) {
    selector->RunCurrentSelection();  // nothing started
    EXPECT_TRUE(events->heard.empty());
    EXPECT_TRUE(impl->calls.empty());

    const KAM_SelectionParameter_ptr first = Selection("First");
    first->GetSelectionInfo()->m_prompt = L"Pick curves";
    first->GetSelectionInfo()->m_maximumCount = 2;
    first->SetChainSelection(KAM_SelectionParameter_ptr(), KAM_SelectionParameter::kChainAutoComplete, 1.0, 1.0, 0.01);
    struct Case {
        int selected;
        bool flag;
    };
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.selected);
        first->Clear(false);
        for (int i = 0; i < c.selected; ++i) (void)first->AddObject(Curve(i), false);
        events->heard.clear();
        ASSERT_TRUE(selector->StartSelection(first, true));
        selector->RunCurrentSelection();
        EXPECT_EQ(events->heard, (std::vector<SelectionEvents::Heard>{{3, c.flag, L"Pick curves"}, {4, false, L""}}));
        EXPECT_FALSE(selector->IsStarted());
    }
    EXPECT_EQ(std::count(impl->calls.begin(), impl->calls.end(), "RunSelection"), 2);
}

TEST_F(SelectorTest, CancelDuringAnOpenGetReportsBusyAndLetsGoOfTheParameter) {
    const KAM_SelectionParameter_ptr first = Selection("First");
    first->BindStartParameter(KAM_ParameterList_ptr(ui), "FirstStart");
    ASSERT_TRUE(selector->StartSelection(first, false));
    impl->m_getReturned = false;
    EXPECT_TRUE(selector->Cancel());
    EXPECT_FALSE(first->GetStartParameter());
    EXPECT_FALSE(selector->GetCurrentSelectionParameter());
    impl->ReturnGet();
    EXPECT_FALSE(selector->Cancel());
}

TEST_F(SelectorTest, WhichObjectsASelectionMayTake) {
    const KAM_SelectionParameter_ptr first = Selection("First"), second = Selection("Second"),
                                     third = Selection("Third");
    const KAM_FeatureObj_ptr inFirst = Curve(0), inSecond = Curve(1), inThird = Curve(2), free = Curve(3);
    (void)first->AddObject(inFirst, false);
    (void)second->AddObject(inSecond, false);
    (void)third->AddObject(inThird, false);
    const KAM_SelectionRequest_ptr& request = selector->GetRequest();
    // Without the distinct flag everything is allowed.
    EXPECT_TRUE(request->IsObjectAllowed(first, inThird));
    // With it and no exclusion list: nothing another selection of the run holds.
    first->GetSelectionInfo()->m_distinctFromOthers = true;
    EXPECT_FALSE(request->IsObjectAllowed(first, inThird));
    EXPECT_FALSE(request->IsObjectAllowed(first, inFirst));
    EXPECT_TRUE(request->IsObjectAllowed(first, free));
    // A pair that excludes each other: only the partner's objects are refused.
    second->GetSelectionInfo()->m_distinctFromOthers = true;
    first->SetExclusionList(KAM_ObjListParameter_ptr(second));
    second->SetExclusionList(KAM_ObjListParameter_ptr(first));
    EXPECT_TRUE(request->IsObjectAllowed(first, inThird));
    EXPECT_TRUE(request->IsObjectAllowed(second, inThird));
    EXPECT_FALSE(request->IsObjectAllowed(first, inSecond));
    EXPECT_FALSE(request->IsObjectAllowed(second, inFirst));

    KAM_FeatureList collected;
    request->CollectSelectedFeatures(first, true, collected);
    ASSERT_EQ(collected.GetCount(), 1);
    EXPECT_EQ(collected[0].Get(), inSecond.Get());
    third->SetExclusionList(KAM_ObjListParameter_ptr());
    collected.Clear();
    request->CollectSelectedFeatures(third, true, collected);
    ASSERT_EQ(collected.GetCount(), 2);
    EXPECT_EQ(collected[0].Get(), inFirst.Get());
    EXPECT_EQ(collected[1].Get(), inSecond.Get());
    first->SetExclusionList(KAM_ObjListParameter_ptr());
    second->SetExclusionList(KAM_ObjListParameter_ptr());
}

TEST_F(SelectorTest, AutoCompletionTakesTheChainSettingsOfTheParameter) {
    const KAM_SelectionParameter_ptr first = Selection("First"), second = Selection("Second");
    first->SetChainSelection(second, KAM_SelectionParameter::kChainAutoComplete, 2.5, 0.5, 0.02);
    KAM_AutoSelector automatic;
    first->GetSelectionInfo()->m_allowTemporaryResults = false;
    automatic.SetSelectionParameter(first);
    EXPECT_EQ(automatic.m_partnerParameter.Get(), second.Get());
    EXPECT_EQ(automatic.m_overlapTolerance, 2.5);
    EXPECT_EQ(automatic.m_endTolerance, 0.5);
    EXPECT_EQ(automatic.m_angleTolerance, 0.02);
    EXPECT_FALSE(automatic.m_temporaryResults);
    EXPECT_FALSE(automatic.Run());
    EXPECT_FALSE(selector->AutoComplete(first));  // the base completes nothing
    EXPECT_EQ(impl->calls, std::vector<std::string>{"CreateAutoSelector"});
    first->ReleaseChainPartner();
}

}  // namespace
