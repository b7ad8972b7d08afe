// The table's cells.
#include "ui/custom_list_cell.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

bool CustomListCell::SetDouble(double, const CString&) { return false; }
bool CustomListCell::SetInt(int, const CString&) { return false; }
bool CustomListCell::SetString(const CString&, const CString&) { return false; }
bool CustomListCell::GetInt(int&) const { return false; }
bool CustomListCell::GetDouble(double&) const { return false; }
bool CustomListCell::GetText(CString&) const { return false; }
bool CustomListCell::SetImage(int index) {
    m_image = index;
    return true;
}
bool CustomListCell::GetImage(int& out) const {
    out = m_image;
    return true;
}
bool CustomListCell::SetRange(double, double) { return false; }
bool CustomListCell::GetRange(double&, double&) const { return false; }
bool CustomListCell::SetTextStyle(bool, bool) { return false; }
bool CustomListCell::GetTextStyle(bool&, bool&) const { return false; }
bool CustomListCell::SetSelection(int) { return false; }
bool CustomListCell::GetSelection(int& out) const {
    out = -1;
    return false;
}

std::unique_ptr<CustomListCell> CustomListCell::Make(int kind, int column) {
    switch (kind) {
        case kText: return std::make_unique<CustomListCell_Text>(column);
        case kCheck: return std::make_unique<CustomListCell_Check>(column);
        case kProgress: return std::make_unique<CustomListCell_Progress>(column);
        case kCombo: return std::make_unique<CustomListCell_Combo>(column);
        default: return nullptr;
    }
}

bool CustomListCell_Text::SetDouble(double value, const CString& format) {
    m_text.Format(format.IsEmpty() ? L"%f" : format.GetString(), value);
    return true;
}

bool CustomListCell_Text::SetInt(int value, const CString& format) {
    m_text.Format(format.IsEmpty() ? L"%d" : format.GetString(), value);
    return true;
}

bool CustomListCell_Text::SetString(const CString& text, const CString& format) {
    if (format.IsEmpty())
        m_text = text;
    else
        m_text.Format(format.GetString(), text.GetString());
    return true;
}

bool CustomListCell_Text::GetInt(int& out) const {
    wchar_t* end = nullptr;
    const long value = std::wcstol(m_text.GetString(), &end, 10);
    out = end == m_text.GetString() ? 0 : static_cast<int>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
    return true;
}

bool CustomListCell_Text::GetText(CString& out) const {
    out = m_text;
    return true;
}

bool CustomListCell_Text::SetTextStyle(bool bold, bool italic) {
    m_bold = bold;
    m_italic = italic;
    return true;
}

bool CustomListCell_Text::GetTextStyle(bool& bold, bool& italic) const {
    bold = m_bold;
    italic = m_italic;
    return true;
}

bool CustomListCell_Check::SetInt(int value, const CString&) {
    m_checked = value;
    return true;
}

bool CustomListCell_Check::SetString(const CString& text, const CString&) {
    m_text = text;
    return true;
}

bool CustomListCell_Check::GetInt(int& out) const {
    out = m_checked;
    return true;
}

bool CustomListCell_Check::GetText(CString& out) const {
    out = m_text;
    return true;
}

bool CustomListCell_Check::GetTextStyle(bool& bold, bool& italic) const {
    bold = italic = false;
    return true;
}

bool CustomListCell_Progress::SetDouble(double value, const CString&) {
    m_value = value;
    return true;
}

bool CustomListCell_Progress::SetInt(int value, const CString&) {
    m_value = value;
    return true;
}

bool CustomListCell_Progress::GetInt(int& out) const {
    // Only a value an int holds is truncated into one; anything else (NaN included) reads 0.
    out = m_value > -2147483648.0 && m_value < 2147483648.0 ? static_cast<int>(m_value) : 0;
    return true;
}

bool CustomListCell_Progress::GetDouble(double& out) const {
    out = m_value;
    return true;
}

double CustomListCell_Progress::Fraction() const {
    if (!(m_maximum > m_minimum)) return 0;
    const double share = (m_value - m_minimum) / (m_maximum - m_minimum);
    return std::isnan(share) ? 0 : std::clamp(share, 0.0, 1.0);
}

bool CustomListCell_Progress::GetText(CString& out) const {
    double percent = m_maximum > m_minimum ? (m_value - m_minimum) * 100 / (m_maximum - m_minimum) : 0;
    percent = std::isnan(percent) ? 0 : std::clamp(percent, 0.0, 100.0);
    out.Format(L"%d%%", static_cast<int>(percent));
    return true;
}

bool CustomListCell_Progress::SetRange(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    return true;
}

bool CustomListCell_Progress::GetRange(double& minimum, double& maximum) const {
    minimum = m_minimum;
    maximum = m_maximum;
    return true;
}

bool CustomListCell_Progress::GetTextStyle(bool& bold, bool& italic) const {
    bold = italic = false;
    return true;
}

bool CustomListCell_Combo::SetTextStyle(bool, bool) { return false; }

bool CustomListCell_Combo::GetTextStyle(bool& bold, bool& italic) const {
    bold = italic = false;
    return true;
}

bool CustomListCell_Combo::SetSelection(int index) {
    m_selection = index;
    return true;
}

bool CustomListCell_Combo::GetSelection(int& out) const {
    out = m_selection;
    return true;
}
