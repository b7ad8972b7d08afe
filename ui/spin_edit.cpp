// The spin edit.
#include "ui/spin_edit.h"

#include "framework/parameters/value_parameter.h"

IMPLEMENT_DYNAMIC(KAM_SpinEdit, KAM_Container)

BEGIN_MESSAGE_MAP(KAM_SpinEdit, KAM_Container)
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL KAM_SpinEdit::Create(CWnd* dialog, int parentItemId) {
    if (!KAM_Container::Create(dialog, 62, parentItemId)) return FALSE;
    if (!m_edit.Create(dialog, m_controlId) || !m_spinner.Create(dialog, m_controlId)) return FALSE;
    (void)m_spinner.SetBuddy(&m_edit);
    CRect r;
    GetClientRect(&r);
    Layout(r.Width(), r.Height());
    m_created = true;
    return TRUE;
}

void KAM_SpinEdit::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    Layout(cx, cy);
}

void KAM_SpinEdit::Layout(int cx, int cy) {
    if (!m_edit.GetSafeHwnd() || !m_spinner.GetSafeHwnd()) return;
    CRect spinner;
    m_spinner.GetWindowRect(&spinner);
    const int left = cx - spinner.Width();
    m_spinner.MoveWindow(left, 0, spinner.Width(), cy);
    m_edit.MoveWindow(0, 0, left, cy);
}

void KAM_SpinEdit::SetEnabled(bool enabled) {
    m_edit.SetEnabled(enabled);
    m_spinner.SetEnabled(enabled);
}

void KAM_SpinEdit::SetIntRange(int& minimum, int& maximum, int& step) {
    m_edit.SetIntRange(minimum, maximum, step);
    m_spinner.SetToolTip(L"");
}

bool KAM_SpinEdit::BoundToAngle() const { return m_parameter && m_parameter->GetTypeCode() == ParTypeAngleValue; }

void KAM_SpinEdit::SetRealRange(double& minimum, double& maximum, double& step) {
    if (BoundToAngle()) {
        minimum *= kDegreesPerRadian;
        maximum *= kDegreesPerRadian;
        step *= kDegreesPerRadian;
    }
    m_edit.SetRealRange(minimum, maximum, step);
    m_spinner.SetToolTip(L"");
}
