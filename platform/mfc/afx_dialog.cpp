// CDialog and the data exchange.
#include "platform/mfc/afx_dialog.h"

#include <mutex>

#include "platform/mfc/afx_win_app.h"

KAM_IMPLEMENT_PLATFORM_DYNAMIC(CDialog, CWnd)

namespace {

std::mutex g_step_lock;
AfxModalStep g_step = nullptr;
void* g_step_context = nullptr;

bool RunModalStep() {
    AfxModalStep step;
    void* context;
    {
        std::lock_guard<std::mutex> hold(g_step_lock);
        step = g_step;
        context = g_step_context;
    }
    return step && step(context);
}

HWND TopLevel(HWND w) {
    while (w && (static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)) & WS_CHILD)) w = ::GetParent(w);
    return w;
}

}  // namespace

void AfxSetModalStep(AfxModalStep step, void* context) {
    std::lock_guard<std::mutex> hold(g_step_lock);
    g_step = step;
    g_step_context = context;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (control.m_hWnd) return;
    const HWND item = dx->m_pDlgWnd ? ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id) : nullptr;
    if (!item || !control.SubclassWindow(item)) dx->Fail();
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    const HWND item = dx->m_pDlgWnd ? ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id) : nullptr;
    if (!item) return dx->Fail();
    if (dx->m_bSaveAndValidate)
        CWnd::FromHandle(item)->GetWindowText(value);
    else
        (void)::SetWindowTextW(item, value);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    const HWND item = dx->m_pDlgWnd ? ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id) : nullptr;
    if (!item) return dx->Fail();
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(item, BM_GETCHECK, 0, 0));
    else
        (void)::SendMessageW(item, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_WM_CLOSE()
END_MESSAGE_MAP()

bool CDialog::MakeFromTemplate(UINT templateId, HWND owner, bool show, bool child) {
    const KAM_DialogTemplate* t = AfxGetModuleState()->FindDialogTemplate(templateId);
    if (!t || m_hWnd || (child && !owner)) return false;
    DWORD style = t->style & ~WS_VISIBLE;
    if (child) style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU)) | WS_CHILD;
    if (!(style & WS_CHILD)) style |= WS_POPUP;
    const int x = child ? 0 : AfxDialogUnitsToPixelsX(t->x), y = child ? 0 : AfxDialogUnitsToPixelsY(t->y);
    if (!CreateEx(t->ex_style, kAfxDialogClass, t->caption.c_str(), style, x, y, AfxDialogUnitsToPixelsX(t->cx),
                  AfxDialogUnitsToPixelsY(t->cy), owner, nullptr))
        return false;
    for (const KAM_DialogItemTemplate& item : t->items) {
        const HWND control =
            CreateWindowExW(item.ex_style, item.class_name.c_str(), item.text.c_str(), item.style | WS_CHILD,
                            AfxDialogUnitsToPixelsX(item.x), AfxDialogUnitsToPixelsY(item.y),
                            AfxDialogUnitsToPixelsX(item.cx), AfxDialogUnitsToPixelsY(item.cy), m_hWnd,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), AfxGetInstanceHandle(), nullptr);
        if (!control) {
            (void)DestroyWindow();
            return false;
        }
    }
    HWND first = nullptr;
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c && !first; c = ::GetWindow(c, GW_HWNDNEXT))
        if ((static_cast<DWORD>(GetWindowLongPtrW(c, GWL_STYLE)) & WS_TABSTOP) && ::IsWindowEnabled(c)) first = c;
    const LRESULT focus = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
    if (!m_hWnd) return false;  // destroyed by its own initialisation
    if (focus && first && ::IsWindow(first)) (void)::SetFocus(first);
    if (show || (t->style & WS_VISIBLE)) (void)ShowWindow(SW_SHOW);
    return true;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    if (parent) m_pParentWnd = parent;
    const HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : AfxGetHostMainWindow();
    return MakeFromTemplate(templateId, owner, false);
}

BOOL CDialog::CreateAsChild(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    return MakeFromTemplate(templateId, parent ? parent->m_hWnd : nullptr, false, true);
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd) return -1;
    const HWND owner = TopLevel(m_pParentWnd ? m_pParentWnd->m_hWnd : AfxGetHostMainWindow());
    const bool reenable = owner && ::IsWindowEnabled(owner);
    if (reenable) (void)::EnableWindow(owner, FALSE);
    m_nModalResult = -1;
    m_ended = false;
    m_inModal = true;
    if (!MakeFromTemplate(m_nIDTemplate, owner, true)) {
        m_inModal = false;
        if (reenable) (void)::EnableWindow(owner, TRUE);
        return -1;
    }
    while (!m_ended && m_hWnd) {
        if (RunModalStep()) continue;
        OnCancel();  // nobody is left to answer
        if (!m_ended) EndDialog(IDCANCEL);
    }
    m_inModal = false;
    if (reenable) (void)::EnableWindow(owner, TRUE);
    (void)DestroyWindow();
    return m_nModalResult < 0 ? IDCANCEL : m_nModalResult;
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    if (m_inModal) m_ended = true;
    if (m_hWnd) (void)ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
    (void)UpdateData(FALSE);
    return TRUE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnClose() {
    const HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    if (cancel && !::IsWindowEnabled(cancel)) return;
    (void)SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    if (!m_hWnd) return FALSE;
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP && msg->message != WM_CHAR)) return FALSE;
    return IsDialogMessage(msg);
}
