// The typed cells of the table widget (text, check box, progress, combo) and its column descriptors.
// Each of the fourteen cell operations answers true where the kind supports it; the others answer
// false and change nothing.
#pragma once

#include <memory>
#include <vector>

#include "platform/mfc/afx_string.h"

class CustomListCell {
public:
    enum Kind { kText = 1, kCheck = 2, kProgress = 3, kCombo = 4 };

    CustomListCell(int column, int kind) : m_column(column), m_kind(kind) {}
    virtual ~CustomListCell() = default;

    // An empty format means the kind's default ("%f", "%d").
    virtual bool SetDouble(double value, const CString& format);
    virtual bool SetInt(int value, const CString& format);
    virtual bool SetString(const CString& text, const CString& format);
    virtual bool GetInt(int& out) const;
    virtual bool GetDouble(double& out) const;
    virtual bool GetText(CString& out) const;
    virtual bool SetImage(int index);
    virtual bool GetImage(int& out) const;
    virtual bool SetRange(double minimum, double maximum);
    virtual bool GetRange(double& minimum, double& maximum) const;
    virtual bool SetTextStyle(bool bold, bool italic);
    virtual bool GetTextStyle(bool& bold, bool& italic) const;
    virtual bool SetSelection(int index);
    virtual bool GetSelection(int& out) const;

    int GetColumn() const { return m_column; }
    int GetKind() const { return m_kind; }

    // A cell of the kind, or null for a kind the table does not know.
    static std::unique_ptr<CustomListCell> Make(int kind, int column);

protected:
    int m_column;
    int m_image = -1;
    int m_kind;
};

class CustomListCell_Text : public CustomListCell {
public:
    explicit CustomListCell_Text(int column, int kind = kText) : CustomListCell(column, kind) {}
    bool SetDouble(double value, const CString& format) override;
    bool SetInt(int value, const CString& format) override;
    bool SetString(const CString& text, const CString& format) override;
    bool GetInt(int& out) const override;  // 0 for a text that is no number
    bool GetText(CString& out) const override;
    bool SetTextStyle(bool bold, bool italic) override;
    bool GetTextStyle(bool& bold, bool& italic) const override;

protected:
    CString m_text;
    bool m_bold = false;
    bool m_italic = false;
};

class CustomListCell_Check : public CustomListCell {
public:
    explicit CustomListCell_Check(int column) : CustomListCell(column, kCheck) {}
    bool SetInt(int value, const CString& format) override;
    bool SetString(const CString& text, const CString& format) override;
    bool GetInt(int& out) const override;
    bool GetText(CString& out) const override;
    bool GetTextStyle(bool& bold, bool& italic) const override;

private:
    CString m_text;
    int m_checked = 0;
};

class CustomListCell_Progress : public CustomListCell {
public:
    explicit CustomListCell_Progress(int column) : CustomListCell(column, kProgress) {}
    bool SetDouble(double value, const CString& format) override;
    bool SetInt(int value, const CString& format) override;
    bool GetInt(int& out) const override;  // truncated; 0 for a value no int holds
    bool GetDouble(double& out) const override;
    // The share of the range in whole percent, 0 to 100: 0 for a range with max <= min or a NaN.
    bool GetText(CString& out) const override;
    bool SetRange(double minimum, double maximum) override;
    bool GetRange(double& minimum, double& maximum) const override;
    bool GetTextStyle(bool& bold, bool& italic) const override;
    // The value's share of the range, 0 to 1, with the guards of GetText.
    double Fraction() const;

private:
    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 100;
};

class CustomListCell_Combo : public CustomListCell_Text {
public:
    explicit CustomListCell_Combo(int column) : CustomListCell_Text(column, kCombo) {}
    bool SetTextStyle(bool bold, bool italic) override;
    bool GetTextStyle(bool& bold, bool& italic) const override;
    bool SetSelection(int index) override;
    bool GetSelection(int& out) const override;

private:
    int m_selection = -1;
};

// A column of the table: its cells' kind and how they are edited, shown and formatted.
struct CustomListColumn {
    int m_kind = CustomListCell::kText;
    bool m_editable = false;
    std::vector<CString> m_choices;  // the texts of a combo column
    CString m_tooltip;
    CString m_format;  // "%.04f" for instance; empty: the kind's default
};
using CustomListHeader = std::vector<std::unique_ptr<CustomListColumn>>;
