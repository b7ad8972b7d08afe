// KAM_SpinEdit, the usual entry of a number: an edit with a spinner at its right, one widget to the
// dialog. An angle is shown in degrees while its parameter keeps radians.
#pragma once

#include "ui/edit_composite.h"
#include "ui/slider.h"

class KAM_SpinEdit : public KAM_EditComposite {
    DECLARE_DYNAMIC(KAM_SpinEdit)
    KAM_DECLARE_KIND(KAM_SpinEdit, "KAM_Container", "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    static constexpr int kSpinnerWidth = 12;
    // Ints, reals, and angles in degrees.
    static constexpr unsigned kCovers = kCoversInt | kCoversReal | kCoversAngle;

    KAM_SpinEdit() : KAM_EditComposite(kCovers) {}

    // The container (62 by 21 on the dialog) with the edit and the spinner inside; false, and the
    // editor neither shows nor writes, when a window could not be made.
    BOOL Create(CWnd* dialog, int parentItemId = -1);
    // The spinner keeps its width at the right edge; the edit fills the rest.
    void OnSize(UINT type, int cx, int cy);

    void SetEnabled(bool enabled) override;
    // The edit's range (in degrees for an angle), shown in the spinner's tooltip.
    void SetIntRange(int& minimum, int& maximum, int& step) override;
    void SetRealRange(double& minimum, double& maximum, double& step) override;

    void KeyedParts(std::vector<std::pair<CWnd*, std::wstring>>& parts) override {
        parts = {{&m_edit, L""}, {&m_spinner, L".spinner"}};
    }

    KAM_Spinner& GetSpinner() { return m_spinner; }

protected:
    bool BoundToAngle() const;
    void Layout(int cx, int cy);

    KAM_Spinner m_spinner;

    DECLARE_MESSAGE_MAP()
};
