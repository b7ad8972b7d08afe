// AFX_MODULE_STATE: what the class library keeps per module (the host and each plug-in): its
// instance handle (which names its resources), its application object, its map of windows to CWnds,
// its runtime classes and its dialog templates. AFX_MANAGE_STATE pushes a module's state on a
// thread-local stack for the rest of the scope; the top of the stack (else the process's own state)
// is what resource loading, AfxGetApp and CWnd::FromHandle read. Dispatch to a window pushes the
// state of the module that made its CWnd.
//
// Dialog templates are registered control by control, in dialog units; see KAM_DialogTemplate.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/gdi/win_gdi.h"
#include "platform/windows/user/win_user_types.h"

class CWinApp;
class CWnd;
struct CRuntimeClass;

// One control of a dialog template, in dialog units.
struct KAM_DialogItemTemplate {
    std::wstring class_name;
    std::wstring text;
    UINT id = 0;
    DWORD style = 0;
    DWORD ex_style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

// A dialog template: caption, styles, rectangle in dialog units, font, controls in tab order.
struct KAM_DialogTemplate {
    UINT id = 0;
    std::wstring caption;
    DWORD style = 0;
    DWORD ex_style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::wstring font;
    int point_size = 8;
    std::vector<KAM_DialogItemTemplate> items;
};

// Dialog units to pixels on fixed base units (6 by 13 pixels, whatever the font), so that layouts
// are the same on every machine: x * 6 / 4 and y * 13 / 8, rounded half away from zero.
constexpr int kDialogBaseUnitX = 6;
constexpr int kDialogBaseUnitY = 13;
KAM_PLATFORM_API int AfxDialogUnitsToPixelsX(int x);
KAM_PLATFORM_API int AfxDialogUnitsToPixelsY(int y);
// The id many static controls share, never checked for repeats.
constexpr UINT kDialogStaticId = 0xFFFF;

struct KAM_PLATFORM_API AFX_MODULE_STATE {
    // name: the module's file name, for diagnostics.
    explicit AFX_MODULE_STATE(const wchar_t* name);
    AFX_MODULE_STATE(const AFX_MODULE_STATE&) = delete;
    AFX_MODULE_STATE& operator=(const AFX_MODULE_STATE&) = delete;
    // Forgets its resources, drops its temporary CWnds and detaches its permanent ones.
    ~AFX_MODULE_STATE();

    HINSTANCE m_hCurrentInstanceHandle;  // unique per state: images are registered under it
    HINSTANCE m_hCurrentResourceHandle;
    CWinApp* m_pCurrentWinApp = nullptr;
    std::wstring m_strModuleName;
    CRuntimeClass* m_pClassList = nullptr;  // AfxClassInit's list, newest first

    // Templates. RegisterDialogTemplate refuses (false) an id registered already; AddDialogItem
    // refuses an unregistered template and a control id the template holds already (kDialogStaticId
    // aside). Both leave the table as it was when they refuse.
    bool RegisterDialogTemplate(UINT id, const wchar_t* caption, DWORD style, int x, int y, int cx, int cy,
                                const wchar_t* font = L"MS Shell Dlg", int pointSize = 8, DWORD exStyle = 0);
    bool AddDialogItem(UINT templateId, const wchar_t* className, const wchar_t* text, UINT id, DWORD style, int x,
                       int y, int cx, int cy, DWORD exStyle = 0);
    // Null for an id this module has not registered.
    const KAM_DialogTemplate* FindDialogTemplate(UINT id) const;
    // Bitmaps (pixels 0x00RRGGBB row by row, null for grey) and icons, by id, under this module's
    // instance handle (LoadImageW, LoadBitmapW, LoadIconW). False for a size <= 0.
    bool RegisterBitmap(UINT id, int width, int height, const COLORREF* pixels = nullptr);
    bool RegisterIcon(UINT id, int width, int height);

    // The window map: permanent CWnds attached by this module, and temporaries made by FromHandle
    // for windows this module has no CWnd of.
    CWnd* LookupPermanent(HWND window) const;
    void SetPermanent(HWND window, CWnd* wnd);
    void RemovePermanent(HWND window);
    CWnd* Temporary(HWND window);
    // Drops temporaries of windows that are gone (the host calls it after each idle step).
    void DeleteTempMap();
    int PermanentCount() const { return static_cast<int>(m_permanent.size()); }

private:
    std::map<UINT, KAM_DialogTemplate> m_templates;
    std::map<HWND, CWnd*> m_permanent;
    std::map<HWND, std::unique_ptr<CWnd>> m_temporary;
};

// The top of the calling thread's stack, else the process's own state.
KAM_PLATFORM_API AFX_MODULE_STATE* AfxGetModuleState();
KAM_PLATFORM_API AFX_MODULE_STATE* AfxGetProcessModuleState();
KAM_PLATFORM_API void AfxPushModuleState(AFX_MODULE_STATE* state);  // null pushes the process's state
KAM_PLATFORM_API void AfxPopModuleState();
KAM_PLATFORM_API HINSTANCE AfxGetInstanceHandle();
KAM_PLATFORM_API HINSTANCE AfxGetResourceHandle();

// Pushes a state for its lifetime.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) { AfxPushModuleState(state); }
    ~AFX_MAINTAIN_STATE2() { AfxPopModuleState(); }
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;
};
#define AFX_MANAGE_STATE(state) AFX_MAINTAIN_STATE2 _kam_afx_state_guard(state)

// Host side: what a library's static construction made while a capture is open (its module state
// and its application object), for the host to bind and to run InitInstance in that state.
struct AfxLoadingCapture {
    std::vector<AFX_MODULE_STATE*> states;
    std::vector<CWinApp*> apps;
};
// Null closes the capture. A state or application destroyed while still listed leaves the capture.
KAM_PLATFORM_API void AfxOpenLoadingCapture(AfxLoadingCapture* capture);
KAM_PLATFORM_API void AfxForgetLoadingCapture(AfxLoadingCapture* capture);
// The states alive, in construction order (the process's own first).
KAM_PLATFORM_API std::vector<AFX_MODULE_STATE*> AfxAllModuleStates();
