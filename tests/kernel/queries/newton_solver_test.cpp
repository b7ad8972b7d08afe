// Tests of KAM_NewtonSolver: convergence, the shared counter and periodic wrapping.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/queries/newton_solver.h"

namespace {

// An equation from two functions that records every iterate and the counters it was asked with.
class Equation : public KAM_NLEBoundedDifferentiableEquation {
public:
    Equation(double a, double b, std::function<double(double)> f, std::function<double(double)> df)
        : m_f(std::move(f)), m_df(std::move(df)) {
        IntervalMin = a;
        IntervalMax = b;
    }
    double Value(double x, int counter) override {
        values.push_back(x);
        counters.push_back(counter);
        return m_f(x);
    }
    double Derivative(double x, int counter) override {
        derivatives.push_back(x);
        counters.push_back(counter);
        return m_df(x);
    }
    std::vector<double> values, derivatives;
    std::vector<int> counters;

private:
    std::function<double(double)> m_f, m_df;
};

constexpr double U = KAM_UNSET_VALUE;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kUntouched = -777.0;

}  // namespace

TEST(NewtonSolver, Solve) {
    const auto square = [](double x) { return x * x - 2.0; };
    const auto dSquare = [](double x) { return 2.0 * x; };
    struct Case {
        const char* name;
        double a, b;
        std::function<double(double)> f, df;
        double x0;
        int limit;
        bool ok;
        double root;  // expected root, U when unset, kUntouched when not written
        bool valueWritten;
    };
    const Case cases[] = {
        {"converges inside", 0, 3, square, dSquare, 2.0, 10, true, std::sqrt(2.0), true},
        {"start at the root", 0, 3, [](double x) { return x - 1.0; }, [](double) { return 1.0; }, 1.0, 10, true, 1.0,
         true},
        {"start outside: one step to an end, then fails", 1, 3, [](double x) { return x + 5.0; },
         [](double) { return 1.0; }, 5.0, 10, false, U, true},
        {"pushed against the same end twice", 0, 5, [](double x) { return x + 1.0; }, [](double) { return 1.0; }, 1.0,
         10, false, U, true},
        // Clamped at the start and again at the first step, but the end is the root.
        {"root at an end reached by clamping", 0, 5, [](double x) { return x; }, [](double) { return 0.5; }, 6.0, 10,
         true, 0.0, true},
        {"vanishing derivative", -2, 2, [](double x) { return x * x - 1.0; }, [](double x) { return 2.0 * x; }, 0.0, 10,
         false, kUntouched, false},
        {"iteration limit on a cycle", -3, 3, [](double x) { return x * x * x - 2.0 * x + 2.0; },
         [](double x) { return 3.0 * x * x - 2.0; }, 0.0, 10, false, U, true},
        {"undefined value", 0, 3, [](double) { return KAM_EQUATION_UNDEFINED; }, dSquare, 1.0, 10, false, kUntouched,
         false},
        {"NaN value after a step", 0, 3, [](double x) { return x == 1.0 ? 1.0 : kNaN; }, [](double) { return 1.0; },
         1.0, 10, false, kUntouched, false},
        {"NaN derivative", 0, 3, square, [](double) { return kNaN; }, 1.0, 10, false, kUntouched, false},
        {"zero iterations allowed", 0, 3, square, dSquare, 1.0, 0, false, U, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Equation eq(c.a, c.b, c.f, c.df);
        KAM_NewtonSolver solver;
        solver.Equation = &eq;
        solver.Tolerance = 1e-10;
        solver.IterationLimit = c.limit;
        double root = kUntouched, value = kUntouched;
        EXPECT_EQ(solver.Solve(c.x0, root, &value), c.ok);
        if (c.root == U || c.root == kUntouched)
            EXPECT_EQ(root, c.root);
        else
            EXPECT_NEAR(root, c.root, 1e-10);
        EXPECT_EQ(value != kUntouched, c.valueWritten);
        EXPECT_LE(int(eq.values.size()), c.limit + 1);
        for (double x : eq.values)
            if (c.x0 >= c.a && c.x0 <= c.b) {
                EXPECT_GE(x, c.a);
                EXPECT_LE(x, c.b);
            }
    }
}

TEST(NewtonSolver, ValueAndDerivativeShareTheCounter) {
    Equation eq(
        0, 3, [](double x) { return x * x - 2.0; }, [](double x) { return 2.0 * x; });
    KAM_NewtonSolver solver{&eq, 1e-12, 10, false};
    double root = 0.0;
    ASSERT_TRUE(solver.Solve(2.0, root));
    ASSERT_EQ(eq.derivatives.size() + 1, eq.values.size());
    // Value(x_i, i) then Derivative(x_i, i): each derivative comes at the iterate of the value before it.
    for (size_t i = 0; i < eq.derivatives.size(); ++i) EXPECT_EQ(eq.derivatives[i], eq.values[i]);
    EXPECT_EQ(eq.counters[0], 0);
    EXPECT_EQ(eq.counters[1], 0);
    EXPECT_EQ(eq.counters[2], 1);
}

TEST(NewtonSolver, SolvePeriodicWrapsIterates) {
    const double twoPi = 2.0 * KAM_PI;
    // From just below 2 pi the first step overshoots the interval's end and wraps to near 0.
    Equation eq(
        0, twoPi, [](double x) { return std::sin(x); }, [](double x) { return std::cos(x); });
    KAM_NewtonSolver solver{&eq, 1e-12, 10, true};
    double root = 0.0, value = 1.0;
    ASSERT_TRUE(solver.SolvePeriodic(twoPi - 0.3, root, &value));
    // The iterates hop over the seam (0 and 2 pi are the same root) and never leave the interval.
    EXPECT_TRUE(std::fabs(root) < 1e-9 || std::fabs(root - twoPi) < 1e-9) << root;
    EXPECT_LT(std::fabs(value), 1e-12);
    ASSERT_GE(eq.values.size(), 2u);
    EXPECT_LT(eq.values[1], 0.1);
    for (size_t i = 1; i < eq.values.size(); ++i) {
        EXPECT_GE(eq.values[i], 0.0);
        EXPECT_LE(eq.values[i], twoPi);
    }

    // An iterate a hair above b moves down by one period.
    const double b = 1.0, r = std::nextafter(b, 2.0);
    Equation hair(
        0, b, [r](double x) { return x - r; }, [](double) { return 1.0; });
    KAM_NewtonSolver cycling{&hair, 1e-14, 3, true};
    EXPECT_FALSE(cycling.SolvePeriodic(0.5, root, &value));
    EXPECT_EQ(root, U);
    ASSERT_GE(hair.values.size(), 2u);
    EXPECT_NEAR(hair.values[1], r - 1.0, 1e-15);

    // Below a: moved up by whole periods.
    Equation below(
        0, 1, [](double x) { return x - 0.25; }, [](double) { return 0.25; });
    KAM_NewtonSolver up{&below, 1e-14, 1, true};
    (void)up.SolvePeriodic(0.9, root, &value);  // only the wrapped iterates are checked here
    ASSERT_GE(below.values.size(), 2u);
    EXPECT_NEAR(below.values[1], 0.3, 1e-12);

    Equation empty(
        1, 1, [](double x) { return x; }, [](double) { return 1.0; });
    KAM_NewtonSolver none{&empty, 1e-6, 10, true};
    root = kUntouched;
    EXPECT_FALSE(none.SolvePeriodic(1.0, root));
    EXPECT_EQ(root, kUntouched);
}
