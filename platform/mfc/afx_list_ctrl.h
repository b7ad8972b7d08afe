// CImageList, CHeaderCtrl and CListCtrl: class-library wrappers over image lists, the header and
// the list view.
#pragma once

#include "platform/mfc/afx_wnd.h"
#include "platform/windows/user/win_controls.h"
#include "platform/windows/user/win_list_view.h"

class KAM_PLATFORM_API CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    ~CImageList();  // destroys the list it made or was given by Attach

    HIMAGELIST m_hImageList = nullptr;
    operator HIMAGELIST() const { return m_hImageList; }  // NOLINT
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    // False when it holds a list already or for a size <= 0.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    BOOL DeleteImageList();
    // The index of the first image added; -1 when the bitmap is refused (nothing is added).
    int Add(HBITMAP image, HBITMAP mask);
    BOOL Replace(int index, HBITMAP image, HBITMAP mask);
    int GetImageCount() const;
};

class KAM_PLATFORM_API CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)

public:
    int GetItemCount() const;
    BOOL GetItem(int index, HDITEMW* item) const;
    BOOL SetItem(int index, HDITEMW* item);
    // The column's sort arrow: 1 up, -1 down, 0 none (the other format bits kept).
    BOOL SetSortArrow(int index, int direction);
    int GetSortArrow(int index) const;
    int GetHeight() const;  // 0 without a window
};

class KAM_PLATFORM_API CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)

public:
    using CWnd::Create;
    ~CListCtrl() override;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    DWORD GetExtendedStyle() const;
    DWORD SetExtendedStyle(DWORD style);

    // Items
    int GetItemCount() const;
    int InsertItem(int index, LPCWSTR text, int image = -1);  // the index, -1 when refused
    BOOL SetItemText(int index, int sub_item, LPCWSTR text);
    CString GetItemText(int index, int sub_item) const;
    BOOL SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    BOOL SetItemState(int index, UINT state, UINT mask);  // index -1: every item
    UINT GetItemState(int index, UINT mask) const;
    int GetNextItem(int after, int flags) const;
    UINT GetSelectedCount() const;
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);
    CWnd* EditLabel(int index);  // the label's edit (a temporary); null when refused
    BOOL EnsureVisible(int index, BOOL partial_ok);
    // Owner data: the number of rows the list shows.
    void SetItemCountEx(int count, DWORD flags = 0);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL RedrawItems(int first, int last);

    // Columns
    int InsertColumn(int index, LPCWSTR heading, int format = 0, int width = -1, int sub_item = -1);
    BOOL DeleteColumn(int index);
    int GetColumnWidth(int index) const;
    BOOL SetColumnWidth(int index, int width);
    // The list's header, attached to m_header on first use; null in a mode without one.
    CHeaderCtrl* GetHeaderCtrl();

    // Images and colours
    // The list keeps the handle; the CImageList still owns it. Answers the previous list's handle.
    HIMAGELIST SetImageList(CImageList* list, int which);
    HIMAGELIST GetImageList(int which) const;
    BOOL SetBkColor(COLORREF colour);
    BOOL SetTextColor(COLORREF colour);
    BOOL SetTextBkColor(COLORREF colour);

private:
    CHeaderCtrl m_header;
};
