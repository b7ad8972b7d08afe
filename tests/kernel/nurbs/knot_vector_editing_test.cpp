// Tests of KAM_KnotVector's edits: insert/remove and split/join round trips, degree changes, periodic forms.
#include "kernel/nurbs/knot_vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/kernel/nurbs/basis_oracle.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/random_nurbs.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTol = KAM_PARAMETER_TOLERANCE;

std::vector<double> KnotsOf(const KAM_KnotVector& kv) {
    std::vector<double> k;
    for (int i = 0; i < kv.KnotCount(); ++i) k.push_back(kv.Knot(i));
    return k;
}

// Degree 3, count 6, knots 0 0 0 1 2 3 3 3: the vector most cases start from.
KAM_KnotVector Cubic() { return Knots(3, {0, 0, 0, 1, 2, 3, 3, 3}); }

// A valid clamped or periodic-form vector with random interior knots on a coarse grid.
KAM_KnotVector RandomVector(std::mt19937& rng, int d, int c, int maxRun, int seam) {
    for (;;) {
        KAM_KnotVector kv = kam_test::RandomKnotVector(rng, d, c, true, maxRun);
        if (seam > 0 && (!kv.MakePeriodic(seam) || kv.PeriodicContinuity() != seam)) continue;
        return kv;
    }
}

struct EditCase {
    std::string name;
    std::function<bool(KAM_KnotVector&)> edit;
    std::vector<double> expected;  // empty: the edit fails
};

TEST(KnotVectorEditing, EditsOfAClampedCubic) {
    const std::vector<EditCase> cases = {
        {"insert 1.5 twice",
         [](KAM_KnotVector& kv) { return kv.InsertKnot(1.5, 2); },
         {0, 0, 0, 1, 1.5, 1.5, 2, 3, 3, 3}},
        {"insert an existing knot", [](KAM_KnotVector& kv) { return kv.InsertKnot(1, 1); }, {}},
        {"insert at the domain start", [](KAM_KnotVector& kv) { return kv.InsertKnot(0, 1); }, {}},
        {"insert nothing", [](KAM_KnotVector& kv) { return kv.InsertKnot(0.5, 0); }, {0, 0, 0, 1, 2, 3, 3, 3}},
        {"insert a C-1 knot",
         [](KAM_KnotVector& kv) { return kv.InsertKnot(2.5, 4); },
         {0, 0, 0, 1, 2, 2.5, 2.5, 2.5, 2.5, 3, 3, 3}},
        {"insert five copies", [](KAM_KnotVector& kv) { return kv.InsertKnot(2.5, 5); }, {}},
        {"raise 1 to three",
         [](KAM_KnotVector& kv) { return kv.InsertKnotToMultiplicity(1, 3); },
         {0, 0, 0, 1, 1, 1, 2, 3, 3, 3}},
        {"lower 1 to none",
         [](KAM_KnotVector& kv) { return kv.InsertKnotToMultiplicity(1, 0); },
         {0, 0, 0, 2, 3, 3, 3}},
        {"multiplicity of no knot", [](KAM_KnotVector& kv) { return kv.InsertKnotToMultiplicity(1.5, 2); }, {}},
        {"multiplicity already there",
         [](KAM_KnotVector& kv) { return kv.InsertKnotToMultiplicity(2, 1); },
         {0, 0, 0, 1, 2, 3, 3, 3}},
        {"remove 2", [](KAM_KnotVector& kv) { return kv.RemoveKnot(2); }, {0, 0, 0, 1, 3, 3, 3}},
        {"remove no knot", [](KAM_KnotVector& kv) { return kv.RemoveKnot(1.5); }, {}},
        {"remove the domain end", [](KAM_KnotVector& kv) { return kv.RemoveKnot(3); }, {}},
        {"degree 4", [](KAM_KnotVector& kv) { return kv.IncreaseDegree(4); }, {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 3, 3}},
        {"degree 32", [](KAM_KnotVector& kv) { return kv.IncreaseDegree(32); }, {}},
        {"degree 3 again", [](KAM_KnotVector& kv) { return kv.IncreaseDegree(3); }, {}},
        {"degree 2", [](KAM_KnotVector& kv) { return kv.DecreaseDegree(2); }, {0, 0, 1, 2, 3, 3}},
        {"degree 0", [](KAM_KnotVector& kv) { return kv.DecreaseDegree(0); }, {}},
        {"trim the start",
         [](KAM_KnotVector& kv) { return kv.Trim(KAM_Interval(0.5, 3), kTol); },
         {0.5, 0.5, 0.5, 1, 2, 3, 3, 3}},
        {"trim onto a knot",
         [](KAM_KnotVector& kv) { return kv.Trim(KAM_Interval(1 + 1e-9, 3), kTol); },
         {1, 1, 1, 2, 3, 3, 3}},
        {"trim the end onto a knot",
         [](KAM_KnotVector& kv) { return kv.Trim(KAM_Interval(0, 2 - 1e-9), -1); },
         {0, 0, 0, 1, 2, 2, 2}},
        {"trim inside one span",
         [](KAM_KnotVector& kv) { return kv.Trim(KAM_Interval(1.25, 1.75), 0); },
         {1.25, 1.25, 1.25, 1.75, 1.75, 1.75}},
        {"trim to the domain",
         [](KAM_KnotVector& kv) { return kv.Trim(KAM_Interval(0, 3), kTol); },
         {0, 0, 0, 1, 2, 3, 3, 3}},
        {"trim decreasing", [](KAM_KnotVector& kv) { return kv.Trim(KAM_Interval(3, 0.5), kTol); }, {}},
        {"trim beyond the domain", [](KAM_KnotVector& kv) { return kv.Trim(KAM_Interval(-0.5, 2), kTol); }, {}},
        {"trim to nothing", [](KAM_KnotVector& kv) { return kv.Trim(KAM_Interval(1, 1), kTol); }, {}},
        {"trim NaN", [](KAM_KnotVector& kv) { return kv.Trim(KAM_Interval(kNaN, 2), kTol); }, {}},
        {"trim unset", [](KAM_KnotVector& kv) { return kv.Trim(KAM_Interval(0.5, KAM_UNSET_VALUE), kTol); }, {}},
        {"insert NaN", [](KAM_KnotVector& kv) { return kv.InsertKnot(kNaN, 1); }, {}},
        {"insert infinity", [](KAM_KnotVector& kv) { return kv.InsertKnot(INFINITY, 1); }, {}},
        {"insert unset", [](KAM_KnotVector& kv) { return kv.InsertKnot(KAM_UNSET_VALUE, 1); }, {}},
        {"insert beyond the end", [](KAM_KnotVector& kv) { return kv.InsertKnot(3.5, 1); }, {}},
        {"insert negative copies", [](KAM_KnotVector& kv) { return kv.InsertKnot(0.5, -1); }, {}},
        {"remove NaN", [](KAM_KnotVector& kv) { return kv.RemoveKnot(kNaN); }, {}},
        {"multiplicity NaN", [](KAM_KnotVector& kv) { return kv.InsertKnotToMultiplicity(kNaN, 1); }, {}},
        {"multiplicity too high", [](KAM_KnotVector& kv) { return kv.InsertKnotToMultiplicity(1, 5); }, {}},
        {"remove the last interior knots",
         [](KAM_KnotVector& kv) { return kv.RemoveKnot(1) && kv.RemoveKnot(2); },
         {0, 0, 0, 3, 3, 3}},
        {"cap without high multiplicities",
         [](KAM_KnotVector& kv) { return kv.CapInteriorMultiplicity(); },
         {0, 0, 0, 1, 2, 3, 3, 3}},
        {"periodic form 1", [](KAM_KnotVector& kv) { return kv.MakePeriodic(1); }, {-1, 0, 0, 1, 2, 3, 3, 4}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_KnotVector kv = Cubic();
        const bool ok = c.edit(kv);
        if (c.expected.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(KnotsOf(kv), KnotsOf(Cubic())) << "a refused edit changed the knots";
            EXPECT_EQ(kv.Degree(), 3);
            EXPECT_EQ(kv.Count(), 6);
        } else {
            EXPECT_TRUE(ok);
            EXPECT_EQ(KnotsOf(kv), c.expected);
            EXPECT_EQ(kv.KnotCount(), kv.Degree() + kv.Count() - 1);
        }
    }
}

TEST(KnotVectorEditing, EditsRefuseUnusableVectors) {
    KAM_KnotVector empty;
    KAM_Array<double> out;
    KAM_ObjectArray<KAM_KnotVector> pieces;
    EXPECT_FALSE(empty.MakePeriodic(0));
    EXPECT_FALSE(empty.InsertKnot(0.5, 1));
    EXPECT_FALSE(empty.RemoveKnot(0.5));
    EXPECT_FALSE(empty.InsertKnotToMultiplicity(0.5, 1));
    EXPECT_EQ(empty.InsertKnotForParameter(0.5, -1, 0.1), KAM_KnotVector::kNotInserted);
    EXPECT_FALSE(empty.IncreaseDegree(2));
    EXPECT_FALSE(empty.DecreaseDegree(1));
    EXPECT_FALSE(empty.Trim(KAM_Interval(0, 1), kTol));
    EXPECT_FALSE(empty.RemoveLeadingKnots(1, false));
    EXPECT_EQ(empty.MergeCloseKnots(0.1), 0);
    EXPECT_FALSE(empty.CapInteriorMultiplicity());
    EXPECT_FALSE(empty.GetMissingKnots(Cubic(), out, kTol));
    EXPECT_FALSE(empty.SplitAtBreakpoints(pieces));
    EXPECT_EQ(pieces.GetCount(), 0);
    EXPECT_EQ(empty.KnotCount(), 0);

    // An empty end span is not strictly valid: the strict edits refuse it and keep it.
    KAM_KnotVector loose = Knots(3, {-1, 0, 0, 0, 1, 2, 3});
    ASSERT_TRUE(loose.IsValid(true));
    ASSERT_FALSE(loose.IsValid(false));
    EXPECT_FALSE(loose.InsertKnot(0.5, 1));
    EXPECT_FALSE(loose.Trim(KAM_Interval(0.5, 1), kTol));
    EXPECT_EQ(KnotsOf(loose), (std::vector<double>{-1, 0, 0, 0, 1, 2, 3}));
}

TEST(KnotVectorEditing, ToleranceNormalisation) {
    EXPECT_EQ(KAM_KnotVector::NormalizeTolerance(-1.0), 1.1920928955078125e-07);
    EXPECT_EQ(KAM_KnotVector::NormalizeTolerance(kNaN), 1.1920928955078125e-07);
    EXPECT_EQ(KAM_KnotVector::NormalizeTolerance(0.0), 0.0);
    EXPECT_EQ(KAM_KnotVector::NormalizeTolerance(1e-20), 2.220446049250313e-16);
    EXPECT_EQ(KAM_KnotVector::NormalizeTolerance(1e-5), 1e-5);
    EXPECT_EQ(KAM_KnotVector::NormalizeTolerance(5.0), 0.01);
}

TEST(KnotVectorEditing, InsertThenRemoveRestoresTheKnots) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        const int d = 1 + trial % 5;
        const int c = d + 1 + int(rng() % 8);
        const int seam = trial % 3 == 0 ? int(rng() % d) : 0;
        const KAM_KnotVector original = RandomVector(rng, d, c, d, seam);
        const KAM_Interval domain = original.Domain();
        // A value that is no knot: the midpoint of a random non-empty span.
        const KAM_Interval span = original.SpanInterval(int(rng() % original.SpanCount()));
        const double t = span.Mid();
        const int m = 1 + int(rng() % (d + 1));
        SCOPED_TRACE(testing::Message() << "d " << d << " c " << c << " seam " << seam << " t " << t << " m " << m);
        KAM_KnotVector kv = original;
        ASSERT_TRUE(kv.InsertKnot(t, m));
        EXPECT_TRUE(kv.IsValid(false));
        EXPECT_EQ(kv.Count(), c + m);
        EXPECT_EQ(kv.MultiplicityAt(t), m);
        EXPECT_EQ(kv.Domain(), domain);
        EXPECT_EQ(kv.PeriodicContinuity(), seam);
        ASSERT_TRUE(kv.RemoveKnot(t));
        EXPECT_EQ(kv.Count(), c);
        const std::vector<double> a = KnotsOf(kv), b = KnotsOf(original);
        ASSERT_EQ(a.size(), b.size());
        // The seam is rebuilt from the interior spacings, which may round in the last place.
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-12 * (1 + std::fabs(b[i])));

        // Setting a multiplicity and back is the same round trip by another path.
        KAM_KnotVector up = original;
        ASSERT_TRUE(up.InsertKnot(t, 1));
        ASSERT_TRUE(up.InsertKnotToMultiplicity(t, m));
        EXPECT_EQ(up.MultiplicityAt(t), m);
        ASSERT_TRUE(up.InsertKnotToMultiplicity(t, 0));
        EXPECT_EQ(up.MultiplicityAt(t), 0);
        EXPECT_EQ(up.Count(), c);
    }
}

TEST(KnotVectorEditing, AnUnclampedStartBecomesClampedAfterAnEdit) {
    // Start unclamped, spacings not wrapping: no seam, so the rebuild clamps both ends.
    const KAM_KnotVector open = Knots(3, {-0.5, -0.2, 0, 1, 2, 3, 3, 3});
    ASSERT_EQ(open.PeriodicContinuity(), KAM_KnotVector::kNotPeriodic);
    KAM_KnotVector inserted = open, removed = open;
    ASSERT_TRUE(inserted.InsertKnot(1.5, 1));
    EXPECT_EQ(KnotsOf(inserted), (std::vector<double>{0, 0, 0, 1, 1.5, 2, 3, 3, 3}));
    ASSERT_TRUE(removed.RemoveKnot(1));
    EXPECT_EQ(KnotsOf(removed), (std::vector<double>{0, 0, 0, 2, 3, 3, 3}));
}

TEST(KnotVectorEditing, PeriodicForms) {
    // Domain (2, 6), period 4: already the periodic form of continuity 2.
    const std::vector<double> uniform = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    KAM_KnotVector kv = Knots(3, uniform);
    EXPECT_EQ(kv.PeriodicContinuity(), 2);
    EXPECT_TRUE(kv.IsPeriodic());
    ASSERT_TRUE(kv.MakePeriodic(2));
    EXPECT_EQ(KnotsOf(kv), uniform);
    ASSERT_TRUE(kv.MakePeriodic(0));
    EXPECT_EQ(KnotsOf(kv), (std::vector<double>{2, 2, 2, 3, 4, 5, 6, 6, 6}));

    // Every form answers its own continuity and keeps the domain; out-of-range asks are held.
    std::mt19937 rng(11);
    for (int trial = 0; trial < 60; ++trial) {
        const int d = 2 + trial % 4;
        const KAM_KnotVector base = RandomVector(rng, d, 2 * d + 2 + int(rng() % 4), d - 1, 0);
        for (int p = -1; p <= d; ++p) {
            SCOPED_TRACE(testing::Message() << "d " << d << " p " << p);
            KAM_KnotVector form = base;
            ASSERT_TRUE(form.MakePeriodic(p));
            EXPECT_EQ(form.PeriodicContinuity(), std::clamp(p, 0, d - 1));
            EXPECT_EQ(form.Domain(), base.Domain());
            EXPECT_EQ(form.IsPeriodic(), std::clamp(p, 0, d - 1) == d - 1);
        }
    }
}

TEST(KnotVectorEditing, DegreeChangesKeepContinuityAndRoundTrip) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 100; ++trial) {
        const int d = 1 + trial % 4;
        const int seam = trial % 2 ? d - 1 : 0;
        const KAM_KnotVector original = RandomVector(rng, d, d + 2 + int(rng() % 6), d, seam);
        const int raise = 1 + int(rng() % 3);
        SCOPED_TRACE(testing::Message() << "d " << d << " seam " << seam << " raise " << raise);
        KAM_KnotVector kv = original;
        ASSERT_TRUE(kv.IncreaseDegree(d + raise));
        EXPECT_TRUE(kv.IsValid(false));
        EXPECT_EQ(kv.Domain(), original.Domain());
        EXPECT_EQ(kv.PeriodicContinuity(), seam);
        // The continuity at each interior knot, degree minus multiplicity, is unchanged.
        KAM_Array<double> values;
        original.GetBreakpoints(values);
        for (int j = 1; j + 1 < values.GetCount(); ++j)
            EXPECT_EQ(kv.MultiplicityAt(values[j]), original.MultiplicityAt(values[j]) + raise) << values[j];
        if (seam == 0) {
            // Lowering by the same amount on a clamped vector is the exact inverse.
            ASSERT_TRUE(kv.DecreaseDegree(d));
            EXPECT_EQ(KnotsOf(kv), KnotsOf(original));
        }
    }
    // Lowering keeps the seam as far as the lower degree allows.
    KAM_KnotVector periodic = Knots(3, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(periodic.DecreaseDegree(2));
    EXPECT_EQ(periodic.PeriodicContinuity(), 1);
    EXPECT_EQ(periodic.Domain(), KAM_Interval(2, 6));
    EXPECT_EQ(KnotsOf(periodic), (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(KnotVectorEditing, SplitThenJoinRestoresTheKnots) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 100; ++trial) {
        const int d = 1 + trial % 4;
        const KAM_KnotVector original = RandomVector(rng, d, d + 2 + int(rng() % 8), d + 1, 0);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " d " << d);
        KAM_ObjectArray<KAM_KnotVector> pieces;
        ASSERT_TRUE(original.SplitAtBreakpoints(pieces));
        ASSERT_GE(pieces.GetCount(), 1);
        std::vector<double> joined = KnotsOf(pieces[0]);
        for (int p = 0; p < pieces.GetCount(); ++p) {
            const KAM_KnotVector& piece = pieces[p];
            ASSERT_TRUE(piece.IsValid(false));
            EXPECT_TRUE(piece.IsClamped(-1));
            // Each piece is the original trimmed to it.
            KAM_KnotVector trimmed = original;
            ASSERT_TRUE(trimmed.Trim(piece.Domain(), 0));
            EXPECT_EQ(KnotsOf(trimmed), KnotsOf(piece));
            // No interior knot of a piece has multiplicity d.
            KAM_Array<double> cuts;
            EXPECT_TRUE(piece.GetKnotsBelowContinuity(cuts, 1));
            for (double v : cuts) EXPECT_NE(piece.MultiplicityAt(v), d) << v;
            if (p > 0) {
                // The d-fold joint ends one piece and starts the next.
                EXPECT_EQ(pieces[p - 1].Domain().t1, piece.Domain().t0);
                const std::vector<double> k = KnotsOf(piece);
                joined.insert(joined.end(), k.begin() + d, k.end());
            }
        }
        EXPECT_EQ(joined, KnotsOf(original));
    }
    KAM_ObjectArray<KAM_KnotVector> pieces;
    ASSERT_TRUE(Knots(3, {0, 0, 0, 1, 1, 1, 2, 2, 2}).SplitAtBreakpoints(pieces));
    ASSERT_EQ(pieces.GetCount(), 2);
    EXPECT_EQ(KnotsOf(pieces[0]), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(KnotsOf(pieces[1]), (std::vector<double>{1, 1, 1, 2, 2, 2}));
    // A (d + 1)-fold knot does not split; an unclamped vector is copied whole.
    for (const std::vector<double>& knots :
         {std::vector<double>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2}, std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8}}) {
        ASSERT_TRUE(Knots(3, knots).SplitAtBreakpoints(pieces));
        ASSERT_EQ(pieces.GetCount(), 1);
        EXPECT_EQ(KnotsOf(pieces[0]), knots);
    }
}

TEST(KnotVectorEditing, KnotForParameterPlacesAGrevilleAbscissa) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> unit(0.05, 0.95);
    for (int trial = 0; trial < 100; ++trial) {
        const int d = 1 + trial % 4;
        const KAM_KnotVector original = RandomVector(rng, d, d + 3 + int(rng() % 5), 1, 0);
        const KAM_Interval domain = original.Domain();
        const double t = domain.ParameterAt(unit(rng));
        KAM_KnotVector kv = original;
        const int index = kv.InsertKnotForParameter(t, 0.0, 0.1);
        SCOPED_TRACE(testing::Message() << "d " << d << " t " << t);
        if (index < 0) {
            EXPECT_EQ(KnotsOf(kv), KnotsOf(original));
            continue;
        }
        EXPECT_EQ(kv.Count(), original.Count() + 1);
        // With no gap asked and t no abscissa, the new knot gives an abscissa exactly at t.
        double nearest = INFINITY;
        for (int i = 0; i < kv.Count(); ++i) nearest = std::min(nearest, std::fabs(kv.GrevilleAbscissa(i) - t));
        EXPECT_LT(nearest, 1e-12 * (1 + std::fabs(t)));
        EXPECT_GE(index, d - 1);
        EXPECT_LE(index, kv.Count() - 1);
    }
    // Greville abscissae of the cubic: 0, 1/3, 1, 2, 8/3, 3. A t on one of them has no knot.
    KAM_KnotVector kv = Cubic();
    EXPECT_EQ(kv.InsertKnotForParameter(2.0, -1, 0.1), KAM_KnotVector::kNotInserted);
    EXPECT_EQ(kv.Count(), 6);
    // 1.5 needs the knot 3 * 1.5 - 1 - 2 = 1.5, clear of its neighbours.
    const int index = kv.InsertKnotForParameter(1.5, -1, 0.1);
    EXPECT_EQ(KnotsOf(kv), (std::vector<double>{0, 0, 0, 1, 1.5, 2, 3, 3, 3}));
    EXPECT_EQ(index, 4);
    // A knot that lands on an existing one moves toward the farther neighbouring value: on the
    // quadratic 0 0 1 2 3 3 the abscissa 1 asks for 2 * 1 - 1 = 1, halfway between 0 and 2.
    KAM_KnotVector moved = Knots(2, {0, 0, 1, 2, 3, 3});
    ASSERT_GE(moved.InsertKnotForParameter(1.0, -1, 0.25), 0);
    EXPECT_EQ(KnotsOf(moved), (std::vector<double>{0, 0, 1, 1.25, 2, 3, 3}));
    // A knot too close to a span end is pushed in by the fraction of the span.
    KAM_KnotVector pushed = Knots(2, {0, 0, 1, 2, 3, 3});
    ASSERT_GE(pushed.InsertKnotForParameter(1.0 - 5e-7, 1e-3, 0.1), 0);
    EXPECT_EQ(KnotsOf(pushed), (std::vector<double>{0, 0, 0.9, 1, 2, 3, 3}));
}

TEST(KnotVectorEditing, MergeCloseKnots) {
    struct Case {
        std::vector<double> knots;
        double tolerance;
        int removed;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        // Equal multiplicities: the earlier value goes.
        {{0, 0, 0, 1, 1 + 1e-9, 2, 3, 3, 3}, 1e-6, 1, {0, 0, 0, 1 + 1e-9, 2, 3, 3, 3}},
        // The domain ends stay.
        {{0, 0, 0, 1e-9, 1, 2, 3, 3, 3}, 1e-6, 1, {0, 0, 0, 1, 2, 3, 3, 3}},
        {{0, 0, 0, 1, 2, 3 - 1e-9, 3, 3, 3}, 1e-6, 1, {0, 0, 0, 1, 2, 3, 3, 3}},
        // The value carrying more knots stays.
        {{0, 0, 0, 1, 1, 1 + 1e-7, 2, 3, 3, 3}, 1e-6, 1, {0, 0, 0, 1, 1, 2, 3, 3, 3}},
        // A chain merges into its survivor.
        {{0, 0, 0, 1, 1.05, 1.1, 2, 3, 3, 3}, 0.06, 2, {0, 0, 0, 1.1, 2, 3, 3, 3}},
        // Nothing close, or a tolerance that merges nothing.
        {{0, 0, 0, 1, 2, 3, 3, 3}, 0.5, 0, {0, 0, 0, 1, 2, 3, 3, 3}},
        {{0, 0, 0, 1, 1 + 1e-9, 2, 3, 3, 3}, kNaN, 0, {0, 0, 0, 1, 1 + 1e-9, 2, 3, 3, 3}},
        // The last interior values go until two remain.
        {{0, 0, 0, 0.01, 0.02, 3, 3, 3}, 0.05, 2, {0, 0, 0, 3, 3, 3}},
        // Unclamped vectors are left alone.
        {{0, 1, 2, 3, 4, 4.0000001, 6, 7, 8}, 1e-3, 0, {0, 1, 2, 3, 4, 4.0000001, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance << " first " << c.knots[3]);
        KAM_KnotVector kv = Knots(3, c.knots);
        EXPECT_EQ(kv.MergeCloseKnots(c.tolerance), c.removed);
        EXPECT_EQ(KnotsOf(kv), c.expected);
        EXPECT_TRUE(kv.IsValid(false));
    }
}

TEST(KnotVectorEditing, CapInteriorMultiplicity) {
    KAM_KnotVector kv = Knots(3, {0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3});
    ASSERT_TRUE(kv.CapInteriorMultiplicity());
    EXPECT_EQ(KnotsOf(kv), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 3, 3, 3}));
    KAM_Array<double> kinks;
    EXPECT_TRUE(kv.GetKnotsBelowContinuity(kinks, 1));
    EXPECT_EQ(kinks.GetCount(), 0);
    KAM_KnotVector quadratic = Knots(2, {0, 0, 1, 1, 2, 2});
    ASSERT_TRUE(quadratic.CapInteriorMultiplicity());
    EXPECT_EQ(KnotsOf(quadratic), (std::vector<double>{0, 0, 1, 2, 2}));
    KAM_KnotVector linear = Knots(1, {0, 1, 2});
    EXPECT_FALSE(linear.CapInteriorMultiplicity());
    EXPECT_EQ(KnotsOf(linear), (std::vector<double>{0, 1, 2}));
}

TEST(KnotVectorEditing, MissingKnots) {
    const KAM_KnotVector fine = Knots(3, {0, 0, 0, 1, 1.5, 2, 2.5, 3, 3, 3});
    KAM_Array<double> out;
    ASSERT_TRUE(fine.GetMissingKnots(Cubic(), out, kTol));
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_EQ(out[0], 1.5);
    EXPECT_EQ(out[1], 2.5);
    // Inserting them makes the coarse vector the fine one.
    KAM_KnotVector refined = Cubic();
    for (double v : out) ASSERT_TRUE(refined.InsertKnot(v, 1));
    EXPECT_EQ(KnotsOf(refined), KnotsOf(fine));

    struct Refusal {
        const char* name;
        KAM_KnotVector target, current;
    };
    const std::vector<Refusal> refusals = {
        {"fewer knots", Cubic(), Knots(3, {0, 0, 0, 1, 1.5, 2, 3, 3, 3})},
        {"a knot the target lacks", Knots(3, {0, 0, 0, 1, 1.5, 2, 3, 3, 3}), Knots(3, {0, 0, 0, 1.2, 2, 3, 3, 3})},
        {"another degree", Knots(2, {0, 0, 1, 1.5, 2, 3, 3}), Cubic()},
        {"another domain", Knots(3, {0, 0, 0, 1, 1.5, 2, 4, 4, 4}), Knots(3, {0, 0, 0, 1, 2, 3, 3, 3})},
        {"another seam", Knots(3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), Knots(3, {2, 2, 2, 3, 4, 5, 7, 7, 7})},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        out.Append(42.0);
        EXPECT_FALSE(r.target.GetMissingKnots(r.current, out, kTol));
        EXPECT_EQ(out.GetCount(), 0);
    }
}

TEST(KnotVectorEditing, RemoveLeadingKnots) {
    KAM_KnotVector kv = Knots(2, {0, 0, 1, 2, 3, 3});
    ASSERT_TRUE(kv.RemoveLeadingKnots(1, false));
    EXPECT_EQ(kv.Count(), 4);
    EXPECT_EQ(KnotsOf(kv), (std::vector<double>{0, 1, 2, 3, 3}));
    EXPECT_FALSE(kv.RemoveLeadingKnots(2, false));  // fewer than 2 degree knots would remain
    EXPECT_FALSE(kv.RemoveLeadingKnots(0, false));
    EXPECT_EQ(KnotsOf(kv), (std::vector<double>{0, 1, 2, 3, 3}));
    ASSERT_TRUE(kv.RemoveLeadingKnots(1, true));
    EXPECT_EQ(KnotsOf(kv), (std::vector<double>{0, 1, 2, 3}));
}

}  // namespace
