// CSliderCtrl, CSpinButtonCtrl, CProgressCtrl and CToolTipCtrl: class-library wrappers over the
// range controls and the tooltip.
#pragma once

#include "platform/mfc/afx_wnd.h"
#include "platform/windows/user/win_controls.h"

class KAM_PLATFORM_API CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)

public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void GetRange(int& minimum, int& maximum) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int position);  // clamped into the range; silent
    int GetPos() const;
    int SetPageSize(int size);
    int SetLineSize(int size);
    // TBM_SETBUDDY: left (or top) when left is TRUE; the previous buddy of that side.
    CWnd* SetBuddy(CWnd* buddy, BOOL left = TRUE);
    CWnd* GetBuddy(BOOL left = TRUE) const;
};

class KAM_PLATFORM_API CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)

public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos32(int position);  // the previous position
    int GetPos32() const;
    CWnd* SetBuddy(CWnd* buddy);  // the previous buddy
    CWnd* GetBuddy() const;
};

class KAM_PLATFORM_API CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)

public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int position);  // the previous position
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
};

class KAM_PLATFORM_API CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)

public:
    using CWnd::Create;
    // A top-level tooltip owned by parent.
    BOOL Create(CWnd* parent, DWORD style = 0);
    // A tool for the whole window (id 0: TTF_IDISHWND), or for rect in it under id. A second tool of
    // one window and id replaces the first.
    BOOL AddTool(CWnd* window, LPCWSTR text, const RECT* rect = nullptr, UINT_PTR id = 0);
    void DelTool(CWnd* window, UINT_PTR id = 0);
    void UpdateTipText(LPCWSTR text, CWnd* window, UINT_PTR id = 0);
    void GetText(CString& text, CWnd* window, UINT_PTR id = 0) const;
    int GetToolCount() const;
    void RelayEvent(MSG* msg);
    void Activate(BOOL activate);

private:
    HWND m_owner = nullptr;  // what whole-window tools are filed under
};
