// KAM_ListCtrl: a list of named items, each optionally with a small bitmap, bound to an item-list
// compound. It never changes the items on its own authority: selection, deletion and renaming are
// written into the compound's children as ItemList indices (every row carries its index as item
// data), and the owner of the compound decides; the list then rebuilds itself from it.
#pragma once

#include <vector>

#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/value_parameter.h"
#include "platform/mfc/afx_list_ctrl.h"
#include "ui/ui_component.h"

class KAM_ListCtrl : public CListCtrl, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_ListCtrl)
    KAM_DECLARE_KIND(KAM_ListCtrl, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CListCtrl::Create;
    using CObject::IsKindOf;
    // Notification codes the list sends its dialog itself
    static constexpr int kDeleteKey = -195;
    static constexpr int kPlaceholderId = 1001;

    KAM_ListCtrl() = default;
    ~KAM_ListCtrl() override;

    // Image mode 0 (no images) or 1 (a small-image list of imageSize pixels); any other mode makes
    // nothing and answers false.
    BOOL Create(CWnd* parent, int imageMode, bool editable, bool sorted, int imageSize);
    // In place of the dialog's child 1001, which is destroyed: no images, not editable, not sorted.
    BOOL CreateInPlaceOf(CWnd* dialog);
    // index -1 appends. With a bitmap that the image list refuses no item is inserted (-1); the
    // column is fitted either way. The item's data is its index.
    int AddItem(const wchar_t* text, HBITMAP bitmap, int index);
    // The row's image in the image list replaced by the bitmap (copied); the row redrawn.
    void SetItemImage(int row, HBITMAP bitmap);

    void Unbind() override;
    void Bind(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control) override;
    void UpdateFromParameter() override;
    void WriteToParameter(int code, NMHDR* record) override;
    void ApplyParameterUI() override;
    void SetVisible(bool visible) override;

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Before the default painting: the colours of the enabled or the disabled list.
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnEnable(BOOL enable);
    BOOL OnColumnClick(NMHDR* record, LRESULT* result);
    BOOL OnDblClk(NMHDR* record, LRESULT* result);
    // The ascending, case-blind order of the rows' texts; data is the list itself.
    static int CALLBACK CompareItems(LPARAM first, LPARAM second, LPARAM data);

    // Queries
    int GetImageMode() const { return m_imageMode; }
    bool IsRefreshing() const { return m_refreshing; }
    const CRect& GetPaintRect() const { return m_paintRect; }
    CImageList& GetImages() { return m_images; }

private:
    // Sorts by the rows' texts, read once per sort.
    void Sort();
    // The bitmap resource, greyed when the attribute asks; null when it cannot be loaded.
    HBITMAP LoadItemBitmap(int resource, bool grey) const;
    void ReleaseChildren();

    int m_imageMode = 0;
    int m_imageSize = 0;
    CImageList m_images;
    bool m_refreshing = false;
    CRect m_paintRect;
    std::vector<CString> m_sortTexts;  // by item data, while a sort runs
    KAM_ValueParameter_ptr m_itemList;
    KAM_ValueParameter_ptr m_itemRsc;
    KAM_ValueParameter_ptr m_selItems;
    KAM_ValueParameter_ptr m_delItems;
    KAM_ValueParameter_ptr m_itemAttr;
    KAM_ValueParameter_ptr m_attrModified;
    KAM_ValueParameterUI_ptr m_itemDblClick;

    DECLARE_MESSAGE_MAP()
};
