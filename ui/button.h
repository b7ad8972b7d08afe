// KAM_Button, a push button for commands, icons, colour swatches and push-like toggles, and
// KAM_Rhino_Button, whose click picks a colour in the host's colour dialog.
#pragma once

#include "platform/mfc/afx_controls.h"
#include "ui/ui_component.h"

class KAM_Button : public CButton, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_Button)
    KAM_DECLARE_KIND(KAM_Button, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CButton::Create;
    using CObject::IsKindOf;
    enum Mode : int { kText = 0, kIcon = 1, kColour = 2, kCheck = 4 };

    KAM_Button() = default;
    ~KAM_Button() override;

    // A push button on the dialog (or its child of parentItemId), as wide as the caption plus 12; a
    // control id other than -1 is used as it is and leaves the counter alone.
    BOOL Create(CWnd* parent, const wchar_t* caption, int controlId = -1, int parentItemId = -1);
    // The icon of the plug-in's resources, cx by cy, on a button 6 pixels larger each way.
    void SetIcon(UINT iconId, int cx, int cy);
    // Makes the button a push-like toggle (mode 4) and sets its state.
    void SetCheckMode(bool checked);
    // CButton's SetCheck would leave the mode as it is: a toggle is made with SetCheckMode.
    void SetCheck(bool) = delete;
    // Paints the button colour as its image, 10 pixels smaller than the client area each way.
    void UpdateColorBitmap();
    // The colour a person picked; the plain button picks none (false).
    virtual bool ChooseColor(COLORREF& colour);

    // Click: a toggle of the bound bool, or in check mode a set to true only while it is false.
    void WriteToParameter(int code, NMHDR* record) override;
    void UpdateFromParameter() override;

    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    COLORREF GetButtonColor() const { return m_colour; }

    void OnSize(UINT type, int cx, int cy);

protected:
    COLORREF m_colour = 0;
    int m_mode = kText;
    HBITMAP m_swatch = nullptr;  // the colour image the button shows

    DECLARE_MESSAGE_MAP()
};

class KAM_Rhino_Button : public KAM_Button {
    DECLARE_DYNAMIC(KAM_Rhino_Button)
    KAM_DECLARE_KIND(KAM_Rhino_Button, "KAM_Button", "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    KAM_Rhino_Button() = default;

    // In colour mode: the host's colour dialog over the main window, starting at the button colour.
    bool ChooseColor(COLORREF& colour) override;
    // The button colour into the bound int or long parameter, whatever the code and the mode.
    void WriteToParameter(int code, NMHDR* record) override;
    // The parameter's integer becomes the button colour; the button turns into a colour swatch.
    void UpdateFromParameter() override;
    // The reflected click: a pick in the colour dialog, written, then announced as a click again.
    void OnClicked();

    DECLARE_MESSAGE_MAP()
};
