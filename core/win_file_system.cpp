// KAM_WinFileSystem: the file system over the Win32 calls.
#include "core/win_file_system.h"

#include <cstring>
#include <string>

#include "core/file_name.h"
#include "platform/windows/win_files.h"

namespace {

// Each byte as its ISO-8859-1 character, so that the bytes GetCurrentDirectory narrowed reach the
// same file again.
std::wstring Widen(const KAM_String& path) {
    std::wstring wide;
    const char* data = path.c_str();
    for (size_t i = 0; i < path.GetLength(); ++i) wide += static_cast<wchar_t>(static_cast<unsigned char>(data[i]));
    return wide;
}

DWORD Attributes(const KAM_FileName& name) { return GetFileAttributesW(Widen(name.GetPath()).c_str()); }

// Read-only is bit 2 of an access mode.
constexpr int kReadOnlyMode = 4;
constexpr int kAllAccess = 7;

}  // namespace

int KAM_WinFileSystem::GetAccess(const KAM_FileName& name) {
    return Attributes(name) != INVALID_FILE_ATTRIBUTES ? kAllAccess : 0;
}

bool KAM_WinFileSystem::CheckAccess(const KAM_FileName& name, int mode) {
    const DWORD attributes = Attributes(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (mode & kReadOnlyMode) return (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    return true;
}

bool KAM_WinFileSystem::CreateFile(const KAM_FileName& name) {
    HANDLE file = CreateFileW(Widen(name.GetPath()).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool KAM_WinFileSystem::CreateDirectory(const KAM_FileName& name) {
    return CreateDirectoryW(Widen(name.GetPath()).c_str(), nullptr) != FALSE;
}

bool KAM_WinFileSystem::DeleteFile(const KAM_FileName& name) {
    return DeleteFileW(Widen(name.GetPath()).c_str()) != FALSE;
}

char KAM_WinFileSystem::GetSeparator() { return '\\'; }

KAM_String KAM_WinFileSystem::NormalizePath(const KAM_String& path) {
    std::string text(path.c_str(), path.GetLength());
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] == '/' ? '\\' : text[i];
        // A pair at the very start (a network path) stays; later runs shrink to one backslash.
        if (c == '\\' && i >= 2 && out.back() == '\\') continue;
        out += c;
    }
    if (!out.empty() && out.back() == '\\') out.pop_back();
    return KAM_String(out.c_str());
}

bool KAM_WinFileSystem::IsAbsolutePath(const KAM_String& path) {
    const char* data = path.c_str();
    const size_t n = path.GetLength();
    if (n == 0) return false;
    const char* colon = static_cast<const char*>(std::memchr(data, ':', n));
    return (colon && colon - data == 1) || data[0] == '\\';
}

KAM_String KAM_WinFileSystem::GetCurrentDirectory() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, buffer);
    if (n == 0 || n >= MAX_PATH) return KAM_String();
    return KAM_String(buffer);
}
