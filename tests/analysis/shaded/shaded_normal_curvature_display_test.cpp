// The shaded normal curvature conduit: the 66-entry ramp, the texture coordinate rules, and a pass
// over a refined field x in [0, 0.3] with the range [0.1, 0.2]: black below, white above, the hues
// between, the borders on the iso-lines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "analysis/shaded/shaded_normal_curvature_display.h"
#include "tests/analysis/shaded/shaded_fixtures.h"
#include "tests/display/host/host_display_fixture.h"

namespace {

using shaded_fixtures::Grid;
using shaded_fixtures::WithValues;

TEST(ShadedNormalCurvatureDisplay, RampAndTexCoords) {
    KAM_ShadedNormalCurvatureDisplay display;
    int count = 0;
    const unsigned char* ramp = display.GetColorRamp(count);
    ASSERT_EQ(count, 66);
    auto entry = [&](int i) { return std::array<int, 3>{ramp[3 * i], ramp[3 * i + 1], ramp[3 * i + 2]}; };
    EXPECT_EQ(entry(0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(entry(65), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(entry(1), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(entry(33), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(entry(64), (std::array<int, 3>{255, 16, 0}));
    // The hue entries are the curvature display's gradient, one place on.
    KAM_ShadedCurvatureDisplay plain;
    int plainCount = 0;
    const unsigned char* hues = plain.GetColorRamp(plainCount);
    for (int i = 0; i < 64 * 3; ++i) EXPECT_EQ(ramp[3 + i], hues[i]) << i;
    display.m_gradient = false;
    EXPECT_EQ((display.GetColorRamp(count), count), 12) << "the threshold ramp stays";
    display.m_gradient = true;

    const double h = 1.0 / 132.0;
    struct Case {
        double lower, upper, dataMin, dataMax, value, want;
        const char* what;
    };
    for (const Case& c : {
             Case{0.1, 0.2, 0, 0.3, 0.15, 0.5 * 63 / 66 + 3.0 / 132, "the middle of the range"},
             Case{0.1, 0.2, 0, 0.3, 0.1, 3 * h, "lower: the first hue's centre"},
             Case{0.1, 0.2, 0, 0.3, 0.2, 63.0 / 66 + 3 * h, "upper: the last hue's centre"},
             Case{0.1, 0.2, 0, 0.3, 0.05, h, "below: black"},
             Case{0.1, 0.2, 0, 0.3, 0.25, 1 - h, "above: white"},
             Case{0.1, 0.2, 0, 0.3, kValueUnset, 0.5, "unset"},
             Case{0.1, 0.2, 2, 2.001, 2.0005, 0.5, "data range below a thousandth"},
             Case{0.5, 0.5, 0, 1, 0.25, 0.25 * 63 / 66 + 3 * h, "lower == upper: the data range"},
             Case{0.2, 0.1, 0, 0.3, 0.15, 0.5, "empty range"},
             Case{0.1, 0.2, 0, 0.3, 0.1999996, 63.0 / 66 + 3 * h, "rounded to six places first"},
         }) {
        display.m_lower = c.lower;
        display.m_upper = c.upper;
        display.m_rangeMinimum = c.dataMin;
        display.m_rangeMaximum = c.dataMax;
        EXPECT_NEAR(display.TexCoordOf(c.value), c.want, 1e-12) << c.what;
    }
}

class ShadedNormalCurvatureInHost : public HostDisplayTest {};

// Values x / 10 over [0, 3] x [0, 10] (20 px a unit), range [0.1, 0.2]: the iso-lines at x = 1 and 2.
TEST_F(ShadedNormalCurvatureInHost, BlackWhiteAndHuesEndOnTheIsoLines) {
    KAM_ShadedNormalCurvatureDisplay display;
    ON_Mesh mesh = Grid(7, false);  // vertices at multiples of 3/7: no vertex on a level
    for (int i = 0; i < mesh.VertexCount(); ++i) {
        mesh.m_V[i].x *= 3;
        mesh.m_V[i].y *= 10;
    }
    const KAM_ON_ValueMesh_ptr vm = WithValues(mesh, [](const ON_3dPoint& p) { return p.x / 10; });
    display.m_valueMeshes->Append(vm);
    display.m_lower = 0.1;
    display.m_upper = 0.2;
    display.m_refinements->Append(KAM_ON_MeshRefinement::Create(vm, 0.1, 0.2, 1e-6));
    Redraw();
    const int row = static_cast<int>(Row(5.0));
    auto px = [&](double x) { return Pixel(Top(), static_cast<int>(Column(x)), row); };
    // GLU resamples the 66 entries to 64 texels, so the end texels take a little of their neighbours.
    auto near = [](const std::array<int, 3>& p, int v) {
        return std::abs(p[0] - v) <= 10 && std::abs(p[1] - v) <= 10 && std::abs(p[2] - v) <= 10;
    };
    for (double x : {0.2, 0.6, 0.93}) EXPECT_TRUE(near(px(x), 0)) << "black at " << x << ": " << px(x)[2];
    for (double x : {2.07, 2.5, 2.9}) EXPECT_TRUE(near(px(x), 255)) << "white at " << x << ": " << px(x)[2];
    // Inside: the hue of the value's place; at x = 1.5 the middle of the 64 hues.
    int count = 0;
    const unsigned char* ramp = display.GetColorRamp(count);
    const double centre = (static_cast<int>(Column(1.5)) + 0.5 - 400.0) / 20.0;  // the pixel centre's x
    const double s = display.TexCoordOf(centre / 10) * 66 - 0.5;
    const int i = static_cast<int>(s);
    const double f = s - i;
    const std::array<int, 3> mid = px(1.5);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(mid[k], (1 - f) * ramp[3 * i + k] + f * ramp[3 * i + 3 + k], 10) << k;
    // Neither black nor white just inside the borders.
    // Just inside the borders, in the divided faces: the first hues (blue) and the last (red).
    const std::array<int, 3> in = px(1.07), out = px(1.93);
    EXPECT_TRUE(in[2] > 150 && in[0] < 80) << in[0] << " " << in[1] << " " << in[2];
    EXPECT_TRUE(out[0] > 150 && out[2] < 80) << out[0] << " " << out[1] << " " << out[2];
}

}  // namespace
