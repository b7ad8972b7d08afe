// KAM_GlobalMatchingProgressRelay: state events of a progress record handed to the user-interface thread.
#include "analysis/matching/global_matching_progress_relay.h"

#include <mutex>

#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/win_thread.h"

namespace {

constexpr const wchar_t* kClassName = L"KAM_GlobalMatchingProgressRelay";
std::mutex g_classLock;
int g_classUsers = 0;

}  // namespace

class KAM_GlobalMatchingProgressRelay::Subscriber : public KAM_EventSubscriber {
public:
    explicit Subscriber(KAM_GlobalMatchingProgressRelay* relay) : m_relay(relay) {}
    static void OnEvent(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        const auto* e = KAM_KindCast<const KAM_ProgressInfoEvent>(event);
        if (e) static_cast<Subscriber*>(self)->m_relay->OnProgressEvent(e->m_code);
    }
    KAM_GlobalMatchingProgressRelay* m_relay;
};

KAM_GlobalMatchingProgressRelay::KAM_GlobalMatchingProgressRelay(Handler handler)
    : m_handler(std::move(handler)), m_uiThread(GetCurrentThreadId()) {
    {
        std::lock_guard<std::mutex> lock(g_classLock);
        if (g_classUsers++ == 0) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &WindowProc;
            wc.lpszClassName = kClassName;
            (void)RegisterClassW(&wc);
        }
    }
    m_window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (m_window) (void)SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

KAM_GlobalMatchingProgressRelay::~KAM_GlobalMatchingProgressRelay() {
    Detach();
    if (m_window) (void)DestroyWindow(m_window);
    std::lock_guard<std::mutex> lock(g_classLock);
    // The class's procedure lives in this library, which may be unloaded after the last relay.
    if (--g_classUsers == 0) (void)UnregisterClassW(kClassName, nullptr);
}

void KAM_GlobalMatchingProgressRelay::Attach(const KAM_ThreadProgressInfo_ptr& record) {
    Detach();
    m_record = record;
    if (!m_record) return;
    m_subscriber = KAM_EventSubscriber_ptr::Adopt(new Subscriber(this));
    m_record->Subscribe(m_subscriber.Get(), KAM_ProgressInfoEvent(), &Subscriber::OnEvent);
}

void KAM_GlobalMatchingProgressRelay::Detach() {
    if (m_record && m_subscriber) m_record->Unsubscribe(m_subscriber.Get());
    m_subscriber.Reset();
    m_record.Reset();
}

KAM_GlobalMatchingProgressRelay::Change KAM_GlobalMatchingProgressRelay::Read(int code) const {
    Change c;
    c.code = code;
    if (!m_record) return c;
    c.state = m_record->GetState();
    c.text = m_record->GetText().c_str();
    c.value = m_record->GetValue();
    return c;
}

void KAM_GlobalMatchingProgressRelay::OnProgressEvent(int code) {
    if (GetCurrentThreadId() != m_uiThread) {
        // Never wait on the user-interface thread here: the worker holds the record's mutex.
        {
            std::lock_guard<std::mutex> lock(m_pendingLock);
            m_pending.push_back(Read(code));
        }
        if (m_window) (void)PostMessageW(m_window, kStateMessage, 0, 0);
        return;
    }
    HandlePending();
    ++m_handled;
    if (m_handler) m_handler(Read(code));
}

void KAM_GlobalMatchingProgressRelay::HandlePending() {
    for (;;) {
        Change c;
        {
            std::lock_guard<std::mutex> lock(m_pendingLock);
            if (m_pending.empty()) return;
            c = std::move(m_pending.front());
            m_pending.pop_front();
        }
        ++m_handled;
        if (m_handler) m_handler(c);
    }
}

LRESULT CALLBACK KAM_GlobalMatchingProgressRelay::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kStateMessage) {
        auto* relay = reinterpret_cast<KAM_GlobalMatchingProgressRelay*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (relay) relay->HandlePending();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
