// Fuzz target: the host's toolbar file reader. A file is read whole or refused: refused, the manager
// holds nothing; read, every toolbar has a name and every button a macro, and a second read of the
// same bytes replaces the collection in place with the same toolbars.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_toolbar.h"
#include "platform/windows/win_paths.h"

namespace {

// One file for the whole run, removed when the process ends.
struct ToolbarFile {
    std::string path;
    ToolbarFile() {
        char name[] = "/tmp/kam_toolbar_fuzz_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) return;
        close(fd);
        path = name;
    }
    ~ToolbarFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

std::string ToolbarPath() {
    static const ToolbarFile file;
    return file.path;
}

int Buttons(CRhinoUiToolBarCollection& c) {
    int n = 0;
    for (int i = 0; i < c.ToolBarCount(); ++i) n += c.ToolBar(i)->ButtonCount();
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = ToolbarPath();
    if (path.empty()) return 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return 0;
    CRhinoUiToolBarManager& manager = RhinoApp().RhinoUiToolBarManager();
    manager.Clear();
    const std::wstring wide = WinNativeToPath(path);
    if (!manager.ReadFile(wide.c_str(), true, true, true)) {
        if (manager.CollectionCount() != 0) __builtin_trap();
        return 0;
    }
    CRhinoUiToolBarCollection* read = manager.Collection(0);
    if (manager.CollectionCount() != 1 || !read || read->ToolBarCount() == 0) __builtin_trap();
    for (int i = 0; i < read->ToolBarCount(); ++i) {
        const CRhinoUiToolBar& bar = *read->ToolBar(i);
        if (!*bar.Name() || read->FindToolBar(bar.Name(), false) != i) __builtin_trap();
        for (int b = 0; b < bar.ButtonCount(); ++b)
            if (bar.Button(b)->m_macro.IsEmpty()) __builtin_trap();
    }
    const int toolbars = read->ToolBarCount(), buttons = Buttons(*read);
    if (!manager.ReadFile(wide.c_str(), true, true, true) || manager.CollectionCount() != 1 ||
        manager.Collection(0) != read || read->ToolBarCount() != toolbars || Buttons(*read) != buttons)
        __builtin_trap();
    manager.Clear();
    return 0;
}
