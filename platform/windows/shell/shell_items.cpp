// Item lists holding one Windows path, task memory and the common dialog's extended error.
#include "platform/windows/shell/shell_items.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/windows/shell/common_dialog.h"

namespace {

// A list made here: its item carries this mark, then the path with its terminator.
constexpr uint32_t kPathItemMark = 0x4B414D50;  // "KAMP"
thread_local DWORD t_comm_dlg_error = 0;

}  // namespace

void* CoTaskMemAlloc(size_t size) { return std::malloc(size ? size : 1); }
void CoTaskMemFree(void* block) { std::free(block); }

PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path) {
    if (!path || !*path) return nullptr;
    const size_t n = std::wcslen(path);
    if (n >= MAX_PATH) return nullptr;
    const size_t item = sizeof(uint16_t) + sizeof kPathItemMark + (n + 1) * sizeof(wchar_t);
    auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(item + sizeof(uint16_t)));
    const uint16_t cb = static_cast<uint16_t>(item), end = 0;
    std::memcpy(bytes, &cb, sizeof cb);
    std::memcpy(bytes + sizeof cb, &kPathItemMark, sizeof kPathItemMark);
    std::memcpy(bytes + sizeof cb + sizeof kPathItemMark, path, (n + 1) * sizeof(wchar_t));
    std::memcpy(bytes + item, &end, sizeof end);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

void ILFree(LPITEMIDLIST list) { CoTaskMemFree(list); }

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path) {
    if (!path) return FALSE;
    path[0] = L'\0';
    if (!list) return FALSE;
    const auto* bytes = reinterpret_cast<const BYTE*>(list);
    uint16_t cb = 0;
    uint32_t mark = 0;
    std::memcpy(&cb, bytes, sizeof cb);
    if (cb < sizeof cb + sizeof mark + sizeof(wchar_t)) return FALSE;
    std::memcpy(&mark, bytes + sizeof cb, sizeof mark);
    if (mark != kPathItemMark) return FALSE;
    const size_t chars = (cb - sizeof cb - sizeof mark) / sizeof(wchar_t);
    if (chars > MAX_PATH) return FALSE;
    std::memcpy(path, bytes + sizeof cb + sizeof mark, chars * sizeof(wchar_t));
    path[chars - 1] = L'\0';
    return TRUE;
}

DWORD CommDlgExtendedError() { return t_comm_dlg_error; }
void WinSetCommDlgExtendedError(DWORD error) { t_comm_dlg_error = error; }
