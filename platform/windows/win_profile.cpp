// The private-profile (INI) functions over plain files: parse, look up, rewrite.
#include "platform/windows/win_profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/windows/win_paths.h"

namespace {

// ISO-8859-1 both ways; what falls outside it becomes '?'.
std::string ToLatin1(const wchar_t* text) {
    std::string out;
    if (!text) return out;
    for (; *text; ++text) out += (*text >= 0 && *text <= 0xFF) ? static_cast<char>(*text) : '?';
    return out;
}

std::wstring FromLatin1(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (char c : text) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Case folding of ISO-8859-1 letters.
unsigned char Fold(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    return c;
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

struct Line {
    enum Kind { kOther, kSection, kKey };
    std::string text;  // the bytes as read, without the line end
    Kind kind = kOther;
    std::string name;  // section or key name, trimmed
    int section = -1;  // index of the section line this line belongs to
};

struct Profile {
    std::vector<Line> lines;

    void Parse(const std::string& bytes) {
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find_first_of("\r\n", start);
            if (end == std::string::npos) end = bytes.size();
            Add(bytes.substr(start, end - start));
            if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
            start = end + 1;
        }
    }

    void Add(const std::string& text) {
        Line line;
        line.text = text;
        line.section = lines.empty() ? -1
                                     : (lines.back().kind == Line::kSection ? static_cast<int>(lines.size()) - 1
                                                                            : lines.back().section);
        size_t first = 0;
        while (first < text.size() && IsBlank(text[first])) ++first;
        if (first < text.size() && text[first] == '[') {
            // A header without its closing bracket still names a section, up to the line end.
            size_t close = text.find(']', first + 1);
            if (close == std::string::npos) close = text.size();
            line.kind = Line::kSection;
            line.name = Trim(text.substr(first + 1, close - first - 1));
        } else if (first < text.size() && text[first] != ';') {
            const size_t eq = text.find('=');
            if (eq != std::string::npos) {
                std::string name = Trim(text.substr(0, eq));
                if (!name.empty()) {
                    line.kind = Line::kKey;
                    line.name = std::move(name);
                }
            }
        }
        lines.push_back(std::move(line));
    }

    std::string Serialize() const {
        std::string out;
        for (const Line& line : lines) {
            out += line.text;
            out += "\r\n";
        }
        return out;
    }

    bool InSection(const Line& line, const std::string& section) const {
        return line.section >= 0 && SameName(lines[static_cast<size_t>(line.section)].name, section);
    }

    // Index of the first key line of that name in any section of that name, or -1.
    int FindKey(const std::string& section, const std::string& key) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::kKey && SameName(lines[i].name, key) && InSection(lines[i], section))
                return static_cast<int>(i);
        return -1;
    }

    int FindSection(const std::string& section) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::kSection && SameName(lines[i].name, section)) return static_cast<int>(i);
        return -1;
    }

    static std::string Value(const Line& line) {
        std::string value = Trim(line.text.substr(line.text.find('=') + 1));
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        return value;
    }

    std::vector<std::string> Names(const std::string* section) const {
        std::vector<std::string> names;
        // Names compare case-folded, so the set holds the folded form.
        std::unordered_set<std::string> seen;
        for (const Line& line : lines) {
            const bool wanted =
                section ? (line.kind == Line::kKey && InSection(line, *section)) : line.kind == Line::kSection;
            if (wanted && seen.insert(Folded(line.name)).second) names.push_back(line.name);
        }
        return names;
    }

    bool SectionHasKey(const std::string& section) const {
        for (const Line& line : lines)
            if (line.kind == Line::kKey && InSection(line, section)) return true;
        return false;
    }

    static std::string Folded(const std::string& name) {
        std::string out = name;
        for (char& c : out) c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
        return out;
    }
};

kam_win::ProfileReadFunction g_read = &::read;

enum class ReadResult { kRead, kNoFile, kFailed };

// A file that exists but cannot be read in full is kFailed, never a shorter text.
ReadResult ReadFileBytes(const std::string& native, std::string& bytes) {
    bytes.clear();
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::kNoFile : ReadResult::kFailed;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::kFailed;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = g_read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            bytes.clear();
            return ReadResult::kFailed;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::kRead;
}

// An advisory lock on the file's folder, held for one read-modify-replace, so that two processes
// writing one file do not lose each other's keys. The file itself is replaced by rename, which would
// leave a lock on it behind on the old file; the folder stays, and no file is added to it.
class WriteLock {
public:
    explicit WriteLock(const std::string& native) {
        const size_t slash = native.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : native.substr(0, slash + 1);
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) return;  // a folder that cannot be opened fails the write later anyway
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~WriteLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    int m_fd = -1;
};

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Temporaries are "." + the file's name + ".kam-save-" + mkstemp's six letters or digits: the mark
// keeps a user's look-alike (".settings.ini.backup") out of the cleanup.
const char kTemporaryMark[] = ".kam-save-";
constexpr size_t kTemporarySuffixLength = 6;
// A temporary untouched for this long was left by a writer killed before its rename: the folder lock
// keeps every live writer of the file out while this one runs, and a minute keeps clear of any that
// takes no lock.
constexpr int kStaleTemporarySeconds = 60;

bool IsTemporaryOf(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + kTemporarySuffixLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& base) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = "." + base + kTemporaryMark;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, prefix)) continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime >= kStaleTemporarySeconds)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Writes the new text beside the file and renames it over the file, so the file is either the old
// or the new text, never a mixture. The temporary is removed on every failure; those of writers that
// were killed are removed by the next write that succeeds.
bool ReplaceFile(std::string native, const std::string& bytes) {
    struct stat st;
    bool existed = ::lstat(native.c_str(), &st) == 0;
    if (existed && S_ISLNK(st.st_mode)) {
        // Replace what the link points to, not the link.
        char* real = ::realpath(native.c_str(), nullptr);
        if (real) {
            native = real;
            std::free(real);
        }
        existed = ::stat(native.c_str(), &st) == 0;
    }
    if (existed && (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) return false;

    const size_t slash = native.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : native.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? native : native.substr(slash + 1);
    if (base.empty()) return false;
    std::string temp = (slash == std::string::npos ? std::string() : folder) + "." + base + kTemporaryMark + "XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    const mode_t mode = existed ? (st.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), native.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    RemoveStaleTemporaries(slash == std::string::npos ? std::string(".") : folder, base);
    return true;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

DWORD CopyValue(const std::wstring& value, LPWSTR out, DWORD size) {
    if (!out || size == 0) return 0;
    const size_t n = value.size() < size - 1 ? value.size() : size - 1;
    value.copy(out, n);
    out[n] = L'\0';
    return static_cast<DWORD>(n);
}

DWORD CopyList(const std::vector<std::string>& names, LPWSTR out, DWORD size) {
    if (!out || size == 0) return 0;
    std::wstring list;
    for (const std::string& name : names) {
        list += FromLatin1(name);
        list += L'\0';
    }
    if (size < 2) {
        out[0] = L'\0';
        return 0;
    }
    if (list.size() + 1 <= size) {
        list.copy(out, list.size());
        out[list.size()] = L'\0';
        return static_cast<DWORD>(list.size());
    }
    list.copy(out, size - 2);
    out[size - 2] = L'\0';
    out[size - 1] = L'\0';
    return size - 2;
}

Profile Load(LPCWSTR file) {
    Profile profile;
    std::string bytes;
    if (file && ReadFileBytes(WinPathToNative(file), bytes) == ReadResult::kRead) profile.Parse(bytes);
    return profile;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR out, DWORD size,
                               LPCWSTR file) {
    if (!out || size == 0) return 0;
    const Profile profile = Load(file);
    if (!section) return CopyList(profile.Names(nullptr), out, size);
    const std::string sectionName = Trim(ToLatin1(section));
    if (!key) return CopyList(profile.Names(&sectionName), out, size);
    const int at = profile.FindKey(sectionName, Trim(ToLatin1(key)));
    if (at >= 0) return CopyValue(FromLatin1(Profile::Value(profile.lines[static_cast<size_t>(at)])), out, size);
    std::wstring fallback = defaultValue ? defaultValue : L"";
    while (!fallback.empty() && fallback.back() == L' ') fallback.pop_back();
    return CopyValue(fallback, out, size);
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR out, DWORD size, LPCWSTR file) {
    return GetPrivateProfileStringW(nullptr, nullptr, nullptr, out, size, file);
}

namespace kam_win {

ProfileReadFunction SetProfileReadFunction(ProfileReadFunction read) {
    const ProfileReadFunction before = g_read;
    g_read = read ? read : &::read;
    return before;
}

bool ProfileSectionHasKey(LPCWSTR section, LPCWSTR file) {
    const Profile profile = Load(file);
    if (!section) return !profile.Names(nullptr).empty();
    return profile.SectionHasKey(Trim(ToLatin1(section)));
}

}  // namespace kam_win

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
    if (!section) return (!key && !value) ? TRUE : FALSE;  // all null: Windows' cache flush
    if (!file || !*file) return FALSE;
    const std::string sectionName = Trim(ToLatin1(section));
    if (HasLineBreak(sectionName) || sectionName.find(']') != std::string::npos) return FALSE;
    std::string keyName;
    if (key) {
        keyName = Trim(ToLatin1(key));
        if (keyName.empty() || HasLineBreak(keyName) || keyName.find('=') != std::string::npos || keyName[0] == ';' ||
            keyName[0] == '[')
            return FALSE;
    }
    const std::string text = value ? ToLatin1(value) : std::string();
    if (HasLineBreak(text)) return FALSE;

    const std::string native = WinPathToNative(file);
    const WriteLock writeLock(native);
    Profile profile;
    std::string bytes;
    const ReadResult read = ReadFileBytes(native, bytes);
    if (read == ReadResult::kFailed) return FALSE;
    const bool exists = read == ReadResult::kRead;
    if (exists) profile.Parse(bytes);

    std::vector<Line>& lines = profile.lines;
    if (!key || !value) {
        // Deletion: every section of that name, or every line of that key in them.
        std::vector<Line> kept;
        bool removed = false;
        for (const Line& line : lines) {
            const bool drop = !key ? ((line.kind == Line::kSection && SameName(line.name, sectionName)) ||
                                      (line.kind != Line::kSection && profile.InSection(line, sectionName)))
                                   : (line.kind == Line::kKey && SameName(line.name, keyName) &&
                                      profile.InSection(line, sectionName));
            removed = removed || drop;
            if (!drop) kept.push_back(line);
        }
        if (!removed) return TRUE;
        Profile rewritten;
        for (const Line& line : kept) rewritten.Add(line.text);
        return ReplaceFile(native, rewritten.Serialize()) ? TRUE : FALSE;
    }

    const int at = profile.FindKey(sectionName, keyName);
    if (at >= 0) {
        Line& line = lines[static_cast<size_t>(at)];
        const std::string newText = line.name + "=" + text;
        if (exists && line.text == newText) return TRUE;
        line.text = newText;
    } else {
        const int header = profile.FindSection(sectionName);
        Line added;
        added.text = keyName + "=" + text;
        if (header < 0) {
            Line head;
            head.text = "[" + sectionName + "]";
            lines.push_back(head);
            lines.push_back(added);
        } else {
            // After the section's last line that is not blank, so blank separators stay between sections.
            size_t insert = static_cast<size_t>(header) + 1;
            for (size_t i = insert; i < lines.size() && lines[i].kind != Line::kSection; ++i)
                if (!Trim(lines[i].text).empty()) insert = i + 1;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert), added);
        }
    }
    return ReplaceFile(native, profile.Serialize()) ? TRUE : FALSE;
}
