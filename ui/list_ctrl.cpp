// The item list.
#include "ui/list_ctrl.h"

#include <algorithm>
#include <cwctype>

#include "framework/parameters/parameter_access.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/windows/gdi/win_resource_image.h"
#include "ui/ui_utilities.h"

IMPLEMENT_DYNAMIC(KAM_ListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(KAM_ListCtrl, CListCtrl)
ON_NOTIFY_REFLECT_EX(LVN_COLUMNCLICK, OnColumnClick)
ON_NOTIFY_REFLECT_EX(NM_DBLCLK, OnDblClk)
END_MESSAGE_MAP()

namespace {

constexpr int kGreyBit = 1;
constexpr int kKeepOnDeleteBit = 4;
constexpr WPARAM kSelectAllCharacter = 1;  // Ctrl+A

bool Contains(const KAM_Array<int>& list, int value) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i] == value) return true;
    return false;
}

int CompareCaseBlind(const wchar_t* a, const wchar_t* b) {
    for (;; ++a, ++b) {
        const wint_t x = std::towlower(static_cast<wint_t>(*a)), y = std::towlower(static_cast<wint_t>(*b));
        if (x != y) return x < y ? -1 : 1;
        if (!*a) return 0;
    }
}

}  // namespace

KAM_ListCtrl::~KAM_ListCtrl() {
    if (GetSafeHwnd()) (void)DestroyWindow();
    ReleaseChildren();
}

BOOL KAM_ListCtrl::Create(CWnd* parent, int imageMode, bool editable, bool sorted, int imageSize) {
    BeginCreate(parent, -1, this);
    m_imageMode = imageMode;
    if (!parent || (imageMode != 0 && imageMode != 1)) return FALSE;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL | WS_GROUP | WS_TABSTOP | LVS_LIST |
                  LVS_SHOWSELALWAYS | LVS_AUTOARRANGE | LVS_ALIGNLEFT;
    if (editable) style |= LVS_EDITLABELS;
    if (sorted) style |= LVS_SORTASCENDING;
    m_imageSize = imageSize;
    if (imageMode == 1 && !m_images.GetSafeHandle() && !m_images.Create(imageSize, imageSize, ILC_COLOR24, 0, 1))
        return FALSE;
    if (!CListCtrl::Create(style, CRect(0, 0, 10, 10), parent, static_cast<UINT>(m_controlId))) return FALSE;
    if (imageMode == 1) (void)SetImageList(&m_images, LVSIL_SMALL);
    return TRUE;
}

BOOL KAM_ListCtrl::CreateInPlaceOf(CWnd* dialog) {
    if (!dialog) return FALSE;
    CRect place;
    bool placed = false;
    if (CWnd* placeholder = dialog->GetDlgItem(kPlaceholderId)) {
        placeholder->GetWindowRect(&place);
        dialog->ScreenToClient(&place);
        (void)placeholder->DestroyWindow();
        placed = true;
    }
    if (!Create(dialog, 0, false, false, 40)) return FALSE;
    if (placed) MoveWindow(place);
    return TRUE;
}

int KAM_ListCtrl::AddItem(const wchar_t* text, HBITMAP bitmap, int index) {
    int image = -1;
    if (bitmap) {
        image = m_images.GetSafeHandle() ? m_images.Add(bitmap, nullptr) : -1;
        if (image == -1) {
            (void)SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
            return -1;
        }
    }
    const int at = index == -1 ? GetItemCount() : index;
    const int row = InsertItem(at, text ? text : L"", image);
    if (row != -1) (void)SetItemData(row, static_cast<DWORD_PTR>(at));
    (void)SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
    return row == -1 ? -1 : at;
}

void KAM_ListCtrl::SetItemImage(int row, HBITMAP bitmap) {
    if (!GetSafeHwnd() || row < 0 || row >= GetItemCount()) return;
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    (void)SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (item.iImage >= 0 && bitmap && m_images.GetSafeHandle()) (void)m_images.Replace(item.iImage, bitmap, nullptr);
    (void)RedrawItems(row, row);
}

void KAM_ListCtrl::ReleaseChildren() {
    m_itemList = nullptr;
    m_itemRsc = nullptr;
    m_selItems = nullptr;
    m_delItems = nullptr;
    m_itemAttr = nullptr;
    m_attrModified = nullptr;
    m_itemDblClick = nullptr;
}

void KAM_ListCtrl::Unbind() {
    KAM_2DUIComponent::Unbind();
    ReleaseChildren();
}

void KAM_ListCtrl::Bind(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control) {
    KAM_2DUIComponent::Bind(parameter, control);
    if (!m_parameter || !m_parameter->IsKindOf("KAM_ParameterList")) {
        ReleaseChildren();
        return;
    }
    KAM_ParameterListViewAccess view(m_parameter);
    m_itemList = view.GetItemList();
    m_selItems = view.GetSelItems();
    m_delItems = view.GetDelItems();
    m_itemRsc = view.GetItemRsc();
    m_itemDblClick = view.GetItemDblClick();  // only a UI parameter is kept
    m_itemAttr = view.GetItemAttr();
    m_attrModified = view.GetAttrModifiedFlag();
}

HBITMAP KAM_ListCtrl::LoadItemBitmap(int resource, bool grey) const {
    const HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resource));
    if (bitmap && grey) (void)MakeGreyBitmap(bitmap);
    return bitmap;
}

void KAM_ListCtrl::Sort() {
    const int rows = GetItemCount();
    m_sortTexts.assign(static_cast<size_t>(rows), CString());
    bool direct = true;  // every row's data names a row
    for (int r = 0; r < rows; ++r) {
        const auto d = static_cast<size_t>(GetItemData(r));
        if (d >= m_sortTexts.size()) {
            direct = false;
            break;
        }
        m_sortTexts[d] = GetItemText(r, 0);
    }
    if (!direct) m_sortTexts.clear();
    (void)SortItems(&KAM_ListCtrl::CompareItems, reinterpret_cast<DWORD_PTR>(this));
    m_sortTexts.clear();
}

int CALLBACK KAM_ListCtrl::CompareItems(LPARAM first, LPARAM second, LPARAM data) {
    auto* self = reinterpret_cast<KAM_ListCtrl*>(data);
    auto text = [self](LPARAM d) -> CString {
        const auto k = static_cast<size_t>(d);
        if (k < self->m_sortTexts.size()) return self->m_sortTexts[k];
        for (int r = 0; r < self->GetItemCount(); ++r)
            if (self->GetItemData(r) == static_cast<DWORD_PTR>(d)) return self->GetItemText(r, 0);
        return CString();
    };
    return CompareCaseBlind(text(first), text(second));
}

void KAM_ListCtrl::UpdateFromParameter() {
    if (m_refreshing || !GetSafeHwnd()) return;
    if (m_itemList) {
        if (m_attrModified) m_attrModified->SetBoolValue(false, false);
        const KAM_ObjectArray<KAM_WString> texts = m_itemList->GetWStringListValue();
        const int n = texts.GetCount();
        KAM_Array<int> resources, attributes;
        if (m_itemRsc && m_itemRsc->GetIntListValue().GetCount() == n) resources = m_itemRsc->GetIntListValue();
        if (m_itemAttr && m_itemAttr->GetIntListValue().GetCount() == n) attributes = m_itemAttr->GetIntListValue();
        const bool bitmaps = resources.GetCount() == n && n > 0;
        auto grey = [&](int i) { return attributes.GetCount() == n && (attributes[i] & kGreyBit); };
        int remembered = GetNextItem(-1, LVNI_SELECTED);
        const int rows = GetItemCount();
        if (n == rows) {
            m_refreshing = true;
            for (int r = 0; r < rows; ++r) {
                const auto d = static_cast<int>(GetItemData(r));
                if (d < 0 || d >= n) continue;
                if (GetItemText(r, 0) != texts[d].c_str()) (void)SetItemText(r, 0, texts[d].c_str());
                if (!bitmaps) {
                    (void)RedrawItems(r, r);
                    continue;
                }
                if (const HBITMAP bitmap = LoadItemBitmap(resources[d], grey(d))) {
                    SetItemImage(r, bitmap);
                    (void)DeleteObject(bitmap);
                }
            }
            Sort();
            m_refreshing = false;
        } else {
            (void)SendMessage(WM_SETREDRAW, FALSE);
            m_refreshing = true;
            (void)DeleteAllItems();
            // The rows' images go with the rows: a list rebuilt again and again keeps only its own.
            if (m_imageMode == 1 && m_images.GetImageCount() > 0) {
                (void)m_images.DeleteImageList();
                if (m_images.Create(m_imageSize, m_imageSize, ILC_COLOR24, 0, 1))
                    (void)SetImageList(&m_images, LVSIL_SMALL);
            }
            for (int i = 0; i < n; ++i) {
                const HBITMAP bitmap = bitmaps ? LoadItemBitmap(resources[i], grey(i)) : nullptr;
                (void)AddItem(texts[i].c_str(), bitmap, i);
                if (bitmap) (void)DeleteObject(bitmap);
            }
            Sort();
            m_refreshing = false;
            (void)SendMessage(WM_SETREDRAW, TRUE);
            Invalidate(TRUE);
            UpdateWindow();
            if (m_selItems) m_selItems->DispatchModified();
            if (n > rows) remembered = n - 1;
        }
        if (remembered >= 0 && GetItemCount() > 0) (void)EnsureVisible(std::min(remembered, GetItemCount() - 1), FALSE);
    }
    if (m_selItems) {
        const KAM_Array<int> selected = m_selItems->GetIntListValue();
        const bool was = m_refreshing;
        m_refreshing = true;  // the rows' change notifications are the refresh's, not the user's
        for (int r = 0; r < GetItemCount(); ++r) {
            const bool want = Contains(selected, static_cast<int>(GetItemData(r)));
            const bool is = (GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) != 0;
            if (want != is) (void)SetItemState(r, want ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
        m_refreshing = was;
    }
}

void KAM_ListCtrl::WriteToParameter(int code, NMHDR* record) {
    if (!GetSafeHwnd()) return;
    if (code == kDeleteKey) {
        if (!m_delItems || !m_itemList || !m_itemRsc || !m_itemAttr || !m_selItems) return;
        const KAM_Array<int> attributes = m_itemAttr->GetIntListValue();
        const int rows = GetItemCount();
        KAM_Array<int> kept, deleted;
        for (int r = 0; r < rows; ++r) {
            if (!(GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED)) continue;
            const auto d = static_cast<int>(GetItemData(r));
            const bool keep = attributes.GetCount() == rows && d >= 0 && d < rows && (attributes[d] & kKeepOnDeleteBit);
            (keep ? kept : deleted).Append(d);
        }
        m_selItems->SetIntListValue(kept, true);
        m_delItems->SetIntListValue(deleted, true);
        return;
    }
    if (code == static_cast<int>(LVN_ENDLABELEDITW)) {
        const auto* info = reinterpret_cast<const NMLVDISPINFOW*>(record);
        if (!m_itemList || !info || !info->item.pszText) return;
        const int row = info->item.iItem;
        if (row < 0 || row >= GetItemCount()) return;
        (void)SetItemText(row, 0, info->item.pszText);
        KAM_ObjectArray<KAM_WString> texts = m_itemList->GetWStringListValue();
        const auto d = static_cast<int>(GetItemData(row));
        if (row < texts.GetCount() && d >= 0 && d < texts.GetCount() && texts[d] != KAM_WString(info->item.pszText))
            texts[d] = KAM_WString(info->item.pszText);
        m_itemList->SetWStringListValue(texts, true);
        return;
    }
    if (code == static_cast<int>(LVN_ITEMCHANGED) || code == static_cast<int>(NM_DBLCLK)) {
        if (m_selItems) {
            KAM_Array<int> selected;
            for (int r = 0; r < GetItemCount(); ++r)
                if (GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) selected.Append(static_cast<int>(GetItemData(r)));
            m_selItems->SetIntListValue(selected, !m_refreshing);
        }
        if (code == static_cast<int>(NM_DBLCLK) && m_itemDblClick && m_itemDblClick->GetAttributes().m_enabled)
            m_itemDblClick->ToggleBoolValue(true);
    }
}

void KAM_ListCtrl::ApplyParameterUI() {
    KAM_ValueParameterUI_ptr items;
    items = m_itemList;
    if (!items) return;
    SetEnabled(items->GetAttributes().m_enabled);
    SetVisible(items->GetAttributes().m_visible);
}

void KAM_ListCtrl::SetVisible(bool visible) {
    if (GetSafeHwnd()) (void)ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

BOOL KAM_ListCtrl::PreTranslateMessage(MSG* msg) {
    if (msg && GetSafeHwnd() && (msg->hwnd == GetSafeHwnd() || ::IsChild(GetSafeHwnd(), msg->hwnd))) {
        CWnd* dialog = m_owner;
        auto notify = [&](int code, UINT_PTR id) {
            if (!dialog || !dialog->GetSafeHwnd()) return;
            NMHDR header{GetSafeHwnd(), id, static_cast<UINT>(code)};
            (void)dialog->SendMessage(WM_NOTIFY, static_cast<WPARAM>(m_controlId), reinterpret_cast<LPARAM>(&header));
        };
        if (msg->message == WM_KEYUP && msg->wParam == VK_DELETE && GetFocus() == this) {
            notify(kDeleteKey, static_cast<UINT_PTR>(m_controlId));
        } else if (msg->message == WM_CHAR) {
            if (msg->wParam == kSelectAllCharacter) {
                (void)SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
                return TRUE;
            }
            notify(static_cast<int>(WM_CHAR), static_cast<UINT_PTR>(msg->wParam));
        }
    }
    return CListCtrl::PreTranslateMessage(msg);
}

void KAM_ListCtrl::OnPaint() {
    const bool enabled = IsWindowEnabled() != FALSE;
    (void)CListCtrl::SetBkColor(GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    (void)CListCtrl::SetTextColor(GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    (void)SetTextBkColor(CLR_NONE);
}

LRESULT KAM_ListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: return TRUE;  // the paint covers everything: no flicker
        case WM_PAINT: OnPaint(); break;
        case WM_SIZE: {
            const LRESULT answer = CListCtrl::WindowProc(message, wParam, lParam);
            OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            return answer;
        }
        case WM_ENABLE: {
            const LRESULT answer = CListCtrl::WindowProc(message, wParam, lParam);
            OnEnable(static_cast<BOOL>(wParam));
            return answer;
        }
        default: break;
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}

void KAM_ListCtrl::OnSize(UINT, int, int) {
    GetClientRect(&m_paintRect);
    if ((GetStyle() & LVS_TYPEMASK) == LVS_REPORT && !(GetStyle() & LVS_NOCOLUMNHEADER))
        if (CHeaderCtrl* header = GetHeaderCtrl()) m_paintRect.top += header->GetHeight();
}

void KAM_ListCtrl::OnEnable(BOOL enable) {
    if (enable) {
        (void)SetFocus();
        (void)SetItemState(-1, 0, LVIS_CUT);
        return;
    }
    (void)SetItemState(-1, LVIS_CUT, LVIS_CUT);
    for (int r = 0; r < GetItemCount(); ++r)
        if (GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) (void)SetItemState(r, 0, LVIS_SELECTED);
}

BOOL KAM_ListCtrl::OnColumnClick(NMHDR*, LRESULT*) {
    Sort();
    return FALSE;
}

BOOL KAM_ListCtrl::OnDblClk(NMHDR* record, LRESULT*) {
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(record);
    if (activate && activate->iItem >= 0 && (GetStyle() & LVS_EDITLABELS)) (void)EditLabel(activate->iItem);
    return FALSE;  // the dialog hears it too
}
