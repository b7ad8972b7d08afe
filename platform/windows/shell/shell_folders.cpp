// SHGetFolderPathW of the stand-in: the application-data folder from the XDG configuration home.
#include "platform/windows/shell/shell_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/windows/win_paths.h"

namespace {

std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    std::string base;
    if (home && *home) {
        base = home;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        base = pw->pw_dir;
    } else {
        return {};
    }
    if (base.back() != '/') base += '/';
    return base + ".config";
}

bool MakeFolders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const std::string prefix = path.substr(0, i);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

HRESULT SHGetFolderPathW(void* /*owner*/, int folder, HANDLE /*token*/, DWORD /*flags*/, LPWSTR path) {
    if (!path) return E_FAIL;
    path[0] = L'\0';
    if ((folder & ~CSIDL_FLAG_CREATE) != CSIDL_APPDATA) return E_FAIL;
    std::string native = ConfigHome();
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (native.empty()) return E_FAIL;
    if ((folder & CSIDL_FLAG_CREATE) && !MakeFolders(native)) return E_FAIL;
    const std::wstring wide = WinNativeToPath(native);
    if (wide.size() >= MAX_PATH) return E_FAIL;
    wmemcpy(path, wide.c_str(), wide.size() + 1);
    return S_OK;
}
