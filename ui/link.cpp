// The hyperlinks.
#include "ui/link.h"

#include <string>

#include "platform/mfc/afx_win_app.h"
#include "platform/windows/shell/shell_execute.h"
#include "platform/windows/user/win_message_box.h"
#include "ui/ui_utilities.h"

IMPLEMENT_DYNAMIC(KAM_LinkBase, CStatic)

BEGIN_MESSAGE_MAP(KAM_LinkBase, CStatic)
ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

KAM_LinkBase::KAM_LinkBase() : m_hand(LoadCursorW(nullptr, IDC_HAND)) {}

KAM_LinkBase::~KAM_LinkBase() {
    if (m_toolTip.GetSafeHwnd()) (void)m_toolTip.DestroyWindow();
    if (GetSafeHwnd()) (void)DestroyWindow();
}

void KAM_LinkBase::PreSubclassWindow() {
    (void)ModifyStyle(0, SS_NOTIFY);
    auto font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    if (!font) font = GetStockObject(DEFAULT_GUI_FONT);
    if (!font) font = GetStockObject(ANSI_VAR_FONT);
    LOGFONTW f{};
    if (font && GetObjectW(font, sizeof f, &f) > 0) {
        f.lfUnderline = TRUE;
        f.lfWeight = FW_BOLD;
        if (m_font.CreateFontIndirect(&f))
            (void)SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), 0);
    }
    if (m_toolTip.Create(this)) {
        CRect client;
        GetClientRect(&client);
        (void)m_toolTip.AddTool(this, m_target, &client, 1);
    }
}

BOOL KAM_LinkBase::PreTranslateMessage(MSG* msg) {
    if (m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(msg);
    return CStatic::PreTranslateMessage(msg);
}

void KAM_LinkBase::OnClicked() {
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", m_target, nullptr, nullptr, SW_SHOW);
    if (reinterpret_cast<INT_PTR>(result) > 32) return;
    const CString text = CString(L"Cannot open URL:\n") + m_target;
    (void)AfxMessageBox(text, MB_ICONERROR);
}

HBRUSH KAM_LinkBase::CtlColor(HDC dc, UINT) {
    (void)::SetTextColor(dc, RGB(0, 0, 230));
    (void)SetBkMode(dc, TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

BOOL KAM_LinkBase::OnSetCursor(CWnd*, UINT, UINT) {
    if (!m_hand) return FALSE;
    (void)SetCursor(m_hand);
    return TRUE;
}

BOOL KAM_LinkBase::OnEraseBkgnd(HDC dc) {
    CRect r;
    GetClientRect(&r);
    (void)FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    return TRUE;
}

void KAM_LinkBase::SetLink(const wchar_t* text) {
    if (!GetSafeHwnd()) return;
    m_target = text ? text : L"";
    std::wstring shown = m_target.Str();
    for (size_t at = shown.find(L"http://"); at != std::wstring::npos; at = shown.find(L"http://", at))
        shown.erase(at, 7);
    SetWindowText(shown.c_str());
    // The tooltip names the whole target (made empty at creation, before any target was known).
    if (m_toolTip.GetSafeHwnd()) m_toolTip.UpdateTipText(m_target, this, 1);
    Invalidate(TRUE);
    UpdateWindow();
}

const wchar_t* KAM_DefaultLinkAddress() { return L"http://www.kam-plyra.example"; }

IMPLEMENT_DYNAMIC(KAM_Link, KAM_LinkBase)

BOOL KAM_Link::CreateShowing(CWnd* dialog, const wchar_t* caption) {
    BeginCreate(dialog, -1, this);
    if (!dialog) return FALSE;
    const int width = caption && *caption ? GetTextWidth(dialog->GetSafeHwnd(), caption) : 0;
    if (!CStatic::Create(caption, WS_VISIBLE | SS_CENTERIMAGE, CRect(0, 0, width, 21), dialog,
                         static_cast<UINT>(m_controlId)))
        return FALSE;
    if (m_font.GetSafeHandle()) (void)SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), 0);
    SetLink(caption);
    return TRUE;
}

BOOL KAM_Link::Create(CWnd* dialog) {
    if (!CreateShowing(dialog, KAM_DefaultLinkAddress())) return FALSE;
    (void)ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL KAM_Link::CreateWithText(CWnd* dialog, const wchar_t* target, const wchar_t* text) {
    if (!CreateShowing(dialog, text)) return FALSE;
    m_target = target ? target : L"";
    if (m_toolTip.GetSafeHwnd()) m_toolTip.UpdateTipText(m_target, this, 1);
    SetWindowText(text);
    (void)ShowWindow(SW_SHOW);
    return TRUE;
}

void KAM_Link::Redraw() {
    if (!GetSafeHwnd()) return;
    Invalidate(TRUE);
    UpdateWindow();
}
