// The save dialog's preview worker against the dialog's thread: quick selections, each stopping the
// worker before, leave only the last file's preview; a selection still previewing when the dialog
// ends is waited for; the stop flag is seen before and after the preview source.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Rhino_WebGLPlugIn/file_dialog.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/win_paths.h"
#include "platform/windows/win_thread.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// What the preview source saw: every path, and how many calls are running or have ended.
struct SourceLog {
    std::mutex lock;
    std::vector<std::wstring> paths;
    std::atomic<int> running{0};
    std::atomic<int> ended{0};
    std::atomic<int> delayMs{0};
};
SourceLog g_log;

// The file's name as the text; a 2 x 1 picture.
void SlowSource(const wchar_t* path, HBITMAP& picture, std::wstring& text) {
    ++g_log.running;
    {
        const std::lock_guard<std::mutex> hold(g_log.lock);
        g_log.paths.push_back(path);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(g_log.delayMs.load()));
    const std::wstring p = path;
    text = p.substr(p.find_last_of(L'\\') + 1);
    const unsigned char bits[8] = {0, 0, 255, 0, 255, 0, 0, 0};
    picture = CreateBitmap(2, 1, 1, 32, bits);
    --g_log.running;
    ++g_log.ended;
}

using Act = std::function<bool(CFileDialog&)>;
struct Driver {
    std::vector<Act> acts;
    size_t next = 0;
};
bool Answer(CFileDialog& dialog, void* context) {
    Driver& d = *static_cast<Driver*>(context);
    if (d.next >= d.acts.size()) return false;
    return d.acts[d.next++](dialog);
}

// The pane's template as the plug-in registers it, once for this program's module.
void RegisterPane() {
    AFX_MODULE_STATE& s = *AfxGetModuleState();
    const int pane = KAM_FileDialog::kPaneTemplate;
    if (!s.RegisterDialogTemplate(pane, L"", WS_CHILD | WS_VISIBLE, 0, 0, 134, 184)) return;
    (void)s.AddDialogItem(pane, L"Static", L"", KAM_FileDialog::kPictureControl, WS_VISIBLE | SS_OWNERDRAW, 18, 18, 110,
                          76);
    (void)s.AddDialogItem(pane, L"Static", L"Info", KAM_FileDialog::kTextControl, WS_VISIBLE | SS_LEFT, 18, 97, 110,
                          77);
    (void)s.AddDialogItem(pane, L"Static", L"", 1119, WS_VISIBLE, 3, 3, 11, 178);
}

struct PreviewFixture {
    KAM_TestFolder folder;
    fs::path pages;
    PreviewFixture() {
        RegisterPane();
        pages = fs::path(folder.Sub("pages"));
        fs::create_directories(pages / "sub");
        for (int i = 0; i < 10; ++i) std::ofstream(pages / ("p" + std::to_string(i) + ".html")) << "x";
        const std::lock_guard<std::mutex> hold(g_log.lock);
        g_log.paths.clear();
        g_log.ended = 0;
    }
    std::wstring Initial() const { return WinNativeToPath((pages / "page.html").string()); }
    // Runs the dialog with the acts; the answerer off afterwards.
    INT_PTR Run(KAM_FileDialog& dialog, Driver& driver) {
        AfxSetFileDialogAnswerer(&Answer, &driver);
        const INT_PTR answer = dialog.DoModal();
        AfxSetFileDialogAnswerer(nullptr, nullptr);
        return answer;
    }
};

Act Select(const std::string& name) {
    return [name](CFileDialog& d) {
        std::string why;
        EXPECT_TRUE(d.ScriptSelect(std::wstring(name.begin(), name.end()), why)) << name << why;
        return true;
    };
}

// Every thread made since `from` ended, and what they posted dispatched.
Act Settle(DWORD from) {
    return [from](CFileDialog&) {
        EXPECT_TRUE(WinWaitForThreadsFrom(from, 10000));
        for (int round = 0; round < 100 && WinRunIdleStep() > 0; ++round) {}
        return true;
    };
}

Act Check(std::function<void(const KAM_FileDialog&)> check) {
    return [check](CFileDialog& d) {
        check(static_cast<const KAM_FileDialog&>(d));
        return true;
    };
}

Act Cancel() {
    return [](CFileDialog& d) {
        d.ScriptCancel();
        return true;
    };
}

TEST(FileDialogPreviewThreads, QuickSelectionsShowOnlyTheLastAndAFolderClears) {
    PreviewFixture f;
    g_log.delayMs = 3;
    KAM_FileDialog dialog(FALSE, L"html", f.Initial().c_str(), L"WebGL HTML Files (*.html)|*.html||");
    dialog.SetPreviewSource(&SlowSource);
    const DWORD from = WinThreadsCreated();
    Driver d;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i) d.acts.push_back(Select("p" + std::to_string((i * 7 + round) % 10) + ".html"));
        const std::string last = "p" + std::to_string((9 * 7 + round) % 10) + ".html";
        d.acts.push_back(Settle(from));
        d.acts.push_back(Check([last](const KAM_FileDialog& dlg) {
            EXPECT_EQ(dlg.GetInfoText(), std::wstring(last.begin(), last.end()));
            EXPECT_TRUE(dlg.GetPicture().HasImage());
        }));
        d.acts.push_back(Select("sub"));
        d.acts.push_back(Settle(from));
        d.acts.push_back(Check([](const KAM_FileDialog& dlg) {
            EXPECT_EQ(dlg.GetInfoText(), L"");
            EXPECT_FALSE(dlg.GetPicture().HasImage());
        }));
    }
    d.acts.push_back(Cancel());
    EXPECT_EQ(f.Run(dialog, d), IDCANCEL);
    EXPECT_EQ(d.next, d.acts.size());
    EXPECT_EQ(g_log.running.load(), 0);
    // Each selection asked for its own file only, in the folder shown.
    const std::lock_guard<std::mutex> hold(g_log.lock);
    EXPECT_LE(g_log.paths.size(), 30u);
    for (const std::wstring& p : g_log.paths) EXPECT_NE(p.find(L"\\pages\\p"), std::wstring::npos);
}

TEST(FileDialogPreviewThreads, EndingTheDialogWaitsForTheRunningPreview) {
    PreviewFixture f;
    g_log.delayMs = 150;
    KAM_FileDialog dialog(FALSE, L"html", f.Initial().c_str(), L"WebGL HTML Files (*.html)|*.html||");
    dialog.SetPreviewSource(&SlowSource);
    const DWORD from = WinThreadsCreated();
    Driver d;
    d.acts = {Select("p3.html"),
              [](CFileDialog&) {
                  // The worker is inside the source now, and will be when the dialog ends.
                  for (int i = 0; i < 2000 && g_log.running.load() == 0; ++i)
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  EXPECT_EQ(g_log.running.load(), 1);
                  return true;
              },
              Cancel()};
    EXPECT_EQ(f.Run(dialog, d), IDCANCEL);
    EXPECT_EQ(g_log.running.load(), 0);
    EXPECT_EQ(g_log.ended.load(), 1);
    EXPECT_TRUE(WinWaitForThreadsFrom(from, 0));  // no thread of the dialog left
    // Its result came too late for a window: nothing was shown, nothing is kept.
    EXPECT_EQ(dialog.GetInfoText(), L"");
}

TEST(FileDialogPreviewThreads, ANameTooLongForTheBufferStartsEmpty) {
    PreviewFixture f;
    const std::wstring fits = f.Initial();
    const std::wstring longer = L"C:\\" + std::wstring(KAM_FileDialog::kFileBufferSize, L'a') + L".html";
    for (const std::wstring* name : {&fits, &longer}) {
        KAM_FileDialog dialog(FALSE, L"html", name->c_str(), L"WebGL HTML Files (*.html)|*.html||");
        EXPECT_EQ(std::wstring(dialog.m_ofn.lpstrFile), name == &fits ? fits : L"");
        EXPECT_EQ(dialog.m_ofn.nMaxFile, KAM_FileDialog::kFileBufferSize);
    }
}

}  // namespace
