// The label and the display rules for numbers.
#include "ui/static.h"

#include <cmath>
#include <limits>

#include "framework/parameters/value_parameter.h"
#include "ui/ui_utilities.h"

namespace {

constexpr double kUnsetReal = 1.23432101234321e308;  // the kernel's unset marker, compared exactly
constexpr int kUnsetInt = 2147483646;
constexpr int kInfiniteInt = 2147483647;
constexpr wchar_t kInfinity[] = L"\u221E";
constexpr wchar_t kMinusInfinity[] = L"-\u221E";
constexpr DWORD kRightAligned = 2;  // SS_RIGHT, ES_RIGHT

void SetIfDifferent(CWnd* window, const CString& text) {
    if (!window || !window->GetSafeHwnd()) return;
    CString current;
    window->GetWindowText(current);
    if (current == text) return;
    (void)window->ModifyStyle(0, kRightAligned);
    window->SetWindowText(text);
}

}  // namespace

void SetWindowTextInt(CWnd* window, int value) {
    CString text;
    if (value == kUnsetInt || value == -kUnsetInt) {
    } else if (value == kInfiniteInt) {
        text = kInfinity;
    } else if (value == -kInfiniteInt) {
        text = kMinusInfinity;
    } else {
        text = FormatInt(value);
    }
    SetIfDifferent(window, text);
}

void SetWindowTextReal(CWnd* window, double value) {
    constexpr double kLargest = std::numeric_limits<double>::max();
    CString text;
    if (value == kUnsetReal || value == -kUnsetReal || std::isnan(value)) {
    } else if (value >= kLargest) {
        text = kInfinity;
    } else if (value <= -kLargest) {
        text = kMinusInfinity;
    } else {
        const auto* widget = dynamic_cast<const KAM_UIComponent*>(window);
        CString format;
        format.Format(L"%%.%df", widget ? widget->GetPrecision() : 3);
        text.Format(format, value);
        (void)TrimTrailingZeros(text);
    }
    SetIfDifferent(window, text);
}

IMPLEMENT_DYNAMIC(KAM_Static, CStatic)

BOOL KAM_Static::Create(CWnd* parent, const wchar_t* caption, int parentItemId) {
    BeginCreate(parent, parentItemId, this);
    CWnd* host = ParentWindow();
    if (!host) return FALSE;
    const int width = caption && *caption ? GetTextWidth(parent->GetSafeHwnd(), caption) : 0;
    if (!CStatic::Create(caption, WS_VISIBLE | SS_CENTERIMAGE, CRect(0, 0, width, 21), host,
                         static_cast<UINT>(m_controlId)))
        return FALSE;
    (void)SendMessage(WM_SETFONT, static_cast<WPARAM>(parent->SendMessage(WM_GETFONT)), 0);
    (void)ShowWindow(SW_SHOW);
    return TRUE;
}

void KAM_Static::UpdateFromParameter() {
    const auto* v = KAM_KindCast<KAM_ValueParameter>(m_parameter.RawObject());
    if (!v) return;
    switch (v->GetTypeCode()) {
        case ParTypeIntValue: SetWindowTextInt(this, v->GetIntValue()); break;
        case ParTypeDoubleValue: SetWindowTextReal(this, v->GetDoubleValue()); break;
        case ParTypeStringValue:
            if (GetSafeHwnd()) SetWindowText(CString(v->GetStringValue().c_str()));
            break;
        case ParTypewStringValue:
            if (GetSafeHwnd()) SetWindowText(v->GetWStringValue().c_str());
            break;
        default: break;
    }
}

HBRUSH KAM_Static::CtlColor(HDC dc, UINT) {
    (void)::SetTextColor(dc, m_textColour);
    if (m_transparent) {
        (void)SetBkMode(dc, TRANSPARENT);
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    if (m_backgroundColour) return Brush(m_backgroundColour);
    if (m_textColour) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    return nullptr;
}

BOOL KAM_Static::OnEraseBkgnd(HDC dc) {
    if (m_transparent) return static_cast<BOOL>(Default());
    CRect r;
    GetClientRect(&r);
    (void)FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    return TRUE;
}
