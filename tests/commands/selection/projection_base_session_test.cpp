// The projection base picked through the options bar in the host with the main plug-in: what the
// highlight conduit draws after each step, read from the draw log, and the bar's rows after a new
// document emptied the base.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/selection/scripts";

KAM_TestDump Read(const fs::path& file) {
    std::ifstream in(file);
    return KAM_TestDump::Parse(in);
}

// The highlight's drawing calls (the host's own objects are drawn in the object stage).
std::vector<KAM_TestDump> HighlightCalls(const KAM_TestDump& log) {
    std::vector<KAM_TestDump> out;
    for (const KAM_TestDump& c : log["calls"])
        if (c["stage"] == "channel" && c["call"].get<std::string>().rfind("Draw", 0) == 0) out.push_back(c);
    return out;
}

// Distance of a point from the border of the axis-aligned rectangle [x0, x1] x [y0, y1] at z = 0.
double OffBorder(double x, double y, double z, double x0, double x1, double y0, double y1) {
    const double inside = std::min({std::abs(x - x0), std::abs(x - x1), std::abs(y - y0), std::abs(y - y1)});
    const double outside = std::max({x0 - x, x - x1, y0 - y, y - y1, 0.0});
    return std::abs(z) + (outside > 0.0 ? outside : inside);
}

struct Drawn {
    int plateShaded = 0, plateOutlines = 0, meshShaded = 0, other = 0;
};

Drawn Classify(const KAM_TestDump& log) {
    Drawn d;
    for (const KAM_TestDump& c : HighlightCalls(log)) {
        const std::string call = c["call"];
        const KAM_TestDump& a = c["args"];
        if (call == "DrawShadedMesh" && a["vertices"] == 4) {
            ++d.meshShaded;
        } else if (call == "DrawShadedMesh") {
            ++d.plateShaded;
        } else if (call == "DrawPolyline") {
            // The surface's outline: grey, width 2, on the plate's border.
            EXPECT_EQ(a["colour"], KAM_TestDump::Parse("[192, 192, 192]"));
            EXPECT_EQ(a["thickness"], 2);
            const KAM_TestDump& p = a["points"];
            double worst = 0.0;
            for (size_t i = 0; i + 2 < p.size(); i += 3)
                worst = std::max(worst, OffBorder(p[i], p[i + 1], p[i + 2], -4, -1, -4, 4));
            EXPECT_LT(worst, 1e-9);
            ++d.plateOutlines;
        } else {
            ++d.other;
        }
    }
    return d;
}

// The enabled flag of each options-list row by its text, from a dialog dump.
void CollectRows(const KAM_TestDump& node, KAM_TestDump& out) {
    if (node.is_object()) {
        if (node.contains("options_list"))
            for (const KAM_TestDump& row : node["options_list"]["rows"])
                out[row["text"].get<std::string>()] = row["enabled"];
        for (const KAM_TestDump& item : node) CollectRows(item, out);
    } else if (node.is_array()) {
        for (const KAM_TestDump& item : node) CollectRows(item, out);
    }
}

KAM_TestDump Rows(const KAM_TestDump& dump) {
    KAM_TestDump out = KAM_TestDump::Object();
    CollectRows(dump, out);
    return out;
}

TEST(ProjectionBaseSession, PickedFromTheOptionsBar) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Path();
    options.echo = false;
    options.gl = false;
    options.strict = true;
    options.plugins = {KAM_PLYRA_PLUGIN};
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), 0);
    ASSERT_EQ(session.RunScriptFile(kScripts + "/projection_base.kam"), 0) << session.CommandWindow();
    EXPECT_NE(session.CommandWindow().find("Select projection Base"), std::string::npos);
    const fs::path run(folder.Path());

    struct Step {
        const char* file;
        bool plate, mesh;
    };
    for (const Step s :
         {Step{"surface.json", true, false}, Step{"mesh.json", false, true}, Step{"hidden.json", false, false},
          Step{"shown.json", false, true}, Step{"again.json", true, false}}) {
        SCOPED_TRACE(s.file);
        const KAM_TestDump log = Read(run / s.file);
        ASSERT_TRUE(log.is_object());
        const Drawn d = Classify(log);
        EXPECT_EQ(d.plateShaded > 0, s.plate);
        EXPECT_EQ(d.plateOutlines > 0, s.plate);
        // A mesh base is shaded without wires: no line of the highlight's.
        EXPECT_EQ(d.meshShaded > 0, s.mesh);
        EXPECT_EQ(d.other, 0);
    }

    // The new document emptied the base: "Active" and "Display" are greyed, "Select" is free.
    const KAM_TestDump before = Rows(Read(run / "page.json"));
    const KAM_TestDump after = Rows(Read(run / "closed.json"));
    EXPECT_EQ(before["Active"], true);
    EXPECT_EQ(before["Display"], true);
    EXPECT_EQ(after["Active"], false);
    EXPECT_EQ(after["Display"], false);
    EXPECT_EQ(after["Select"], true);
}

}  // namespace
