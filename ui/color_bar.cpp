// The colour bar.
#include "ui/color_bar.h"

#include <algorithm>
#include <cmath>

#include "framework/parameters/custom_list_access.h"
#include "platform/mfc/afx_gdi.h"
#include "ui/ui_utilities.h"

IMPLEMENT_DYNAMIC(KAM_ColorBar, KAM_Container)

BEGIN_MESSAGE_MAP(KAM_ColorBar, KAM_Container)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

constexpr int kLabelHeight = 11;
constexpr int kLabelGap = 3;  // between a label and the bar

// The labels' small font: the first bar's lower-label font at height 11, kept for every later bar.
HFONT& SmallFontSlot() {
    static HFONT font = nullptr;
    return font;
}

HFONT SmallFont(CWnd& label) {
    HFONT& font = SmallFontSlot();
    if (font) return font;
    font = [&label] {
        LOGFONTW f{};
        const auto current = reinterpret_cast<HGDIOBJ>(label.SendMessage(WM_GETFONT));
        if (!current || GetObjectW(current, sizeof f, &f) == 0)
            (void)GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof f, &f);
        f.lfHeight = kLabelHeight;
        return CreateFontIndirectW(&f);
    }();
    return font;
}

// A band as a share of the bar: NaN and negatives are no band, more than all of it is all of it.
double Band(double percent) { return std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 100.0); }

bool Placement(const CWnd& w, CRect& r) {
    if (!w.GetSafeHwnd()) return false;
    w.GetWindowRect(&r);
    return true;
}

}  // namespace

COLORREF KAM_ColorBar::HueColor(double hue) {
    double h = std::fmod(hue, 360.0);
    if (std::isnan(h)) h = 0;
    if (h < 0) h += 360.0;
    const double sextant = h / 60.0;
    const int i = std::min(5, static_cast<int>(sextant));
    const double f = sextant - i;
    double r = 0, g = 0, b = 0;
    switch (i) {
        case 0: r = 1, g = f, b = 0; break;
        case 1: r = 1 - f, g = 1, b = 0; break;
        case 2: r = 0, g = 1, b = f; break;
        case 3: r = 0, g = 1 - f, b = 1; break;
        case 4: r = f, g = 0, b = 1; break;
        default: r = 1, g = 0, b = 1 - f; break;
    }
    auto byte = [](double c) { return static_cast<int>(c * 255 + 0.5); };
    return RGB(byte(r), byte(g), byte(b));
}

BOOL KAM_ColorBar::Create(CWnd* dialog) {
    if (!KAM_Container::Create(dialog, 70, -1)) return FALSE;
    for (KAM_Static* label : {&m_lower, &m_upper}) {
        if (!label->Create(dialog, L"", m_controlId)) return FALSE;
        (void)label->ModifyStyle(0, SS_RIGHT);
        CRect r;
        label->GetWindowRect(&r);
        (void)label->SetWindowPos(nullptr, 0, 0, r.Width(), kLabelHeight, SWP_NOMOVE | SWP_NOZORDER);
    }
    if (!m_bitmap.Create(dialog, 30, 70, nullptr, m_controlId)) return FALSE;
    PaintScale();
    const HFONT font = SmallFont(m_lower);
    for (KAM_Static* label : {&m_lower, &m_upper})
        (void)label->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    return TRUE;
}

void KAM_ColorBar::SetLabels(const wchar_t* lower, const wchar_t* upper) {
    const wchar_t* lo = lower ? lower : L"";
    const wchar_t* up = upper ? upper : L"";
    if (m_lower.GetSafeHwnd()) m_lower.SetWindowText(lo);
    if (m_upper.GetSafeHwnd()) m_upper.SetWindowText(up);
    if (!*lo && !*up) m_labelsShown = false;
    (void)PumpMessages();
}

void KAM_ColorBar::PaintScale() {
    if (!m_bitmap.GetSafeHwnd()) return;
    CRect client;
    m_bitmap.GetClientRect(&client);
    const int w = client.Width() + 1, h = client.Height() + 1;
    const double top = Band(m_topBand);
    const double bottom = std::min(Band(m_bottomBand), 100.0 - top);
    const int t = static_cast<int>(h * top / 100);
    const int b = std::min(static_cast<int>(h * bottom / 100), h - t);
    const HDC windowDc = GetDC(m_bitmap.GetSafeHwnd());
    const HBITMAP picture = CreateCompatibleBitmap(windowDc, w, h);
    const HDC memory = CreateCompatibleDC(windowDc);
    (void)ReleaseDC(m_bitmap.GetSafeHwnd(), windowDc);
    if (!picture || !memory) {
        if (picture) (void)DeleteObject(picture);
        if (memory) (void)DeleteDC(memory);
        return;
    }
    const HGDIOBJ old = SelectObject(memory, picture);
    CDC painter;
    (void)painter.Attach(memory);
    painter.FillSolidRect(0, 0, w, t, RGB(255, 255, 255));
    const int n = h - t - b;
    if (n > 0) {
        const double step = (m_endHue - m_startHue) / n;
        for (int i = 0; i < n; ++i) painter.FillSolidRect(0, t + i, w, 1, HueColor(m_startHue + i * step));
    }
    painter.FillSolidRect(0, t + std::max(n, 0), w, b, RGB(0, 0, 0));
    (void)painter.Detach();
    (void)SelectObject(memory, old);
    (void)DeleteDC(memory);
    m_topMargin = t;
    m_bottomMargin = b;
    (void)Layout(-1, -1);
    m_bitmap.SetPicture(picture);
}

bool KAM_ColorBar::Layout(int cx, int cy) {
    if (!GetSafeHwnd()) return false;
    if (cx == -1 && cy == -1) {
        CRect r;
        GetClientRect(&r);
        cx = r.Width();
        cy = r.Height();
    }
    CRect lower, upper, bitmap;
    if (!Placement(m_lower, lower) || !Placement(m_upper, upper) || !Placement(m_bitmap, bitmap)) return false;
    const int hL = lower.Height(), hU = upper.Height();
    const int barLeft = m_labelsShown ? cx - m_barThickness : 0;
    const int labelRight = m_labelsShown ? cx - m_barThickness - kLabelGap : 0;
    m_bitmap.MoveWindow(barLeft, 0, cx - barLeft, cy);
    const int lowerBottom = std::min(cy, cy - m_bottomMargin + hL / 2);
    m_lower.MoveWindow(0, lowerBottom - hL, std::max(labelRight, 0), hL);
    const int upperTop = std::max(0, m_topMargin - hU / 2);
    m_upper.MoveWindow(0, upperTop, std::max(labelRight, 0), hU);
    const int show = m_labelsShown ? SW_SHOW : SW_HIDE;
    (void)m_lower.ShowWindow(show);
    (void)m_upper.ShowWindow(show);
    return true;
}

void KAM_ColorBar::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (Layout(cx, cy)) PaintScale();
}

void KAM_ColorBar::Settle() {
    if (!GetSafeHwnd()) return;
    Invalidate(TRUE);
    (void)PumpMessages();
}

void KAM_ColorBar::SetHeight(int height) {
    KAM_Container::SetHeight(height);
    if (!GetSafeHwnd()) return;
    Invalidate(TRUE);
    (void)Layout(-1, -1);
}

void KAM_ColorBar::SetWidth(int width) {
    KAM_Container::SetWidth(width);
    if (!GetSafeHwnd()) return;
    Invalidate(TRUE);
    (void)Layout(-1, -1);
}

void KAM_ColorBar::SetEnabled(bool enabled) {
    KAM_2DUIComponent::SetEnabled(enabled);
    for (CWnd* part : std::initializer_list<CWnd*>{&m_lower, &m_upper, &m_bitmap})
        if (part->GetSafeHwnd()) (void)part->EnableWindow(enabled);
    Settle();
}

void KAM_ColorBar::SetVisible(bool visible) {
    for (CWnd* part : std::initializer_list<CWnd*>{&m_lower, &m_upper, &m_bitmap})
        if (part->GetSafeHwnd()) (void)part->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    (void)Layout(-1, -1);
    Settle();
}

void KAM_ColorBar::UpdateFromParameter() {
    if (!m_parameter || !m_parameter->IsKindOf("KAM_ParameterList")) return;
    KAM_ParameterColorBarAccess access(m_parameter);
    if (const KAM_ValueParameter_ptr& labels = access.GetLabels()) {
        const KAM_ObjectArray<KAM_WString>& texts = labels->GetWStringListValue();
        if (texts.GetCount() >= 2) SetLabels(texts[0].c_str(), texts[1].c_str());
    }
    const KAM_ValueParameter_ptr& values = access.GetValues();
    if (!values) return;
    const KAM_Array<double>& v = values->GetDoubleListValue();
    if (v.GetCount() < 2) return;
    m_topBand = v[0];
    m_bottomBand = v[1];
    if (v.GetCount() >= 4 && v[3] > v[2]) {
        m_startHue = v[2];
        m_endHue = v[3];
    }
    PaintScale();
}

void KAM_ColorBar::ReleaseSmallFont() {
    HFONT& font = SmallFontSlot();
    if (font) (void)DeleteObject(font);
    font = nullptr;
}
