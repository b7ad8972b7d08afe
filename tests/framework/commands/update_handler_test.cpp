// The update handler over runs that only record what they are asked: which runs are asked, how
// requests merge, the bound on nested updates and the document close.
#include "document/events/model_event_handler.h"
#include "framework/commands/update_handler.h"
#include "tests/document/wrappers/wrapper_fixtures.h"

using namespace wrapper_test;

namespace {

using Infos = KAM_ObjectArray<KAM_FeatureModificationInfo>;

// A run registered under its own kind; it reports every batch as touching it and, when feeding,
// re-publishes a change of its own from inside its re-run.
class FakeRun : public KAM_CommandBase {
    KAM_DECLARE_KIND(FakeRun, "KAM_CommandBase", "KAM_EventSubscriber")

public:
    FakeRun(int runId, int kind, bool pendingAnswer) : m_pendingAnswer(pendingAnswer) {
        m_runId = runId;
        m_commandTypeId = kind;
    }
    bool IsInputModified(const Infos& infos, Infos& out, bool& pending) override {
        ++asked;
        out = infos;
        pending = m_pendingAnswer;
        return touched;
    }
    bool ExternalUpdate(const KAM_UpdateRequest& request) override {
        ++reruns;
        lastInfos = request.m_infos.GetCount();
        if (feeds) {
            KAM_FeatureModifyEvent event;
            KAM_FeatureModificationInfo info;
            info.m_reservedInt = m_runId;
            info.newObject = KAM_BaseUnknown_ptr(feeds);
            event.GetModifications().Append(info);
            KAM_ModelEventHandler::Instance()->Publish(event);
        }
        return false;
    }
    void AfterExternalUpdate(bool, bool) override { ++after; }
    void CloseDialog(bool) override {}
    KAM_CmdOperatorBase_ptr CreateOperator() override { return {}; }
    KAM_ControlBase_ptr CreateControl(int, const KAM_CmdOperatorBase_ptr&, const KAM_ParameterListUI_ptr&) override {
        return {};
    }
    void ShowDialog(const KAM_ControlBase_ptr&) override {}

    bool touched = true;
    KAM_FeatureObj_ptr feeds;  // published as a new object from inside the re-run
    int asked = 0, reruns = 0, after = 0, lastInfos = 0;

private:
    bool m_pendingAnswer;
};
using FakeRun_ptr = KAM_Ptr<FakeRun>;

class UpdateHandlerTest : public WrapperTest {
protected:
    void TearDown() override {
        KAM_UpdateHandler::Instance()->OnCloseDocument(nullptr);
        KAM_CommandBase::ClearRunningCommands();
        WrapperTest::TearDown();
    }
    FakeRun_ptr Register(int runId, bool pending = true) {
        FakeRun_ptr run = FakeRun_ptr::Adopt(new FakeRun(runId, 900 + runId, pending));
        EXPECT_FALSE(run->RegisterRunningCommand());
        return run;
    }
    KAM_FeatureObj_ptr Curve(double z) { return KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Cubic(z)))); }
    static KAM_FeatureModificationInfo Info(const KAM_FeatureObj_ptr& from, const KAM_FeatureObj_ptr& to,
                                            int source = -1) {
        KAM_FeatureModificationInfo info;
        info.m_reservedInt = source;
        info.oldObject = KAM_BaseUnknown_ptr(from);
        info.newObject = KAM_BaseUnknown_ptr(to);
        return info;
    }
    static void Publish(std::initializer_list<KAM_FeatureModificationInfo> infos) {
        KAM_FeatureModifyEvent event;
        for (const KAM_FeatureModificationInfo& i : infos) event.GetModifications().Append(i);
        KAM_ModelEventHandler::Instance()->Publish(event);
    }
};

TEST_F(UpdateHandlerTest, TheSourceRunIsNotAskedAndPendingDecidesBetweenRerunAndRefresh) {
    FakeRun_ptr source = Register(5), stepped = Register(6, true), fresh = Register(7, false);
    Publish({Info(Curve(0), Curve(1), 5)});
    EXPECT_EQ(source->asked, 0);
    EXPECT_EQ(stepped->reruns, 1);
    EXPECT_EQ(stepped->after, 1);
    EXPECT_EQ(fresh->reruns, 0);
    EXPECT_EQ(fresh->after, 1);
    EXPECT_EQ(KAM_UpdateHandler::Instance()->GetQueueCount(), 0);
}

TEST_F(UpdateHandlerTest, AChainOfReplacementsCollapsesIntoOneInfo) {
    const KAM_FeatureObj_ptr a = Curve(0), b = Curve(1), c = Curve(2), d = Curve(3);
    KAM_UpdateRequest request;
    Infos first{10}, second{10};
    first.Append(Info(a, b));
    first.Append(Info(d, KAM_FeatureObj_ptr()));
    second.Append(Info(b, c));
    KAM_UpdateHandler::MergeModificationInfos(first, request);
    KAM_UpdateHandler::MergeModificationInfos(second, request);
    ASSERT_EQ(request.m_infos.GetCount(), 2);
    EXPECT_EQ(request.m_infos[0].oldObject.Get(), a.Get());
    EXPECT_EQ(request.m_infos[0].newObject.Get(), c.Get());
    EXPECT_EQ(request.m_trackedSerialNumbers[0], static_cast<int>(c->GetSerialNumber()));
    EXPECT_EQ(request.m_trackedSerialNumbers[1], -1);
    // c → a again continues the same chain.
    Infos third{10};
    third.Append(Info(c, a));
    KAM_UpdateHandler::MergeModificationInfos(third, request);
    ASSERT_EQ(request.m_infos.GetCount(), 2);
    EXPECT_EQ(request.m_infos[0].newObject.Get(), a.Get());
}

TEST_F(UpdateHandlerTest, TwoChangesOfOneRunsInputsGiveOneRequestWithBoth) {
    FakeRun_ptr run = Register(8);
    Publish({Info(Curve(0), Curve(1)), Info(Curve(2), Curve(3))});
    EXPECT_EQ(run->reruns, 1);
    EXPECT_EQ(run->lastInfos, 2);
}

TEST_F(UpdateHandlerTest, RunsThatFeedEachOtherStopAfterTenNestedUpdates) {
    FakeRun_ptr a = Register(11), b = Register(12);
    a->feeds = Curve(0);
    b->feeds = Curve(1);
    Publish({Info(Curve(2), Curve(3))});
    // The outer pass re-runs both; each nested call queues the other one again, until the eleventh
    // nested call is dropped.
    EXPECT_EQ(a->reruns + b->reruns, 11);
    EXPECT_EQ(KAM_UpdateHandler::Instance()->GetRecursionCount(), 11);
    EXPECT_EQ(KAM_UpdateHandler::Instance()->GetQueueCount(), 0);
    // The next pass starts afresh.
    a->feeds.Reset();
    b->feeds.Reset();
    Publish({Info(Curve(4), Curve(5))});
    EXPECT_EQ(a->reruns + b->reruns, 13);
}

TEST_F(UpdateHandlerTest, ARunHandlingItsOwnEventIsNotUpdatedAndClosingTheDocumentListsNoRun) {
    FakeRun_ptr run = Register(13);
    run->touched = false;  // as a busy run answers
    Publish({Info(Curve(0), Curve(1))});
    EXPECT_EQ(run->reruns, 0);
    EXPECT_EQ(run->after, 0);
    EXPECT_EQ(KAM_UpdateHandler::Instance()->GetCommands().GetCount(), 1);
    KAM_CloseDocumentEvent close;
    KAM_ModelEventHandler::Instance()->Publish(close);
    EXPECT_EQ(KAM_UpdateHandler::Instance()->GetCommands().GetCount(), 0);
}

}  // namespace
