// Tests of KAM_ThreadProgressInfo: publishing changes, reentrant handlers, concurrent writers.
#include "core/thread_progress_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "core/thread.h"

namespace {

// Logs the codes it receives and runs an optional reaction, on the publishing thread.
class ProgressWatcher : public KAM_EventSubscriber {
public:
    static void OnProgress(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr& publisher, int) {
        auto* watcher = static_cast<ProgressWatcher*>(self);
        KAM_ProgressInfoEvent_ptr progress(event);
        KAM_ThreadProgressInfo_ptr record(publisher);
        ASSERT_FALSE(progress.IsEmpty());
        ASSERT_FALSE(record.IsEmpty());
        watcher->codes.push_back(progress->m_code);
        if (watcher->reaction) watcher->reaction(*record, progress->m_code);
    }
    std::vector<int> codes;
    std::function<void(KAM_ThreadProgressInfo&, int code)> reaction;
};
KAM_DECLARE_PTR(ProgressWatcher);

struct Watched {
    KAM_ThreadProgressInfo_ptr record = KAM_ThreadProgressInfo_ptr::Adopt(new KAM_ThreadProgressInfo("Pairing"));
    ProgressWatcher_ptr watcher = ProgressWatcher_ptr::Adopt(new ProgressWatcher);
    Watched() { record->Subscribe(watcher.Get(), KAM_ProgressInfoEvent(), &ProgressWatcher::OnProgress); }
};

TEST(ThreadProgressInfo, NewRecord) {
    KAM_ThreadProgressInfo record("Pairing");
    EXPECT_TRUE(record.IsKindOf("KAM_EventSubscriber"));
    EXPECT_TRUE(record.HasName("Pairing"));
    EXPECT_FALSE(record.HasName("pairing"));
    EXPECT_FALSE(record.HasName(KAM_String()));
    EXPECT_EQ(record.GetState(), 0);
    EXPECT_TRUE(record.GetText().IsEmpty());
    EXPECT_EQ(record.GetIntegerMode(), 0);
    EXPECT_EQ(record.GetValue(), 0.0);
    double lo = -1, hi = -1, step = -1;
    record.GetRange(lo, hi, step);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 100.0);
    EXPECT_EQ(step, 1.0);
    int ilo = -1, ihi = -1, istep = -1;
    record.GetIntRange(ilo, ihi, istep);
    EXPECT_EQ(ilo, 0);
    EXPECT_EQ(ihi, 100);
    EXPECT_EQ(istep, 1);
    EXPECT_EQ(record.GetIntValue(), 0);
}

TEST(ThreadProgressInfo, SettersPublishOnlyChanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(KAM_ThreadProgressInfo&)> act;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"same state", [](auto& r) { r.SetState(0); }, {}},
        {"new state", [](auto& r) { r.SetState(2); }, {0}},
        {"state twice",
         [](auto& r) {
             r.SetState(5);
             r.SetState(5);
         },
         {0}},
        {"default range", [](auto& r) { r.SetRange(0, 100, 1); }, {}},
        {"new range", [](auto& r) { r.SetRange(0, 50, 1); }, {3}},
        {"new step only", [](auto& r) { r.SetRange(0, 100, 2); }, {3}},
        {"range in integer mode",
         [](auto& r) {
             r.SetIntegerMode(1);
             r.SetRange(0, 50, 1);
         },
         {3}},
        {"integer range in double mode", [](auto& r) { r.SetIntRange(0, 50, 1); }, {}},
        {"integer range in integer mode",
         [](auto& r) {
             r.SetIntegerMode(1);
             r.SetIntRange(0, 50, 1);
             r.SetIntRange(0, 50, 1);
         },
         {3, 3}},
        {"equal empty text",
         [](auto& r) {
             r.SetText(KAM_WString());
             r.SetText(L"");
         },
         {}},
        {"new text, then the same",
         [](auto& r) {
             r.SetText(L"Pairing edges");
             r.SetText(KAM_WString(L"Pairing edges"));
         },
         {1}},
        {"same value",
         [](auto& r) {
             r.SetValue(0.0);
             r.SetValue(-0.0);
         },
         {}},
        {"new values",
         [](auto& r) {
             r.SetValue(12.5);
             r.SetValue(12.5);
             r.SetValue(13);
         },
         {2, 2}},
        {"an unordered value is never equal",
         [nan](auto& r) {
             r.SetValue(nan);
             r.SetValue(nan);
         },
         {2, 2}},
        {"integer value",
         [](auto& r) {
             r.SetIntValue(0);
             r.SetIntValue(4);
         },
         {2}},
        {"mode unchanged", [](auto& r) { r.SetIntegerMode(0); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watched w;
        c.act(*w.record);
        EXPECT_EQ(w.watcher->codes, c.codes);
    }

    Watched w;
    w.record->SetIntegerMode(1);
    w.record->SetRange(5, 6, 7);
    double lo, hi, step;
    w.record->GetRange(lo, hi, step);
    EXPECT_EQ(hi, 100.0);  // the integer mode leaves the double range alone
    w.record->SetText(L"Phase 2");
    EXPECT_TRUE(w.record->GetText() == L"Phase 2");
}

TEST(ThreadProgressInfo, HandlerMayCallSettersOfItsRecord) {
    Watched w;
    w.watcher->reaction = [](KAM_ThreadProgressInfo& record, int code) {
        if (code != KAM_ProgressInfoEvent::StateChanged) return;
        EXPECT_EQ(record.GetState(), 2);  // read under the mutex this thread holds
        record.SetText(L"running");
        record.SetValue(1.0);
    };
    w.record->SetState(2);
    EXPECT_EQ(w.watcher->codes, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(w.record->GetText() == L"running");
}

TEST(ThreadProgressInfo, DestructionInvalidatesSubscribers) {
    Watched w;
    int invalidated = 0;
    struct Sink : KAM_EventSubscriber {
        int* count = nullptr;
    };
    KAM_Ptr<Sink> sink = KAM_Ptr<Sink>::Adopt(new Sink);
    sink->count = &invalidated;
    w.record->Subscribe(sink.Get(), KAM_InvalidateEvent(),
                        [](KAM_EventSubscriber* s, KAM_Event*, KAM_EventSubscriber_ptr& publisher, int) {
                            EXPECT_TRUE(publisher.IsEmpty());
                            ++*static_cast<Sink*>(s)->count;
                        });
    w.record = nullptr;
    EXPECT_EQ(invalidated, 1);
    EXPECT_EQ(sink->RefCount(), 1);
    EXPECT_EQ(w.watcher->RefCount(), 1);
}

// A worker writing the record in steps until the user interface asks it to stop. Every range it writes
// satisfies minimum == -maximum == -step, and every text is one letter repeated.
class ProgressWorker : public KAM_Thread {
public:
    ProgressWorker(KAM_ThreadProgressInfo_ptr record, wchar_t letter, int seed)
        : m_record(std::move(record)), m_letter(letter), m_seed(seed) {}
    int Run() override {
        for (int i = 0; i < kSteps && !IsStopRequested(); ++i) {
            if (m_record->GetState() == KAM_ThreadProgressInfo::StopRequested) break;
            const double m = 1 + (i * 7 + m_seed) % 13;
            m_record->SetRange(-m, m, m);
            m_record->SetValue((i + m_seed) % 5);
            wchar_t text[16];
            const int n = 1 + (i + m_seed) % 15;
            for (int k = 0; k < n; ++k) text[k] = m_letter;
            text[n] = 0;
            m_record->SetText(text);
            steps = i + 1;
        }
        return 0;
    }
    static constexpr int kSteps = 3000;
    KAM_ThreadProgressInfo_ptr m_record;
    wchar_t m_letter;
    int m_seed;
    std::atomic<int> steps{0};
};

bool OneLetter(const KAM_WString& text) {
    for (std::size_t i = 1; i < text.GetLength(); ++i)
        if (text[i] != text[0]) return false;
    return true;
}

TEST(ThreadProgressInfo, TwoWritersAndAReaderStayConsistent) {
    KAM_ThreadProgressInfo_ptr record = KAM_ThreadProgressInfo_ptr::Adopt(new KAM_ThreadProgressInfo("Sections"));
    ProgressWatcher_ptr watcher = ProgressWatcher_ptr::Adopt(new ProgressWatcher);
    // Handlers run under the record's mutex: what they see of the record is whole, and the value they see
    // changes at every value event (an unchanged value publishes nothing).
    int badRanges = 0, badTexts = 0, repeatedValues = 0, valueEvents = 0;
    double lastValue = std::numeric_limits<double>::quiet_NaN();
    watcher->reaction = [&](KAM_ThreadProgressInfo& r, int code) {
        double lo, hi, step;
        r.GetRange(lo, hi, step);
        if (lo != -hi || step != hi) ++badRanges;
        if (!OneLetter(r.GetText())) ++badTexts;
        if (code == KAM_ProgressInfoEvent::ValueChanged) {
            ++valueEvents;
            if (r.GetValue() == lastValue) ++repeatedValues;
            lastValue = r.GetValue();
        }
    };
    record->Subscribe(watcher.Get(), KAM_ProgressInfoEvent(), &ProgressWatcher::OnProgress);
    record->SetRange(-1, 1, 1);
    record->SetState(KAM_ThreadProgressInfo::Running);

    ProgressWorker a(record, L'a', 0), b(record, L'b', 3);
    ASSERT_NE(a.Start(), nullptr);
    ASSERT_NE(b.Start(), nullptr);
    // The user interface reads along, then presses "Stop".
    int uiBad = 0;
    while (a.steps.load() < ProgressWorker::kSteps / 2 && a.IsRunning()) {
        double lo, hi, step;
        record->GetRange(lo, hi, step);
        if (lo != -hi || step != hi) ++uiBad;
        if (!OneLetter(record->GetText())) ++uiBad;
    }
    record->SetState(KAM_ThreadProgressInfo::StopRequested);
    a.Stop(true);
    b.Stop(true);

    EXPECT_EQ(badRanges, 0);
    EXPECT_EQ(badTexts, 0);
    EXPECT_EQ(repeatedValues, 0);
    EXPECT_EQ(uiBad, 0);
    EXPECT_GT(valueEvents, 0);
    EXPECT_EQ(record->GetState(), KAM_ThreadProgressInfo::StopRequested);
    EXPECT_EQ(record->RefCount(), 3);  // the test and the two workers
}

}  // namespace
