// Image lists, the header and the list view through their messages.
#include "platform/mfc/afx_list_ctrl.h"

#include <vector>

#include "platform/windows/user/win_message.h"

KAM_IMPLEMENT_PLATFORM_DYNAMIC(CHeaderCtrl, CWnd)
KAM_IMPLEMENT_PLATFORM_DYNAMIC(CListCtrl, CWnd)

CImageList::~CImageList() { (void)DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    if (m_hImageList) return FALSE;
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

BOOL CImageList::Attach(HIMAGELIST list) {
    if (m_hImageList || !list) return FALSE;
    m_hImageList = list;
    return TRUE;
}

HIMAGELIST CImageList::Detach() {
    const HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList) return FALSE;
    const BOOL done = ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return done;
}

int CImageList::Add(HBITMAP image, HBITMAP mask) {
    return m_hImageList ? ImageList_Add(m_hImageList, image, mask) : -1;
}
BOOL CImageList::Replace(int index, HBITMAP image, HBITMAP mask) {
    return m_hImageList ? ImageList_Replace(m_hImageList, index, image, mask) : FALSE;
}
int CImageList::GetImageCount() const { return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0; }

int CHeaderCtrl::GetItemCount() const { return m_hWnd ? static_cast<int>(SendMessage(HDM_GETITEMCOUNT)) : 0; }
BOOL CHeaderCtrl::GetItem(int index, HDITEMW* item) const {
    return m_hWnd ? static_cast<BOOL>(
                        SendMessage(HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)))
                  : FALSE;
}
BOOL CHeaderCtrl::SetItem(int index, HDITEMW* item) {
    return m_hWnd ? static_cast<BOOL>(
                        SendMessage(HDM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)))
                  : FALSE;
}
BOOL CHeaderCtrl::SetSortArrow(int index, int direction) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    if (!GetItem(index, &item)) return FALSE;
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (direction > 0) item.fmt |= HDF_SORTUP;
    if (direction < 0) item.fmt |= HDF_SORTDOWN;
    return SetItem(index, &item);
}
int CHeaderCtrl::GetSortArrow(int index) const {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    if (!GetItem(index, &item)) return 0;
    return (item.fmt & HDF_SORTUP) ? 1 : (item.fmt & HDF_SORTDOWN) ? -1 : 0;
}
int CHeaderCtrl::GetHeight() const {
    if (!m_hWnd) return 0;
    RECT r{};
    GetClientRect(&r);
    return r.bottom - r.top;
}

CListCtrl::~CListCtrl() { (void)m_header.Detach(); }

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_LISTVIEWW, L"", style | WS_CHILD, rect, parent, id);
}
DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}

int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
int CListCtrl::InsertItem(int index, LPCWSTR text, int image) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0u);
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(text ? text : L"");
    item.iImage = image;
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}
BOOL CListCtrl::SetItemText(int index, int sub_item, LPCWSTR text) {
    LVITEMW item{};
    item.iSubItem = sub_item;
    item.pszText = const_cast<LPWSTR>(text ? text : L"");
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}
CString CListCtrl::GetItemText(int index, int sub_item) const {
    // Grows the buffer until the text fits.
    for (int size = 256;; size *= 4) {
        std::vector<wchar_t> buffer(static_cast<size_t>(size), L'\0');
        LVITEMW item{};
        item.iSubItem = sub_item;
        item.pszText = buffer.data();
        item.cchTextMax = size;
        const int n = static_cast<int>(
            SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
        if (n < size - 1 || size >= (1 << 20)) return CString(buffer.data());
    }
}
BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = static_cast<LPARAM>(data);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}
DWORD_PTR CListCtrl::GetItemData(int index) const {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    return SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}
UINT CListCtrl::GetItemState(int index, UINT mask) const {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), static_cast<LPARAM>(mask)));
}
int CListCtrl::GetNextItem(int after, int flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(after), static_cast<LPARAM>(flags)));
}
UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
BOOL CListCtrl::DeleteItem(int index) {
    return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index)));
}
BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
}
CWnd* CListCtrl::EditLabel(int index) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_EDITLABELW, static_cast<WPARAM>(index))));
}
BOOL CListCtrl::EnsureVisible(int index, BOOL partial_ok) {
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partial_ok));
}
void CListCtrl::SetItemCountEx(int count, DWORD flags) {
    (void)SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(count), static_cast<LPARAM>(flags));
}
int CListCtrl::GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
int CListCtrl::GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
BOOL CListCtrl::RedrawItems(int first, int last) {
    return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), static_cast<LPARAM>(last)));
}

int CListCtrl::InsertColumn(int index, LPCWSTR heading, int format, int width, int sub_item) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT | (width >= 0 ? LVCF_WIDTH : 0u);
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<LPWSTR>(heading ? heading : L"");
    column.iSubItem = sub_item;
    return static_cast<int>(
        SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
}
BOOL CListCtrl::DeleteColumn(int index) {
    return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(index)));
}
int CListCtrl::GetColumnWidth(int index) const {
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index)));
}
BOOL CListCtrl::SetColumnWidth(int index, int width) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), static_cast<LPARAM>(width)));
}
CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
    const HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!header) return nullptr;
    if (m_header.m_hWnd != header) {
        (void)m_header.Detach();
        if (!m_header.Attach(header)) return nullptr;
    }
    return &m_header;
}

HIMAGELIST CListCtrl::SetImageList(CImageList* list, int which) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which),
                                                    reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr)));
}
HIMAGELIST CListCtrl::GetImageList(int which) const {
    return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(which)));
}
BOOL CListCtrl::SetBkColor(COLORREF colour) {
    return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(colour)));
}
BOOL CListCtrl::SetTextColor(COLORREF colour) {
    return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(colour)));
}
BOOL CListCtrl::SetTextBkColor(COLORREF colour) {
    return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(colour)));
}
