// Command runs end to end in the headless host's document: the dialog double presses what a user
// presses, the offset operator computes, and the run, its control and the update handler do the rest.
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/rhino_settings_impl.h"
#include "core/settings.h"
#include "document/events/model_event_handler.h"
#include "framework/commands/update_handler.h"
#include "framework/parameters/par_factory.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/support/command_run_doubles.h"
#include "tests/support/command_run_fixtures.h"
#include "tests/support/parameter_fixtures.h"
#include "tests/support/temp_folder.h"

using namespace command_fixture;
using namespace wrapper_test;

namespace {

constexpr int kOffsetKind = 40;

bool Registered(int kind) {
    const KAM_Array<int>& registry = KAM_CommandBase::GetRunningCommands();
    for (int i = 0; i < registry.GetCount(); ++i)
        if (registry[i] == kind) return true;
    return false;
}

bool Listed(const KAM_CommandBase_ptr& run) {
    for (const KAM_CommandBase_ptr& c : KAM_UpdateHandler::Instance()->GetCommands())
        if (c.Get() == run.Get()) return true;
    return false;
}

class OpenRunTest : public WrapperTest {
protected:
    DocumentAccessScope access;
    std::vector<int> modes;

    void TearDown() override {
        for (OffsetRunCommand_ptr& run : runs)
            if (run->IsStarted() && run->dialog) run->dialog->Finish(false);
        runs.clear();
        WrapperTest::TearDown();
    }
    KAM_FeatureList PickCurves(int count, double z0 = 0.0) {
        KAM_FeatureList picked;
        for (int i = 0; i < count; ++i) picked.Append(KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Cubic(z0 + i)))));
        return picked;
    }
    OffsetRunCommand_ptr MakeRun(OffsetRunSetup setup) {
        if (!setup.executedModes) setup.executedModes = &modes;
        OffsetRunCommand_ptr run = OffsetRunCommand_ptr::Adopt(new OffsetRunCommand(std::move(setup)));
        runs.push_back(run);
        return run;
    }
    OffsetRunCommand_ptr StartRun(int curves = 2) {
        OffsetRunSetup setup;
        setup.inputs = PickCurves(curves);
        OffsetRunCommand_ptr run = MakeRun(std::move(setup));
        EXPECT_TRUE(run->Start(kOffsetKind, L"KAM_Offset.htm"));
        return run;
    }
    static KAM_TransactionManager& Manager(const OffsetRunCommand_ptr& run) {
        return *dynamic_cast<KAM_TransactionManager*>(run->GetTransactionManager().Get());
    }
    static double Distance(const OffsetRunCommand_ptr& run) {
        return run->GetOperator()->GetParameterList()->GetDoubleValue("Distance");
    }
    std::vector<double> CurveHeights() {
        std::vector<double> z;
        CRhinoObjectIterator it(*doc, CRhinoObjectIterator::undeleted_objects,
                                CRhinoObjectIterator::active_and_reference_objects);
        for (CRhinoObject* o = it.First(); o; o = it.Next()) z.push_back(o->BoundingBox().m_min.z);
        return z;
    }
    static int ResultCount(const OffsetRunCommand_ptr& run) {
        std::vector<KAM_DisplayObject_ptr> found;
        const KAM_ControlBase_ptr& control = run->GetControl();
        control->GetDisplayObjectContainer()->FindByName(control->GetResultDisplayName().c_str(), found);
        return static_cast<int>(found.size());
    }
    std::vector<OffsetRunCommand_ptr> runs;
};

TEST_F(OpenRunTest, StartStepsUndoRedoAndOkMakeOneUndoRecordOverTheReplacedInputs) {
    OffsetRunCommand_ptr run = StartRun();
    const std::string before = TableFingerprint(*doc);
    ASSERT_TRUE(run->IsStarted());
    const int id = run->GetRunId();
    EXPECT_GT(id, 0);
    EXPECT_EQ(run->GetName(), KAM_WString(L"Offset"));
    EXPECT_EQ(run->GetHelpTopic(), KAM_WString(L"OffsetRun.htm"));
    EXPECT_EQ(run->GetControl()->GetHelpTopic(), KAM_WString(L"KAM_Offset.htm"));
    EXPECT_EQ(run->GetControl()->GetResultDisplayName(), KAM_String(("Res_" + std::to_string(id)).c_str()));
    ASSERT_EQ(Manager(run).GetTransactionCount(), 1);
    EXPECT_STREQ(Manager(run).GetTransaction(0)->GetName().c_str(), "Initial");
    ASSERT_TRUE(run->dialog && run->dialog->IsOpen());
    EXPECT_EQ(run->dialog->shown, 1);
    EXPECT_TRUE(Registered(kOffsetKind));
    EXPECT_TRUE(Listed(KAM_CommandBase_ptr(run)));
    // The host side was given the container and made the analysis display available.
    EXPECT_EQ(run->control->impl->calls.front(), "CreateAnalysisDisplay");
    EXPECT_FALSE(run->dialog->enabled[DialogDouble::kUndo]);
    EXPECT_FALSE(run->dialog->Act(L"click", L"Undo"));  // a person cannot press a disabled button

    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"2"));
    EXPECT_EQ(modes, std::vector<int>{KAM_TransactionApply});
    EXPECT_EQ(Manager(run).GetTransactionCount(), 2);
    EXPECT_EQ(ResultCount(run), 2);
    EXPECT_EQ(run->control->impl->calls.back(), "OnDisplayEvent Res_" + std::to_string(id));
    EXPECT_TRUE(run->dialog->enabled[DialogDouble::kUndo]);
    EXPECT_FALSE(run->dialog->enabled[DialogDouble::kRedo]);
    EXPECT_EQ(run->dialog->timers, (std::vector<std::pair<int, int>>{{200, 0}, {100, 1}}));
    EXPECT_EQ(TableFingerprint(*doc), before);  // nothing reaches the document before OK

    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"3"));
    ASSERT_TRUE(run->dialog->Act(L"click", L"Undo"));
    EXPECT_EQ(Distance(run), 2.0);
    EXPECT_EQ(Manager(run).GetCurrentIndex(), 1);
    EXPECT_TRUE(run->dialog->enabled[DialogDouble::kRedo]);
    ASSERT_TRUE(run->dialog->Act(L"click", L"Redo"));
    EXPECT_EQ(Distance(run), 3.0);
    ASSERT_TRUE(run->dialog->Act(L"click", L"Undo"));
    // A change after an undo drops the redo tail.
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"4"));
    EXPECT_EQ(Manager(run).GetTransactionCount(), 3);
    EXPECT_STREQ(Manager(run).GetTransaction(2)->GetName().c_str(), "Distance");
    EXPECT_EQ(Manager(run).GetTransaction(2)->GetParameterSnapshot()->GetDoubleValue("Distance"), 4.0);
    EXPECT_FALSE(run->dialog->enabled[DialogDouble::kRedo]);
    EXPECT_EQ(ResultCount(run), 2);

    ASSERT_TRUE(run->dialog->Act(L"click", L"OK"));
    EXPECT_FALSE(run->IsStarted());
    EXPECT_FALSE(run->dialog->IsOpen());
    EXPECT_FALSE(run->GetControl());
    EXPECT_EQ(modes.back(), KAM_TransactionOk);
    EXPECT_FALSE(Registered(kOffsetKind));
    EXPECT_FALSE(Listed(KAM_CommandBase_ptr(run)));
    EXPECT_EQ(CurveHeights(), (std::vector<double>{4.0, 5.0}));  // the inputs replaced in place
    EXPECT_FALSE(doc->IsUndoRecordOpen());
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(TableFingerprint(*doc), before);
    EXPECT_FALSE(doc->CanUndo());  // one record held the commit
}

TEST_F(OpenRunTest, CancelLeavesTheObjectTableAsItWas) {
    OffsetRunCommand_ptr run = StartRun();
    const std::string before = TableFingerprint(*doc);
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"2"));
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"3"));
    ASSERT_TRUE(run->dialog->Act(L"click", L"Cancel"));
    EXPECT_FALSE(run->IsStarted());
    EXPECT_FALSE(run->dialog->IsOpen());
    EXPECT_EQ(TableFingerprint(*doc), before);
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_FALSE(Registered(kOffsetKind));
}

TEST_F(OpenRunTest, RunIdsCountUpAcrossCommandKinds) {
    OffsetRunCommand_ptr first = StartRun();
    OffsetRunSetup other;
    other.inputs = PickCurves(1, 10.0);
    OffsetRunCommand_ptr second = MakeRun(std::move(other));
    ASSERT_TRUE(second->Start(kOffsetKind + 1, L""));
    EXPECT_EQ(second->GetRunId(), first->GetRunId() + 1);
}

TEST_F(OpenRunTest, StartingTheSameKindAgainFinishesTheOpenRunWithOkAndStartsNothing) {
    OffsetRunCommand_ptr first = StartRun();
    ASSERT_TRUE(first->dialog->Act(L"set", L"key:Distance", L"2"));
    OffsetRunCommand_ptr second = MakeRun({});
    second->finishOpen = [&](bool ok) { first->dialog->Finish(ok); };
    EXPECT_FALSE(second->Start(kOffsetKind, L""));
    EXPECT_EQ(second->closeDialogCalls, 1);
    EXPECT_FALSE(second->IsStarted());
    EXPECT_FALSE(second->dialog);
    EXPECT_FALSE(first->IsStarted());
    EXPECT_EQ(CurveHeights(), (std::vector<double>{2.0, 3.0}));  // committed by the OK
    EXPECT_FALSE(Registered(kOffsetKind));
    // The kind is free again.
    OffsetRunCommand_ptr third = StartRun();
    EXPECT_TRUE(third->IsStarted());
    EXPECT_EQ(third->closeDialogCalls, 0);
}

TEST_F(OpenRunTest, ARunStartedAfterRestartAfterCloseIsNotRegistered) {
    // Kept as the run base does it: the finished run left the registry, the new one goes on without
    // entering it, so a further start of the kind does not find it.
    OffsetRunCommand_ptr first = StartRun();
    OffsetRunSetup setup;
    setup.restartAfterClose = true;
    setup.inputs = PickCurves(1, 20.0);
    OffsetRunCommand_ptr second = MakeRun(std::move(setup));
    second->finishOpen = [&](bool ok) { first->dialog->Finish(ok); };
    ASSERT_TRUE(second->Start(kOffsetKind, L""));
    EXPECT_TRUE(second->IsStarted());
    EXPECT_FALSE(first->IsStarted());
    EXPECT_FALSE(Registered(kOffsetKind));
    EXPECT_FALSE(Listed(KAM_CommandBase_ptr(second)));
    // Its end removes no registration of a later run of the kind.
    OffsetRunCommand_ptr third = StartRun(1);
    EXPECT_TRUE(third->IsStarted());
    EXPECT_TRUE(Registered(kOffsetKind));
    second->dialog->Finish(false);
    EXPECT_TRUE(Registered(kOffsetKind));
}

TEST_F(OpenRunTest, ClosingTheDocumentCancelsTheRunAndEmptiesTheRegistry) {
    OffsetRunCommand_ptr run = StartRun();
    const std::string before = TableFingerprint(*doc);
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"2"));
    KAM_CloseDocumentEvent close;
    KAM_ModelEventHandler::Instance()->Publish(close);
    EXPECT_FALSE(run->IsStarted());
    EXPECT_FALSE(run->dialog->IsOpen());
    EXPECT_EQ(KAM_CommandBase::GetRunningCommands().GetCount(), 0);
    EXPECT_EQ(KAM_UpdateHandler::Instance()->GetCommands().GetCount(), 0);
    EXPECT_EQ(TableFingerprint(*doc), before);
    EXPECT_TRUE(StartRun()->IsStarted());
}

TEST_F(OpenRunTest, AFailedOperatorCreationLeavesTheKindFree) {
    OffsetRunSetup setup;
    setup.failOperator = true;
    OffsetRunCommand_ptr failed = MakeRun(std::move(setup));
    EXPECT_FALSE(failed->Start(kOffsetKind, L""));
    EXPECT_FALSE(failed->IsStarted());
    EXPECT_FALSE(Registered(kOffsetKind));
    EXPECT_FALSE(Listed(KAM_CommandBase_ptr(failed)));
    OffsetRunCommand_ptr next = StartRun();
    EXPECT_TRUE(next->IsStarted());
    EXPECT_EQ(next->closeDialogCalls, 0);  // nothing was finished in its place
}

TEST_F(OpenRunTest, ForeignUndoEventsAndRefusedStepsChangeNothing) {
    OffsetRunCommand_ptr run = StartRun();
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"2"));
    KAM_UndoRedoEvent foreign(KAM_UndoRedoEvent::Undo, run->GetRunId() + 100);
    KAM_ModelEventHandler::Instance()->Publish(foreign);
    run->GetControl()->Publish(foreign);
    EXPECT_EQ(Manager(run).GetCurrentIndex(), 1);
    EXPECT_EQ(Distance(run), 2.0);
    // Undo beyond the first transaction answers 2 and stays there.
    EXPECT_EQ(run->HandleUndoRedo(true), kTransactionDone);
    EXPECT_EQ(run->HandleUndoRedo(true), kTransactionNothingDone);
    EXPECT_EQ(Manager(run).GetCurrentIndex(), 0);

    // Without inputs the operator's CanExecute refuses: no step runs.
    OffsetRunCommand_ptr empty = MakeRun({});
    ASSERT_TRUE(empty->Start(kOffsetKind + 1, L""));
    modes.clear();
    ASSERT_TRUE(empty->dialog->Act(L"set", L"key:Distance", L"5"));
    EXPECT_TRUE(modes.empty());
    EXPECT_EQ(Manager(empty).GetTransactionCount(), 1);
    EXPECT_EQ(ResultCount(empty), 0);
}

TEST_F(OpenRunTest, ADragIsOneTransactionThatOneUndoTakesBack) {
    OffsetRunCommand_ptr run = StartRun();
    ASSERT_TRUE(run->dialog->Act(L"drag", L"key:Distance", L"1.5 2 2.5"));
    EXPECT_EQ(modes,
              (std::vector<int>{KAM_TransactionDynamicStep, KAM_TransactionDynamicStep, KAM_TransactionDynamicEnd}));
    EXPECT_EQ(Manager(run).GetTransactionCount(), 2);
    EXPECT_EQ(Manager(run).GetCurrentTransaction()->GetState(), KAM_Transaction::kStateClosed);
    EXPECT_EQ(run->GetControl()->GetForcedTransactionMode(),
              KAM_TransactionUndefined);  // set by the run after the drag
    EXPECT_EQ(ResultCount(run), 2);
    ASSERT_TRUE(run->dialog->Act(L"click", L"Undo"));
    EXPECT_EQ(Manager(run).GetCurrentIndex(), 0);
    EXPECT_EQ(Distance(run), 1.0);
    // An ordinary change afterwards is a step of its own again.
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"3"));
    EXPECT_EQ(Manager(run).GetTransactionCount(), 2);
    EXPECT_EQ(modes.back(), KAM_TransactionApply);
}

TEST_F(OpenRunTest, ApplyOnDemandComputesOnApplyAndOkWithoutChangeDoesNotRecompute) {
    OffsetRunSetup setup;
    setup.inputs = PickCurves(2);
    setup.applyOnDemand = true;
    OffsetRunCommand_ptr run = MakeRun(std::move(setup));
    ASSERT_TRUE(run->Start(kOffsetKind, L""));
    ASSERT_TRUE(run->dialog->Act(L"click", L"Apply"));
    EXPECT_EQ(modes, std::vector<int>{KAM_TransactionApply});
    EXPECT_STREQ(Manager(run).GetCurrentTransaction()->GetName().c_str(), "ApplyButton");
    ASSERT_TRUE(run->dialog->Act(L"click", L"OK"));
    EXPECT_EQ(modes, std::vector<int>{KAM_TransactionApply});    // OK sent execute false
    EXPECT_EQ(CurveHeights(), (std::vector<double>{1.0, 2.0}));  // the applied results committed
}

TEST_F(OpenRunTest, QueryFinishOnSaveEndsTheRunWithOkWithoutRecomputing) {
    OffsetRunCommand_ptr run = StartRun();
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"2"));
    ASSERT_TRUE(run->dialog->Act(L"save", L""));
    EXPECT_FALSE(run->IsStarted());
    EXPECT_EQ(modes, std::vector<int>{KAM_TransactionApply});
    EXPECT_EQ(CurveHeights(), (std::vector<double>{2.0, 3.0}));
}

TEST_F(OpenRunTest, OkDuringASelectionDefersTheCloseUntilTheSelectionEnds) {
    OffsetRunSetup setup;
    setup.inputs = PickCurves(2);
    setup.selectorImpl = RecordingSelectorImpl_ptr::Adopt(new RecordingSelectorImpl);
    RecordingSelectorImpl_ptr impl = setup.selectorImpl;
    OffsetRunCommand_ptr run = MakeRun(std::move(setup));
    ASSERT_TRUE(run->Start(kOffsetKind, L""));
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"2"));
    KAM_ControlBase_ptr control = run->GetControl();
    impl->m_getReturned = false;  // a get waits for the user
    ASSERT_TRUE(run->dialog->Act(L"click", L"OK"));
    // The last step ran and the run ended, but the control waits for the selection.
    EXPECT_FALSE(run->IsStarted());
    EXPECT_EQ(CurveHeights(), (std::vector<double>{2.0, 3.0}));
    EXPECT_EQ(control->GetState(), KAM_ControlBase::kOkRequested);
    EXPECT_TRUE(run->dialog->IsOpen());
    EXPECT_NE(std::find(impl->calls.begin(), impl->calls.end(), "CancelSelection"), impl->calls.end());
    // The get returns; the next parameter change completes the close.
    impl->ReturnGet();
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"7"));
    EXPECT_EQ(control->GetState(), KAM_ControlBase::kClosedAfterOk);
    EXPECT_FALSE(run->dialog->IsOpen());
}

// Persistence of marked parameters in the command's settings file.
class PersistentRunTest : public OpenRunTest {
protected:
    void SetUp() override {
        OpenRunTest::SetUp();
        folder = std::make_unique<KAM_TestFolder>();
        CreateSettingsStore(L"Norvel\\Test\\");
    }
    void TearDown() override {
        OpenRunTest::TearDown();
        KAM_Settings::DeleteInstance();
        folder.reset();
    }
    OffsetRunCommand_ptr StartPersistent() {
        OffsetRunSetup setup;
        setup.inputs = PickCurves(1, 30.0);
        setup.persistent = true;
        OffsetRunCommand_ptr run = MakeRun(std::move(setup));
        EXPECT_TRUE(run->Start(kOffsetKind, L""));
        return run;
    }
    std::filesystem::path SettingsFile() {
        KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore();
        std::wstring path = store->GetFilePath(L"Offset").c_str();
        for (wchar_t& c : path)
            if (c == L'\\') c = L'/';
        return std::filesystem::path(path);
    }
    std::unique_ptr<KAM_TestFolder> folder;
};

TEST_F(PersistentRunTest, AMarkedParameterIsWrittenOnOkAndReadAtTheNextStart) {
    OffsetRunCommand_ptr missing = StartPersistent();
    EXPECT_EQ(Distance(missing), 1.0);  // no file: the value stays
    ASSERT_TRUE(missing->dialog->Act(L"set", L"key:Distance", L"2.5"));
    ASSERT_TRUE(missing->dialog->Act(L"click", L"OK"));
    double stored = 0.0;
    ASSERT_TRUE(KAM_Settings::GetRhinoStore()->GetDouble(L"Distance", stored, -1.0, L"Offset"));
    EXPECT_EQ(stored, 2.5);
    OffsetRunCommand_ptr next = StartPersistent();
    KAM_ValueParameterUI_ptr ui(next->GetControl()->FindParameter("Distance"));
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->GetDoubleValue(), 2.5);
    next->dialog->Finish(false);
}

TEST_F(PersistentRunTest, AGarbledOrUnreadableSettingsFileKeepsTheValue) {
    std::filesystem::create_directories(SettingsFile().parent_path());
    {
        std::ofstream garbage(SettingsFile(), std::ios::binary);
        garbage << "\x01\xff[settings\nDistance=abc\n=\n";
    }
    OffsetRunCommand_ptr garbled = StartPersistent();
    KAM_ValueParameterUI_ptr ui(garbled->GetControl()->FindParameter("Distance"));
    EXPECT_EQ(ui->GetDoubleValue(), 1.0);
    garbled->dialog->Finish(false);
    std::filesystem::remove(SettingsFile());
    std::filesystem::create_directory(SettingsFile());  // a folder where the file should be
    OffsetRunCommand_ptr unreadable = StartPersistent();
    ui = KAM_ValueParameterUI_ptr(unreadable->GetControl()->FindParameter("Distance"));
    EXPECT_EQ(ui->GetDoubleValue(), 1.0);
    ASSERT_TRUE(unreadable->dialog->Act(L"click", L"OK"));  // the write fails quietly
    EXPECT_FALSE(unreadable->IsStarted());
}

}  // namespace

namespace {

// A host move of an input: the document replaces the object, and the model events announce it.
void AnnounceMove(const KAM_FeatureObj_ptr& oldFeature, const KAM_FeatureObj_ptr& newFeature) {
    KAM_FeatureModifyEvent event;
    KAM_FeatureModificationInfo info;
    info.oldObject = KAM_BaseUnknown_ptr(oldFeature);
    info.newObject = KAM_BaseUnknown_ptr(newFeature);
    info.m_type = KAM_FeatureModificationInfo::Modified;
    event.GetModifications().Append(info);
    KAM_ModelEventHandler::Instance()->Publish(event);
}

TEST_F(OpenRunTest, AnOutsideMoveReRunsTheCommandAndCollapsesItsHistory) {
    OffsetRunSetup setup;
    setup.inputs = PickCurves(2);
    const KAM_FeatureList inputs = setup.inputs;
    OffsetRunCommand_ptr run = MakeRun(std::move(setup));
    ASSERT_TRUE(run->Start(kOffsetKind, L""));
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"2"));
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"3"));
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"4"));
    ASSERT_EQ(Manager(run).GetCurrentIndex(), 3);
    modes.clear();
    const KAM_FeatureObj_ptr moved(Wrap(doc->AddCurveObject(Cubic(10.0))));
    AnnounceMove(inputs[0], moved);
    EXPECT_EQ(modes, std::vector<int>{KAM_TransactionExternalUpdate});
    EXPECT_EQ(run->GetOperator()->GetInputParameter()->GetObject(0).Get(), moved.Get());
    ASSERT_EQ(Manager(run).GetTransactionCount(), 2);
    EXPECT_EQ(Manager(run).GetCurrentIndex(), 1);
    EXPECT_EQ(Manager(run).GetCurrentTransaction()->GetStep(), 1);
    // The results follow the moved input: 10 + 4.
    KAM_BoundingBox box;
    ASSERT_TRUE(run->GetOperator()->GetOutputFeatures()[0]->GetBoundingBox(box));
    EXPECT_NEAR(box.m_min.z, 14.0, 1e-9);
    EXPECT_EQ(ResultCount(run), 2);
    // One undo goes back to "Initial".
    ASSERT_TRUE(run->dialog->Act(L"click", L"Undo"));
    EXPECT_EQ(Manager(run).GetCurrentIndex(), 0);
    EXPECT_EQ(Distance(run), 1.0);
    EXPECT_FALSE(run->dialog->enabled[DialogDouble::kUndo]);
}

TEST_F(OpenRunTest, AnOutsideChangeBeforeAnyStepOnlyRefreshes) {
    OffsetRunSetup setup;
    setup.inputs = PickCurves(1);
    const KAM_FeatureList inputs = setup.inputs;
    OffsetRunCommand_ptr run = MakeRun(std::move(setup));
    ASSERT_TRUE(run->Start(kOffsetKind, L""));
    AnnounceMove(inputs[0], KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Cubic(5.0)))));
    EXPECT_TRUE(modes.empty());
    EXPECT_EQ(Manager(run).GetTransactionCount(), 1);
}

TEST_F(OpenRunTest, TheInputSelectionShowsItsFeedbackInTheControlsContainer) {
    OffsetRunCommand_ptr run = StartRun();
    KAM_SelectionParameter_ptr curves(run->GetControl()->FindParameter("Curves"));
    ASSERT_TRUE(curves);
    EXPECT_EQ(curves->GetCount(), 2);
    EXPECT_TRUE(run->GetControl()->GetSelector()->GetRequest()->Contains(curves));
    EXPECT_FALSE(run->GetControl()->ShowSelectionFeedback(true));  // not highlighted yet
    curves->SetHighlight(true, false);
    ASSERT_TRUE(run->GetControl()->ShowSelectionFeedback(true));
    std::vector<KAM_DisplayObject_ptr> found;
    run->GetControl()->GetDisplayObjectContainer()->FindByName("SelectionFeedbackCurves", found);
    EXPECT_EQ(found.size(), 2u);
    KAM_DisplayObjectContainer_ptr container = run->GetControl()->GetDisplayObjectContainer();
    ASSERT_TRUE(run->dialog->Act(L"click", L"Cancel"));
    EXPECT_EQ(container->GetCount(), 0);  // the close removed results and feedback
}

}  // namespace

namespace {

// Records the steps a control asks for.
class ApplyRecorder : public KAM_EventSubscriber {
public:
    void Listen(const KAM_ControlBase_ptr& control) { control->Subscribe(this, KAM_ApplyEvent(), &On); }
    static void On(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        auto* e = static_cast<KAM_ApplyEvent*>(event);
        static_cast<ApplyRecorder*>(self)->heard.push_back({e->m_mode, e->m_execute});
    }
    std::vector<std::pair<int, bool>> heard;
};

TEST_F(OpenRunTest, ControlStepsFollowTheForcedModeAndTheDynamicSuppression) {
    OffsetRunCommand_ptr run = StartRun();
    KAM_ControlBase_ptr control = run->GetControl();
    auto recorder = KAM_Ptr<ApplyRecorder>::Adopt(new ApplyRecorder);
    recorder->Listen(control);
    // Two requests before the pending step runs: the last name and mode win, one step runs.
    control->ForceApply("First", KAM_TransactionApply);
    control->ForceApply("Second", KAM_TransactionApply);
    control->ApplyPending();
    control->ApplyPending();
    EXPECT_EQ(recorder->heard, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_STREQ(Manager(run).GetCurrentTransaction()->GetName().c_str(), "Second");
    // A mode 4 request runs and puts the forced mode back to 0.
    control->ForceApply("End", KAM_TransactionDynamicEnd);
    control->ApplyPending();
    EXPECT_EQ(control->GetForcedTransactionMode(), 0);
    // With the dynamic suppression on, a drag's start and steps ask for nothing; its end does.
    recorder->heard.clear();
    control->m_dynamicSuppressed = true;
    ASSERT_TRUE(run->dialog->Act(L"drag", L"key:Distance", L"5 6"));
    EXPECT_EQ(recorder->heard, (std::vector<std::pair<int, bool>>{{4, true}, {4, true}}));
    EXPECT_FALSE(control->m_dynamicSuppressed);
    EXPECT_EQ(Manager(run).GetTransactionCount(), 2);  // no drag transaction
}

// A step that writes many results brings them into the dialog key by key; the enable states are
// computed once after the first key and once at the end, not once per key. Undo and a drag step
// bring all the values back with the same two.
TEST_F(OpenRunTest, OneEditComputesTheEnableStatesAFewTimesWhateverTheStepWrites) {
    std::vector<int> edits;
    for (const int results : {0, 1, 12}) {
        int states = 0;
        OffsetRunSetup setup;
        setup.inputs = PickCurves(2, 10.0 * results);
        setup.resultValues = results;
        setup.enableStates = &states;
        OffsetRunCommand_ptr run = MakeRun(std::move(setup));
        ASSERT_TRUE(run->Start(kOffsetKind, L"KAM_Offset.htm"));
        ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"2"));
        const int edit = states;
        edits.push_back(edit);
        EXPECT_GE(edit, 2) << results;  // after the edit and after the step
        EXPECT_LE(edit, 6) << results;
        if (results > 0) {
            const std::string last = "Result" + std::to_string(results - 1);
            EXPECT_EQ(run->GetOperator()->GetParameterList()->GetIntValue(last.c_str()), 1) << "the step wrote";
        }
        states = 0;
        ASSERT_TRUE(run->dialog->Act(L"click", L"Undo"));
        EXPECT_LE(states, 6) << results;
        EXPECT_GE(states, 1) << results;
        states = 0;
        ASSERT_TRUE(run->dialog->Act(L"drag", L"key:Distance", L"5 6"));
        EXPECT_LE(states, 6 * 3) << results << ": a drag is a start, a step and an end";
        run->dialog->Finish(false);
    }
    EXPECT_LE(edits.back() - edits.front(), 2) << "twelve results cost no more than none";
}

TEST_F(OpenRunTest, AChangeWhileTheRunIsBeingBuiltRunsNothing) {
    OffsetRunSetup setup;
    setup.inputs = PickCurves(1);
    setup.changeOnShow = L"9";  // the dialog changes a value before the start has ended
    OffsetRunCommand_ptr run = MakeRun(std::move(setup));
    ASSERT_TRUE(run->Start(kOffsetKind, L""));
    EXPECT_TRUE(modes.empty());
    EXPECT_EQ(Manager(run).GetTransactionCount(), 1);
    EXPECT_EQ(Distance(run), 9.0);  // the value went through, as the initial state
    ASSERT_TRUE(run->dialog->Act(L"set", L"key:Distance", L"2"));
    EXPECT_EQ(modes, std::vector<int>{KAM_TransactionApply});
}

TEST_F(OpenRunTest, DisplayObjectsWithoutOutputsPublishNothing) {
    OffsetRunCommand_ptr run = MakeRun({});
    ASSERT_TRUE(run->Start(kOffsetKind, L""));
    const size_t before = run->control->impl->calls.size();
    EXPECT_FALSE(run->GetControl()->UpdateDisplayObjects(true));
    EXPECT_EQ(run->control->impl->calls.size(), before);
    // Display parameters by feature kind.
    const KAM_FeatureObj_ptr curve = PickCurves(1)[0];
    KAM_DisplayParameter_ptr p = run->GetControl()->CreateDisplayParameter(curve);
    ASSERT_TRUE(p && p->IsKindOf("KAM_DisplayParameterCurve"));
    auto* c = static_cast<KAM_DisplayParameterCurve*>(p.Get());
    EXPECT_EQ(c->m_color, 0xFF0000);
    EXPECT_EQ(c->m_width, 3);
    EXPECT_EQ(c->m_controlPointSize, 2);
    const KAM_FeatureObj_ptr surface(Wrap(AddDome()));
    p = run->GetControl()->CreateDisplayParameter(surface);
    ASSERT_TRUE(p && p->IsKindOf("KAM_DisplayParameterSurface"));
    EXPECT_EQ(static_cast<KAM_DisplayParameterSurface*>(p.Get())->m_borderWidth, 4);
    EXPECT_FALSE(run->GetControl()->CreateDisplayParameter(KAM_FeatureObj_ptr()));
}

TEST_F(PersistentRunTest, ABoolIsWrittenAsZeroOrOneAndAMissingIntKeepsItsValue) {
    KAM_ParameterList_ptr model = KAM_ParFactory::CreateRootParameterList("Flags", 1);
    KAM_ParFactory::CreateBoolParameter(model, "Keep", true, 1);
    KAM_ParFactory::CreateIntParameter(model, "Count", 7, 1);
    KAM_ParameterListUI_ptr ui =
        KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), model));
    KAM_ValueParameterUI_ptr keep, count;
    ASSERT_TRUE(ui->GetValueParameterUI("Keep", keep));
    ASSERT_TRUE(ui->GetValueParameterUI("Count", count));
    KAM_ControlBase::WriteSetting(*keep, L"Flags");
    KAM_WString written;
    (void)KAM_Settings::GetRhinoStore()->Read(L"Keep", L"", nullptr, written, L"Flags");
    EXPECT_EQ(written, KAM_WString(L"1"));
    keep->SetBoolValue(false, false);
    KAM_ControlBase::ReadSetting(*keep, L"Flags");
    EXPECT_TRUE(keep->GetBoolValue());
    KAM_ControlBase::ReadSetting(*count, L"Flags");
    EXPECT_EQ(count->GetIntValue(), 7);
    ui->Invalidate();
    model->Invalidate();
}

// Each storage type through the settings file: the text the store keeps for it, the value read back
// into a fresh parameter, and a missing key that keeps the value; a bool list is not kept at all.
TEST_F(PersistentRunTest, EachStorageTypeIsKeptByItsOwnRuleAndReadBack) {
    using Make = std::function<KAM_ParameterBase_ptr(const KAM_ParameterList_ptr&)>;
    using Check = std::function<bool(const KAM_ValueParameter&)>;
    struct Case {
        const char* key;
        Make make;
        std::function<void(KAM_ValueParameter&)> set;  // a value other than the made one
        const wchar_t* text;                           // what the file holds; null: nothing
        Check isMade, isSet;
    };
    using parameter_fixture::ListOf;
    using parameter_fixture::TextsOf;
    const Case cases[] = {
        {"Int", [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateIntParameter(l, "Int", 7, 1); },
         [](KAM_ValueParameter& p) { p.SetIntValue(-42, false); }, L"-42",
         [](const KAM_ValueParameter& p) { return p.GetIntValue() == 7; },
         [](const KAM_ValueParameter& p) { return p.GetIntValue() == -42; }},
        {"Long", [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateLongParameter(l, "Long", 5); },
         [](KAM_ValueParameter& p) { p.SetLongValue(123456, false); }, L"123456",
         [](const KAM_ValueParameter& p) { return p.GetLongValue() == 5; },
         [](const KAM_ValueParameter& p) { return p.GetLongValue() == 123456; }},
        {"Bool",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateBoolParameter(l, "Bool", false, 1); },
         [](KAM_ValueParameter& p) { p.SetBoolValue(true, false); }, L"1",
         [](const KAM_ValueParameter& p) { return !p.GetBoolValue(); },
         [](const KAM_ValueParameter& p) { return p.GetBoolValue(); }},
        {"Double",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateDoubleParameter(l, "Double", 1.5, 1); },
         [](KAM_ValueParameter& p) { p.SetDoubleValue(-2.25, false); }, L"-2.250000",
         [](const KAM_ValueParameter& p) { return p.GetDoubleValue() == 1.5; },
         [](const KAM_ValueParameter& p) { return p.GetDoubleValue() == -2.25; }},
        {"Text", [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateStringParameter(l, "Text", "ab"); },
         [](KAM_ValueParameter& p) { p.SetStringValue("c d", false); }, L"c d",
         [](const KAM_ValueParameter& p) { return p.GetStringValue() == KAM_String("ab"); },
         [](const KAM_ValueParameter& p) { return p.GetStringValue() == KAM_String("c d"); }},
        {"Wide",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateWStringParameter(l, "Wide", L"xy", 1); },
         [](KAM_ValueParameter& p) { p.SetWStringValue(L"uvw", false); }, L"uvw",
         [](const KAM_ValueParameter& p) { return p.GetWStringValue() == KAM_WString(L"xy"); },
         [](const KAM_ValueParameter& p) { return p.GetWStringValue() == KAM_WString(L"uvw"); }},
        {"Ints",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateIntListParameter(l, "Ints", 1, 10); },
         [](KAM_ValueParameter& p) {
             p.SetIntListValue(ListOf({1, -2, 3}), false);
         },
         L"1;;-2;;3;;", [](const KAM_ValueParameter& p) { return p.GetListCount() == 0; },
         [](const KAM_ValueParameter& p) {
             return p.GetIntListValue() == ListOf({1, -2, 3});
         }},
        {"Reals",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateDoubleListParameter(l, "Reals", 1, 10); },
         [](KAM_ValueParameter& p) {
             p.SetDoubleListValue(ListOf({0.5, -1.25}), false);
         },
         L"0.500000;;-1.250000;;", [](const KAM_ValueParameter& p) { return p.GetListCount() == 0; },
         [](const KAM_ValueParameter& p) {
             return p.GetDoubleListValue() == ListOf({0.5, -1.25});
         }},
        {"Point", [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreatePointParameter(l, "Point", 1); },
         [](KAM_ValueParameter& p) { p.SetPointValue(KAM_Point3d(1, 2, -3), false); },
         L"1.000000;;2.000000;;-3.000000;;",
         [](const KAM_ValueParameter& p) {
             return p.GetDoubleListValue() == ListOf({0.0, 0.0, 0.0});
         },
         [](const KAM_ValueParameter& p) {
             return p.GetDoubleListValue() == ListOf({1.0, 2.0, -3.0});
         }},
        {"Texts", [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateStringListParameter(l, "Texts"); },
         [](KAM_ValueParameter& p) {
             p.SetStringListValue(TextsOf({"a", "", "b c"}), false);
         },
         L"a;;;;b c;;", [](const KAM_ValueParameter& p) { return p.GetListCount() == 0; },
         [](const KAM_ValueParameter& p) {
             return p.GetStringListValue().Equals(TextsOf({"a", "", "b c"}));
         }},
        {"Wides",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateWStringListParameter(l, "Wides", 1, 10); },
         [](KAM_ValueParameter& p) {
             p.SetWStringListValue(TextsOf({L"p", L"q"}), false);
         },
         L"p;;q;;", [](const KAM_ValueParameter& p) { return p.GetListCount() == 0; },
         [](const KAM_ValueParameter& p) {
             return p.GetWStringListValue().Equals(TextsOf({L"p", L"q"}));
         }},
        {"Bools", [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateBoolListParameter(l, "Bools"); },
         [](KAM_ValueParameter& p) {
             p.SetBoolListValue(ListOf({true, false}), false);
         },
         nullptr, [](const KAM_ValueParameter& p) { return p.GetListCount() == 0; },
         [](const KAM_ValueParameter& p) { return p.GetListCount() == 0; }},
    };
    // A parameter as the run holds it: the interface mirror of a model parameter.
    struct Held {
        KAM_ParameterList_ptr model = KAM_ParFactory::CreateRootParameterList("Kinds", 1);
        KAM_ParameterListUI_ptr ui;
        KAM_ValueParameterUI_ptr p;
        Held(const Make& make, const char* key) {
            make(model);
            ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), model));
            EXPECT_TRUE(ui->GetValueParameterUI(key, p));
        }
        ~Held() {
            ui->Invalidate();
            model->Invalidate();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const KAM_WString key(c.key);
        Held missing(c.make, c.key);
        ASSERT_TRUE(missing.p);
        KAM_ControlBase::ReadSetting(*missing.p, L"Kinds");
        EXPECT_TRUE(c.isMade(*missing.p)) << "a key not in the file keeps the value";
        c.set(*missing.p);
        KAM_ControlBase::WriteSetting(*missing.p, L"Kinds");
        KAM_WString written;
        (void)KAM_Settings::GetRhinoStore()->Read(key.c_str(), L"<none>", nullptr, written, L"Kinds");
        EXPECT_EQ(written, KAM_WString(c.text ? c.text : L"<none>"));
        Held next(c.make, c.key);
        ASSERT_TRUE(next.p);
        KAM_ControlBase::ReadSetting(*next.p, L"Kinds");
        EXPECT_TRUE(c.isSet(*next.p));
    }
}

}  // namespace
