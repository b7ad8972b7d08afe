// Poly curves: evaluation through each segment's parameter map, derivatives against differences on both
// sides of the joints, reversal, trims that keep the shape, segment edits and archive round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_poly_curve.h"
#include "tests/platform/opennurbs/on_test_curves.h"

namespace {

// A NURBS curve on [0, L], then a line on [-2, 5], then a polyline: joined end to start.
ON_PolyCurve Chain(std::mt19937& rng) {
    ON_PolyCurve chain;
    auto nurbs = std::make_unique<ON_NurbsCurve>(on_test::RandomCurve(rng, 3, true, 4, {1, 2}));
    const ON_3dPoint a = nurbs->PointAtEnd();
    const ON_3dPoint b(a.x + 1.0, a.y - 0.5, a.z + 2.0);
    auto line = std::make_unique<ON_LineCurve>(ON_Line(a, b), -2.0, 5.0);
    ON_3dPointArray pts;
    pts.Append(b);
    pts.Append(ON_3dPoint(b.x, b.y + 1, b.z));
    pts.Append(ON_3dPoint(b.x + 2, b.y + 1, b.z - 1));
    auto pline = std::make_unique<ON_PolylineCurve>(pts);
    EXPECT_TRUE(chain.Append(nurbs.get()));
    (void)nurbs.release();  // the chain owns it
    EXPECT_TRUE(chain.Append(line.get()));
    (void)line.release();
    EXPECT_TRUE(chain.Append(pline.get()));
    (void)pline.release();
    return chain;
}

ON_3dPoint At(const ON_Curve& c, double t, int side = 0) {
    double v[3] = {0, 0, 0};
    EXPECT_TRUE(c.Evaluate(t, 0, 3, v, side));
    return ON_3dPoint(v[0], v[1], v[2]);
}

TEST(OnPolyCurve, EvaluatesEachSegmentThroughItsParameterMap) {
    std::mt19937 rng(11);
    const ON_PolyCurve chain = Chain(rng);
    ASSERT_TRUE(chain.IsValid());
    ASSERT_EQ(chain.Count(), 3);
    EXPECT_EQ(chain.Degree(), 3);
    const ON_Interval d0 = chain.SegmentCurve(0)->Domain();
    EXPECT_EQ(chain.SegmentDomain(0), d0);
    EXPECT_EQ(chain.SegmentDomain(1), ON_Interval(d0[1], d0[1] + 7.0));
    EXPECT_EQ(chain.SegmentDomain(2), ON_Interval(d0[1] + 7.0, d0[1] + 9.0));
    EXPECT_EQ(chain.Domain(), ON_Interval(d0[0], d0[1] + 9.0));
    EXPECT_TRUE(chain.SegmentDomain(3).IsEmptyInterval());
    std::vector<double> spans(static_cast<size_t>(chain.SpanCount()) + 1);
    ASSERT_TRUE(chain.GetSpanVector(spans.data()));
    EXPECT_EQ(spans.size(), 3u + 1u + 2u + 1u);
    EXPECT_EQ(spans.front(), chain.Domain()[0]);
    EXPECT_EQ(spans.back(), chain.Domain()[1]);
    for (size_t i = 1; i < spans.size(); ++i) EXPECT_LT(spans[i - 1], spans[i]);

    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 300; ++n) {
        const double t = chain.Domain().ParameterAt(unit(rng));
        int i = 0;
        while (i + 1 < chain.Count() && t >= chain.SegmentDomain(i)[1]) ++i;
        const ON_Interval sd = chain.SegmentDomain(i);
        const ON_Curve* seg = chain.SegmentCurve(i);
        const double s = seg->Domain().ParameterAt(sd.NormalizedParameterAt(t));
        EXPECT_LT(At(chain, t).DistanceTo(At(*seg, s)), 1e-12) << t;
    }
}

TEST(OnPolyCurve, DerivativesMatchDifferencesOnBothSidesOfJoints) {
    std::mt19937 rng(12);
    const ON_PolyCurve chain = Chain(rng);
    const double h = 1e-5;
    std::vector<double> probes;
    for (int i = 0; i < chain.Count(); ++i) {
        const ON_Interval sd = chain.SegmentDomain(i);
        probes.push_back(sd.ParameterAt(0.37));
        probes.push_back(sd[0] + 2 * h);  // just right of a joint or the start
        probes.push_back(sd[1] - 2 * h);  // just left of a joint or the end
    }
    for (double t : probes) {
        double v[9], a[9], b[9];
        ASSERT_TRUE(chain.Evaluate(t, 2, 3, v));
        ASSERT_TRUE(chain.Evaluate(t - h, 2, 3, a));
        ASSERT_TRUE(chain.Evaluate(t + h, 2, 3, b));
        for (int k = 1; k <= 2; ++k)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(v[3 * k + c], (b[3 * (k - 1) + c] - a[3 * (k - 1) + c]) / (2 * h),
                            1e-4 * (1 + std::fabs(v[3 * k + c])))
                    << t << " " << k;
    }
    // At a joint the side picks the segment: the line's tangent from the right, the NURBS one from the left.
    const double joint = chain.SegmentDomain(1)[0];
    double left[6], right[6];
    ASSERT_TRUE(chain.Evaluate(joint, 1, 3, left, -1));
    ASSERT_TRUE(chain.Evaluate(joint, 1, 3, right, 1));
    const ON_3dVector line_rate = (chain.SegmentCurve(1)->PointAtEnd() - chain.SegmentCurve(1)->PointAtStart()) / 7.0;
    EXPECT_NEAR(right[3], line_rate.x, 1e-12);
    EXPECT_NEAR(right[5], line_rate.z, 1e-12);
    const ON_3dVector nurbs_tangent = chain.SegmentCurve(0)->DerivativeAt(chain.SegmentCurve(0)->Domain()[1]);
    EXPECT_NEAR(left[3], nurbs_tangent.x, 1e-12);
    EXPECT_NEAR(left[4], nurbs_tangent.y, 1e-12);
}

TEST(OnPolyCurve, ReverseTrimAndDomainKeepTheShape) {
    std::mt19937 rng(13);
    const ON_PolyCurve chain = Chain(rng);
    const double size = on_test::BoxSize(chain);
    const ON_Interval d = chain.Domain();

    ON_PolyCurve reversed = chain;
    ASSERT_TRUE(reversed.Reverse());
    EXPECT_EQ(reversed.Domain(), ON_Interval(-d[1], -d[0]));
    for (int n = 0; n <= 200; ++n) {
        const double t = d.ParameterAt(n / 200.0);
        EXPECT_LT(At(reversed, -t).DistanceTo(At(chain, t)), 1e-12 * size) << t;
    }
    ASSERT_TRUE(reversed.IsValid());

    // Trims inside one segment, across one joint and across both.
    const double j1 = chain.SegmentDomain(1)[0], j2 = chain.SegmentDomain(2)[0];
    const ON_Interval trims[] = {ON_Interval(d.ParameterAt(0.1), j1 - 0.3), ON_Interval(j1 - 0.3, j1 + 1.0),
                                 ON_Interval(d.ParameterAt(0.05), d[1] - 0.5), ON_Interval(j1, j2), d};
    for (const ON_Interval& keep : trims) {
        ON_PolyCurve part = chain;
        ASSERT_TRUE(part.Trim(keep)) << keep[0] << " " << keep[1];
        EXPECT_EQ(part.Domain(), keep);
        EXPECT_TRUE(part.IsValid());
        EXPECT_LE(on_test::MaxDistance(part, chain, 200, &keep), 1e-12 * size);
    }
    ON_PolyCurve part = chain;
    EXPECT_FALSE(part.Trim(ON_Interval(d[0] - 1, d[1])));
    EXPECT_FALSE(part.Trim(ON_Interval(j1, j1)));

    ON_PolyCurve moved = chain;
    ASSERT_TRUE(moved.SetDomain(10.0, 12.0));
    EXPECT_EQ(moved.Domain(), ON_Interval(10.0, 12.0));
    for (int n = 0; n <= 200; ++n)
        EXPECT_LT(At(moved, 10.0 + 2.0 * n / 200.0).DistanceTo(At(chain, d.ParameterAt(n / 200.0))), 1e-12 * size);
}

// The joined NURBS form: the same curve at the chain's parameters (form 1), the joints kept as knots
// of full multiplicity; with an arc among the segments the shape is the same but the arc's part is
// reparameterised (form 2), so there the points lie on the circle and elsewhere they agree.
TEST(OnPolyCurve, NurbsFormJoinsTheSegments) {
    std::mt19937 rng(21);
    const ON_PolyCurve chain = Chain(rng);
    ON_PolyCurve with_arc = Chain(rng);
    const ON_3dPoint end = with_arc.PointAtEnd();
    const ON_Plane plane(end, ON_3dVector(1, 0.2, 0), ON_3dVector(0, 1, 0.5));
    const ON_Arc arc(ON_Circle(ON_Plane(end - 1.5 * plane.xaxis, plane.xaxis, plane.yaxis), 1.5), ON_Interval(0, 2.5));
    ASSERT_TRUE(with_arc.Append(new ON_ArcCurve(arc, 3.0, 4.0)));
    ASSERT_TRUE(with_arc.IsValid());
    struct Case {
        const char* name;
        const ON_PolyCurve* curve;
        int form;
    };
    const Case cases[] = {{"NURBS, line, polyline", &chain, 1}, {"and an arc", &with_arc, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double size = on_test::BoxSize(*c.curve);
        EXPECT_EQ(c.curve->HasNurbForm(), c.form);
        ON_NurbsCurve n;
        ASSERT_EQ(c.curve->GetNurbForm(n), c.form);
        ASSERT_TRUE(n.IsValid());
        EXPECT_EQ(n.Domain(), c.curve->Domain());
        EXPECT_EQ(n.Degree(), c.curve->Degree());
        for (int i = 1; i < c.curve->Count(); ++i) {
            const double joint = c.curve->SegmentDomain(i)[0];
            const int k = static_cast<int>(std::lower_bound(n.Knots(), n.Knots() + n.KnotCount(), joint) - n.Knots());
            EXPECT_EQ(n.KnotMultiplicity(k), n.Degree()) << "joint " << i;
        }
        double worst = 0.0;
        for (int i = 0; i < c.curve->Count(); ++i) {
            const ON_Interval d = c.curve->SegmentDomain(i);
            const ON_ArcCurve* a = ON_ArcCurve::Cast(c.curve->SegmentCurve(i));
            for (int k = 0; k <= 200; ++k) {
                const double t = d.ParameterAt(k / 200.0);
                const ON_3dPoint p = n.PointAt(t);
                worst = std::fmax(worst, a ? std::fabs(p.DistanceTo(a->m_arc.Center()) - a->m_arc.Radius()) +
                                                 std::fabs(a->m_arc.plane.DistanceTo(p))
                                           : p.DistanceTo(c.curve->PointAt(t)));
            }
            EXPECT_LE(n.PointAt(d[0]).DistanceTo(c.curve->PointAt(d[0])), 1e-12 * size);
        }
        EXPECT_LE(worst, 1e-12 * size);
        // A sub-domain across a joint.
        const ON_Interval sub(c.curve->SegmentDomain(0).ParameterAt(0.5), c.curve->SegmentDomain(1).ParameterAt(0.5));
        ON_NurbsCurve part;
        ASSERT_EQ(c.curve->GetNurbForm(part, 0.0, &sub), c.form);
        EXPECT_EQ(part.Domain(), sub);
        EXPECT_LE(on_test::MaxDistance(part, *c.curve, 200, &sub), 1e-12 * size);
        // Through NurbsCurve too.
        std::unique_ptr<ON_NurbsCurve> made(c.curve->NurbsCurve());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->CVCount(), n.CVCount());
    }
    // A chain with a broken segment has no form.
    ON_PolyCurve broken = chain;
    ON_NurbsCurve* first = ON_NurbsCurve::Cast(broken.SegmentCurve(0));
    ASSERT_NE(first, nullptr);
    first->m_knot[0] = first->m_knot.back() + 1.0;
    ON_NurbsCurve none;
    EXPECT_EQ(broken.GetNurbForm(none), 0);
    // So does a chain with a gap between two segments.
    ON_PolyCurve gap = chain;
    ASSERT_TRUE(gap.Remove(1));
    EXPECT_EQ(gap.GetNurbForm(none), 0);
}

// Split at a joint and inside a segment, and extension at either end, keep the chain's shape and
// parameters.
TEST(OnPolyCurve, SplitAndExtendKeepTheChain) {
    std::mt19937 rng(22);
    const ON_PolyCurve chain = Chain(rng);
    const double size = on_test::BoxSize(chain);
    const ON_Interval d = chain.Domain();
    for (double t : {chain.SegmentDomain(1)[0], chain.SegmentDomain(1).ParameterAt(0.3), d.ParameterAt(0.1)}) {
        SCOPED_TRACE(t);
        ON_Curve* left = nullptr;
        ON_Curve* right = nullptr;
        ASSERT_TRUE(chain.Split(t, left, right));
        std::unique_ptr<ON_Curve> l(left), r(right);
        EXPECT_EQ(l->Domain(), ON_Interval(d[0], t));
        EXPECT_EQ(r->Domain(), ON_Interval(t, d[1]));
        const ON_Interval ld = l->Domain(), rd = r->Domain();
        EXPECT_LE(on_test::MaxDistance(*l, chain, 200, &ld), 1e-12 * size);
        EXPECT_LE(on_test::MaxDistance(*r, chain, 200, &rd), 1e-12 * size);
        EXPECT_TRUE(l->IsValid());
        EXPECT_TRUE(r->IsValid());
    }
    ON_Curve* left = nullptr;
    ON_Curve* right = nullptr;
    EXPECT_FALSE(chain.Split(d[1], left, right));
    EXPECT_EQ(left, nullptr);

    ON_PolyCurve longer = chain;
    const ON_Interval grown(d[0] - 0.2, d[1] + 0.7);
    ASSERT_TRUE(longer.Extend(grown));
    EXPECT_EQ(longer.Domain(), grown);
    EXPECT_TRUE(longer.IsValid());
    EXPECT_LE(on_test::MaxDistance(chain, longer, 200), 1e-12 * size);
    // The first segment continues its end span: its NURBS form extended the same way agrees.
    ON_NurbsCurve head(*ON_NurbsCurve::Cast(chain.SegmentCurve(0)));
    ASSERT_TRUE(head.Extend(ON_Interval(
        head.Domain()[0] - 0.2 * head.Domain().Length() / chain.SegmentDomain(0).Length(), head.Domain()[1])));
    EXPECT_LE(longer.PointAt(grown[0]).DistanceTo(head.PointAtStart()), 1e-12 * size);
    // The last one is a polyline: it goes on straight.
    const ON_3dVector last_dir = chain.DerivativeAt(d[1] - 1e-3);
    const ON_3dVector step = longer.PointAt(grown[1]) - chain.PointAtEnd();
    EXPECT_LE((step - last_dir * 0.7).Length(), 1e-12 * size * (1.0 + last_dir.Length()));
    // A single segment grows at both ends.
    ON_PolyCurve one;
    ASSERT_TRUE(one.Append(new ON_LineCurve(ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)), 0.0, 2.0)));
    ASSERT_TRUE(one.Extend(ON_Interval(-1.0, 3.0)));
    EXPECT_EQ(one.Domain(), ON_Interval(-1.0, 3.0));
    EXPECT_LE(one.PointAtStart().DistanceTo(ON_3dPoint(-0.5, 0, 0)), 1e-15);
    EXPECT_LE(one.PointAtEnd().DistanceTo(ON_3dPoint(1.5, 0, 0)), 1e-15);
    EXPECT_FALSE(ON_PolyCurve().Extend(ON_Interval(0, 1)));
}

TEST(OnPolyCurve, SegmentEditsAndValidity) {
    std::mt19937 rng(14);
    ON_PolyCurve chain = Chain(rng);
    EXPECT_FALSE(chain.Append(nullptr));
    EXPECT_FALSE(chain.Append(chain.SegmentCurve(1)));  // already a segment
    EXPECT_FALSE(chain.Append(&chain));
    ON_PolyCurve copy = chain;  // deep
    EXPECT_NE(copy.SegmentCurve(0), chain.SegmentCurve(0));
    ASSERT_TRUE(chain.Remove());
    EXPECT_EQ(chain.Count(), 2);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_TRUE(copy.IsValid());
    ASSERT_TRUE(copy.Remove(1));  // leaves a gap between the NURBS and the polyline
    EXPECT_EQ(copy.SegmentDomain(1)[0], copy.SegmentDomain(0)[1]);
    EXPECT_FALSE(copy.IsValid());
    while (chain.Count() > 0) ASSERT_TRUE(chain.Remove());
    EXPECT_FALSE(chain.Remove());
    EXPECT_FALSE(chain.IsValid());
    EXPECT_TRUE(chain.Domain().IsEmptyInterval());
    EXPECT_EQ(ON_PolyCurve().HasNurbForm(), 0);
}

std::vector<unsigned char> Written(const ON_Object& object) {
    ON_MemoryArchive ar(ON::write3dm);
    EXPECT_TRUE(ar.WriteObject(object));
    return ar.Bytes();
}

TEST(OnPolyCurve, ArchiveRoundTripsAndRefusesDamage) {
    std::mt19937 rng(15);
    const ON_PolyCurve chain = Chain(rng);
    for (const ON_PolyCurve& c : {chain, ON_PolyCurve()}) {
        const std::vector<unsigned char> bytes = Written(c);
        ON_MemoryArchive in(bytes.data(), bytes.size());
        ON_Object* read = nullptr;
        ASSERT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadObject);
        std::unique_ptr<ON_Object> owned(read);
        const ON_PolyCurve* back = ON_PolyCurve::Cast(read);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Written(*back), bytes);
        EXPECT_EQ(back->Count(), c.Count());
        if (c.Count() > 0) {
            EXPECT_EQ(back->Domain(), c.Domain());
            EXPECT_EQ(on_test::MaxDistance(*back, c, 200), 0.0);
        }
        for (size_t n = 0; n < bytes.size(); ++n) {
            ON_MemoryArchive cut(bytes.data(), n);
            ON_Object* none = nullptr;
            EXPECT_EQ(cut.ReadObject(&none), ON_BinaryArchive::kReadFailed) << n;
            EXPECT_EQ(none, nullptr) << n;
        }
    }
    // A segment count that does not match the parameters fails.
    std::vector<unsigned char> bytes = Written(chain);
    bytes[20] = 2;
    ON_MemoryArchive in(bytes.data(), bytes.size());
    ON_Object* read = nullptr;
    EXPECT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadFailed);
    EXPECT_EQ(read, nullptr);
}

}  // namespace
