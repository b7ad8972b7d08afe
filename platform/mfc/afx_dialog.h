// CDialog: dialogs made from the calling module's registered templates (afx_module_state.h), and
// the data exchange that attaches CWnds to their controls (DDX_Control).
//
// Modeless: Create makes the window and its controls (dialog units through the fixed base units),
// sends WM_INITDIALOG (OnInitDialog: the data exchange, then the focus to the first tab stop when it
// answers TRUE) and shows it when the template is WS_VISIBLE. OnOK and OnCancel end it with
// EndDialog, which for a modeless dialog only hides it: it is reused, never destroyed.
//
// Modal: DoModal disables the owner, makes and shows the dialog, then runs the host's modal step
// (one script line each) until EndDialog; when the host has no more lines the dialog is cancelled
// (OnCancel, else EndDialog(IDCANCEL)). The owner is enabled again before the dialog is destroyed.
// DoModal answers EndDialog's value, or -1 when the template is missing or a control cannot be made.
#pragma once

#include "platform/mfc/afx_wnd.h"

class KAM_PLATFORM_API CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    bool m_bFailed = false;  // a control the exchange needed was missing
    void Fail() { m_bFailed = true; }
};

// Attaches control (once) to the dialog's direct child of that id; a missing child fails the exchange.
KAM_PLATFORM_API void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// The child's text to or from value.
KAM_PLATFORM_API void DDX_Text(CDataExchange* dx, int id, CString& value);
// A button's check state (BST_*) to or from value.
KAM_PLATFORM_API void DDX_Check(CDataExchange* dx, int id, int& value);

class KAM_PLATFORM_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

    // Modeless; the owner is parent's top-level window, else the host's main window. False, and no
    // window, for a template the calling module has not registered, or a control that cannot be made.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // DoDataExchange in the direction given; false when an exchange failed.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // Key input to the dialog or its controls goes through IsDialogMessage.
    BOOL PreTranslateMessage(MSG* msg) override;
    bool IsModal() const { return m_inModal; }
    // Modeless, as a child of parent at its top-left corner whatever the template's style and
    // position (a dock bar's client); false as Create is.
    BOOL CreateAsChild(UINT templateId, CWnd* parent);

    UINT m_nIDTemplate = 0;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    virtual void DoDataExchange(CDataExchange*) {}
    LRESULT HandleInitDialog(WPARAM, LPARAM);
    // The close box: IDCANCEL as its Cancel button would send it (nothing while that button is greyed).
    void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    bool MakeFromTemplate(UINT templateId, HWND owner, bool show, bool child = false);
    int m_nModalResult = -1;
    bool m_inModal = false;
    bool m_ended = false;
};

// Host side: the step a modal loop runs until its dialog ends; it answers false when no line is
// left to answer with. Null (the default) answers false at once: the dialog is cancelled.
using AfxModalStep = bool (*)(void* context);
KAM_PLATFORM_API void AfxSetModalStep(AfxModalStep step, void* context);
