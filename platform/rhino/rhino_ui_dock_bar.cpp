// Dock bars, their client dialogs and the manager that owns both.
#include "platform/rhino/rhino_ui_dock_bar.h"

#include <algorithm>

#include "platform/mfc/afx_win_app.h"

KAM_IMPLEMENT_PLATFORM_DYNAMIC(CRhinoUiDockBarDialog, CDialog)
KAM_IMPLEMENT_PLATFORM_DYNAMIC(CRhinoUiDockBar, CWnd)

namespace {

// A bar's size before its client gives it one (an empty client takes it).
constexpr int kEmptyBarWidth = 200, kEmptyBarHeight = 300;

std::vector<CRhinoUiDockBar*>& BarList() {
    static std::vector<CRhinoUiDockBar*> bars;
    return bars;
}

CRhinoUiDockBar*& BarBeingCreated() {
    static CRhinoUiDockBar* bar = nullptr;
    return bar;
}

void Destroy(CRhinoUiDockBar* bar) {
    if (CWnd* client = bar->ClientWnd()) {
        if (client->m_hWnd) (void)client->DestroyWindow();
        delete client;
    }
    if (bar->m_hWnd) (void)bar->DestroyWindow();
    delete bar;
}

}  // namespace

bool CRhinoUiDialogItemResizer::Add(HWND control, int flags) {
    if (!m_dialog || !control || flags < 0 || flags > anchor_all || ::GetParent(control) != m_dialog) return false;
    for (const Item& i : m_items)
        if (i.window == control) return false;
    RECT d{}, c{};
    (void)::GetWindowRect(m_dialog, &d);
    (void)::GetWindowRect(control, &c);
    Item item{control,
              flags,
              {c.left - d.left, c.top - d.top, d.right - c.right, d.bottom - c.bottom},
              c.right - c.left,
              c.bottom - c.top};
    m_items.push_back(item);
    return true;
}

void CRhinoUiDialogItemResizer::Resize(int width, int height) {
    std::erase_if(m_items, [](const Item& i) { return !::IsWindow(i.window); });
    for (const Item& i : m_items) {
        int x = i.margins.left, w = i.width;
        if ((i.flags & anchor_left) && (i.flags & anchor_right))
            w = std::max(0, width - i.margins.left - i.margins.right);
        else if (i.flags & anchor_right)
            x = width - i.margins.right - i.width;
        int y = i.margins.top, h = i.height;
        if ((i.flags & anchor_top) && (i.flags & anchor_bottom))
            h = std::max(0, height - i.margins.top - i.margins.bottom);
        else if (i.flags & anchor_bottom)
            y = height - i.margins.bottom - i.height;
        (void)::MoveWindow(i.window, x, y, w, h, TRUE);
    }
}

bool CRhinoUiDockBarDialog::CreateInBar(UINT templateId, CWnd* bar) {
    if (!bar || !bar->m_hWnd || m_hWnd) return false;
    m_initResult = TRUE;
    if (templateId == 0) {
        RECT r{};
        bar->GetClientRect(&r);
        if (!CreateEx(0, kAfxDialogClass, L"", WS_CHILD, 0, 0, r.right - r.left, r.bottom - r.top, bar->m_hWnd,
                      nullptr))
            return false;
        m_Resize.SetDialog(m_hWnd);
        m_initResult = SendMessage(WM_INITDIALOG, 0, 0);
    } else if (!CreateAsChild(templateId, bar)) {
        return false;
    }
    if (!m_hWnd) return false;
    if (!m_initResult) {
        (void)DestroyWindow();
        return false;
    }
    return true;
}

LRESULT CRhinoUiDockBarDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The resizer measures from the dialog, which exists from here on.
        m_Resize.SetDialog(m_hWnd);
        m_initResult = CDialog::WindowProc(message, wParam, lParam);
        return m_initResult;
    }
    const LRESULT r = CDialog::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE) m_Resize.Resize(LOWORD(lParam), HIWORD(lParam));
    return r;
}

LRESULT CRhinoUiDockBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
    // The client fills the bar.
    if (message == WM_SIZE && m_client && m_client->m_hWnd)
        m_client->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    return r;
}

CRhinoUiDockBarManager& RhinoUiDockBarManager() {
    static CRhinoUiDockBarManager manager;
    return manager;
}

const std::vector<CRhinoUiDockBar*>& CRhinoUiDockBarManager::Bars() { return BarList(); }

CRhinoUiDockBar* CRhinoUiDockBarManager::Find(const ON_UUID& barId) {
    for (CRhinoUiDockBar* b : BarList())
        if (b->BarId() == barId) return b;
    return nullptr;
}

CRhinoUiDockBar* CRhinoUiDockBarManager::CreateRhinoDockBar(CRuntimeClass* barClass, const ON_UUID& plugin,
                                                            bool visible, UINT initialDockSide, DWORD allowedSides,
                                                            const POINT*, DWORD style) {
    if (!barClass || !barClass->IsDerivedFrom(RUNTIME_CLASS(CRhinoUiDockBar)) || BarBeingCreated()) return nullptr;
    CObject* made = barClass->CreateObject();
    if (!made) return nullptr;
    auto* bar = static_cast<CRhinoUiDockBar*>(made);
    const ON_UUID id = bar->BarId();
    if (id == ON_nil_uuid || Find(id)) {
        delete bar;
        return nullptr;
    }
    const wchar_t* name = bar->BarName();
    if (!bar->CreateEx(0, nullptr, name ? name : L"", WS_POPUP, 0, 0, kEmptyBarWidth, kEmptyBarHeight,
                       AfxGetHostMainWindow(), nullptr)) {
        delete bar;
        return nullptr;
    }
    bar->m_plugin = plugin;
    bar->m_dock_side = initialDockSide;
    bar->m_allowed = allowedSides;
    bar->m_style = style;
    BarList().push_back(bar);
    BarBeingCreated() = bar;
    const bool created = bar->CreateClient();
    BarBeingCreated() = nullptr;
    if (!created && bar->m_client) {
        // A client made by a CreateClient that then failed is not kept.
        if (bar->m_client->m_hWnd) (void)bar->m_client->DestroyWindow();
        delete bar->m_client;
        bar->m_client = nullptr;
    }
    if (bar->m_client) {
        RECT r{};
        bar->m_client->GetClientRect(&r);
        bar->MoveWindow(0, 0, r.right - r.left, r.bottom - r.top, TRUE);
    }
    if (visible) (void)ShowDockBar(id, true, false);
    return bar;
}

CRhinoUiDockBarDialog* CRhinoUiDockBarManager::CreateDockBarClientDialog(UINT templateId, CRuntimeClass* dialogClass,
                                                                         AFX_MODULE_STATE* state) {
    CRhinoUiDockBar* bar = BarBeingCreated();
    if (!bar || bar->m_client || !dialogClass || !dialogClass->IsDerivedFrom(RUNTIME_CLASS(CRhinoUiDockBarDialog)))
        return nullptr;
    AFX_MANAGE_STATE(state);
    CObject* made = dialogClass->CreateObject();
    if (!made) return nullptr;
    auto* dialog = static_cast<CRhinoUiDockBarDialog*>(made);
    if (!dialog->CreateInBar(templateId, bar)) {
        delete dialog;
        return nullptr;
    }
    bar->m_client = dialog;
    return dialog;
}

bool CRhinoUiDockBarManager::ShowDockBar(const ON_UUID& barId, bool show, bool) {
    CRhinoUiDockBar* bar = Find(barId);
    if (!bar) return false;
    if ((bar->IsWindowVisible() != FALSE) == show) return true;
    CWnd* client = bar->m_client;
    if (show) {
        (void)bar->ShowWindow(SW_SHOW);
        bar->Refresh(true);
        if (client && client->m_hWnd) (void)client->ShowWindow(SW_SHOW);
    } else {
        if (client && client->m_hWnd) (void)client->ShowWindow(SW_HIDE);
        (void)bar->ShowWindow(SW_HIDE);
        bar->Refresh(false);
    }
    return true;
}

bool CRhinoUiDockBarManager::IsDockBarVisible(const ON_UUID& barId) const {
    const CRhinoUiDockBar* bar = Find(barId);
    return bar && bar->IsWindowVisible();
}

void RhinoDestroyPlugInDockBars(const ON_UUID& plugin) {
    std::vector<CRhinoUiDockBar*>& bars = BarList();
    for (size_t i = bars.size(); i-- > 0;) {
        if (!(bars[i]->PlugInId() == plugin)) continue;
        CRhinoUiDockBar* bar = bars[i];
        bars.erase(bars.begin() + static_cast<std::ptrdiff_t>(i));
        Destroy(bar);
    }
}

void RhinoDestroyAllDockBars() {
    std::vector<CRhinoUiDockBar*>& bars = BarList();
    while (!bars.empty()) {
        CRhinoUiDockBar* bar = bars.back();
        bars.pop_back();
        Destroy(bar);
    }
}
