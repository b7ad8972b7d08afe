// KAM_Static, a label that shows a caption or its bound value, and the one rule by which int and real
// values become window texts (SetWindowTextInt, SetWindowTextReal).
#pragma once

#include "platform/mfc/afx_controls.h"
#include "ui/ui_component.h"

// Unset markers show empty, 2147483647 the infinity sign (-2147483647 with a minus sign), anything
// else "%d". The text is set, right aligned, only when it differs from the window's.
void SetWindowTextInt(CWnd* window, int value);
// Unset markers (+-1.23432101234321e308) and NaN show empty, the largest double (and infinity) the
// infinity sign, anything else the widget's number of decimals with trailing zeros trimmed (3 when
// the window is no widget).
void SetWindowTextReal(CWnd* window, double value);

class KAM_Static : public CStatic, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_Static)
    KAM_DECLARE_KIND(KAM_Static, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    using CStatic::Create;
    KAM_Static() = default;

    // A label on the dialog, or on its child of parentItemId, as wide as the caption in the parent's font.
    BOOL Create(CWnd* parent, const wchar_t* caption, int parentItemId = -1);

    void UpdateFromParameter() override;

    // The reflected WM_CTLCOLOR: the brush to paint with, null for the dialog's default colours.
    HBRUSH CtlColor(HDC dc, UINT ctlColor);
    // WM_ERASEBKGND: handled (the button face filled) unless the label is transparent.
    BOOL OnEraseBkgnd(HDC dc);
};
