// KAM_LockButton, a padlock that toggles on a click, bound to a bool parameter and remembered in the
// settings, and KAM_Separator, an etched line between sections of a dialog.
#pragma once

#include "ui/static.h"

class KAM_LockButton : public KAM_Static {
    DECLARE_DYNAMIC(KAM_LockButton)
    KAM_DECLARE_KIND(KAM_LockButton, "KAM_Static", "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    using KAM_Static::Create;
    static constexpr UINT kLockedIcon = 157;
    static constexpr UINT kUnlockedIcon = 155;

    KAM_LockButton() = default;

    // A 26 x 20 icon on the dialog, showing the remembered state when there is one.
    BOOL Create(CWnd* dialog);
    void SetState(bool locked);
    bool IsLocked() const { return m_locked; }
    // The reflected click: the state inverted, then written.
    void OnClicked();

    void WriteToParameter(int code, NMHDR* record) override;
    void UpdateFromParameter() override;
    // The state under the widget's settings key (any value but 0 is locked); false without a key,
    // without a store or when the key is not there.
    bool ReadFromSettings() override;
    bool WriteToSettings() override;

private:
    bool m_locked = false;

    DECLARE_MESSAGE_MAP()
};

class KAM_Separator : public CStatic, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_Separator)
    KAM_DECLARE_KIND(KAM_Separator, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    using CStatic::Create;
    KAM_Separator() = default;

    // 21 x 1 when horizontal, 1 x 21 otherwise; the dialog's layout stretches it.
    BOOL Create(CWnd* dialog, bool horizontal);
};
