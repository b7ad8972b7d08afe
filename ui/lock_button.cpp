// The lock button and the separator.
#include "ui/lock_button.h"

#include "framework/parameters/value_parameter.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/windows/gdi/win_resource_image.h"

IMPLEMENT_DYNAMIC(KAM_LockButton, KAM_Static)

BEGIN_MESSAGE_MAP(KAM_LockButton, KAM_Static)
ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
END_MESSAGE_MAP()

BOOL KAM_LockButton::Create(CWnd* dialog) {
    BeginCreate(dialog, -1, this);
    if (!dialog || !CStatic::Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_ICON, CRect(0, 0, 26, 20), dialog,
                                    static_cast<UINT>(m_controlId)))
        return FALSE;
    (void)SendMessage(WM_SETFONT, static_cast<WPARAM>(dialog->SendMessage(WM_GETFONT)), 0);
    (void)ReadFromSettings();
    (void)ShowWindow(SW_SHOW);
    return TRUE;
}

void KAM_LockButton::SetState(bool locked) {
    m_locked = locked;
    if (!GetSafeHwnd()) return;
    const UINT id = locked ? kLockedIcon : kUnlockedIcon;
    (void)SetIcon(
        static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_SHARED)));
    Invalidate(TRUE);
}

void KAM_LockButton::OnClicked() {
    // The dialog routed this click first and wrote the state from before it; the new one goes now.
    SetState(!m_locked);
    WriteToParameter(STN_CLICKED, nullptr);
}

void KAM_LockButton::WriteToParameter(int, NMHDR*) {
    if (auto* v = KAM_KindCast<KAM_ValueParameter>(m_parameter.RawObject())) v->SetBoolValue(m_locked, true);
}

void KAM_LockButton::UpdateFromParameter() {
    if (const auto* v = KAM_KindCast<KAM_ValueParameter>(m_parameter.RawObject())) SetState(v->GetBoolValue());
}

bool KAM_LockButton::ReadFromSettings() {
    int value = 0;
    if (!ReadSetting(value)) return false;
    SetState(value != 0);
    return true;
}

bool KAM_LockButton::WriteToSettings() { return WriteSetting(m_locked ? 1 : 0); }

IMPLEMENT_DYNAMIC(KAM_Separator, CStatic)

BOOL KAM_Separator::Create(CWnd* dialog, bool horizontal) {
    BeginCreate(dialog, -1, this);
    const DWORD style = WS_CHILD | WS_VISIBLE | (horizontal ? SS_ETCHEDHORZ : SS_ETCHEDVERT);
    if (!dialog || !CStatic::Create(L"", style, horizontal ? CRect(0, 0, 21, 1) : CRect(0, 0, 1, 21), dialog,
                                    static_cast<UINT>(m_controlId)))
        return FALSE;
    (void)SendMessage(WM_SETFONT, static_cast<WPARAM>(dialog->SendMessage(WM_GETFONT)), 0);
    (void)ShowWindow(SW_SHOW);
    return TRUE;
}
