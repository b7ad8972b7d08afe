// KAM_RadioBox, up to eight radio buttons carrying int values bound to one int parameter, and
// KAM_CheckBox, an auto check box bound to a bool parameter whose state also persists in the settings.
#pragma once

#include "platform/mfc/afx_controls.h"
#include "ui/ui_component.h"

// The continuity captions, position (G0) to flow (G3), for every radio group, list and menu that
// offers the orders.
inline constexpr const wchar_t* KAM_kContinuityNames[4] = {L"Position (G\u00b0)", L"Tangency (G\u00b9)",
                                                           L"Curvature (G\u00b2)", L"Flow (G\u00b3)"};

class KAM_RadioBox : public CButton, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_RadioBox)
    KAM_DECLARE_KIND(KAM_RadioBox, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    static constexpr int kMaxButtons = 8;
    static constexpr int kIndexValue = -2147483647 - 1;  // stands for the button's index

    KAM_RadioBox() = default;
    ~KAM_RadioBox() override;

    // Records the dialog and takes the ids of all eight buttons.
    void Place(CWnd* dialog);
    // False, after a message box, when eight buttons exist already.
    bool AddButton(const wchar_t* text, int value);
    // The buttons G0 up to G(count - 1) with their orders as values; false as AddButton.
    bool AddContinuityButtons(int count = 4);
    void DisableValue3Button();

    bool HasControlId(int id) const override { return id >= m_controlId && id < m_controlId + m_count; }
    void SetEnabled(bool enabled) override;
    void SetHeight(int height) override;
    void SetWidth(int width) override;
    void WriteToParameter(int code, NMHDR* record) override;
    void UpdateFromParameter() override;

    int GetButtonCount() const { return m_count; }
    int GetButtonValue(int k) const { return m_values[k]; }
    CButton& Button(int k) { return m_buttons[k]; }

protected:
    CButton m_buttons[kMaxButtons];
    int m_count = 0;
    int m_values[kMaxButtons] = {};
};

class KAM_CheckBox : public CButton, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_CheckBox)
    KAM_DECLARE_KIND(KAM_CheckBox, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CButton::Create;
    using CObject::IsKindOf;
    KAM_CheckBox() = default;
    ~KAM_CheckBox() override;

    BOOL Create(CWnd* dialog, const wchar_t* text);
    void WriteToParameter(int code, NMHDR* record) override;
    void UpdateFromParameter() override;
    bool ReadFromSettings() override;
    bool WriteToSettings() override;
};
