// What scaling a view changes of its viewport: the frustum's aspect about its centre, the 35 mm lens
// on perspective and parallel views, the camera axes, and the refusals that leave a viewport as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view.h"

namespace {

class ViewScaleTest : public ::testing::Test {
protected:
    void SetUp() override { RhinoAddStandardViews(RhinoApp()); }
    void TearDown() override { RhinoApp().RemoveAllViews(); }
    static ON_Viewport Named(const wchar_t* name) {
        for (int i = 0; i < RhinoApp().ViewCount(); ++i)
            if (RhinoApp().View(i)->ActiveViewport().Name() == name) return RhinoApp().View(i)->ActiveViewport().VP();
        ADD_FAILURE() << "no view";
        return ON_Viewport();
    }
};

struct Frustum {
    double f[6];
    explicit Frustum(const ON_Viewport& vp) { (void)vp.GetFrustum(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]); }
    double Width() const { return f[1] - f[0]; }
    double Height() const { return f[3] - f[2]; }
};

// The frustum line through the port's centre, which scaling about the frustum's centre keeps.
ON_Line CentreLine(const ON_Viewport& vp) {
    int l, r, b, t;
    EXPECT_TRUE(vp.GetScreenPort(&l, &r, &b, &t));
    ON_Line line;
    EXPECT_TRUE(vp.GetFrustumLine(0.5 * (l + r), 0.5 * (b + t), line));
    return line;
}

void ExpectSameLine(const ON_Line& a, const ON_Line& b, double tolerance) {
    EXPECT_LE(a.from.DistanceTo(b.from), tolerance);
    EXPECT_LE(a.to.DistanceTo(b.to), tolerance);
}

TEST_F(ViewScaleTest, TheAspectIsSetAboutTheFrustumsCentre) {
    const double aspects[] = {0.25, 1.0, 4.0 / 3.0, 2.0, 1.0 / 0.95, 1e-3, 1e3};
    for (const wchar_t* name : {L"Perspective", L"Top"}) {
        for (const double aspect : aspects) {
            SCOPED_TRACE(aspect);
            ON_Viewport vp = Named(name);
            const Frustum before(vp);
            const ON_Line line = CentreLine(vp);
            ASSERT_TRUE(vp.SetFrustumAspect(aspect));
            const Frustum after(vp);
            EXPECT_NEAR(vp.FrustumAspect(), aspect, 1e-12 * aspect);
            EXPECT_NEAR(after.Width() / after.Height(), aspect, 1e-12 * aspect);
            for (int k : {2, 3, 4, 5}) EXPECT_EQ(after.f[k], before.f[k]);  // height, near and far kept
            EXPECT_NEAR(after.f[0] + after.f[1], before.f[0] + before.f[1], 1e-12 * before.Width());
            ExpectSameLine(CentreLine(vp), line, 1e-9 * line.Length());
        }
    }
}

TEST_F(ViewScaleTest, TwoStretchStepsChangeTheAspectByTheirProduct) {
    ON_Viewport vp = Named(L"Perspective");
    const double start = vp.FrustumAspect();
    for (int step = 0; step < 2; ++step) ASSERT_TRUE(vp.SetFrustumAspect(vp.FrustumAspect() / 0.95));
    EXPECT_NEAR(vp.FrustumAspect(), start / (0.95 * 0.95), 1e-12 * start);
}

TEST_F(ViewScaleTest, AnAspectThatIsNoPositiveNumberLeavesTheViewportAsItWas) {
    const double bad[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (const double aspect : bad) {
        SCOPED_TRACE(aspect);
        ON_Viewport vp = Named(L"Perspective");
        const Frustum before(vp);
        EXPECT_FALSE(vp.SetFrustumAspect(aspect));
        const Frustum after(vp);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(after.f[k], before.f[k]);
        EXPECT_TRUE(vp.IsValid());
    }
}

TEST_F(ViewScaleTest, TheLensRoundTripsOnPerspectiveAndIsKeptOnParallelViews) {
    // Perspective: 36 mm times near over the width, closed form; a new lens scales the frustum about
    // its centre and keeps its aspect.
    ON_Viewport vp = Named(L"Perspective");
    const Frustum start(vp);
    const ON_Line line = CentreLine(vp);
    double lens = 0.0;
    ASSERT_TRUE(vp.GetCamera35mmLensLength(&lens));
    EXPECT_NEAR(lens, 36.0 * start.f[4] / start.Width(), 1e-12 * lens);
    for (const double wanted : {lens * 2.0, 12.0, 200.0, lens}) {
        SCOPED_TRACE(wanted);
        ASSERT_TRUE(vp.SetCamera35mmLensLength(wanted));
        double got = 0.0;
        ASSERT_TRUE(vp.GetCamera35mmLensLength(&got));
        EXPECT_NEAR(got, wanted, 1e-12 * wanted);
        EXPECT_NEAR(vp.FrustumAspect(), start.Width() / start.Height(), 1e-12);
        const Frustum now(vp);
        EXPECT_EQ(now.f[4], start.f[4]);
        EXPECT_EQ(now.f[5], start.f[5]);
        ExpectSameLine(CentreLine(vp), line, 1e-9 * line.Length());
    }
    const Frustum back(vp);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(back.f[k], start.f[k], 1e-12 * start.Width());
    // Parallel: the lens is a value of its own, 50 at first, and the frustum does not move.
    ON_Viewport top = Named(L"Top");
    const Frustum flat(top);
    ASSERT_TRUE(top.GetCamera35mmLensLength(&lens));
    EXPECT_EQ(lens, 50.0);
    ASSERT_TRUE(top.SetCamera35mmLensLength(80.0));
    ASSERT_TRUE(top.GetCamera35mmLensLength(&lens));
    EXPECT_EQ(lens, 80.0);
    const Frustum still(top);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(still.f[k], flat.f[k]);
    // Refused lengths change nothing.
    for (const double bad :
         {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(vp.SetCamera35mmLensLength(bad));
        EXPECT_FALSE(top.SetCamera35mmLensLength(bad));
    }
    ASSERT_TRUE(top.GetCamera35mmLensLength(&lens));
    EXPECT_EQ(lens, 80.0);
    EXPECT_FALSE(vp.GetCamera35mmLensLength(nullptr));
}

TEST_F(ViewScaleTest, TheCameraAxesAreUnitAndMakeTheFrameWithTheViewDirection) {
    for (const wchar_t* name : {L"Top", L"Front", L"Right", L"Perspective"}) {
        const ON_Viewport vp = Named(name);
        const ON_3dVector x = vp.CameraX(), y = vp.CameraY();
        ON_3dVector back = -vp.CameraDirection();
        ASSERT_TRUE(back.Unitize());
        EXPECT_NEAR(x.Length(), 1.0, 1e-14);
        EXPECT_NEAR(y.Length(), 1.0, 1e-14);
        EXPECT_NEAR(ON_DotProduct(x, y), 0.0, 1e-14);
        EXPECT_LE((ON_CrossProduct(x, y) - back).Length(), 1e-14);
        // Screen right and up: the frustum lines through points right of and above the centre.
        int l, r, b, t;
        ASSERT_TRUE(vp.GetScreenPort(&l, &r, &b, &t));
        ON_Line centre, right, up;
        ASSERT_TRUE(vp.GetFrustumLine(0.5 * (l + r), 0.5 * (b + t), centre));
        ASSERT_TRUE(vp.GetFrustumLine(0.5 * (l + r) + 10, 0.5 * (b + t), right));
        ASSERT_TRUE(vp.GetFrustumLine(0.5 * (l + r), 0.5 * (b + t) - 10, up));  // screen y points down
        EXPECT_GT(ON_DotProduct(right.from - centre.from, x), 0.0);
        EXPECT_GT(ON_DotProduct(up.from - centre.from, y), 0.0);
    }
    const ON_Viewport top = Named(L"Top");
    EXPECT_LE((top.CameraX() - ON_3dVector(1, 0, 0)).Length(), 1e-15);
    EXPECT_LE((top.CameraY() - ON_3dVector(0, 1, 0)).Length(), 1e-15);
    ON_Viewport broken;
    ASSERT_FALSE(broken.SetCameraDirection(ON_3dVector(0, 0, 0)));  // a zero direction is refused...
    ASSERT_TRUE(broken.SetCameraUp(broken.CameraDirection()));      // ...an up along the direction is not
    EXPECT_EQ(broken.CameraX().Length(), 0.0);
    EXPECT_EQ(broken.CameraY().Length(), 0.0);
}

TEST_F(ViewScaleTest, TheScreenPortAspectIsWidthOverHeight) {
    double aspect = 0.0;
    ASSERT_TRUE(Named(L"Perspective").GetScreenPortAspect(aspect));
    EXPECT_DOUBLE_EQ(aspect, 800.0 / 600.0);
    ON_Viewport vp;
    ASSERT_TRUE(vp.SetScreenPort(0, 300, 100, 0));
    ASSERT_TRUE(vp.GetScreenPortAspect(aspect));
    EXPECT_DOUBLE_EQ(aspect, 3.0);
}

}  // namespace
