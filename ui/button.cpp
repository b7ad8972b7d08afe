// The push buttons.
#include "ui/button.h"

#include "framework/parameters/value_parameter.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/rhino/rhino_color_dialog.h"
#include "platform/windows/gdi/win_resource_image.h"
#include "ui/ui_utilities.h"

IMPLEMENT_DYNAMIC(KAM_Button, CButton)

BEGIN_MESSAGE_MAP(KAM_Button, CButton)
ON_WM_SIZE()
END_MESSAGE_MAP()

KAM_Button::~KAM_Button() {
    if (GetSafeHwnd()) (void)DestroyWindow();
    if (m_swatch) (void)DeleteObject(m_swatch);
}

BOOL KAM_Button::Create(CWnd* parent, const wchar_t* caption, int controlId, int parentItemId) {
    if (controlId != -1) m_controlId = controlId;
    BeginCreate(parent, parentItemId, this);
    CWnd* host = ParentWindow();
    if (!host) return FALSE;
    const int width = caption && *caption ? GetTextWidth(parent->GetSafeHwnd(), caption) + 12 : 0;
    if (!CButton::Create(caption, WS_CHILD | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, CRect(0, 0, width, 21), host,
                         static_cast<UINT>(m_controlId)))
        return FALSE;
    (void)SendMessage(WM_SETFONT, static_cast<WPARAM>(parent->SendMessage(WM_GETFONT)), 0);
    (void)ShowWindow(SW_SHOW);
    return TRUE;
}

void KAM_Button::SetIcon(UINT iconId, int cx, int cy) {
    m_mode = kIcon;
    if (!GetSafeHwnd()) return;
    (void)SetWindowPos(nullptr, 0, 0, cx + 6, cy + 6, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    (void)ModifyStyle(BS_BITMAP, BS_ICON);
    auto icon =
        static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(iconId), IMAGE_ICON, cx, cy, LR_SHARED));
    (void)CButton::SetIcon(icon);
}

void KAM_Button::SetCheckMode(bool checked) {
    if (m_mode != kCheck) {
        m_mode = kCheck;
        if (GetSafeHwnd()) (void)ModifyStyle(0, BS_PUSHLIKE | BS_CHECKBOX);
    }
    if (GetSafeHwnd()) CButton::SetCheck(checked ? 1 : 0);
}

void KAM_Button::UpdateColorBitmap() {
    if (!GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    HDC dc = GetDC(GetSafeHwnd());
    HBITMAP swatch = CreateCompatibleBitmap(dc, client.Width() - 10, client.Height() - 10);
    if (swatch) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, swatch);
        HBRUSH brush = CreateSolidBrush(m_colour);
        const RECT all{0, 0, client.Width() - 10, client.Height() - 10};
        (void)FillRect(memory, &all, brush);
        (void)DeleteObject(brush);
        (void)SelectObject(memory, old);
        (void)DeleteDC(memory);
    }
    (void)ReleaseDC(GetSafeHwnd(), dc);
    if (!swatch) return;  // a button too small for a swatch keeps its image
    (void)ModifyStyle(BS_ICON, BS_BITMAP);
    HBITMAP replaced = CButton::SetBitmap(swatch);
    if (replaced && replaced == m_swatch) (void)DeleteObject(replaced);
    m_swatch = swatch;
}

bool KAM_Button::ChooseColor(COLORREF&) { return false; }

void KAM_Button::WriteToParameter(int code, NMHDR*) {
    auto* v = KAM_KindCast<KAM_ValueParameter>(m_parameter.RawObject());
    if (code != BN_CLICKED || !v) return;
    if (m_mode == kCheck) {
        if (!v->GetBoolValue()) v->SetBoolValue(true, true);
        return;
    }
    v->ToggleBoolValue(true);
}

void KAM_Button::UpdateFromParameter() {
    const auto* v = KAM_KindCast<KAM_ValueParameter>(m_parameter.RawObject());
    if (m_mode == kCheck && v) SetCheckMode(v->GetBoolValue());
}

void KAM_Button::OnSize(UINT type, int cx, int cy) {
    CButton::OnSize(type, cx, cy);
    if (m_mode == kColour) UpdateColorBitmap();
}

IMPLEMENT_DYNAMIC(KAM_Rhino_Button, KAM_Button)

BEGIN_MESSAGE_MAP(KAM_Rhino_Button, KAM_Button)
ON_BN_CLICKED_REFLECT(OnClicked)
END_MESSAGE_MAP()

bool KAM_Rhino_Button::ChooseColor(COLORREF& colour) {
    if (m_mode != kColour) return false;
    ON_Color picked(static_cast<uint32_t>(m_colour));
    if (!RhinoColorDialog(AfxGetHostMainWindow(), picked, false, nullptr)) return false;
    m_colour = static_cast<COLORREF>(static_cast<uint32_t>(picked)) & 0x00FFFFFFu;
    colour = m_colour;
    UpdateColorBitmap();
    return true;
}

void KAM_Rhino_Button::WriteToParameter(int, NMHDR*) {
    if (auto* v = KAM_KindCast<KAM_ValueParameter>(m_parameter.RawObject()))
        v->SetLongValue(static_cast<int>(m_colour), true);
}

void KAM_Rhino_Button::UpdateFromParameter() {
    const auto* v = KAM_KindCast<KAM_ValueParameter>(m_parameter.RawObject());
    if (!v) return;
    m_colour = static_cast<COLORREF>(v->GetIntValue());
    m_mode = kColour;
    UpdateColorBitmap();
}

void KAM_Rhino_Button::OnClicked() {
    COLORREF colour = m_colour;
    if (m_mode != kColour || !IsWindowEnabled() || !ChooseColor(colour)) return;
    m_colour = colour;
    WriteToParameter(BN_CLICKED, nullptr);
    if (CWnd* parent = GetParent()) (void)parent->SendMessage(WM_COMMAND, MAKEWPARAM(m_controlId, BN_CLICKED), 0);
}
