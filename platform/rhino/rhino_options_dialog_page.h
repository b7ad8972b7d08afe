// A plug-in's page of the host's Options dialog. The host collects pages from every loaded plug-in
// (CRhinoPlugIn::AddPagesToOptionsDialog, in the plug-in's module state), owns them from then on, and
// makes each page's window from its template as a child of the dialog, titled with its local title.
// OK calls every page's OnApply in order, then asks each page to destroy itself (DestroyPage);
// Cancel only destroys them.
#pragma once

#include "platform/mfc/afx_dialog.h"

class KAM_PLATFORM_API CRhinoOptionsDialogPage : public CDialog {
    DECLARE_DYNAMIC(CRhinoOptionsDialogPage)
public:
    CRhinoOptionsDialogPage(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

    virtual const wchar_t* EnglishPageTitle() = 0;
    virtual const wchar_t* LocalPageTitle() = 0;
    // The user confirmed the dialog; false keeps the page's values unapplied (the host reports it).
    virtual BOOL OnApply() { return TRUE; }
    // The host's request to destroy the page: its window goes, then the page object (delete this).
    virtual void DestroyPage();

    // Host side: the page's window in the dialog, in the calling module's state; false for a missing
    // template or a control that cannot be made.
    bool CreatePage(CWnd* dialog);

protected:
    // The stacked page's initialisation: the data exchange (CDialog's).
    BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
    void DoDataExchange(CDataExchange* dx) override { CDialog::DoDataExchange(dx); }
};
