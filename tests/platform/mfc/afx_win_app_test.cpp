// CWinApp: pre-translation walks from the target up its parents to the top-level window, through
// the application's own module only; AfxMessageBox is MessageBoxW with the application's name; the
// profile keeps binary values and refuses malformed ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/mfc/afx_win_app.h"
#include "platform/windows/user/win_message_box.h"

namespace {

std::vector<std::string> g_walk;

class Walker : public CWnd {
public:
    Walker(const char* name, bool eats) : m_name(name), m_eats(eats) {}
    BOOL PreTranslateMessage(MSG*) override {
        g_walk.push_back(m_name);
        return m_eats;
    }

private:
    const char* m_name;
    bool m_eats;
};

TEST(CWinApp, PreTranslationWalksUpToTheTopLevelWindowInItsOwnModule) {
    AFX_MODULE_STATE module(L"plugin");
    AFX_MODULE_STATE other(L"other");
    CWinApp* app = nullptr;
    Walker owner("owner", false), top("top", false), middle("middle", false), leaf("leaf", false),
        foreign("foreign", true);
    {
        AFX_MANAGE_STATE(&module);
        app = new CWinApp(L"Plug");
        EXPECT_EQ(AfxGetApp(), app);
        ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        ASSERT_TRUE(top.CreateEx(0, nullptr, L"top", WS_POPUP, 0, 0, 10, 10, owner.m_hWnd, nullptr));
        ASSERT_TRUE(middle.Create(nullptr, L"middle", WS_VISIBLE, CRect(0, 0, 5, 5), &top, 1));
    }
    {
        AFX_MANAGE_STATE(&other);  // a child made by another module is not walked through
        ASSERT_TRUE(foreign.Create(nullptr, L"foreign", WS_VISIBLE, CRect(0, 0, 5, 5), &middle, 2));
    }
    {
        AFX_MANAGE_STATE(&module);
        ASSERT_TRUE(leaf.Create(nullptr, L"leaf", WS_VISIBLE, CRect(0, 0, 5, 5), CWnd::FromHandle(foreign.m_hWnd), 3));
    }
    MSG m{leaf.m_hWnd, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    g_walk.clear();
    EXPECT_FALSE(AfxPreTranslateAll({app}, m));
    EXPECT_EQ(g_walk, (std::vector<std::string>{"leaf", "middle", "top"}));  // never the owner
    MSG none{nullptr, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    EXPECT_FALSE(AfxPreTranslateAll({app}, none));
    delete app;
    EXPECT_EQ(module.m_pCurrentWinApp, nullptr);
}

TEST(CWinApp, FirstTakerConsumes) {
    AFX_MODULE_STATE a(L"a"), b(L"b");
    Walker wa("a", true), wb("b", true);
    CWinApp* first = nullptr;
    CWinApp* second = nullptr;
    {
        AFX_MANAGE_STATE(&a);
        first = new CWinApp(L"A");
        ASSERT_TRUE(wa.CreateEx(0, nullptr, L"a", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    }
    {
        AFX_MANAGE_STATE(&b);
        second = new CWinApp(L"B");
    }
    MSG m{wa.m_hWnd, WM_CHAR, 'x', 0, 0, {0, 0}};
    g_walk.clear();
    EXPECT_TRUE(AfxPreTranslateAll({second, first}, m));  // b has no CWnd of it: a's takes it
    EXPECT_EQ(g_walk, (std::vector<std::string>{"a"}));
    delete first;
    delete second;
}

struct Box {
    std::wstring text, caption;
    UINT type = 0;
};
int Answer(const std::wstring& text, const std::wstring& caption, UINT type, void* self) {
    *static_cast<Box*>(self) = Box{text, caption, type};
    return IDOK;
}

TEST(CWinApp, MessageBoxCarriesTheApplicationsName) {
    AFX_MODULE_STATE module(L"m");
    AFX_MANAGE_STATE(&module);
    CWinApp app(L"Surface Tools");
    Box box;
    WinSetMessageBoxAnswerer(&Answer, &box);
    EXPECT_EQ(AfxMessageBox(L"100%s done", MB_OK | MB_ICONERROR), IDOK);
    WinSetMessageBoxAnswerer(nullptr, nullptr);
    EXPECT_EQ(box.caption, L"Surface Tools");
    EXPECT_EQ(box.text, L"100%s done");  // the text is never a format
    EXPECT_EQ(box.type, MB_OK | MB_ICONERROR);
}

TEST(CWinApp, ProfileBinaryRoundTripsAndRefusesMalformedValues) {
    AFX_MODULE_STATE module(L"m");
    AFX_MANAGE_STATE(&module);
    CWinApp app(L"ProfileTest");
    const std::string folder = ::testing::TempDir() + "afx_profile_test";
    std::filesystem::create_directories(folder);
    const std::wstring path = std::wstring(folder.begin(), folder.end()) + L"/app.ini";
    app.m_pszProfileName = path.c_str();
    const BYTE data[] = {0x00, 0x7F, 0x80, 0xFF};
    ASSERT_TRUE(app.WriteProfileBinary(L"Window", L"Placement", data, 4));
    std::vector<BYTE> back;
    ASSERT_TRUE(app.GetProfileBinary(L"Window", L"Placement", back));
    EXPECT_EQ(back, std::vector<BYTE>(data, data + 4));
    for (const wchar_t* bad : {L"ABC", L"zz", L""}) {
        ASSERT_TRUE(app.WriteProfileString(L"Window", L"Placement", bad));
        EXPECT_FALSE(app.GetProfileBinary(L"Window", L"Placement", back)) << bad;
        EXPECT_TRUE(back.empty());
    }
    EXPECT_TRUE(app.WriteProfileInt(L"Window", L"Count", -3));
    EXPECT_EQ(static_cast<int>(app.GetProfileInt(L"Window", L"Count", 5)), -3);
    EXPECT_EQ(app.GetProfileInt(L"Window", L"Missing", 5), 5u);
}

}  // namespace
