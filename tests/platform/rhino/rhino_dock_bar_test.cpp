// Dock bars: created hidden with their client made once in the owner's module state, the show
// notification and the client's WM_SHOWWINDOW on each show and hide, destruction client first; the
// refusals; the item resizer keeping anchored controls against the client's sides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rhino/rhino_ui_dock_bar.h"

namespace {

constexpr UINT kClientTemplate = 3010, kMissingTemplate = 3999;
constexpr int kFill = 3114, kCorner = 3115, kFixed = 3116;

std::vector<std::string> g_log;
UINT g_template = kClientTemplate;
AFX_MODULE_STATE* g_state = nullptr;
const char* g_bar_id = "5b0f5a5e-7f22-4c1e-9d1c-2f0d3c6a1b01";
const char* g_plugin_id = "0c1d2e3f-4a5b-4c6d-8e7f-901234567890";

ON_UUID Uuid(const char* text) {
    ON_UUID id = ON_nil_uuid;
    EXPECT_TRUE(ON_UuidFromString(text, id));
    return id;
}

class TestClient : public CRhinoUiDockBarDialog {
    DECLARE_DYNCREATE(TestClient)
public:
    ~TestClient() override { g_log.push_back("client deleted"); }
    BOOL OnInitDialog() override {
        g_log.push_back(AfxGetModuleState() == g_state ? "init in owner state" : "init in another state");
        return CRhinoUiDockBarDialog::OnInitDialog();
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SHOWWINDOW) g_log.push_back(wParam ? "client shown" : "client hidden");
        if (message == WM_DESTROY) g_log.push_back("client window destroyed");
        return CRhinoUiDockBarDialog::WindowProc(message, wParam, lParam);
    }
};
KAM_IMPLEMENT_PLATFORM_DYNCREATE(TestClient, CRhinoUiDockBarDialog)

class TestBar : public CRhinoUiDockBar {
    DECLARE_DYNCREATE(TestBar)
public:
    ~TestBar() override { g_log.push_back("bar deleted"); }
    ON_UUID BarId() const override { return m_id; }
    const wchar_t* BarName() const override { return L"Test Bar"; }
    bool CreateClient() override {
        g_log.push_back("create client");
        return RhinoUiDockBarManager().CreateDockBarClientDialog(g_template, RUNTIME_CLASS(TestClient), g_state) !=
               nullptr;
    }
    void Refresh(bool show) override { g_log.push_back(show ? "refresh true" : "refresh false"); }

private:
    const ON_UUID m_id = Uuid(g_bar_id);  // the id of its making
};
KAM_IMPLEMENT_PLATFORM_DYNCREATE(TestBar, CRhinoUiDockBar)

class DockBarFixture : public ::testing::Test {
protected:
    DockBarFixture() {
        EXPECT_TRUE(m_module.RegisterDialogTemplate(kClientTemplate, L"", WS_CHILD, 7, 7, 180, 200));
        EXPECT_TRUE(m_module.AddDialogItem(kClientTemplate, L"Static", L"", kFill, WS_VISIBLE, 4, 4, 172, 192));
        EXPECT_TRUE(m_module.AddDialogItem(kClientTemplate, L"Button", L"Go", kCorner, WS_VISIBLE, 140, 180, 36, 16));
        EXPECT_TRUE(m_module.AddDialogItem(kClientTemplate, L"Button", L"Stay", kFixed, WS_VISIBLE, 4, 4, 36, 16));
        g_state = &m_module;
        g_template = kClientTemplate;
        g_bar_id = "5b0f5a5e-7f22-4c1e-9d1c-2f0d3c6a1b01";
        g_log.clear();
    }
    ~DockBarFixture() override {
        RhinoDestroyAllDockBars();
        g_state = nullptr;
    }
    CRhinoUiDockBar* Make(bool visible = false) {
        return RhinoUiDockBarManager().CreateRhinoDockBar(RUNTIME_CLASS(TestBar), Uuid(g_plugin_id), visible,
                                                          AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_ANY, nullptr, 0x1434);
    }
    static RECT Rect(HWND w) {
        RECT r{};
        (void)::GetWindowRect(w, &r);
        return r;
    }

    AFX_MODULE_STATE m_module{L"dock bar owner"};
};

TEST_F(DockBarFixture, LifeCycleFromCreationToTheOwnersUnload) {
    CRhinoUiDockBarManager& manager = RhinoUiDockBarManager();
    const ON_UUID id = Uuid(g_bar_id);
    CRhinoUiDockBar* bar = Make();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->PlugInId(), Uuid(g_plugin_id));
    EXPECT_EQ(bar->InitialDockSide(), 0xE81Du);
    EXPECT_EQ(bar->AllowedSides(), 0xF000u);
    EXPECT_EQ(bar->BarStyle(), 0x1434u);
    ASSERT_NE(bar->ClientWnd(), nullptr);
    EXPECT_TRUE(bar->ClientWnd()->IsKindOf(RUNTIME_CLASS(TestClient)));
    EXPECT_EQ(::GetParent(bar->ClientWnd()->m_hWnd), bar->m_hWnd);
    // The bar takes its client's size.
    const RECT c = Rect(bar->ClientWnd()->m_hWnd), b = Rect(bar->m_hWnd);
    EXPECT_EQ(c.right - c.left, AfxDialogUnitsToPixelsX(180));
    EXPECT_EQ(b.right - b.left, c.right - c.left);
    EXPECT_EQ(b.bottom - b.top, AfxDialogUnitsToPixelsY(200));

    struct Step {
        const char* what;
        bool show;
        std::vector<std::string> log;
        bool visible;
    };
    const std::vector<Step> steps = {
        {"created", false, {"create client", "init in owner state"}, false},
        {"shown", true, {"refresh true", "client shown"}, true},
        {"shown again while shown", true, {}, true},
        {"hidden", false, {"client hidden", "refresh false"}, false},
        {"hidden while hidden", false, {}, false},
        {"shown once more", true, {"refresh true", "client shown"}, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (i > 0) {
            g_log.clear();
            EXPECT_TRUE(manager.ShowDockBar(id, s.show, i % 2 == 0)) << s.what;
        }
        EXPECT_EQ(g_log, s.log) << s.what;
        EXPECT_EQ(manager.IsDockBarVisible(id), s.visible) << s.what;
        EXPECT_EQ(bar->ClientWnd()->IsWindowVisible() != FALSE, s.visible) << s.what;
    }

    // Another owner's bars stay; the owner's go, client first.
    RhinoDestroyPlugInDockBars(Uuid("11111111-2222-4333-8444-555555555555"));
    EXPECT_EQ(CRhinoUiDockBarManager::Find(id), bar);
    g_log.clear();
    const HWND window = bar->m_hWnd;
    RhinoDestroyPlugInDockBars(Uuid(g_plugin_id));
    EXPECT_EQ(g_log, (std::vector<std::string>{"client window destroyed", "client deleted", "bar deleted"}));
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(CRhinoUiDockBarManager::Find(id), nullptr);
    EXPECT_FALSE(manager.ShowDockBar(id, true, false));
    EXPECT_FALSE(manager.IsDockBarVisible(id));
}

TEST_F(DockBarFixture, CreatedVisibleShowsAtOnce) {
    ASSERT_NE(Make(true), nullptr);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"create client", "init in owner state", "refresh true", "client shown"}));
    EXPECT_TRUE(RhinoUiDockBarManager().IsDockBarVisible(Uuid(g_bar_id)));
}

TEST_F(DockBarFixture, Refusals) {
    CRhinoUiDockBarManager& manager = RhinoUiDockBarManager();
    // A bar id never registered.
    EXPECT_FALSE(manager.ShowDockBar(Uuid("99999999-2222-4333-8444-555555555555"), true, false));
    EXPECT_FALSE(manager.IsDockBarVisible(Uuid("99999999-2222-4333-8444-555555555555")));
    // Outside CreateClient there is no bar to make a client for.
    EXPECT_EQ(manager.CreateDockBarClientDialog(kClientTemplate, RUNTIME_CLASS(TestClient), &m_module), nullptr);
    // A class that is not a bar, and one that cannot be made.
    const ON_UUID plugin = Uuid(g_plugin_id);
    EXPECT_EQ(
        manager.CreateRhinoDockBar(RUNTIME_CLASS(TestClient), plugin, false, AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_ANY),
        nullptr);
    EXPECT_EQ(manager.CreateRhinoDockBar(RUNTIME_CLASS(CRhinoUiDockBar), plugin, false, AFX_IDW_DOCKBAR_RIGHT,
                                         CBRS_ALIGN_ANY),
              nullptr);
    EXPECT_EQ(manager.CreateRhinoDockBar(nullptr, plugin, false, AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_ANY), nullptr);
    EXPECT_TRUE(CRhinoUiDockBarManager::Bars().empty());

    // A second bar with the first one's id is deleted, the first kept.
    CRhinoUiDockBar* first = Make();
    ASSERT_NE(first, nullptr);
    g_log.clear();
    EXPECT_EQ(Make(), nullptr);
    EXPECT_EQ(g_log, std::vector<std::string>{"bar deleted"});
    EXPECT_EQ(CRhinoUiDockBarManager::Bars(), std::vector<CRhinoUiDockBar*>{first});

    // A missing template: the bar is kept without a client, and shows.
    g_bar_id = "6b0f5a5e-7f22-4c1e-9d1c-2f0d3c6a1b02";
    g_template = kMissingTemplate;
    g_log.clear();
    CRhinoUiDockBar* empty = Make();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->ClientWnd(), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"create client", "client deleted"}));
    EXPECT_TRUE(manager.ShowDockBar(Uuid(g_bar_id), true, false));
    EXPECT_TRUE(manager.IsDockBarVisible(Uuid(g_bar_id)));

    // A template the owner's module registered is not found from another module's state.
    g_bar_id = "7b0f5a5e-7f22-4c1e-9d1c-2f0d3c6a1b03";
    g_template = kClientTemplate;
    AFX_MODULE_STATE other(L"other");
    g_state = &other;
    CRhinoUiDockBar* foreign = Make();
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(foreign->ClientWnd(), nullptr);
    RhinoDestroyAllDockBars();
}

TEST_F(DockBarFixture, WithoutTemplateTheClientFillsTheBar) {
    g_template = 0;
    CRhinoUiDockBar* bar = Make();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->ClientWnd(), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"create client", "init in owner state"}));
    const RECT c = Rect(bar->ClientWnd()->m_hWnd), b = Rect(bar->m_hWnd);
    EXPECT_EQ(c.right - c.left, b.right - b.left);
    EXPECT_EQ(c.bottom - c.top, b.bottom - b.top);
    EXPECT_EQ(::GetWindow(bar->ClientWnd()->m_hWnd, GW_CHILD), nullptr);
}

TEST_F(DockBarFixture, ResizerKeepsAnchoredControlsAgainstTheClientsSides) {
    CRhinoUiDockBar* bar = Make();
    ASSERT_NE(bar, nullptr);
    auto* client = static_cast<CRhinoUiDockBarDialog*>(bar->ClientWnd());
    const HWND dialog = client->m_hWnd;
    const HWND fill = ::GetDlgItem(dialog, kFill), corner = ::GetDlgItem(dialog, kCorner),
               fixed = ::GetDlgItem(dialog, kFixed);
    using R = CRhinoUiDialogItemResizer;
    EXPECT_TRUE(client->m_Resize.Add(fill, R::anchor_all));
    EXPECT_TRUE(client->m_Resize.Add(corner, R::anchor_right | R::anchor_bottom));
    EXPECT_TRUE(client->m_Resize.Add(fixed, R::anchor_left | R::anchor_top));
    // Twice, flags outside the four sides, a window that is not its child.
    EXPECT_FALSE(client->m_Resize.Add(fill, R::anchor_all));
    EXPECT_FALSE(client->m_Resize.Add(::GetDlgItem(dialog, kFixed), 16));
    EXPECT_FALSE(client->m_Resize.Add(bar->m_hWnd, R::anchor_all));
    EXPECT_EQ(client->m_Resize.Count(), 3);

    const auto relative = [&](HWND w) {
        const RECT d = Rect(dialog), r = Rect(w);
        return RECT{r.left - d.left, r.top - d.top, r.right - d.left, r.bottom - d.top};
    };
    const RECT fill0 = relative(fill), corner0 = relative(corner), fixed0 = relative(fixed);
    const RECT d0 = Rect(dialog);
    const int w0 = d0.right - d0.left, h0 = d0.bottom - d0.top;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{w0 + 60, h0 + 25}, {w0 - 30, h0 - 40}, {w0, h0}}) {
        bar->MoveWindow(0, 0, w, h, TRUE);  // WM_SIZE to the bar, which fits its client
        const RECT d = Rect(dialog);
        ASSERT_EQ(d.right - d.left, w);
        ASSERT_EQ(d.bottom - d.top, h);
        const RECT f = relative(fill), c = relative(corner), x = relative(fixed);
        EXPECT_EQ(f.left, fill0.left);
        EXPECT_EQ(f.top, fill0.top);
        EXPECT_EQ(w - f.right, w0 - fill0.right);
        EXPECT_EQ(h - f.bottom, h0 - fill0.bottom);
        EXPECT_EQ(w - c.right, w0 - corner0.right);
        EXPECT_EQ(h - c.bottom, h0 - corner0.bottom);
        EXPECT_EQ(c.right - c.left, corner0.right - corner0.left);
        EXPECT_EQ(c.bottom - c.top, corner0.bottom - corner0.top);
        EXPECT_EQ(x.left, fixed0.left);
        EXPECT_EQ(x.top, fixed0.top);
        EXPECT_EQ(x.right, fixed0.right);
        EXPECT_EQ(x.bottom, fixed0.bottom);
    }
    // A control destroyed behind the resizer's back is dropped at the next size.
    (void)::DestroyWindow(corner);
    bar->MoveWindow(0, 0, w0 + 10, h0, TRUE);
    EXPECT_EQ(client->m_Resize.Count(), 2);
}

}  // namespace
