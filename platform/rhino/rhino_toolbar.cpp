// The toolbar manager: reading toolbar files in one pass, collections by file, showing toolbars.
#include "platform/rhino/rhino_toolbar.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rhino/rhino_app.h"
#include "platform/windows/win_paths.h"

namespace {

// A toolbar file larger than this is refused before it is read.
constexpr long long kMaxToolBarFileBytes = 64ll << 20;

bool SameNoCase(const wchar_t* a, const wchar_t* b) {
    if (!a || !b) return false;
    const auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
    for (; *a && *b; ++a, ++b)
        if (fold(*a) != fold(*b)) return false;
    return *a == *b;
}

// The file as the file system names it, so that two spellings of one file are one collection.
std::string Resolved(const wchar_t* path) {
    const std::string native = WinPathToNative(path);
    if (native.empty()) return native;
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(native, ec);
    return ec ? std::filesystem::path(native).lexically_normal().string() : p.string();
}

bool ReadWhole(const std::string& path, std::string& bytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxToolBarFileBytes) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.resize(static_cast<size_t>(st.st_size));
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    bytes.resize(got);
    return true;
}

// One line's quoted text from at (just past its opening quote); false when it does not close.
bool Quoted(std::string_view line, size_t& at, std::string& text) {
    const size_t close = line.find('"', at);
    if (close == std::string::npos) return false;
    text.assign(line.substr(at, close - at));
    at = close + 1;
    return true;
}

size_t SkipBlanks(std::string_view line, size_t at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return at;
}

bool Keyword(std::string_view line, size_t& at, const char* word) {
    const size_t n = std::char_traits<char>::length(word);
    if (line.compare(at, n, word) != 0) return false;
    at = SkipBlanks(line, at + n);
    return at < line.size() && line[at] == '"' && ++at;
}

ON_wString Wide(std::string_view utf8) {
    // ASCII widens character by character, in the one pass that finds whether it is ASCII.
    std::wstring wide(utf8.size(), L'\0');
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) return ON_wString(WinNativeToPath(std::string(utf8)));
        wide[i] = static_cast<wchar_t>(c);
    }
    return ON_wString(std::move(wide));
}

// Where each line ends: its first CR or LF, or the end of the bytes. The next CR and the next LF are
// each kept until a line passes them, so that every byte is searched once for each even when the
// file uses only one of them.
class LineEnds {
public:
    explicit LineEnds(const std::string& bytes) : m_bytes(bytes) {}
    size_t From(size_t start) {
        if (m_lf == kUnknown || m_lf < start) m_lf = Next('\n', start);
        if (m_cr == kUnknown || m_cr < start) m_cr = Next('\r', start);
        return std::min(m_lf, m_cr);
    }

private:
    static constexpr size_t kUnknown = static_cast<size_t>(-1);
    size_t Next(char c, size_t from) const {
        const void* at = std::memchr(m_bytes.data() + from, c, m_bytes.size() - from);
        return at ? static_cast<size_t>(static_cast<const char*>(at) - m_bytes.data()) : m_bytes.size();
    }
    const std::string& m_bytes;
    size_t m_lf = kUnknown, m_cr = kUnknown;
};

// The toolbars of a file, or false for a foreign one.
bool Parse(const std::string& bytes, std::vector<CRhinoUiToolBar>& toolbars) {
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    LineEnds ends(bytes);
    while (start < bytes.size()) {
        const size_t end = ends.From(start);
        const std::string_view line(bytes.data() + start, end - start);
        start = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
        for (const char c : line)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return false;
        size_t at = SkipBlanks(line, 0);
        if (at == line.size() || line[at] == '#') continue;
        std::string name;
        if (Keyword(line, at, "toolbar")) {
            if (!Quoted(line, at, name) || name.empty() || SkipBlanks(line, at) != line.size()) return false;
            const ON_wString wide = Wide(name);
            for (const CRhinoUiToolBar& t : toolbars)
                if (SameNoCase(t.m_name, wide)) return false;
            toolbars.emplace_back();
            toolbars.back().m_name = wide;
        } else if (Keyword(line, at, "button")) {
            if (toolbars.empty() || !Quoted(line, at, name)) return false;
            at = SkipBlanks(line, at);
            if (at == line.size() || line[at] != '=') return false;
            at = SkipBlanks(line, at + 1);
            size_t last = line.size();
            while (last > at && (line[last - 1] == ' ' || line[last - 1] == '\t')) --last;
            if (last == at) return false;
            toolbars.back().m_buttons.push_back({Wide(name), Wide(line.substr(at, last - at))});
        } else {
            return false;
        }
    }
    return !toolbars.empty();
}

}  // namespace

const CRhinoUiToolBarButton* CRhinoUiToolBar::Button(int i) const {
    return i >= 0 && i < ButtonCount() ? &m_buttons[static_cast<size_t>(i)] : nullptr;
}

int CRhinoUiToolBarCollection::FindToolBar(const wchar_t* name, bool) const {
    for (size_t i = 0; i < m_toolbars.size(); ++i)
        if (SameNoCase(m_toolbars[i].m_name, name)) return static_cast<int>(i);
    return -1;
}

CRhinoUiToolBar* CRhinoUiToolBarCollection::ToolBar(int i) {
    return i >= 0 && i < ToolBarCount() ? &m_toolbars[static_cast<size_t>(i)] : nullptr;
}

bool CRhinoUiToolBarManager::ReadFile(const wchar_t* path, bool, bool, bool) {
    const std::string file = Resolved(path);
    std::string bytes;
    std::vector<CRhinoUiToolBar> toolbars;
    if (file.empty() || !ReadWhole(file, bytes) || !Parse(bytes, toolbars)) return false;
    const ON_wString key(WinNativeToPath(file));
    for (auto& c : m_collections) {
        if (c->m_path != key) continue;
        c->m_toolbars = std::move(toolbars);
        return true;
    }
    m_collections.push_back(std::make_unique<CRhinoUiToolBarCollection>());
    m_collections.back()->m_path = key;
    m_collections.back()->m_toolbars = std::move(toolbars);
    return true;
}

int CRhinoUiToolBarManager::CollectionIndex(const wchar_t* path, bool file_name_only) const {
    if (!path) return -1;
    const std::string file = Resolved(path);
    const std::wstring wanted =
        file_name_only ? std::filesystem::path(file).filename().wstring() : WinNativeToPath(file);
    for (size_t i = 0; i < m_collections.size(); ++i) {
        const std::wstring& own = m_collections[i]->m_path.Std();
        const std::wstring name = file_name_only ? std::filesystem::path(own).filename().wstring() : own;
        if (file_name_only ? SameNoCase(name.c_str(), wanted.c_str()) : name == wanted) return static_cast<int>(i);
    }
    return -1;
}

CRhinoUiToolBarCollection* CRhinoUiToolBarManager::Collection(int i) {
    return i >= 0 && i < CollectionCount() ? m_collections[static_cast<size_t>(i)].get() : nullptr;
}

bool CRhinoUiToolBarManager::ShowToolBar(CRhinoUiToolBarCollection* collection, CRhinoUiToolBar* toolbar, bool show,
                                         bool) {
    for (auto& c : m_collections) {
        if (c.get() != collection) continue;
        for (CRhinoUiToolBar& t : c->m_toolbars) {
            if (&t != toolbar) continue;
            t.m_visible = show;
            return true;
        }
    }
    return false;
}

CRhinoUiToolBarManager& CRhinoApp::RhinoUiToolBarManager() {
    static CRhinoUiToolBarManager manager;
    return manager;
}
