// Tests of KAM_FaceLoop: chaining trims in any direction, gap closing, merging short trims, NURBS form.
#include "kernel/strips/face_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/nurbs/arc_length.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/test_util.h"

using namespace face_fixtures;

namespace {

const std::vector<KAM_Point2d> kSquare = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};

// The square's sides, those marked in `backwards` given from their end to their start.
KAM_ObjectArray<KAM_FaceTrim_ptr> SquareSides(const std::vector<bool>& backwards) {
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
    for (int i = 0; i < 4; ++i) {
        const KAM_Point2d a = kSquare[i], b = kSquare[(i + 1) % 4];
        trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(backwards[i] ? Polyline({b, a}) : Polyline({a, b}))));
    }
    return trims;
}

std::vector<bool> ReversedFlags(const KAM_FaceLoop& loop) {
    std::vector<bool> flags;
    for (const KAM_FaceTrim_ptr& trim : loop.Trims()) flags.push_back(trim->IsReversed());
    return flags;
}

TEST(FaceLoop, ValidationChainsTrimsGivenInAnyDirection) {
    KAM_Face face(Plane(0, 4, 0, 4), 1e-6);
    const struct {
        const char* name;
        std::vector<bool> backwards;
    } cases[] = {
        {"all forward", {false, false, false, false}},      {"second backwards", {false, true, false, false}},
        {"first backwards", {true, false, false, false}},   {"first two backwards", {true, true, false, false}},
        {"last two backwards", {false, false, true, true}}, {"all backwards", {true, true, true, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_FaceLoop loop(&face, SquareSides(c.backwards), KAM_FaceLoop::kInnerLoop);
        EXPECT_EQ(loop.ValidationFlags(), 0);
        EXPECT_EQ(LargestJunctionGap(loop), 0.0);
        EXPECT_EQ(ReversedFlags(loop), c.backwards);
    }
}

TEST(FaceLoop, ValidationFlagsNameWhatIsWrong) {
    KAM_Face face(Plane(0, 4, 0, 4), 1e-6);
    KAM_ObjectArray<KAM_FaceTrim_ptr> open = SquareSides({false, false, false, false});
    open.RemoveAt(3);
    KAM_ObjectArray<KAM_FaceTrim_ptr> broken = SquareSides({false, false, false, false});
    broken[2] = KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({{3, 3.001}, {1, 3}})));
    KAM_ObjectArray<KAM_FaceTrim_ptr> holey = SquareSides({false, false, false, false});
    holey[1].Reset();
    KAM_ObjectArray<KAM_FaceTrim_ptr> badCurve = SquareSides({false, false, false, false});
    badCurve[1] = KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({{3, 1}, {3, 1}})));
    const struct {
        const char* name;
        KAM_Face* face;
        KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
        int flags;
    } cases[] = {{"no trims", &face, KAM_ObjectArray<KAM_FaceTrim_ptr>(), KAM_FaceLoop::kNoTrims},
                 {"free", nullptr, SquareSides({false, true, false, false}), KAM_FaceLoop::kNoFace},
                 {"open", &face, open, KAM_FaceLoop::kNotClosed},
                 {"gap", &face, broken, KAM_FaceLoop::kChainGap},
                 {"empty place", &face, holey, KAM_FaceLoop::kBadTrim},
                 {"degenerate curve", &face, badCurve, KAM_FaceLoop::kBadTrim}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_FaceLoop loop(c.face, c.trims, KAM_FaceLoop::kOuterLoop);
        EXPECT_EQ(loop.ValidationFlags(), c.flags);
        EXPECT_FALSE(loop.IsValid());
        EXPECT_TRUE(loop.ToNurbsCurve().IsEmpty());
    }
    // A free loop is not oriented, and a failed chain leaves the directions it was given.
    KAM_FaceLoop free(nullptr, SquareSides({false, true, false, false}), KAM_FaceLoop::kOuterLoop);
    EXPECT_EQ(ReversedFlags(free), std::vector<bool>(4, false));
    KAM_ObjectArray<KAM_FaceTrim_ptr> late = SquareSides({false, false, true, false});
    late[3] = KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({{1, 2.9}, {1, 1}})));
    KAM_FaceLoop failed(&face, late, KAM_FaceLoop::kOuterLoop);
    EXPECT_EQ(failed.ValidationFlags() & KAM_FaceLoop::kChainGap, KAM_FaceLoop::kChainGap);
    EXPECT_EQ(ReversedFlags(failed), std::vector<bool>({false, false, true, false}));
}

TEST(FaceLoop, CloseGapsMovesOpenJunctionsToTheirMidpoints) {
    KAM_Face face(Plane(0, 4, 0, 4), 1e-6);
    // Junction 2 (into the third side) is 2e-3 open, junction 0 is 1e-9 open, the others closed.
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims = PolygonTrims(kSquare);
    trims[1] = KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({{3, 1}, {3, 3.002}})));
    trims[3] = KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({{1, 3}, {1, 1 + 1e-9}})));
    const struct {
        const char* name;
        double tolerance;
        bool changes;
        KAM_Point2d corner0, corner2;
    } cases[] = {{"tolerance 0 closes both", 0.0, true, {1, 1 + 5e-10}, {3, 3.001}},
                 {"small tolerance leaves the near one", 1e-6, true, {1, 1}, {3, 3.001}},
                 {"large tolerance leaves both", 0.01, false, {1, 1}, {3, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_FaceLoop loop(&face, trims, KAM_FaceLoop::kOuterLoop);
        EXPECT_EQ(loop.ValidationFlags() & KAM_FaceLoop::kChainGap, KAM_FaceLoop::kChainGap);
        EXPECT_EQ(loop.CloseGaps(c.tolerance, true), c.changes);
        EXPECT_NEAR2D(loop.Trim(0)->StartPoint(), c.corner0, 1e-15);
        EXPECT_NEAR2D(loop.Trim(2)->StartPoint(), c.corner2, 1e-15);
        EXPECT_NEAR2D(loop.Trim(1)->StartPoint(), KAM_Point2d(3, 1), 0);  // closed junctions stay
        if (c.tolerance == 0.0) {
            EXPECT_EQ(LargestJunctionGap(loop), 0.0);
            EXPECT_EQ(loop.ValidationFlags(), 0);
        }
    }
}

// The square with its first corner replaced by a chain of tiny sides of the given lengths.
KAM_ObjectArray<KAM_FaceTrim_ptr> SquareWithTinySides(const std::vector<double>& tiny) {
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
    KAM_Point2d at{3, 1};
    trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({{1, 1}, at}))));
    for (double length : tiny) {
        const KAM_Point2d next{at.x, at.y + length};
        trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({at, next}))));
        at = next;
    }
    trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({at, {3, 3}}))));
    trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({{3, 3}, {1, 3}}))));
    trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({{1, 3}, {1, 1}}))));
    return trims;
}

double LoopLength(const KAM_FaceLoop& loop) {
    double length = 0.0;
    for (const KAM_FaceTrim_ptr& trim : loop.Trims()) length += CurveLength2d(KAM_Curve2d_ptr(trim->ToNurbsCurve()));
    return length;
}

TEST(FaceLoop, MergeShortTrimsDropsOrStraightensRunsOfTinyTrims) {
    KAM_Face face(Plane(0, 4, 0, 4), 1e-6);
    const struct {
        const char* name;
        std::vector<double> tiny;
        double tolerance;
        int removed, count;
        bool straightened;  // the run became one straight trim along the same line
    } cases[] = {{"nothing short", {}, 0.0, 0, 4, true},
                 {"one tiny side", {5e-5}, 0.0, 1, 4, false},
                 {"tiny but above the tolerance", {5e-5}, 1e-5, 0, 5, true},
                 {"two tiny sides longer together", {8e-5, 7e-5}, 0.0, 2, 5, true},
                 {"three within the tolerance together", {2e-5, 3e-5, 1e-5}, 0.0, 3, 4, false},
                 {"tolerance held at 0.1", {0.05, 0.04, 0.03}, 1.0, 3, 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_FaceLoop loop(&face, SquareWithTinySides(c.tiny), KAM_FaceLoop::kOuterLoop);
        ASSERT_EQ(loop.ValidationFlags(), 0);
        const double before = LoopLength(loop);
        EXPECT_EQ(loop.MergeShortTrims(c.tolerance, true), c.removed);
        EXPECT_EQ(loop.TrimCount(), c.count);
        EXPECT_EQ(loop.ValidationFlags(), 0);
        EXPECT_EQ(LargestJunctionGap(loop), 0.0);
        // Straightening a run along one line keeps the loop's length; dropping one shortens the
        // loop by less than the run.
        double run = 0.0;
        for (double length : c.tiny) run += length;
        EXPECT_NEAR(LoopLength(loop), before, c.straightened ? 1e-12 : run);
        for (const KAM_FaceTrim_ptr& trim : loop.Trims()) EXPECT_EQ(trim->Loop(), &loop);
    }
    // A trim without a NURBS form cannot be measured: nothing changes.
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims = SquareWithTinySides({5e-5});
    trims.Append(
        KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr::Adopt(new CircleCurve2d({0, 0}, 1, {0, 1})))));
    KAM_FaceLoop loop(&face, trims, KAM_FaceLoop::kOuterLoop);
    EXPECT_EQ(loop.MergeShortTrims(0, true), KAM_FaceLoop::kNotMeasurable);
    EXPECT_EQ(loop.TrimCount(), 6);
    // Nor can a trim whose length comes out NaN (its derivatives overflow), wherever it stands
    // among the short ones.
    const KAM_NurbsCurve2d_ptr overflowing =
        Nurbs(3, {{0.76, 4.2e307}, {0.71, 3.4e307}, {0.6, 0.7}, {6.8e38, 0.9}, {0, 0.5}}, 0, 1);
    ASSERT_TRUE(std::isnan(CurveLength2d(KAM_Curve2d_ptr(overflowing))));
    for (int at = 0; at < 4; ++at) {
        SCOPED_TRACE(at);
        KAM_ObjectArray<KAM_FaceTrim_ptr> withNaN = SquareWithTinySides({5e-5, 6e-5});
        KAM_ObjectArray<KAM_FaceTrim_ptr> mixed;
        for (int i = 0; i < withNaN.GetCount(); ++i) {
            if (i == at) mixed.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(overflowing)));
            mixed.Append(withNaN[i]);
        }
        KAM_FaceLoop nanLoop(&face, mixed, KAM_FaceLoop::kOuterLoop);
        EXPECT_EQ(nanLoop.MergeShortTrims(0, true), KAM_FaceLoop::kNotMeasurable);
        EXPECT_EQ(nanLoop.TrimCount(), 7);
    }
}

// A closed "D": an arc, then a two-segment polyline given backwards, then a cubic.
KAM_ObjectArray<KAM_FaceTrim_ptr> DTrims() {
    return Trims({KAM_Curve2d_ptr(QuarterCircle({0, 0}, 0, 3, 5)), Polyline({{0.5, 0}, {0, 0}, {0, 1}}),
                  KAM_Curve2d_ptr(Nurbs(3, {{0.5, 0}, {0.6, -0.3}, {0.8, 0.2}, {1, 0}}, 0, 1))});
}

TEST(FaceLoop, OneNurbsCurveAgreesWithTheTrims) {
    KAM_Face face(Plane(-1, 2, -1, 2), 1e-6);
    KAM_FaceLoop loop(&face, DTrims(), KAM_FaceLoop::kOuterLoop);
    ASSERT_EQ(loop.ValidationFlags(), 0);
    EXPECT_EQ(ReversedFlags(loop), std::vector<bool>({false, true, false}));
    KAM_NurbsCurve2d_ptr curve = loop.ToNurbsCurve();
    ASSERT_TRUE(curve);
    EXPECT_TRUE(curve->IsClosed(1e-15));
    // The joined curve runs through each trim's NURBS form in turn, the domains abutting.
    double offset = curve->Domain().t0;
    for (const KAM_FaceTrim_ptr& trim : loop.Trims()) {
        KAM_NurbsCurve2d_ptr piece = trim->ToNurbsCurve();
        ASSERT_TRUE(piece);
        const KAM_Interval d = piece->Domain();
        for (int k = 0; k <= 20; ++k) {
            const double t = d.ParameterAt(k / 20.0);
            EXPECT_NEAR2D(curve->PointAt(offset + (t - d.t0), k == 20 ? 0 : 1), piece->PointAt(t, 0), 1e-12);
        }
        offset += d.Length();
    }
    EXPECT_NEAR(offset, curve->Domain().t1, 1e-12);

    // Closed within the face's tolerance but not within the zero tolerance: valid, yet no curve.
    KAM_Face loose(Plane(-1, 2, -1, 2), 1e-3);
    KAM_ObjectArray<KAM_FaceTrim_ptr> gap = DTrims();
    gap[2] = KAM_FaceTrim_ptr::Adopt(
        new KAM_FaceTrim(KAM_Curve2d_ptr(Nurbs(3, {{0.5, 0}, {0.6, -0.3}, {0.8, 0.2}, {1, 1e-4}}, 0, 1))));
    KAM_FaceLoop nearly(&loose, gap, KAM_FaceLoop::kOuterLoop);
    ASSERT_EQ(nearly.ValidationFlags(), 0);
    EXPECT_TRUE(nearly.ToNurbsCurve().IsEmpty());
    ASSERT_TRUE(nearly.CloseGaps(0, true));
    EXPECT_TRUE(nearly.ToNurbsCurve());
}

TEST(FaceLoop, BoxTransformAndCopy) {
    KAM_Face face(Plane(0, 4, 0, 4), 1e-6);
    KAM_FaceLoop loop(&face, DTrims(), KAM_FaceLoop::kOuterLoop);
    ASSERT_TRUE(loop.IsValid());
    KAM_BoundingBox2d box;
    ASSERT_TRUE(loop.GetBoundingBox(box));
    // Control-point boxes: the arc's middle point (1, 1) and the cubic's (0.6, -0.3) are corners.
    EXPECT_NEAR2D(box.m_min, KAM_Point2d(0, -0.3), 1e-15);
    EXPECT_NEAR2D(box.m_max, KAM_Point2d(1, 1), 1e-15);

    KAM_Matrix3x3 map;  // (u, v) -> (2u + 1, 3v - 1)
    map.a[0][0] = 2, map.a[0][2] = 1, map.a[1][1] = 3, map.a[1][2] = -1;
    const KAM_Point2d start = loop.Trim(1)->StartPoint();
    ASSERT_TRUE(loop.Transform(map));
    EXPECT_EQ(loop.ValidationFlags(), 0);
    EXPECT_NEAR2D(loop.Trim(1)->StartPoint(), KAM_Point2d(2 * start.x + 1, 3 * start.y - 1), 1e-15);
    ASSERT_TRUE(loop.GetBoundingBox(box));
    EXPECT_NEAR2D(box.m_min, KAM_Point2d(1, -1.9), 1e-14);

    KAM_FaceLoop_ptr copy(loop.Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Face(), nullptr);
    EXPECT_EQ(copy->ValidationFlags(), KAM_FaceLoop::kNoFace);
    ASSERT_EQ(copy->TrimCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy->Trim(i)->Loop(), copy.Get());
        EXPECT_FALSE(copy->Trim(i) == loop.Trim(i));
        EXPECT_EQ(copy->Trim(i)->IsReversed(), loop.Trim(i)->IsReversed());
    }
    KAM_FaceLoop turned(&face, PolygonTrims({{0, 0}, {1, 0}, {1, 1}}), KAM_FaceLoop::kOuterLoop);
    turned.Trim(2)->SetReversed(true);
    EXPECT_EQ(turned.Validate(false, KAM_FaceLoop::kAllChecks), 0);  // oriented again
    EXPECT_FALSE(turned.Trim(2)->IsReversed());
    KAM_ObjectArray<KAM_FaceTrim_ptr> twoSides = PolygonTrims({{0, 0}, {1, 0}, {1, 1}});
    twoSides.RemoveAt(2);
    KAM_FaceLoop_ptr gapCopy(KAM_FaceLoop(&face, twoSides, 1).Duplicate());
    EXPECT_EQ(gapCopy->ValidationFlags(), KAM_FaceLoop::kNoFace | KAM_FaceLoop::kNotClosed);
}

TEST(FaceLoop, TrimsOutliveTheirLoopWithoutPointingBack) {
    KAM_FaceTrim_ptr kept;
    {
        KAM_Face face(Plane(0, 4, 0, 4), 1e-6);
        KAM_FaceLoop loop(&face, SquareSides({false, false, false, false}), KAM_FaceLoop::kOuterLoop);
        kept = loop.Trim(0);
        EXPECT_EQ(kept->Loop(), &loop);
        EXPECT_EQ(kept->IsoFlags(), KAM_FaceTrim::kIsoConstantV);
    }
    EXPECT_EQ(kept->Loop(), nullptr);
    EXPECT_EQ(kept->IsoFlags(), KAM_FaceTrim::kIsoConstantV);
}

}  // namespace
