// CStatic, CButton, CEdit and CComboBox: thin class-library wrappers over the standard controls.
// Each Create makes the control as a child of parent (WS_CHILD is added) with the given id.
#pragma once

#include "platform/mfc/afx_wnd.h"
#include "platform/windows/user/win_controls.h"

class KAM_PLATFORM_API CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)

public:
    using CWnd::Create;
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    // STM_SETIMAGE / STM_SETICON: the previous image or icon.
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    // An SS_OWNERDRAW static's painting, reflected from its parent's WM_DRAWITEM; the base draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class KAM_PLATFORM_API CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)

public:
    using CWnd::Create;
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);  // silent, as BM_SETCHECK is
    UINT GetState() const;
    UINT GetButtonStyle() const;
    // BM_SETIMAGE: the previous image of that kind.
    HBITMAP SetBitmap(HBITMAP bitmap);
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
};

class KAM_PLATFORM_API CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)

public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void GetSel(int& start, int& end) const;
    DWORD GetSel() const;  // start in the low word, end in the high word
    void SetSel(int start, int end, BOOL no_scroll = FALSE);
    void ReplaceSel(LPCWSTR text, BOOL can_undo = FALSE);
    void SetLimitText(UINT limit);
    UINT GetLimitText() const;
};

class KAM_PLATFORM_API CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)

public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCWSTR text);  // the index it got (sorted with CBS_SORT); CB_ERR on failure
    int InsertString(int index, LPCWSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);  // silent, as CB_SETCURSEL is
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    // The first item after `after` (-1: from the start) whose text starts with prefix, without regard
    // to case; SelectString selects it too. CB_ERR when none does.
    int FindString(int after, LPCWSTR prefix) const;
    int FindStringExact(int after, LPCWSTR text) const;
    int SelectString(int after, LPCWSTR prefix);
    int GetLBTextLen(int index) const;
    void GetLBText(int index, CString& text) const;
};
