// The container of composite widgets.
#include "ui/container.h"

IMPLEMENT_DYNAMIC(KAM_Container, CWnd)

BOOL KAM_Container::Create(CWnd* dialog, int width, int parentItemId) {
    BeginCreate(dialog, parentItemId, this);
    if (!dialog) return FALSE;
    if (!CWnd::CreateEx(WS_EX_CONTROLPARENT, L"Static", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                        CRect(0, 0, width == -1 ? 40 : width, 21), dialog, static_cast<UINT>(m_controlId)))
        return FALSE;
    (void)ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL KAM_Container::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (m_owner && m_owner->GetSafeHwnd()) (void)m_owner->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
}

BOOL KAM_Container::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const LRESULT answer = m_owner && m_owner->GetSafeHwnd() ? m_owner->SendMessage(WM_NOTIFY, wParam, lParam) : 0;
    if (result) *result = answer;
    return TRUE;
}

LRESULT KAM_Container::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam && m_owner && m_owner->GetSafeHwnd())
        (void)m_owner->SendMessage(message, wParam, lParam);
    return CWnd::DefWindowProc(message, wParam, lParam);
}
