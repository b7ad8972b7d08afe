// KAM_ContextMenuItem, one entry of a context menu: a component that binds to a parameter by name as
// a widget does, and whose control id is the menu command id.
#pragma once

#include "core/wstring.h"
#include "ui/ui_component.h"

class KAM_ContextMenuItem : public KAM_UIComponent {
    KAM_DECLARE_KIND(KAM_ContextMenuItem, "KAM_UIComponent")

public:
    // Kinds
    static constexpr int kSubMenu = 0;
    static constexpr int kEndSubMenu = 1;
    static constexpr int kTitle = 2;
    static constexpr int kSeparator = 3;
    static constexpr int kCommand = 4;
    static constexpr int kCheck = 5;
    static constexpr int kRadioGroup = 6;
    static constexpr int kRadio = 7;
    // The ids a radio group reserves: its own and those of its radio entries.
    static constexpr int kRadioGroupIds = 16;

    KAM_ContextMenuItem(int kind, const wchar_t* text);

    // An id of -1 or 2147483647 draws the next id (a radio group reserves sixteen).
    void Set(CWnd* owner, int kind, const wchar_t* text, bool isDefault, int value, int id, bool enabled, bool checked);

    // A radio group also claims the ids of its radio entries.
    bool HasControlId(int id) const override;
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    void SetVisible(bool) override {}
    void UpdateFromParameter() override;
    void WriteToParameter(int code, NMHDR* record) override;

    const KAM_WString& GetText() const { return m_text; }
    int GetValue() const { return m_value; }
    int GetKind() const { return m_kind; }
    bool IsEnabled() const { return m_enabled; }
    bool IsChecked() const { return m_checked; }
    bool IsDefault() const { return m_default; }
    int GetRadioCount() const { return m_radioCount; }
    void SetRadioCount(int count) { m_radioCount = count; }

private:
    KAM_WString m_text;
    int m_value = 0;
    int m_kind;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_default = false;
    int m_radioCount = 0;
};
KAM_DECLARE_PTR(KAM_ContextMenuItem);
