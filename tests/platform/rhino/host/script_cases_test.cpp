// Scripts run in the headless host as a user runs them, one table of cases: each a script over a few
// small scenes, its exit code, lines its command window must show in order, the files it must leave
// in the run folder, and pixels of the snapshots it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>

#include <stb_image.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAM_ASAN_HEAP 1
#endif
#endif
#if !defined(KAM_ASAN_HEAP) && defined(__SANITIZE_ADDRESS__)
#define KAM_ASAN_HEAP 1
#endif
#ifdef KAM_ASAN_HEAP
#include <sanitizer/allocator_interface.h>
#endif

#include "platform/gl/gl_context.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_display_host.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Rgb = std::array<int, 3>;

// A square surface of 10 units at z = 0 round the origin, a selected-to-be line above it and a point
// below: in Top (20 pixels a unit, the origin at the view's centre) the square's edges run along
// columns 300 and 500 and rows 200 and 400, the line along row 140, the point at (560, 460).
const char* const kSquare =
    "{\"format\": \"kamscene\", \"version\": 1, \"objects\": [\n"
    " {\"id\": \"floor\", \"geometry\": {\"type\": \"nurbs_surface\", \"degree\": [1, 1], \"knots\": [[0, 1], [0, "
    "1]],\n"
    "   \"points\": [[[-5, -5, 0], [-5, 5, 0]], [[5, -5, 0], [5, 5, 0]]]}},\n"
    " {\"id\": \"line\", \"geometry\": {\"type\": \"line\", \"points\": [[-8, 8, 1], [8, 8, 1]]}},\n"
    " {\"id\": \"dot\", \"geometry\": {\"type\": \"point\", \"point\": [8, -8, 0]}}]}\n";

// A square of side s round (c, c, 0), as a mesh.
std::string MeshSquare(double c, double s) {
    std::ostringstream out;
    const double a = c - s / 2, b = c + s / 2;
    out << "{\"format\": \"kamscene\", \"version\": 1, \"objects\": [{\"id\": \"sq\", \"geometry\": {\"type\": "
           "\"mesh\", "
        << "\"vertices\": [[" << a << ", " << a << ", 0], [" << b << ", " << a << ", 0], [" << b << ", " << b
        << ", 0], [" << a << ", " << b << ", 0]], \"faces\": [[0, 1, 2, 3]]}}]}\n";
    return out.str();
}

constexpr Rgb kGrey = {kViewBackground[0], kViewBackground[1], kViewBackground[2]};
constexpr Rgb kBlack = {kWireColour[0], kWireColour[1], kWireColour[2]};
constexpr Rgb kYellow = {kSelectionColour[0], kSelectionColour[1], kSelectionColour[2]};

// A pixel of a written snapshot: `is` the colour within a pixel of (x, y) (a one-pixel line may fall
// on either side of a pixel boundary), or `not` the colour at (x, y) itself.
struct PixelCheck {
    const char* file;
    int x, y;
    bool is;
    Rgb rgb;
};

struct ScriptCase {
    const char* name;
    std::string script;
    int code;
    std::vector<std::string> lines;  // in the command window, in this order
    std::vector<std::string> files;  // in the run folder
    std::vector<PixelCheck> pixels;
};

// Each case in a session of its own, the scenes in its script folder.
void RunCase(const ScriptCase& c) {
    SCOPED_TRACE(c.name);
    KAM_TestFolder folder;
    KAM_TestFolder::WriteBytes(folder.Sub("square.json"), kSquare);
    KAM_TestFolder::WriteBytes(folder.Sub("tiny.json"), MeshSquare(0.1, 0.01));
    KAM_TestFolder::WriteBytes(folder.Sub("huge.json"), MeshSquare(5000, 1000));
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk);
    EXPECT_EQ(session.RunScriptText(c.script, "case.kam", folder.Path()), c.code) << session.CommandWindow();
    EXPECT_EQ(session.Finish(), c.code);
    const std::string& window = session.CommandWindow();
    size_t at = 0;
    for (const std::string& line : c.lines) {
        const size_t found = window.find(line + "\n", at);
        EXPECT_NE(found, std::string::npos) << "no line \"" << line << "\" after offset " << at << " in:\n" << window;
        if (found != std::string::npos) at = found + line.size();
    }
    for (const std::string& file : c.files) EXPECT_TRUE(fs::is_regular_file(fs::path(options.run_dir) / file)) << file;
    for (const PixelCheck& p : c.pixels) {
        const std::string png = KAM_TestFolder::ReadAll(fs::path(options.run_dir) / p.file);
        int w = 0, h = 0, n = 0;
        unsigned char* rgb = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                                   static_cast<int>(png.size()), &w, &h, &n, 3);
        ASSERT_NE(rgb, nullptr) << p.file;
        const auto at_pixel = [&](int x, int y) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
            return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
        };
        bool near = false;
        for (int dy = -1; dy <= 1 && p.is; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (p.x + dx >= 0 && p.x + dx < w && p.y + dy >= 0 && p.y + dy < h)
                    near = near || at_pixel(p.x + dx, p.y + dy) == p.rgb;
        const Rgb seen = at_pixel(p.x, p.y);
        if (p.is)
            EXPECT_TRUE(near) << p.file << " (" << p.x << ", " << p.y << ") is " << seen[0] << "," << seen[1] << ","
                              << seen[2];
        else
            EXPECT_NE(seen, p.rgb) << p.file << " (" << p.x << ", " << p.y << ")";
        stbi_image_free(rgb);
    }
}

TEST(ScriptCases, SnapshotsShowTheDocument) {
    const ScriptCase cases[] = {
        // Nothing redrew after the open: the snapshot draws its view, as it is out of date.
        {"the first snapshot after an open",
         "@open square.json\n@snapshot Top t.png\n",
         kamhost::kExitOk,
         {"Command: @open square.json", "Command: @snapshot Top t.png"},
         {"t.png"},
         {{"t.png", 400, 300, false, kGrey}, {"t.png", 420, 320, false, kBlack}}},
        {"after a view is activated",
         "@open square.json\n@view Front\n@snapshot Front f.png\n",
         kamhost::kExitOk,
         {},
         {"f.png"},
         // The square seen edge on: its edges are a line along row 300; the line lies a unit above it, so
         // that only the square can draw that row.
         {{"f.png", 400, 300, true, kBlack}, {"f.png", 350, 300, true, kBlack}, {"f.png", 400, 250, true, kGrey}}},
        // The selection changes no object and asks for no redraw; the picture still shows it.
        {"after a selection",
         "@open square.json\n@snapshot Top a.png\n@select line\n@snapshot Top b.png\n",
         kamhost::kExitOk,
         {},
         {"a.png", "b.png"},
         {{"a.png", 400, 140, true, kBlack}, {"b.png", 400, 140, true, kYellow}, {"b.png", 400, 140, false, kBlack}}},
        {"after a wait",
         "@open square.json\n@wait 100\n@snapshot Right r.png\n",
         kamhost::kExitOk,
         {},
         {"r.png"},
         {{"r.png", 400, 300, true, kBlack}}},
        {"after a redraw",
         "@open square.json\n@redraw\n@snapshot Perspective p.png\n",
         kamhost::kExitOk,
         {},
         {"p.png"},
         {{"p.png", 400, 300, false, kGrey}}},
        // Edges over the shading, curves and points in the wire colour, the selection in its own.
        {"edges, wires and the selection",
         "@open square.json\n@select floor\n@snapshot Top s.png\n",
         kamhost::kExitOk,
         {},
         {"s.png"},
         {{"s.png", 300, 300, true, kYellow},
          {"s.png", 500, 250, true, kYellow},
          {"s.png", 400, 200, true, kYellow},
          {"s.png", 400, 300, false, kGrey},
          {"s.png", 400, 300, false, kYellow},
          {"s.png", 400, 140, true, kBlack},
          {"s.png", 560, 460, true, kBlack}}},
        {"edges of an unselected surface",
         "@open square.json\n@snapshot Top e.png\n",
         kamhost::kExitOk,
         {},
         {"e.png"},
         {{"e.png", 300, 300, true, kBlack}, {"e.png", 400, 400, true, kBlack}, {"e.png", 350, 250, false, kBlack}}},
        // Zoom extents: the box's larger side fills 90 % of the view across that side, centred.
        {"a small model framed",
         "@open tiny.json\n@zoom Top extents\n@snapshot Top z.png\n",
         kamhost::kExitOk,
         {},
         {"z.png"},
         {{"z.png", 400, 300, false, kGrey},
          {"z.png", 130, 300, true, kBlack},
          {"z.png", 400, 30, true, kBlack},
          {"z.png", 670, 570, true, kBlack},
          {"z.png", 100, 300, true, kGrey}}},
        {"a large model framed",
         "@open huge.json\n@zoom Top extents\n@snapshot Top z.png\n",
         kamhost::kExitOk,
         {},
         {"z.png"},
         {{"z.png", 400, 300, false, kGrey}, {"z.png", 130, 300, true, kBlack}, {"z.png", 670, 30, true, kBlack}}},
        {"a model framed in perspective",
         "@open huge.json\n@zoom Perspective extents\n@snapshot Perspective p.png\n",
         kamhost::kExitOk,
         {},
         {"p.png"},
         {{"p.png", 400, 300, false, kGrey}, {"p.png", 5, 5, true, kGrey}}},
        {"zoom of an unknown view",
         "@zoom Side extents\n",
         kamhost::kExitScriptError,
         {"no view is called \"Side\" (the views are Top, Front, Right, Perspective)"},
         {},
         {}},
        {"zoom without extents", "@zoom Top\n", kamhost::kExitScriptError, {"@zoom takes a view and extents"}, {}, {}},
        {"redraw with words", "@redraw Top\n", kamhost::kExitScriptError, {"@redraw takes nothing"}, {}, {}},
    };
    for (const ScriptCase& c : cases) RunCase(c);
}

// A session in process over a folder holding the square scene and a grid of n points p0, p1, ...
class DrawLog : public ::testing::Test {
protected:
    void WriteScenes(int points) {
        KAM_TestFolder::WriteBytes(m_folder.Sub("square.json"), kSquare);
        std::ostringstream grid;
        grid << "{\"format\": \"kamscene\", \"version\": 1, \"objects\": [\n";
        for (int i = 0; i < points; ++i)
            grid << (i ? ",\n" : "") << " {\"id\": \"p" << i << "\", \"geometry\": {\"type\": \"point\", \"point\": ["
                 << (i % 40) - 20 << ", " << (i / 40) - 15 << ", 0]}}";
        grid << "]}\n";
        KAM_TestFolder::WriteBytes(m_folder.Sub("points.json"), grid.str());
    }
    void Begin(bool draw_log, int points = 0) {
        WriteScenes(points);
        kamhost::Options options;
        options.run_dir = m_folder.Sub("run");
        options.echo = false;
        options.draw_log = draw_log;
        m_session = std::make_unique<kamhost::Session>(options);
        ASSERT_EQ(m_session->Start(), kamhost::kExitOk);
    }
    void TearDown() override {
        if (m_session) (void)m_session->Finish();
    }
    int Run(const std::string& script) { return m_session->RunScriptText(script, "t.kam", m_folder.Path()); }
    KAM_TestDump Dumped(const char* file) const {
        return KAM_TestDump::Parse(KAM_TestFolder::ReadAll(fs::path(m_session->RunFolder()) / file));
    }
    static std::vector<int> PassNumbers(const KAM_TestDump& dump) {
        std::vector<int> out;
        for (const KAM_TestDump& p : dump["passes"]) out.push_back(p["pass"].get<int>());
        return out;
    }
    // Whether every call belongs to one of the passes and every pass has calls.
    static bool CallsMatchPasses(const KAM_TestDump& dump) {
        std::vector<int> passes = PassNumbers(dump), seen;
        for (const KAM_TestDump& c : dump["calls"]) {
            const int pass = c["pass"].get<int>();
            if (std::find(passes.begin(), passes.end(), pass) == passes.end()) return false;
            if (std::find(seen.begin(), seen.end(), pass) == seen.end()) seen.push_back(pass);
        }
        return seen.size() == passes.size();
    }

    KAM_TestFolder m_folder;
    std::unique_ptr<kamhost::Session> m_session;
};

TEST_F(DrawLog, IsKeptFromTheStartWhileALaterLineDumpsIt) {
    Begin(false);
    EXPECT_EQ(Run("@open square.json\n@redraw\n@redraw\n@dump draw a.json\n@redraw\n@dump draw b.json\n@redraw\n"),
              kamhost::kExitOk)
        << m_session->CommandWindow();
    const KAM_TestDump a = Dumped("a.json"), b = Dumped("b.json");
    EXPECT_EQ(PassNumbers(a), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(CallsMatchPasses(a));
    // The second dump holds what came after the first.
    EXPECT_EQ(PassNumbers(b), (std::vector<int>{9, 10, 11, 12}));
    EXPECT_TRUE(CallsMatchPasses(b));
    // After the last dump nothing reads a log: none is kept.
    EXPECT_FALSE(RhinoDrawLogging());
    EXPECT_TRUE(RhinoDrawLog().empty());
    EXPECT_TRUE(RhinoDrawPasses().empty());
    ASSERT_EQ(RhinoLastPasses().size(), 4u);
    EXPECT_EQ(RhinoLastPasses()[0]->pass.pass, 13);
}

TEST_F(DrawLog, WithoutALogADumpWritesTheLastPassOfEachView) {
    Begin(false);
    EXPECT_EQ(Run("@open square.json\n@redraw\n@redraw\n"), kamhost::kExitOk) << m_session->CommandWindow();
    EXPECT_TRUE(RhinoDrawLog().empty());
    EXPECT_EQ(Run("@dump draw c.json\n"), kamhost::kExitOk) << m_session->CommandWindow();
    const KAM_TestDump c = Dumped("c.json");
    EXPECT_EQ(PassNumbers(c), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_TRUE(CallsMatchPasses(c));
    std::vector<std::string> views;
    for (const KAM_TestDump& p : c["passes"]) views.push_back(p["view"].get<std::string>());
    EXPECT_EQ(views, (std::vector<std::string>{"Top", "Front", "Right", "Perspective"}));
    // The floor's four edges, the line and the point in each view, after the shading.
    std::vector<std::string> top;
    for (const KAM_TestDump& call : c["calls"])
        if (call["view"] == "Top" && call["stage"] == "objects") top.push_back(call["call"].get<std::string>());
    EXPECT_EQ(top, (std::vector<std::string>{"DrawShadedMesh", "DrawPolyline", "DrawPolyline", "DrawPolyline",
                                             "DrawPolyline", "DrawPolyline", "DrawPoint"}));
}

TEST_F(DrawLog, TheRunOptionLogsEveryPass) {
    kamhost::Options parsed;
    std::string error;
    const char* argv[] = {"kamhost", "--draw-log", "s.kam"};
    ASSERT_TRUE(kamhost::ParseOptions(3, argv, parsed, error)) << error;
    EXPECT_TRUE(parsed.draw_log);
    Begin(true);
    EXPECT_EQ(Run("@open square.json\n@redraw\n@redraw\n"), kamhost::kExitOk) << m_session->CommandWindow();
    EXPECT_TRUE(RhinoDrawLogging());
    EXPECT_EQ(RhinoDrawPasses().size(), 8u);
    EXPECT_FALSE(RhinoDrawLog().empty());
}

// The heap the whole process has in use: the sanitizer allocator's count under ASan (which sees
// every malloc, Mesa's included), else malloc's own.
size_t HeapInUse() {
#ifdef KAM_ASAN_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// A thousand edits of a thousand points, each redrawing the four views, a move and its undo in turn
// (so that the undo records stay as they are): the process's heap, and what the host keeps of the
// drawing, stay within 10 % of their peak over the first ten edits. The passes run without the GL
// context (Mesa's clears of four views an edit would take most of the time): every record, event
// and undo step is made as with it. The thousand points run with KAM_TEST_LONG=1; otherwise 200
// (every edit's records are linear in the points, so a leak of one per point still shows).
TEST_F(DrawLog, AThousandEditsKeepTheMemoryOfTheFirstTen) {
    const char* long_tests = std::getenv("KAM_TEST_LONG");
    Begin(false, long_tests && std::string(long_tests) == "1" ? 1000 : 200);
    ASSERT_EQ(Run("@open points.json\n"), kamhost::kExitOk) << m_session->CommandWindow();
    GlEndContext();
    size_t heap_first = 0, heap_all = 0, records_first = 0, records_all = 0;
    for (int edit = 0; edit < 1000; ++edit) {
        ASSERT_EQ(Run(edit % 2 ? "@undo\n" : "@move p7 0.5,0,0\n"), kamhost::kExitOk)
            << edit << "\n"
            << m_session->CommandWindow().substr(0, 2000);
        const size_t heap = HeapInUse(), records = RhinoDrawRecordBytes();
        heap_all = std::max(heap_all, heap);
        records_all = std::max(records_all, records);
        if (edit < 10) {
            heap_first = std::max(heap_first, heap);
            records_first = std::max(records_first, records);
        }
    }
    EXPECT_GT(records_first, 0u);
    EXPECT_LE(records_all, records_first + records_first / 10);
    EXPECT_LE(heap_all, heap_first + heap_first / 10)
        << "the heap grew from " << heap_first << " to " << heap_all << " bytes";
    EXPECT_TRUE(RhinoDrawLog().empty());
}

// A pass's record of an object's wire refers to the object's polyline: a dump after the document
// that held it is gone still reads its points (the sanitizers see a freed one).
TEST_F(DrawLog, AWireRecordOutlivesItsObject) {
    Begin(false);
    KAM_TestFolder::WriteBytes(m_folder.Sub("empty.json"),
                               "{\"format\": \"kamscene\", \"version\": 1, \"objects\": []}\n");
    ASSERT_EQ(Run("@open square.json\n@redraw\n@open empty.json\n@dump draw d.json\n"), kamhost::kExitOk)
        << m_session->CommandWindow();
    const KAM_TestDump d = Dumped("d.json");
    int lines = 0;
    for (const KAM_TestDump& call : d["calls"]) {
        if (call["view"] != "Top" || call["call"] != "DrawPolyline") continue;
        const KAM_TestDump& points = call["args"]["points"];
        ASSERT_EQ(points.size(), 3 * call["args"]["count"].get<size_t>());
        // The line from (-8, 8, 1) to (8, 8, 1); the floor's edges lie on x = +-5 or y = +-5.
        bool on_line = true;
        for (size_t i = 0; i < points.size(); i += 3)
            on_line = on_line && points[i + 1].get<double>() == 8.0 && points[i + 2].get<double>() == 1.0 &&
                      std::abs(points[i].get<double>()) <= 8.0;
        if (!on_line) continue;
        ++lines;
        EXPECT_EQ(points[0].get<double>(), -8.0);
        EXPECT_EQ(points[points.size() - 3].get<double>(), 8.0);
    }
    EXPECT_EQ(lines, 1) << d["calls"].dump().substr(0, 2000);
}

// The document's points in the dumped calls of Top's objects stage, as [x, y, z, size, style, r, g, b].
std::vector<std::vector<double>> TopPoints(const KAM_TestDump& dump) {
    std::vector<std::vector<double>> out;
    for (const KAM_TestDump& call : dump["calls"]) {
        if (call["view"] != "Top" || call["stage"] != "objects" || call["call"] != "DrawPoint") continue;
        const KAM_TestDump& a = call["args"];
        out.push_back({a["point"][0].get<double>(), a["point"][1].get<double>(), a["point"][2].get<double>(),
                       a["size"].get<double>(), a["style"].get<double>(), a["colour"][0].get<double>(),
                       a["colour"][1].get<double>(), a["colour"][2].get<double>()});
    }
    return out;
}

// The grid of Begin's points as TopPoints gives them.
std::vector<std::vector<double>> GridPoints(int points) {
    std::vector<std::vector<double>> out;
    for (int i = 0; i < points; ++i) out.push_back({double(i % 40 - 20), double(i / 40 - 15), 0, 3, 1, 0, 0, 0});
    return out;
}

// The last passes keep a redraw's calls in a few bytes each (a point's call held several hundred in
// records of their own), and a dump still writes every one of them as it was made.
TEST_F(DrawLog, TheLastPassesHoldAFewBytesACallAndDumpEveryOne) {
    constexpr int kPoints = 2000;
    Begin(false, kPoints);
    ASSERT_EQ(Run("@open points.json\n@redraw\n"), kamhost::kExitOk) << m_session->CommandWindow();
    size_t calls = 0;
    for (const CRhinoViewPass* pass : RhinoLastPasses()) {
        EXPECT_EQ(pass->size(), pass->calls);
        calls += pass->size();
    }
    ASSERT_GE(calls, 4u * kPoints);
    EXPECT_LT(RhinoDrawRecordBytes(), calls * 200) << RhinoDrawRecordBytes() / calls << " bytes a call";
    ASSERT_EQ(Run("@dump draw d.json\n"), kamhost::kExitOk) << m_session->CommandWindow();
    EXPECT_EQ(TopPoints(Dumped("d.json")), GridPoints(kPoints));
}

// A redraw whose calls nothing can read keeps none: what the host holds does not grow with the
// document, and each pass still counts its calls and keeps its box.
TEST_F(DrawLog, PassesNoScriptCanReadKeepNoCalls) {
    Begin(false, 2000);
    ASSERT_EQ(Run("@open points.json\n"), kamhost::kExitOk) << m_session->CommandWindow();
    RhinoSetLastPassCallsKept(false);
    RhinoDrawViews();
    ASSERT_EQ(RhinoLastPasses().size(), 4u);
    for (const CRhinoViewPass* pass : RhinoLastPasses()) {
        EXPECT_EQ(pass->size(), 0u);
        EXPECT_GE(pass->calls, 2000u);
        EXPECT_TRUE(pass->pass.box.IsValid());
    }
    EXPECT_LT(RhinoDrawRecordBytes(), 16384u);
    RhinoSetLastPassCallsKept(true);
    RhinoDrawViews();
    EXPECT_EQ(RhinoLastPasses()[0]->size(), RhinoLastPasses()[0]->calls);
}

// A run knows its scripts: one that dumps the draw log later reads the last passes of the scripts
// before it, kept for it; a run that dumps none keeps none, and its scripts read as before.
TEST_F(DrawLog, ARunKeepsTheLastPassesForALaterScriptsDump) {
    WriteScenes(300);
    std::ofstream(m_folder.Sub("a.kam")) << "@open points.json\n@redraw\n";
    std::ofstream(m_folder.Sub("b.kam")) << "@snapshot Top t.png\n@dump draw d.json\n@redraw\n";
    std::ofstream(m_folder.Sub("c.kam")) << "@snapshot Top t.png\n";
    for (const bool dumps : {true, false}) {
        kamhost::Options options;
        options.run_dir = m_folder.Sub(dumps ? "run-dumps" : "run-quiet");
        options.echo = false;
        options.scripts = {m_folder.Sub("a.kam"), m_folder.Sub(dumps ? "b.kam" : "c.kam")};
        kamhost::Session session(options);
        EXPECT_EQ(session.Run(), kamhost::kExitOk) << session.CommandWindow();
        if (dumps) {
            const KAM_TestDump d = KAM_TestDump::Parse(KAM_TestFolder::ReadAll(fs::path(options.run_dir) / "d.json"));
            EXPECT_EQ(PassNumbers(d), (std::vector<int>{1, 2, 3, 4}));
            EXPECT_EQ(TopPoints(d), GridPoints(300));
        }
        EXPECT_TRUE(fs::exists(fs::path(options.run_dir) / "t.png"));
    }
}

// The events: kept while a later line of a running script, or of a script the run has still to
// run, dumps them, or always under the run option.
class EventLog : public DrawLog {
protected:
    static std::vector<std::string> Kinds(const KAM_TestDump& events) {
        std::vector<std::string> out;
        for (const KAM_TestDump& e : events) out.push_back(e["event"].get<std::string>());
        return out;
    }
};

TEST_F(EventLog, IsKeptOnlyWhileALaterLineDumpsIt) {
    Begin(false);
    ASSERT_EQ(Run("@open square.json\n@move line 0,0,1\n@undo\n"), kamhost::kExitOk) << m_session->CommandWindow();
    ASSERT_EQ(Run("@move dot 1,0,0\n@dump events a.json\n@move dot 1,0,0\n@dump events b.json\n@undo\n"),
              kamhost::kExitOk)
        << m_session->CommandWindow();
    ASSERT_EQ(Run("@undo\n@dump events c.json\n"), kamhost::kExitOk) << m_session->CommandWindow();
    // The first script dumps nothing: its events are not kept; each dump holds what its script did
    // (a move: the undone record purged the first time, the record begun, the replacement, the
    // record ended).
    const std::vector<std::string> first = {"purge", "undo", "replace", "delete", "add", "undo"};
    EXPECT_EQ(Kinds(Dumped("a.json")), first);
    std::vector<std::string> two = first;
    two.insert(two.end(), first.begin() + 1, first.end());
    EXPECT_EQ(Kinds(Dumped("b.json")), two);
    const std::vector<std::string> undo = Kinds(Dumped("c.json"));
    EXPECT_EQ(std::count(undo.begin(), undo.end(), "begin_command"), 0);
    EXPECT_EQ(std::count(undo.begin(), undo.end(), "replace"), 1);
}

// A run whose later script dumps the events writes every event of the run, as the run option does.
TEST_F(EventLog, ARunDumpingThemWritesWhatTheOptionKeeps) {
    std::ofstream(m_folder.Sub("square.json")) << kSquare;
    std::ofstream(m_folder.Sub("a.kam")) << "@open square.json\n@move line 0,0,1\n";
    std::ofstream(m_folder.Sub("b.kam")) << "@undo\n@dump events e.json\n@move dot 1,0,0\n";
    std::string dumped[2];
    for (int logged = 0; logged < 2; ++logged) {
        kamhost::Options options;
        options.run_dir = m_folder.Sub(logged ? "run-logged" : "run");
        options.echo = false;
        options.event_log = logged == 1;
        options.scripts = {m_folder.Sub("a.kam"), m_folder.Sub("b.kam")};
        kamhost::Session session(options);
        EXPECT_EQ(session.Run(), kamhost::kExitOk) << session.CommandWindow();
        dumped[logged] = KAM_TestFolder::ReadAll(fs::path(options.run_dir) / "e.json");
    }
    const std::vector<std::string> kinds = Kinds(KAM_TestDump::Parse(dumped[0]));
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "begin_open"), kinds.end()) << dumped[0];
    EXPECT_EQ(dumped[0], dumped[1]);
    kamhost::Options parsed;
    std::string error;
    const char* argv[] = {"kamhost", "--event-log", "s.kam"};
    ASSERT_TRUE(kamhost::ParseOptions(3, argv, parsed, error)) << error;
    EXPECT_TRUE(parsed.event_log);
}

}  // namespace
