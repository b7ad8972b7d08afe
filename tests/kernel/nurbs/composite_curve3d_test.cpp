// Tests of KAM_CompositeCurve3d: breakpoints, evaluation at joints, edits, NURBS conversion, binary form.
#include "kernel/nurbs/composite_curve3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/polyline3d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "tests/support/derivative_checks.h"
#include "tests/support/test_util.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A quarter arc of radius r about c from angle a, over the domain.
KAM_Curve3d_ptr Arc(const KAM_Point3d& c, double r, double a, double sweep, const KAM_Interval& domain) {
    return KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d(c, {r, 0, 0}, {0, r, 0}, KAM_Interval(a, a + sweep), domain));
}

KAM_Curve3d_ptr Line(std::initializer_list<KAM_Point3d> points, std::initializer_list<double> parameters) {
    KAM_ObjectArray<KAM_Point3d> p;
    for (const KAM_Point3d& q : points) p.Append(q);
    KAM_Array<double> t;
    for (double v : parameters) t.Append(v);
    return KAM_Curve3d_ptr::Adopt(new KAM_PolylineCurve3d(p, t));
}

// A slot: a quarter arc from (1, 0) to (0, 1) over [0, 1], a straight run to (-2, 1) over its own
// [5, 7], a bent polyline down to (-3, -1), and a half arc of radius 2 back round to (1, -1).
// Segment domains differ from their composite ranges, speeds jump at every joint, and the bent
// polyline carries an inner kink of its own.
KAM_CompositeCurve3d Slot() {
    KAM_CompositeCurve3d chain;
    EXPECT_TRUE(chain.Append(Arc({0, 0, 0}, 1, 0, kPi / 2, {0, 1}), 0));
    EXPECT_TRUE(chain.Append(Line({{0, 1, 0}, {-2, 1, 0}}, {5, 7}), 1));
    EXPECT_TRUE(chain.Append(Line({{-2, 1, 0}, {-3, 0, 0}, {-3, -1, 0}}, {0, 1, 3}), 2));
    EXPECT_TRUE(chain.Append(Arc({-1, -1, 0}, 2, kPi, kPi, {0, 4}), 3));
    return chain;
}

// The oracle: the segment holding composite parameter t evaluated through the linear map by hand.
KAM_Point3d ByHand(const KAM_CompositeCurve3d& c, double t, int side) {
    const int i = c.SegmentIndexAt(t, side);
    KAM_Curve3d_ptr s = c.Segment(i);
    const KAM_Interval range(c.Breakpoints()[i], c.Breakpoints()[i + 1]);
    return s->PointAt(s->Domain().ParameterAt(range.NormalizedParameterAt(t)), side);
}

TEST(CompositeCurve3d, AppendBuildsTheBreakpoints) {
    const KAM_CompositeCurve3d slot = Slot();
    ASSERT_TRUE(slot.IsValid());
    EXPECT_TRUE(slot.IsKindOf("KAM_Curve3d"));
    EXPECT_EQ(slot.GetClassId(), 109);
    const std::vector<double> expected{0, 1, 3, 6, 10};
    EXPECT_EQ(std::vector<double>(slot.Breakpoints().begin(), slot.Breakpoints().end()), expected);
    EXPECT_EQ(slot.Domain(), KAM_Interval(0, 10));
    EXPECT_EQ(slot.FindJointGap(1e-6), KAM_CompositeCurve3d::kNoJointGap);
    EXPECT_EQ(slot.FindJointGap(0), 1) << "cos(pi / 2) is not exactly 0";

    // At the front the chain grows backwards; inside, the later breakpoints shift.
    KAM_CompositeCurve3d chain;
    EXPECT_TRUE(chain.Append(Line({{0, 0, 0}, {1, 0, 0}}, {5, 6}), 0));
    EXPECT_EQ(chain.Domain(), KAM_Interval(5, 6)) << "the first segment keeps its own parameters";
    ASSERT_TRUE(chain.Append(Line({{-1, 0, 0}, {0, 0, 0}}, {0, 2}), 0));
    EXPECT_EQ(chain.Domain(), KAM_Interval(3, 6));
    ASSERT_TRUE(chain.Append(Line({{7, 0, 0}, {8, 0, 0}}, {0, 2}), 1));
    EXPECT_EQ(std::vector<double>(chain.Breakpoints().begin(), chain.Breakpoints().end()),
              (std::vector<double>{3, 5, 7, 8}));

    KAM_CompositeCurve3d_ptr self = KAM_CompositeCurve3d_ptr::Adopt(new KAM_CompositeCurve3d(Slot()));
    EXPECT_FALSE(self->Append(KAM_Curve3d_ptr(self), 0)) << "itself";
    EXPECT_FALSE(self->Append(KAM_Curve3d_ptr(), 0)) << "null";
    EXPECT_FALSE(self->Append(Arc({0, 0, 0}, 0, 0, 1, {0, 1}), 0)) << "invalid";
    EXPECT_EQ(self->SegmentCount(), 4);

    // A chain appended is taken apart; its segments are shared, not copied.
    KAM_CompositeCurve3d outer;
    EXPECT_TRUE(outer.Append(Line({{5, 5, 5}, {6, 6, 6}}, {0, 1}), 0));
    ASSERT_TRUE(outer.Append(KAM_Curve3d_ptr(self), 1));
    EXPECT_EQ(outer.SegmentCount(), 5);
    EXPECT_EQ(outer.Segment(2).Get(), self->Segment(1).Get());
    EXPECT_EQ(outer.Domain(), KAM_Interval(0, 11));
    EXPECT_TRUE(outer.Segment(5).IsEmpty());
    EXPECT_TRUE(outer.Segment(-1).IsEmpty());

    KAM_ObjectArray<KAM_Curve3d_ptr> list;
    list.Append(Line({{0, 0, 0}, {1, 0, 0}}, {0, 1}));
    list.Append(Arc({0, 0, 0}, 0, 0, 1, {0, 1}));
    list.Append(Line({{1, 0, 0}, {2, 0, 0}}, {0, 1}));
    EXPECT_EQ(KAM_CompositeCurve3d(list).SegmentCount(), 1) << "stops at the first refused curve";
}

TEST(CompositeCurve3d, RemoveFirstSegmentKeepsTheStart) {
    KAM_CompositeCurve3d chain;
    EXPECT_TRUE(chain.Append(Line({{0, 0, 0}, {1, 0, 0}}, {0, 1}), 0));
    EXPECT_TRUE(chain.Append(Line({{1, 0, 0}, {3, 0, 0}}, {0, 2}), 1));
    EXPECT_TRUE(chain.Append(Line({{3, 0, 0}, {4, 0, 0}}, {0, 1}), 2));
    ASSERT_TRUE(chain.RemoveFirstSegment());
    EXPECT_EQ(std::vector<double>(chain.Breakpoints().begin(), chain.Breakpoints().end()),
              (std::vector<double>{0, 2, 3}));
    EXPECT_NEAR3D(chain.PointAt(0, 1), KAM_Point3d(1, 0, 0), 1e-15);
    ASSERT_TRUE(chain.RemoveFirstSegment());
    ASSERT_TRUE(chain.RemoveFirstSegment());
    EXPECT_EQ(chain.SegmentCount(), 0);
    EXPECT_EQ(chain.Breakpoints().GetCount(), 0);
    EXPECT_FALSE(chain.RemoveFirstSegment());
    EXPECT_FALSE(chain.IsValid());
    EXPECT_FALSE(chain.Domain().IsSet());
}

TEST(CompositeCurve3d, EvaluationMapsIntoTheSegment) {
    const KAM_CompositeCurve3d slot = Slot();
    // Segment 1 runs its own [5, 7] over the composite [1, 3]; segment 3 its [0, 4] over [6, 10].
    for (int i = 0; i <= 100; ++i) {
        const double t = 0.1 * i;
        EXPECT_NEAR3D(slot.PointAt(t, 0), ByHand(slot, t, 0), 1e-14) << t;
    }
    // Derivatives against finite differences inside each segment, orders 1 and 2; the slot spans about 4.
    const double h = 1e-5;
    for (double t : {0.4, 1.7, 4.5, 7.3, 9.1}) {
        const KAM_CurveDerivatives d = slot.DerivativesAt(t, 2, 0);
        const KAM_CurveDerivatives lo = slot.DerivativesAt(t - h, 2, 0), hi = slot.DerivativesAt(t + h, 2, 0);
        EXPECT_NEAR3D(d.d1, (hi.point - lo.point) * (0.5 / h), ScaledTolerance(5e-10, 4.0, 1)) << t;
        EXPECT_NEAR3D(d.d2, (hi.d1 - lo.d1) * (0.5 / h), ScaledTolerance(5e-10, 4.0, 2)) << t;
    }
    // Range [10, 12] over a domain [0, 1]: first derivatives halved, second quartered.
    const KAM_Ellipse3d arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1}, {0, 1});
    KAM_CompositeCurve3d one;
    EXPECT_TRUE(one.Append(Line({{0, 0, 0}, {1, 0, 0}}, {0, 5}), 0));
    EXPECT_TRUE(one.Append(KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d(arc)), 1));
    ASSERT_EQ(one.Domain(), KAM_Interval(0, 6));
    ASSERT_TRUE(one.SetDomain(KAM_Interval(0, 12)));
    ASSERT_EQ(one.Breakpoints()[1], 10.0);
    double v[9], w[9];
    ASSERT_TRUE(one.Evaluate(11, v, 2, 0));
    ASSERT_TRUE(arc.Evaluate(0.5, w, 2, 0));
    for (int x = 0; x < 3; ++x) {
        EXPECT_NEAR(v[x], w[x], 1e-15);
        EXPECT_NEAR(v[3 + x], w[3 + x] / 2, 1e-15);
        EXPECT_NEAR(v[6 + x], w[6 + x] / 4, 1e-15);
    }
}

TEST(CompositeCurve3d, JointsTakeTheSideAndTheDomainEnds) {
    const KAM_CompositeCurve3d slot = Slot();
    struct Case {
        const char* name;
        double t;
        int side;
        int segment;
    };
    const Case cases[] = {
        {"inner joint from below", 3, 0, 1},
        {"inner joint from above", 3, 1, 2},
        {"first breakpoint, side 0", 0, 0, 0},
        {"last breakpoint, side 1", 10, 1, 3},
        {"inside", 4.2, 0, 2},
        {"below the domain", -1e-9, 1, KAM_CompositeCurve3d::kBelowDomain},
        {"above the domain", 10 + 1e-9, 0, KAM_CompositeCurve3d::kAboveDomain},
        {"NaN", std::nan(""), 0, KAM_CompositeCurve3d::kBelowDomain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(slot.SegmentIndexAt(c.t, c.side), c.segment);
        double v[6];
        EXPECT_EQ(slot.Evaluate(c.t, v, 1, c.side), c.segment >= 0);
    }
    EXPECT_EQ(KAM_CompositeCurve3d().SegmentIndexAt(0, 0), KAM_CompositeCurve3d::kInvalidChain);
    // At the joint from (0, 1): the arc's speed pi/2 going left, the line's 1 going left.
    EXPECT_NEAR3D(slot.DerivativeAt(1, 0), KAM_Point3d(-kPi / 2, 0, 0), 1e-14);
    EXPECT_NEAR3D(slot.DerivativeAt(1, 1), KAM_Point3d(-1, 0, 0), 1e-14);
}

TEST(CompositeCurve3d, ReverseMirrorsTheDomain) {
    KAM_CompositeCurve3d chain;
    EXPECT_TRUE(chain.Append(Arc({0, 0, 0}, 1, 0, kPi / 2, {0, 1}), 0));
    EXPECT_TRUE(chain.Append(Line({{0, 1, 0}, {-2, 1, 0}}, {0, 2}), 1));
    const KAM_CompositeCurve3d before(chain);
    ASSERT_TRUE(chain.Reverse());
    EXPECT_EQ(std::vector<double>(chain.Breakpoints().begin(), chain.Breakpoints().end()),
              (std::vector<double>{-3, -1, 0}));
    EXPECT_TRUE(chain.Segment(0)->IsKindOf("KAM_PolylineCurve3d"));
    for (double t : {0.0, 0.3, 1.0, 2.2, 3.0}) {
        EXPECT_NEAR3D(chain.PointAt(-t, 0), before.PointAt(t, 1), 1e-14) << t;
        EXPECT_NEAR3D(chain.DerivativeAt(-t, 0), -1.0 * before.DerivativeAt(t, 1), 1e-13) << t;
    }
    EXPECT_FALSE(KAM_CompositeCurve3d().Reverse());
}

TEST(CompositeCurve3d, TrimKeepsTheParametrisation) {
    struct Case {
        const char* name;
        KAM_Interval interval;
        double tolerance;
        bool ok;
        int segments;
    };
    const Case cases[] = {
        {"joints at both ends", {1, 6}, 0, true, 2},
        {"inside one segment", {6.5, 9}, 0, true, 1},
        {"across three segments", {0.5, 7}, 0, true, 4},
        {"start snaps onto a joint", {3.00004, 8}, 1e-4, true, 2},
        {"end snaps onto a joint", {0.2, 2.99995}, 1e-4, true, 2},
        {"cut inside the bent polyline", {3.5, 5.2}, 0, true, 1},
        {"whole domain", {0, 10}, 0, true, 4},
        {"within the tolerance", {4, 4.0000001}, 1e-3, false, 4},
        {"outside", {-1, 4}, 0, false, 4},
        {"unset", {0, KAM_UNSET_VALUE}, 0, false, 4},
    };
    const KAM_CompositeCurve3d slot = Slot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CompositeCurve3d chain = Slot();
        ASSERT_EQ(chain.Trim(c.interval, c.tolerance), c.ok);
        EXPECT_EQ(chain.SegmentCount(), c.segments);
        if (!c.ok) {
            EXPECT_EQ(chain.Domain(), slot.Domain());
            continue;
        }
        ASSERT_TRUE(chain.IsValid());
        if (c.tolerance == 0) {
            EXPECT_EQ(chain.Domain(), c.interval);
        }
        // The trimmed chain runs through the same points at the same parameters; a snapped end
        // stretches its segment by the snap.
        const KAM_Interval d = chain.Domain();
        const double within = c.tolerance > 0 ? 1e-3 : 1e-12;
        for (int i = 0; i <= 40; ++i) {
            const double t = d.ParameterAt(i / 40.0);
            EXPECT_NEAR3D(chain.PointAt(t, 1), slot.PointAt(t, 1), within) << t;
        }
    }

    // Split through the shared behaviour: halves over [a, t] and [t, b] that meet.
    KAM_CompositeCurve3d first = slot, second = slot;
    ASSERT_TRUE(slot.Split(4.5, &first, &second, 0));
    EXPECT_EQ(first.Domain(), KAM_Interval(0, 4.5));
    EXPECT_EQ(second.Domain(), KAM_Interval(4.5, 10));
    EXPECT_NEAR3D(first.PointAtEnd(), second.PointAtStart(), 1e-14);

    // A NURBS segment is cut at both ends by its own trim: a cubic over [0, 2] whose range, after the
    // chain is squeezed onto [0, 11], is [110 / 12, 11].
    KAM_NurbsCurve3d_ptr cubic = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(3, 4, false));
    KAM_Array<double> knots;
    for (double k : {0.0, 0.0, 0.0, 2.0, 2.0, 2.0}) knots.Append(k);
    ASSERT_TRUE(cubic->Engine().Knots().SetKnots(knots));
    const KAM_Point3d cv[4] = {{1, -1, 0}, {2, -1, 1}, {3, 0, 1}, {3, 1, 0}};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(cubic->SetCV(i, cv[i]));
    KAM_CompositeCurve3d longer = Slot();
    ASSERT_TRUE(longer.Append(KAM_Curve3d_ptr(cubic), 4));
    ASSERT_TRUE(longer.SetDomain(KAM_Interval(0, 11)));
    KAM_CompositeCurve3d cut = longer;
    ASSERT_TRUE(cut.Trim(KAM_Interval(9.5, 10.7), 0));
    EXPECT_EQ(cut.Domain(), KAM_Interval(9.5, 10.7));
    for (double t : {9.5, 9.9, 10.0, 10.3, 10.7}) EXPECT_NEAR3D(cut.PointAt(t, 1), longer.PointAt(t, 1), 1e-13) << t;

    // The segments of the original chain are shared with the trimmed one and stay untouched.
    KAM_CompositeCurve3d original = Slot();
    KAM_CompositeCurve3d sharing;
    ASSERT_TRUE(sharing.Append(KAM_Curve3d_ptr(&original), 0));
    ASSERT_EQ(sharing.Domain(), KAM_Interval(-6, 4)) << "taken apart from its last segment to its first";
    ASSERT_TRUE(sharing.Trim(KAM_Interval(-5.5, 3.5), 0));
    for (double t : {0.2, 4.0, 9.8}) EXPECT_NEAR3D(original.PointAt(t, 0), slot.PointAt(t, 0), 1e-15) << t;
}

TEST(CompositeCurve3d, ClosedAndLinear) {
    // A one-segment chain answers as its segment does.
    KAM_CompositeCurve3d circle;
    EXPECT_TRUE(circle.Append(Arc({0, 0, 0}, 1, 0, 2 * kPi, {0, 1}), 0));
    EXPECT_TRUE(circle.IsClosed(-1));
    EXPECT_TRUE(circle.IsPeriodic());
    EXPECT_FALSE(circle.IsLinear(-1, -1));

    // Two half circles that meet exactly at both ends.
    KAM_CompositeCurve3d halves;
    EXPECT_TRUE(halves.Append(Arc({0, 0, 0}, 1, 0, kPi, {0, 1}), 0));
    EXPECT_TRUE(halves.Append(Arc({0, 0, 0}, 1, kPi, kPi, {0, 1}), 1));
    EXPECT_TRUE(halves.IsClosed(1e-6));
    EXPECT_FALSE(halves.IsPeriodic()) << "only a single periodic segment";

    KAM_CompositeCurve3d straight;
    EXPECT_TRUE(straight.Append(Line({{0, 0, 0}, {1, 0, 0}}, {0, 1}), 0));
    EXPECT_TRUE(straight.Append(Line({{1, 0, 0}, {3, 0, 0}}, {0, 1}), 1));
    EXPECT_TRUE(straight.IsLinear(-1, -1));
    EXPECT_FALSE(straight.IsClosed(0.1));
    KAM_CompositeCurve3d bent = straight;
    EXPECT_TRUE(bent.Append(Line({{3, 0, 0}, {4, 1, 0}}, {0, 1}), 2));
    EXPECT_FALSE(bent.IsLinear(-1, 0.1));

    // Joint points 1e-9 apart: any joint that does not meet exactly is a gap for these tests.
    KAM_CompositeCurve3d loop;
    EXPECT_TRUE(loop.Append(Line({{0, 0, 0}, {1, 0, 0}}, {0, 1}), 0));
    EXPECT_TRUE(loop.Append(Line({{1 + 1e-9, 0, 0}, {1, 1, 0}, {0, 0, 0}}, {0, 1, 2}), 1));
    EXPECT_EQ(loop.FindJointGap(0), 1);
    EXPECT_EQ(loop.FindJointGap(-1), KAM_CompositeCurve3d::kNoJointGap);
    EXPECT_FALSE(loop.IsClosed(0.1));
    KAM_CompositeCurve3d line;
    EXPECT_TRUE(line.Append(Line({{0, 0, 0}, {1, 0, 0}}, {0, 1}), 0));
    EXPECT_TRUE(line.Append(Line({{1 + 1e-9, 0, 0}, {2, 0, 0}}, {0, 1}), 1));
    EXPECT_FALSE(line.IsLinear(0.1, 0.1));
}

TEST(CompositeCurve3d, BoxTransformAndCopies) {
    const KAM_CompositeCurve3d slot = Slot();
    KAM_BoundingBox box;
    ASSERT_TRUE(slot.GetBoundingBox(box));
    // The arcs contribute the boxes of C +- A, C +- B.
    EXPECT_NEAR3D(box.m_min, KAM_Point3d(-3, -3, 0), 1e-15);
    EXPECT_NEAR3D(box.m_max, KAM_Point3d(1, 1, 0), 1e-15);
    EXPECT_FALSE(KAM_CompositeCurve3d().GetBoundingBox(box));

    KAM_CompositeCurve3d moved = slot;
    KAM_Xform x;
    x.Rotation({1, 0, 2}, {1, 1, 1}, 0.9);
    ASSERT_TRUE(moved.Transform(x));
    for (double t : {0.5, 2.0, 5.0, 8.0})
        EXPECT_NEAR3D(moved.PointAt(t, 0), x.TransformPoint(slot.PointAt(t, 0)), 1e-13);
    // Copies are deep: the transform did not reach the original's segments.
    EXPECT_NEAR3D(Slot().PointAt(0.5, 0), slot.PointAt(0.5, 0), 0);
    KAM_Geometry_ptr dup = slot.Duplicate();
    KAM_CompositeCurve3d_ptr copy(dup);
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_NE(copy->Segment(0).Get(), slot.Segment(0).Get());
}

// A curve kind the conversion does not know.
class Helix : public KAM_Curve3d {
    KAM_DECLARE_KIND(Helix, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new Helix(*this)); }
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    bool Transform(const KAM_Xform&) override { return false; }
    KAM_Interval Domain() const override { return {0.0, 1.0}; }
    bool SetDomain(const KAM_Interval&) override { return false; }
    bool Reverse() override { return false; }
    bool Trim(const KAM_Interval&, double) override { return false; }
    bool Evaluate(double t, double* v, int n, int) const override {
        for (int k = 0; k <= n; ++k) v[3 * k] = v[3 * k + 1] = v[3 * k + 2] = k == 0 ? t : (k == 1 ? 1 : 0);
        return true;
    }
};

TEST(CompositeCurve3d, ConvertsToOneNurbsCurveThatAgrees) {
    const KAM_CompositeCurve3d slot = Slot();
    KAM_NurbsCurve3d_ptr n = slot.ToNurbsCurve();
    ASSERT_FALSE(n.IsEmpty());
    ASSERT_TRUE(n->IsValid());
    EXPECT_EQ(n->Degree(), 2);
    EXPECT_TRUE(n->IsRational());
    EXPECT_EQ(n->Domain(), slot.Domain());
    // Lines keep their parametrisation when raised; arcs are the rational form, whose parameter
    // differs from the angle's, so arcs are compared by their point set.
    for (int i = 0; i <= 200; ++i) {
        const double t = 0.05 * i;
        const KAM_Point3d p = n->PointAt(t, 0);
        if (t >= 1 && t <= 6) {
            EXPECT_NEAR3D(p, slot.PointAt(t, 0), 1e-13) << t;
        } else if (t < 1) {
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-13) << t;
        } else {
            EXPECT_NEAR(std::hypot(p.x + 1, p.y + 1), 2.0, 1e-13) << t;
            EXPECT_LE(p.y, -1 + 1e-13) << t;
        }
    }
    for (double t : {0.0, 1.0, 3.0, 6.0, 10.0}) EXPECT_NEAR3D(n->PointAt(t, 1), slot.PointAt(t, 1), 1e-13) << t;
    // A NURBS segment of higher degree raises the others; joints stay where they were.
    KAM_NurbsCurve3d_ptr cubic = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(3, 4, false));
    const KAM_Point3d cv[4] = {{1, -1, 0}, {2, -1, 1}, {3, 0, 1}, {3, 1, 0}};
    KAM_Array<double> knots;
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) knots.Append(k);
    ASSERT_TRUE(cubic->Engine().Knots().SetKnots(knots));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(cubic->SetCV(i, cv[i]));
    KAM_CompositeCurve3d longer = slot;
    ASSERT_TRUE(longer.Append(KAM_Curve3d_ptr(cubic), 4));
    KAM_NurbsCurve3d_ptr m = longer.ToNurbsCurve();
    ASSERT_FALSE(m.IsEmpty());
    EXPECT_EQ(m->Degree(), 3);
    for (double t : {1.0, 2.0, 3.0, 4.5, 6.0, 10.0, 10.3, 10.8, 11.0})
        EXPECT_NEAR3D(m->PointAt(t, 1), longer.PointAt(t, 1), 1e-12) << t;
    for (int i = 0; i <= 100; ++i) {
        const double t = 0.06 * i;
        EXPECT_NEAR3D(m->PointAt(t, 0), n->PointAt(t, 0), 1e-12) << "raising keeps the shape at " << t;
    }

    KAM_CompositeCurve3d other = slot;
    ASSERT_TRUE(other.Append(KAM_Curve3d_ptr::Adopt(new Helix), 2));
    EXPECT_TRUE(other.ToNurbsCurve().IsEmpty());
    EXPECT_TRUE(KAM_CompositeCurve3d().ToNurbsCurve().IsEmpty());
}

TEST(CompositeCurve3d, SpeedMatchingKeepsTheGeometry) {
    const KAM_CompositeCurve3d before = Slot();
    KAM_CompositeCurve3d chain = Slot();
    // The bent polyline as a degree-1 NURBS segment, so that the kink inside it is matched too.
    KAM_CompositeCurve3d withNurbs;
    for (int i = 0; i < 4; ++i) {
        KAM_Curve3d_ptr s = chain.Segment(i);
        if (i == 2) s = KAM_Curve3d_ptr(static_cast<KAM_PolylineCurve3d&>(*s).ToNurbsCurve());
        ASSERT_TRUE(withNurbs.Append(KAM_Curve3d_ptr(s->Duplicate()), i));
    }
    KAM_Array<double> oldParameters, newParameters;
    ASSERT_TRUE(withNurbs.MatchSpeedAtKinks(&oldParameters, &newParameters));
    ASSERT_EQ(oldParameters.GetCount(), newParameters.GetCount());
    const std::vector<double> expectedOld{0, 1, 3, 4, 6, 10};
    EXPECT_EQ(std::vector<double>(oldParameters.begin(), oldParameters.end()), expectedOld);
    EXPECT_EQ(newParameters[0], 0.0);
    for (int i = 1; i < newParameters.GetCount(); ++i) EXPECT_GT(newParameters[i], newParameters[i - 1]);
    EXPECT_EQ(withNurbs.Domain(), KAM_Interval(0, newParameters[newParameters.GetCount() - 1]));

    // Every kink and joint: the speed from below equals the speed from above.
    for (int i = 1; i + 1 < newParameters.GetCount(); ++i) {
        const double t = newParameters[i];
        EXPECT_NEAR(withNurbs.DerivativeAt(t, 0).Length(), withNurbs.DerivativeAt(t, 1).Length(), 1e-12) << t;
    }
    // The same points, reached through the piecewise-linear map from the old to the new parameters.
    for (int k = 0; k + 1 < oldParameters.GetCount(); ++k)
        for (int j = 0; j <= 10; ++j) {
            const double s = j / 10.0;
            const double t = (1 - s) * oldParameters[k] + s * oldParameters[k + 1];
            const double u = (1 - s) * newParameters[k] + s * newParameters[k + 1];
            EXPECT_NEAR3D(withNurbs.PointAt(u, 1), before.PointAt(t, 1), 1e-12) << t;
        }

    // Without NURBS segments only the joints are reported.
    KAM_Array<double> o2, n2;
    ASSERT_TRUE(chain.MatchSpeedAtKinks(&o2, &n2));
    EXPECT_EQ(std::vector<double>(o2.begin(), o2.end()), (std::vector<double>{0, 1, 3, 6, 10}));
    EXPECT_NEAR(n2[1], 1.0, 1e-15) << "the first segment keeps its parametrisation";
    EXPECT_NEAR(n2[2], 1 + 4 / kPi, 1e-12) << "the line of length 2 runs at the arc's speed pi/2";
    EXPECT_TRUE(chain.MatchSpeedAtKinks(nullptr, nullptr));
    EXPECT_FALSE(KAM_CompositeCurve3d().MatchSpeedAtKinks(&o2, &n2));
}

TEST(CompositeCurve3d, BinaryForm) {
    const KAM_CompositeCurve3d slot = Slot();
    std::stringstream element;
    KAM_BinaryWriter writer(element);
    const int written = slot.WriteElement(writer);
    ASSERT_GT(written, 0);
    KAM_BinaryReader reader(element);
    KAM_Curve3d_ptr back;
    ASSERT_EQ(reader.ReadElement(back), written);
    KAM_CompositeCurve3d_ptr read(back);
    ASSERT_FALSE(read.IsEmpty());
    ASSERT_TRUE(read->IsValid());
    EXPECT_EQ(read->SegmentCount(), 4);
    for (double t : {0.0, 0.7, 3.0, 5.5, 10.0}) EXPECT_EQ(read->PointAt(t, 0), slot.PointAt(t, 0)) << t;

    // Bodies built by hand: the count, a non-curve element, and breakpoints that do not match.
    auto body = [](int count, const KAM_Serializable& segment, int breakpoints) {
        std::stringstream out;
        KAM_BinaryWriter w(out);
        w.WriteInt(count);
        if (count > 0) segment.WriteElement(w);
        KAM_Array<double> r;
        for (int i = 0; i < breakpoints; ++i) r.Append(i);
        w.WriteDoubleArray(r);
        return out.str();
    };
    KAM_Polyline3d notCurve;
    notCurve.AppendPoint({0, 0, 0});
    notCurve.AppendPoint({1, 0, 0});
    const KAM_Ellipse3d arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1}, {0, 1});
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    const Case cases[] = {
        {"no segments", body(0, arc, 1), KAM_CompositeCurve3d::kCountFailed},
        {"not a curve", body(1, notCurve, 2), KAM_CompositeCurve3d::kNotSpaceCurve},
        {"breakpoint count", body(1, arc, 3), KAM_CompositeCurve3d::kCountsDisagree},
        {"breakpoints cut", body(1, arc, 2).substr(0, body(1, arc, 2).size() - 3),
         KAM_CompositeCurve3d::kBreakpointsUnreadable},
        {"segment cut", body(1, arc, 2).substr(0, 30), KAM_CompositeCurve3d::kSegmentFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::stringstream in(c.bytes);
        KAM_BinaryReader r(in);
        KAM_CompositeCurve3d target = Slot();
        EXPECT_EQ(target.Read(r), c.code);
        EXPECT_EQ(target.SegmentCount(), 4) << "a failed read changes nothing";
    }
}

}  // namespace
