// ETSLayoutDialog: a dialog laid out by the box layout. It lays its windows out after
// OnInitDialog and on every WM_SIZE, moving only the windows it was given (a resized window gets its
// WM_SIZE from the move), and keeps the window's placement under its name in the application profile.
#pragma once

#include <memory>

#include "platform/etslayout/layout_pane.h"
#include "platform/mfc/afx_dialog.h"

// The profile entry that holds a dialog's placement (a WINDOWPLACEMENT, in the section of its name).
constexpr const wchar_t* kETSPlacementEntry = L"WindowPlacement";

class KAM_PLATFORM_API ETSLayoutDialog : public CDialog {
    DECLARE_DYNAMIC(ETSLayoutDialog)

public:
    // name: the profile section of the placement; null or empty: the window text at initialisation.
    explicit ETSLayoutDialog(UINT templateId, CWnd* parent = nullptr, LPCWSTR name = nullptr);
    ~ETSLayoutDialog() override;

    // The root pane, made anew (an earlier tree is dropped).
    ETSLayoutPane& CreateRoot(ETSLayoutOrientation orientation, unsigned mode = ETS_GROW,
                              int border = kETSDefaultBorder);
    ETSLayoutPane* Root() const { return m_root.get(); }

    // Adds a window to a pane. A side of preferred <= 0 takes the window's present size; the
    // present size is always a minimum. False, and nothing added, for a window that is not a live
    // child of this dialog.
    bool AddItem(ETSLayoutPane& pane, CWnd* window, unsigned mode = ETS_NORESIZE, CSize preferred = CSize(0, 0),
                 CSize minimum = CSize(0, 0));
    bool AddItem(ETSLayoutPane& pane, int id, unsigned mode = ETS_NORESIZE, CSize preferred = CSize(0, 0),
                 CSize minimum = CSize(0, 0));
    // The group box that frames the pane's entries.
    bool SetGroupFrame(ETSLayoutPane& pane, CWnd* group_box);

    // Lays the windows out in the client area (nothing without a root or a window).
    void UpdateLayout();
    // The client size that fits every entry (0 x 0 without a root).
    CSize GetMinimumClientSize() const;

    // The name the placement is kept under.
    CString PlacementName() const;
    // Writes the placement now; false without a name, an application or a window.
    bool SavePlacement() const;

    BOOL OnInitDialog() override;
    void OnCancel() override;

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // Reads the stored placement: ignored unless it is a whole WINDOWPLACEMENT of that length with a
    // rectangle of positive size. A dialog without a sizing frame keeps its present size; the
    // window's visibility is kept.
    void RestorePlacement();
    bool IsOwnChild(HWND window) const;

    CString m_name;
    std::unique_ptr<ETSLayoutPane> m_root;
};
