// The entry field.
#include "ui/edit.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "framework/parameters/value_parameter.h"
#include "ui/ui_utilities.h"

IMPLEMENT_DYNAMIC(KAM_Edit, CEdit)

BEGIN_MESSAGE_MAP(KAM_Edit, CEdit)
ON_WM_CHAR()
ON_CONTROL_REFLECT(EN_KILLFOCUS, OnKillFocus)
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

namespace {

std::wstring Dotted(const CString& text) {
    std::wstring s = text.GetString();
    for (wchar_t& c : s)
        if (c == L',') c = L'.';
    return s;
}

// A range end as it reads with six decimals, trailing zeros trimmed.
double Rounded(double value) {
    CString text;
    text.Format(L"%f", value);
    (void)TrimTrailingZeros(text);
    return std::wcstod(text.GetString(), nullptr);
}

// Whether typing more at the end of `text` (already dotted) can still give a number in [lo, hi]:
// more digits before a point only grow the magnitude, digits after it add less than one unit of its
// last place. A text that is no number's beginning is left to validation.
bool CanStillReach(const std::wstring& text, double lo, double hi, bool real) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == L'-';
    if (negative) ++i;
    double whole = 0, place = 1;
    bool point = false;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c >= L'0' && c <= L'9') {
            if (point) {
                place /= 10;
                whole += (c - L'0') * place;
            } else {
                whole = whole * 10 + (c - L'0');
            }
        } else if (c == L'.' && real && !point) {
            point = true;
        } else {
            return true;
        }
    }
    const double most = point ? whole + place : HUGE_VAL;
    const double a = negative ? -most : whole, b = negative ? -whole : most;
    return b >= lo && a <= hi;
}

}  // namespace

KAM_Edit::~KAM_Edit() {
    if (GetSafeHwnd()) (void)DestroyWindow();
}

BOOL KAM_Edit::Create(CWnd* parent, int parentItemId) {
    BeginCreate(parent, parentItemId, this);
    CWnd* host = ParentWindow();
    if (!host) return FALSE;
    if (!CreateEx(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                  CRect(0, 0, 60, 21), host, static_cast<UINT>(m_controlId)))
        return FALSE;
    (void)SendMessage(WM_SETFONT, static_cast<WPARAM>(parent->SendMessage(WM_GETFONT)), 0);
    (void)ShowWindow(SW_SHOW);
    return TRUE;
}

CString KAM_Edit::Text() const {
    CString text;
    if (GetSafeHwnd()) GetWindowText(text);
    return text;
}

void KAM_Edit::SetText(const wchar_t* text, bool notify) {
    m_notify = notify;
    if (GetSafeHwnd()) SetWindowText(text);
    m_lastValid = text ? text : L"";
    m_notify = true;
}

void KAM_Edit::EnterMode(int mode) {
    if (m_mode != kUnset && m_mode != mode) return;
    if (mode != kText && GetSafeHwnd()) (void)ModifyStyle(0, ES_RIGHT);
    m_mode = mode;
}

void KAM_Edit::SetIntRange(int& minimum, int& maximum, int& step) {
    EnterMode(kInt);
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step;
}

void KAM_Edit::SetRealRange(double& minimum, double& maximum, double& step) {
    EnterMode(kReal);
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step;
}

void KAM_Edit::SetIntValue(int value, bool force, bool notify) {
    EnterMode(kInt);
    if (value > m_maximum || value < m_minimum || std::abs(static_cast<long long>(value)) > 2147483644LL) return;
    CString text;
    text.Format(L"%d", value);
    if (force || text != Text()) SetText(text, notify);
}

void KAM_Edit::SetRealValue(double value, bool force, bool notify) {
    EnterMode(kReal);
    // Unset markers, infinities and the largest double never reach the text.
    if (!(value <= m_maximum && value >= m_minimum) || std::fabs(value) >= 6.17160506171605e307) return;
    const CString current = Text();
    if (ValidateText() != kValid || current.IsEmpty()) force = true;
    CString format, text;
    format.Format(L"%%.%df", GetPrecision());
    text.Format(format.GetString(), value);
    (void)TrimTrailingZeros(text);
    double shown = 0;
    (void)GetRealText(shown);
    if (force || std::fabs(shown - value) > 1e-11) SetText(text, notify);
}

void KAM_Edit::SetTextValue(const wchar_t* text) {
    EnterMode(kText);
    if (Text() != (text ? text : L"")) SetText(text, true);
}

void KAM_Edit::StepValue(int steps, bool force) {
    if (m_mode == kReal) {
        double v = 0;
        if (ValidateText() != kValid || !GetRealText(v)) v = 0;
        v = std::fmin(std::fmax(v + steps * m_step, m_minimum), m_maximum);
        SetRealValue(v, force, true);
    } else if (m_mode == kInt) {
        int v = 0;
        if (ValidateText() != kValid || !GetIntText(v)) v = 0;
        double next = static_cast<double>(v) + steps * static_cast<int>(m_step);
        next = std::fmin(std::fmax(next, m_minimum), m_maximum);
        SetIntValue(static_cast<int>(next), force, true);
    }
}

bool KAM_Edit::GetIntText(int& out) const {
    out = 0;
    const CString text = Text();
    if (text.IsEmpty()) return false;
    (void)std::swscanf(text.GetString(), L"%d", &out);
    return true;
}

bool KAM_Edit::GetRealText(double& out) const {
    out = 0;
    const CString text = Text();
    if (text.IsEmpty()) return false;
    out = std::wcstod(Dotted(text).c_str(), nullptr);
    return true;
}

bool KAM_Edit::GetNarrowText(std::string& out) const {
    out.clear();
    const CString text = Text();
    for (int i = 0; i < text.GetLength(); ++i) out.push_back(static_cast<char>(text[i] & 0xFF));
    return true;
}

int KAM_Edit::ValidateText() const {
    const CString text = Text();
    if (m_mode == kReal) {
        const std::wstring s = Dotted(text);
        wchar_t* end = nullptr;
        const double v = std::wcstod(s.c_str(), &end);
        if (v > Rounded(m_maximum) || v < Rounded(m_minimum)) return kOutOfRange;
        return end && *end ? kNotANumber : kValid;
    }
    if (m_mode == kInt) {
        wchar_t* end = nullptr;
        const long v = std::wcstol(text.GetString(), &end, 10);
        if (v > m_maximum || v < m_minimum) return kOutOfRange;
        return end && *end ? kNotANumber : kValid;
    }
    return kValid;
}

void KAM_Edit::UpdateFromParameter() {
    if (const auto* p = dynamic_cast<const KAM_ValueParameter*>(m_parameter.Get()))
        (void)KAM_ShowValue(*this, *p, kCovers);
}

void KAM_Edit::WriteToParameter(int, NMHDR*) {
    if (auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get())) (void)KAM_WriteValue(*this, *p, kCovers);
}

void KAM_Edit::OnChar(UINT c, UINT repeat, UINT flags) {
    const wchar_t ch = static_cast<wchar_t>(c);
    if (m_mode == kReal || m_mode == kInt) {
        const bool digit = ch >= L'0' && ch <= L'9';
        const bool separator = m_mode == kReal && (ch == L'.' || ch == L',');
        if (!digit && !separator && ch != L'\b' && ch != L'-') return;
        int start = 0, end = 0;
        GetSel(start, end);
        const std::wstring text = Dotted(Text());
        if (ch == L'\b' && start == end && start == 0) return;
        if (separator) {
            std::wstring remaining = text.substr(0, static_cast<size_t>(start)) + text.substr(static_cast<size_t>(end));
            if (remaining.find(L'.') != std::wstring::npos) return;
        }
        if (m_mode == kInt && ch == L'-' && !(start == 0 && end == 0 && (text.empty() || text[0] != L'-'))) return;
        // A keystroke at the end that leaves a number no further typing can bring into the range is
        // swallowed, so that the field keeps showing the value in force.
        if (ch != L'\b' && static_cast<size_t>(end) >= text.size()) {
            const std::wstring typed = text.substr(0, static_cast<size_t>(start)) + (separator ? L'.' : ch);
            const double lo = m_mode == kReal ? Rounded(m_minimum) : m_minimum;
            const double hi = m_mode == kReal ? Rounded(m_maximum) : m_maximum;
            if (!CanStillReach(typed, lo, hi, m_mode == kReal)) return;
        }
    }
    CEdit::OnChar(c, repeat, flags);
}

void KAM_Edit::OnKillFocus() {
    if (ValidateText() != kValid) {
        SetText(m_lastValid, true);
        SetSel(0, -1);
        MSG pending;
        while (PeekMessageW(&pending, GetSafeHwnd(), WM_CHAR, WM_CHAR, PM_REMOVE)) {}
        return;
    }
    StepValue(0, true);
}

BOOL KAM_Edit::OnChange() {
    // A valid typed number is written at once: it is the value in force that leaving restores.
    if (m_notify && (m_mode == kReal || m_mode == kInt) && ValidateText() == kValid && !Text().IsEmpty())
        m_lastValid = Text();
    return m_notify ? FALSE : TRUE;
}

bool KAM_ShowValue(KAM_Edit& edit, const KAM_ValueParameter& p, unsigned coverage, int entry, bool notify) {
    switch (p.GetTypeCode()) {
        case ParTypeIntValue:
            if (!(coverage & kCoversInt)) return false;
            edit.SetIntValue(p.GetIntValue(), false, notify);
            return true;
        case ParTypeDoubleValue:
            if (!(coverage & kCoversReal)) return false;
            edit.SetRealValue(p.GetDoubleValue(), false, notify);
            return true;
        case ParTypeAngleValue:
            if (!(coverage & kCoversAngle)) return false;
            edit.SetRealValue(p.GetDoubleValue() * kDegreesPerRadian, false, notify);
            return true;
        case ParTypeStringValue: {
            if (!(coverage & kCoversText)) return false;
            const char* narrow = p.GetStringValue().c_str();
            std::wstring wide;
            for (const char* c = narrow; c && *c; ++c)
                wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
            edit.SetTextValue(wide.c_str());
            return true;
        }
        case ParTypewStringValue:
            if (!(coverage & kCoversText)) return false;
            edit.SetTextValue(p.GetWStringValue().c_str());
            return true;
        case ParTypeIntListValue:
            if (!(coverage & kCoversEntry) || entry < 0 || entry >= p.GetListCount()) return false;
            edit.SetIntValue(p.GetIntListValue()[entry], false, notify);
            return true;
        case ParTypePoint:
        case ParTypeVector: {
            if (!(coverage & kCoversEntry) || entry < 0 || entry > 2) return false;
            KAM_Point3d point(0, 0, 0);
            p.GetPointValue(point);
            edit.SetRealValue(point[entry], false, notify);
            return true;
        }
        case ParTypeDoubleListValue:
        case ParTypePlane:
            if (!(coverage & kCoversEntry) || entry < 0 || entry >= p.GetListCount()) return false;
            edit.SetRealValue(p.GetDoubleListValue()[entry], false, notify);
            return true;
        default: return false;
    }
}

bool KAM_WriteValue(const KAM_Edit& edit, KAM_ValueParameter& p, unsigned coverage, int entry) {
    const bool number = edit.ValidateText() == KAM_Edit::kValid;
    int whole = 0;
    double real = 0;
    switch (p.GetTypeCode()) {
        case ParTypeIntValue:
            if (!(coverage & kCoversInt) || !number || !edit.GetIntText(whole)) return false;
            p.SetIntValue(whole, true);
            return true;
        case ParTypeDoubleValue:
            if (!(coverage & kCoversReal) || !number || !edit.GetRealText(real)) return false;
            p.SetDoubleValue(real, true);
            return true;
        case ParTypeAngleValue:
            if (!(coverage & kCoversAngle) || !number || !edit.GetRealText(real)) return false;
            p.SetDoubleValue(real * kRadiansPerDegree, true);
            return true;
        case ParTypeStringValue: {
            if (!(coverage & kCoversText)) return false;
            std::string narrow;
            (void)edit.GetNarrowText(narrow);
            p.SetStringValue(narrow.c_str(), true);
            return true;
        }
        case ParTypewStringValue: {
            if (!(coverage & kCoversText)) return false;
            CString text;
            if (edit.GetSafeHwnd()) edit.GetWindowText(text);
            p.SetWStringValue(text.GetString(), true);
            return true;
        }
        case ParTypeIntListValue:
            if (!(coverage & kCoversEntry) || !number || !edit.GetIntText(whole)) return false;
            return p.SetIntListElement(whole, entry, true);
        case ParTypePoint:
        case ParTypeVector: {
            if (!(coverage & kCoversEntry) || !number || entry < 0 || entry > 2 || !edit.GetRealText(real))
                return false;
            KAM_Point3d point(0, 0, 0);
            p.GetPointValue(point);
            point[entry] = real;
            p.SetPointValue(point, true);
            return true;
        }
        case ParTypeDoubleListValue:
        case ParTypePlane:
            if (!(coverage & kCoversEntry) || !number || !edit.GetRealText(real)) return false;
            return p.SetDoubleListElement(real, entry, true);
        default: return false;
    }
}
