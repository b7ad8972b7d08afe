// KAM_ThreadProgressInfo: one worker's progress shared with the user interface, and its event.
#pragma once

#include "core/event_subscriber.h"
#include "core/string.h"
#include "core/wstring.h"
#include "platform/windows/win_handle.h"

// Announces a change of a progress record; handlers read the values from the record, which they receive
// as the publisher.
class KAM_ProgressInfoEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_ProgressInfoEvent, "KAM_Event")

public:
    enum Code { StateChanged = 0, TextChanged = 1, ValueChanged = 2, RangeChanged = 3 };
    KAM_ProgressInfoEvent() = default;
    explicit KAM_ProgressInfoEvent(int code) : m_code(code) {}
    int m_code = StateChanged;
};

// The progress of one worker, shared by the worker and the user interface. Every setter takes the record's
// recursive mutex, stores a changed value and publishes KAM_ProgressInfoEvent while still holding it, so
// handlers run on the writing thread and may call the setters again. A setter given the current value does
// nothing. Subscribing and unsubscribing must not run while a worker publishes.
class KAM_ThreadProgressInfo : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_ThreadProgressInfo, "KAM_EventSubscriber")

public:
    enum State { Running = 2, StopRequested = 3, Stopped = 4, Finished = 5, Failed = 6 };

    explicit KAM_ThreadProgressInfo(const KAM_String& name);
    ~KAM_ThreadProgressInfo() override;

    // Edits
    void SetState(int state);
    void SetText(const KAM_WString& text);
    void SetValue(double value);  // used in integer mode 0
    // Ignored unless the integer mode is 0.
    void SetRange(double minimum, double maximum, double step);
    void SetIntValue(int value);  // used in integer mode 1
    // Ignored unless the integer mode is 1.
    void SetIntRange(int minimum, int maximum, int step);
    // 0: the double fields carry the progress, 1: the integer fields. A change publishes code 3.
    void SetIntegerMode(int mode);

    // Queries, each a consistent reading taken under the mutex
    bool HasName(const KAM_String& name) const;
    const KAM_String& GetName() const { return m_name; }  // fixed at construction
    int GetState() const;
    KAM_WString GetText() const;
    int GetIntegerMode() const;
    double GetValue() const;
    void GetRange(double& minimum, double& maximum, double& step) const;
    int GetIntValue() const;
    void GetIntRange(int& minimum, int& maximum, int& step) const;

private:
    class Lock;
    void PublishChange(int code);

    const KAM_String m_name;
    int m_state = 0;
    KAM_WString m_text;
    int m_integerMode = 0;
    double m_value = 0.0;
    double m_rangeMin = 0.0;
    double m_rangeMax = 100.0;
    double m_rangeStep = 1.0;
    int m_intValue = 0;
    int m_intRangeMin = 0;
    int m_intRangeMax = 100;
    int m_intRangeStep = 1;
    HANDLE m_mutex = nullptr;
};

KAM_DECLARE_PTR(KAM_ThreadProgressInfo);
KAM_DECLARE_PTR(KAM_ProgressInfoEvent);
