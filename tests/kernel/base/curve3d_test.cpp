// Tests of KAM_Curve3d's shared behaviour through minimal kinds: closed forms, finite differences, Split.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/base/curve3d.h"

#include "core/array_holder.h"
#include "tests/support/derivative_checks.h"
#include "tests/support/test_util.h"

namespace {

const double U = KAM_UNSET_VALUE;
const KAM_Point3d kDefaultD1(1, 0, 0);

// Test kinds: they supply only the kind's own operations, so that every check below runs through the
// shared behaviour of the interface. Each remembers the order it was last asked to evaluate.
class CountingCurve : public KAM_Curve3d {
public:
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    bool Transform(const KAM_Xform&) override { return false; }
    KAM_Interval Domain() const override { return m_domain; }
    bool SetDomain(const KAM_Interval& d) override {
        m_domain = d;
        return true;
    }
    bool Reverse() override { return false; }
    bool Trim(const KAM_Interval& d, double tolerance) override {
        ++trimCalls;
        if (!(d.t0 < d.t1) || !m_domain.IncludesWithTolerance(d.t0, tolerance) ||
            !m_domain.IncludesWithTolerance(d.t1, tolerance))
            return false;
        m_domain = d;
        return true;
    }
    bool Evaluate(double t, double* v, int n, int side) const override {
        lastOrder = n;
        ++evaluations;
        return EvaluateKind(t, v, n, side);
    }
    virtual bool EvaluateKind(double t, double* v, int n, int side) const = 0;

    mutable int lastOrder = -100;
    mutable int evaluations = 0;
    int trimCalls = 0;

protected:
    KAM_Interval m_domain{0.0, 1.0};
};

// C(t) = (r cos t, r sin t, c t): curvature r / (r² + c²), every derivative in closed form. It refuses
// parameters outside its domain and, at the ends, the side that looks outside, as a piecewise kind
// without a neighbouring piece would.
class TestHelix : public CountingCurve {
    KAM_DECLARE_KIND(TestHelix, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    TestHelix(double r, double c, KAM_Interval domain) : m_r(r), m_c(c) { m_domain = domain; }
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new TestHelix(*this)); }

    bool EvaluateKind(double t, double* v, int n, int side) const override {
        const double a = m_domain.Min(), b = m_domain.Max();
        if (!(t >= a && t <= b) || (t == a && side == 0) || (t == b && side == 1)) return false;
        const double c = std::cos(t), s = std::sin(t);
        const double cosDerivative[4] = {c, -s, -c, s}, sinDerivative[4] = {s, c, -s, -c};
        for (int k = 0; k <= n; ++k) {
            v[3 * k] = m_r * cosDerivative[k % 4];
            v[3 * k + 1] = m_r * sinDerivative[k % 4];
            v[3 * k + 2] = k == 0 ? m_c * t : (k == 1 ? m_c : 0.0);
        }
        return true;
    }

    KAM_Point3d Point(double t) const { return {m_r * std::cos(t), m_r * std::sin(t), m_c * t}; }
    KAM_Point3d D1(double t) const { return {-m_r * std::sin(t), m_r * std::cos(t), m_c}; }
    KAM_Point3d D2(double t) const { return {-m_r * std::cos(t), -m_r * std::sin(t), 0}; }
    double Curvature() const { return m_r / (m_r * m_r + m_c * m_c); }

private:
    double m_r, m_c;
};

// Two straight pieces meeting at t = 1 with a right-angled kink: (t, 0, 0) on [0, 1] and
// (1, t - 1, 0) on [1, 2]. At the kink the side flag picks the piece.
class TestKinkedLine : public CountingCurve {
    KAM_DECLARE_KIND(TestKinkedLine, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    TestKinkedLine() { m_domain = KAM_Interval(0, 2); }
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new TestKinkedLine(*this)); }

    bool EvaluateKind(double t, double* v, int n, int side) const override {
        const bool first = t < 1.0 || (t == 1.0 && side == 0);
        for (int k = 0; k < 3 * (n + 1); ++k) v[k] = 0.0;
        if (first) {
            v[0] = t;
            if (n >= 1) v[3] = 1.0;
        } else {
            v[0] = 1.0;
            v[1] = t - 1.0;
            if (n >= 1) v[4] = 1.0;
        }
        return true;
    }
};

// Every evaluation fails.
class TestFailingCurve : public CountingCurve {
    KAM_DECLARE_KIND(TestFailingCurve, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new TestFailingCurve(*this)); }
    bool EvaluateKind(double, double* v, int n, int) const override {
        for (int k = 0; k < 3 * (n + 1); ++k) v[k] = 42.0;  // garbage that must not leak out
        return false;
    }
};

TEST(Curve3d, KindTestsFollowTheGeometryChain) {
    KAM_Curve3d_ptr curve = KAM_Curve3d_ptr::Adopt(new TestHelix(1, 0, {0, 1}));
    ASSERT_FALSE(curve.IsEmpty());
    EXPECT_EQ(curve->Dimension(), 3);
    for (const char* name :
         {"TestHelix", "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable", "KAM_BaseUnknown"})
        EXPECT_TRUE(curve->IsKindOf(name)) << name;
    for (const char* name : {"KAM_geometry", "KAM_Geometry ", "KAM_Geometry2d", "KAM_Surface", "KAM_Serializable2", ""})
        EXPECT_FALSE(curve->IsKindOf(name)) << name;
    KAM_Geometry_ptr asGeometry(curve);
    KAM_Geometry3d_ptr as3d(curve);
    KAM_Geometry2d_ptr as2d(curve);
    EXPECT_FALSE(asGeometry.IsEmpty());
    EXPECT_FALSE(as3d.IsEmpty());
    EXPECT_TRUE(as2d.IsEmpty());
}

TEST(Curve3d, SharedEvaluatorsMatchTheHelixClosedForms) {
    const TestHelix helix(2.0, 0.5, {-1.0, 7.0});
    const double kappa = helix.Curvature();
    for (double t : {-0.5, 0.0, 0.3, 1.7, 3.0, 6.5}) {
        SCOPED_TRACE(t);
        for (int side : {0, 1}) {
            EXPECT_NEAR3D(helix.PointAt(t, side), helix.Point(t), 1e-14);
            EXPECT_NEAR3D(helix.DerivativeAt(t, side), helix.D1(t), 1e-14);
            EXPECT_NEAR3D(helix.SecondDerivativeAt(t, side), helix.D2(t), 1e-14);
            KAM_Point3d unit = helix.D1(t);
            unit.Normalize();
            EXPECT_NEAR3D(helix.TangentAt(t, side), unit, 1e-14);
            EXPECT_NEAR(helix.CurvatureAt(t, side), kappa, 1e-14);
            // The curvature vector points at the axis.
            EXPECT_NEAR3D(helix.CurvatureVectorAt(t, side), KAM_Point3d(-kappa * std::cos(t), -kappa * std::sin(t), 0),
                          1e-14);
        }
        KAM_Point3d p, d1, d2;
        ASSERT_TRUE(helix.Ev2Der(t, p, d1, d2, 0));
        EXPECT_NEAR3D(p, helix.Point(t), 1e-14);
        EXPECT_NEAR3D(d1, helix.D1(t), 1e-14);
        EXPECT_NEAR3D(d2, helix.D2(t), 1e-14);
        ASSERT_TRUE(helix.Ev1Der(t, p, d1, 0));
        EXPECT_NEAR3D(d1, helix.D1(t), 1e-14);
        const KAM_CurveDerivatives record = helix.DerivativesAt(t, 4, 0);
        EXPECT_EQ(record.order, 4);
        EXPECT_NEAR3D(record.d3, KAM_Point3d(2 * std::sin(t), -2 * std::cos(t), 0), 1e-14);
        EXPECT_NEAR3D(record.d4, KAM_Point3d(2 * std::cos(t), 2 * std::sin(t), 0), 1e-14);
        EXPECT_EQ(record.tangent, KAM_Point3d(0, 0, 0));
    }
}

TEST(Curve3d, DerivativesAgreeWithFiniteDifferences) {
    const TestHelix helix(1.5, -0.75, {0.0, 6.0});
    const double h = 1e-5;
    for (double t : {0.4, 2.0, 5.1}) {
        SCOPED_TRACE(t);
        const KAM_Point3d fd1 = CentralDifference([&](double s) { return helix.PointAt(s, 0); }, t, h);
        EXPECT_NEAR3D(helix.DerivativeAt(t, 0), fd1, ScaledTolerance(2.5e-11, 1.5, 1));
        const KAM_Point3d fd2 = CentralDifference([&](double s) { return helix.DerivativeAt(s, 0); }, t, h);
        EXPECT_NEAR3D(helix.SecondDerivativeAt(t, 0), fd2, ScaledTolerance(2.5e-11, 1.5, 2));
        // Curvature as the turning rate of the unit tangent per arc length.
        const double turn = AngleBetween3d(helix.TangentAt(t - h, 0), helix.TangentAt(t + h, 0));
        const double arc = 2 * h * helix.DerivativeAt(t, 0).Length();
        EXPECT_NEAR(helix.CurvatureAt(t, 0), turn / arc, 1e-6);
    }
}

TEST(Curve3d, DomainEndsAreEvaluatedFromInside) {
    const TestHelix helix(1, 0.2, {0.5, 2.0});
    EXPECT_NEAR3D(helix.PointAtStart(), helix.Point(0.5), 1e-15);
    EXPECT_NEAR3D(helix.PointAtEnd(), helix.Point(2.0), 1e-15);
    EXPECT_EQ(helix.PointAt(0.5, 0), KAM_UNSET_POINT) << "nothing ends at the start";
    EXPECT_EQ(helix.PointAt(2.0, 1), KAM_UNSET_POINT) << "nothing starts at the end";

    // A domain given downwards is read through its lower and upper ends.
    TestHelix down(1, 0.2, {2.0, 0.5});
    EXPECT_NEAR3D(down.PointAtStart(), helix.Point(0.5), 1e-15);
    EXPECT_NEAR3D(down.PointAtEnd(), helix.Point(2.0), 1e-15);
    EXPECT_TRUE(down.IsClosed(10.0));
}

TEST(Curve3d, SideFlagPicksThePieceAtAKink) {
    const TestKinkedLine line;
    struct Case {
        double t;
        int side;
        KAM_Point3d d1;
    };
    const Case cases[] = {{1.0, 0, {1, 0, 0}}, {1.0, 1, {0, 1, 0}}, {0.5, 1, {1, 0, 0}}, {1.5, 0, {0, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " side " << c.side);
        EXPECT_EQ(line.DerivativeAt(c.t, c.side), c.d1);
        EXPECT_EQ(line.TangentAt(c.t, c.side), c.d1);
        EXPECT_EQ(line.CurvatureAt(c.t, c.side), 0.0) << "straight pieces";
        EXPECT_EQ(line.CurvatureVectorAt(c.t, c.side), KAM_Point3d(0, 0, 0));
    }
    EXPECT_EQ(line.PointAt(1.0, 0), line.PointAt(1.0, 1)) << "the pieces meet";
}

TEST(Curve3d, EvaluateIsAskedForExactlyTheNeededOrder) {
    TestHelix helix(1, 1, {0, 1});
    KAM_Point3d p, d1, d2;
    struct Case {
        const char* name;
        int order;
        void (*call)(TestHelix&, KAM_Point3d&, KAM_Point3d&, KAM_Point3d&);
    };
    const Case cases[] = {
        {"EvPoint", 0,
         [](TestHelix& c, KAM_Point3d& a, KAM_Point3d&, KAM_Point3d&) { EXPECT_TRUE(c.EvPoint(0.5, a, 0)); }},
        {"Ev1Der", 1, [](TestHelix& c, KAM_Point3d& a, KAM_Point3d& b, KAM_Point3d&) { c.Ev1Der(0.5, a, b, 0); }},
        {"Ev2Der", 2,
         [](TestHelix& c, KAM_Point3d& a, KAM_Point3d& b, KAM_Point3d& e) { EXPECT_TRUE(c.Ev2Der(0.5, a, b, e, 0)); }},
        {"PointAt", 0, [](TestHelix& c, KAM_Point3d&, KAM_Point3d&, KAM_Point3d&) { c.PointAt(0.5, 0); }},
        {"DerivativeAt", 1, [](TestHelix& c, KAM_Point3d&, KAM_Point3d&, KAM_Point3d&) { c.DerivativeAt(0.5, 0); }},
        {"TangentAt", 1, [](TestHelix& c, KAM_Point3d&, KAM_Point3d&, KAM_Point3d&) { c.TangentAt(0.5, 0); }},
        {"SecondDerivativeAt", 2,
         [](TestHelix& c, KAM_Point3d&, KAM_Point3d&, KAM_Point3d&) { c.SecondDerivativeAt(0.5, 0); }},
        {"CurvatureVectorAt", 2,
         [](TestHelix& c, KAM_Point3d&, KAM_Point3d&, KAM_Point3d&) { c.CurvatureVectorAt(0.5, 0); }},
        {"CurvatureAt", 2, [](TestHelix& c, KAM_Point3d&, KAM_Point3d&, KAM_Point3d&) { c.CurvatureAt(0.5, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        helix.evaluations = 0;
        c.call(helix, p, d1, d2);
        EXPECT_EQ(helix.evaluations, 1);
        EXPECT_EQ(helix.lastOrder, c.order);
    }

    // Six derivatives are evaluated (through the heap path too), the record keeps four.
    for (int n : {6, 12}) {
        const KAM_CurveDerivatives record = helix.DerivativesAt(0.5, n, 0);
        EXPECT_EQ(helix.lastOrder, n);
        EXPECT_EQ(record.order, 4);
        EXPECT_NEAR3D(record.d4, KAM_Point3d(std::cos(0.5), std::sin(0.5), 0), 1e-15);
    }

    helix.evaluations = 0;
    const KAM_CurveDerivatives none = helix.DerivativesAt(0.5, -1, 0);
    EXPECT_EQ(helix.evaluations, 0) << "a negative order evaluates nothing";
    EXPECT_EQ(none.order, -1);
    EXPECT_EQ(none.d1, kDefaultD1);
}

TEST(Curve3d, FailedEvaluationGivesUnsetOrDefaultResults) {
    const TestFailingCurve curve;
    KAM_Point3d p(1, 1, 1), d1(1, 1, 1), d2(1, 1, 1);
    EXPECT_FALSE(curve.EvPoint(0.5, p, 0));
    EXPECT_EQ(p, KAM_UNSET_POINT);
    p = d1 = KAM_Point3d(1, 1, 1);
    EXPECT_FALSE(curve.Ev1Der(0.5, p, d1, 0));
    EXPECT_EQ(p, KAM_UNSET_POINT);
    EXPECT_EQ(d1, KAM_UNSET_POINT);
    p = d1 = KAM_Point3d(1, 1, 1);
    EXPECT_FALSE(curve.Ev2Der(0.5, p, d1, d2, 0));
    EXPECT_EQ(p, KAM_UNSET_POINT);
    EXPECT_EQ(d1, KAM_UNSET_POINT);
    EXPECT_EQ(d2, KAM_UNSET_POINT);

    EXPECT_EQ(curve.PointAt(0.5, 0), KAM_UNSET_POINT);
    EXPECT_EQ(curve.PointAtStart(), KAM_UNSET_POINT);
    EXPECT_EQ(curve.PointAtEnd(), KAM_UNSET_POINT);
    EXPECT_EQ(curve.CurvatureVectorAt(0.5, 0), KAM_UNSET_POINT);
    EXPECT_EQ(curve.CurvatureAt(0.5, 0), U);
    // These do not look at the record's order and hand out the default record's vectors.
    EXPECT_EQ(curve.DerivativeAt(0.5, 0), kDefaultD1);
    EXPECT_EQ(curve.TangentAt(0.5, 0), kDefaultD1);
    EXPECT_EQ(curve.SecondDerivativeAt(0.5, 0), KAM_Point3d(0, 0, 0));
    const KAM_CurveDerivatives record = curve.DerivativesAt(0.5, 3, 0);
    EXPECT_EQ(record.order, -1);
    EXPECT_EQ(record.point, KAM_Point3d(0, 0, 0));
    EXPECT_EQ(record.d1, kDefaultD1);
    EXPECT_EQ(record.d3, KAM_Point3d(0, 0, 0));
    EXPECT_FALSE(curve.IsClosed(1e300)) << "unset ends are not closed";
}

TEST(Curve3d, VanishingDerivativeHasNoTangent) {
    // A helix of radius 0 and no pitch is a single point.
    const TestHelix point(0, 0, {0, 1});
    EXPECT_EQ(point.TangentAt(0.5, 0), KAM_UNSET_POINT);
    EXPECT_EQ(point.CurvatureAt(0.5, 0), U);
    EXPECT_EQ(point.CurvatureVectorAt(0.5, 0), KAM_UNSET_POINT);
}

TEST(Curve3d, IsClosedComparesTheEndsWithTheToleranceMagnitude) {
    const TestHelix half(1, 0, {0, KAM_PI});  // ends 2 apart
    const TestHelix full(1, 0, {0, 2 * KAM_PI});
    struct Case {
        const char* name;
        const TestHelix* curve;
        double tolerance;
        bool closed;
    };
    const Case cases[] = {
        {"open arc, tolerance below the gap", &half, 1.9, false},
        {"open arc, tolerance above the gap", &half, 2.1, true},
        {"negative tolerance acts as its magnitude", &half, -2.1, true},
        {"negative tolerance below the gap", &half, -1.9, false},
        {"full circle", &full, 1e-12, true},
        {"full circle, negative tolerance", &full, -1e-12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.curve->IsClosed(c.tolerance), c.closed);
    }
    EXPECT_TRUE(TestKinkedLine().IsClosed(-1.5)) << "ends (0,0,0) and (1,1,0)";
    EXPECT_FALSE(TestKinkedLine().IsClosed(1.4));
}

TEST(Curve3d, SplitTrimsTwoCopiesAtInteriorParameters) {
    const TestHelix helix(1, 0.3, {0, 4});
    struct Case {
        const char* name;
        double t;
        bool ok;
    };
    const Case cases[] = {
        {"interior", 1.25, true},          {"at the start", 0.0, false}, {"at the end", 4.0, false},
        {"before the start", -1.0, false}, {"past the end", 5.0, false}, {"unset", U, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHelix first(helix), second(helix);
        EXPECT_EQ(helix.Split(c.t, &first, &second, 1e-9), c.ok);
        if (!c.ok) {
            EXPECT_EQ(first.trimCalls + second.trimCalls, 0) << "refused without trimming";
            EXPECT_EQ(first.Domain(), helix.Domain());
            continue;
        }
        EXPECT_EQ(first.Domain(), KAM_Interval(0, c.t));
        EXPECT_EQ(second.Domain(), KAM_Interval(c.t, 4));
        EXPECT_EQ(helix.Domain(), KAM_Interval(0, 4)) << "the split curve is not changed";
        // The halves follow the curve and meet at t.
        EXPECT_NEAR3D(first.PointAtEnd(), second.PointAtStart(), 1e-15);
        for (double s : {0.1, 1.0}) EXPECT_NEAR3D(first.PointAt(s, 0), helix.PointAt(s, 0), 1e-15);
        for (double s : {1.5, 3.9}) EXPECT_NEAR3D(second.PointAt(s, 0), helix.PointAt(s, 0), 1e-15);
    }
}

TEST(Curve3d, SplitCallsBothTrimsAndReportsEitherFailure) {
    const TestHelix helix(1, 0.3, {0, 4});
    TestHelix first(helix), second(helix);
    first.SetDomain({2, 4});  // [0, 1] no longer lies inside it
    EXPECT_FALSE(helix.Split(1.0, &first, &second, 1e-9));
    EXPECT_EQ(first.trimCalls, 1);
    EXPECT_EQ(second.trimCalls, 1);
    EXPECT_EQ(second.Domain(), KAM_Interval(1, 4));

    TestHelix copy(helix);
    EXPECT_FALSE(helix.Split(1.0, &copy, nullptr, 1e-9)) << "a missing copy";
    EXPECT_FALSE(helix.Split(1.0, &copy, &copy, 1e-9)) << "one object cannot hold both halves";
    EXPECT_EQ(copy.trimCalls, 0);
}

TEST(Curve3d, DuplicateIsIndependent) {
    KAM_Curve3d_ptr curve = KAM_Curve3d_ptr::Adopt(new TestHelix(1, 0.3, {0, 4}));
    KAM_Curve3d_ptr copy(curve->Duplicate());
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_NE(copy.Get(), curve.Get());
    ASSERT_TRUE(copy->SetDomain({1, 2}));
    EXPECT_EQ(curve->Domain(), KAM_Interval(0, 4));
}

TEST(Curve3dList, PrependInsertPermute) {
    KAM_Curve3d_ptr c[4];
    for (int i = 0; i < 4; ++i) c[i] = KAM_Curve3d_ptr::Adopt(new TestHelix(1.0 + i, 0, {0, 1}));
    KAM_ObjectArray<KAM_Curve3d_ptr> list;
    list.Append(c[1]);
    list.Append(c[3]);
    list.Prepend(c[0]);
    list.Insert(2, c[2]);
    list.Insert(-1, c[2]);
    list.Insert(5, c[2]);
    ASSERT_EQ(list.GetCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list[i].Get(), c[i].Get()) << i;
    EXPECT_EQ(c[2]->RefCount(), 2);

    KAM_Array<int> reversed;
    for (int k : {3, 2, 1, 0}) reversed.Append(k);
    ASSERT_TRUE(list.Permute(reversed));
    EXPECT_EQ(list.GetCapacity(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list[i].Get(), c[3 - i].Get()) << i;
    EXPECT_EQ(c[2]->RefCount(), 3) << "the replaced storage still holds its references";

    KAM_Array<int> bad;
    for (int k : {0, 1, 2, 4}) bad.Append(k);
    EXPECT_FALSE(list.Permute(bad));
    EXPECT_EQ(list[0].Get(), c[3].Get()) << "unchanged";
    list.Append(c[0]);
    EXPECT_EQ(list.GetCount(), 5);
}

TEST(Curve3dList, ListsOfListsOwnTheirCurves) {
    KAM_Curve3d_ptr curve = KAM_Curve3d_ptr::Adopt(new TestHelix(1, 0, {0, 1}));
    {
        KAM_ObjectArray<KAM_ArrayHolder<KAM_Curve3d_ptr>> lists;
        lists.SetCount(2);
        lists[1].Append(curve);
        for (int i = 0; i < 12; ++i) lists.Append(lists[1]);  // grows past the first storage
        EXPECT_EQ(lists[13].GetCount(), 1);
        EXPECT_NE(lists[13].Get(), lists[1].Get()) << "held lists are copied deeply";
        lists.FreeAll();
        EXPECT_EQ(curve->RefCount(), 1);
        lists.SetCount(1);
        lists[0].Append(curve);
        lists.Clear();
        EXPECT_EQ(curve->RefCount(), 1) << "clearing releases the held curves";
    }
    EXPECT_EQ(curve->RefCount(), 1);
}

}  // namespace
