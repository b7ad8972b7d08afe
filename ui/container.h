// KAM_Container: the base of every composite widget, one component (one control id, one parameter
// name) drawn by several child controls. It relays its children's notifications to the dialog.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/afx_wnd.h"
#include "ui/ui_component.h"

class KAM_Container : public CWnd, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_Container)
    KAM_DECLARE_KIND(KAM_Container, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    using CWnd::Create;
    KAM_Container() = default;

    // Always a child of the dialog (the parent item id is only recorded), 21 pixels high; a width of
    // -1 means 40.
    BOOL Create(CWnd* dialog, int width, int parentItemId = -1);

    // WM_COMMAND and WM_NOTIFY go on to the dialog unchanged and count as handled here.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // A control's scroll message that no part took goes to the dialog before the default.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The parts a host script reaches under the composite's key, each with the suffix it adds to the
    // key ("" for the part that stands for the whole); none by default.
    virtual void KeyedParts(std::vector<std::pair<CWnd*, std::wstring>>& parts) { (void)parts; }
};
