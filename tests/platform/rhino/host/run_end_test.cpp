// The program ended by a signal mid-run, as a kill or a crash ends it: the transcript keeps every
// record written before, whole, and the command window every line printed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

// Starts kamhost on the script with stdout in window, stderr dropped.
pid_t StartKamhost(const std::string& run, const std::string& script, const std::string& window) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int out = ::open(window.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_WRONLY);
    if (out < 0 || null < 0 || ::dup2(out, 1) < 0 || ::dup2(null, 2) < 0) ::_exit(126);
    ::execl(KAM_KAMHOST, "kamhost", "--gl", "off", "--run-dir", run.c_str(), script.c_str(), nullptr);
    ::_exit(127);
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

TEST(RunEnd, AKilledOrCrashedRunKeepsItsTranscriptAndWindow) {
    // Three saves, then lines enough to be still running when the signal comes.
    const std::vector<std::string> head = {"@commands", "@save one.k3dm", "@save two.k3dm", "@save three.k3dm"};
    std::string script;
    for (const std::string& line : head) script += line + "\n";
    for (int i = 0; i < 20000; ++i) script += "@wait 1\n";
    for (const int sig : {SIGKILL, SIGABRT, SIGSEGV}) {
        SCOPED_TRACE(sig);
        KAM_TestFolder folder;
        const std::string run = folder.Sub("run"), window = folder.Sub("window.txt");
        KAM_TestFolder::WriteBytes(folder.Sub("ends.kam"), script);
        const pid_t pid = StartKamhost(run, folder.Sub("ends.kam"), window);
        ASSERT_GT(pid, 0);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Exists(run + "/three.k3dm") && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(pid, sig);
        const kam_test::ChildEnd end = kam_test::WaitChild(pid);
        ASSERT_FALSE(end.exited) << "the run ended before the signal, code " << end.code;

        // Whole records only, the head's lines among them in order.
        const std::string transcript = KAM_TestFolder::ReadAll(run + "/transcript.jsonl");
        ASSERT_FALSE(transcript.empty());
        EXPECT_EQ(transcript.back(), '\n') << "a record cut at byte " << transcript.size();
        std::istringstream lines(transcript);
        size_t next = 0;
        for (std::string line; std::getline(lines, line);) {
            const KAM_TestDump record = KAM_TestDump::Parse(line);
            ASSERT_FALSE(record.is_discarded()) << "not a whole record: " << line;
            if (next < head.size() && record.value("kind", "") == "line" && record.value("text", "") == head[next])
                ++next;
        }
        EXPECT_EQ(next, head.size()) << transcript.substr(0, 2000);

        const std::string shown = KAM_TestFolder::ReadAll(window);
        for (const std::string& line : head)
            EXPECT_NE(shown.find("Command: " + line + "\n"), std::string::npos) << line << "\n"
                                                                                << shown.substr(0, 2000);
        EXPECT_NE(shown.find("No commands are registered.\n"), std::string::npos) << "what @commands printed";
    }
}

}  // namespace
