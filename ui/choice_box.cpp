// The radio box and the check box.
#include "ui/choice_box.h"

#include "framework/parameters/value_parameter.h"
#include "platform/windows/user/win_message_box.h"
#include "ui/ui_utilities.h"

IMPLEMENT_DYNAMIC(KAM_RadioBox, CButton)
IMPLEMENT_DYNAMIC(KAM_CheckBox, CButton)

namespace {

int ButtonWidth(CWnd* dialog, const wchar_t* text) {
    return text && *text ? GetTextWidth(dialog->GetSafeHwnd(), text) + 16 : 16;
}

void TakeFont(CWnd& window, CWnd* dialog) {
    (void)window.SendMessage(WM_SETFONT, static_cast<WPARAM>(dialog->SendMessage(WM_GETFONT)), 0);
}

}  // namespace

KAM_RadioBox::~KAM_RadioBox() {
    for (int k = 0; k < m_count; ++k)
        if (m_buttons[k].GetSafeHwnd()) (void)m_buttons[k].DestroyWindow();
}

void KAM_RadioBox::Place(CWnd* dialog) {
    m_owner = dialog;
    m_parentItemId = -1;
    m_ownWindow = this;
    EnsureControlId();
    (void)KAM_NextControlId(kMaxButtons);
}

bool KAM_RadioBox::AddButton(const wchar_t* text, int value) {
    if (m_count >= kMaxButtons) {
        (void)MessageBoxW(m_owner ? m_owner->GetSafeHwnd() : nullptr,
                          L"Achtung: Es sind keine weiteren Buttons f\u00fcr diese KAM_RadioBox erlaubt!", L"", MB_OK);
        return false;
    }
    if (!m_owner) return false;
    const int k = m_count;
    const DWORD style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (k == 0 ? WS_GROUP : 0);
    if (!m_buttons[k].Create(text ? text : L"", style, CRect(0, 0, ButtonWidth(m_owner, text), 21), m_owner,
                             static_cast<UINT>(m_controlId + k)))
        return false;
    TakeFont(m_buttons[k], m_owner);
    (void)m_buttons[k].ShowWindow(SW_SHOW);
    m_values[k] = value == kIndexValue ? k : value;
    ++m_count;
    return true;
}

bool KAM_RadioBox::AddContinuityButtons(int count) {
    for (int v = 0; v < count && v < 4; ++v)
        if (!AddButton(KAM_kContinuityNames[v], v)) return false;
    return true;
}

void KAM_RadioBox::DisableValue3Button() {
    for (int k = 0; k < m_count; ++k)
        if (m_values[k] == 3) {
            (void)m_buttons[k].EnableWindow(FALSE);
            return;
        }
}

void KAM_RadioBox::SetEnabled(bool enabled) {
    for (int k = 0; k < m_count; ++k) (void)m_buttons[k].EnableWindow(enabled);
}

void KAM_RadioBox::SetHeight(int height) {
    for (int k = 0; k < m_count; ++k) {
        CRect r;
        m_buttons[k].GetWindowRect(&r);
        (void)m_buttons[k].SetWindowPos(nullptr, 0, 0, r.Width(), height, SWP_NOMOVE | SWP_NOZORDER);
    }
}

void KAM_RadioBox::SetWidth(int width) {
    for (int k = 0; k < m_count; ++k) {
        CRect r;
        m_buttons[k].GetWindowRect(&r);
        (void)m_buttons[k].SetWindowPos(nullptr, 0, 0, width, r.Height(), SWP_NOMOVE | SWP_NOZORDER);
    }
}

void KAM_RadioBox::WriteToParameter(int, NMHDR*) {
    auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get());
    if (!p) return;
    for (int k = 0; k < m_count; ++k)
        if (m_buttons[k].GetCheck() == BST_CHECKED) {
            p->SetIntValue(m_values[k], true);
            return;
        }
}

void KAM_RadioBox::UpdateFromParameter() {
    const auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get());
    if (!p) return;
    const int value = p->GetIntValue();
    for (int k = 0; k < m_count; ++k) {
        if (m_values[k] != value) continue;
        for (int j = 0; j < m_count; ++j) m_buttons[j].SetCheck(j == k ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
}

KAM_CheckBox::~KAM_CheckBox() {
    if (GetSafeHwnd()) (void)DestroyWindow();
}

BOOL KAM_CheckBox::Create(CWnd* dialog, const wchar_t* text) {
    BeginCreate(dialog, -1, this);
    if (!dialog || !CButton::Create(text ? text : L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                    CRect(0, 0, ButtonWidth(dialog, text), 21), dialog, static_cast<UINT>(m_controlId)))
        return FALSE;
    TakeFont(*this, dialog);
    (void)ReadFromSettings();
    (void)ShowWindow(SW_SHOW);
    return TRUE;
}

void KAM_CheckBox::WriteToParameter(int, NMHDR*) {
    if (auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get()))
        p->SetBoolValue(GetCheck() == BST_CHECKED, true);
}

void KAM_CheckBox::UpdateFromParameter() {
    if (const auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get()))
        SetCheck(p->GetBoolValue() ? BST_CHECKED : BST_UNCHECKED);
}

bool KAM_CheckBox::ReadFromSettings() {
    int value = 0;
    if (!ReadSetting(value)) return false;
    SetCheck(value != 0 ? BST_CHECKED : BST_UNCHECKED);
    return true;
}

bool KAM_CheckBox::WriteToSettings() { return WriteSetting(GetCheck() == BST_CHECKED ? 1 : 0); }
