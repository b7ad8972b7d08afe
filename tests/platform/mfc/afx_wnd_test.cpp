// CWnd: the routing order of WM_COMMAND, WM_NOTIFY and scroll messages between a window's override,
// reflection to the control, the window's map and the default procedure; attaching, subclassing
// before the first message, PostNcDestroy, FromHandle; runtime classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/afx_wnd.h"

namespace {

std::vector<std::string> g_log;
bool g_override_eats = false;
bool g_ex_answer = false;
constexpr UINT kChildId = 100;
constexpr UINT kNotifyCode = static_cast<UINT>(-2);

class ParentBase : public CWnd {
public:
    BOOL OnCommand(WPARAM w, LPARAM l) override {
        g_log.push_back("override");
        return g_override_eats ? TRUE : CWnd::OnCommand(w, l);
    }
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        g_log.push_back("override");
        return g_override_eats ? TRUE : CWnd::OnNotify(w, l, r);
    }
    LRESULT DefWindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_COMMAND || m == WM_NOTIFY || m == WM_HSCROLL) g_log.push_back("default");
        return CWnd::DefWindowProc(m, w, l);
    }
};

class ParentMapped : public ParentBase {
public:
    void OnMapClicked() { g_log.push_back("map"); }
    void OnMapNotify(NMHDR*, LRESULT* r) {
        g_log.push_back("map");
        *r = 7;
    }
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
        g_log.push_back("map");
        CWnd::OnHScroll(code, pos, bar);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ParentMapped, ParentBase)
ON_BN_CLICKED(kChildId, OnMapClicked)
ON_NOTIFY(kNotifyCode, kChildId, OnMapNotify)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

class ParentUnmapped : public ParentBase {};

class ChildPlain : public CWnd {
public:
    void OnReflect() { g_log.push_back("reflect"); }
    void OnReflectNotify(NMHDR*, LRESULT*) { g_log.push_back("reflect"); }
    void HScroll(UINT, UINT) { g_log.push_back("reflect"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ChildPlain, CWnd)
ON_CONTROL_REFLECT(BN_CLICKED, OnReflect)
ON_NOTIFY_REFLECT(kNotifyCode, OnReflectNotify)
ON_WM_HSCROLL_REFLECT()
END_MESSAGE_MAP()

class ChildEx : public CWnd {
public:
    BOOL OnReflect() {
        g_log.push_back("reflect_ex");
        return g_ex_answer;
    }
    BOOL OnReflectNotify(NMHDR*, LRESULT*) {
        g_log.push_back("reflect_ex");
        return g_ex_answer;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ChildEx, CWnd)
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnReflect)
ON_NOTIFY_REFLECT_EX(kNotifyCode, OnReflectNotify)
END_MESSAGE_MAP()

enum class Child { none, plain, ex_eats, ex_passes };
enum class Message { command, notify, scroll };

struct RoutingCase {
    const char* name;
    Message message;
    bool override_eats;
    Child child;
    bool mapped;
    std::vector<std::string> expected;
};

class RoutingOrder : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(RoutingOrder, FollowsOverrideReflectionMapDefault) {
    const RoutingCase& c = GetParam();
    ParentMapped mapped;
    ParentUnmapped unmapped;
    CWnd& parent = c.mapped ? static_cast<CWnd&>(mapped) : static_cast<CWnd&>(unmapped);
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    ChildPlain plain;
    ChildEx ex;
    CWnd none;
    CWnd& child = c.child == Child::plain  ? static_cast<CWnd&>(plain)
                  : c.child == Child::none ? none
                                           : static_cast<CWnd&>(ex);
    ASSERT_TRUE(child.Create(nullptr, L"child", WS_VISIBLE, CRect(0, 0, 50, 20), &parent, kChildId));
    g_override_eats = c.override_eats;
    g_ex_answer = c.child == Child::ex_eats;
    g_log.clear();
    LRESULT answer = 0;
    switch (c.message) {
        case Message::command:
            answer = parent.SendMessage(WM_COMMAND, MAKEWPARAM(kChildId, BN_CLICKED),
                                        reinterpret_cast<LPARAM>(child.m_hWnd));
            break;
        case Message::notify: {
            NMHDR header{child.m_hWnd, kChildId, kNotifyCode};
            answer = parent.SendMessage(WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&header));
            break;
        }
        case Message::scroll:
            parent.SendMessage(WM_HSCROLL, MAKEWPARAM(5, 3), reinterpret_cast<LPARAM>(child.m_hWnd));
            break;
    }
    EXPECT_EQ(g_log, c.expected);
    // Only the parent's map sets a notify result.
    if (c.message == Message::notify && c.expected.back() == "map") EXPECT_EQ(answer, 7);
    (void)child.DestroyWindow();
    (void)parent.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    Table, RoutingOrder,
    ::testing::Values(
        RoutingCase{"CommandOverrideEats", Message::command, true, Child::plain, true, {"override"}},
        RoutingCase{"CommandPlainReflectEats", Message::command, false, Child::plain, true, {"override", "reflect"}},
        RoutingCase{"CommandExEats", Message::command, false, Child::ex_eats, true, {"override", "reflect_ex"}},
        RoutingCase{
            "CommandExPassesToMap", Message::command, false, Child::ex_passes, true, {"override", "reflect_ex", "map"}},
        RoutingCase{"CommandNoReflectMap", Message::command, false, Child::none, true, {"override", "map"}},
        RoutingCase{"CommandNothingDefault", Message::command, false, Child::none, false, {"override", "default"}},
        RoutingCase{"CommandExPassesToDefault",
                    Message::command,
                    false,
                    Child::ex_passes,
                    false,
                    {"override", "reflect_ex", "default"}},
        RoutingCase{"NotifyOverrideEats", Message::notify, true, Child::ex_passes, true, {"override"}},
        RoutingCase{"NotifyPlainReflectEats", Message::notify, false, Child::plain, true, {"override", "reflect"}},
        RoutingCase{"NotifyExEats", Message::notify, false, Child::ex_eats, true, {"override", "reflect_ex"}},
        RoutingCase{
            "NotifyExPassesToMap", Message::notify, false, Child::ex_passes, true, {"override", "reflect_ex", "map"}},
        RoutingCase{"NotifyNothingDefault", Message::notify, false, Child::none, false, {"override", "default"}},
        RoutingCase{"ScrollMappedFirstThenReflect", Message::scroll, false, Child::plain, true, {"map", "reflect"}},
        RoutingCase{"ScrollMappedThenDefault", Message::scroll, false, Child::none, true, {"map", "default"}},
        RoutingCase{"ScrollUnmappedReflectFirst", Message::scroll, false, Child::plain, false, {"reflect"}},
        RoutingCase{"ScrollUnmappedDefault", Message::scroll, false, Child::none, false, {"default"}}),
    [](const ::testing::TestParamInfo<RoutingCase>& info) { return std::string(info.param.name); });

// A window that logs its first messages and deletes itself after WM_NCDESTROY.
class SelfOwned : public CWnd {
public:
    explicit SelfOwned(std::vector<std::string>& log) : m_log(log) {}
    int OnCreate(CREATESTRUCTW* cs) {
        m_log.push_back("create");
        return CWnd::OnCreate(cs);
    }
    void OnSize(UINT, int cx, int) { m_log.push_back("size " + std::to_string(cx)); }
    DECLARE_MESSAGE_MAP()

protected:
    void PreSubclassWindow() override { m_log.push_back(m_hWnd ? "presubclass attached" : "presubclass detached"); }
    void PostNcDestroy() override {
        m_log.push_back(m_hWnd ? "post attached" : "post detached");
        delete this;
    }

private:
    std::vector<std::string>& m_log;
};
BEGIN_MESSAGE_MAP(SelfOwned, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

TEST(CWndLife, SubclassedBeforeItsFirstMessageAndDetachedBeforePostNcDestroy) {
    std::vector<std::string> log;
    auto* w = new SelfOwned(log);
    ASSERT_TRUE(w->CreateEx(0, nullptr, L"self", WS_POPUP, 0, 0, 40, 10, nullptr, nullptr));
    const HWND h = w->m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(h), w);
    EXPECT_EQ(WinGetWindowObject(h), w);
    EXPECT_TRUE(::DestroyWindow(h));  // deletes w
    EXPECT_EQ(log, (std::vector<std::string>{"presubclass attached", "create", "size 40", "post detached"}));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_EQ(WinGetWindowObject(h), nullptr);
}

TEST(CWndLife, CreateRefusedByTheWindowManagerLeavesTheObjectUnattached) {
    CWnd w;
    EXPECT_FALSE(w.CreateEx(0, L"NoSuchClass", L"x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    EXPECT_EQ(w.m_hWnd, nullptr);
    CWnd parentless;  // a child without a parent is refused
    EXPECT_FALSE(parentless.Create(nullptr, L"x", 0, CRect(0, 0, 1, 1), nullptr, 5));
    EXPECT_EQ(parentless.m_hWnd, nullptr);
    // The hook of a refused creation does not catch the next window made.
    const HWND plain = CreateWindowExW(0, L"Static", L"s", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(WinGetWindowObject(plain), nullptr);
    (void)::DestroyWindow(plain);
}

TEST(CWndLife, DestructorDestroysTheWindow) {
    HWND h = nullptr;
    {
        CWnd w;
        ASSERT_TRUE(w.CreateEx(0, nullptr, L"x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
        h = w.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(h));
}

TEST(CWndHandles, FromHandleGivesTemporariesForWindowsWithoutAPermanentObject) {
    const HWND plain = CreateWindowExW(0, L"Static", L"s", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    CWnd* temp = CWnd::FromHandle(plain);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, plain);
    EXPECT_EQ(CWnd::FromHandle(plain), temp);  // the same temporary while the window lives
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    EXPECT_EQ(WinGetWindowObject(plain), nullptr);  // a temporary is not attached
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    CWnd owner;
    EXPECT_TRUE(owner.Attach(plain));
    EXPECT_EQ(CWnd::FromHandle(plain), &owner);
    CWnd second;
    EXPECT_FALSE(second.Attach(plain));  // one object per window
    EXPECT_EQ(owner.Detach(), plain);
    (void)::DestroyWindow(plain);
    AfxGetModuleState()->DeleteTempMap();
}

TEST(CWndHandles, AnotherModulesWindowIsOnlyATemporaryThere) {
    AFX_MODULE_STATE other(L"other");
    CWnd mine;
    ASSERT_TRUE(mine.CreateEx(0, nullptr, L"mine", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    {
        AFX_MANAGE_STATE(&other);
        EXPECT_EQ(AfxGetModuleState(), &other);
        EXPECT_EQ(CWnd::FromHandlePermanent(mine.m_hWnd), nullptr);
        CWnd* seen = CWnd::FromHandle(mine.m_hWnd);
        EXPECT_NE(seen, &mine);
        EXPECT_EQ(seen->m_hWnd, mine.m_hWnd);
    }
    EXPECT_EQ(AfxGetModuleState(), AfxGetProcessModuleState());
    EXPECT_EQ(CWnd::FromHandle(mine.m_hWnd), &mine);
}

// Dispatch to a window runs in the state of the module that attached its CWnd.
class StateProbe : public CWnd {
public:
    AFX_MODULE_STATE* seen = nullptr;
    LRESULT OnProbe(WPARAM, LPARAM) {
        seen = AfxGetModuleState();
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(StateProbe, CWnd)
ON_MESSAGE(WM_USER + 1, OnProbe)
END_MESSAGE_MAP()

TEST(CWndHandles, DispatchPushesTheWindowsModuleState) {
    AFX_MODULE_STATE plugin(L"plugin");
    StateProbe probe;
    {
        AFX_MANAGE_STATE(&plugin);
        ASSERT_TRUE(probe.CreateEx(0, nullptr, L"probe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    }
    EXPECT_EQ(probe.SendMessage(WM_USER + 1), 1);
    EXPECT_EQ(probe.seen, &plugin);
    (void)probe.DestroyWindow();
}

class Base : public CObject {
    DECLARE_DYNCREATE(Base)
};
KAM_IMPLEMENT_PLATFORM_DYNCREATE(Base, CObject)
class Derived : public Base {
    DECLARE_DYNCREATE(Derived)
};
KAM_IMPLEMENT_PLATFORM_DYNCREATE(Derived, Base)
class Abstract : public CObject {
    DECLARE_DYNAMIC(Abstract)
};
KAM_IMPLEMENT_PLATFORM_DYNAMIC(Abstract, CObject)

TEST(RuntimeClasses, KindByRecordAddressAndDynamicCreation) {
    Derived d;
    EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(Derived)));
    EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(Base)));
    EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(d.IsKindOf(RUNTIME_CLASS(Abstract)));
    EXPECT_FALSE(d.IsKindOf(nullptr));
    // A record of the same name elsewhere (another module's copy of the class) is not the class.
    CRuntimeClass copy = *RUNTIME_CLASS(Derived);
    EXPECT_FALSE(d.IsKindOf(&copy));
    CObject* made = RUNTIME_CLASS(Derived)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(Derived));
    delete made;
    EXPECT_EQ(RUNTIME_CLASS(Abstract)->CreateObject(), nullptr);
    EXPECT_TRUE(RUNTIME_CLASS(CWnd)->IsDerivedFrom(RUNTIME_CLASS(CCmdTarget)));
}

TEST(RuntimeClasses, ClassInitRegistersOncePerModule) {
    AFX_MODULE_STATE module(L"m");
    AfxClassInit(RUNTIME_CLASS(Abstract), &module);
    AfxClassInit(RUNTIME_CLASS(Abstract), &module);
    AFX_MANAGE_STATE(&module);
    EXPECT_EQ(CRuntimeClass::FromName("Abstract"), RUNTIME_CLASS(Abstract));
    EXPECT_EQ(module.m_pClassList->m_pNextClass, nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("Derived"), nullptr);  // not registered with this module
}

}  // namespace
