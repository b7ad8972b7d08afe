// The Flange command in the host with the main plug-in, on a bowed biquadratic plate z = a(x) + a(y)
// over [0, 10]^2: three of its edges picked as one chain, flanged along the plate's normal. The
// result is read back with `@dump geometry` and measured by the test's own evaluation: the base edge
// on the picked edges, the rulings along the plate's normal at the asked length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/scene_nurbs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace scene_nurbs;

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/patches/scripts";

class FlangeSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.session->Start(), kamhost::kExitOk) << host.Window(); }
    int Run(const std::string& text) { return host.Run(text, kScripts); }
    KAM_TestDump Read(const std::string& name) const { return host.Read(name); }
    std::string Window() const { return host.Window(); }

    KAM_TestFolder folder;
    KAM_TestHostSession host{folder.Sub("run"), {KAM_PLYRA_PLUGIN}};
};

// The plate's boundary as four fine polylines, and the nearest point of it to p: its distance and
// the fractions (u, v) there.
struct OnBoundary {
    double distance = 1e300;
    double fu = 0, fv = 0;
};
class Boundary {
public:
    explicit Boundary(const Surface& plate) {
        const int n = 2000;
        for (int side = 0; side < 4; ++side)
            for (int k = 0; k <= n; ++k) {
                const double s = double(k) / n;
                const double fu = side == 0 || side == 2 ? s : (side == 1 ? 1.0 : 0.0);
                const double fv = side == 1 || side == 3 ? s : (side == 2 ? 1.0 : 0.0);
                points_[side].push_back({plate.AtF(fu, fv), fu, fv});
            }
    }
    OnBoundary Nearest(const V3& p) const {
        OnBoundary best;
        for (const auto& line : points_)
            for (std::size_t k = 0; k + 1 < line.size(); ++k) {
                const V3 e = line[k + 1].p - line[k].p;
                const double t = std::clamp(Dot(p - line[k].p, e) / Dot(e, e), 0.0, 1.0);
                const double d = Norm(p - (line[k].p + t * e));
                if (d < best.distance)
                    best = {d, line[k].fu + t * (line[k + 1].fu - line[k].fu),
                            line[k].fv + t * (line[k + 1].fv - line[k].fv)};
            }
        return best;
    }

private:
    struct Sample {
        V3 p;
        double fu, fv;
    };
    std::vector<Sample> points_[4];
};

// A flange of no width is refused at OK, with its cause in the command window (the script's own
// expectations), and the run ends in failure.
TEST_F(FlangeSession, AFlangeOfZeroAreaIsRefused) {
    std::ifstream in(kScripts + "/flange_checks.kam");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Run(text), kamhost::kExitOk) << Window();
    EXPECT_EQ(Window().find("Flange run ended: success"), Window().rfind("Flange run ended: success")) << Window();
}

// The chain's flange measured; then OK makes one undo record, undo and redo take it away and back,
// and a second run shows the stored length and angle.
TEST_F(FlangeSession, ThreeEdgeChainFlangesAlongTheNormalAndTheSettingsComeBack) {
    ASSERT_EQ(Run(R"(@open flange_scene.json
TQFlange
@pick plate.edge 0
@pick plate.edge 1
@pick plate.edge 2
@enter
@dlg "Flange" set key:FL_FlangeLength 3
@dlg "Flange" click "Apply"
@dlg "Flange" click "Ok"
@expect objects 2
@dump geometry plate new1 flange.json
@undo
@expect objects 1
@expect undo no
@redo
@expect objects 2
TQFlange
@dump dialog "Flange" second.json
@dlg "Flange" click "Cancel"
@expect objects 2
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump scene = Read("flange.json");
    ASSERT_TRUE(Object(scene, "plate"));
    ASSERT_TRUE(Object(scene, "new1")) << Window();
    const Surface plate(*Object(scene, "plate")), flange(*Object(scene, "new1"));
    // Half the document's tolerance 0.001.
    const double chord = 0.0005;
    const Boundary boundary(plate);
    double base = 0, length = 0, direction = 0;
    int corners = 0;
    for (int i = 0; i <= 150; ++i) {
        const double s = i / 150.0;
        const V3 b = flange.AtF(s, 0), t = flange.AtF(s, 1);
        const OnBoundary on = boundary.Nearest(b);
        base = std::max(base, on.distance);
        length = std::max(length, std::fabs(Norm(t - b) - 3.0));
        // Away from the plate's corners, where the normal of either edge applies.
        const bool corner = (on.fu < 0.01 || on.fu > 0.99) && (on.fv < 0.01 || on.fv > 0.99);
        if (corner) {
            ++corners;
            continue;
        }
        const V3 n = plate.NormalF(on.fu, on.fv), r = Unit(t - b);
        direction = std::max(direction, std::min(Norm(r - n), Norm(r + n)));
    }
    EXPECT_LT(base, chord);
    EXPECT_LT(length, 1e-3);
    EXPECT_LT(direction, 1e-3);
    EXPECT_LE(corners, 10);
    // The second run starts with the stored length.
    const KAM_TestDump second = Read("second.json");
    const KAM_TestDump* shown = Widget(second, "FL_FlangeLength");
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)["text"].get<std::string>().substr(0, 1), "3");
    // In the normal mode the free vector is off and the angle and invert on; single surface waits
    // for both sides.
    const struct {
        const char* key;
        bool enabled;
    } states[] = {{"FL_FlangeDirection.0", false},
                  {"FL_FlangeAngle", true},
                  {"FL_InvertDirection", true},
                  {"FL_SingleSurface", false},
                  {"FL_BothSides", true}};
    for (const auto& st : states) {
        const KAM_TestDump* w = Widget(second, st.key);
        ASSERT_TRUE(w) << st.key;
        EXPECT_EQ((*w)["enabled"].get<bool>(), st.enabled) << st.key;
    }
}

// The vector tool's tip dragged in Top (20 pixels a unit about the origin at 400, 300) with Shift
// held: the length follows the tip, the flange is computed during the drag and at its end, and OK
// keeps the dragged flange. The first run, along X, tells where the tool sits: at the chain's start.
TEST_F(FlangeSession, DraggedTipSetsTheLengthAndTheFlangeFollows) {
    ASSERT_EQ(Run(R"(@open flange_scene.json
@view Top
TQFlange
@pick plate.edge 0
@pick plate.edge 1
@pick plate.edge 2
@enter
@dlg "Flange" select key:FL_DirectionMode "X"
@dlg "Flange" set key:FL_FlangeLength 3
@dlg "Flange" click "Ok"
@dump geometry new1 along_x.json
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump first = Read("along_x.json");
    ASSERT_TRUE(Object(first, "new1")) << Window();
    const Surface alongX(*Object(first, "new1"));
    const V3 start = alongX.AtF(0, 0);
    // Along X at angle 0 every ruling is (3, 0, 0).
    EXPECT_LT(Norm(alongX.AtF(0.5, 1) - alongX.AtF(0.5, 0) - V3{3, 0, 0}), 1e-3);
    // The press lands on the arrow's head, half a unit short of its tip.
    const int tx = static_cast<int>(std::lround(400 + 20 * (start.x + 2.5))),
              ty = static_cast<int>(std::lround(300 - 20 * start.y));
    auto at = [&](int dx) { return std::to_string(tx + dx) + "," + std::to_string(ty); };
    ASSERT_EQ(Run("TQFlange\n@pick plate.edge 0\n@pick plate.edge 1\n@pick plate.edge 2\n@enter\n"
                  "@key down shift\n@mouse move " +
                  std::to_string(tx) + " " + std::to_string(ty) + "\n@drag 0:" + at(0) + " 10:" + at(10) +
                  " 20:" + at(20) + " 30:" + at(40) +
                  "\n@key up shift\n@dump dialog \"Flange\" dragged.json\n@dlg \"Flange\" click \"Ok\"\n"
                  "@expect objects 3\n@dump geometry new2 dragged_geo.json\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump dialog = Read("dragged.json");
    const KAM_TestDump* shown = Widget(dialog, "FL_FlangeLength");
    ASSERT_TRUE(shown);
    // Further out than the 3 it started from, at most the two units of the drag.
    const double draggedLength = std::stod((*shown)["text"].get<std::string>());
    EXPECT_GT(draggedLength, 4.0);
    EXPECT_LT(draggedLength, 5.1);
    const KAM_TestDump second = Read("dragged_geo.json");
    ASSERT_TRUE(Object(second, "new2")) << Window();
    const Surface dragged(*Object(second, "new2"));
    const double length = Norm(dragged.AtF(0.5, 1) - dragged.AtF(0.5, 0));
    EXPECT_NEAR(length, draggedLength, 0.051);
}

}  // namespace
