// KAM_GlobalOptionsPage: the plug-in's page in the host's Options dialog, choosing the language of
// the compiled help among the installed help folders; stored in `Global`, section "Language", key
// "OnlineHelpLanguage", which every later help address reads.
#pragma once

#include "platform/mfc/afx_controls.h"
#include "platform/mfc/afx_gdi.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/rhino_options_dialog_page.h"

class KAM_GlobalOptionsPage : public CRhinoOptionsDialogPage {
public:
    static constexpr UINT kTemplateId = 104;
    static constexpr int kHeadingId = 3117;
    static constexpr int kLanguageListId = 1012;
    static constexpr int kNoteId = 1013;
    static constexpr const wchar_t* kTitle = L"TQ Plyra";

    explicit KAM_GlobalOptionsPage(CWnd* parent);

    const wchar_t* EnglishPageTitle() override { return m_title; }
    const wchar_t* LocalPageTitle() override { return m_title; }
    // Stores the chosen language; nothing without a choice. Always true.
    BOOL OnApply() override;
    // Fills the list with the installed languages, selects the current one, sets the two fonts.
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    CStatic m_heading;  // the host's separator
    CComboBox m_languages;
    CFont m_headingFont;
    CFont m_noteFont;
    const wchar_t* m_title = kTitle;
};

// Template 104 in the module's resources.
void KAM_RegisterGlobalOptionsPageResources(AFX_MODULE_STATE& state);
