// Module states, their thread-local stack, dialog templates and window maps.
#include "platform/mfc/afx_module_state.h"

#include <algorithm>
#include <mutex>

#include "platform/mfc/afx_win_app.h"
#include "platform/mfc/afx_wnd.h"
#include "platform/windows/gdi/win_resource_image.h"

namespace {

struct StateRegistry {
    std::mutex lock;
    std::vector<AFX_MODULE_STATE*> states;
    AfxLoadingCapture* open = nullptr;
    std::vector<AfxLoadingCapture*> captures;  // not yet forgotten
    uintptr_t next_instance = 0x10000;
};
StateRegistry& Registry() {
    static StateRegistry registry;
    return registry;
}

std::vector<AFX_MODULE_STATE*>& Stack() {
    thread_local std::vector<AFX_MODULE_STATE*> stack;
    return stack;
}

int Round(int value, int numerator, int denominator) {
    const long long n = static_cast<long long>(value) * numerator;
    return static_cast<int>(n >= 0 ? (n + denominator / 2) / denominator : -((-n + denominator / 2) / denominator));
}

}  // namespace

int AfxDialogUnitsToPixelsX(int x) { return Round(x, kDialogBaseUnitX, 4); }
int AfxDialogUnitsToPixelsY(int y) { return Round(y, kDialogBaseUnitY, 8); }

AFX_MODULE_STATE::AFX_MODULE_STATE(const wchar_t* name) : m_strModuleName(name ? name : L"") {
    StateRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    m_hCurrentInstanceHandle = reinterpret_cast<HINSTANCE>(r.next_instance);
    r.next_instance += 0x10000;
    m_hCurrentResourceHandle = m_hCurrentInstanceHandle;
    r.states.push_back(this);
    if (r.open) r.open->states.push_back(this);
}

AFX_MODULE_STATE::~AFX_MODULE_STATE() {
    m_temporary.clear();
    // Permanent CWnds outliving their module would dispatch into unloaded code: detach them.
    const std::map<HWND, CWnd*> left = m_permanent;
    for (const auto& [window, wnd] : left) (void)wnd->Detach();
    WinForgetImageResources(m_hCurrentInstanceHandle);
    if (m_pCurrentWinApp) m_pCurrentWinApp->m_pModuleState = nullptr;
    StateRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.states.erase(std::remove(r.states.begin(), r.states.end(), this), r.states.end());
    for (AfxLoadingCapture* c : r.captures)
        c->states.erase(std::remove(c->states.begin(), c->states.end(), this), c->states.end());
}

bool AFX_MODULE_STATE::RegisterDialogTemplate(UINT id, const wchar_t* caption, DWORD style, int x, int y, int cx,
                                              int cy, const wchar_t* font, int pointSize, DWORD exStyle) {
    if (m_templates.count(id) || cx < 0 || cy < 0) return false;
    KAM_DialogTemplate& t = m_templates[id];
    t.id = id;
    t.caption = caption ? caption : L"";
    t.style = style;
    t.ex_style = exStyle;
    t.x = x, t.y = y, t.cx = cx, t.cy = cy;
    t.font = font ? font : L"";
    t.point_size = pointSize;
    return true;
}

bool AFX_MODULE_STATE::AddDialogItem(UINT templateId, const wchar_t* className, const wchar_t* text, UINT id,
                                     DWORD style, int x, int y, int cx, int cy, DWORD exStyle) {
    const auto it = m_templates.find(templateId);
    if (it == m_templates.end() || !className || !*className || cx < 0 || cy < 0) return false;
    std::vector<KAM_DialogItemTemplate>& items = it->second.items;
    if (id != kDialogStaticId &&
        std::any_of(items.begin(), items.end(), [&](const KAM_DialogItemTemplate& i) { return i.id == id; }))
        return false;
    items.push_back(KAM_DialogItemTemplate{className, text ? text : L"", id, style, exStyle, x, y, cx, cy});
    return true;
}

const KAM_DialogTemplate* AFX_MODULE_STATE::FindDialogTemplate(UINT id) const {
    const auto it = m_templates.find(id);
    return it == m_templates.end() ? nullptr : &it->second;
}

bool AFX_MODULE_STATE::RegisterBitmap(UINT id, int width, int height, const COLORREF* pixels) {
    return WinRegisterImageResource(m_hCurrentInstanceHandle, id, IMAGE_BITMAP, width, height, pixels);
}

bool AFX_MODULE_STATE::RegisterIcon(UINT id, int width, int height) {
    return WinRegisterImageResource(m_hCurrentInstanceHandle, id, IMAGE_ICON, width, height, nullptr);
}

CWnd* AFX_MODULE_STATE::LookupPermanent(HWND window) const {
    const auto it = m_permanent.find(window);
    return it == m_permanent.end() ? nullptr : it->second;
}

void AFX_MODULE_STATE::SetPermanent(HWND window, CWnd* wnd) {
    m_temporary.erase(window);
    m_permanent[window] = wnd;
}

void AFX_MODULE_STATE::RemovePermanent(HWND window) { m_permanent.erase(window); }

CWnd* AFX_MODULE_STATE::Temporary(HWND window) {
    std::unique_ptr<CWnd>& t = m_temporary[window];
    if (!t) {
        t = std::make_unique<CWnd>();
        t->m_hWnd = window;  // not attached: the record keeps its own object, or none
    }
    return t.get();
}

void AFX_MODULE_STATE::DeleteTempMap() {
    for (auto it = m_temporary.begin(); it != m_temporary.end();) {
        if (IsWindow(it->first)) {
            ++it;
        } else {
            it->second->m_hWnd = nullptr;
            it = m_temporary.erase(it);
        }
    }
}

AFX_MODULE_STATE* AfxGetProcessModuleState() {
    static AFX_MODULE_STATE process(L"");
    return &process;
}

AFX_MODULE_STATE* AfxGetModuleState() {
    const std::vector<AFX_MODULE_STATE*>& s = Stack();
    return s.empty() ? AfxGetProcessModuleState() : s.back();
}

void AfxPushModuleState(AFX_MODULE_STATE* state) { Stack().push_back(state ? state : AfxGetProcessModuleState()); }

void AfxPopModuleState() {
    if (!Stack().empty()) Stack().pop_back();
}

HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }

void AfxOpenLoadingCapture(AfxLoadingCapture* capture) {
    StateRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.open = capture;
    if (capture && std::find(r.captures.begin(), r.captures.end(), capture) == r.captures.end())
        r.captures.push_back(capture);
}

void AfxForgetLoadingCapture(AfxLoadingCapture* capture) {
    StateRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.open == capture) r.open = nullptr;
    r.captures.erase(std::remove(r.captures.begin(), r.captures.end(), capture), r.captures.end());
}

std::vector<AFX_MODULE_STATE*> AfxAllModuleStates() {
    (void)AfxGetProcessModuleState();
    StateRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.states;
}

// The application objects' side of the capture (afx_win_app.cpp).
void AfxCaptureApp(CWinApp* app, bool add) {
    StateRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (add) {
        if (r.open) r.open->apps.push_back(app);
        return;
    }
    for (AfxLoadingCapture* c : r.captures)
        c->apps.erase(std::remove(c->apps.begin(), c->apps.end(), app), c->apps.end());
}

bool AfxCapturing() {
    StateRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.open != nullptr;
}
