// The group box and its shared font.
#include "ui/group_box.h"

#include <cwchar>

IMPLEMENT_DYNAMIC(KAM_GroupBox, CButton)

namespace {

HFONT& SharedFontSlot() {
    static HFONT font = nullptr;
    return font;
}

}  // namespace

HFONT KAM_GroupBox::SharedFont() {
    HFONT& font = SharedFontSlot();
    if (font) return font;
    font = [] {
        LOGFONTW f{};
        f.lfHeight = 12;
        f.lfWeight = FW_BOLD;
        f.lfCharSet = ANSI_CHARSET;
        f.lfOutPrecision = OUT_DEFAULT_PRECIS;
        f.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        f.lfQuality = DEFAULT_QUALITY;
        f.lfPitchAndFamily = FF_SWISS;
        (void)std::wcsncpy(f.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
        return CreateFontIndirectW(&f);
    }();
    return font;
}

void KAM_GroupBox::ReleaseSharedFont() {
    HFONT& font = SharedFontSlot();
    if (font) (void)DeleteObject(font);
    font = nullptr;
}

BOOL KAM_GroupBox::Create(CWnd* dialog, const wchar_t* caption) {
    BeginCreate(dialog, -1, this);
    if (!dialog || !CButton::Create(caption, WS_VISIBLE | BS_GROUPBOX, CRect(0, 0, 10, 10), dialog,
                                    static_cast<UINT>(m_controlId)))
        return FALSE;
    (void)SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont()), 0);
    (void)ShowWindow(SW_SHOW);
    return TRUE;
}
