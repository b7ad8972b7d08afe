// The private temporary folder: made once with mkdtemp, checked at each use, removed at exit.
#include "platform/windows/win_temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {

std::mutex g_lock;
std::string g_folder;  // without the trailing slash; empty before the first call and after removal
bool g_gone = false;   // made, then found missing or changed
pid_t g_maker = 0;     // a forked child never removes its parent's folder
bool g_at_exit = false;

constexpr mode_t kPrivateMode = 0700;

// Still the folder mkdtemp made: a real folder, ours, private.
bool StillOurs(const std::string& folder) {
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == kPrivateMode;
}

void RemoveLocked() {
    if (!g_folder.empty() && g_maker == ::getpid()) {
        std::error_code ec;
        // remove_all does not follow links: a link planted inside goes, not what it points at.
        if (StillOurs(g_folder)) std::filesystem::remove_all(g_folder, ec);
    }
    g_folder.clear();
    g_gone = false;
}

void RemoveAtExit() {
    std::lock_guard<std::mutex> lock(g_lock);
    RemoveLocked();
}

}  // namespace

std::string WinTempFolder() {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_gone) return std::string();
    if (!g_folder.empty()) {
        if (StillOurs(g_folder)) return g_folder + "/";
        g_gone = true;
        return std::string();
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp && *tmp) ? tmp : "/tmp";
    while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
    pattern += "/kam.XXXXXX";
    if (!::mkdtemp(pattern.data())) return std::string();  // mkdtemp makes it 0700
    g_folder = pattern;
    g_maker = ::getpid();
    if (!g_at_exit) g_at_exit = std::atexit(&RemoveAtExit) == 0;
    return g_folder + "/";
}

void WinRemoveTempFolder() {
    std::lock_guard<std::mutex> lock(g_lock);
    RemoveLocked();
}

bool WinInTempFolder(const std::string& native) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_folder.empty() || native.empty()) return false;
    const std::filesystem::path p = std::filesystem::path(native).lexically_normal();
    return p.has_filename() && p.parent_path() == std::filesystem::path(g_folder).lexically_normal();
}
