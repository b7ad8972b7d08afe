// KAM_LinkBase, a static text that behaves as a hyperlink (opened through the shell), and KAM_Link,
// its widget form on a dialog.
#pragma once

#include "platform/mfc/afx_common_controls.h"
#include "platform/mfc/afx_controls.h"
#include "platform/mfc/afx_gdi.h"
#include "ui/ui_component.h"

class KAM_LinkBase : public CStatic {
    DECLARE_DYNAMIC(KAM_LinkBase)

public:
    KAM_LinkBase();
    ~KAM_LinkBase() override;

    // The target, shown with every "http://" left out; only once the window exists.
    void SetLink(const wchar_t* text);
    const CString& GetTarget() const { return m_target; }
    HFONT GetLinkFont() const { return m_font; }

    BOOL PreTranslateMessage(MSG* msg) override;
    // The reflected click: the shell opens the target; a failure is shown in a message box.
    void OnClicked();
    // The reflected WM_CTLCOLOR: link blue on a transparent background.
    HBRUSH CtlColor(HDC dc, UINT ctlColor);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    BOOL OnEraseBkgnd(HDC dc);

protected:
    void PreSubclassWindow() override;

    CFont m_font;  // bold and underlined
    CToolTipCtrl m_toolTip;
    CString m_target;
    HCURSOR m_hand = nullptr;

    DECLARE_MESSAGE_MAP()
};

// The address a link created without one opens.
const wchar_t* KAM_DefaultLinkAddress();

class KAM_Link : public KAM_LinkBase, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_Link)
    KAM_DECLARE_KIND(KAM_Link, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    using CStatic::Create;
    KAM_Link() = default;

    // A link on the dialog to the default address.
    BOOL Create(CWnd* dialog);
    // A link on the dialog that shows text (as it is) and opens target.
    BOOL CreateWithText(CWnd* dialog, const wchar_t* target, const wchar_t* text);
    // The link's own window repainted at once, erased first.
    void Redraw() override;

private:
    BOOL CreateShowing(CWnd* dialog, const wchar_t* caption);
};
