#include "ui/selection_list.h"

#include "document/wrappers/construction_plane_list.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

BEGIN_MESSAGE_MAP(KAM_Dlg_SelectionList, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

KAM_Dlg_SelectionList::KAM_Dlg_SelectionList(CWnd* parent) : CDialog(kTemplateId, parent) {}

KAM_Dlg_SelectionList::~KAM_Dlg_SelectionList() = default;

void KAM_Dlg_SelectionList::AddItem(const wchar_t* text, int key) {
    m_itemTexts.Append(KAM_WString(text ? text : L""));
    m_itemKeys.Append(key);
}

void KAM_Dlg_SelectionList::ClearItems() {
    m_itemTexts.SetCount(0);
    m_itemKeys.SetCount(0);
}

int KAM_Dlg_SelectionList::RowKey(int row) const {
    if (!m_list.GetSafeHwnd() || row < 0 || row >= m_list.GetItemCount()) return -1;
    const auto* key = reinterpret_cast<const int*>(m_list.GetItemData(row));
    return key ? *key : -1;
}

void KAM_Dlg_SelectionList::SelectByKey(int key) {
    if (m_preselectKey == -1) return;
    m_selectedKeys.SetCount(0);
    // Callers ask before DoModal, when there are no rows to select and no list to focus.
    if (!m_list.GetSafeHwnd()) return;
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        if (RowKey(row) != key) continue;
        (void)m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        m_selectedKeys.Append(key);
    }
    (void)m_list.SetFocus();
}

bool KAM_Dlg_SelectionList::CreateList() {
    if (m_list.CreateInPlaceOf(this)) return true;
    EndDialog(IDCANCEL);
    return false;
}

void KAM_Dlg_SelectionList::FillRows() {
    for (int i = 0; i < m_itemTexts.GetCount(); ++i) {
        // The row's data is its index until it holds the row's own key.
        const int row = m_list.AddItem(m_itemTexts[i].c_str(), nullptr, -1);
        if (row < 0) continue;
        m_rowKeys.push_back(std::make_unique<int>(m_itemKeys[i]));
        (void)m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(m_rowKeys.back().get()));
    }
}

BOOL KAM_Dlg_SelectionList::OnInitDialog() {
    (void)CDialog::OnInitDialog();
    if (!CreateList()) return FALSE;
    FillRows();
    if (m_select) SelectByKey(m_preselectKey);
    return FALSE;  // the focus stays where SelectByKey put it
}

void KAM_Dlg_SelectionList::OnOK() {
    m_selectedKeys.SetCount(0);
    if (m_list.GetSafeHwnd())
        for (int row = 0; row < m_list.GetItemCount(); ++row)
            if (m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) m_selectedKeys.Append(RowKey(row));
    CDialog::OnOK();
}

void KAM_Dlg_SelectionList::OnDestroy() {
    if (m_list.GetSafeHwnd())
        for (int row = 0; row < m_list.GetItemCount(); ++row) (void)m_list.SetItemData(row, 0);
    m_rowKeys.clear();
    CDialog::OnDestroy();
}

BOOL KAM_Dlg_CPlaneSelectionList::OnInitDialog() {
    (void)CDialog::OnInitDialog();
    if (!CreateList()) return FALSE;
    ClearItems();
    m_planes.SetCount(0);
    KAM_ConstructionPlaneList planes;
    planes.Collect();
    for (int i = 0; i < planes.Count(); ++i) {
        AddItem(planes.GetName(i).Array(), i);
        m_planes.Append(planes.GetPlane(i));
    }
    FillRows();
    if (m_select) SelectByKey(m_preselectKey);
    Preview(m_preselectKey);
    return FALSE;
}

BOOL KAM_Dlg_CPlaneSelectionList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && m_list.GetSafeHwnd() && header->hwndFrom == m_list.GetSafeHwnd() && header->code == NM_CLICK) {
        const int clicked = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
        const int index = clicked >= 0 ? clicked : m_lastPreviewed;
        for (int row = 0; row < m_list.GetItemCount(); ++row)
            (void)m_list.SetItemState(row, row == index ? LVIS_SELECTED : 0, LVIS_SELECTED);
        Preview(index);
    }
    return KAM_Dlg_SelectionList::OnNotify(wParam, lParam, result);
}

void KAM_Dlg_CPlaneSelectionList::Preview(int index) {
    KAM_ConstructionPlaneList planes;
    planes.Collect();
    if (index < 0 || index >= planes.Count()) return;
    m_preview.SetName(planes.GetName(index).Array());
    m_preview.SetPlane(planes.GetPlane(index));
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->Regen();
    m_lastPreviewed = index;
}
