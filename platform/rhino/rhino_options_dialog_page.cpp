// Options dialog pages.
#include "platform/rhino/rhino_options_dialog_page.h"

KAM_IMPLEMENT_PLATFORM_DYNAMIC(CRhinoOptionsDialogPage, CDialog)

void CRhinoOptionsDialogPage::DestroyPage() {
    if (m_hWnd) (void)DestroyWindow();
    delete this;
}

bool CRhinoOptionsDialogPage::CreatePage(CWnd* dialog) {
    if (!CreateAsChild(m_nIDTemplate, dialog)) return false;
    const wchar_t* title = LocalPageTitle();
    (void)::SetWindowTextW(m_hWnd, title ? title : L"");
    (void)ShowWindow(SW_SHOW);
    return true;
}
