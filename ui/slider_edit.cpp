// The slider edit.
#include "ui/slider_edit.h"

#include "ui/spin_edit.h"

IMPLEMENT_DYNAMIC(KAM_SliderEdit, KAM_Container)

BEGIN_MESSAGE_MAP(KAM_SliderEdit, KAM_Container)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// The edit's own range while a clamped value is shown, so that the value passes its check and is written.
constexpr int kOpenMinimum = -2147483647;
constexpr int kOpenMaximum = 2147483647;

bool ReadShown(const KAM_Edit& edit, int& value) { return edit.GetIntText(value); }
bool ReadShown(const KAM_Edit& edit, double& value) { return edit.GetRealText(value); }
void SetEditRange(KAM_Edit& edit, int& lo, int& hi, int& step) { edit.SetIntRange(lo, hi, step); }
void SetEditRange(KAM_Edit& edit, double& lo, double& hi, double& step) { edit.SetRealRange(lo, hi, step); }
void ShowForced(KAM_Edit& edit, int value) { edit.SetIntValue(value, true, true); }
void ShowForced(KAM_Edit& edit, double value) { edit.SetRealValue(value, true, true); }

}  // namespace

BOOL KAM_SliderEdit::Create(CWnd* dialog) {
    if (!KAM_Container::Create(dialog, 150)) return FALSE;
    if (!m_slider.Create(dialog, m_controlId) || !m_edit.Create(dialog, m_controlId) ||
        !m_spinner.Create(dialog, m_controlId))
        return FALSE;
    (void)m_spinner.SetBuddy(&m_edit);
    (void)m_slider.SetBuddy(&m_edit, FALSE);
    CRect r;
    GetClientRect(&r);
    Layout(r.Width(), r.Height());
    m_created = true;
    return TRUE;
}

void KAM_SliderEdit::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    Layout(cx, cy);
}

void KAM_SliderEdit::Layout(int cx, int cy) {
    if (!m_slider.GetSafeHwnd() || !m_edit.GetSafeHwnd() || !m_spinner.GetSafeHwnd()) return;
    const int spinnerLeft = cx - KAM_SpinEdit::kSpinnerWidth;
    m_spinner.MoveWindow(spinnerLeft, 0, KAM_SpinEdit::kSpinnerWidth, cy);
    CRect edit, slider;
    m_edit.GetWindowRect(&edit);
    const int editWidth = m_editWidth != -1 ? m_editWidth - KAM_SpinEdit::kSpinnerWidth : edit.Width();
    const int editLeft = spinnerLeft - editWidth;
    m_edit.MoveWindow(editLeft, 0, editWidth, cy);
    m_slider.GetWindowRect(&slider);
    ScreenToClient(&slider);
    m_slider.MoveWindow(slider.left, 0, editLeft - slider.left, cy);
}

void KAM_SliderEdit::SetEnabled(bool enabled) {
    m_slider.SetEnabled(enabled);
    m_edit.SetEnabled(enabled);
    m_spinner.SetEnabled(enabled);
}

// One rule for both kinds of range: a shown value outside it is clamped and written first.
template <class T>
void KAM_SliderEdit::ApplyRange(T& minimum, T& maximum, T& step) {
    T shown = 0;
    if (m_edit.ValidateText() == KAM_Edit::kValid && ReadShown(m_edit, shown) && (shown < minimum || shown > maximum)) {
        T lo = kOpenMinimum, hi = kOpenMaximum, one = 1;
        SetEditRange(m_edit, lo, hi, one);
        ShowForced(m_edit, shown < minimum ? minimum : maximum);
    }
    SetEditRange(m_edit, minimum, maximum, step);
    const double lo = minimum, hi = maximum;
    m_slider.SetRange(&lo, &hi);
    SyncSliderToEdit();
    m_slider.SetToolTip(L"");
    m_spinner.SetToolTip(L"");
}

void KAM_SliderEdit::SetIntRange(int& minimum, int& maximum, int& step) { ApplyRange(minimum, maximum, step); }

void KAM_SliderEdit::SetRealRange(double& minimum, double& maximum, double& step) {
    ApplyRange(minimum, maximum, step);
}

void KAM_SliderEdit::SyncSliderToEdit() {
    if (!m_created) return;
    const bool good = m_edit.ValidateText() == KAM_Edit::kValid;
    if (m_edit.GetMode() == KAM_Edit::kInt) {
        int value = 0;
        if (!good || !m_edit.GetIntText(value)) value = 0;
        m_slider.SetPos(value);
    } else if (m_edit.GetMode() == KAM_Edit::kReal) {
        double value = 0;
        if (!good || !m_edit.GetRealText(value)) value = 0;
        m_slider.SetPos(value);
    }
}
