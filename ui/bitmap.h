// KAM_Bitmap: a static picture. It owns its bitmap handle and deletes it when it goes.
#pragma once

#include "platform/mfc/afx_controls.h"
#include "ui/ui_component.h"

class KAM_Bitmap : public CStatic, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_Bitmap)
    KAM_DECLARE_KIND(KAM_Bitmap, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    using CStatic::Create;
    KAM_Bitmap() = default;
    ~KAM_Bitmap() override;

    // Takes over the bitmap, even when the window cannot be made.
    BOOL Create(CWnd* parent, int width, int height, HBITMAP bitmap, int parentItemId = -1);
    HBITMAP GetBitmapHandle() const { return m_bitmap; }
    // Takes over the bitmap as the shown picture; the previous one is deleted.
    void SetPicture(HBITMAP bitmap);

private:
    HBITMAP m_bitmap = nullptr;
};
