// The export services in the host, driven by the test plug-in's commands as the export plug-in calls
// them: mail files read back by Python's email package, zip archives by its zipfile module.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus_canvas.h"
#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kExamples = std::string(KAM_SOURCE_DIR) + "/examples";
const std::string kReader = std::string(KAM_SOURCE_DIR) + "/tests/platform/rhino/host/read_export.py";

struct ExportRun {
    KAM_TestFolder folder;
    kamhost::Options options;
    std::unique_ptr<kamhost::Session> session;
    explicit ExportRun(std::vector<std::string> plugins = {KAM_TEST_PLUGIN_A}) {
        options.run_dir = folder.Sub("run");
        options.echo = false;
        options.plugins = std::move(plugins);
        session = std::make_unique<kamhost::Session>(options);
    }
    int Script(const std::string& text) { return session->RunScriptText(text, "t.kam", kExamples); }
    const std::string& Window() const { return session->CommandWindow(); }
    fs::path Run() const { return session->RunFolder(); }
    std::vector<KAM_TestDump> Records(const std::string& kind) const {
        std::ifstream in(fs::path(options.run_dir) / "transcript.jsonl");
        std::vector<KAM_TestDump> out;
        for (std::string line; std::getline(in, line);) {
            KAM_TestDump j = KAM_TestDump::Parse(line);
            if (j.is_object() && j.value("kind", std::string()) == kind) out.push_back(j);
        }
        return out;
    }
};

// What Python's reader makes of a file.
KAM_TestDump ReadBack(const std::string& what, const fs::path& file) {
    const std::string command = "python3 '" + kReader + "' " + what + " '" + file.string() + "' 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return KAM_TestDump();
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    const int status = pclose(p);
    KAM_TestDump j = KAM_TestDump::Parse(out);
    EXPECT_EQ(status, 0) << out;
    return j;
}

// The attachment the test plug-in writes, made here again: every byte value three times, then a tail.
std::string PageHex() {
    static const char* const kDigits = "0123456789abcdef";
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    bytes += "<html>Ende</html>\r\n";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

TEST(ExportSession, MailFilesCarryTheSubjectNoteAndAttachmentAndTheAnswersFollowTheDirectives) {
    ExportRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("TestMail 1\nTestMail 2\n@mapi result 3\nTestMail 1\nTestMail 1\nTestMail 3\n"
                         "@mapi absent\nTestMail 1\n@expect result failure\n"),
              0)
        << run.Window();
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();

    // Each call: its answer, and the mail file only when the client took it.
    struct Call {
        int answer;
        const char* file;  // null: none written
    };
    const Call calls[] = {
        {0, "outbox/0001.eml"}, {0, "outbox/0002.eml"}, {3, nullptr}, {0, "outbox/0003.eml"}, {11, nullptr}};
    const std::vector<KAM_TestDump> records = run.Records("mapi");
    ASSERT_EQ(records.size(), std::size(calls)) << run.Window();  // the absent library made no call
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i]["answer"], calls[i].answer);
        EXPECT_EQ(records[i]["flags"], 9);
        EXPECT_EQ(records[i]["owner"], 0x1234);
        EXPECT_EQ(records[i]["file"], calls[i].file ? KAM_TestDump::String(calls[i].file) : KAM_TestDump());
    }
    EXPECT_FALSE(fs::exists(run.Run() / "outbox" / "0004.eml"));
    // The plug-in deleted its page right after each call; the mail kept its bytes.
    EXPECT_NE(run.Window().find("mail: no MAPI"), std::string::npos) << run.Window();
    EXPECT_EQ(run.Window().find("attachment deleted no"), std::string::npos) << run.Window();

    struct Mail {
        const char* file;
        const char* subject;  // decoded
        bool encoded;         // written as an RFC 2047 word
    };
    const Mail mails[] = {{"0001.eml", "Mod\xC3\xA8le", true},
                          {"0002.eml", "??????", false},  // Cyrillic has no ISO-8859-1 form
                          {"0003.eml", "Mod\xC3\xA8le", true}};
    for (const Mail& m : mails) {
        SCOPED_TRACE(m.file);
        const KAM_TestDump mail = ReadBack("mail", run.Run() / "outbox" / m.file);
        ASSERT_TRUE(mail.is_object());
        EXPECT_EQ(mail["subject"], m.subject);
        EXPECT_EQ(mail["raw_head"].get<std::string>().find("=?iso-8859-1?") != std::string::npos, m.encoded);
        EXPECT_TRUE(mail["to"].is_null());
        EXPECT_EQ(mail["unsent"], "1");
        EXPECT_EQ(mail["mime"], "1.0");
        EXPECT_EQ(mail["type"], "multipart/mixed");
        EXPECT_EQ(mail["defects"], 0);
        ASSERT_EQ(mail["parts"].size(), 2u);
        const KAM_TestDump& note = mail["parts"][0];
        EXPECT_EQ(note["type"], "text/plain");
        EXPECT_EQ(note["charset"], "iso-8859-1");
        // The note's line end, its Latin-1 letters, an '=' and a trailing space survive the transfer.
        EXPECT_EQ(note["text"],
                  "Die Seite im Anhang.\nGr\xC3\xBC\xC3\x9F"
                  "e = Ende ");
        const KAM_TestDump& page = mail["parts"][1];
        EXPECT_EQ(page["filename"], "Seite.html");
        EXPECT_EQ(page["type"], "text/html");
        EXPECT_EQ(page["hex"], PageHex());
    }
}

TEST(ExportSession, ZipArchivesHoldTheFileDeflatedAndTheModesBoundThePoll) {
    ExportRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    struct Case {
        const char* name;
        const char* lines;
        const char* printed;
        bool archive_holds_page;
    };
    const Case cases[] = {
        {"a page zipped", "TestZip 1\n", "zip folder yes, copy ok, count 1 after 1 polls in 1000 ms, live 0", true},
        {"a page that is not there", "TestZip 2\n",
         "zip folder yes, copy failed, count 0 after 10 polls in 11000 ms, live 0", false},
        {"the archive a text file", "TestZip 3\n", "zip folder no, copy failed, count -1 after 0 polls in 0 ms, live 0",
         false},
        {"the copy stalls", "@zip stall\nTestZip 1\n",
         "zip folder yes, copy ok, count 0 after 10 polls in 11000 ms, live 0", true},
        {"the name space fails", "@zip fail\nTestZip 1\n",
         "zip folder no, copy failed, count -1 after 0 polls in 0 ms, live 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run.Script(c.lines), 0) << run.Window();
        EXPECT_NE(run.Window().find(c.printed), std::string::npos) << run.Window();
        const fs::path archive = run.Run() / "temp" / "Seite.zip";
        if (!c.archive_holds_page) continue;
        const KAM_TestDump z = ReadBack("zip", archive);
        ASSERT_TRUE(z.is_object());
        EXPECT_TRUE(z["bad"].is_null());
        ASSERT_EQ(z["entries"].size(), 1u);
        EXPECT_EQ(z["entries"][0]["name"], "Seite.html");
        EXPECT_EQ(z["entries"][0]["compress"], 8);  // deflated
        EXPECT_EQ(z["entries"][0]["hex"], PageHex());
    }
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    // Each CopyHere is recorded with its answer: added, the missing page, added under stall.
    const std::vector<KAM_TestDump> zips = run.Records("zip");
    ASSERT_EQ(zips.size(), 3u);
    EXPECT_EQ(zips[0]["answer"], 0);
    EXPECT_EQ(zips[0]["archive"], "temp/Seite.zip");
    EXPECT_EQ(zips[0]["source"], "temp/Seite.html");
    EXPECT_EQ(zips[1]["answer"], static_cast<int32_t>(0x80070002u));
    EXPECT_EQ(zips[2]["answer"], 0);
}

TEST(ExportSession, APlugInFindsAndDrivesTheOtherInItsOwnStateAndGetsItsLineBack) {
    struct Case {
        const char* name;
        std::vector<std::string> plugins;
        const char* script;
        std::vector<const char*> printed;  // in this order
    };
    const Case cases[] = {
        {"B drives A, both numbers on its line",
         {KAM_TEST_PLUGIN_A, KAM_TEST_PLUGIN_B},
         "TestDriveB 5 6\n",
         {"driveB: other TestPlugIn, file libkam_test_plugin_A.so",
          "state: own state yes, template \"variant\" hidden, number 42",
          "driveB: ran yes, back in own state yes, template \"variantB\", numbers 5 6"}},
        {"A drives B, the second number on the next line",
         {KAM_TEST_PLUGIN_A, KAM_TEST_PLUGIN_B},
         "TestDrive 7\n8\n",
         {"drive: other TestPlugInB, file libkam_test_plugin_B.so",
          "stateB: own state yes, template \"variantB\" hidden, number 42",
          "drive: ran yes, back in own state yes, template \"variant\", numbers 7 8"}},
        {"A alone finds none",
         {KAM_TEST_PLUGIN_A},
         "TestDrive 1 2\n",
         {"drive: other not loaded, file ", ", numbers 1 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportRun run(c.plugins);
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        (void)run.Script(c.script);
        size_t at = 0;
        for (const char* p : c.printed) {
            const size_t found = run.Window().find(p, at);
            ASSERT_NE(found, std::string::npos) << p << "\n" << run.Window();
            at = found;
        }
        (void)run.session->Finish();
    }
}

// The run folder's C:\temp\pages: two pages and a folder.
void MakePages(const fs::path& run) {
    fs::create_directories(run / "temp" / "pages" / "sub");
    std::ofstream(run / "temp" / "pages" / "a.html") << "a";
    std::ofstream(run / "temp" / "pages" / "b.html") << "b";
}

// The window handles the plug-in printed for its preview statics, in order.
std::vector<HWND> PreviewWindows(const std::string& window) {
    std::vector<HWND> out;
    const std::string mark = "preview window ";
    for (size_t at = window.find(mark); at != std::string::npos; at = window.find(mark, at + 1))
        out.push_back(reinterpret_cast<HWND>(static_cast<intptr_t>(std::stoll(window.substr(at + mark.size())))));
    return out;
}

TEST(ExportSession, TheFileDialogNotifiesSelectionsWithPathsAndAnswersAsAPersonWould) {
    struct Case {
        const char* name;
        const char* script;
        int code;                          // the script's exit code
        std::vector<const char*> printed;  // in this order
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {"three picks, the same item again too, then a folder; a name gets the extension",
         "TestSaveDialog 4096\n@file select a.html\n@file select b.html\n@file select A.HTML\n@file select sub\n"
         "@file c\n",
         0,
         {"folder change C:\\temp\\pages", "preview drew grey", "selected 1 C:\\temp\\pages\\a.html, chain same",
          "preview drew the picture", "selected 2 C:\\temp\\pages\\b.html, chain same",
          "selected 1 C:\\temp\\pages\\a.html, chain same", "selected 0 C:\\temp\\pages\\sub, chain same",
          "preview sub (a folder)", "preview drew grey", "dialog answered 1, path C:\\temp\\pages\\c.html, error 0"},
         {"differs"}},
        {"overwriting asks; no keeps the dialog open, yes takes the file",
         "TestSaveDialog 4096\n@file a.html\n@msgbox no\n@file b\n@msgbox yes\n",
         0,
         {"a.html already exists.", "b.html already exists.", "dialog answered 1, path C:\\temp\\pages\\b.html"},
         {"path C:\\temp\\pages\\a.html"}},
        {"a path over the buffer cancels",
         "TestSaveDialog 20\n@file c\n",
         0,
         {"dialog answered 2, path -, error 12291"},
         {}},
        {"a path that just fits",
         "TestSaveDialog 21\n@file c\n",
         0,
         {"dialog answered 1, path C:\\temp\\pages\\c.html, error 0"},
         {}},
        {"no answer line cancels and leaves the line",
         "TestSaveDialog 4096\nTestNumbers 1 2\n",
         0,
         {"dialog answered 2, path -, error 0", "numbers 1 2"},
         {}},
        {"a Windows path in another folder; one in a folder that is not there is refused with a message, the dialog "
         "staying open",
         "TestSaveDialog 4096\n@file \"C:\\temp\\nowhere\\d\"\n@msgbox ok\n@file \"C:/temp/pages/sub/d\"\n",
         0,
         {"Path does not exist.", "dialog answered 1, path C:\\temp\\pages\\sub\\d.html, error 0"},
         {}},
        {"@file cancel",
         "TestSaveDialog 4096\n@file select a.html\n@file cancel\n",
         0,
         {"selected 1", "dialog answered 2, path -, error 0"},
         {}},
        {"a name outside the folder is a script error, and the dialog cancels",
         "TestSaveDialog 4096\n@file select \"..\\x.html\"\n",
         kamhost::kExitScriptError,
         {"is not in the folder C:\\temp\\pages", "dialog answered 2"},
         {}},
        {"a name the folder lacks",
         "TestSaveDialog 4096\n@file select z.html\n",
         kamhost::kExitScriptError,
         {"has no item \"z.html\"", "dialog answered 2"},
         {}},
        {"@file with no dialog open",
         "@file c\n",
         kamhost::kExitScriptError,
         {"@file answers no open file dialog"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportRun run;
        MakePages(run.folder.Sub("run"));
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        EXPECT_EQ(run.Script(c.script), c.code) << run.Window();
        size_t at = 0;
        for (const char* p : c.printed) {
            const size_t found = run.Window().find(p, at);
            ASSERT_NE(found, std::string::npos) << p << "\n" << run.Window();
            at = found;
        }
        for (const char* p : c.absent) EXPECT_EQ(run.Window().find(p), std::string::npos) << p;
        (void)run.session->Finish();
    }
}

TEST(ExportSession, ThePreviewPaneShowsThePictureStretchedOrGreyAtItsPixels) {
    ExportRun run;
    MakePages(run.folder.Sub("run"));
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("TestSaveDialog 4096\n@file select b.html\n@dump dialog \"Save As\" picture.json\n"
                         "@file cancel\nTestSaveDialog 4096\n@file select sub\n@dump dialog \"Save As\" grey.json\n"
                         "@file cancel\n"),
              0)
        << run.Window();
    const std::vector<HWND> statics = PreviewWindows(run.Window());
    ASSERT_EQ(statics.size(), 2u) << run.Window();
    // The pane's control 1002 is 110 x 76 dialog units: 165 x 124 pixels on base units 6 x 13.
    const int w = 165, h = 124;
    int width = 0, height = 0;
    std::vector<Gdiplus::ARGB> pixels;
    ASSERT_TRUE(GdipWindowSurface(statics[0], width, height, pixels));
    ASSERT_EQ(width, w);
    ASSERT_EQ(height, h);
    // The 4 x 2 picture stretched over the whole control: each source pixel fills a quarter of the
    // width and half the height; the centre of each block, and its inner corners, show its colour.
    const Gdiplus::ARGB picture[2][4] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF},
                                         {0xFF000000, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) {
            const int x0 = col * w / 4, x1 = (col + 1) * w / 4 - 1, y0 = row * h / 2, y1 = (row + 1) * h / 2 - 1;
            for (const auto& [x, y] :
                 {std::pair{(x0 + x1) / 2, (y0 + y1) / 2}, std::pair{x0 + 1, y0 + 1}, std::pair{x1 - 1, y1 - 1}}) {
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                EXPECT_EQ(pixels[static_cast<size_t>(y) * w + x], picture[row][col]);
            }
        }
    ASSERT_TRUE(GdipWindowSurface(statics[1], width, height, pixels));
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFF0F0F0u), static_cast<long>(w * h));
    // The dump tells the same: a picture of 4 x 2 over the client, then the grey fill.
    const auto drawn = [&](const char* file) {
        std::ifstream in(run.Run() / file);
        const KAM_TestDump d = KAM_TestDump::Parse(in);
        for (const KAM_TestDump& pane : d["children"])
            for (const KAM_TestDump& c : pane.value("children", KAM_TestDump::Array()))
                if (c.value("id", 0) == 1002) return c["drawn"];
        return KAM_TestDump();
    };
    EXPECT_EQ(drawn("picture.json"),
              KAM_TestDump::Parse(R"({"kind": "image", "picture": [4, 2], "rect": [0, 0, 165, 124]})"));
    EXPECT_EQ(drawn("grey.json"),
              KAM_TestDump::Parse(R"({"kind": "fill", "colour": [240, 240, 240], "rect": [0, 0, 165, 124]})"));
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

TEST(ExportSession, TheHostMessageBoxIsAnsweredByTheScriptAndRecorded) {
    ExportRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("TestMessageBox\n@msgbox no\nTestMessageBox\n"), 0) << run.Window();
    (void)run.session->Finish();
    const std::vector<KAM_TestDump> boxes = run.Records("message_box");
    ASSERT_EQ(boxes.size(), 2u);
    for (const KAM_TestDump& b : boxes) {
        EXPECT_EQ(b["caption"], "Export");
        EXPECT_EQ(b["text"], "Replace the page?");
        EXPECT_EQ(b["type"], 0x34);  // MB_YESNO | MB_ICONWARNING
    }
    EXPECT_EQ(boxes[0]["answer"], 7);  // IDNO, as the line says
    EXPECT_EQ(boxes[1]["answer"], 6);  // no line: the default button, Yes
    EXPECT_NE(run.Window().find("message box answered 7"), std::string::npos);
    EXPECT_NE(run.Window().find("message box answered 6"), std::string::npos);
}

TEST(ExportSession, FOneInADialogSendsItHelpAndTheAnswerIsRecorded) {
    ExportRun run({KAM_TEST_PLUGIN_A, KAM_TEST_PLUGIN_B});
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    // The help dialog answers from its own map; B's plain test dialog leaves it to the default, which
    // passes it up to the main window: no answer.
    ASSERT_EQ(run.Script("TestHelpDialog\n@dlg \"Test Dialog\" help #1001\n"
                         "TestDialogB\n@dlg \"Test DialogB\" help #1001\n@dlg \"Test DialogB\" help x\n"),
              kamhost::kExitScriptError)
        << run.Window();
    (void)run.session->Finish();
    EXPECT_NE(run.Window().find("help for control 1001, context type 1, in own state yes"), std::string::npos)
        << run.Window();
    const std::vector<KAM_TestDump> helps = run.Records("help_key");
    ASSERT_EQ(helps.size(), 2u) << run.Window();
    EXPECT_EQ(helps[0]["control"], 1001);
    EXPECT_EQ(helps[0]["window"], "Test Dialog");
    EXPECT_EQ(helps[0]["answer"], 1);
    EXPECT_EQ(helps[1]["control"], 1001);
    EXPECT_EQ(helps[1]["window"], "Test DialogB");
    EXPECT_EQ(helps[1]["answer"], 0);
}

TEST(ExportSession, MalformedExportDirectivesAreScriptErrors) {
    ExportRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    for (const char* line : {"@mapi result x\n", "@mapi result -1\n", "@mapi\n", "@mapi present\n", "@zip\n",
                             "@zip slow\n", "@zip stall fail\n"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(run.Script(line), kamhost::kExitScriptError) << run.Window();
    }
    (void)run.session->Finish();
}

}  // namespace
