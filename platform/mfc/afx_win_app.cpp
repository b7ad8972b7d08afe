// CWinApp, the main window and AfxMessageBox.
#include "platform/mfc/afx_win_app.h"

#include <cstdlib>
#include <mutex>

#include "platform/windows/shell/shell_folders.h"
#include "platform/windows/user/win_message_box.h"
#include "platform/windows/win_profile.h"

KAM_IMPLEMENT_PLATFORM_DYNAMIC(CWinApp, CCmdTarget)

// afx_module_state.cpp
void AfxCaptureApp(CWinApp* app, bool add);
bool AfxCapturing();

namespace {

std::mutex g_main_lock;
HWND g_host_main = nullptr;

// Profile values longer than this are cut, as a fixed buffer would.
constexpr DWORD kProfileValueLimit = 32768;

}  // namespace

CWinApp::CWinApp(const wchar_t* appName) : m_appName(appName ? appName : L"") {
    m_pszAppName = m_appName.GetString();
    if (AfxCapturing())
        AfxCaptureApp(this, true);
    else
        BindModuleState(AfxGetModuleState());
}

CWinApp::~CWinApp() {
    AfxCaptureApp(this, false);
    if (m_pModuleState && m_pModuleState->m_pCurrentWinApp == this) m_pModuleState->m_pCurrentWinApp = nullptr;
}

void CWinApp::BindModuleState(AFX_MODULE_STATE* state) {
    if (m_pModuleState && m_pModuleState->m_pCurrentWinApp == this) m_pModuleState->m_pCurrentWinApp = nullptr;
    m_pModuleState = state;
    if (state) state->m_pCurrentWinApp = this;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    if (!msg || !msg->hwnd) return FALSE;
    AFX_MAINTAIN_STATE2 state(m_pModuleState);
    for (HWND w = msg->hwnd; w; w = ::GetParent(w)) {
        if (CWnd* wnd = CWnd::FromHandlePermanent(w))
            if (wnd->PreTranslateMessage(msg)) return TRUE;
        if (!(static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)) & WS_CHILD))
            break;  // the top-level window ends the walk
    }
    return FALSE;
}

CString CWinApp::ProfilePath() const {
    CString name = m_pszProfileName ? m_pszProfileName : L"";
    if (name.IsEmpty()) name = (m_appName.IsEmpty() ? CString(L"application") : m_appName) + L".ini";
    if (name.Find(L'/') >= 0 || name.Find(L'\\') >= 0) return name;
    wchar_t folder[260] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != 0) return name;
    return CString(folder) + L"/" + name;
}

CString CWinApp::GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue) const {
    CString value;
    const CString path = ProfilePath();
    const DWORD n = GetPrivateProfileStringW(section, entry, defaultValue ? defaultValue : L"",
                                             value.GetBuffer(kProfileValueLimit), kProfileValueLimit, path);
    value.ReleaseBuffer(static_cast<int>(n));
    return value;
}

BOOL CWinApp::WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value) const {
    return WritePrivateProfileStringW(section, entry, value, ProfilePath());
}

UINT CWinApp::GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue) const {
    const CString text = GetProfileString(section, entry, nullptr);
    if (text.IsEmpty()) return static_cast<UINT>(defaultValue);
    wchar_t* end = nullptr;
    const long long v = std::wcstoll(text.GetString(), &end, 10);
    return end == text.GetString() ? static_cast<UINT>(defaultValue) : static_cast<UINT>(v);
}

BOOL CWinApp::WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value) const {
    CString text;
    text.Format(L"%d", value);
    return WriteProfileString(section, entry, text);
}

BOOL CWinApp::GetProfileBinary(LPCWSTR section, LPCWSTR entry, std::vector<BYTE>& data) const {
    data.clear();
    const CString text = GetProfileString(section, entry, nullptr);
    if (text.IsEmpty() || text.GetLength() % 2 != 0) return FALSE;
    auto digit = [](wchar_t c) {
        return c >= L'0' && c <= L'9' ? c - L'0' : c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
    };
    std::vector<BYTE> out;
    for (int i = 0; i < text.GetLength(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return FALSE;
        out.push_back(static_cast<BYTE>(hi * 16 + lo));
    }
    data = std::move(out);
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCWSTR section, LPCWSTR entry, const BYTE* data, UINT size) const {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    CString text;
    for (UINT i = 0; data && i < size; ++i) {
        text += kHex[data[i] >> 4];
        text += kHex[data[i] & 15];
    }
    return WriteProfileString(section, entry, text);
}

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

void AfxSetHostMainWindow(HWND window) {
    std::lock_guard<std::mutex> hold(g_main_lock);
    g_host_main = window;
}

HWND AfxGetHostMainWindow() {
    std::lock_guard<std::mutex> hold(g_main_lock);
    return g_host_main;
}

CWnd* AfxGetMainWnd() {
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) return app->m_pMainWnd;
    return CWnd::FromHandle(AfxGetHostMainWindow());
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
    const CWinApp* app = AfxGetApp();
    return MessageBoxW(AfxGetHostMainWindow(), text, app ? app->m_pszAppName : L"", type);
}

bool AfxPreTranslateAll(const std::vector<CWinApp*>& apps, MSG& msg) {
    for (CWinApp* app : apps)
        if (app && app->PreTranslateMessage(&msg)) return true;
    return false;
}
