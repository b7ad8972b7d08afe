// Tests of the developer trace: no sink, the time-stamped file with CR LF lines, unwritable files.
#include "core/trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/windows/win_time.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Trace : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() /
                   ("kam_trace_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        WinUseVirtualClock(0);
        const SYSTEMTIME fixed{2014, 3, 0, 5, 9, 7, 3, 0};
        WinSetFixedLocalTime(&fixed);
    }
    void TearDown() override {
        WinSetFixedLocalTime(nullptr);
        WinUseWallClock();
        fs::remove_all(m_folder);
    }
    fs::path m_folder;
};

TEST_F(Trace, WithoutASinkNothingIsWritten) {
    EXPECT_FALSE(TraceIsActive());
    TraceText("lost", true);
    TraceTextInt("lost", 1, true);
    TraceNewLines(3);
    TraceTimeStamp();
    KAM_String("lost").Trace(true);
    EXPECT_TRUE(fs::is_empty(m_folder));
}

TEST_F(Trace, TheFileStartsWithATimeStampAndEndsLinesInCrLf) {
    const fs::path file = m_folder / "trace.txt";
    {
        std::ofstream old(file);
        old << "old contents\n";
    }
    {
        KAM_TraceSink sink(KAM_String(file.string().c_str()));
        EXPECT_EQ(ReadAll(file), "old contents\n") << "the file opens only on the first trace operation";
        TraceText("step ", false);
        TraceText("one", true);
        TraceTextInt("count = ", -42, true);
        KAM_String("from a text").Trace(true);
        TraceNewLines(2);
        WinAdvanceVirtualClock(61 * 1000);
        TraceTimeStamp();
        TraceText("a\nb", false);
        TraceText(nullptr, true);
        EXPECT_TRUE(TraceIsActive());
    }
    EXPECT_FALSE(TraceIsActive()) << "destroying the sink ends tracing";
    EXPECT_EQ(ReadAll(file),
              "TraceFile opened 05.03.2014 , 09:07:03\r\n"
              "step one\r\n"
              "count = -42\r\n"
              "from a text\r\n"
              "\r\n\r\n"
              "05.03.2014 , 09:08:04\r\n"
              "a\r\nb\r\n");
}

TEST_F(Trace, AFileThatCannotBeCreatedKeepsTracingOff) {
    KAM_TraceSink sink(KAM_String((m_folder / "missing" / "trace.txt").string().c_str()));
    EXPECT_FALSE(TraceIsActive());
    TraceText("lost", true);
    EXPECT_FALSE(fs::exists(m_folder / "missing"));
}

}  // namespace
