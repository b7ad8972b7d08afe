// Tests of the safeguarded Newton iteration: convergence, clamping into the window, the step limit
// and how each kind of breakdown ends, in one and two parameters.
#include "kernel/base/newton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using kam_newton::End;
using kam_newton::Proposal;

// The iterate of a scalar equation f(t) = 0: the value and slope at t, and the point (t, f(t)).
struct Scalar {
    double t = 0.0, f = 0.0, slope = 0.0;
};

struct Case {
    const char* name;
    double (*f)(double);
    double (*slope)(double);
    KAM_Interval window;
    double start;
    End end;
    double t;  // where it ends
};

double Square(double x) { return x * x - 2.0; }
double Twice(double x) { return 2.0 * x; }
double FarRoot(double x) { return x - 10.0; }
double One(double) { return 1.0; }
double Flat(double) { return 3.0; }
double Zero(double) { return 0.0; }

TEST(NewtonRefine1d, EndsAsTheSafeguardsSay) {
    const Case cases[] = {
        // Quadratic convergence to sqrt(2) from either side.
        {"root from above", Square, Twice, {0.0, 4.0}, 3.0, End::kConverged, std::sqrt(2.0)},
        {"root from below", Square, Twice, {0.0, 4.0}, 0.5, End::kConverged, std::sqrt(2.0)},
        // A root beyond the window: every step is clamped onto the end, where the step vanishes.
        {"root beyond the window", FarRoot, One, {0.0, 4.0}, 1.0, End::kConverged, 4.0},
        {"root beyond a decreasing window", FarRoot, One, {4.0, 0.0}, 1.0, End::kConverged, 4.0},
        // No slope: the proposal gives up and the start stays.
        {"no slope", Flat, Zero, {0.0, 4.0}, 1.5, End::kNoStep, 1.5},
        // A NaN proposal (from a NaN slope) ends without moving.
        {"nan step",
         Square,
         [](double) { return std::numeric_limits<double>::quiet_NaN(); },
         {0.0, 4.0},
         3.0,
         End::kFailed,
         3.0},
    };
    for (const Case& c : cases) {
        auto evaluate = [&](double x, Scalar& s) {
            s = {x, c.f(x), c.slope(x)};
            return true;
        };
        Scalar at;
        ASSERT_TRUE(evaluate(c.start, at));
        double t = c.start;
        const End end = kam_newton::Refine1d(
            c.window, 30, 1e-12, 1e-14, t, at,
            [](double x, const Scalar& s, double& next) {
                if (s.slope == 0.0) return Proposal::kNone;
                next = x - s.f / s.slope;
                return Proposal::kStep;
            },
            evaluate, [](const Scalar& from, const Scalar& to) { return std::hypot(to.t - from.t, to.f - from.f); });
        EXPECT_EQ(end, c.end) << c.name;
        EXPECT_NEAR(t, c.t, 1e-15) << c.name;
        EXPECT_EQ(at.t, t) << c.name << ": the iterate belongs to the last accepted parameter";
    }
}

// Without tolerances the iteration takes exactly the allowed steps; a failed evaluation keeps the
// last accepted iterate; a last step is neither clamped nor tested.
TEST(NewtonRefine1d, StepLimitFailedEvaluationAndLastStep) {
    const KAM_Interval window(0.0, 1.0);
    int evaluations = 0;
    auto evaluate = [&](double x, Scalar& s) {
        ++evaluations;
        s = {x, x, 1.0};
        return x < 0.75;
    };
    auto halfway = [](double x, const Scalar&, double& next) {
        next = x + 0.5 * (0.7 - x);  // converges slowly towards 0.7, never reaching it
        return Proposal::kStep;
    };
    auto moved = [](const Scalar& from, const Scalar& to) { return std::fabs(to.t - from.t); };
    double t = 0.0;
    Scalar at{0.0, 0.0, 1.0};
    EXPECT_EQ(kam_newton::Refine1d(window, 7, -1.0, -1.0, t, at, halfway, evaluate, moved), End::kStepLimit);
    EXPECT_EQ(evaluations, 7);
    EXPECT_NEAR(t, 0.7 * (1.0 - std::ldexp(1.0, -7)), 1e-15);

    // Steps of 0.5 from 0: 0.5 evaluates, 1.0 does not, so the iterate stays at 0.5.
    t = 0.0, at = {0.0, 0.0, 1.0};
    auto jump = [](double x, const Scalar&, double& next) {
        next = x + 0.5;
        return Proposal::kStep;
    };
    EXPECT_EQ(kam_newton::Refine1d(window, 30, -1.0, -1.0, t, at, jump, evaluate, moved), End::kFailed);
    EXPECT_EQ(t, 0.5);
    EXPECT_EQ(at.t, 0.5);

    // A last step outside the window is taken as proposed, and ends the iteration at once.
    t = 0.25, at = {0.25, 0.25, 1.0};
    auto last = [](double, const Scalar&, double& next) {
        next = -0.5;
        return Proposal::kLastStep;
    };
    evaluations = 0;
    EXPECT_EQ(kam_newton::Refine1d(window, 30, -1.0, -1.0, t, at, last, evaluate, moved), End::kConverged);
    EXPECT_EQ(t, -0.5);
    EXPECT_EQ(evaluations, 1);
}

// x^2 + y^2 = 4 and x = y by Newton in two windows; the stopping rule needs both steps small, and
// a window that holds neither root pins its parameter on its end.
TEST(NewtonRefine2d, ConvergesInTwoWindowsAndClampsEachOnItsOwn) {
    struct Pair {
        double u = 0.0, v = 0.0, f = 0.0, g = 0.0;
    };
    auto evaluate = [](double u, double v, Pair& p) {
        p = {u, v, u * u + v * v - 4.0, u - v};
        return true;
    };
    auto newton = [](double u, double v, const Pair& p, double& nu, double& nv) {
        // Jacobian [[2u, 2v], [1, -1]].
        const double det = -2.0 * u - 2.0 * v;
        if (det == 0.0) return Proposal::kNone;
        nu = u - (-p.f - 2.0 * v * p.g) / det;
        nv = v + (p.f - 2.0 * u * p.g) / det;
        return Proposal::kStep;
    };
    auto moved = [](const Pair& a, const Pair& b) { return std::hypot(b.u - a.u, b.v - a.v); };
    double u = 3.0, v = 0.5;
    Pair at;
    evaluate(u, v, at);
    EXPECT_EQ(kam_newton::Refine2d(KAM_Interval(0.0, 4.0), KAM_Interval(0.0, 4.0), 30, -1.0, 1e-15, 1e-15, u, v, at,
                                   newton, evaluate, moved),
              End::kConverged);
    EXPECT_NEAR(u, std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(v, std::sqrt(2.0), 1e-15);

    // Decoupled, u^2 = 2 and v = 3 with v held in [0, 1]: v stops on its end, u still converges.
    auto decoupled = [](double u0, double v0, const Pair&, double& nu, double& nv) {
        nu = u0 - (u0 * u0 - 2.0) / (2.0 * u0);
        nv = 3.0;
        (void)v0;
        return Proposal::kStep;
    };
    u = 3.0, v = 0.5;
    evaluate(u, v, at);
    EXPECT_EQ(kam_newton::Refine2d(KAM_Interval(0.0, 4.0), KAM_Interval(0.0, 1.0), 30, -1.0, 1e-15, 1e-15, u, v, at,
                                   decoupled, evaluate, moved),
              End::kConverged);
    EXPECT_NEAR(u, std::sqrt(2.0), 1e-15);
    EXPECT_EQ(v, 1.0);

    // At the origin the Jacobian is singular: no step, nothing moves.
    u = 0.0, v = 0.0;
    evaluate(u, v, at);
    EXPECT_EQ(kam_newton::Refine2d(KAM_Interval(-1.0, 1.0), KAM_Interval(-1.0, 1.0), 30, 1e-9, 1e-9, 1e-9, u, v, at,
                                   newton, evaluate, moved),
              End::kNoStep);
    EXPECT_EQ(u, 0.0);
    EXPECT_EQ(v, 0.0);
}

}  // namespace
