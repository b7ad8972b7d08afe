// Tests of KAM_NurbsSurface's binary and archive forms: round trips and failed reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/typed_archive.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/archive_streams.h"
#include "tests/support/test_util.h"

namespace {

// Clamped or unclamped knots with uneven spacing, random points, weights in [0.3, 3] when rational.
KAM_NurbsSurface MakeSurface(int du, int dv, int cu, int cv, bool rational, bool clamped, unsigned seed) {
    KAM_NurbsSurface s(du, dv, cu, cv, rational);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coordinate(-5, 5), weight(0.3, 3), step(0.1, 1.0);
    for (int d = 0; d < 2; ++d) {
        const int degree = d == 0 ? du : dv, count = d == 0 ? cu : cv;
        std::vector<double> knots(std::size_t(degree + count - 1));
        double t = -1.0 + d;
        for (std::size_t i = 0; i < knots.size(); ++i) {
            const bool repeat = clamped && ((i > 0 && int(i) < degree) || int(i) > count - 1);
            if (i > 0 && !repeat) t += step(rng);
            knots[i] = t;
        }
        EXPECT_TRUE(s.Knots(d).SetKnots(knots.data(), int(knots.size())));
    }
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            EXPECT_TRUE(s.SetCV(i, j, KAM_Point3d(coordinate(rng), coordinate(rng), coordinate(rng))));
            if (rational) {
                EXPECT_TRUE(s.SetWeight(i, j, weight(rng)));
            }
        }
    s.SetTolerance(0, 1e-7 * (seed + 1));
    s.SetTolerance(1, 3e-9 * (seed + 1));
    EXPECT_TRUE(s.IsValid());
    return s;
}

void ExpectSameBits(const KAM_NurbsSurface& a, const KAM_NurbsSurface& b) {
    for (int d = 0; d < 2; ++d) {
        ASSERT_EQ(a.Degree(d), b.Degree(d));
        ASSERT_EQ(a.Count(d), b.Count(d));
        ASSERT_EQ(a.Knots(d).KnotCount(), b.Knots(d).KnotCount());
        EXPECT_EQ(0, std::memcmp(a.Knots(d).Knots(), b.Knots(d).Knots(), sizeof(double) * a.Knots(d).KnotCount()));
        const double ta = a.Tolerance(d), tb = b.Tolerance(d);
        EXPECT_EQ(std::memcmp(&ta, &tb, sizeof(double)), 0);
    }
    ASSERT_EQ(a.IsRational(), b.IsRational());
    ASSERT_EQ(a.Stride(), b.Stride());
    EXPECT_EQ(0, std::memcmp(a.Net(), b.Net(), sizeof(double) * a.Count(0) * a.Count(1) * a.Stride()));
    EXPECT_TRUE(a.IsEqual(b, 0));
}

struct Shape {
    int du, dv, cu, cv;
    bool rational, clamped;
};
const Shape kShapes[] = {
    {1, 1, 2, 2, false, true},  {3, 3, 4, 4, false, true}, {3, 2, 7, 5, true, true},
    {2, 5, 6, 9, false, false}, {5, 3, 8, 6, true, false}, {3, 3, 12, 12, true, true},
};

TEST(NurbsSurfaceBinary, WriteThenReadReproducesTheSurfaceBitForBit) {
    unsigned seed = 1;
    for (const Shape& shape : kShapes)
        for (bool pipe : {false, true}) {
            SCOPED_TRACE(testing::Message() << shape.du << "x" << shape.dv << " " << shape.cu << "x" << shape.cv
                                            << (shape.rational ? " rational" : "") << (pipe ? " pipe" : ""));
            const KAM_NurbsSurface s =
                MakeSurface(shape.du, shape.dv, shape.cu, shape.cv, shape.rational, shape.clamped, seed++);
            int written = 0;
            const std::string bytes = Written(s, &written);
            ASSERT_EQ(written, int(bytes.size()));
            // Into a surface of another shape, rationality and tolerance: everything is replaced.
            KAM_NurbsSurface t = MakeSurface(2, 2, 3, 4, !shape.rational, true, 99);
            ASSERT_EQ(ReadFrom(t, bytes, pipe), written);
            ExpectSameBits(s, t);
            EXPECT_TRUE(t.IsValid());
            EXPECT_EQ(Written(t), bytes);
            // The read surface evaluates like the original.
            const KAM_Interval du = s.Domain(0), dv = s.Domain(1);
            double a[18], b[18];
            ASSERT_TRUE(s.Evaluate(du.ParameterAt(0.37), dv.ParameterAt(0.61), a, 2, 0, 0));
            ASSERT_TRUE(t.Evaluate(du.ParameterAt(0.37), dv.ParameterAt(0.61), b, 2, 0, 0));
            EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
        }
}

TEST(NurbsSurfaceBinary, ElementsAreMadeByClassId) {
    const KAM_NurbsSurface s = MakeSurface(3, 2, 5, 4, true, true, 7);
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    ASSERT_GT(s.WriteElement(writer), 0);
    EXPECT_TRUE(s.IsRegistered());
    const std::string bytes = out.str();
    std::istringstream in(bytes);
    KAM_BinaryReader reader(in);
    KAM_Serializable_ptr object;
    ASSERT_EQ(reader.ReadElement(object), int(bytes.size()));
    ASSERT_TRUE(object);
    EXPECT_STREQ(object->GetClassName(), "KAM_NurbsSurface");
    KAM_NurbsSurface_ptr read(object);
    ASSERT_TRUE(read);
    ExpectSameBits(s, *read);
}

// Every prefix of a body, and bodies whose sizes disagree, fail and leave the target as it was.
TEST(NurbsSurfaceBinary, TruncatedAndInconsistentBodiesFailWithoutChange) {
    const KAM_NurbsSurface s = MakeSurface(3, 2, 5, 4, true, false, 3);
    const std::string bytes = Written(s);
    const KAM_NurbsSurface original = MakeSurface(2, 3, 4, 6, false, true, 11);
    const std::string before = Written(original);
    for (bool pipe : {false, true})
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            KAM_NurbsSurface t(original);
            const int n = ReadFrom(t, bytes.substr(0, length), pipe);
            ASSERT_LT(n, 0) << "prefix of " << length << " bytes";
            ASSERT_EQ(Written(t), before) << "prefix of " << length << " bytes";
        }

    // Field offsets: two knot vectors (8 + 8 n bytes each), the flag, the count.
    const int knotBytesU = 8 + 8 * s.Knots(0).KnotCount(), knotBytesV = 8 + 8 * s.Knots(1).KnotCount();
    const std::size_t flag = std::size_t(knotBytesU + knotBytesV), count = flag + 1;
    struct Corruption {
        const char* what;
        std::size_t at;
        std::string bytes;
        int code;
    };
    auto int32 = [](int32_t v) {
        std::string b(4, '\0');
        for (int i = 0; i < 4; ++i) b[std::size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
        return b;
    };
    const Corruption cases[] = {
        {"degree u of 0", 0, int32(0), KAM_NurbsSurface::kUKnotsFailed},
        {"count v not above the degree", std::size_t(knotBytesU + 4), int32(2), KAM_NurbsSurface::kVKnotsFailed},
        {"flag not '1'", flag, "0", KAM_NurbsSurface::kCountMismatch},
        {"count one short", count, int32(5 * 4 * 4 - 1), KAM_NurbsSurface::kCountMismatch},
        {"negative count", count, int32(-80), KAM_NurbsSurface::kCountMismatch},
    };
    for (const Corruption& c : cases) {
        std::string corrupt = bytes;
        corrupt.replace(c.at, c.bytes.size(), c.bytes);
        KAM_NurbsSurface t(original);
        EXPECT_EQ(ReadFrom(t, corrupt, false), c.code) << c.what;
        EXPECT_EQ(Written(t), before) << c.what;
    }
}

TEST(NurbsSurfaceBinary, UnwritableSurfacesAndHugeNetsAreRefused) {
    int written = 0;
    EXPECT_EQ(Written(KAM_NurbsSurface(), &written), "");
    EXPECT_EQ(written, KAM_NurbsSurface::kUKnotsFailed);
    // Valid knots u, knots v never set: -3, nothing written.
    KAM_NurbsSurface half(2, 2, 3, 3, false);
    const double k[] = {0, 0, 1, 1};
    ASSERT_TRUE(half.Knots(0).SetKnots(k, 4));
    EXPECT_EQ(Written(half, &written), "");
    EXPECT_EQ(written, KAM_NurbsSurface::kVKnotsFailed);

    // 30000 x 30000 points leave the int range: -11 before any value is read or allocated.
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    std::vector<double> knots(30000);
    for (std::size_t i = 0; i < knots.size(); ++i) knots[i] = double(i);
    for (int d = 0; d < 2; ++d) {
        writer.WriteInt(1);
        writer.WriteInt(int(knots.size()));
        writer.WriteDoubles(int(knots.size()), knots.data());
    }
    writer.WriteBool(false);
    const KAM_NurbsSurface original = MakeSurface(2, 2, 3, 3, false, true, 5);
    KAM_NurbsSurface t(original);
    EXPECT_EQ(ReadFrom(t, out.str(), false), KAM_NurbsSurface::kUnusableSize);
    ExpectSameBits(t, original);
}

// An archive kept in memory; reads fail once `limit` operations have run.
class MemoryArchive : public KAM_TypedArchive {
public:
    bool WriteBool(bool value) override { return Put(value ? 1.0 : 0.0); }
    bool ReadBool(bool& value) override {
        double x = 0;
        if (!Get(x)) return false;
        value = x != 0;
        return true;
    }
    bool WriteInt(const int32_t& value) override { return Put(value); }
    bool ReadInt(int32_t& value) override {
        double x = 0;
        if (!Get(x)) return false;
        value = int32_t(x);
        return true;
    }
    bool WriteDoubles(int32_t count, const double* values) override {
        for (int i = 0; i < count; ++i) Put(values[i]);
        return true;
    }
    bool ReadDoubles(int32_t count, double* values) override {
        if (m_next + std::size_t(count) > m_data.size() || m_reads >= m_limit) return false;
        ++m_reads;
        for (int i = 0; i < count; ++i) values[i] = m_data[m_next++];
        return true;
    }
    std::vector<double> m_data;
    std::size_t m_next = 0;
    int m_reads = 0;
    int m_limit = 1 << 30;

private:
    bool Put(double x) {
        m_data.push_back(x);
        return true;
    }
    bool Get(double& x) {
        if (m_next >= m_data.size() || m_reads >= m_limit) return false;
        ++m_reads;
        x = m_data[m_next++];
        return true;
    }
};

TEST(NurbsSurfaceArchive, RoundTripsAndFailedReadsChangeNothing) {
    const KAM_NurbsSurface s = MakeSurface(3, 2, 6, 5, true, false, 21);
    MemoryArchive archive;
    ASSERT_TRUE(s.WriteArchive(archive));
    EXPECT_FALSE(KAM_NurbsSurface().WriteArchive(archive));
    KAM_NurbsSurface t;
    ASSERT_TRUE(t.ReadArchive(archive));
    EXPECT_TRUE(t.IsEqual(s, 0));
    // The tolerances are not part of the archive form.
    EXPECT_EQ(t.Tolerance(0), KAM_NurbsSurface::kDefaultTolerance);

    const KAM_NurbsSurface original = MakeSurface(2, 2, 4, 3, false, true, 2);
    // The form has 3 + 3 + 1 + 1 + 1 operations; stop after each of them.
    for (int limit = 0; limit < 9; ++limit) {
        archive.m_next = 0;
        archive.m_reads = 0;
        archive.m_limit = limit;
        KAM_NurbsSurface u(original);
        EXPECT_TRUE(u.ReadArchive(archive)) << limit;  // still the valid original
        ExpectSameBits(u, original);
    }
}

TEST(NurbsSurfaceNet, TablesInAndOut) {
    const KAM_KnotVector ku(3, KAM_Interval(0, 1)), kv(2, KAM_Interval(-1, 2));
    KAM_Matrix<KAM_Point3d> points(4, 3);
    KAM_Matrix<double> weights(4, 3);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            points(i, j) = KAM_Point3d(i, j, 0.5 * i * j - 1);
            weights(i, j) = 0.5 + 0.25 * (i + 2 * j);
        }
    const KAM_NurbsSurface s(ku, kv, &points, &weights);
    ASSERT_TRUE(s.IsValid());
    ASSERT_TRUE(s.IsRational());
    KAM_Matrix<KAM_Point3d> p;
    KAM_Matrix<double> w;
    ASSERT_TRUE(s.GetCVs(p));
    ASSERT_TRUE(s.GetWeights(w));
    ASSERT_EQ(p.Rows(), 4);
    ASSERT_EQ(p.Columns(), 3);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR3D(p(i, j), points(i, j), 1e-14);
            EXPECT_DOUBLE_EQ(w(i, j), weights(i, j));
            EXPECT_NEAR(s.Net()[(i * 3 + j) * 4], weights(i, j) * points(i, j).x, 1e-14);  // homogeneous
        }
    // Rows along each direction are the table's columns and rows.
    KAM_ArrayHolder<KAM_Point3d> row;
    ASSERT_TRUE(s.GetCVRow(0, 2, row));
    ASSERT_EQ(row.GetCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR3D(row[i], points(i, 2), 1e-14);
    ASSERT_TRUE(s.GetCVRow(1, 3, row));
    ASSERT_EQ(row.GetCount(), 3);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR3D(row[j], points(3, j), 1e-14);
    EXPECT_FALSE(s.GetCVRow(0, 3, row));  // v has 3 points
    EXPECT_FALSE(s.GetCVRow(1, -1, row));
    EXPECT_FALSE(s.GetCVRow(2, 0, row));

    // Without weights the surface is not rational and reads 1.0 everywhere; a smaller table fills
    // what it covers; a bad weight stops the weights there.
    KAM_Matrix<KAM_Point3d> corner(2, 2);
    corner(1, 1) = KAM_Point3d(9, 9, 9);
    const KAM_NurbsSurface plain(ku, kv, &corner, nullptr);
    EXPECT_FALSE(plain.IsRational());
    KAM_Point3d q;
    ASSERT_TRUE(plain.GetCV(1, 1, q));
    EXPECT_NEAR3D(q, KAM_Point3d(9, 9, 9), 0);
    ASSERT_TRUE(plain.GetCV(3, 2, q));
    EXPECT_EQ(q.x, KAM_UNSET_VALUE);
    ASSERT_TRUE(plain.GetWeights(w));
    EXPECT_EQ(w(3, 2), 1.0);
    weights(1, 0) = -1;
    const KAM_NurbsSurface stopped(ku, kv, &points, &weights);
    EXPECT_EQ(stopped.Weight(0, 2), weights(0, 2));
    EXPECT_EQ(stopped.Weight(1, 0), 1.0);
    EXPECT_EQ(stopped.Weight(1, 1), 1.0);

    // SetCVs needs the exact size and then replaces every point.
    KAM_NurbsSurface t(s);
    EXPECT_FALSE(t.SetCVs(KAM_Matrix<KAM_Point3d>(3, 4)));
    EXPECT_TRUE(t.IsEqual(s, 0));
    KAM_Matrix<KAM_Point3d> moved(p);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) moved(i, j) = moved(i, j) + KAM_Point3d(0, 0, 1);
    ASSERT_TRUE(t.SetCVs(moved));
    ASSERT_TRUE(t.GetCVs(p));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR3D(p(i, j), moved(i, j), 1e-14);
    ASSERT_TRUE(t.GetWeights(w));
    EXPECT_DOUBLE_EQ(w(2, 1), weights(2, 1));
}

}  // namespace
