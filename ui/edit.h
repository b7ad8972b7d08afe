// KAM_Edit, the one-line entry field for an int, a real or a text parameter: keystrokes filtered (one
// that leaves a number no further typing brings into the range is not taken), a range kept, numbers
// shown canonically, written at every change that leaves a valid number, and the last good text, the
// value in force, restored when the field is left with a bad one.
#pragma once

#include <string>

#include "platform/mfc/afx_controls.h"
#include "ui/ui_component.h"

class KAM_ValueParameter;

// The value types a widget edits through its KAM_Edit; each widget names its own.
enum KAM_ValueCoverage : unsigned {
    kCoversInt = 1,
    kCoversReal = 2,
    kCoversAngle = 4,   // shown in degrees, kept in radians
    kCoversText = 8,    // narrow and wide
    kCoversEntry = 16,  // one entry of an int or real list, a point, a vector or a plane
};
inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

class KAM_Edit : public CEdit, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_Edit)
    KAM_DECLARE_KIND(KAM_Edit, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CEdit::Create;
    using CObject::IsKindOf;
    enum Mode : int { kUnset = 0, kText = 1, kInt = 2, kReal = 3 };
    enum Validity : int { kValid = 0, kOutOfRange = 1, kNotANumber = 2 };
    // What a plain edit binds: ints, reals and texts; an angle needs a spin edit's degrees.
    static constexpr unsigned kCovers = kCoversInt | kCoversReal | kCoversText;

    KAM_Edit() = default;
    ~KAM_Edit() override;

    BOOL Create(CWnd* parent, int parentItemId = -1);
    // The window text without or with the change notification; it becomes the last valid text.
    virtual void SetText(const wchar_t* text, bool notify);

    void SetIntRange(int& minimum, int& maximum, int& step) override;
    void SetRealRange(double& minimum, double& maximum, double& step) override;
    void SetIntValue(int value, bool force, bool notify);
    void SetRealValue(double value, bool force, bool notify);
    void SetTextValue(const wchar_t* text);
    void StepValue(int steps, bool force);
    bool GetIntText(int& out) const;
    bool GetRealText(double& out) const;
    bool GetNarrowText(std::string& out) const;
    int ValidateText() const;

    void UpdateFromParameter() override;
    void WriteToParameter(int code, NMHDR* record) override;

    void OnChar(UINT c, UINT repeat, UINT flags);
    void OnKillFocus();
    BOOL OnChange();

    int GetMode() const { return m_mode; }
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    double GetStep() const { return m_step; }
    bool NotifiesChanges() const { return m_notify; }
    const CString& GetLastValidText() const { return m_lastValid; }

protected:
    void EnterMode(int mode);
    CString Text() const;

    int m_mode = kUnset;
    double m_minimum = -2147483647.0;
    double m_maximum = 2147483647.0;
    double m_step = 1.0;
    CString m_lastValid;
    bool m_notify = true;

    DECLARE_MESSAGE_MAP()
};

// The parameter's value shown in the edit, with or without notification; of a list, a point, a vector
// or a plane, its entry `entry`. false, and nothing shown, for a type outside the coverage or an entry
// outside the value.
bool KAM_ShowValue(KAM_Edit& edit, const KAM_ValueParameter& parameter, unsigned coverage, int entry = -1,
                   bool notify = true);
// The edit's text written into the parameter (or into its entry `entry`) with notification: a number
// only when the text is a valid one. false when nothing was written (a type outside the coverage, an
// entry outside the value, a bad number).
bool KAM_WriteValue(const KAM_Edit& edit, KAM_ValueParameter& parameter, unsigned coverage, int entry = -1);
