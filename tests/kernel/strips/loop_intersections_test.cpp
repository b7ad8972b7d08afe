// Tests of the loop crossing registry: ordering, balance, narrowing, reversal, loop removal, and the
// crossings of cutting curves with face loops against closed forms.
#include "kernel/strips/loop_intersections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"
#include "tests/kernel/strips/face_cutting_fixture.h"

using namespace face_cutting_fixture;

namespace {

KAM_LoopIntersectionEvent_ptr MakeEvent(double t, int loop, int kind) {
    KAM_LoopIntersectionEvent_ptr e = KAM_LoopIntersectionEvent_ptr::Adopt(new KAM_LoopIntersectionEvent);
    e->m_cutParameter = t;
    e->m_loopIndex = loop;
    e->m_trimIndex = 0;
    e->m_kind = kind;
    return e;
}

// Events at the given cut parameters on the given loops, added in the listed order.
KAM_LoopIntersectionRegistry_ptr MakeRegistry(int loops, const std::vector<std::pair<double, int>>& events) {
    KAM_LoopIntersectionRegistry_ptr r =
        KAM_LoopIntersectionRegistry_ptr::Adopt(new KAM_LoopIntersectionRegistry(loops));
    int kind = 1;
    for (const auto& [t, loop] : events) {
        EXPECT_TRUE(r->AddEvent(MakeEvent(t, loop, kind)));
        kind = 3 - kind;
    }
    return r;
}

// The registry's invariant: ascending distinct cut parameters, counts matching the events' loops.
void ExpectConsistent(const KAM_LoopIntersectionRegistry& r) {
    ASSERT_EQ(r.EventCount(), r.Events().GetCount());
    std::vector<int> counts(static_cast<std::size_t>(r.LoopCountEntries()), 0);
    for (int i = 0; i < r.EventCount(); ++i) {
        if (i > 0) {
            EXPECT_LT(r.Event(i - 1)->m_cutParameter, r.Event(i)->m_cutParameter);
        }
        const int loop = r.Event(i)->m_loopIndex;
        ASSERT_GE(loop, 0);
        ASSERT_LT(loop, r.LoopCountEntries());
        ++counts[static_cast<std::size_t>(loop)];
    }
    for (int i = 0; i < r.LoopCountEntries(); ++i) EXPECT_EQ(r.LoopEventCount(i), counts[static_cast<std::size_t>(i)]);
}

TEST(LoopIntersectionRegistry, AddEventOrdersRefusesDuplicatesAndBadInput) {
    KAM_LoopIntersectionRegistry_ptr r = MakeRegistry(3, {{0.5, 0}, {0.1, 1}, {0.9, 0}, {0.3, 1}});
    ExpectConsistent(*r);
    EXPECT_EQ(r->Event(0)->m_cutParameter, 0.1);
    EXPECT_EQ(r->Event(3)->m_cutParameter, 0.9);
    EXPECT_TRUE(r->IsBalanced());
    // Refused: the same cut parameter, NaN, unset, a loop without entry, no event.
    EXPECT_FALSE(r->AddEvent(MakeEvent(0.5, 2, 1)));
    EXPECT_FALSE(r->AddEvent(MakeEvent(std::numeric_limits<double>::quiet_NaN(), 0, 1)));
    EXPECT_FALSE(r->AddEvent(MakeEvent(KAM_UNSET_VALUE, 0, 1)));
    EXPECT_FALSE(r->AddEvent(MakeEvent(0.7, 3, 1)));
    EXPECT_FALSE(r->AddEvent(MakeEvent(0.7, -1, 1)));
    EXPECT_FALSE(r->AddEvent(KAM_LoopIntersectionEvent_ptr()));
    EXPECT_EQ(r->EventCount(), 4);
    EXPECT_EQ(r->LoopEventCount(2), 0);
    // One more crossing on loop 2 unbalances both the count and loop 2.
    EXPECT_TRUE(r->AddEvent(MakeEvent(0.7, 2, 1)));
    EXPECT_FALSE(r->IsBalanced());
    EXPECT_TRUE(r->AddEvent(MakeEvent(0.8, 0, 1)));
    EXPECT_FALSE(r->IsBalanced());  // even total, odd loops
    ExpectConsistent(*r);
}

TEST(LoopIntersectionRegistry, KeepRangeTable) {
    struct Case {
        int first, last, removed;
        double firstKept;
    };
    const Case cases[] = {
        {2, 1, 6, 0},     {KAM_LOOP_INDEX_UNSET, KAM_LOOP_INDEX_UNSET, 0, 0.1},
        {-3, 17, 0, 0.1}, {1, 4, 2, 0.2},
        {3, 3, 5, 0.4},   {5, KAM_LOOP_INDEX_UNSET, 5, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        KAM_LoopIntersectionRegistry_ptr r =
            MakeRegistry(2, {{0.1, 0}, {0.2, 1}, {0.3, 1}, {0.4, 0}, {0.5, 0}, {0.6, 0}});
        EXPECT_EQ(r->KeepRange(c.first, c.last), c.removed);
        EXPECT_EQ(r->EventCount(), 6 - c.removed);
        ExpectConsistent(*r);
        if (r->EventCount() > 0) {
            EXPECT_EQ(r->Event(0)->m_cutParameter, c.firstKept);
        }
    }
}

TEST(LoopIntersectionRegistry, ReverseEventsAndCutTrimLeaveCopiesAlone) {
    KAM_LoopIntersectionRegistry_ptr r = MakeRegistry(2, {{0.1, 0}, {0.2, 1}, {0.3, 1}, {0.4, 0}});
    const KAM_LoopIntersectionRegistry copy(*r);
    EXPECT_EQ(copy.Event(1).Get(), r->Event(1).Get());  // shared, not copied
    r->ReverseEvents();
    r->SetCutTrim(0, 3);
    ExpectConsistent(*r);
    EXPECT_EQ(r->Event(0)->m_cutParameter, -0.4);
    EXPECT_EQ(r->Event(0)->m_kind, 1);  // the last (kind 2) swapped
    EXPECT_EQ(r->Event(3)->m_cutParameter, -0.1);
    EXPECT_EQ(r->Event(3)->m_kind, 2);
    EXPECT_EQ(r->Event(2)->m_cutTrim, 3);
    EXPECT_EQ(r->Event(2)->m_cutLoop, 0);
    // Reversing twice restores the order and the kinds.
    r->ReverseEvents();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r->Event(i)->m_cutParameter, copy.Event(i)->m_cutParameter);
        EXPECT_EQ(r->Event(i)->m_kind, copy.Event(i)->m_kind);
    }
    // The copy's events were never touched.
    EXPECT_EQ(copy.Event(0)->m_cutParameter, 0.1);
    EXPECT_EQ(copy.Event(0)->m_cutTrim, KAM_LOOP_INDEX_UNSET);
}

TEST(LoopIntersectionRegistry, RemoveLoopRenumbersLaterLoops) {
    // Loop 1 holds no events, loop 2 two, loop 3 two.
    KAM_LoopIntersectionRegistry_ptr r = MakeRegistry(4, {{0.1, 0}, {0.2, 2}, {0.3, 2}, {0.4, 3}, {0.5, 3}, {0.6, 0}});
    const KAM_LoopIntersectionRegistry before(*r);
    EXPECT_FALSE(r->RemoveLoop(4, false));
    EXPECT_FALSE(r->RemoveLoop(-1, true));
    // A loop with events and removeEvents false: nothing changes.
    EXPECT_TRUE(r->RemoveLoop(2, false));
    EXPECT_EQ(r->LoopCountEntries(), 4);
    EXPECT_EQ(r->EventCount(), 6);
    // A loop without events loses its entry; the events of loops 2 and 3 now name loops 1 and 2.
    EXPECT_TRUE(r->RemoveLoop(1, false));
    EXPECT_EQ(r->LoopCountEntries(), 3);
    ExpectConsistent(*r);
    EXPECT_EQ(r->Event(1)->m_loopIndex, 1);
    EXPECT_EQ(r->Event(3)->m_loopIndex, 2);
    // Removing loop 1 with its events: the loop-3 events become loop 1.
    EXPECT_TRUE(r->RemoveLoop(1, true));
    EXPECT_EQ(r->EventCount(), 4);
    EXPECT_EQ(r->LoopCountEntries(), 2);
    ExpectConsistent(*r);
    EXPECT_EQ(r->Event(1)->m_loopIndex, 1);
    EXPECT_TRUE(r->IsBalanced());
    // The copy taken before keeps its own numbering.
    ExpectConsistent(before);
    EXPECT_EQ(before.Event(3)->m_loopIndex, 3);
}

// Crossings of straight cuts with the square face [0, 4]^2 and its clockwise square hole [1, 2]^2.
TEST(BuildLoopIntersections, StraightCutsAgainstClosedForms) {
    const KAM_Face face = SquareFace({{1, 2, 1, 2}});
    // The horizontal line y = 1.5 from x = -1 to x = 5 over [0, 6]: cut parameter x + 1.
    KAM_LoopIntersectionRegistry_ptr r;
    ASSERT_TRUE(BuildLoopIntersections(face, *Line({-1, 1.5}, {5, 1.5}, 0, 6), r));
    ASSERT_TRUE(r);
    ExpectConsistent(*r);
    ASSERT_EQ(r->EventCount(), 4);
    EXPECT_TRUE(r->IsBalanced());
    const double xs[] = {0, 1, 2, 4};
    const int loops[] = {0, 1, 1, 0}, kinds[] = {1, 2, 1, 2};
    for (int i = 0; i < 4; ++i) {
        const KAM_LoopIntersectionEvent& e = *r->Event(i);
        EXPECT_NEAR(e.m_cutParameter, xs[i] + 1, 1e-9);
        EXPECT_NEAR(e.m_point.x, xs[i], 1e-9);
        EXPECT_NEAR(e.m_point.y, 1.5, 1e-9);
        EXPECT_EQ(e.m_loopIndex, loops[i]);
        EXPECT_EQ(e.m_kind, kinds[i]);
        // The trim parameter names the crossing on the trim in loop direction.
        const KAM_NurbsCurve2d_ptr trim = LoopDirectionCurve(*face.Loop(e.m_loopIndex)->Trim(e.m_trimIndex));
        ASSERT_TRUE(trim);
        EXPECT_LT(Distance(trim->PointAt(e.m_trimParameter, 0), e.m_point), 1e-9);
    }
    // A cut missing the face, one inside the hole: no crossings.
    ASSERT_TRUE(BuildLoopIntersections(face, *Line({5, 5}, {6, 7}), r));
    EXPECT_EQ(r->EventCount(), 0);
    ASSERT_TRUE(BuildLoopIntersections(face, *Line({1.2, 1.2}, {1.8, 1.7}), r));
    EXPECT_EQ(r->EventCount(), 0);
    EXPECT_TRUE(r->IsBalanced());
    // The diagonal through two corners: each corner is one crossing although two trims meet there.
    ASSERT_TRUE(BuildLoopIntersections(face, *Line({-1, -1}, {5, 5}), r));
    EXPECT_EQ(r->LoopEventCount(0), 2);
    EXPECT_TRUE(r->IsBalanced());
}

// A loop whose trims are stored against the loop direction gives the same crossings, kinds and
// loop-direction parameters as the loop stored forwards.
TEST(BuildLoopIntersections, ReversedTrimsGiveLoopDirectionParameters) {
    KAM_Face face(Plane(0, 4, 0, 4), 1e-6);
    // The left and the bottom side given backwards: the loop marks them reversed.
    EXPECT_TRUE(face.SetOuterLoop(Trims({Polyline({{4, 0}, {4, 4}}), Polyline({{4, 4}, {0, 4}}),
                                         Polyline({{0, 0}, {0, 4}}), Polyline({{4, 0}, {0, 0}})})));
    ASSERT_TRUE(face.IsValid());
    ASSERT_TRUE(face.OuterLoop()->Trim(2)->IsReversed());
    ASSERT_TRUE(face.OuterLoop()->Trim(3)->IsReversed());
    KAM_LoopIntersectionRegistry_ptr r;
    ASSERT_TRUE(BuildLoopIntersections(face, *Line({-1, 1}, {5, 3}), r));
    ASSERT_EQ(r->EventCount(), 2);
    const KAM_LoopIntersectionEvent& in = *r->Event(0);
    EXPECT_EQ(in.m_trimIndex, 2);
    EXPECT_EQ(in.m_kind, 1);  // entering over a reversed trim
    EXPECT_EQ(r->Event(1)->m_kind, 2);
    const KAM_NurbsCurve2d_ptr left = LoopDirectionCurve(*face.OuterLoop()->Trim(2));
    ASSERT_TRUE(left);
    // In loop direction the left side runs down from (0, 4): (0, 4/3) lies 2/3 along it.
    EXPECT_LT(Distance(left->PointAt(in.m_trimParameter, 0), {0, 4.0 / 3}), 1e-9);
    EXPECT_NEAR(in.m_trimParameter - left->Domain().Min(), 2.0 / 3 * left->Domain().Length(), 1e-9);
}

TEST(BuildLoopIntersections, TangentTouchAndBadInput) {
    KAM_Face face(Plane(0, 4, 0, 4), 1e-6);
    EXPECT_TRUE(face.SetOuterLoop(PolygonTrims({{0, 0}, {4, 0}, {4, 4}, {0, 4}})));
    EXPECT_TRUE(face.AddInnerLoop(CircleTrims({2, 2}, 0.5, true)));
    ASSERT_TRUE(face.IsValid());
    KAM_LoopIntersectionRegistry_ptr r;
    // y = 2.5 touches the hole at its top.
    ASSERT_TRUE(BuildLoopIntersections(face, *Line({-1, 2.5}, {5, 2.5}), r));
    ASSERT_EQ(r->LoopEventCount(1), 1);
    EXPECT_EQ(r->LoopEventCount(0), 2);
    EXPECT_FALSE(r->IsBalanced());
    for (const KAM_LoopIntersectionEvent_ptr& e : r->Events())
        if (e->m_loopIndex == 1) {
            EXPECT_EQ(e->m_kind, 0);
            EXPECT_LT(Distance(e->m_point, {2, 2.5}), 1e-6);
        }
    // A NaN control point (refused by the curve, which keeps it unset): no registry.
    KAM_NurbsCurve2d_ptr bad = Line({-1, 1}, {std::numeric_limits<double>::quiet_NaN(), 1});
    r = KAM_LoopIntersectionRegistry_ptr::Adopt(new KAM_LoopIntersectionRegistry(1));
    EXPECT_FALSE(BuildLoopIntersections(face, *bad, r));
    EXPECT_FALSE(r);
    // A face without loops.
    EXPECT_FALSE(BuildLoopIntersections(KAM_Face(), *Line({0, 0}, {1, 1}), r));
    EXPECT_FALSE(r);
}

}  // namespace
