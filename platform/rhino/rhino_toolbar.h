// The host's toolbars: collections read from toolbar files, each holding named toolbars of buttons
// that run a macro. The file format is our own text (HOST.md, "Shell"):
//
//     # a comment
//     toolbar "KAM Analysis"
//     button "Curvature" = ! TQCurvatureAnalysis
//
// A `toolbar` line starts a toolbar; each `button` line adds a button with its tooltip and macro (the
// rest of the line) to the toolbar before it. Toolbars start hidden.
#pragma once

#include <memory>
#include <vector>

#include "platform/opennurbs/on_string.h"

class KAM_PLATFORM_API CRhinoUiToolBarButton {
public:
    ON_wString m_tooltip;
    ON_wString m_macro;  // run through RunScript when the button is pressed
};

class KAM_PLATFORM_API CRhinoUiToolBar {
public:
    const wchar_t* Name() const { return m_name; }
    bool IsVisible() const { return m_visible; }
    int ButtonCount() const { return static_cast<int>(m_buttons.size()); }
    const CRhinoUiToolBarButton* Button(int i) const;  // null outside the range

    ON_wString m_name;
    std::vector<CRhinoUiToolBarButton> m_buttons;
    bool m_visible = false;
};

class KAM_PLATFORM_API CRhinoUiToolBarCollection {
public:
    // The file it was read from, as the file system names it (backslashes mapped, `..` resolved).
    const wchar_t* Path() const { return m_path; }
    int ToolBarCount() const { return static_cast<int>(m_toolbars.size()); }
    // The toolbar's index by name (ASCII case ignored), -1 when there is none. A toolbar has one name,
    // so the local-name flag compares the same.
    int FindToolBar(const wchar_t* name, bool local_name) const;
    CRhinoUiToolBar* ToolBar(int i);  // null outside the range

    ON_wString m_path;
    std::vector<CRhinoUiToolBar> m_toolbars;
};

class KAM_PLATFORM_API CRhinoUiToolBarManager {
public:
    // Reads a toolbar file into a collection; a file read again replaces its collection's toolbars in
    // place (one collection per file). False, and nothing changes, for a missing, unreadable, empty or
    // foreign file (a line that is neither a toolbar nor a button, a button before any toolbar,
    // unbalanced quotes, two toolbars of one name, control bytes). The three flags are kept for the
    // SDK's form: every file is read the same way.
    bool ReadFile(const wchar_t* path, bool flag1, bool flag2, bool flag3);
    // The collection read from that file, or -1; with file_name_only, the first whose file name
    // matches (ASCII case ignored).
    int CollectionIndex(const wchar_t* path, bool file_name_only) const;
    int CollectionCount() const { return static_cast<int>(m_collections.size()); }
    CRhinoUiToolBarCollection* Collection(int i);  // null outside the range
    // Shows or hides a toolbar of a collection the manager holds; false for one it does not hold.
    // The second flag is kept for the SDK's form.
    bool ShowToolBar(CRhinoUiToolBarCollection* collection, CRhinoUiToolBar* toolbar, bool show, bool flag);

    // Host side: no collections, for a new run.
    void Clear() { m_collections.clear(); }

private:
    std::vector<std::unique_ptr<CRhinoUiToolBarCollection>> m_collections;
};
