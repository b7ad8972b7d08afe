// Paths a script names, and the whole-or-nothing write of the run's files.
#include "platform/rhino/host/run_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/rhino/host/input_text.h"

namespace kamhost {
namespace {

namespace fs = std::filesystem;

std::string FolderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// The text of the error the last call set, or what failed when it set none.
std::string ErrnoOr(const std::string& otherwise) { return errno != 0 ? std::string(std::strerror(errno)) : otherwise; }

}  // namespace

std::string ResolvePath(PathRole role, const std::string& typed, const std::string& run_folder,
                        const std::string& script_folder) {
    const fs::path p(typed);
    if (p.is_absolute()) return p.lexically_normal().string();
    const fs::path base(role == PathRole::run_file ? run_folder : script_folder);
    return (base / p).lexically_normal().string();
}

std::string AbsoluteFolder(const std::string& base) {
    std::error_code ec;
    fs::path folder = fs::absolute(base.empty() ? fs::path(".") : fs::path(base), ec).lexically_normal();
    if (ec) return base;
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();  // no trailing /
    return folder.string();
}

std::string ReadRefusal(const std::string& path) {
    struct stat st;
    errno = 0;
    if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? std::string() : FileKindRefusal(st.st_mode);
    if (errno == ENOENT) {
        struct stat folder;
        const std::string in = FolderOf(path);
        if (::stat(in.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return "there is no folder " + in;
        return "there is no such file in " + in;
    }
    return ErrnoOr("it cannot be read");
}

std::string WriteRefusal(const std::string& path) {
    if (path.empty() || fs::path(path).filename().empty()) return "it names no file";
    struct stat st;
    errno = 0;
    if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? std::string() : FileKindRefusal(st.st_mode);
    if (errno != ENOENT) return ErrnoOr("it cannot be written");
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0) return "it is a link to nothing";
    const std::string in = FolderOf(path);
    struct stat folder;
    if (::stat(in.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return "there is no folder " + in;
    return std::string();
}

bool WriteRunFile(const std::string& path, const void* bytes, size_t count, std::string& why) {
    why = WriteRefusal(path);
    if (!why.empty()) return false;
    errno = 0;
    ON_FileArchive out(path.c_str(), ON::write3dm);
    if (!out.IsOpen()) {
        why = ErrnoOr("it cannot be written");
        return false;
    }
    errno = 0;
    if ((count > 0 && out.Write(count, bytes) != count) || !out.Close()) {
        why = ErrnoOr("the file could not be written in full");
        return false;
    }
    return true;
}

}  // namespace kamhost
