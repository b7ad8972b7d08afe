// The standard controls of the Win32 stand-in: class names, styles, messages, notification codes and
// records of static, button, edit, combo box, trackbar, up-down, progress, list view, header and
// tooltip. Every notification reaches the parent synchronously, before the call that caused it
// returns. What a person does to a control is in win_user_input.h.
#pragma once

#include "platform/windows/user/win_user_types.h"

constexpr const wchar_t* WC_BUTTONW = L"Button";
constexpr const wchar_t* WC_STATICW = L"Static";
constexpr const wchar_t* WC_EDITW = L"Edit";
constexpr const wchar_t* WC_COMBOBOXW = L"ComboBox";
constexpr const wchar_t* TRACKBAR_CLASSW = L"msctls_trackbar32";
constexpr const wchar_t* UPDOWN_CLASSW = L"msctls_updown32";
constexpr const wchar_t* PROGRESS_CLASSW = L"msctls_progress32";
constexpr const wchar_t* WC_LISTVIEWW = L"SysListView32";
constexpr const wchar_t* WC_HEADERW = L"SysHeader32";
constexpr const wchar_t* TOOLTIPS_CLASSW = L"tooltips_class32";

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;

// Static
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_BLACKFRAME = 0x0007;
constexpr DWORD SS_OWNERDRAW = 0x000D;
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_ETCHEDHORZ = 0x0010;
constexpr DWORD SS_ETCHEDVERT = 0x0011;
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_CENTERIMAGE = 0x0200;
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;  // answers the previous image of that kind
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr UINT STN_CLICKED = 0;

// Owner drawing: an SS_OWNERDRAW static sends its parent WM_DRAWITEM (wParam its id) when it paints:
// at the idle step after InvalidateRect (its creation invalidates it), or at UpdateWindow.
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT ODT_STATIC = 5;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    void* hDC;  // an HDC of GetDC for the control, released after the send
    RECT rcItem;
    UINT_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// Button
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD BS_ICON = 0x0040;
constexpr DWORD BS_BITMAP = 0x0080;
constexpr DWORD BS_PUSHLIKE = 0x1000;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;  // silent
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;  // answers the previous image of that kind
// Notification codes no stand-in control sends; a dialog that hears them passes them over.
constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);
constexpr UINT BCN_HOTITEMCHANGE = static_cast<UINT>(-1249);
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WPARAM BST_INDETERMINATE = 2;
constexpr UINT BN_CLICKED = 0;

// Checks the button of id `check` among first..last of the dialog's direct children and unchecks the
// others, silently. FALSE when no button of that range is a child.
KAM_PLATFORM_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
KAM_PLATFORM_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
KAM_PLATFORM_API UINT IsDlgButtonChecked(HWND dialog, int id);

// Edit
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr UINT EM_GETSEL = 0x00B0;  // answers MAKELRESULT(start, end); fills the DWORDs given
constexpr UINT EM_SETSEL = 0x00B1;  // start -1 removes the selection; end -1 is the end of the text
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_SETLIMITTEXT = 0x00C5;  // 0 restores kEditDefaultLimit
constexpr UINT EM_LIMITTEXT = EM_SETLIMITTEXT;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_MAXTEXT = 0x0501;
// An edit's text is at most this long unless EM_SETLIMITTEXT says otherwise; typed characters past it
// are refused with EN_MAXTEXT, and text set is cut to it.
constexpr int kEditDefaultLimit = 30000;

// Combo box
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_SORT = 0x0100;
constexpr UINT CB_ADDSTRING = 0x0143;  // answers the index (sorted place with CBS_SORT)
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;    // case-insensitive prefix, after wParam, wrapping
constexpr UINT CB_SELECTSTRING = 0x014D;  // as CB_FINDSTRING, then selects it, silently
constexpr UINT CB_SETCURSEL = 0x014E;     // silent; CB_ERR (and no selection) outside the items
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr LRESULT CB_ERR = -1;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_SELENDOK = 9;

// Trackbar
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;    // clamped to the range, silent
constexpr UINT TBM_SETRANGE = WM_USER + 6;  // MAKELPARAM(min, max); the position is clamped into it
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_SETBUDDY = WM_USER + 32;  // wParam TRUE left (or top), FALSE right; answers the previous
constexpr UINT TBM_GETBUDDY = WM_USER + 33;
constexpr UINT TB_LINEUP = 0;
constexpr UINT TB_LINEDOWN = 1;
constexpr UINT TB_PAGEUP = 2;
constexpr UINT TB_PAGEDOWN = 3;
constexpr UINT TB_THUMBPOSITION = 4;
constexpr UINT TB_THUMBTRACK = 5;
constexpr UINT TB_TOP = 6;
constexpr UINT TB_BOTTOM = 7;
constexpr UINT TB_ENDTRACK = 8;

// Up-down
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;  // answers the previous buddy
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;  // wParam min, lParam max
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;  // wParam int* min, lParam int* max
constexpr UINT UDM_SETPOS32 = WM_USER + 113;    // clamped; answers the previous position
constexpr UINT UDM_GETPOS32 = WM_USER + 114;
constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_ENDSCROLL = 8;
struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};

// Progress
constexpr DWORD PBS_SMOOTH = 0x01;
constexpr UINT PBM_SETRANGE = WM_USER + 1;  // MAKELPARAM(min, max); answers the previous
constexpr UINT PBM_SETPOS = WM_USER + 2;    // clamped; answers the previous position
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;  // wParam TRUE low, FALSE high
constexpr UINT PBM_GETPOS = WM_USER + 8;

// Tooltip
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;  // a second tool of one (window, id) replaces the first
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_GETTEXTW = WM_USER + 56;  // lParam TOOLINFOW* whose lpszText receives the text
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;
// A tool's text is cut to this many characters when read through TTM_GETTEXTW (Windows' limit).
constexpr int kToolTipTextLimit = 80;
struct TOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText;
    LPARAM lParam;
    void* lpReserved;
};
