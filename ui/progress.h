// KAM_ProgressBar, a progress bar of 1000 native steps over a real range of its own, bound to a
// numeric parameter, and KAM_Progress, the status text, bar and Stop button that show the progress
// record a command's worker shares with the dialog. The worker only changes the record; the dialog
// brings each change to the display on the user-interface thread, the only thread that touches the
// display's windows and its guard.
#pragma once

#include "core/thread_progress_info.h"
#include "platform/mfc/afx_common_controls.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/dialog.h"
#include "ui/static.h"

class KAM_ProgressBar : public CProgressCtrl, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_ProgressBar)
    KAM_DECLARE_KIND(KAM_ProgressBar, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    using CProgressCtrl::Create;
    static constexpr int kSteps = 1000;

    KAM_ProgressBar() = default;

    BOOL Create(CWnd* dialog, int parentItemId = -1);
    // The native position of a value: 0 for a range with max <= min or a NaN value, else clamped
    // to 0-1000.
    static int NativePosition(double value, double minimum, double maximum);
    void SetPosReal(double value);
    void SetPosInt(int value);
    double GetValue() const;  // the value at the native position
    // Either end may be null (kept); the shown value is kept.
    virtual void SetRange(const double* minimum, const double* maximum);

    void SetRealRange(double& minimum, double& maximum, double& step) override;  // the step is not used
    void SetIntRange(int& minimum, int& maximum, int& step) override;
    void UpdateFromParameter() override;
    void WriteToParameter(int code, NMHDR* record) override;

    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }

private:
    double m_minimum = 0;
    double m_maximum = 1000;
};

class KAM_Progress : public KAM_Container, public KAM_ProgressDisplay {
    DECLARE_DYNAMIC(KAM_Progress)
    KAM_DECLARE_KIND(KAM_Progress, "KAM_Container", "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    KAM_Progress() = default;

    BOOL Create(CWnd* dialog);
    // The bar, then the record's value when it is of the kind, unless the display shows the record's
    // own event.
    void SetPosInt(int value);
    void SetPosReal(double value);
    virtual void SetRange(const double* minimum, const double* maximum) { m_bar.SetRange(minimum, maximum); }
    // Takes the record and shows its state, value and range.
    void AttachProgressInfo(const KAM_ThreadProgressInfo_ptr& info);
    // -1, -1: the container's present size. False, nothing moved, when a part's placement is unreadable.
    bool Layout(int cx, int cy);
    void OnSize(UINT type, int cx, int cy);

    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;
    void SetRealRange(double& minimum, double& maximum, double& step) override {
        m_bar.SetRealRange(minimum, maximum, step);
    }
    void SetIntRange(int& minimum, int& maximum, int& step) override { m_bar.SetIntRange(minimum, maximum, step); }
    void UpdateFromParameter() override;
    void WriteToParameter(int code, NMHDR* record) override;
    void SetHeight(int height) override;

    // KAM_ProgressDisplay
    const KAM_String& GetProgressName() const override { return m_progressName; }
    void SetProgressName(const KAM_String& name) override { m_progressName = name; }
    const KAM_ThreadProgressInfo_ptr& GetProgressInfo() const override { return m_info; }
    // A record is attached (AttachProgressInfo); none releases the one held.
    void SetProgressInfo(const KAM_ThreadProgressInfo_ptr& info) override;
    void ShowProgress(int code) override;
    // The Stop buttons' font, shared by every display, for the module's unload once its windows are gone.
    static void ReleaseSmallFont();

    // Queries
    bool BarShown() const { return m_barShown; }
    bool LabelShown() const { return m_labelShown; }
    KAM_Static& GetLabel() { return m_label; }
    KAM_Button& GetStopButton() { return m_stop; }
    KAM_ProgressBar& GetBar() { return m_bar; }

private:
    // Invalidates and, unless an event is being shown, dispatches pending messages: a nested
    // dispatch would meet the next posted events while the guard is set, and they would be lost.
    void Settle();

    KAM_Static m_label;
    KAM_Button m_stop;
    KAM_ProgressBar m_bar;
    bool m_barShown = false;
    bool m_labelShown = true;
    KAM_ThreadProgressInfo_ptr m_info;
    KAM_String m_progressName;

    DECLARE_MESSAGE_MAP()
};
