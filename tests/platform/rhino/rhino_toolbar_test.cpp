// The toolbar manager: which files it reads and refuses (leaving what it holds as it was), one
// collection per file however it is spelled, and a long file read whole.
#include "platform/rhino/rhino_toolbar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/rhino/rhino_app.h"
#include "platform/windows/win_paths.h"
#include "tests/support/temp_folder.h"

namespace {

struct ToolbarFiles {
    KAM_TestFolder folder;
    CRhinoUiToolBarManager& manager = RhinoApp().RhinoUiToolBarManager();
    ToolbarFiles() { manager.Clear(); }
    ~ToolbarFiles() { manager.Clear(); }
    std::wstring Write(const std::string& name, const std::string& bytes) const {
        const std::string path = folder.Sub(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return WinNativeToPath(path);
    }
};

TEST(ToolBarManager, ReadsItsOwnFormatAndRefusesEveryOtherFile) {
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
        int buttons;  // of the first toolbar, when read
    };
    const Case cases[] = {
        {"plain", "toolbar \"T\"\nbutton \"a\" = ! A\nbutton \"b\" = B 1 2\n", true, 2},
        {"comments, blanks, CR LF, a byte-order mark",
         "\xEF\xBB\xBF# mine\r\n\r\n  toolbar  \"T\"  \r\n\tbutton \"a\"=A\r\n", true, 1},
        {"a toolbar without buttons", "toolbar \"T\"\n", true, 0},
        {"a quoted = in the tooltip", "toolbar \"T\"\nbutton \"a = b\" = A\n", true, 1},
        {"empty", "", false, 0},
        {"only comments", "# nothing\n\n", false, 0},
        {"binary", std::string("MZ\x90\x00\x03\x00", 6), false, 0},
        {"a NUL inside a line", std::string("toolbar \"T\"\nbutton \"a\" = A\0B\n", 27), false, 0},
        {"unbalanced quotes in a toolbar", "toolbar \"T\n", false, 0},
        {"unbalanced quotes in a button", "toolbar \"T\"\nbutton \"a = A\n", false, 0},
        {"a button before any toolbar", "button \"a\" = A\ntoolbar \"T\"\n", false, 0},
        {"no = in a button", "toolbar \"T\"\nbutton \"a\" A\n", false, 0},
        {"an empty macro", "toolbar \"T\"\nbutton \"a\" =   \n", false, 0},
        {"an empty toolbar name", "toolbar \"\"\n", false, 0},
        {"text after a toolbar name", "toolbar \"T\" x\n", false, 0},
        {"two toolbars of one name", "toolbar \"T\"\ntoolbar \"t\"\n", false, 0},
        {"an unknown line", "toolbar \"T\"\nicon \"a\" = A\n", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolbarFiles files;
        const std::wstring kept = files.Write("kept.tb", "toolbar \"K\"\nbutton \"k\" = K\n");
        ASSERT_TRUE(files.manager.ReadFile(kept.c_str(), true, true, true));
        const std::wstring path = files.Write("x.tb", c.bytes);
        EXPECT_EQ(files.manager.ReadFile(path.c_str(), true, true, true), c.read);
        ASSERT_EQ(files.manager.CollectionCount(), c.read ? 2 : 1);
        EXPECT_EQ(files.manager.Collection(0)->ToolBar(0)->ButtonCount(), 1);  // the other file is untouched
        if (!c.read) continue;
        CRhinoUiToolBarCollection& read = *files.manager.Collection(1);
        ASSERT_EQ(read.ToolBarCount(), 1);
        EXPECT_EQ(read.FindToolBar(L"t", false), 0);
        EXPECT_FALSE(read.ToolBar(0)->IsVisible());
        EXPECT_EQ(read.ToolBar(0)->ButtonCount(), c.buttons);
    }
}

TEST(ToolBarManager, AFileIsOneCollectionHoweverItIsSpelledAndReadsAgainInPlace) {
    ToolbarFiles files;
    (void)files.Write("a.tb", "toolbar \"A\"\nbutton \"x\" = X\n");
    std::filesystem::create_directories(files.folder.Sub("sub"));
    const std::wstring plain = WinNativeToPath(files.folder.Sub("a.tb"));
    const std::wstring winding = WinNativeToPath(files.folder.Sub("sub")) + L"\\..\\a.tb";
    ASSERT_TRUE(files.manager.ReadFile(plain.c_str(), true, true, true));
    CRhinoUiToolBarCollection* first = files.manager.Collection(0);
    ASSERT_TRUE(files.manager.ShowToolBar(first, first->ToolBar(0), true, false));
    (void)files.Write("a.tb", "toolbar \"A\"\nbutton \"x\" = X\nbutton \"y\" = Y\ntoolbar \"B\"\n");
    ASSERT_TRUE(files.manager.ReadFile(winding.c_str(), true, true, true));
    ASSERT_EQ(files.manager.CollectionCount(), 1);
    EXPECT_EQ(files.manager.Collection(0), first);
    EXPECT_EQ(files.manager.CollectionIndex(winding.c_str(), false), 0);
    EXPECT_EQ(files.manager.CollectionIndex(L"A.TB", true), 0);
    EXPECT_EQ(files.manager.CollectionIndex(L"A.TB", false), -1);
    EXPECT_EQ(first->ToolBarCount(), 2);
    EXPECT_EQ(first->ToolBar(0)->ButtonCount(), 2);
    EXPECT_EQ(first->FindToolBar(L"C", false), -1);
    EXPECT_EQ(first->ToolBar(-1), nullptr);
    EXPECT_EQ(first->ToolBar(2), nullptr);
    // Neither a toolbar of no collection nor a collection the manager does not hold can be shown.
    CRhinoUiToolBarCollection stray;
    CRhinoUiToolBar loose;
    EXPECT_FALSE(files.manager.ShowToolBar(first, &loose, true, false));
    EXPECT_FALSE(files.manager.ShowToolBar(&stray, first->ToolBar(0), true, false));
    EXPECT_FALSE(files.manager.ShowToolBar(nullptr, nullptr, true, false));
    EXPECT_FALSE(files.manager.ReadFile(WinNativeToPath(files.folder.Sub("missing.tb")).c_str(), true, true, true));
    EXPECT_FALSE(files.manager.ReadFile(WinNativeToPath(files.folder.Path()).c_str(), true, true, true));  // a folder
    EXPECT_FALSE(files.manager.ReadFile(nullptr, true, true, true));
}

TEST(ToolBarManager, AMillionLinesReadWholeOrNotAtAll) {
    ToolbarFiles files;
    std::string text = "toolbar \"Big\"\n";
    text.reserve(1000000 * 22);
    for (int i = 1; i < 1000000; ++i) text += "button \"b\" = ! Cmd\n";
    const std::wstring good = files.Write("big.tb", text);
    ASSERT_TRUE(files.manager.ReadFile(good.c_str(), true, true, true));
    EXPECT_EQ(files.manager.Collection(0)->ToolBar(0)->ButtonCount(), 999999);
    const std::wstring bad = files.Write("bad.tb", text + "button \"b = ! Cmd\n");
    EXPECT_FALSE(files.manager.ReadFile(bad.c_str(), true, true, true));
    EXPECT_EQ(files.manager.CollectionCount(), 1);
}

}  // namespace
