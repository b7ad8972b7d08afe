// What the section commands' host sessions share: a sphere scene, the Top view's pixels, snapshots
// read back, dialog dumps searched by key.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/snapshot_image.h"

namespace section_session {

inline constexpr double kW = 0.70710678118654752;
inline constexpr double kUnit[9][3] = {{1, 0, 1},    {1, 1, kW}, {0, 1, 1},   {-1, 1, kW}, {-1, 0, 1},
                                       {-1, -1, kW}, {0, -1, 1}, {1, -1, kW}, {1, 0, 1}};

inline std::string Number(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// u turns about the z axis, v runs from the south pole to the north pole along a half circle.
inline std::string SphereJson(double r) {
    static const int kProfile[5] = {6, 7, 0, 1, 2};
    std::string s =
        "{\"type\": \"nurbs_surface\", \"degree\": [2, 2], \"knots\": [[0, 0, 1, 1, 2, 2, 3, 3, 4, 4], "
        "[0, 0, 1, 1, 2, 2]], \"points\": [";
    for (int i = 0; i < 9; ++i) {
        s += i ? ", [" : "[";
        for (int j = 0; j < 5; ++j) {
            const double* p = kUnit[kProfile[j]];
            const double rho = r * p[0], z = r * p[1];
            s += (j ? ", [" : "[") + Number(rho * kUnit[i][0]) + ", " + Number(rho * kUnit[i][1]) + ", " + Number(z) +
                 ", " + Number(kUnit[i][2] * p[2]) + "]";
        }
        s += "]";
    }
    return s + "]}";
}

// Top: 20 pixels a unit, the origin at the middle of the 800 x 600 picture, y up.

using Image = KAM_SnapshotImage;

struct SectionSession {
    explicit SectionSession(bool drawLog = false) {
        session = KAM_TestHostSession::NewSession(folder.Sub("run"), {KAM_PLYRA_PLUGIN}, true, drawLog);
        std::filesystem::create_directories(folder.Sub("scenes"));
        std::ofstream scene(folder.Sub("scenes") + "/scene.json");
        scene << R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [{"id": "sphere", "geometry": )"
              << SphereJson(2.0) << "}]}\n";
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", folder.Sub("scenes")); }
    std::string Window() const { return session->CommandWindow(); }
    std::string Path(const char* name) { return folder.Sub("run") + "/" + name; }
    KAM_TestDump Dialog(const char* name) {
        std::ifstream in(Path(name));
        std::stringstream s;
        s << in.rdbuf();
        return KAM_TestDump::Parse(s.str());
    }
    // The enabled flag of the window of a key in a dumped dialog; -1 when it is missing.
    int Enabled(const char* dump, const std::string& key) {
        const KAM_TestDump d = Dialog(dump);
        const KAM_TestDump* w = d.FindKey(key);
        return w ? (w->value("enabled", true) ? 1 : 0) : -1;
    }
    std::string Text(const char* dump, const std::string& key) {
        const KAM_TestDump d = Dialog(dump);
        const KAM_TestDump* w = d.FindKey(key);
        return w ? w->value("text", "?") : "missing";
    }
    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
};

// Red on the circle of radius r at five angles away from the sphere's iso-curves, none inside it.
inline void ExpectCircle(const Image& image, double r, bool shown, const char* what) {
    ASSERT_TRUE(image.data) << what;
    for (const double degrees : {30.0, 60.0, 120.0, 210.0, 300.0}) {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        EXPECT_EQ(image.RedNear(r * std::cos(a), r * std::sin(a)), shown) << what << " " << degrees;
        EXPECT_FALSE(image.RedNear(0.5 * r * std::cos(a), 0.5 * r * std::sin(a))) << what << " " << degrees;
    }
}

}  // namespace section_session
