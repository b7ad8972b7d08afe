// The progress bar and the progress display.
#include "ui/progress.h"

#include <algorithm>
#include <cmath>

#include "framework/parameters/value_parameter.h"
#include "ui/ui_utilities.h"

IMPLEMENT_DYNAMIC(KAM_ProgressBar, CProgressCtrl)
IMPLEMENT_DYNAMIC(KAM_Progress, KAM_Container)

BEGIN_MESSAGE_MAP(KAM_Progress, KAM_Container)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

constexpr int kSmallFontHeight = 11;
constexpr int kRecordRunning = KAM_ThreadProgressInfo::Running;
constexpr int kRecordStopRequested = KAM_ThreadProgressInfo::StopRequested;

// The Stop buttons' small font: the first display's button font at height 11, kept for all.
HFONT& SmallFontSlot() {
    static HFONT font = nullptr;
    return font;
}

HFONT SmallFont(CWnd& button) {
    HFONT& font = SmallFontSlot();
    if (font) return font;
    font = [&button] {
        LOGFONTW f{};
        const auto current = reinterpret_cast<HGDIOBJ>(button.SendMessage(WM_GETFONT));
        if (!current || GetObjectW(current, sizeof f, &f) == 0)
            (void)GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof f, &f);
        f.lfHeight = kSmallFontHeight;
        return CreateFontIndirectW(&f);
    }();
    return font;
}

// A value an int holds, truncated; the nearest end of the int range otherwise (NaN: 0).
int Truncated(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

bool Placement(const CWnd& w, CRect& r) {
    if (!w.GetSafeHwnd()) return false;
    w.GetWindowRect(&r);
    return true;
}

}  // namespace

// KAM_ProgressBar

BOOL KAM_ProgressBar::Create(CWnd* dialog, int parentItemId) {
    BeginCreate(dialog, parentItemId, this);
    CWnd* parent = ParentWindow();
    if (!parent || !CProgressCtrl::Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, CRect(0, 0, 70, 21), parent,
                                          static_cast<UINT>(m_controlId)))
        return FALSE;
    if (dialog) (void)SendMessage(WM_SETFONT, static_cast<WPARAM>(dialog->SendMessage(WM_GETFONT)), 0);
    (void)ShowWindow(SW_SHOW);
    SetRange32(0, kSteps);
    return TRUE;
}

int KAM_ProgressBar::NativePosition(double value, double minimum, double maximum) {
    if (!(maximum > minimum)) return 0;
    // A span beyond the doubles is taken in halves.
    const double p = std::isfinite(maximum - minimum)
                         ? (value - minimum) * kSteps / (maximum - minimum)
                         : (value / 2 - minimum / 2) / (maximum / 2 - minimum / 2) * kSteps;
    return std::isnan(p) ? 0 : static_cast<int>(std::clamp(p, 0.0, static_cast<double>(kSteps)));
}

void KAM_ProgressBar::SetPosReal(double value) {
    if (GetSafeHwnd()) (void)SetPos(NativePosition(value, m_minimum, m_maximum));
}

void KAM_ProgressBar::SetPosInt(int value) { SetPosReal(static_cast<double>(value)); }

double KAM_ProgressBar::GetValue() const {
    const int p = GetSafeHwnd() ? GetPos() : 0;
    return (m_maximum - m_minimum) * p / kSteps + m_minimum;
}

void KAM_ProgressBar::SetRange(const double* minimum, const double* maximum) {
    const double value = GetValue();
    if (minimum) m_minimum = *minimum;
    if (maximum) m_maximum = *maximum;
    SetPosReal(value);
}

void KAM_ProgressBar::SetRealRange(double& minimum, double& maximum, double&) { SetRange(&minimum, &maximum); }

void KAM_ProgressBar::SetIntRange(int& minimum, int& maximum, int&) {
    const double lo = minimum, hi = maximum;
    SetRange(&lo, &hi);
}

void KAM_ProgressBar::UpdateFromParameter() {
    const auto* p = dynamic_cast<const KAM_ValueParameter*>(m_parameter.Get());
    if (!p) return;
    if (p->GetTypeCode() == ParTypeDoubleValue)
        SetPosReal(p->GetDoubleValue());
    else if (p->GetTypeCode() == ParTypeIntValue)
        SetPosInt(p->GetIntValue());
}

void KAM_ProgressBar::WriteToParameter(int, NMHDR*) {
    auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get());
    if (!p) return;
    const double value = GetValue();
    if (p->GetTypeCode() == ParTypeDoubleValue)
        p->SetDoubleValue(value, true);
    else if (p->GetTypeCode() == ParTypeIntValue)
        p->SetIntValue(Truncated(value), true);
}

// KAM_Progress

BOOL KAM_Progress::Create(CWnd* dialog) {
    if (!KAM_Container::Create(dialog, 70, -1)) return FALSE;
    if (!m_label.Create(dialog, L"", m_controlId)) return FALSE;
    (void)m_label.ModifyStyleEx(0, WS_EX_STATICEDGE | WS_EX_RIGHT);
    if (!m_stop.Create(dialog, L"Stop", -1, m_controlId)) return FALSE;
    (void)m_stop.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(SmallFont(m_stop)), 0);
    if (!m_bar.Create(dialog, m_controlId)) return FALSE;
    (void)Layout(-1, -1);
    return TRUE;
}

void KAM_Progress::SetPosInt(int value) {
    m_bar.SetPosInt(value);
    if (!m_info || m_handlingProgress) return;
    m_handlingProgress = true;
    // The record's setter takes its lock and publishes only a changed value.
    if (m_info->GetIntegerMode() == 1 && m_info->GetIntValue() != value) m_info->SetIntValue(value);
    m_handlingProgress = false;
}

void KAM_Progress::SetPosReal(double value) {
    m_bar.SetPosReal(value);
    if (!m_handlingProgress) (void)PumpMessages();  // the bar repaints during a long computation
    if (!m_info || m_handlingProgress || m_info->GetIntegerMode() != 0) return;
    m_handlingProgress = true;
    m_info->SetValue(value);
    m_handlingProgress = false;
}

void KAM_Progress::SetProgressInfo(const KAM_ThreadProgressInfo_ptr& info) {
    if (!info) {
        m_info = nullptr;
        return;
    }
    AttachProgressInfo(info);
}

void KAM_Progress::AttachProgressInfo(const KAM_ThreadProgressInfo_ptr& info) {
    if (!info) return;
    m_info = info;
    const bool was = m_handlingProgress;
    m_handlingProgress = true;  // the record's own values are not written back into it
    ShowProgress(KAM_ProgressInfoEvent::StateChanged);
    ShowProgress(KAM_ProgressInfoEvent::ValueChanged);
    ShowProgress(KAM_ProgressInfoEvent::RangeChanged);
    m_handlingProgress = was;
}

void KAM_Progress::ShowProgress(int code) {
    if (!m_info) return;
    const bool integer = m_info->GetIntegerMode() == 1;
    switch (code) {
        case KAM_ProgressInfoEvent::StateChanged: {
            const int state = m_info->GetState();
            const bool running = state == kRecordRunning || state == kRecordStopRequested;
            SetEnabled(running);
            SetVisible(running);
            break;
        }
        case KAM_ProgressInfoEvent::TextChanged:
            if (m_label.GetSafeHwnd()) m_label.SetWindowText(m_info->GetText().c_str());
            Settle();
            break;
        case KAM_ProgressInfoEvent::ValueChanged:
            if (integer)
                SetPosInt(m_info->GetIntValue());
            else
                SetPosReal(m_info->GetValue());
            break;
        case KAM_ProgressInfoEvent::RangeChanged:
            if (integer) {
                int lo = 0, hi = 0, step = 0;
                m_info->GetIntRange(lo, hi, step);
                SetIntRange(lo, hi, step);
            } else {
                double lo = 0, hi = 0, step = 0;
                m_info->GetRange(lo, hi, step);
                SetRealRange(lo, hi, step);
            }
            break;
        default: break;
    }
}

void KAM_Progress::Settle() {
    if (!GetSafeHwnd()) return;
    Invalidate(TRUE);
    if (!m_handlingProgress) (void)PumpMessages();
}

void KAM_Progress::SetEnabled(bool enabled) {
    KAM_2DUIComponent::SetEnabled(enabled);
    for (CWnd* part : std::initializer_list<CWnd*>{&m_bar, &m_stop})
        if (part->GetSafeHwnd()) (void)part->EnableWindow(enabled);
    Settle();
}

void KAM_Progress::SetVisible(bool visible) {
    m_barShown = visible;
    for (CWnd* part : std::initializer_list<CWnd*>{&m_bar, &m_stop})
        if (part->GetSafeHwnd()) (void)part->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    (void)Layout(-1, -1);
    Settle();
}

void KAM_Progress::SetHeight(int height) {
    KAM_Container::SetHeight(height);
    m_bar.SetHeight(height);
}

bool KAM_Progress::Layout(int cx, int cy) {
    if (!GetSafeHwnd()) return false;
    if (cx == -1 && cy == -1) {
        CRect r;
        GetClientRect(&r);
        cx = r.Width();
        cy = r.Height();
    }
    CRect stop, bar, label;
    if (!Placement(m_stop, stop) || !Placement(m_bar, bar) || !Placement(m_label, label)) return false;
    const int w = stop.Width(), h = bar.Height();
    const int stopLeft = cx - w;
    m_stop.MoveWindow(stopLeft, (cy - h - 2) / 2, w, h + 2);
    const int barLeft = m_labelShown ? cx / 2 + 1 : 0;
    const int top = (cy - h) / 2;
    m_bar.MoveWindow(barLeft, top, std::max(0, stopLeft - 2 - barLeft), h);
    const int labelRight = m_barShown ? barLeft - 2 : cx;
    m_label.MoveWindow(0, top, std::max(0, labelRight), h);
    (void)m_stop.ShowWindow(m_barShown ? SW_SHOW : SW_HIDE);
    (void)m_bar.ShowWindow(m_barShown ? SW_SHOW : SW_HIDE);
    (void)m_label.ShowWindow(m_labelShown ? SW_SHOW : SW_HIDE);
    return true;
}

void KAM_Progress::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    (void)Layout(cx, cy);
}

void KAM_Progress::UpdateFromParameter() {
    const auto* p = dynamic_cast<const KAM_ValueParameter*>(m_parameter.Get());
    if (!p) return;
    if (p->GetTypeCode() == ParTypeDoubleValue)
        SetPosReal(p->GetDoubleValue());
    else if (p->GetTypeCode() == ParTypeIntValue)
        SetPosInt(p->GetIntValue());
}

void KAM_Progress::WriteToParameter(int, NMHDR*) {
    auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get());
    if (!p) return;
    const double value = m_bar.GetValue();
    if (p->GetTypeCode() == ParTypeDoubleValue)
        p->SetDoubleValue(value, true);
    else if (p->GetTypeCode() == ParTypeIntValue)
        p->SetIntValue(Truncated(value), true);
}

void KAM_Progress::ReleaseSmallFont() {
    HFONT& font = SmallFontSlot();
    if (font) (void)DeleteObject(font);
    font = nullptr;
}
