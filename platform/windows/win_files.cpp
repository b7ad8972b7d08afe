// The Win32 stand-in's file calls: attributes, create, delete, folders and the current folder.
#include "platform/windows/win_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>

#include "platform/windows/win_kernel_object.h"
#include "platform/windows/win_paths.h"
#include "platform/windows/win_temp_folder.h"

namespace {

class WinFile final : public kam_win::KernelObject {
public:
    explicit WinFile(int fd) : m_fd(fd) {}
    ~WinFile() override { ::close(m_fd); }
    bool IsSignalledFor(DWORD) const override { return true; }

private:
    int m_fd;
};

bool IsReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// Windows' convention for calls that fill a caller's buffer.
DWORD CopyOut(const std::wstring& text, DWORD bufferLength, LPWSTR buffer) {
    const DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (!buffer || bufferLength < needed) return needed;
    wmemcpy(buffer, text.c_str(), needed);
    return needed - 1;
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR path) {
    if (!path || !*path) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (::stat(WinPathToNative(path).c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (IsReadOnly(st)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD /*share*/, void* /*security*/, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE /*templateFile*/) {
    if (!path || !*path) return INVALID_HANDLE_VALUE;
    int flags = O_CLOEXEC;
    const bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
    flags |= (read && write) ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    switch (disposition) {
        case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
        case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
        case OPEN_EXISTING: break;
        case OPEN_ALWAYS: flags |= O_CREAT; break;
        case TRUNCATE_EXISTING:
            if (!write) return INVALID_HANDLE_VALUE;
            flags |= O_TRUNC;
            break;
        default: return INVALID_HANDLE_VALUE;
    }
    const std::string native = WinPathToNative(path);
    struct stat st;
    if (::stat(native.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return INVALID_HANDLE_VALUE;
        // Permissions are not enforced for root; a read-only file still refuses writers.
        if (write && IsReadOnly(st)) return INVALID_HANDLE_VALUE;
    }
    mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    // As WinFopen: a fixed name in the private temporary folder is never a link followed.
    if (WinInTempFolder(native)) {
        flags |= O_NOFOLLOW;
        mode &= 0600;
    }
    const int fd = ::open(native.c_str(), flags, mode);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    auto lock = kam_win::LockKernel();
    return kam_win::InsertHandle(lock, std::make_shared<WinFile>(fd));
}

BOOL DeleteFileW(LPCWSTR path) {
    if (!path || !*path) return FALSE;
    const std::string native = WinPathToNative(path);
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return FALSE;
    if (!S_ISLNK(st.st_mode) && IsReadOnly(st)) return FALSE;
    return ::unlink(native.c_str()) == 0 ? TRUE : FALSE;
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags) {
    if (!existing || !*existing || !newName || !*newName) return FALSE;
    const std::string from = WinPathToNative(existing), to = WinPathToNative(newName);
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return FALSE;
    if (::lstat(to.c_str(), &st) == 0) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(st.st_mode)) return FALSE;
        if (!S_ISLNK(st.st_mode) && IsReadOnly(st)) return FALSE;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? TRUE : FALSE;
}

BOOL CreateDirectoryW(LPCWSTR path, void* /*security*/) {
    if (!path || !*path) return FALSE;
    return ::mkdir(WinPathToNative(path).c_str(), 0777) == 0 ? TRUE : FALSE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
    if (!path || !*path) return FALSE;
    return ::rmdir(WinPathToNative(path).c_str()) == 0 ? TRUE : FALSE;
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return 0;
    const std::wstring path = WinNativeToPath(cwd);
    std::free(cwd);
    return CopyOut(path, bufferLength, buffer);
}

BOOL SetCurrentDirectoryW(LPCWSTR path) {
    if (!path || !*path) return FALSE;
    return ::chdir(WinPathToNative(path).c_str()) == 0 ? TRUE : FALSE;
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
    const std::string folder = WinTempFolder();
    if (folder.empty()) return 0;
    return CopyOut(WinNativeToPath(folder), bufferLength, buffer);
}
