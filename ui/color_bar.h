// KAM_ColorBar: the legend of the false-colour analyses, a vertical hue scale from red at the top to
// blue at the bottom with optional white and black bands for values beyond the range, and a label
// beside each end of the scale. Display only: it reads its colour-bar compound and never writes it.
#pragma once

#include "ui/bitmap.h"
#include "ui/container.h"
#include "ui/static.h"

class KAM_ColorBar : public KAM_Container {
    DECLARE_DYNAMIC(KAM_ColorBar)
    KAM_DECLARE_KIND(KAM_ColorBar, "KAM_Container", "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    KAM_ColorBar() = default;

    // The container (70 wide) on the dialog with both labels and the painted bitmap inside.
    BOOL Create(CWnd* dialog);
    // Both texts empty hide the labels for good.
    void SetLabels(const wchar_t* lower, const wchar_t* upper);
    // Bands are clamped to 0-100 each (NaN as 0) and to 100 together before they become rows.
    void PaintScale();
    // -1, -1: the container's present size. False, nothing moved, when a part's placement is unreadable.
    bool Layout(int cx, int cy);
    void OnSize(UINT type, int cx, int cy);

    void SetHeight(int height) override;
    void SetWidth(int width) override;
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;
    void UpdateFromParameter() override;

    // Queries
    bool LabelsShown() const { return m_labelsShown; }
    int GetTopMargin() const { return m_topMargin; }
    int GetBottomMargin() const { return m_bottomMargin; }
    double GetStartHue() const { return m_startHue; }
    double GetEndHue() const { return m_endHue; }
    KAM_Static& GetLowerLabel() { return m_lower; }
    KAM_Static& GetUpperLabel() { return m_upper; }
    KAM_Bitmap& GetBitmap() { return m_bitmap; }

    // The labels' font, shared by every bar, for the module's unload once its windows are gone.
    static void ReleaseSmallFont();
    // The analyses' colour of a hue in degrees at full saturation and value.
    static COLORREF HueColor(double hue);

private:
    void Settle();

    KAM_Static m_lower;
    KAM_Static m_upper;
    KAM_Bitmap m_bitmap;
    bool m_labelsShown = true;
    int m_barThickness = 25;
    double m_topBand = 0;  // percent of the bar height
    double m_bottomBand = 0;
    int m_topMargin = 0;  // rows of the bands at the last painting
    int m_bottomMargin = 0;
    double m_startHue = 0;  // degrees, at the top of the scale
    double m_endHue = 240;

    DECLARE_MESSAGE_MAP()
};
