// The stand-in's values: CRC-32, UUIDs, colours, boxes, intervals, planes, arcs, polylines, transforms, texts.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_crc32.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_object.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_string.h"

namespace {

// The published check value of the polynomial, against a bit-at-a-time reference on random bytes, and
// continued over any split as if computed whole.
TEST(OnCrc32, IsTheStandardCrcAndContinues) {
    EXPECT_EQ(ON_CRC32(0, 9, "123456789"), 0xCBF43926u);
    EXPECT_EQ(ON_CRC32(0, 0, nullptr), 0u);
    std::mt19937 rng(7);
    std::vector<unsigned char> bytes(1000);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(rng());
    uint32_t reference = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        reference ^= b;
        for (int k = 0; k < 8; ++k) reference = (reference & 1u) ? (reference >> 1) ^ 0xEDB88320u : reference >> 1;
    }
    reference = ~reference;
    EXPECT_EQ(ON_CRC32(0, bytes.size(), bytes.data()), reference);
    for (size_t split : {size_t(0), size_t(1), size_t(500), size_t(999), size_t(1000)})
        EXPECT_EQ(ON_CRC32(ON_CRC32(0, split, bytes.data()), bytes.size() - split, bytes.data() + split), reference)
            << split;
}

TEST(OnUuid, TextRoundTripAndRefusals) {
    ON_UUID id;
    ASSERT_TRUE(ON_UuidFromString("00112233-4455-6677-8899-AABBCCDDEEFF", id));
    EXPECT_EQ(id.Data1, 0x00112233u);
    EXPECT_EQ(id.Data2, 0x4455u);
    EXPECT_EQ(id.Data4[7], 0xFF);
    EXPECT_STREQ(ON_UuidToString(id), "00112233-4455-6677-8899-aabbccddeeff");
    const char* bad[] = {"", "00112233-4455-6677-8899-aabbccddeef", "00112233_4455-6677-8899-aabbccddeeff",
                         "0011223g-4455-6677-8899-aabbccddeeff", "00112233-4455-6677-8899-aabbccddeeff0"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ON_UuidFromString(text, id));
        EXPECT_TRUE(ON_UuidIsNil(id));
    }
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        ON_UUID u;
        ASSERT_TRUE(ON_CreateUuid(u));
        EXPECT_EQ(u.Data3 >> 12, 4);
        EXPECT_EQ(u.Data4[0] >> 6, 2);
        EXPECT_TRUE(seen.insert(ON_UuidToString(u).Array()).second);
    }
}

TEST(OnColor, LayoutAndHsvRamp) {
    const ON_Color c(0x12, 0x34, 0x56);
    EXPECT_EQ(static_cast<uint32_t>(c), 0x00563412u);
    EXPECT_EQ(c.Red(), 0x12);
    EXPECT_EQ(c.Blue(), 0x56);
    struct Case {
        double degrees;
        int r, g, b;
    };
    const Case cases[] = {{0, 255, 0, 0},
                          {60, 255, 255, 0},
                          {120, 0, 255, 0},
                          {180, 0, 255, 255},
                          {240, 0, 0, 255},
                          {300, 255, 0, 255},
                          {360, 255, 0, 0},
                          {-120, 0, 0, 255},
                          // 3.75 degrees: green is 255 * 0.0625 = 15.9375, rounded to 16.
                          {3.75, 255, 16, 0},
                          {236.25, 0, 16, 255}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.degrees);
        ON_Color hsv;
        hsv.SetHSV(k.degrees * 0.017453292519943295, 1.0, 1.0);
        EXPECT_EQ(hsv.Red(), k.r);
        EXPECT_EQ(hsv.Green(), k.g);
        EXPECT_EQ(hsv.Blue(), k.b);
    }
    ON_Color half;
    half.SetHSV(0.0, 0.0, 0.5 / 255.0 + 127.0 / 255.0);  // 127.5 rounds up
    EXPECT_EQ(half.Red(), 128);
}

TEST(OnBoundingBox, DegeneracyAndDistances) {
    struct Case {
        const char* name;
        ON_3dPoint lo, hi;
        int degenerate;
    };
    const Case cases[] = {{"solid", {0, 0, 0}, {1, 2, 3}, 0},
                          {"flat in z", {0, 0, 1}, {1, 2, 1 + 1e-6}, 1},
                          {"line in x", {0, 0, 0}, {5, 1e-6, 0}, 2},
                          {"point", {1, 1, 1}, {1, 1, 1}, 3},
                          {"inverted", {1, 0, 0}, {0, 1, 1}, 4},
                          {"unset corner", {ON_UNSET_VALUE, 0, 0}, {1, 1, 1}, 4},
                          {"NaN corner", {0, std::nan(""), 0}, {1, 1, 1}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ON_BoundingBox(c.lo, c.hi).IsDegenerate(1e-5), c.degenerate);
    }
    EXPECT_EQ(ON_BoundingBox().IsDegenerate(1e-5), 4);

    const ON_BoundingBox a({0, 0, 0}, {1, 1, 1});
    const ON_BoundingBox diagonal({4, 5, 1}, {6, 6, 2});  // gap (3, 4, 0): 5 apart
    EXPECT_TRUE(a.IsFartherThan(4.99, diagonal));
    EXPECT_FALSE(a.IsFartherThan(5.01, diagonal));
    EXPECT_TRUE(a.IsDisjoint(diagonal));
    const ON_BoundingBox touching({1, 0, 0}, {2, 1, 1});
    EXPECT_FALSE(a.IsDisjoint(touching));
    EXPECT_FALSE(a.IsFartherThan(0.0, touching));
    EXPECT_TRUE(a.IsFartherThan(1e9, ON_BoundingBox()));

    ON_BoundingBox u;
    u.Union(a);
    u.Union(diagonal);
    EXPECT_EQ(u.m_min, ON_3dPoint(0, 0, 0));
    EXPECT_EQ(u.m_max, ON_3dPoint(6, 6, 2));
    ON_BoundingBox empty;
    empty.Union(ON_BoundingBox());
    EXPECT_FALSE(empty.IsValid());
}

TEST(OnInterval, UnionIntersectionAndParameters) {
    ON_Interval d(2.0, 4.0);
    EXPECT_DOUBLE_EQ(d.ParameterAt(0.25), 2.5);
    EXPECT_DOUBLE_EQ(d.NormalizedParameterAt(3.5), 0.75);
    EXPECT_TRUE(d.Includes(2.0));
    EXPECT_FALSE(d.Includes(2.0, true));
    ON_Interval e = d;
    EXPECT_TRUE(e.Union(ON_Interval(5.0, 1.0)));
    EXPECT_EQ(e, ON_Interval(1.0, 5.0));
    ON_Interval f = d;
    EXPECT_FALSE(f.Intersection(ON_Interval(4.5, 6.0)));
    EXPECT_TRUE(f.IsEmptyInterval());
    ON_Interval g(2.0, 4.0);
    g.Reverse();
    EXPECT_EQ(g, ON_Interval(-4.0, -2.0));
    EXPECT_FALSE(ON_Interval(1.0, 1.0).IsInterval());
    EXPECT_FALSE(ON_Interval(0.0, std::nan("")).IsValid());
}

TEST(OnPlane, FromNormalTakesTheLeastParallelWorldAxis) {
    std::mt19937 rng(19);
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    for (int i = 0; i < 500; ++i) {
        const double nx = coord(rng);
        const double ny = coord(rng);
        const double nz = coord(rng);
        ON_3dVector n(nx, ny, nz);
        if (n.Length() < 1e-3) continue;
        ON_Plane p;
        ASSERT_TRUE(p.CreateFromNormal(ON_3dPoint(1, 2, 3), n));
        EXPECT_TRUE(p.IsValid());
        (void)n.Unitize();  // non-zero by the test above
        EXPECT_NEAR((p.zaxis - n).Length(), 0.0, 1e-14);
        EXPECT_NEAR((ON_CrossProduct(p.xaxis, p.yaxis) - p.zaxis).Length(), 0.0, 1e-14);
        // The x axis lies in the span of the normal and the chosen world axis.
        const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        const ON_3dVector w =
            (ax <= ay && ax <= az) ? ON_3dVector::XAxis : (ay <= az ? ON_3dVector::YAxis : ON_3dVector::ZAxis);
        EXPECT_NEAR(ON_CrossProduct(w, n) * p.xaxis, 0.0, 1e-14);
        EXPECT_GT(p.xaxis * w, 0.0);
        const ON_3dPoint q(coord(rng), 0.5, -0.25);
        EXPECT_NEAR(p.plane_equation.ValueAt(p.ClosestPointTo(q)), 0.0, 1e-14);
    }
    ON_Plane p;
    EXPECT_FALSE(p.CreateFromNormal(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 0)));
    EXPECT_FALSE(p.CreateFromFrame(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(2, 0, 0)));
}

TEST(OnArc, ReverseKeepsThePointsInTheOtherOrder) {
    const ON_Plane plane(ON_3dPoint(1, 2, 3), ON_3dVector(1, 1, 0), ON_3dVector(0, 0, 1));
    ON_Arc arc(ON_Circle(plane, 2.5), ON_Interval(0.3, 2.1));
    ASSERT_TRUE(arc.IsValid());
    const ON_Arc before = arc;
    ASSERT_TRUE(arc.Reverse());
    for (int i = 0; i <= 20; ++i) {
        const double s = i / 20.0;
        const ON_3dPoint a = before.PointAt(before.m_angle.ParameterAt(s));
        const ON_3dPoint b = arc.PointAt(arc.m_angle.ParameterAt(1.0 - s));
        EXPECT_NEAR(a.DistanceTo(b), 0.0, 1e-14);
    }
    // The box holds every sample and touches the extremes.
    const ON_BoundingBox box = before.BoundingBox();
    ON_BoundingBox samples;
    for (int i = 0; i <= 20000; ++i) samples.Union(before.PointAt(before.m_angle.ParameterAt(i / 20000.0)));
    EXPECT_NEAR(box.m_min.DistanceTo(samples.m_min), 0.0, 1e-6);
    EXPECT_NEAR(box.m_max.DistanceTo(samples.m_max), 0.0, 1e-6);
    EXPECT_FALSE(ON_Arc(ON_Circle(plane, 1.0), ON_Interval(1.0, 0.5)).IsValid());
    EXPECT_FALSE(ON_Arc(ON_Circle(plane, 0.0), 1.0).IsValid());
}

TEST(OnLine, ClosestPointsAndLineIntersection) {
    const ON_Line a(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 0, 0));
    const ON_Line b(ON_3dPoint(1, -1, 1), ON_3dPoint(1, 1, 1));
    double s = 0.0, t = 0.0;
    ASSERT_TRUE(ON_Intersect(a, b, &s, &t));
    EXPECT_DOUBLE_EQ(s, 0.5);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_FALSE(ON_Intersect(a, ON_Line(ON_3dPoint(0, 1, 0), ON_3dPoint(3, 1, 0)), &s, &t));
    EXPECT_DOUBLE_EQ(a.DistanceTo(ON_3dPoint(3, 4, 0)), std::sqrt(17.0));
    EXPECT_EQ(a.PointAt(1.0), a.to);
    EXPECT_FALSE(ON_Line(a.from, a.from).IsValid());
}

TEST(OnPolyline, CleanKeepsTheEndsAndValidityTracksDuplicates) {
    ON_Polyline pl;
    const ON_3dPoint pts[] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}};
    for (const ON_3dPoint& p : pts) pl.Append(p);
    EXPECT_FALSE(pl.IsValid(0.0));
    EXPECT_EQ(pl.Clean(0.0), 2);
    ASSERT_EQ(pl.Count(), 3);
    EXPECT_EQ(pl[0], ON_3dPoint(0, 0, 0));
    EXPECT_EQ(pl[2], ON_3dPoint(2, 0, 0));
    EXPECT_TRUE(pl.IsValid(0.0));
    EXPECT_EQ(pl.PointAt(1.5), ON_3dPoint(1.5, 0, 0));
    EXPECT_EQ(pl.PointAt(7.0), ON_3dPoint(2, 0, 0));
    EXPECT_FALSE(pl.IsClosed(0.0));
    pl.Append(ON_3dPoint(0, 0, 0));
    EXPECT_TRUE(pl.IsClosed(0.0));
}

TEST(OnXform, InverseAndRotation) {
    ON_Xform r;
    r.Rotation(0.7, ON_3dVector(1, 2, 3), ON_3dPoint(1, -1, 2));
    const ON_Xform m = ON_Xform::Translation(ON_3dVector(3, 4, 5)) * r * ON_Xform::Scale(ON_3dPoint(0, 1, 0), 2.0);
    ON_Xform inv = m;
    ASSERT_TRUE(inv.Invert());
    EXPECT_TRUE((inv * m).IsIdentity(1e-14));
    ON_3dPoint on_axis(1 + 1, -1 + 2, 2 + 3);
    on_axis.Transform(r);
    EXPECT_NEAR(on_axis.DistanceTo(ON_3dPoint(2, 1, 5)), 0.0, 1e-14);
    ON_Xform singular = ON_Xform::Scale(ON_3dPoint(0, 0, 0), 0.0);
    EXPECT_FALSE(singular.Invert());
}

// A proper rotation (orthonormal, determinant 1) that fixes the centre and maps the start direction
// onto the end direction; antiparallel and nearly antiparallel pairs included.
TEST(OnXform, RotationFromVectorToVector) {
    std::mt19937 rng(80);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<std::pair<ON_3dVector, ON_3dVector>> cases = {
        {ON_3dVector(0, 0, 1), ON_3dVector(0, 0, 1)},   {ON_3dVector(0, 0, 2), ON_3dVector(0, 0, -3)},
        {ON_3dVector(1, 0, 0), ON_3dVector(-1, 0, 0)},  {ON_3dVector(1, 2, 3), ON_3dVector(-1, -2, -3)},
        {ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1)},   {ON_3dVector(1, 1e-13, 0), ON_3dVector(-1, 0, 0)},
        {ON_3dVector(0, 1, 0), ON_3dVector(0, 1, 1e-9)}};
    for (int k = 0; k < 20; ++k)
        cases.push_back({ON_3dVector(u(rng), u(rng), u(rng)), ON_3dVector(u(rng), u(rng), u(rng))});
    const ON_3dPoint centre(1.5, -2.0, 0.25);
    for (const auto& [a, b] : cases) {
        ON_Xform r;
        ASSERT_TRUE(r.Rotation(a, b, centre));
        ON_3dVector ua = a, ub = b;
        ua.Unitize();
        ub.Unitize();
        ON_3dPoint tip = centre + ua;
        tip.Transform(r);
        EXPECT_NEAR(tip.DistanceTo(centre + ub), 0.0, 1e-12) << a.x << " " << a.y << " " << a.z;
        ON_3dPoint c = centre;
        c.Transform(r);
        EXPECT_NEAR(c.DistanceTo(centre), 0.0, 1e-14);
        double det = 0.0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                double dot = 0.0;
                for (int k2 = 0; k2 < 3; ++k2) dot += r[k2][i] * r[k2][j];
                EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-13);
            }
            det += r[0][i] * (r[1][(i + 1) % 3] * r[2][(i + 2) % 3] - r[1][(i + 2) % 3] * r[2][(i + 1) % 3]);
        }
        EXPECT_NEAR(det, 1.0, 1e-13);
        EXPECT_EQ(r[3][0], 0.0);
        EXPECT_EQ(r[3][3], 1.0);
    }
    ON_Xform r;
    r.Rotation(0.5, ON_3dVector(1, 0, 0), centre);
    EXPECT_FALSE(r.Rotation(ON_3dVector(0, 0, 0), ON_3dVector(0, 0, 1), centre));
    EXPECT_TRUE(r.IsIdentity());
    EXPECT_FALSE(r.Rotation(ON_3dVector(0, 0, 1), ON_3dVector(ON_UNSET_VALUE, 0, 1), centre));
}

TEST(OnString, CodePageConversion) {
    const wchar_t wide[] = {L'a', static_cast<wchar_t>(0xE9), static_cast<wchar_t>(0x20AC),
                            static_cast<wchar_t>(0x1F600), 0};
    EXPECT_STREQ(ON_String(wide), "a\xE9??");
    EXPECT_EQ(ON_wString("a\xE9").Length(), 2);
    EXPECT_EQ(ON_wString("a\xE9")[1], static_cast<wchar_t>(0xE9));
    EXPECT_EQ(ON_String("Curve").CompareNoCase("cURVE"), 0);
    EXPECT_LT(ON_wString(L"abc").CompareNoCase(L"ABD"), 0);
}

TEST(OnObject, RegistryFindsTheRootsByNameAndUuid) {
    for (const char* name : {"ON_Object", "ON_Geometry"}) {
        SCOPED_TRACE(name);
        const ON_ClassId* id = ON_ClassId::ClassId(name);
        ASSERT_NE(id, nullptr);
        EXPECT_STREQ(id->ClassName(), name);
        EXPECT_TRUE(ON_UuidIsNotNil(id->Uuid()));
        EXPECT_EQ(ON_ClassId::ClassId(id->Uuid()), id);
        EXPECT_EQ(id->Create(), nullptr);  // abstract
    }
    EXPECT_TRUE(ON_ClassId::ClassId("ON_Geometry")->IsDerivedFrom(ON_ClassId::ClassId("ON_Object")));
    EXPECT_FALSE(ON_ClassId::ClassId("ON_Object")->IsDerivedFrom(ON_ClassId::ClassId("ON_Geometry")));
    EXPECT_EQ(ON_ClassId::ClassId("ON_NoSuchClass"), nullptr);
    EXPECT_EQ(ON_ClassId::ClassId(ON_nil_uuid), nullptr);
}

}  // namespace
