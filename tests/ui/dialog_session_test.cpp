// The command dialog in the headless host, end to end: the test plug-in's TestDialogRun shows a real
// dialog from the module's templates with widgets bound by key; `@dlg` lines act on its windows,
// `@dump dialog` writes them, and TestDialogState prints what the run's parameters and steps hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/temp_folder.h"

namespace {

using json = nlohmann::json;

struct DialogSession {
    explicit DialogSession(const std::string& run) {
        kamhost::Options options;
        options.run_dir = run;
        options.echo = false;
        options.gl = false;
        options.plugins = {KAM_UI_DIALOG_PLUGIN};
        session = std::make_unique<kamhost::Session>(options);
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", dir); }
    std::string Window() const { return session->CommandWindow(); }
    bool Printed(const std::string& text) const { return Window().find(text) != std::string::npos; }
    std::string dir = ".";
    std::unique_ptr<kamhost::Session> session;
};

json ReadJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return json::parse(s.str(), nullptr, false);
}

TEST(DialogSession, Explore) {
    KAM_TestFolder folder;
    const std::string run = folder.Sub("run");
    DialogSession s(run);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(s.Run("TestDialogRun\n"
                    "@dlg \"Dialog Test\" set key:Distance#1 5\n"
                    "TestDialogState\n"
                    "@dlg \"Dialog Test\" set key:Distance#2 1\n"
                    "TestDialogState\n"
                    "@dlg \"Dialog Test\" set key:Distance#3 300\n"
                    "TestDialogState\n"
                    "@dlg \"Dialog Test\" check \"Wrong type\"\n"
                    "@dlg \"Dialog Test\" check \"Four\"\n"
                    "@dlg \"Dialog Test\" select key:Kind#1 Curvature\n"
                    "TestDialogState\n"
                    "TestDialogCancelOff\n"
                    "@dlg \"Dialog Test\" close\n"
                    "TestDialogState\n"
                    "@dump dialog \"Dialog Test\" d.json\n"
                    "TestDialogCancelOn\n"
                    "TestDialogMove\n"
                    "@dlg \"Dialog Test\" hold key:Distance#3 700\n"
                    "TestDialogState\n"
                    "@dlg \"Dialog Test\" close\n"
                    "TestDialogState\n"
                    "TestDialogRun\n"
                    "@dlg \"Dialog Test\" set key:Distance#3 100\n"
                    "TestDialogState\n"
                    "@dlg \"Dialog Test\" click \"Ok\"\n"
                    "TestDialogState\n"
                    ), 0) << s.Window();
    std::cout << s.Window() << std::endl;
    const json d = ReadJson(run + "/d.json");
    std::cout << d["close"] << std::endl;
    for (const json& c : d["children"]) std::cout << c.dump() << std::endl;
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
    for (auto& e : std::filesystem::recursive_directory_iterator(run)) std::cout << e.path() << std::endl;
    system(("cat " + run + "/appdata/*.ini; find " + run + " -name '*.ini' | xargs cat").c_str());
}

}  // namespace
