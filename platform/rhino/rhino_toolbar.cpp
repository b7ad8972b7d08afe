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

// A line is read through pointers into the file's bytes, [at, end), since a file may hold a million.
const char* SkipBlanks(const char* at, const char* end) {
    while (at != end && (*at == ' ' || *at == '\t')) ++at;
    return at;
}

// One line's quoted text from at (just past its opening quote); false when it does not close.
bool Quoted(const char*& at, const char* end, std::string_view& text) {
    const void* close = std::memchr(at, '"', static_cast<size_t>(end - at));
    if (!close) return false;
    text = std::string_view(at, static_cast<size_t>(static_cast<const char*>(close) - at));
    at = static_cast<const char*>(close) + 1;
    return true;
}

// The word at at, then blanks and an opening quote; at moves past the word and the blanks even when
// no quote follows.
bool Keyword(const char*& at, const char* end, std::string_view word) {
    if (static_cast<size_t>(end - at) < word.size() || std::memcmp(at, word.data(), word.size()) != 0) return false;
    at = SkipBlanks(at + word.size(), end);
    return at != end && *at == '"' && ++at;
}

ON_wString Wide(std::string_view utf8) {
    // ASCII widens character by character, in the one pass that finds whether it is ASCII.
    std::wstring wide(utf8.size(), L'\0');
    wchar_t* out = wide.data();
    for (const char* in = utf8.data(), *end = in + utf8.size(); in != end; ++in, ++out) {
        const unsigned char c = static_cast<unsigned char>(*in);
        if (c >= 0x80) return ON_wString(WinNativeToPath(std::string(utf8)));
        *out = static_cast<wchar_t>(c);
    }
    return ON_wString(std::move(wide));
}

// Whether [at, end) holds a control byte other than a tab.
bool HasControlByte(const char* at, const char* end) {
    for (; at != end; ++at) {
        const unsigned char u = static_cast<unsigned char>(*at);
        if ((u < 0x20 && u != '\t') || u == 0x7F) return true;
    }
    return false;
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

// What a file's lines say, before any button is made: a foreign file is refused without making the
// buttons it held before its faulty line.
struct ToolBarText {
    ON_wString name;
    size_t buttons = 0;  // the next that many button texts, in order
};
struct ButtonText {
    std::string_view tooltip, macro;
};

// The toolbars and buttons of a file, or false for a foreign one.
bool Scan(const std::string& bytes, std::vector<ToolBarText>& toolbars, std::vector<ButtonText>& buttons) {
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    LineEnds ends(bytes);
    while (start < bytes.size()) {
        const size_t end_at = ends.From(start);
        const char* at = bytes.data() + start;
        const char* const end = bytes.data() + end_at;
        start = end_at + (end_at + 1 < bytes.size() && bytes[end_at] == '\r' && bytes[end_at + 1] == '\n' ? 2 : 1);
        if (HasControlByte(at, end)) return false;
        at = SkipBlanks(at, end);
        if (at == end || *at == '#') continue;
        std::string_view name;
        if (Keyword(at, end, "toolbar")) {
            if (!Quoted(at, end, name) || name.empty() || SkipBlanks(at, end) != end) return false;
            ON_wString wide = Wide(name);
            for (const ToolBarText& t : toolbars)
                if (SameNoCase(t.name, wide)) return false;
            toolbars.push_back({std::move(wide), 0});
        } else if (Keyword(at, end, "button")) {
            if (toolbars.empty() || !Quoted(at, end, name)) return false;
            at = SkipBlanks(at, end);
            if (at == end || *at != '=') return false;
            at = SkipBlanks(at + 1, end);
            const char* last = end;
            while (last != at && (last[-1] == ' ' || last[-1] == '\t')) --last;
            if (last == at) return false;
            buttons.push_back({name, std::string_view(at, static_cast<size_t>(last - at))});
            ++toolbars.back().buttons;
        } else {
            return false;
        }
    }
    return !toolbars.empty();
}

// The toolbars of a file, or false for a foreign one.
bool Parse(const std::string& bytes, std::vector<CRhinoUiToolBar>& toolbars) {
    std::vector<ToolBarText> texts;
    std::vector<ButtonText> buttons;
    if (!Scan(bytes, texts, buttons)) return false;
    toolbars.resize(texts.size());
    const ButtonText* next = buttons.data();
    for (size_t t = 0; t < texts.size(); ++t) {
        toolbars[t].m_name = std::move(texts[t].name);
        toolbars[t].m_buttons.resize(texts[t].buttons);
        for (CRhinoUiToolBarButton& b : toolbars[t].m_buttons) {
            b.m_tooltip = Wide(next->tooltip);
            b.m_macro = Wide(next->macro);
            ++next;
        }
    }
    return true;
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
