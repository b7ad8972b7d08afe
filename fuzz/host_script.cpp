// Fuzz target: a whole headless-host session on a script, in process: lines parsed and run, scenes
// opened, the transcript and dumps written. Every run must end with a host exit code and leave a
// transcript whose every line is JSON. Scenes come from a fixture folder of good and broken files
// (Latin-1, UTF-16, binary, byte-order mark, CR line ends, a folder) in a folder whose name is
// Latin-1.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_get_object.h"
#include "platform/rhino/rhino_get_point.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string(1, c) + '\0';
    return out;
}

// The scene folder (the scripts' own folder) and the run folder, made once and removed at exit.
struct Fixture {
    fs::path root, scenes, run;
    Fixture() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kamhost-fuzz.XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        root = pattern;
        scenes = root / "sc\xE9nes";  // a Latin-1 folder name: every path built on it is no UTF-8
        run = root / "run";
        fs::create_directories(scenes);
        const std::string small =
            "{\"format\": \"kamscene\", \"version\": 1, \"layers\": [{\"name\": \"L\"}],\n"
            " \"objects\": [{\"id\": \"p\", \"layer\": \"L\", \"geometry\": {\"type\": \"point\", \"point\": [1, 2, "
            "3]}}]}\n";
        Write(scenes / "scene.json", KAM_TestFolder::ReadAll(fs::path(KAM_SOURCE_DIR) / "examples" / "scene.json"));
        Write(scenes / "small.json", small);
        Write(scenes / "bom.json", "\xEF\xBB\xBF" + small);
        std::string cr = small;
        for (char& c : cr) c = c == '\n' ? '\r' : c;
        Write(scenes / "cr.json", cr);
        std::string latin1 = small;
        latin1.replace(latin1.find("\"L\"}"), 3, "\"caf\xE9\"");
        Write(scenes / "latin1.json", latin1);
        Write(scenes / "utf16.json", Utf16(small));
        std::string binary;
        for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
        Write(scenes / "binary.json", binary);
        fs::create_directories(scenes / "folder.json");
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

const Fixture& TheFixture() {
    static const Fixture fixture;
    return fixture;
}

// Commands that open the object and point getters, so that picks, clicks, strokes and keys reach
// open gets: FuzzPick picks any number of objects (preselection on), FuzzPoint gets a point
// constrained to the document's first curve, FuzzStroke a point on mouse up.
class FuzzCommand : public CRhinoTestCommand {
public:
    FuzzCommand(const wchar_t* name, const char* id, int kind) : m_name(name), m_kind(kind) {
        (void)ON_UuidFromString(id, m_id);
    }
    ON_UUID CommandUUID() const override { return m_id; }
    const wchar_t* EnglishCommandName() override { return m_name; }
    result RunCommand(const CRhinoCommandContext&) override {
        if (m_kind == 0) {
            CRhinoGetObject get;
            get.EnablePreSelect(true, true);
            (void)get.GetObjects(1, 0);
            return get.CommandResult();
        }
        CRhinoGetPoint get;
        if (m_kind == 1 && RhinoApp().ActiveDoc()) {
            CRhinoObjectIterator it(*RhinoApp().ActiveDoc(), CRhinoObjectIterator::undeleted_objects);
            for (CRhinoObject* o = it.First(); o; o = it.Next())
                if (const ON_Curve* c = ON_Curve::Cast(o->Geometry())) {
                    (void)get.Constrain(*c);
                    break;
                }
        }
        (void)get.GetPoint(nullptr, m_kind == 2);
        return get.CommandResult();
    }

private:
    const wchar_t* m_name;
    ON_UUID m_id;
    int m_kind;
};

constexpr size_t kMaxScriptBytes = 16384;
constexpr size_t kMaxCostly = 8;

size_t Count(const std::string& text, const char* what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    // Paths stay in the fixture: a script naming a folder could write a dump anywhere.
    if (script.find('/') != std::string::npos) return 0;
    // Opens, dumps and snapshots cost the most and reach nothing new by repetition: a few of each keep every
    // input far from the time limit.
    if (size > kMaxScriptBytes || Count(script, "@open") > kMaxCostly || Count(script, "@dump") > kMaxCostly ||
        Count(script, "@snapshot") > kMaxCostly)
        return 0;
    const Fixture& fixture = TheFixture();
    kamhost::Options options;
    options.run_dir = fixture.run.string();
    options.echo = false;
    int ran = 0, finished = 0;
    {
        kamhost::Session session(options);
        if (session.Start() != kamhost::kExitOk) __builtin_trap();
        {
            // Registered for the script only: a command left in the table at shutdown is a fault.
            FuzzCommand pick(L"FuzzPick", "3f1e5a70-6c2d-4b8e-9a01-000000000001", 0);
            FuzzCommand point(L"FuzzPoint", "3f1e5a70-6c2d-4b8e-9a01-000000000002", 1);
            FuzzCommand stroke(L"FuzzStroke", "3f1e5a70-6c2d-4b8e-9a01-000000000003", 2);
            ran = session.RunScriptText(script, "fuzz.kam", fixture.scenes.string());
        }
        finished = session.Finish();
    }
    if (ran < kamhost::kExitOk || ran > kamhost::kExitScriptError || finished < ran ||
        finished > kamhost::kExitScriptError)
        __builtin_trap();
    std::istringstream transcript(KAM_TestFolder::ReadAll(fixture.run / "transcript.jsonl"));
    for (std::string line; std::getline(transcript, line);)
        if (!KAM_TestDump::Accept(line)) __builtin_trap();
    return 0;
}
