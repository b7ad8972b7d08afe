// The files a script names, as script cases run through the whole host: where each path resolves,
// refusals by kind with messages that never say "Success", writes that replace a file whole instead of
// overwriting it in place, and saved documents whose changed bytes are refused by their checksums.
#include "platform/rhino/host/run_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(KAM_SOURCE_DIR) / "examples";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// A test folder holding scripts/ (the example scene, and the script of the case) and run/.
struct Folders {
    KAM_TestFolder root;
    fs::path scripts = root.Sub("scripts");
    fs::path run = root.Sub("run");
    Folders() {
        fs::create_directories(scripts);
        fs::create_directories(run);
        fs::copy_file(kExamples / "scene.json", scripts / "scene.json");
    }
    // {run} and {scripts} in a text: the folders as the command window prints them.
    std::string Expand(const std::string& s) const {
        return Replaced(Replaced(s, "{run}", run.string()), "{scripts}", scripts.string());
    }
};

// A temporary the file writer left beside a file of the folder.
bool HoldsTemporaries(const fs::path& folder) {
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.path().filename().string().size() > 7 && e.path().filename().string()[0] == '.') return true;
    return false;
}

// A script case: the files it finds, its script (run from scripts/s.kam), its exit code, lines of the
// command window, and what it leaves.
struct Case {
    const char* name;
    std::function<void(const Folders&)> setup;
    std::string script;
    int code;
    std::vector<std::string> lines;    // whole lines of the command window, {run} and {scripts} expanded
    std::vector<std::string> written;  // regular files the run leaves, from the test folder
    std::vector<std::string> absent;   // paths that must not exist afterwards
    std::function<void(const Folders&)> check = nullptr;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        if (c.setup) c.setup(f);
        std::ofstream(f.scripts / "s.kam", std::ios::binary) << c.script;
        kamhost::Options options;
        options.run_dir = f.run.string();
        options.scripts = {(f.scripts / "s.kam").string()};
        options.echo = false;
        kamhost::Session session(options);
        EXPECT_EQ(session.Run(), c.code) << session.CommandWindow();
        const std::vector<std::string> window = Lines(session.CommandWindow());
        for (const std::string& line : c.lines)
            EXPECT_NE(std::find(window.begin(), window.end(), f.Expand(line)), window.end()) << f.Expand(line) << "\n"
                                                                                             << session.CommandWindow();
        EXPECT_EQ(session.CommandWindow().find("Success"), std::string::npos) << session.CommandWindow();
        for (const std::string& p : c.written) EXPECT_TRUE(fs::is_regular_file(f.root.Sub(p))) << p;
        for (const std::string& p : c.absent) EXPECT_FALSE(fs::exists(f.root.Sub(p))) << p;
        if (c.check) c.check(f);
        EXPECT_FALSE(HoldsTemporaries(f.run)) << "a temporary is left";
    }
}

const std::string kOpen = "@open scene.json\n";

auto FolderAt(const char* path) {
    return [path](const Folders& f) { fs::create_directories(f.root.Sub(path)); };
}
auto FifoAt(const char* path) {
    return [path](const Folders& f) { ASSERT_EQ(::mkfifo(f.root.Sub(path).c_str(), 0600), 0); };
}

// Refused by kind before anything is opened or begun (a FIFO opened for writing would wait for a
// reader for ever), and a missing file named with the folder it was looked for in, by its role.
TEST(RunFiles, RefusalsSayWhatIsThere) {
    RunCases({
        {"open a folder named .k3dm",
         FolderAt("run/x.k3dm"),
         "@open x.k3dm\n",
         2,
         {"cannot read x.k3dm: it is a folder"},
         {},
         {}},
        {"open a FIFO named .k3dm",
         FifoAt("run/f.k3dm"),
         "@open f.k3dm\n",
         2,
         {"cannot read f.k3dm: it is a FIFO, not a regular file"},
         {},
         {}},
        {"merge a folder",
         FolderAt("run/x.k3dm"),
         "@merge x.k3dm\n",
         2,
         {"cannot read x.k3dm: it is a folder"},
         {},
         {}},
        {"save to a folder",
         FolderAt("run/d.k3dm"),
         kOpen + "@save d.k3dm\n@dump events e.json\n",
         2,
         {"cannot write d.k3dm: it is a folder"},
         {},
         {"run/e.json"}},
        {"save to an empty name",
         nullptr,
         kOpen + "@save \"\"\n",
         2,
         {"@save writes .k3dm documents: \"\" does not end in .k3dm"},
         {},
         {}},
        {"save into a missing folder",
         nullptr,
         kOpen + "@save no/d.k3dm\n",
         2,
         {"cannot write no/d.k3dm: there is no folder {run}/no"},
         {},
         {}},
        {"dump to a device",
         nullptr,
         kOpen + "@dump doc /dev/null\n",
         2,
         {"cannot write /dev/null: it is a device, not a regular file"},
         {},
         {}},
        {"dump to a folder",
         FolderAt("run/d.json"),
         "@dump doc d.json\n",
         2,
         {"cannot write {run}/d.json: it is a folder"},
         {},
         {}},
        {"dump to a FIFO",
         FifoAt("run/p.json"),
         "@dump events p.json\n",
         2,
         {"cannot write {run}/p.json: it is a FIFO, not a regular file"},
         {},
         {}},
        {"dump into a missing folder",
         nullptr,
         "@dump doc no/such/d.json\n",
         2,
         {"cannot write {run}/no/such/d.json: there is no folder {run}/no/such"},
         {},
         {}},
        {"snapshot to a folder",
         FolderAt("run/s.png"),
         "@snapshot Top s.png\n",
         2,
         {"cannot write {run}/s.png: it is a folder"},
         {},
         {}},
        {"open a missing document",
         nullptr,
         "@open gone.k3dm\n",
         2,
         {"cannot read gone.k3dm: there is no such file in {run}"},
         {},
         {}},
        {"open a missing scene",
         nullptr,
         "@open gone.json\n",
         2,
         {"cannot read the scene gone.json: there is no such file in {scripts}"},
         {},
         {}},
        {"open a scene in a missing folder",
         nullptr,
         "@open sub/gone.json\n",
         2,
         {"cannot read the scene sub/gone.json: there is no folder {scripts}/sub"},
         {},
         {}},
    });
}

// One rule: documents, dumps and snapshots from the run folder, scenes from the script's; every file
// replaced whole, never written in place, so that the old file's second name keeps the old bytes.
TEST(RunFiles, OneRuleResolvesAndFilesAreReplacedWhole) {
    const auto linked = [](const char* path, const char* other) {
        return [path, other](const Folders& f) {
            std::ofstream(f.root.Sub(path), std::ios::binary) << "old";
            fs::create_hard_link(f.root.Sub(path), f.root.Sub(other));
        };
    };
    const auto unchanged = [](const char* other) {
        return [other](const Folders& f) { EXPECT_EQ(KAM_TestFolder::ReadAll(f.root.Sub(other)), "old"); };
    };
    RunCases({
        {"save and open from the run folder",
         nullptr,
         kOpen + "@save a.k3dm\n@open a.k3dm\n@expect objects 7\n@dump doc sub/../d.json\n@snapshot Top s.png\n",
         0,
         {"Command: @expect objects 7"},
         {"run/a.k3dm", "run/d.json", "run/s.png"},
         {"scripts/a.k3dm", "run/sub"}},
        {"save writes .k3dm only",
         nullptr,
         kOpen + "@save doc.json\n",
         2,
         {"@save writes .k3dm documents: \"doc.json\" does not end in .k3dm"},
         {},
         {"run/doc.json", "scripts/doc.json"}},
        {"dumps may leave the run folder",
         nullptr,
         kOpen + "@dump doc ../out.json\n@snapshot Top ../out.png\n",
         0,
         {},
         {"out.json", "out.png"},
         {"run/out.json"}},
        {"a dump replaces its file",
         linked("run/d.json", "keep.json"),
         kOpen + "@dump doc d.json\n",
         0,
         {},
         {"run/d.json"},
         {},
         unchanged("keep.json")},
        {"a snapshot replaces its file",
         linked("run/s.png", "keep.png"),
         kOpen + "@snapshot Top s.png\n",
         0,
         {},
         {"run/s.png"},
         {},
         unchanged("keep.png")},
        {"a save replaces its file",
         linked("run/a.k3dm", "keep.k3dm"),
         kOpen + "@save a.k3dm\n",
         0,
         {},
         {"run/a.k3dm"},
         {},
         unchanged("keep.k3dm")},
    });
}

// A saved document with one byte changed, at the offsets the format's records hold (the header's
// checksum at 30, then the layer table and object records): refused, naming where, and the document
// that was open stays as it was.
TEST(RunFiles, ADamagedDocumentIsRefusedAndLeavesTheDocument) {
    Folders f;
    kamhost::Options options;
    options.run_dir = f.run.string();
    options.echo = false;
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk);
    ASSERT_EQ(session.RunScriptText("@open scene.json\n@save good.k3dm\n@hide arc\n", "s.kam", f.scripts.string()),
              kamhost::kExitOk)
        << session.CommandWindow();
    const std::string good = KAM_TestFolder::ReadAll(f.run / "good.k3dm");
    ASSERT_GT(good.size(), 1200u);
    for (size_t at : {size_t(8), size_t(20), size_t(30), size_t(40), size_t(200), size_t(800), size_t(1200),
                      good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(at);
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ 0x10);
        std::ofstream(f.run / "bad.k3dm", std::ios::binary) << bad;
        ASSERT_EQ(session.RunScriptText("@open bad.k3dm\n", "s.kam", f.scripts.string()), kamhost::kExitScriptError);
        const std::vector<std::string> window = Lines(session.CommandWindow());
        const std::string& last = window.back();
        EXPECT_EQ(last.rfind("cannot read bad.k3dm: ", 0), 0u) << last;
        if (at >= 8 + 4) {
            EXPECT_NE(last.find("damaged"), std::string::npos) << last;
        }
        EXPECT_EQ(session.RunScriptText("@expect objects 7\n@expect hidden arc\n@expect undo yes\n", "s.kam",
                                        f.scripts.string()),
                  kamhost::kExitOk)
            << session.CommandWindow();
    }
    EXPECT_EQ(session.RunScriptText("@undo\n@expect visible arc\n@open good.k3dm\n@expect objects 7\n", "s.kam",
                                    f.scripts.string()),
              kamhost::kExitOk)
        << session.CommandWindow();
    EXPECT_EQ(session.Finish(), kamhost::kExitScriptError);
}

}  // namespace
