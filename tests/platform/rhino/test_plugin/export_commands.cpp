// The test plug-in's commands for the export services, calling them as the export plug-in does:
// TestMail sends a page through Simple MAPI and deletes it at once; TestZip makes a zip archive
// through the shell's zip folder with a bounded poll.
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <vector>
#include <string>

#include "platform/gdiplus/gdiplus.h"
#include "platform/mfc/afx_controls.h"
#include "platform/mfc/afx_file_dialog.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_msg_map.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_get.h"
#include "platform/rhino/rhino_message_box.h"
#include "platform/rhino/rhino_plugin_manager.h"
#include "platform/rhino/rhino_ui_dialog.h"
#include "platform/windows/mapi/win_mapi.h"
#include "platform/windows/shell/shell_dispatch.h"
#include "platform/windows/shell/shell_items.h"
#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_list_view.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/win_code_page.h"
#include "platform/windows/win_files.h"
#include "platform/windows/win_module.h"
#include "platform/windows/win_paths.h"
#include "platform/windows/win_stdio.h"
#include "platform/windows/win_thread.h"
#include "platform/windows/win_time.h"

#if defined(KAM_TEST_PLUGIN_VARIANT_B)
#define KAM_SUFFIX L"B"
#define KAM_ID_SUFFIX "0b"
#define KAM_OTHER_SUFFIX L""
#define KAM_OTHER_ID "6a3c1f0e-2b4d-4c8e-9f10-00000000000a"
#elif defined(KAM_TEST_PLUGIN_VARIANT_DUP)
#define KAM_SUFFIX L"D"
#define KAM_ID_SUFFIX "0d"
#define KAM_OTHER_SUFFIX L""
#define KAM_OTHER_ID "6a3c1f0e-2b4d-4c8e-9f10-00000000000a"
#else
#define KAM_SUFFIX L""
#define KAM_ID_SUFFIX "0a"
#define KAM_OTHER_SUFFIX L"B"
#define KAM_OTHER_ID "6a3c1f0e-2b4d-4c8e-9f10-00000000000b"
#endif

namespace {

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);
    return id;
}

bool GetNumber(const wchar_t* prompt, int& n) {
    CRhinoGetInteger get;
    get.SetCommandPrompt(prompt);
    if (get.GetNumber() != CRhinoGet::number) return false;
    n = get.Number();
    return true;
}

// The attachment's bytes: every byte value, so that an encoding that loses one shows.
std::string AttachmentBytes() {
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes + "<html>Ende</html>\r\n";
}

bool WriteBytes(const wchar_t* path, const std::string& bytes) {
    std::FILE* f = _wfopen(path, L"wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// ANSI text in a buffer of 2n + 2 bytes, as the export plug-in converts.
std::string Ansi(const std::wstring& text) {
    std::string out(2 * text.size() + 2, '\0');
    const int n =
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return out;
}

// TestMail N: 1 a Latin-1 subject, 2 a Cyrillic one, 3 an attachment that is not there.
class MailCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000089" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestMail" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        int which = 0;
        if (!GetNumber(L"Mail", which)) return cancel;
        HMODULE mapi = LoadLibraryW(which == 1 ? L"MAPI32.DLL" : L"mapi32.dll");
        const auto send = mapi ? reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(mapi, "MAPISendMail")) : nullptr;
        if (!send) {
            RhinoApp().Print(L"mail: no MAPI\n");
            return failure;
        }
        (void)CreateDirectoryW(L"C:\\temp", nullptr);
        const wchar_t* page = which == 3 ? L"C:\\temp\\gone.html" : L"C:\\temp\\Seite.html";
        if (which != 3 && !WriteBytes(page, AttachmentBytes())) return failure;
        std::string subject = Ansi(which == 2 ? L"\x041C\x043E\x0434\x0435\x043B\x044C" : L"Mod\x00E8le"),
                    note = Ansi(
                        L"Die Seite im Anhang.\r\nGr\x00FC\x00DF"
                        L"e = Ende "),
                    path = Ansi(page);
        MapiFileDesc file;
        file.nPosition = static_cast<ULONG>(-1);
        file.lpszPathName = path.data();
        file.lpszFileName = path.data();
        MapiMessage message;
        message.lpszSubject = subject.data();
        message.lpszNoteText = note.data();
        message.nFileCount = 1;
        message.lpFiles = &file;
        const ULONG answer = send(0, 0x1234, &message, MAPI_LOGON_UI | MAPI_DIALOG, 0);
        // The caller's file goes at once, as the export plug-in deletes it.
        const bool deleted = which == 3 || DeleteFileW(page);
        RhinoApp().Print(L"mail answer %u, attachment deleted %s\n", answer, deleted ? L"yes" : L"no");
        return success;
    }
} the_mail;

// TestZip N: the page zipped into C:\temp\Seite.zip. 1 a page that is there, 2 one that is not,
// 3 the archive a text file, not a zip.
class ZipCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000090" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestZip" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        int which = 0;
        if (!GetNumber(L"Zip", which)) return cancel;
        (void)CreateDirectoryW(L"C:\\temp", nullptr);
        const wchar_t* archive = L"C:\\temp\\Seite.zip";
        const std::string empty_record =
            which == 3 ? std::string("no zip at all\n") : std::string("PK\x05\x06", 4) + std::string(18, '\0');
        if (!WriteBytes(archive, empty_record)) return failure;
        if (which != 2 && !WriteBytes(L"C:\\temp\\Seite.html", AttachmentBytes())) return failure;
        const DWORD began = GetTickCount();
        const HRESULT init = CoInitialize(nullptr);
        IShellDispatch* shell = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_Shell, nullptr, CLSCTX_INPROC_SERVER, IID_IShellDispatch,
                                      reinterpret_cast<void**>(&shell));
        LONG count = -1;
        int polls = 0;
        HRESULT copied = E_FAIL;
        bool folder_found = false;
        if (hr == S_OK && shell) {
            VARIANT where;
            VariantInit(&where);
            where.vt = VT_BSTR;
            where.bstrVal = SysAllocString(archive);
            Folder* folder = nullptr;
            hr = shell->NameSpace(where, &folder);
            folder_found = folder != nullptr;
            if (folder) {
                VARIANT item, options;
                VariantInit(&item);
                VariantInit(&options);
                item.vt = VT_BSTR;
                item.bstrVal = SysAllocString(L"C:\\temp\\Seite.html");
                options.vt = VT_I4;
                options.lVal = 4;
                copied = folder->CopyHere(item, options);
                Sleep(1000);
                // Bounded: the copy may never end.
                for (count = 0; count < 1 && polls < 10; ++polls) {
                    FolderItems* items = nullptr;
                    if (folder->Items(&items) == S_OK && items) {
                        (void)items->get_Count(&count);
                        items->Release();
                    }
                    if (count < 1) Sleep(1000);
                }
                VariantClear(&item);
                VariantClear(&options);
                folder->Release();
            }
            VariantClear(&where);
            shell->Release();
        }
        if (SUCCEEDED_HR(init)) CoUninitialize();
        (void)DeleteFileW(L"C:\\temp\\Seite.html");
        RhinoApp().Print(L"zip folder %s, copy %s, count %d after %d polls in %u ms, live %d\n",
                         folder_found ? L"yes" : L"no", copied == S_OK ? L"ok" : L"failed", static_cast<int>(count),
                         polls, static_cast<unsigned>(GetTickCount() - began), WinLiveComObjects());
        return success;
    }

private:
    static bool SUCCEEDED_HR(HRESULT hr) { return hr >= 0; }
} the_zip;

// This module's empty dialog 2016 as a hidden helper window: the label it shows names the module
// whose template it was made from.
std::wstring HelperLabel(bool& shown) {
    CRhinoUiDialog helper;
    if (!helper.Create(2016, nullptr)) return L"(none)";
    CString label;
    helper.GetDlgItemText(1000, label);
    shown = ::IsWindowVisible(helper.m_hWnd) != FALSE;
    (void)helper.DestroyWindow();
    return label.GetString();
}

bool InOwnState() { return AfxGetModuleState() == AfxGetStaticModuleState(); }

// TestState N: what the other plug-in's TestDrive runs; prints its state, template and number.
class StateCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000091" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestState" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        int n = 0;
        if (!GetNumber(L"Number", n)) return cancel;
        bool shown = false;
        const std::wstring label = HelperLabel(shown);
        RhinoApp().Print(L"state%s: own state %s, template \"%s\" %s, number %d\n", KAM_SUFFIX,
                         InOwnState() ? L"yes" : L"no", label.c_str(), shown ? L"shown" : L"hidden", n);
        return success;
    }
} the_state;

// TestDrive: reads a number, finds the other plug-in, runs its TestState through RunScript, and then
// reads a second number from the line it came from.
class DriveCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000092" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestDrive" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        int first = 0, second = 0;
        if (!GetNumber(L"First", first)) return cancel;
        const CRhinoPlugInRecord* other = RhinoPlugInManager().GetLoadedPlugIn(Id(KAM_OTHER_ID));
        std::wstring file = other && other->FileName() ? other->FileName() : L"";
        file = file.substr(file.find_last_of(L'/') + 1);
        RhinoApp().Print(L"drive%s: other %s, file %s\n", KAM_SUFFIX, other ? other->PlugInName() : L"not loaded",
                         file.c_str());
        const bool ran = RhinoApp().RunScript(L"_TestState" KAM_OTHER_SUFFIX L" 42", 0);
        bool shown = false;
        const std::wstring label = HelperLabel(shown);
        if (!GetNumber(L"Second", second)) return cancel;
        RhinoApp().Print(L"drive%s: ran %s, back in own state %s, template \"%s\", numbers %d %d\n", KAM_SUFFIX,
                         ran ? L"yes" : L"no", InOwnState() ? L"yes" : L"no", label.c_str(), first, second);
        return success;
    }
} the_drive;

// The picture every previewed file shows: 4 x 2 pixels, top row red, green, blue, white; bottom row
// black, yellow, cyan, magenta.
HBITMAP PreviewPicture() {
    static const COLORREF kColours[8] = {RGB(255, 0, 0), RGB(0, 255, 0),   RGB(0, 0, 255),   RGB(255, 255, 255),
                                         RGB(0, 0, 0),   RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)};
    BYTE bits[8 * 4];
    for (int i = 0; i < 8; ++i) {
        bits[4 * i] = GetBValue(kColours[i]);
        bits[4 * i + 1] = GetGValue(kColours[i]);
        bits[4 * i + 2] = GetRValue(kColours[i]);
        bits[4 * i + 3] = 0;
    }
    return CreateBitmap(4, 2, 1, 32, bits);
}

// The pane's picture: drawn stretched, or a grey fill without one.
class PreviewStatic : public CStatic {
public:
    ~PreviewStatic() override { delete m_picture; }
    void SetPicture(HBITMAP bitmap) {
        const HDC dc = ::GetDC(m_hWnd);
        const HPALETTE palette = CreateHalftonePalette(dc);
        delete m_picture;
        m_picture = bitmap ? new Gdiplus::Bitmap(bitmap, palette) : nullptr;
        (void)::ReleaseDC(m_hWnd, dc);
        InvalidateRect(nullptr, TRUE);
        (void)DeleteObject(palette);
    }
    void DrawItem(LPDRAWITEMSTRUCT item) override {
        Gdiplus::Graphics g(static_cast<HDC>(item->hDC));
        const RECT& r = item->rcItem;
        const Gdiplus::Rect to(r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (m_picture) {
            (void)g.DrawImage(m_picture, to);
        } else {
            Gdiplus::SolidBrush grey(Gdiplus::Color(240, 240, 240));
            (void)g.FillRectangle(&grey, to);
        }
        RhinoApp().Print(L"preview drew %s, status %d\n", m_picture ? L"the picture" : L"grey",
                         static_cast<int>(g.GetLastStatus()));
    }

private:
    Gdiplus::Bitmap* m_picture = nullptr;
};

class PreviewDialog;

// The folder view's hook: a newly selected item's path, from its data and through the shell browser.
class FolderViewHook : public CWnd {
public:
    PreviewDialog* m_dialog = nullptr;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class PreviewDialog : public CFileDialog {
public:
    PreviewDialog(const wchar_t* initial, DWORD size)
        : CFileDialog(FALSE, L"html", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING,
                      L"WebGL HTML Files (*.html)|*.html||"),
          m_buffer(size + 1, L'\0') {
        m_ofn.Flags |= OFN_ENABLETEMPLATE;
        m_ofn.hInstance = AfxGetResourceHandle();
        m_ofn.lpTemplateName = MAKEINTRESOURCEW(101);
        std::wcsncpy(m_buffer.data(), initial, size);
        m_ofn.lpstrFile = m_buffer.data();
        m_ofn.nMaxFile = size;
    }
    BOOL OnInitDialog() override {
        CFileDialog::OnInitDialog();
        (void)m_preview.SubclassDlgItem(1002, this);
        m_hook.m_dialog = this;
        RhinoApp().Print(L"pane made in its state %s, placeholder %s, preview window %lld\n",
                         InOwnState() ? L"yes" : L"no", ::GetDlgItem(m_hWnd, 1119) ? L"yes" : L"no",
                         static_cast<long long>(reinterpret_cast<intptr_t>(m_preview.m_hWnd)));
        return TRUE;
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        const auto* n = reinterpret_cast<const OFNOTIFYW*>(lParam);
        if (n->hdr.code != CDN_FOLDERCHANGE) return CFileDialog::OnNotify(wParam, lParam, result);
        if (m_hook.m_hWnd) (void)m_hook.UnsubclassWindow();
        (void)m_hook.SubclassWindow(::GetDlgItem(::GetParent(m_hWnd), 1121));
        RhinoApp().Print(L"folder change %s\n", GetFolderPath().GetString());
        m_preview.SetPicture(nullptr);
        *result = 0;
        return TRUE;
    }
    void Preview(const std::wstring& path, bool folder) {
        RhinoApp().Print(L"preview %s%s\n", path.c_str(), folder ? L" (a folder)" : L"");
        if (folder) {
            m_preview.SetPicture(nullptr);
            return;
        }
        const HBITMAP picture = PreviewPicture();
        m_preview.SetPicture(picture);
        (void)DeleteObject(picture);
    }
    ~PreviewDialog() override {
        if (m_hook.m_hWnd) (void)m_hook.UnsubclassWindow();
    }

private:
    std::vector<wchar_t> m_buffer;
    PreviewStatic m_preview;
    FolderViewHook m_hook;
};

BOOL FolderViewHook::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    *result = 0;
    if (change->hdr.code != LVN_ITEMCHANGED || change->iItem < 0 || !(change->uChanged & LVIF_STATE) ||
        !(change->uNewState & LVIS_SELECTED) || (change->uOldState & LVIS_SELECTED))
        return TRUE;
    wchar_t from_data[MAX_PATH] = {}, from_chain[MAX_PATH] = {};
    (void)SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(change->lParam), from_data);
    // The browser chain, which the program takes when an item has no data.
    auto* browser = reinterpret_cast<IShellBrowser*>(::SendMessageW(::GetParent(m_hWnd), WM_GETISHELLBROWSER, 0, 0));
    IShellView* view = nullptr;
    IFolderView* folder = nullptr;
    PITEMID_CHILD item = nullptr;
    if (browser && browser->QueryActiveShellView(&view) == S_OK &&
        view->QueryInterface(IID_IFolderView, reinterpret_cast<void**>(&folder)) == S_OK &&
        folder->Item(change->iItem, &item) == S_OK)
        (void)SHGetPathFromIDListW(item, from_chain);
    ILFree(item);
    if (folder) folder->Release();
    if (view) view->Release();
    const std::wstring path = from_data;
    RhinoApp().Print(L"selected %d %s, chain %s\n", change->iItem, from_data,
                     path == from_chain ? L"same" : L"differs");
    std::error_code ec;
    m_dialog->Preview(path.substr(path.find_last_of(L'\\') + 1),
                      std::filesystem::is_directory(WinPathToNative(path.c_str()), ec));
    return TRUE;
}

// TestSaveDialog N: the save dialog with its preview pane, a file buffer of N characters, the
// initial name C:\temp\pages\page.html.
class SaveDialogCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000093" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestSaveDialog" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        int size = 0;
        if (!GetNumber(L"Buffer", size) || size < 1) return cancel;
        Gdiplus::GdiplusStartupInput input;
        uintptr_t token = 0;
        if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return failure;
        INT_PTR answer = 0;
        std::wstring path;
        {
            PreviewDialog dialog(L"C:\\temp\\pages\\page.html", static_cast<DWORD>(size));
            answer = dialog.DoModal();
            path = dialog.GetPathName().GetString();
        }
        Gdiplus::GdiplusShutdown(token);
        RhinoApp().Print(L"dialog answered %d, path %s, error %u\n", static_cast<int>(answer),
                         answer == IDOK ? path.c_str() : L"-", static_cast<unsigned>(CommDlgExtendedError()));
        return answer == IDOK ? success : cancel;
    }
} the_save_dialog;

// A dialog from this module's template 2016 that answers F1 itself.
class HelpDialog : public CDialog {
public:
    BOOL OnHelpInfo(HELPINFO* info) {
        RhinoApp().Print(L"help%s for control %d, context type %d, in own state %s\n", KAM_SUFFIX, info->iCtrlId,
                         info->iContextType, InOwnState() ? L"yes" : L"no");
        return TRUE;
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(HelpDialog, CDialog)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

HelpDialog the_help_dialog;

// TestHelpDialog: shows the dialog that answers F1.
class HelpDialogCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000095" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestHelpDialog" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        if (!the_help_dialog.m_hWnd && !the_help_dialog.Create(2016)) return failure;
        the_help_dialog.ShowWindow(SW_SHOW);
        return success;
    }
} the_help_dialog_command;

// TestMessageBox: the host's message box, Yes or No, owned by the main window.
class MessageBoxCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000094" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestMessageBox" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        const int answer = RhinoMessageBox(L"Replace the page?", L"Export", MB_YESNO | MB_ICONWARNING);
        RhinoApp().Print(L"message box answered %d\n", answer);
        return success;
    }
} the_message_box;

}  // namespace
