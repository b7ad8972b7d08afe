// KAM_ThreadProgressInfo: the locked setters and getters that publish progress changes.
#include "core/thread_progress_info.h"

#include "platform/windows/win_mutex.h"

// Holds the record's mutex for one scope, and a reference to the record, so that a handler dropping the
// last outside reference cannot destroy it before the mutex is given back.
class KAM_ThreadProgressInfo::Lock {
public:
    explicit Lock(const KAM_ThreadProgressInfo& record) : m_record(record) {
        if (record.RefCount() > 0) m_keepAlive = KAM_BaseUnknown_ptr(const_cast<KAM_ThreadProgressInfo*>(&record));
        m_owned = record.m_mutex && WaitForSingleObject(record.m_mutex, INFINITE) == WAIT_OBJECT_0;
    }
    ~Lock() {
        if (m_owned) ReleaseMutex(m_record.m_mutex);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    KAM_BaseUnknown_ptr m_keepAlive;  // released after the mutex
    const KAM_ThreadProgressInfo& m_record;
    bool m_owned = false;
};

KAM_ThreadProgressInfo::KAM_ThreadProgressInfo(const KAM_String& name)
    : m_name(name), m_mutex(CreateMutexW(nullptr, FALSE, nullptr)) {}

KAM_ThreadProgressInfo::~KAM_ThreadProgressInfo() {
    if (m_mutex) CloseHandle(m_mutex);
    m_mutex = nullptr;
}

void KAM_ThreadProgressInfo::PublishChange(int code) {
    KAM_ProgressInfoEvent event(code);
    Publish(&event);
}

void KAM_ThreadProgressInfo::SetState(int state) {
    Lock lock(*this);
    if (state == m_state) return;
    m_state = state;
    PublishChange(KAM_ProgressInfoEvent::StateChanged);
}

void KAM_ThreadProgressInfo::SetText(const KAM_WString& text) {
    Lock lock(*this);
    if (!(text != m_text)) return;
    m_text = text;
    PublishChange(KAM_ProgressInfoEvent::TextChanged);
}

void KAM_ThreadProgressInfo::SetValue(double value) {
    Lock lock(*this);
    if (value == m_value) return;  // a NaN never equals: it is stored and announced
    m_value = value;
    PublishChange(KAM_ProgressInfoEvent::ValueChanged);
}

void KAM_ThreadProgressInfo::SetRange(double minimum, double maximum, double step) {
    Lock lock(*this);
    if (m_integerMode != 0) return;
    if (minimum == m_rangeMin && maximum == m_rangeMax && step == m_rangeStep) return;
    m_rangeMin = minimum;
    m_rangeMax = maximum;
    m_rangeStep = step;
    PublishChange(KAM_ProgressInfoEvent::RangeChanged);
}

void KAM_ThreadProgressInfo::SetIntValue(int value) {
    Lock lock(*this);
    if (value == m_intValue) return;
    m_intValue = value;
    PublishChange(KAM_ProgressInfoEvent::ValueChanged);
}

void KAM_ThreadProgressInfo::SetIntRange(int minimum, int maximum, int step) {
    Lock lock(*this);
    if (m_integerMode != 1) return;
    if (minimum == m_intRangeMin && maximum == m_intRangeMax && step == m_intRangeStep) return;
    m_intRangeMin = minimum;
    m_intRangeMax = maximum;
    m_intRangeStep = step;
    PublishChange(KAM_ProgressInfoEvent::RangeChanged);
}

void KAM_ThreadProgressInfo::SetIntegerMode(int mode) {
    Lock lock(*this);
    if (mode == m_integerMode) return;
    m_integerMode = mode;
    PublishChange(KAM_ProgressInfoEvent::RangeChanged);
}

bool KAM_ThreadProgressInfo::HasName(const KAM_String& name) const { return m_name == name; }

int KAM_ThreadProgressInfo::GetState() const {
    Lock lock(*this);
    return m_state;
}

KAM_WString KAM_ThreadProgressInfo::GetText() const {
    Lock lock(*this);
    return m_text;
}

int KAM_ThreadProgressInfo::GetIntegerMode() const {
    Lock lock(*this);
    return m_integerMode;
}

double KAM_ThreadProgressInfo::GetValue() const {
    Lock lock(*this);
    return m_value;
}

void KAM_ThreadProgressInfo::GetRange(double& minimum, double& maximum, double& step) const {
    Lock lock(*this);
    minimum = m_rangeMin;
    maximum = m_rangeMax;
    step = m_rangeStep;
}

int KAM_ThreadProgressInfo::GetIntValue() const {
    Lock lock(*this);
    return m_intValue;
}

void KAM_ThreadProgressInfo::GetIntRange(int& minimum, int& maximum, int& step) const {
    Lock lock(*this);
    minimum = m_intRangeMin;
    maximum = m_intRangeMax;
    step = m_intRangeStep;
}
