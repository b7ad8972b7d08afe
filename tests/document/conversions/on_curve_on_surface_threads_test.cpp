// Curves on surfaces evaluated from several threads at once while the kept surface knots are dropped.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "document/conversions/on_curve_on_surface.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_rev_surface.h"

TEST(KamOnCurveOnSurfaceThreads, SharedEvaluationsAgreeWhileKnotsAreDropped) {
    ON_RevSurface s;
    ASSERT_TRUE(s.Create(ON_LineCurve(ON_3dPoint(2, 0, 0), ON_3dPoint(3, 0, 4)),
                         ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(0.0, 2.0 * ON_PI)));
    ON_NurbsCurve c2(2, false, 3, 4);
    ASSERT_TRUE(c2.MakeClampedUniformKnotVector(1.0));
    const ON_3dPoint cvs[4] = {{0.2, 0.1, 0}, {0.5 * ON_PI + 4e-6, 0.4, 0}, {3.0, 0.7, 0}, {6.0, 0.9, 0}};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(c2.SetCV(i, cvs[i]));
    const KAM_ON_CurveOnSurface c(&c2, nullptr, &s);
    constexpr int kSamples = 64;
    std::vector<double> expected(kSamples * 9);
    for (int k = 0; k < kSamples; ++k)
        ASSERT_TRUE(c.Evaluate(c2.Domain().ParameterAt(k / (kSamples - 1.0)), 2, 3, &expected[k * 9]));

    std::atomic<int> mismatches{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int n = 0; n < 3; ++n)
        threads.emplace_back([&] {
            double v[9];
            for (int round = 0; round < 40; ++round)
                for (int k = 0; k < kSamples; ++k) {
                    if (!c.Evaluate(c2.Domain().ParameterAt(k / (kSamples - 1.0)), 2, 3, v)) ++mismatches;
                    for (int i = 0; i < 9; ++i)
                        if (v[i] != expected[k * 9 + i]) ++mismatches;
                }
        });
    std::thread dropper([&] {
        while (!done) {
            c.InvalidateSurfaceKnots();
            std::this_thread::yield();
        }
    });
    for (std::thread& t : threads) t.join();
    done = true;
    dropper.join();
    EXPECT_EQ(mismatches, 0);
}
