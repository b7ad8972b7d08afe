// The file archive: reads a file in place; writes a temporary beside it and renames it over the file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/opennurbs/on_binary_archive.h"

namespace {

constexpr int kTemporarySuffixLength = 6;
constexpr int kTemporaryAttempts = 100;
const char kSuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// What marks a temporary as this program's: a name of the user's never loses its file to a cleanup.
const char kTemporaryMark[] = "kam-save-";

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
// The longest name a folder entry may have on the file systems the program meets.
constexpr size_t kMaxNameBytes = 255;

// ".NAME.kam-save-": the temporaries of the file NAME, without the folder. A name too long for that
// keeps its first bytes and a hash of the whole (".NAME-START~HASH.kam-save-"), so that the
// temporary fits and still belongs to this file alone.
std::string TemporaryStem(const std::string& path) {
    const std::string name = NameOf(path);
    const size_t mark = sizeof kTemporaryMark - 1, plain = 1 + name.size() + 1 + mark + kTemporarySuffixLength;
    if (plain <= kMaxNameBytes) return "." + name + "." + kTemporaryMark;
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    (void)std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    const size_t keep = kMaxNameBytes - (1 + 1 + 16 + 1 + mark + kTemporarySuffixLength);
    return "." + name.substr(0, keep) + "~" + hex + "." + kTemporaryMark;
}

bool IsTemporaryName(const std::string& name, const std::string& stem) {
    if (name.size() != stem.size() + kTemporarySuffixLength || name.compare(0, stem.size(), stem) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// Created with O_EXCL under the process's umask, as a new file written in place would be, and locked
// for the writer's life: a lock that can be taken says that the writer is gone. A cleanup that took
// the name between the create and the lock leaves it to the next name.
int CreateTemporary(const std::string& path, std::string& temporary) {
    std::random_device device;
    std::mt19937 rng(device());
    std::uniform_int_distribution<int> letter(0, static_cast<int>(sizeof kSuffixLetters) - 2);
    const size_t slash = path.rfind('/');
    const std::string prefix = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + TemporaryStem(path);
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < kTemporarySuffixLength; ++i) name += kSuffixLetters[letter(rng)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST && errno != EINTR) return -1;
            continue;
        }
        struct stat opened, named;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::stat(name.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            temporary = std::move(name);
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

// Temporaries of this file that writers killed before Close() left: our name, a regular file of this
// user with no other link, whose writer's lock is free.
void RemoveStaleTemporaries(const std::string& path) {
    DIR* folder = ::opendir(FolderOf(path).c_str());
    if (!folder) return;
    const std::string stem = TemporaryStem(path);
    while (const dirent* entry = ::readdir(folder)) {
        if (!IsTemporaryName(entry->d_name, stem)) continue;
        const int fd = ::openat(::dirfd(folder), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st, named;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(::dirfd(folder), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
            named.st_ino == st.st_ino)
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(folder);
}

// The rename is in the folder; syncing the folder keeps it across a crash. The new archive is in place
// whatever this answers, so a failure here is not the write's.
void SyncFolder(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

ON_FileArchive::ON_FileArchive(const char* path, ON::archive_mode mode) : ON_BinaryArchive(mode) {
    if (!path || !*path) return;
    if (mode == ON::read3dm) {
        // Regular files only: a FIFO would wait for a writer, a device never end.
        struct stat before;
        if (::stat(path, &before) != 0 || !S_ISREG(before.st_mode)) return;
        m_file = std::fopen(path, "rb");
        // Read mode takes the size once: asking the stream each time would cost a seek per value.
        struct stat st;
        if (m_file && (::fstat(::fileno(m_file), &st) != 0 || !S_ISREG(st.st_mode))) {
            std::fclose(m_file);
            m_file = nullptr;
        }
        if (m_file) m_size = static_cast<size_t>(st.st_size);
        return;
    }
    if (mode != ON::write3dm) return;
    std::string target = path;
    struct stat st;
    bool exists = ::lstat(target.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        // The file the link names is replaced, not the link.
        char* real = ::realpath(target.c_str(), nullptr);
        if (!real) return;
        target = real;
        std::free(real);
        exists = ::stat(target.c_str(), &st) == 0;
    }
    if (NameOf(target).empty() || (exists && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0))) return;
    std::string temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0) return;
    if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return;
    }
    m_fd = fd;
    m_temporary = std::move(temporary);
    m_lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);  // the same open file, so the same lock
    if (m_lock < 0) {
        Discard();
        return;
    }
    m_path = std::move(target);
}

ON_FileArchive::~ON_FileArchive() {
    if (m_file) std::fclose(m_file);
    Discard();
}

void ON_FileArchive::Discard() {
    if (m_fd < 0) return;
    ::close(m_fd);
    ::unlink(m_temporary.c_str());
    Unlock();
    m_fd = -1;
}

void ON_FileArchive::Unlock() {
    if (m_lock >= 0) ::close(m_lock);
    m_lock = -1;
}

bool ON_FileArchive::Close() {
    if (m_file) {
        const bool closed = std::fclose(m_file) == 0;
        m_file = nullptr;
        return closed;
    }
    if (m_fd < 0) return false;
    if (HasWriteFailed() || ::fsync(m_fd) != 0) {
        Discard();
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    // A failed close can be the first report of a failed write. The lock stays until the rename, so
    // that no cleanup takes the temporary from under it.
    if (::close(fd) != 0 || ::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        ::unlink(m_temporary.c_str());
        Unlock();
        return false;
    }
    Unlock();
    SyncFolder(m_path);
    RemoveStaleTemporaries(m_path);
    return true;
}

size_t ON_FileArchive::Size() const {
    if (m_fd >= 0) {
        struct stat st;
        return ::fstat(m_fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    }
    return m_file ? m_size : 0;
}
size_t ON_FileArchive::CurrentPosition() const {
    if (m_fd >= 0) {
        const off_t here = ::lseek(m_fd, 0, SEEK_CUR);
        return here < 0 ? 0 : static_cast<size_t>(here);
    }
    const long here = m_file ? std::ftell(m_file) : -1;
    return here < 0 ? 0 : static_cast<size_t>(here);
}
bool ON_FileArchive::SeekFromCurrentPosition(int offset) {
    if (!IsOpen()) return false;
    const int64_t target = static_cast<int64_t>(CurrentPosition()) + offset;
    if (target < 0) return false;
    return SeekFromStartOfFile(static_cast<size_t>(target));
}
bool ON_FileArchive::SeekFromStartOfFile(size_t offset) {
    if (!IsOpen() || offset > Size()) return false;
    if (m_fd >= 0) return ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
    return std::fseek(m_file, static_cast<long>(offset), SEEK_SET) == 0;
}
bool ON_FileArchive::AtEnd() const { return !IsOpen() || CurrentPosition() >= Size(); }
size_t ON_FileArchive::Read(size_t count, void* buffer) {
    if (!m_file || !ReadMode() || !buffer) return 0;
    const size_t here = CurrentPosition();
    if (count > Size() - std::min(here, Size())) return 0;
    return std::fread(buffer, 1, count, m_file) == count ? count : 0;
}
size_t ON_FileArchive::Write(size_t count, const void* buffer) {
    if (m_fd < 0 || !WriteMode() || !buffer || HasWriteFailed()) return 0;
    const char* p = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            WriteFailed();
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    return count;
}
bool ON_FileArchive::Flush() {
    if (m_file) return std::fflush(m_file) == 0;
    return m_fd >= 0 && !HasWriteFailed() && ::fdatasync(m_fd) == 0;
}
