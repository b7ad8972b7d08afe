// The multi edit.
#include "ui/multi_edit.h"

#include "framework/parameters/value_parameter.h"
#include "platform/mfc/afx_gdi.h"

IMPLEMENT_DYNAMIC(KAM_MultiEdit, KAM_Container)

BEGIN_MESSAGE_MAP(KAM_MultiEdit, KAM_Container)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_MOVE()
END_MESSAGE_MAP()

namespace {

// Restores a flag at the end of a scope.
class FlagScope {
public:
    FlagScope(bool& flag, bool on) : m_flag(flag), m_before(flag) { m_flag = on; }
    ~FlagScope() { m_flag = m_before; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_before;
};

}  // namespace

BOOL KAM_MultiEdit::Create(CWnd* dialog, int columnGap) {
    if (!KAM_Container::Create(dialog, 55)) return FALSE;
    m_columns = 3;
    m_columnGap = columnGap;
    m_rowGap = 0;
    for (int i = 0; i < kParts; ++i) {
        auto label = std::make_unique<KAM_Static>();
        if (!label->Create(dialog, L"", -1)) return FALSE;
        m_labels.push_back(std::move(label));
        auto part = std::make_unique<KAM_SpinEdit>();
        if (!part->Create(dialog, m_controlId)) return FALSE;
        part->GetEdit().SetRealValue(0, false, true);
        m_spinEdits.push_back(std::move(part));
    }
    CRect first;
    m_spinEdits.front()->GetWindowRect(&first);
    const int rows = (GetSpinEditCount() + m_columns - 1) / m_columns;
    SetHeight(rows * first.Height() + (rows - 1) * m_rowGap);
    m_created = true;
    LayoutParts();
    return TRUE;
}

void KAM_MultiEdit::LayoutParts() {
    if (m_spinEdits.empty() || !GetSafeHwnd() || !m_owner || !m_owner->GetSafeHwnd()) return;
    CRect place, first;
    GetWindowRect(&place);
    m_owner->ScreenToClient(&place);
    m_spinEdits.front()->GetWindowRect(&first);
    const int h = first.Height();
    const int w = (place.Width() - (m_columns - 1) * m_columnGap - m_columns * m_labelWidth) / m_columns;
    int x = place.left, y = place.top;
    for (size_t j = 0; j < m_spinEdits.size(); ++j) {
        if (j < m_labels.size() && m_labels[j]->GetSafeHwnd()) m_labels[j]->MoveWindow(x, y, m_labelWidth, h);
        x += m_labelWidth;
        if (m_spinEdits[j]->GetSafeHwnd()) m_spinEdits[j]->MoveWindow(x, y, w, h);
        if ((static_cast<int>(j) + 1) % m_columns != 0) {
            x += w + m_columnGap;
        } else {
            x = place.left;
            y += h + m_rowGap;
        }
    }
}

void KAM_MultiEdit::OnPaint() {
    CRect r;
    GetClientRect(&r);
    {
        CClientDC dc(this);
        dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    }
    (void)SendMessage(WM_SETREDRAW, FALSE);
    LayoutParts();
    (void)SendMessage(WM_SETREDRAW, TRUE);
}

void KAM_MultiEdit::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (m_created) LayoutParts();
}

void KAM_MultiEdit::OnMove(int x, int y) {
    CWnd::OnMove(x, y);
    if (m_created) LayoutParts();
}

void KAM_MultiEdit::SetIntRange(int& minimum, int& maximum, int& step) {
    for (const auto& part : m_spinEdits) {
        int lo = minimum, hi = maximum, s = step;
        part->SetIntRange(lo, hi, s);
    }
}

void KAM_MultiEdit::SetRealRange(double& minimum, double& maximum, double& step) {
    if (m_parameter && m_parameter->GetTypeCode() == ParTypeAngleValue) {
        minimum *= kDegreesPerRadian;
        maximum *= kDegreesPerRadian;
        step *= kDegreesPerRadian;
    }
    for (const auto& part : m_spinEdits) {
        double lo = minimum, hi = maximum, s = step;
        part->SetRealRange(lo, hi, s);
    }
}

void KAM_MultiEdit::SetPrecision(int precision) {
    for (const auto& part : m_spinEdits) part->SetPrecision(precision);
}

int KAM_MultiEdit::GetPrecision() const {
    return m_spinEdits.empty() ? m_precision : m_spinEdits.front()->GetPrecision();
}

void KAM_MultiEdit::SetEnabled(bool enabled) {
    for (const auto& part : m_spinEdits) part->SetEnabled(enabled);
}

void KAM_MultiEdit::KeyedParts(std::vector<std::pair<CWnd*, std::wstring>>& parts) {
    parts.clear();
    for (size_t i = 0; i < m_spinEdits.size(); ++i) {
        const std::wstring index = L"." + std::to_wstring(i);
        parts.emplace_back(&m_spinEdits[i]->GetEdit(), index);
        parts.emplace_back(&m_spinEdits[i]->GetSpinner(), index + L".spinner");
    }
}

int KAM_MultiEdit::IndexOf(const KAM_UIComponent* spinEdit) const {
    int found = -1;
    for (size_t i = 0; i < m_spinEdits.size(); ++i)
        if (m_spinEdits[i].get() == spinEdit) found = static_cast<int>(i);
    return found;
}

KAM_SpinEdit* KAM_MultiEdit::GetSpinEdit(int i) const {
    return i >= 0 && i < GetSpinEditCount() ? m_spinEdits[static_cast<size_t>(i)].get() : nullptr;
}

KAM_Static* KAM_MultiEdit::GetLabel(int i) const {
    return i >= 0 && i < static_cast<int>(m_labels.size()) ? m_labels[static_cast<size_t>(i)].get() : nullptr;
}

void KAM_MultiEdit::UpdateFromParameter() {
    auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get());
    if (!p) return;
    FlagScope updating(m_updating, true);
    const int n = GetSpinEditCount();
    // Shown only when the parts fit the value: a point or a vector in three, a list entry by entry.
    const bool triple = p->GetTypeCode() == ParTypePoint || p->GetTypeCode() == ParTypeVector;
    if (triple ? n != 3 : p->GetListCount() != n) return;
    for (int i = 0; i < n; ++i)
        if (KAM_SpinEdit* part = GetSpinEdit(i); part->IsCreated())
            (void)KAM_ShowValue(part->GetEdit(), *p, kCovers, i, false);
}

void KAM_MultiEdit::WriteToParameter(int code, NMHDR* record) {
    if (m_updating) return;
    FlagScope writing(m_writing, true);
    auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get());
    if (!p || code != EN_CHANGE || !record) return;
    const int i = static_cast<int>(record->code);
    KAM_SpinEdit* part = GetSpinEdit(i);
    if (part && part->IsCreated()) (void)KAM_WriteValue(part->GetEdit(), *p, kCovers, i);
}
