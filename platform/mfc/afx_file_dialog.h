// CFileDialog: the common open and save dialog, Explorer style. DoModal makes the dialog window (the
// "common dialog"), titled by m_ofn.lpstrTitle or "Open" / "Save As", owned by the caller's owner (or
// the host's main window, disabled meanwhile), with:
//   - the folder view, child 1121, whose child list view (id 1) shows the current folder's folders
//     and then its files, each sorted by name, each item's data an item list of its full path
//     (shell_items.h), freed when the dialog ends; a change of its items' states notifies 1121, so
//     that a hook subclassing 1121 sees LVN_ITEMCHANGED;
//   - the file name edit 1152 and the OK and Cancel buttons;
//   - with OFN_ENABLETEMPLATE, the caller's child pane: the template m_ofn.lpTemplateName of the
//     module whose state is current, made as a child of the common dialog and as this object's
//     window (its OnInitDialog runs then); the placeholder 1119 may stand in it.
// Then the pane gets WM_NOTIFY CDN_INITDONE and CDN_FOLDERCHANGE from the common dialog (an OFNOTIFYW).
// The common dialog answers WM_GETISHELLBROWSER with a browser whose active view's folder view gives
// the item at an index of the list.
//
// The current folder is the folder part of the initial name when it has one, else
// m_ofn.lpstrInitialDir, else "C:\" (each a Windows path, its separators made backslashes).
//
// Answers come from the host's answerer (AfxSetFileDialogAnswerer), as a person acts: select an item
// of the folder, confirm a path, cancel. Without an answerer, or when it has none left, the dialog is
// cancelled. Confirming: a name is taken in the current folder, the default extension added to a name
// without one; a folder, or a file in a folder that does not exist, is refused with a message box and
// the dialog stays open; a save dialog with OFN_OVERWRITEPROMPT asks before it takes an existing file
// (No keeps the dialog open); an open dialog with OFN_FILEMUSTEXIST refuses a missing file the same
// way. A path as long as m_ofn.nMaxFile or longer ends the dialog as cancelled with
// CommDlgExtendedError FNERR_BUFFERTOOSMALL, the buffer untouched, as the common dialog does.
#pragma once

#include <memory>
#include <string>

#include "platform/mfc/afx_dialog.h"
#include "platform/mfc/afx_string.h"
#include "platform/windows/shell/common_dialog.h"

class KAM_PLATFORM_API CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // The filter's '|' become terminators; the initial name must fit the built-in buffer of MAX_PATH
    // characters (longer names are cut), unless the caller points m_ofn.lpstrFile at its own.
    explicit CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension = nullptr, LPCWSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                         CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);
    ~CFileDialog() override;

    INT_PTR DoModal() override;
    // The chosen path, its last part, its extension (no dot) and its folder (while the dialog is open:
    // the current folder).
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFolderPath() const;

    // Host side, while DoModal runs: the acts of a person. False, with why, for a refused act; the
    // dialog then stays as it was.
    bool ScriptSelect(const std::wstring& name, std::string& why);
    bool ScriptConfirm(const std::wstring& path, std::string& why);
    void ScriptCancel();
    bool Ended() const;
    HWND CommonDialogWindow() const;
    // The innermost dialog whose DoModal runs; null when none does.
    static CFileDialog* Running();

    OPENFILENAMEW m_ofn;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    wchar_t m_szFileName[MAX_PATH] = {};
    std::wstring m_filter;
    std::wstring m_defaultExtension;
    BOOL m_open;
};

// Host side: called in a loop while a file dialog is open, after an idle step; answers false when no
// act is left (the dialog is then cancelled).
using AfxFileDialogAnswerer = bool (*)(CFileDialog& dialog, void* context);
KAM_PLATFORM_API void AfxSetFileDialogAnswerer(AfxFileDialogAnswerer answerer, void* context);
