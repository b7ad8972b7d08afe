// KAM_Slider and KAM_Spinner, the moving parts of the composite numeric editors. Both work on 1000
// native positions; the slider maps them onto a real range it keeps, the spinner only reports steps.
// The composite's KAM_Edit is their buddy: it holds the value, the range and the step.
#pragma once

#include "platform/mfc/afx_common_controls.h"
#include "ui/ui_component.h"

class KAM_Edit;

class KAM_Slider : public CSliderCtrl, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_Slider)
    KAM_DECLARE_KIND(KAM_Slider, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    using CSliderCtrl::Create;
    static constexpr int kResolution = 1000;
    static constexpr int kIdle = KAM_UIComponentOwner::kDragIdle;

    KAM_Slider() = default;
    ~KAM_Slider() override;

    BOOL Create(CWnd* dialog, int parentItemId = -1);
    // Keeps the value shown: the position follows the new range.
    virtual void SetRange(const double* minimum, const double* maximum);
    void SetPos(double value);
    double GetValue() const;
    void NotifyDragPhase();
    // A drag still running when its dialog ends the run is over: the next drag starts afresh (846)
    // instead of going on as a step of a dynamic run that no control started.
    void AbandonDrag();

    void SetToolTip(const wchar_t* text) override;
    bool ReadFromSettings() override;
    bool WriteToSettings() override;

    void HScroll(UINT code, UINT position);
    void VScroll(UINT, UINT) {}
    void OnKillFocus(CWnd* next);

    int GetDragPhase() const { return m_phase; }
    double GetRangeMinimum() const { return m_min; }
    double GetRangeMaximum() const { return m_max; }

protected:
    double m_min = 0;
    double m_max = 1000;
    int m_phase = kIdle;

    DECLARE_MESSAGE_MAP()
};

class KAM_Spinner : public CSpinButtonCtrl, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_Spinner)
    KAM_DECLARE_KIND(KAM_Spinner, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    using CSpinButtonCtrl::Create;
    KAM_Spinner() = default;
    ~KAM_Spinner() override;

    BOOL Create(CWnd* dialog, int parentItemId = -1);
    void SetToolTip(const wchar_t* text) override;
    void OnDeltaPos(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()
};

// "Min: %s   Max: %s   Step: %s" of the edit's range; the infinity tests differ between the two widgets.
CString KAM_RangeLine(const KAM_Edit& edit, bool realInfinities);
