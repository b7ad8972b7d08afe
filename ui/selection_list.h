// The modal selection lists: KAM_Dlg_SelectionList picks entries of a list of named items identified
// by integer keys; KAM_Dlg_CPlaneSelectionList lists the construction planes of the views and the
// document and previews the highlighted one in the viewports.
//
// Callers: construct on the stack, set the select flag and the pre-select key, call SelectByKey, run
// DoModal; on OK the chosen key is the first selected key (when the select flag is set), else -1.
#pragma once

#include <memory>
#include <vector>

#include "core/array.h"
#include "core/object_array.h"
#include "core/wstring.h"
#include "kernel/base/plane.h"
#include "platform/mfc/afx_dialog.h"
#include "ui/cplane_display.h"
#include "ui/list_ctrl.h"

class KAM_Dlg_SelectionList : public CDialog {
public:
    static constexpr UINT kTemplateId = 109;
    static constexpr int kPlaceholderId = 1001;

    explicit KAM_Dlg_SelectionList(CWnd* parent = nullptr);
    ~KAM_Dlg_SelectionList() override;

    // Edits
    // One row of that text and key; the rows are made when the window is.
    void AddItem(const wchar_t* text, int key);
    void SetSelectFlag(bool select) { m_select = select; }
    void SetPreselectKey(int key) { m_preselectKey = key; }
    // Nothing while the pre-select key is -1. Otherwise the selected keys are cleared and every row of
    // that key is selected and recorded, once per row, and the list takes the focus. Before the
    // window exists only the clearing is done: OnInitDialog makes the selection.
    void SelectByKey(int key);

    // Queries
    const KAM_Array<int>& GetSelectedKeys() const { return m_selectedKeys; }
    bool GetSelectFlag() const { return m_select; }
    int GetPreselectKey() const { return m_preselectKey; }
    int GetItemCount() const { return m_itemKeys.GetCount(); }
    KAM_ListCtrl& GetList() { return m_list; }
    // The key a row's item data holds; -1 for no such row.
    int RowKey(int row) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy();

protected:
    // The list in place of the placeholder; false, and the dialog cancelled, when it cannot be made.
    bool CreateList();
    // One row per item text, in order; each row's item data a key of its own.
    void FillRows();
    void ClearItems();

    KAM_ListCtrl m_list;
    KAM_ObjectArray<KAM_WString> m_itemTexts{10};
    KAM_Array<int> m_itemKeys{10};
    KAM_Array<int> m_selectedKeys{10};
    bool m_select = false;
    int m_preselectKey = -1;

private:
    std::vector<std::unique_ptr<int>> m_rowKeys;  // the rows' item data, freed with the window

    DECLARE_MESSAGE_MAP()
};

class KAM_Dlg_CPlaneSelectionList : public KAM_Dlg_SelectionList {
public:
    explicit KAM_Dlg_CPlaneSelectionList(CWnd* parent = nullptr) : KAM_Dlg_SelectionList(parent) {}

    // Edits
    // The plane of that index in a fresh collection shown with its name, the document regenerated;
    // an index outside the collection changes nothing.
    void Preview(int index);

    // Queries
    const KAM_ObjectArray<KAM_Plane>& GetPlanes() const { return m_planes; }
    const KAM_CPlaneDisplay& GetPreview() const { return m_preview; }
    int GetLastPreviewed() const { return m_lastPreviewed; }

    BOOL OnInitDialog() override;
    // A click on the list keeps exactly the clicked row selected (a click on no row: the last
    // previewed one) and previews it; every notification then takes the default handling.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    KAM_ObjectArray<KAM_Plane> m_planes{10};
    KAM_CPlaneDisplay m_preview;
    int m_lastPreviewed = -1;
};
