// The slider and the spinner.
#include "ui/slider.h"

#include <cfloat>
#include <cmath>

#include "ui/edit.h"
#include "ui/ui_utilities.h"

IMPLEMENT_DYNAMIC(KAM_Slider, CSliderCtrl)
IMPLEMENT_DYNAMIC(KAM_Spinner, CSpinButtonCtrl)

BEGIN_MESSAGE_MAP(KAM_Slider, CSliderCtrl)
ON_WM_HSCROLL_REFLECT()
ON_WM_VSCROLL_REFLECT()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(KAM_Spinner, CSpinButtonCtrl)
ON_NOTIFY_REFLECT(UDN_DELTAPOS, OnDeltaPos)
END_MESSAGE_MAP()

namespace {

CString Bound(double value, bool real, bool lowInfinity, bool highInfinity) {
    if (lowInfinity) return CString(L"-\u221E");
    if (highInfinity) return CString(L"\u221E");
    if (real) return FormatReal(value);
    CString text;
    text.Format(L"%d", static_cast<int>(value));
    return text;
}

KAM_Edit* EditOf(CWnd* window) {
    return window ? dynamic_cast<KAM_Edit*>(CWnd::FromHandlePermanent(window->GetSafeHwnd())) : nullptr;
}

}  // namespace

CString KAM_RangeLine(const KAM_Edit& edit, bool realInfinities) {
    const bool real = edit.GetMode() == KAM_Edit::kReal;
    const double lo = edit.GetMinimum(), hi = edit.GetMaximum();
    const bool lowInf = lo == -2147483647.0 || (realInfinities && lo == -DBL_MAX);
    const bool highInf = hi == 2147483647.0 || (realInfinities && hi == DBL_MAX);
    CString line;
    line.Format(L"Min: %ls   Max: %ls   Step: %ls", Bound(lo, real, lowInf, false).GetString(),
                Bound(hi, real, false, highInf).GetString(), Bound(edit.GetStep(), real, false, false).GetString());
    return line;
}

KAM_Slider::~KAM_Slider() {
    if (GetSafeHwnd()) (void)DestroyWindow();
}

BOOL KAM_Slider::Create(CWnd* dialog, int parentItemId) {
    BeginCreate(dialog, parentItemId, this);
    CWnd* host = ParentWindow();
    if (!host || !CSliderCtrl::Create(WS_CHILD | WS_TABSTOP | TBS_BOTH | TBS_NOTICKS, CRect(0, 0, 70, 21), host,
                                      static_cast<UINT>(m_controlId)))
        return FALSE;
    (void)SendMessage(WM_SETFONT, static_cast<WPARAM>(dialog->SendMessage(WM_GETFONT)), 0);
    (void)ShowWindow(SW_SHOW);
    CSliderCtrl::SetRange(0, kResolution, FALSE);
    (void)ReadFromSettings();
    return TRUE;
}

double KAM_Slider::GetValue() const {
    const int p = GetSafeHwnd() ? GetPos() : 0;
    return m_min + (m_max - m_min) * p / kResolution;
}

void KAM_Slider::SetPos(double value) {
    double t = m_max != m_min ? (value - m_min) / (m_max - m_min) : 0.0;
    t = std::fmin(std::fmax(t, 0.0), 1.0);
    if (GetSafeHwnd()) CSliderCtrl::SetPos(static_cast<int>(std::floor(t * kResolution + 0.5)));
}

void KAM_Slider::SetRange(const double* minimum, const double* maximum) {
    const double value = GetValue();
    if (minimum) m_min = *minimum;
    if (maximum) m_max = *maximum;
    SetPos(value);
}

void KAM_Slider::NotifyDragPhase() {
    auto* owner = dynamic_cast<KAM_UIComponentOwner*>(m_owner);
    if (!owner) return;
    NMHDR record{GetSafeHwnd(), static_cast<UINT_PTR>(m_controlId), static_cast<UINT>(m_phase)};
    owner->HandleCommand(EN_CHANGE, m_parentItemId != -1 ? m_parentItemId : m_controlId, &record);
}

void KAM_Slider::AbandonDrag() {
    if (m_phase == KAM_UIComponentOwner::kDragStart || m_phase == KAM_UIComponentOwner::kDragStep) m_phase = kIdle;
}

void KAM_Slider::HScroll(UINT code, UINT) {
    if (code <= 5) {
        m_phase = (m_phase == kIdle || m_phase == KAM_UIComponentOwner::kDragEnd) ? KAM_UIComponentOwner::kDragStart
                                                                                  : KAM_UIComponentOwner::kDragStep;
    } else if (code == TB_ENDTRACK) {
        m_phase = KAM_UIComponentOwner::kDragEnd;
        NotifyDragPhase();
        return;
    }
    KAM_Edit* buddy = EditOf(GetBuddy(FALSE));
    if (!buddy) {
        NotifyDragPhase();
        return;
    }
    const double value = GetValue();
    if (buddy->GetMode() == KAM_Edit::kReal)
        buddy->SetRealValue(value, false, true);
    else
        buddy->SetIntValue(static_cast<int>(value), false, true);
}

void KAM_Slider::OnKillFocus(CWnd* next) {
    CSliderCtrl::OnKillFocus(next);
    if (m_phase == KAM_UIComponentOwner::kDragEnd) return;
    m_phase = KAM_UIComponentOwner::kDragEnd;
    NotifyDragPhase();
}

void KAM_Slider::SetToolTip(const wchar_t* text) {
    CString full(text ? text : L"");
    if (const KAM_Edit* buddy = EditOf(GetSafeHwnd() ? GetBuddy(FALSE) : nullptr)) full += KAM_RangeLine(*buddy, false);
    KAM_2DUIComponent::SetToolTip(full);
}

bool KAM_Slider::ReadFromSettings() {
    double value = 0;
    if (!ReadSetting(value)) return false;
    SetPos(value);
    return true;
}

bool KAM_Slider::WriteToSettings() { return WriteSetting(GetValue()); }

KAM_Spinner::~KAM_Spinner() {
    if (GetSafeHwnd()) (void)DestroyWindow();
}

BOOL KAM_Spinner::Create(CWnd* dialog, int parentItemId) {
    BeginCreate(dialog, parentItemId, this);
    CWnd* host = ParentWindow();
    if (!host || !CSpinButtonCtrl::Create(WS_CHILD | UDS_ALIGNRIGHT | UDS_ARROWKEYS, CRect(0, 0, 12, 21), host,
                                          static_cast<UINT>(m_controlId)))
        return FALSE;
    SetRange32(0, KAM_Slider::kResolution);
    (void)ShowWindow(SW_SHOW);
    return TRUE;
}

void KAM_Spinner::OnDeltaPos(NMHDR* header, LRESULT* result) {
    auto* n = reinterpret_cast<NMUPDOWN*>(header);
    // Kept away from the ends, so that the control never stops stepping.
    if (n->iPos <= n->iDelta || n->iPos >= KAM_Slider::kResolution - n->iDelta) n->iPos = KAM_Slider::kResolution / 2;
    if (KAM_Edit* buddy = EditOf(GetBuddy())) buddy->StepValue(n->iDelta, false);
    *result = 0;
}

void KAM_Spinner::SetToolTip(const wchar_t* text) {
    CString full(text ? text : L"");
    if (const KAM_Edit* buddy = EditOf(GetSafeHwnd() ? GetBuddy() : nullptr)) full += KAM_RangeLine(*buddy, true);
    KAM_2DUIComponent::SetToolTip(full);
}
