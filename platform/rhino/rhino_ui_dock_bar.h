// Dock bars: a bar is a window of the host's frame whose client is a child dialog. The host makes
// the bar from its run-time class (CRhinoUiDockBarManager::CreateRhinoDockBar), asks it for its
// client (CreateClient, which calls CreateDockBarClientDialog), and keeps both until the plug-in that
// owns the bar unloads. In the headless host a bar is a top-level pop-up owned by the main window,
// titled with BarName, so that `@dlg "Bar name"` reaches its client's controls.
//
// Showing a bar shows its window, calls Refresh(true), then shows the client (WM_SHOWWINDOW);
// hiding hides the client and the window, then calls Refresh(false).
#pragma once

#include <vector>

#include "platform/mfc/afx_dialog.h"
#include "platform/opennurbs/on_uuid.h"

// Dock sides and allowed sides, as the frame names them.
constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 0xE81F;
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;

// Keeps registered controls anchored to the sides of their dialog's client area: a control anchored
// to both opposite sides stretches with it, to one side keeps its distance to that side, to neither
// keeps its place.
class KAM_PLATFORM_API CRhinoUiDialogItemResizer {
public:
    enum anchor : int { anchor_left = 1, anchor_top = 2, anchor_right = 4, anchor_bottom = 8, anchor_all = 15 };
    // The dialog whose client area the anchors refer to; Add before it is set is refused.
    void SetDialog(HWND dialog) { m_dialog = dialog; }
    // Records the control's distances to the client area's sides now. False for a window that is not
    // a child of the dialog, flags outside 0 to 15, or a control added already.
    bool Add(HWND control, int flags);
    bool Add(const CWnd* control, int flags) { return control && Add(control->m_hWnd, flags); }
    // Moves the live registered controls for a client area of the given size.
    void Resize(int width, int height);
    int Count() const { return static_cast<int>(m_items.size()); }

private:
    struct Item {
        HWND window;
        int flags;
        RECT margins;  // left, top from the client's left and top; right, bottom to its right and bottom
        int width, height;
    };
    HWND m_dialog = nullptr;
    std::vector<Item> m_items;
};

// A bar's client: a child dialog of the bar, from a template of the creating module or, with
// template id 0, empty. WM_SIZE moves the resizer's controls.
class KAM_PLATFORM_API CRhinoUiDockBarDialog : public CDialog {
    DECLARE_DYNAMIC(CRhinoUiDockBarDialog)
public:
    CRhinoUiDockBarDialog() = default;
    explicit CRhinoUiDockBarDialog(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

    // Host side: makes the window as a child of the bar; false (no window) for a template the
    // calling module has not registered, or when OnInitDialog answered FALSE.
    bool CreateInBar(UINT templateId, CWnd* bar);

    CRhinoUiDialogItemResizer m_Resize;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT m_initResult = TRUE;
};

class KAM_PLATFORM_API CRhinoUiDockBar : public CWnd {
    DECLARE_DYNAMIC(CRhinoUiDockBar)
public:
    CRhinoUiDockBar() = default;

    virtual ON_UUID BarId() const = 0;
    virtual const wchar_t* BarName() const = 0;
    // Makes the client through RhinoUiDockBarManager().CreateDockBarClientDialog; false when it
    // cannot, and the bar then has no client.
    virtual bool CreateClient() = 0;
    // The show notification: true when the bar has been shown, false when it has been hidden.
    virtual void Refresh(bool) {}

    // The client the host keeps for the bar; null when it has none.
    CWnd* ClientWnd() const { return m_client; }
    ON_UUID PlugInId() const { return m_plugin; }
    UINT InitialDockSide() const { return m_dock_side; }
    DWORD AllowedSides() const { return m_allowed; }
    DWORD BarStyle() const { return m_style; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CRhinoUiDockBarManager;
    CWnd* m_client = nullptr;
    ON_UUID m_plugin = ON_nil_uuid;
    UINT m_dock_side = 0;
    DWORD m_allowed = 0;
    DWORD m_style = 0;
};

class KAM_PLATFORM_API CRhinoUiDockBarManager {
public:
    // A bar of the run-time class (a creatable CRhinoUiDockBar) for the plug-in, with its client,
    // shown when visible. Null, and nothing kept, for a class that is not one, a nil BarId or one a
    // bar has already, or a window that cannot be made. floatPoint is kept by no one here (the
    // headless frame does not float bars).
    CRhinoUiDockBar* CreateRhinoDockBar(CRuntimeClass* barClass, const ON_UUID& plugin, bool visible,
                                        UINT initialDockSide, DWORD allowedSides, const POINT* floatPoint = nullptr,
                                        DWORD style = 0);
    // Shows or hides the bar; false for an id no bar has. The headless frame has no delayed layout,
    // so delay changes nothing. Showing a shown bar (or hiding a hidden one) does nothing.
    bool ShowDockBar(const ON_UUID& barId, bool show, bool delay);
    bool IsDockBarVisible(const ON_UUID& barId) const;
    // Inside CreateClient: a dialog of the run-time class (a creatable CRhinoUiDockBarDialog) made
    // from the template (0: an empty client) in the given module state, as the client of the bar
    // being created. Null for a wrong class, a missing template, a call outside CreateClient, or a
    // bar that has its client already.
    CRhinoUiDockBarDialog* CreateDockBarClientDialog(UINT templateId, CRuntimeClass* dialogClass,
                                                     AFX_MODULE_STATE* state);

    // The bars in creation order, for the host's dump.
    static const std::vector<CRhinoUiDockBar*>& Bars();
    static CRhinoUiDockBar* Find(const ON_UUID& barId);
};

KAM_PLATFORM_API CRhinoUiDockBarManager& RhinoUiDockBarManager();

// Host side: hides and destroys the plug-in's bars, newest first, each client's window and object
// before its bar's. The loader calls it before OnUnloadPlugIn, in the plug-in's module state.
KAM_PLATFORM_API void RhinoDestroyPlugInDockBars(const ON_UUID& plugin);
// Every bar (a new run, and in-process tests).
KAM_PLATFORM_API void RhinoDestroyAllDockBars();
