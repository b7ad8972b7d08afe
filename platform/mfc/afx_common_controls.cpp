// The range controls and the tooltip through their messages.
#include "platform/mfc/afx_common_controls.h"

#include "platform/windows/user/win_message.h"

KAM_IMPLEMENT_PLATFORM_DYNAMIC(CSliderCtrl, CWnd)
KAM_IMPLEMENT_PLATFORM_DYNAMIC(CSpinButtonCtrl, CWnd)
KAM_IMPLEMENT_PLATFORM_DYNAMIC(CProgressCtrl, CWnd)
KAM_IMPLEMENT_PLATFORM_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

HWND Handle(const CWnd* window) { return window ? window->m_hWnd : nullptr; }

TOOLINFOW Tool(HWND owner, const CWnd* window, UINT_PTR id) {
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = id ? Handle(window) : owner;
    info.uId = id ? id : reinterpret_cast<UINT_PTR>(Handle(window));
    info.uFlags = id ? 0 : TTF_IDISHWND;
    return info;
}

}  // namespace

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(TRACKBAR_CLASSW, L"", style | WS_CHILD, rect, parent, id);
}
void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) {
    (void)SendMessage(TBM_SETRANGE, static_cast<WPARAM>(redraw), MAKELPARAM(minimum, maximum));
}
void CSliderCtrl::GetRange(int& minimum, int& maximum) const {
    minimum = GetRangeMin();
    maximum = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
int CSliderCtrl::GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
void CSliderCtrl::SetPos(int position) { (void)SendMessage(TBM_SETPOS, TRUE, static_cast<LPARAM>(position)); }
int CSliderCtrl::GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
int CSliderCtrl::SetPageSize(int size) {
    return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, static_cast<LPARAM>(size)));
}
int CSliderCtrl::SetLineSize(int size) {
    return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, static_cast<LPARAM>(size)));
}
CWnd* CSliderCtrl::SetBuddy(CWnd* buddy, BOOL left) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(
        SendMessage(TBM_SETBUDDY, static_cast<WPARAM>(left), reinterpret_cast<LPARAM>(Handle(buddy)))));
}
CWnd* CSliderCtrl::GetBuddy(BOOL left) const {
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TBM_GETBUDDY, static_cast<WPARAM>(left))));
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(UPDOWN_CLASSW, L"", style | WS_CHILD, rect, parent, id);
}
void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    (void)SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
}
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    (void)SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}
int CSpinButtonCtrl::SetPos32(int position) {
    return static_cast<int>(SendMessage(UDM_SETPOS32, 0, static_cast<LPARAM>(position)));
}
int CSpinButtonCtrl::GetPos32() const { return static_cast<int>(SendMessage(UDM_GETPOS32)); }
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(Handle(buddy)))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(PROGRESS_CLASSW, L"", style | WS_CHILD, rect, parent, id);
}
void CProgressCtrl::SetRange(short lower, short upper) { (void)SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
void CProgressCtrl::SetRange32(int lower, int upper) {
    (void)SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
}
void CProgressCtrl::GetRange(int& lower, int& upper) const {
    lower = static_cast<int>(SendMessage(PBM_GETRANGE, TRUE));
    upper = static_cast<int>(SendMessage(PBM_GETRANGE, FALSE));
}
int CProgressCtrl::SetPos(int position) {
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(position)));
}
int CProgressCtrl::GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
int CProgressCtrl::OffsetPos(int delta) {
    return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta)));
}
int CProgressCtrl::SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    if (!CWnd::CreateEx(0, TOOLTIPS_CLASSW, L"", WS_POPUP | style, 0, 0, 0, 0, Handle(parent), nullptr)) return FALSE;
    m_owner = Handle(parent);
    return TRUE;
}
BOOL CToolTipCtrl::AddTool(CWnd* window, LPCWSTR text, const RECT* rect, UINT_PTR id) {
    if (!window || !window->m_hWnd) return FALSE;
    TOOLINFOW info = Tool(m_owner, window, id);
    info.uFlags |= TTF_SUBCLASS;
    if (rect) info.rect = *rect;
    info.lpszText = const_cast<LPWSTR>(text ? text : L"");
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}
void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR id) {
    TOOLINFOW info = Tool(m_owner, window, id);
    (void)SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}
void CToolTipCtrl::UpdateTipText(LPCWSTR text, CWnd* window, UINT_PTR id) {
    TOOLINFOW info = Tool(m_owner, window, id);
    info.lpszText = const_cast<LPWSTR>(text ? text : L"");
    (void)SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}
void CToolTipCtrl::GetText(CString& text, CWnd* window, UINT_PTR id) const {
    wchar_t buffer[kToolTipTextLimit + 1] = {};
    TOOLINFOW info = Tool(m_owner, window, id);
    info.lpszText = buffer;
    (void)SendMessage(TTM_GETTEXTW, kToolTipTextLimit + 1, reinterpret_cast<LPARAM>(&info));
    text = buffer;
}
int CToolTipCtrl::GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
void CToolTipCtrl::RelayEvent(MSG* msg) { (void)SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
void CToolTipCtrl::Activate(BOOL activate) { (void)SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(activate)); }
