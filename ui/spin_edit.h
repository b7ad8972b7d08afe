// KAM_SpinEdit, the usual entry of a number: an edit with a spinner at its right, one widget to the
// dialog. An angle is shown in degrees while its parameter keeps radians.
#pragma once

#include "ui/container.h"
#include "ui/edit.h"
#include "ui/slider.h"

class KAM_SpinEdit : public KAM_Container {
    DECLARE_DYNAMIC(KAM_SpinEdit)
    KAM_DECLARE_KIND(KAM_SpinEdit, "KAM_Container", "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    static constexpr double kDegreesPerRadian = 57.29577951308232;
    static constexpr double kRadiansPerDegree = 0.017453292519943295;
    static constexpr int kSpinnerWidth = 12;

    KAM_SpinEdit() = default;

    // The container (62 by 21 on the dialog) with the edit and the spinner inside; false, and the
    // editor neither shows nor writes, when a window could not be made.
    BOOL Create(CWnd* dialog, int parentItemId = -1);
    // The spinner keeps its width at the right edge; the edit fills the rest.
    void OnSize(UINT type, int cx, int cy);

    void SetPrecision(int precision) override { m_edit.SetPrecision(precision); }
    int GetPrecision() const override { return m_edit.GetPrecision(); }
    void SetToolTip(const wchar_t* text) override { m_edit.SetToolTip(text); }
    void Link3DComponent(KAM_3DUIComponent* component) override { m_edit.Link3DComponent(component); }
    void SetEnabled(bool enabled) override;
    // The edit's range (in degrees for an angle), shown in the spinner's tooltip.
    void SetIntRange(int& minimum, int& maximum, int& step) override;
    void SetRealRange(double& minimum, double& maximum, double& step) override;

    void KeyedParts(std::vector<std::pair<CWnd*, std::wstring>>& parts) override {
        parts = {{&m_edit, L""}, {&m_spinner, L".spinner"}};
    }

    void UpdateFromParameter() override;
    void WriteToParameter(int code, NMHDR* record) override;

    KAM_Edit& GetEdit() { return m_edit; }
    KAM_Spinner& GetSpinner() { return m_spinner; }
    bool IsCreated() const { return m_created; }

protected:
    bool BoundToAngle() const;
    void Layout(int cx, int cy);

    KAM_Edit m_edit;
    KAM_Spinner m_spinner;
    bool m_created = false;

    DECLARE_MESSAGE_MAP()
};
