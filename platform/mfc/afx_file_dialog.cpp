// The common file dialog: its window, folder view and child pane, the shell browser chain, and the
// acts the host's answerer makes.
#include "platform/mfc/afx_file_dialog.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/mfc/afx_win_app.h"
#include "platform/windows/shell/shell_items.h"
#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_list_view.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_message_box.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/win_paths.h"
#include "platform/windows/win_system_info.h"

KAM_IMPLEMENT_PLATFORM_DYNAMIC(CFileDialog, CDialog)

namespace {

constexpr const wchar_t* kCommonClass = L"KAM_CommonFileDialog";
constexpr const wchar_t* kFolderViewClass = L"SHELLDLL_DefView";
constexpr int kListId = 1;
constexpr const wchar_t* kBrowserProperty = L"KAM_ShellBrowser";

AfxFileDialogAnswerer g_answerer = nullptr;
void* g_answerer_context = nullptr;
std::vector<CFileDialog*> g_running;  // the UI thread's, innermost last

std::wstring Backslashed(std::wstring p) {
    std::replace(p.begin(), p.end(), L'/', L'\\');
    return p;
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    return !folder.empty() && folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

// The folder part of a Windows path, the root keeping its backslash ("C:\"); empty when it has none.
std::wstring FolderOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L'\\');
    if (cut == std::wstring::npos) return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) + L"\\" : L"";
    if (cut == 2 && path[1] == L':') return path.substr(0, 3);
    if (cut == 0) return L"\\";
    return path.substr(0, cut);
}

bool SameNameNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    const auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

std::string Narrow(const std::wstring& w) {
    std::string out;
    for (wchar_t c : w) WinAppendUtf8(out, static_cast<char32_t>(c), U'?');
    return out;
}

// The folder's paths as the folder view lists them, shared with the view objects the program may
// keep past the dialog.
struct FolderItems {
    std::vector<std::wstring> paths;
    bool alive = true;
};

template <typename Interface>
class Counted : public Interface {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

private:
    ULONG m_references = 1;
};

class FolderView final : public Counted<IFolderView> {
public:
    explicit FolderView(std::shared_ptr<FolderItems> items) : m_items(std::move(items)) {}
    HRESULT Item(int index, PITEMID_CHILD* item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        if (!m_items->alive) return E_FAIL;
        if (index < 0 || index >= static_cast<int>(m_items->paths.size())) return E_INVALIDARG;
        *item = ILCreateFromPathW(m_items->paths[static_cast<size_t>(index)].c_str());
        return *item ? S_OK : E_FAIL;
    }
    HRESULT ItemCount(UINT, int* count) override {
        if (!count) return E_POINTER;
        *count = m_items->alive ? static_cast<int>(m_items->paths.size()) : 0;
        return S_OK;
    }

private:
    std::shared_ptr<FolderItems> m_items;
};

class ShellView final : public Counted<IShellView> {
public:
    explicit ShellView(std::shared_ptr<FolderItems> items) : m_items(std::move(items)) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IFolderView) return E_NOINTERFACE;
        *out = static_cast<IFolderView*>(new FolderView(m_items));
        return S_OK;
    }

private:
    std::shared_ptr<FolderItems> m_items;
};

// Owned by its dialog: the program borrows it (WM_GETISHELLBROWSER takes no reference).
class ShellBrowser final : public IShellBrowser {
public:
    explicit ShellBrowser(std::shared_ptr<FolderItems> items) : m_items(std::move(items)) {}
    ~ShellBrowser() override = default;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = iid == IID_IShellBrowser ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT QueryActiveShellView(IShellView** view) override {
        if (!view) return E_POINTER;
        *view = m_items->alive ? new ShellView(m_items) : nullptr;
        return *view ? S_OK : E_FAIL;
    }

private:
    std::shared_ptr<FolderItems> m_items;
};

LRESULT CALLBACK CommonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dialog = reinterpret_cast<CFileDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (dialog && !dialog->Ended()) {
        if (message == WM_GETISHELLBROWSER) return reinterpret_cast<LRESULT>(GetPropW(window, kBrowserProperty));
        if (message == WM_COMMAND && lParam && HIWORD(wParam) == BN_CLICKED) {
            if (LOWORD(wParam) == IDCANCEL) {
                dialog->ScriptCancel();
                return 0;
            }
            if (LOWORD(wParam) == IDOK) {
                wchar_t name[MAX_PATH] = {};
                (void)GetWindowTextW(::GetDlgItem(window, kCommonDialogFileName), name, MAX_PATH);
                std::string why;
                (void)dialog->ScriptConfirm(name, why);
                return 0;
            }
        }
        if (message == WM_CLOSE) {
            dialog->ScriptCancel();
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSW common{};
    common.lpfnWndProc = &CommonProcedure;
    common.lpszClassName = kCommonClass;
    (void)RegisterClassW(&common);
    WNDCLASSW view{};
    view.lpfnWndProc = &DefWindowProcW;
    view.lpszClassName = kFolderViewClass;
    (void)RegisterClassW(&view);
}

}  // namespace

struct CFileDialog::Impl {
    HWND common = nullptr, folder_view = nullptr, list = nullptr, name_edit = nullptr;
    std::wstring folder;
    std::shared_ptr<FolderItems> items = std::make_shared<FolderItems>();
    std::vector<PIDLIST_ABSOLUTE> item_lists;  // the list items' data
    std::vector<std::wstring> names;
    std::vector<bool> folders;
    std::unique_ptr<ShellBrowser> browser;
    bool ended = false;
    INT_PTR result = IDCANCEL;
    std::wstring chosen;

    void End(INT_PTR r) {
        result = r;
        ended = true;
    }
};

CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                         CWnd* parent, DWORD, BOOL)
    : CDialog(0, parent), m_open(openFileDialog) {
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = flags | OFN_EXPLORER;
    if (filter) {
        m_filter = filter;
        std::replace(m_filter.begin(), m_filter.end(), L'|', L'\0');
        m_filter.push_back(L'\0');
        m_ofn.lpstrFilter = m_filter.c_str();
    }
    if (defaultExtension) {
        m_defaultExtension = defaultExtension;
        m_ofn.lpstrDefExt = m_defaultExtension.c_str();
    }
    if (fileName) {
        const size_t n = std::min(std::wcslen(fileName), static_cast<size_t>(MAX_PATH - 1));
        std::wmemcpy(m_szFileName, fileName, n);
        m_szFileName[n] = L'\0';
    }
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
}

CFileDialog::~CFileDialog() = default;

CFileDialog* CFileDialog::Running() { return g_running.empty() ? nullptr : g_running.back(); }
bool CFileDialog::Ended() const { return !m_impl || m_impl->ended; }
HWND CFileDialog::CommonDialogWindow() const { return m_impl ? m_impl->common : nullptr; }

INT_PTR CFileDialog::DoModal() {
    WinSetCommDlgExtendedError(0);
    if (m_impl) return -1;  // already open
    m_impl = std::make_unique<Impl>();
    Impl& d = *m_impl;
    const std::wstring initial = Backslashed(m_ofn.lpstrFile ? m_ofn.lpstrFile : L"");
    d.folder = FolderOf(initial);
    if (d.folder.empty())
        d.folder = m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir ? Backslashed(m_ofn.lpstrInitialDir) : L"C:\\";
    const std::wstring initial_name = initial.substr(initial.find_last_of(L'\\') + 1);

    HWND owner = m_ofn.hwndOwner ? m_ofn.hwndOwner : m_pParentWnd ? m_pParentWnd->m_hWnd : AfxGetHostMainWindow();
    while (owner && (GetWindowLongPtrW(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);
    const bool reenable = owner && ::IsWindowEnabled(owner);
    if (reenable) (void)::EnableWindow(owner, FALSE);

    RegisterClasses();
    const wchar_t* title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : m_open ? L"Open" : L"Save As";
    d.common = CreateWindowExW(
        0, kCommonClass, title,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | ((m_ofn.Flags & OFN_ENABLESIZING) ? WS_THICKFRAME : 0), 120,
        90, 760, 520, owner, nullptr, nullptr, nullptr);
    (void)SetWindowLongPtrW(d.common, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    d.folder_view =
        CreateWindowExW(0, kFolderViewClass, L"", WS_CHILD | WS_VISIBLE, 8, 8, 460, 380, d.common,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(kCommonDialogFolderView)), nullptr, nullptr);
    d.list =
        CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 460, 380,
                        d.folder_view, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kListId)), nullptr, nullptr);
    d.name_edit = CreateWindowExW(0, WC_EDITW, initial_name.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 8, 400, 460,
                                  22, d.common, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kCommonDialogFileName)),
                                  nullptr, nullptr);
    (void)CreateWindowExW(0, WC_BUTTONW, m_open ? L"Open" : L"Save",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 480, 400, 120, 24, d.common,
                          reinterpret_cast<HMENU>(static_cast<uintptr_t>(IDOK)), nullptr, nullptr);
    (void)CreateWindowExW(0, WC_BUTTONW, L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 610, 400, 120, 24, d.common,
                          reinterpret_cast<HMENU>(static_cast<uintptr_t>(IDCANCEL)), nullptr, nullptr);
    LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 300, const_cast<LPWSTR>(L"Name"), 0, 0};
    (void)SendMessageW(d.list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));

    // The folder's entries: folders first, then files, each by name.
    struct Entry {
        std::wstring name;
        bool folder;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(WinPathToNative(d.folder.c_str()), ec)) {
        std::error_code kind;
        entries.push_back({WinNativeToPath(e.path().filename().string()), e.is_directory(kind)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.folder != b.folder ? a.folder : a.name < b.name; });
    for (const Entry& e : entries) {
        const std::wstring path = Join(d.folder, e.name);
        PIDLIST_ABSOLUTE list = ILCreateFromPathW(path.c_str());
        if (!list) continue;  // a path too long for the shell is not shown
        d.item_lists.push_back(list);
        d.items->paths.push_back(path);
        d.names.push_back(e.name);
        d.folders.push_back(e.folder);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(d.names.size() - 1);
        item.pszText = const_cast<LPWSTR>(d.names.back().c_str());
        item.lParam = reinterpret_cast<LPARAM>(list);
        (void)SendMessageW(d.list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    d.browser = std::make_unique<ShellBrowser>(d.items);
    (void)SetPropW(d.common, kBrowserProperty, static_cast<IShellBrowser*>(d.browser.get()));

    bool made = true;
    if ((m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.lpTemplateName) {
        made = IS_INTRESOURCE(m_ofn.lpTemplateName) &&
               CreateAsChild(static_cast<UINT>(reinterpret_cast<uintptr_t>(m_ofn.lpTemplateName)),
                             CWnd::FromHandle(d.common));
        if (made) {
            for (UINT code : {CDN_INITDONE, CDN_FOLDERCHANGE}) {
                OFNOTIFYW n{{d.common, 0, code}, &m_ofn, nullptr};
                (void)::SendMessageW(m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
            }
        }
    }
    g_running.push_back(this);
    if (!made) {
        WinSetCommDlgExtendedError(0x0006);  // CDERR_FINDRESFAILURE
        d.End(0);
    }
    while (!d.ended)
        if (!g_answerer || !g_answerer(*this, g_answerer_context)) ScriptCancel();
    g_running.erase(std::find(g_running.begin(), g_running.end(), this));

    if (reenable) (void)::EnableWindow(owner, TRUE);
    if (m_hWnd) (void)DestroyWindow();
    (void)RemovePropW(d.common, kBrowserProperty);
    (void)::DestroyWindow(d.common);
    d.items->alive = false;
    for (PIDLIST_ABSOLUTE list : d.item_lists) ILFree(list);
    if (d.result == IDOK && m_ofn.lpstrFile) {
        std::wmemcpy(m_ofn.lpstrFile, d.chosen.c_str(), d.chosen.size() + 1);
        const size_t name_at = d.chosen.find_last_of(L'\\') + 1;
        const size_t dot = d.chosen.rfind(L'.');
        m_ofn.nFileOffset = static_cast<WORD>(name_at);
        m_ofn.nFileExtension =
            static_cast<WORD>(dot != std::wstring::npos && dot >= name_at ? dot + 1 : d.chosen.size());
    }
    const INT_PTR result = d.result;
    m_impl.reset();
    return result;
}

bool CFileDialog::ScriptSelect(const std::wstring& name, std::string& why) {
    if (!m_impl || m_impl->ended) {
        why = "the file dialog has ended";
        return false;
    }
    Impl& d = *m_impl;
    if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos) {
        why = "\"" + Narrow(name) + "\" is not in the folder " + Narrow(d.folder);
        return false;
    }
    int index = -1;
    for (size_t i = 0; i < d.names.size(); ++i)
        if (SameNameNoCase(d.names[i], name)) index = static_cast<int>(i);
    if (index < 0) {
        why = "the folder " + Narrow(d.folder) + " has no item \"" + Narrow(name) + "\"";
        return false;
    }
    // The earlier selection goes first, so that the pick is always a change to a selected state.
    const int count = static_cast<int>(SendMessageW(d.list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (!(SendMessageW(d.list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED | LVIS_FOCUSED))) continue;
        LVITEMW clear{};
        clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        (void)SendMessageW(d.list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&clear));
    }
    LVITEMW pick{};
    pick.state = pick.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    (void)SendMessageW(d.list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&pick));
    if (m_impl && !m_impl->ended && !d.folders[static_cast<size_t>(index)])
        (void)SetWindowTextW(d.name_edit, d.names[static_cast<size_t>(index)].c_str());
    return true;
}

bool CFileDialog::ScriptConfirm(const std::wstring& typed, std::string& why) {
    if (!m_impl || m_impl->ended) {
        why = "the file dialog has ended";
        return false;
    }
    Impl& d = *m_impl;
    const std::wstring p = Backslashed(typed);
    const bool absolute = (p.size() >= 2 && p[1] == L':') || (!p.empty() && p[0] == L'\\');
    std::wstring full = absolute ? p : Join(d.folder, p);
    std::wstring name = full.substr(full.find_last_of(L'\\') + 1);
    if (name.empty()) {
        why = "\"" + Narrow(typed) + "\" names no file";
        return false;
    }
    if (name.find(L'.') == std::wstring::npos && m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt) {
        full += std::wstring(L".") + m_ofn.lpstrDefExt;
        name += std::wstring(L".") + m_ofn.lpstrDefExt;
    }
    const std::string native = WinPathToNative(full.c_str());
    std::error_code ec;
    if (std::filesystem::is_directory(native, ec)) {
        why = "\"" + Narrow(typed) + "\" is a folder";
        return false;
    }
    const wchar_t* title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : m_open ? L"Open" : L"Save As";
    if (!std::filesystem::is_directory(std::filesystem::path(native).parent_path(), ec)) {
        (void)MessageBoxW(d.common, (FolderOf(full) + L"\nPath does not exist.\nCheck the path and try again.").c_str(),
                          title, MB_OK | MB_ICONWARNING);
        return true;
    }
    if (full.size() + 1 > m_ofn.nMaxFile) {
        WinSetCommDlgExtendedError(FNERR_BUFFERTOOSMALL);
        d.End(IDCANCEL);
        return true;
    }
    const bool exists = std::filesystem::is_regular_file(native, ec);
    if (!m_open && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && exists &&
        MessageBoxW(d.common, (name + L" already exists.\nDo you want to replace it?").c_str(), L"Confirm Save As",
                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return true;
    if (m_open && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
        (void)MessageBoxW(d.common, (name + L"\nFile not found.\nCheck the file name and try again.").c_str(), title,
                          MB_OK | MB_ICONWARNING);
        return true;
    }
    d.chosen = full;
    d.End(IDOK);
    return true;
}

void CFileDialog::ScriptCancel() {
    if (m_impl && !m_impl->ended) m_impl->End(IDCANCEL);
}

CString CFileDialog::GetPathName() const {
    if (m_impl && !m_impl->ended) {
        wchar_t name[MAX_PATH] = {};
        (void)GetWindowTextW(m_impl->name_edit, name, MAX_PATH);
        return CString(Join(m_impl->folder, name));
    }
    return CString(m_ofn.lpstrFile ? m_ofn.lpstrFile : L"");
}

CString CFileDialog::GetFileName() const {
    const std::wstring p = GetPathName().GetString();
    return CString(p.substr(p.find_last_of(L'\\') + 1));
}

CString CFileDialog::GetFileExt() const {
    const std::wstring name = GetFileName().GetString();
    const size_t dot = name.rfind(L'.');
    return CString(dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1));
}

CString CFileDialog::GetFolderPath() const {
    if (m_impl && !m_impl->ended) return CString(m_impl->folder);
    return CString(FolderOf(Backslashed(m_ofn.lpstrFile ? m_ofn.lpstrFile : L"")));
}

void AfxSetFileDialogAnswerer(AfxFileDialogAnswerer answerer, void* context) {
    g_answerer = answerer;
    g_answerer_context = context;
}
