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

void KAM_GlobalMatchingProgressRelay::OnProgressEvent(int code) {
    if (code != KAM_ProgressInfoEvent::StateChanged) return;
    if (GetCurrentThreadId() != m_uiThread) {
        // Never wait here: the worker holds the record's mutex.
        if (m_window) (void)PostMessageW(m_window, kStateMessage, 0, 0);
        return;
    }
    Handle();
}

void KAM_GlobalMatchingProgressRelay::Handle() {
    if (!m_record) return;
    const int state = m_record->GetState();
    ++m_handled;
    if (m_handler) m_handler(state);
}

LRESULT CALLBACK KAM_GlobalMatchingProgressRelay::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kStateMessage) {
        auto* relay = reinterpret_cast<KAM_GlobalMatchingProgressRelay*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (relay) relay->Handle();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
