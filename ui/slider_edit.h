// KAM_SliderEdit, a slider, an edit and a spinner for a number with a meaningful range, one widget to
// the dialog. The edit holds the value; the slider follows it.
#pragma once

#include "ui/edit_composite.h"
#include "ui/slider.h"

class KAM_SliderEdit : public KAM_EditComposite {
    DECLARE_DYNAMIC(KAM_SliderEdit)
    KAM_DECLARE_KIND(KAM_SliderEdit, "KAM_Container", "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    // Ints and reals: an angle has no slider range.
    static constexpr unsigned kCovers = kCoversInt | kCoversReal;

    KAM_SliderEdit() : KAM_EditComposite(kCovers) {}

    // The container (150 pixels wide, on the dialog) with the slider, the edit and the spinner; false,
    // and the editor neither shows nor writes, when a window could not be made. The slider reads its
    // settings here: give it its key before.
    BOOL Create(CWnd* dialog);
    // Every part spans the height; spinner at the right, the edit before it, the slider up to the edit.
    void OnSize(UINT type, int cx, int cy);

    void SetEnabled(bool enabled) override;
    // A shown value outside the new range is first clamped and written (with notification), then the
    // edit and the slider take the range.
    void SetIntRange(int& minimum, int& maximum, int& step) override;
    void SetRealRange(double& minimum, double& maximum, double& step) override;

    void KeyedParts(std::vector<std::pair<CWnd*, std::wstring>>& parts) override {
        parts = {{&m_edit, L""}, {&m_slider, L".slider"}, {&m_spinner, L".spinner"}};
    }

    // The slider at the edit's value (0 for a bad or empty text); nothing before creation.
    void SyncSliderToEdit();

    // Edit and spinner together, in pixels; -1 keeps the edit's width. Set before creation.
    void SetEditWidth(int width) { m_editWidth = width; }
    int GetEditWidth() const { return m_editWidth; }
    KAM_Spinner& GetSpinner() { return m_spinner; }
    KAM_Slider& GetSlider() { return m_slider; }

protected:
    void Layout(int cx, int cy);
    template <class T>
    void ApplyRange(T& minimum, T& maximum, T& step);

    KAM_Slider m_slider;
    KAM_Spinner m_spinner;
    int m_editWidth = -1;

    DECLARE_MESSAGE_MAP()
};
