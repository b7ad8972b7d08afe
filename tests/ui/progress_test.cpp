// The progress bar's native positions and ranges, and the progress display: what it writes back
// into its record, how the record's state shows it, its layout, and the Stop button.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/ui/progress_fixture.h"
#include "tests/ui/ui_fixtures.h"

namespace {

using progress_fixture::ProgressDialog;
using progress_fixture::ProgressTest;
using ui_fixture::FixtureDialog;
using ui_fixture::ListHolder;

// Counts the events a record publishes, by code.
class EventCounter : public KAM_EventSubscriber {
public:
    static void On(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        ++static_cast<EventCounter*>(self)->counts[static_cast<KAM_ProgressInfoEvent*>(event)->m_code];
    }
    int counts[4] = {};
};

TEST(ProgressBar, NativePositionsRangesAndWrites) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value, lo, hi;
        int native;
    } cases[] = {{50, 0, 200, 250},   {50, 0, 100, 500}, {2.9, 0, 10, 290},
                 {5, 3, 3, 0},        {5, 4, 2, 0},      {kNaN, 0, 1, 0},
                 {1e300, 0, 1, 1000}, {-7, 0, 1, 0},     {0.5, -1e308, 1e308, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(KAM_ProgressBar::NativePosition(c.value, c.lo, c.hi), c.native);
    }
    FixtureDialog dialog;
    KAM_ProgressBar bar;
    ASSERT_TRUE(bar.Create(&dialog));
    double lo = 0, hi = 200, step = 1;
    bar.SetRealRange(lo, hi, step);
    bar.SetPosReal(50);
    EXPECT_EQ(bar.GetPos(), 250);
    const double newMax = 100;
    bar.SetRange(nullptr, &newMax);
    EXPECT_EQ(bar.GetPos(), 500) << "the shown value is kept";
    EXPECT_DOUBLE_EQ(bar.GetValue(), 50);
    int ilo = 0, ihi = 10, istep = 1;
    bar.SetIntRange(ilo, ihi, istep);
    const double intRange[] = {bar.GetMinimum(), bar.GetMaximum()};
    double rlo = 0, rhi = 10, rstep = 1;
    bar.SetRealRange(rlo, rhi, rstep);
    EXPECT_EQ(intRange[0], bar.GetMinimum());
    EXPECT_EQ(intRange[1], bar.GetMaximum());
    // 2.9 written into an int parameter is truncated; a real one takes the value at the position.
    ListHolder h;
    bar.SetPosReal(2.9);
    bar.Bind(KAM_ParFactory::CreateIntParameter(h.list, "Count", 0, 1), KAM_ControlBase_ptr());
    bar.WriteToParameter(0, nullptr);
    EXPECT_EQ(KAM_ValueParameter_ptr(bar.GetParameter())->GetIntValue(), 2);
    bar.Bind(KAM_ParFactory::CreateDoubleParameter(h.list, "Share", 0, 1), KAM_ControlBase_ptr());
    bar.WriteToParameter(0, nullptr);
    EXPECT_NEAR(KAM_ValueParameter_ptr(bar.GetParameter())->GetDoubleValue(), 2.9, 1e-12);
    bar.Unbind();
}

TEST_F(ProgressTest, TheDisplayWritesOnlyItsOwnKindOfValueAndOnlyChanges) {
    ProgressDialog dialog;
    KAM_ThreadProgressInfo_ptr record = Attach(dialog);
    ASSERT_TRUE(record);
    EventCounter events;
    record->Subscribe(&events, KAM_ProgressInfoEvent(), &EventCounter::On);
    KAM_Progress& p = dialog.progress;
    p.SetPosInt(4);
    EXPECT_EQ(record->GetValue(), 0) << "a real record is never written by SetPosInt";
    p.SetPosReal(12.5);
    EXPECT_EQ(record->GetValue(), 12.5);
    EXPECT_EQ(events.counts[KAM_ProgressInfoEvent::ValueChanged], 1);
    record->SetIntegerMode(1);
    record->SetIntValue(7);
    const int published = events.counts[KAM_ProgressInfoEvent::ValueChanged];
    p.SetPosInt(7);
    EXPECT_EQ(events.counts[KAM_ProgressInfoEvent::ValueChanged], published) << "an equal value publishes nothing";
    p.SetPosInt(8);
    EXPECT_EQ(record->GetIntValue(), 8);
    EXPECT_EQ(events.counts[KAM_ProgressInfoEvent::ValueChanged], published + 1);
    p.SetPosReal(3.5);
    EXPECT_EQ(record->GetIntValue(), 8) << "nor an integer record by SetPosReal";
    record->Unsubscribe(&events);
    dialog.Detach();
}

TEST_F(ProgressTest, RunningStatesShowTheBarAndStopAndTheLayoutSharesTheWidth) {
    ProgressDialog dialog;
    KAM_ThreadProgressInfo_ptr record = Attach(dialog);
    ASSERT_TRUE(record);
    KAM_Progress& p = dialog.progress;
    (void)p.SetWindowPos(nullptr, 0, 0, 200, 21, SWP_NOMOVE | SWP_NOZORDER);
    for (int state = 0; state <= 6; ++state) {
        SCOPED_TRACE(state);
        record->SetState(state);  // on this thread: shown at once
        const bool running = state == 2 || state == 3;
        EXPECT_EQ(p.BarShown(), running);
        EXPECT_EQ((p.GetBar().GetStyle() & WS_VISIBLE) != 0, running);
        EXPECT_EQ((p.GetStopButton().GetStyle() & WS_VISIBLE) != 0, running);
        EXPECT_EQ(p.GetBar().IsWindowEnabled() != FALSE, running);
        EXPECT_EQ(p.GetStopButton().IsWindowEnabled() != FALSE, running);
        EXPECT_TRUE(p.GetLabel().GetStyle() & WS_VISIBLE) << "the status label stays";
    }
    record->SetState(KAM_ThreadProgressInfo::Running);
    auto placed = [&](CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        p.ScreenToClient(&r);
        return r;
    };
    const CRect bar = placed(p.GetBar()), stop = placed(p.GetStopButton()), label = placed(p.GetLabel());
    EXPECT_EQ(bar.left, 101);
    EXPECT_EQ(bar.right, stop.left - 2);
    EXPECT_EQ(stop.right, 200);
    EXPECT_EQ(label.left, 0);
    EXPECT_EQ(label.right, 99);
    EXPECT_EQ(label.top, bar.top);
    // The record's text and range reach the display; a range of one value shows position 0.
    record->SetText(L"pairing edges");
    CString text;
    p.GetLabel().GetWindowText(text);
    EXPECT_EQ(text, L"pairing edges");
    record->SetRange(0, 200, 1);
    record->SetValue(50);
    EXPECT_EQ(p.GetBar().GetPos(), 250);
    record->SetRange(5, 5, 1);
    EXPECT_EQ(p.GetBar().GetPos(), 0);
    dialog.Detach();
}

TEST_F(ProgressTest, StopAsksTheRecordToStopAndWithoutOneChangesNothing) {
    ProgressDialog dialog;
    KAM_ThreadProgressInfo_ptr record = Attach(dialog);
    ASSERT_TRUE(record);
    record->SetState(KAM_ThreadProgressInfo::Running);
    (void)dialog.progress.GetStopButton().SendMessage(BM_CLICK);
    EXPECT_EQ(record->GetState(), KAM_ThreadProgressInfo::StopRequested);
    EXPECT_TRUE(dialog.progress.BarShown()) << "state 3 still shows the bar";
    dialog.Detach();
    EXPECT_FALSE(dialog.progress.GetProgressInfo());
    dialog.progress.SetVisible(true);
    record->SetState(KAM_ThreadProgressInfo::Running);
    (void)dialog.progress.GetStopButton().SendMessage(BM_CLICK);
    EXPECT_EQ(record->GetState(), KAM_ThreadProgressInfo::Running) << "a display without a record changes none";
}

}  // namespace
