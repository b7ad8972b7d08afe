// The help-language page of the host's Options dialog.
#include "Rhino_ModelingPlugIn/global_options_page.h"

#include <cwchar>
#include <string>

#include "core/rhino_settings_impl.h"
#include "core/settings.h"
#include "platform/windows/gdi/win_font.h"
#include "platform/windows/user/win_controls.h"
#include "platform/windows/win_files.h"
#include "ui/shell/help.h"

namespace {

// The folder text ends with a separator, so these are its sub-folders (any entry counts).
bool Exists(const ON_wString& folder, const wchar_t* name) {
    const std::wstring path = std::wstring(folder.Array()) + name;
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A Tahoma of height 12; false when the font cannot be made.
bool MakeFont(CFont& font, int weight, bool italic) {
    LOGFONTW f{};
    f.lfHeight = 12;
    f.lfWeight = weight;
    f.lfItalic = italic ? 1 : 0;
    std::wcsncpy(f.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
    return font.CreateFontIndirect(&f) != FALSE;
}

}  // namespace

KAM_GlobalOptionsPage::KAM_GlobalOptionsPage(CWnd* parent) : CRhinoOptionsDialogPage(kTemplateId, parent) {}

void KAM_GlobalOptionsPage::DoDataExchange(CDataExchange* dx) {
    CRhinoOptionsDialogPage::DoDataExchange(dx);
    DDX_Control(dx, kHeadingId, m_heading);
    DDX_Control(dx, kLanguageListId, m_languages);
}

BOOL KAM_GlobalOptionsPage::OnInitDialog() {
    (void)CRhinoOptionsDialogPage::OnInitDialog();
    ON_wString doc, language;
    (void)ResolveHelpLocation(&doc, nullptr, &language);
    if (!doc.IsEmpty()) {
        if (Exists(doc, L"Japanese")) (void)m_languages.AddString(L"Japanese");
        if (Exists(doc, L"German")) (void)m_languages.AddString(L"German");
    }
    (void)m_languages.AddString(L"English");
    (void)m_languages.SelectString(-1, language.Array());

    if (MakeFont(m_headingFont, FW_BOLD, false) && m_heading.m_hWnd)
        (void)m_heading.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_headingFont)), TRUE);
    if (CWnd* note = GetDlgItem(kNoteId); note && MakeFont(m_noteFont, FW_NORMAL, true))
        (void)note->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_noteFont)), TRUE);
    return TRUE;
}

BOOL KAM_GlobalOptionsPage::OnApply() {
    const int chosen = m_languages.m_hWnd ? m_languages.GetCurSel() : CB_ERR;
    if (chosen == CB_ERR) return TRUE;
    CString text;
    m_languages.GetLBText(chosen, text);
    if (KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore())
        (void)store->Write(text, L"OnlineHelpLanguage", L"Language", L"Global");
    return TRUE;
}

void KAM_RegisterGlobalOptionsPageResources(AFX_MODULE_STATE& state) {
    constexpr UINT page = KAM_GlobalOptionsPage::kTemplateId;
    (void)state.RegisterDialogTemplate(page, L"", WS_CHILD, 0, 0, 355, 126, L"MS Shell Dlg", 8);
    (void)state.AddDialogItem(page, L"Static", L"Online Help", KAM_GlobalOptionsPage::kHeadingId, WS_CHILD | WS_VISIBLE,
                              0, 6, 348, 8);
    (void)state.AddDialogItem(page, L"Static", L"Language", 0xFFFF, WS_CHILD | WS_VISIBLE, 19, 20, 36, 8);
    (void)state.AddDialogItem(page, L"ComboBox", L"", KAM_GlobalOptionsPage::kLanguageListId,
                              WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 57, 18, 69,
                              30);
    (void)state.AddDialogItem(page, L"Static", L"(Restart required to activate.)", KAM_GlobalOptionsPage::kNoteId,
                              WS_CHILD | WS_VISIBLE, 135, 20, 120, 8);
}
