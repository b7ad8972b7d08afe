// The Surfaces From Curve Net command in the host with the main plug-in, on the 3 x 3 net of
// quadratics over z = f(x) + f(y), f(t) = t (10 - t) / 50: four cells, one patch each, every
// boundary on its curves (measured against the closed form of the net), one undo record for OK and
// the settings of the first run in the second.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/scene_nurbs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace scene_nurbs;

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/patches/scripts";

double F(double t) { return t * (10 - t) / 50; }

// The distance of p from the nearest curve of the net, from the curves' closed form: a curve at
// y = c holds the points (x, c, f(x) + f(c)) for x in [0, 10], and likewise in y.
double ToNet(const V3& p) {
    double best = 1e300;
    for (double c : {0.0, 5.0, 10.0}) {
        const double x = std::clamp(p.x, 0.0, 10.0), y = std::clamp(p.y, 0.0, 10.0);
        const V3 onX{x, c, F(x) + F(c)}, onY{c, y, F(c) + F(y)};
        // The curve point at p's own abscissa: a bound from above on the true distance.
        best = std::min({best, Norm(p - onX), Norm(p - onY)});
    }
    return best;
}

class CurveNetSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.session->Start(), kamhost::kExitOk) << host.Window(); }
    int Run(const std::string& text) { return host.Run(text, kScripts); }
    KAM_TestDump Read(const std::string& name) const { return host.Read(name); }
    std::string Window() const { return host.Window(); }

    KAM_TestFolder folder;
    KAM_TestHostSession host{folder.Sub("run"), {KAM_PLYRA_PLUGIN}};
};

TEST_F(CurveNetSession, ThreeByThreeNetFillsFourCellsUndoesAsOneAndKeepsItsSettings) {
    ASSERT_EQ(Run(R"(@open curve_net_scene.json
TQSurfacesFromCurveNet
@pick x0
@pick x1
@pick x2
@pick y0
@pick y1
@pick y2
@enter
@dlg "Surfaces From Curve Net" set key:MaximalHoleSize 4
@dlg "Surfaces From Curve Net" click "Apply"
@dump dialog "Surfaces From Curve Net" applied.json
@dlg "Surfaces From Curve Net" click "Ok"
@expect objects 10
@dump geometry new1 new2 new3 new4 net.json
@undo
@expect objects 6
@expect undo no
@redo
@expect objects 10
TQSurfacesFromCurveNet
@dump dialog "Surfaces From Curve Net" second.json
@dlg "Surfaces From Curve Net" click "Cancel"
@expect objects 10
)"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump applied = Read("applied.json");
    const KAM_TestDump* count = Widget(applied, "CreatedSurfacesCount");
    ASSERT_TRUE(count);
    EXPECT_EQ((*count)["text"], "4");
    const KAM_TestDump net = Read("net.json");
    double worst = 0;
    for (const char* name : {"new1", "new2", "new3", "new4"}) {
        ASSERT_TRUE(Object(net, name)) << name << Window();
        const Surface s(*Object(net, name));
        for (int i = 0; i <= 40; ++i) {
            const double f = i / 40.0;
            for (const V3& p : {s.AtF(f, 0), s.AtF(f, 1), s.AtF(0, f), s.AtF(1, f)}) worst = std::max(worst, ToNet(p));
        }
    }
    // The document tolerance of the scene.
    EXPECT_LT(worst, 1e-3);
    const KAM_TestDump second = Read("second.json");
    const KAM_TestDump* size = Widget(second, "MaximalHoleSize");
    ASSERT_TRUE(size);
    EXPECT_EQ((*size)["text"], "4");
}

}  // namespace
