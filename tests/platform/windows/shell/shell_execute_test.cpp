// ShellExecuteW of the stand-in: every call recorded, the host's answer returned, failure without one.
#include "platform/windows/shell/shell_execute.h"

#include <gtest/gtest.h>

namespace {

INT_PTR Opened(const WinShellExecuteCall& call, void*) { return call.file == L"missing" ? 2 : 42; }

TEST(ShellExecute, RecordsEachCallAndAnswersWhatTheHostSays) {
    WinClearShellExecuteCalls();
    EXPECT_LE(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", L"http://a", nullptr, nullptr, SW_SHOW)), 32);
    WinSetShellExecuteAnswerer(&Opened, nullptr);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, L"doc.txt", L"-x", L"C:\\docs", 1)), 42);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", L"missing", nullptr, nullptr, SW_SHOW)), 2);
    WinSetShellExecuteAnswerer(nullptr, nullptr);
    const std::vector<WinShellExecuteCall> calls = WinShellExecuteCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].verb, L"open");
    EXPECT_EQ(calls[0].file, L"http://a");
    EXPECT_EQ(calls[0].show, SW_SHOW);
    EXPECT_TRUE(calls[1].verb.empty());
    EXPECT_EQ(calls[1].parameters, L"-x");
    EXPECT_EQ(calls[1].directory, L"C:\\docs");
    WinClearShellExecuteCalls();
    EXPECT_TRUE(WinShellExecuteCalls().empty());
}

}  // namespace
