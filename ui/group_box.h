// KAM_GroupBox: the titled frame around a group of widgets. Every group box draws with one shared bold
// font, made on first use and kept until the module releases it.
#pragma once

#include "platform/mfc/afx_controls.h"
#include "ui/ui_component.h"

class KAM_GroupBox : public CButton, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_GroupBox)
    KAM_DECLARE_KIND(KAM_GroupBox, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CButton::Create;
    using CObject::IsKindOf;
    KAM_GroupBox() = default;

    // A frame on the dialog itself, 10 x 10 until the dialog's layout sizes it.
    BOOL Create(CWnd* dialog, const wchar_t* caption);

    // Tahoma, 12 pixels, bold.
    static HFONT SharedFont();
    // For the module's unload, once its windows are gone; the next group box makes it again.
    static void ReleaseSharedFont();
};
