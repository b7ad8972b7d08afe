// Tests of the engine's binary form (round trips, truncations, corruptions) and its text dump.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/string.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_curve_base.h"
#include "tests/support/archive_streams.h"

namespace {

// A valid engine with clamped or uniform knots and random control values (weights in [0.3, 3]).
std::unique_ptr<KAM_NurbsCurveBase> MakeCurve(int dimension, int degree, int count, bool rational, bool clamped,
                                              unsigned seed) {
    auto c = std::make_unique<KAM_NurbsCurveBase>(dimension, degree, count, rational);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coordinate(-5, 5), weight(0.3, 3), step(0.1, 1.0);
    std::vector<double> knots(std::size_t(degree + count - 1));
    double t = -1.0;
    for (std::size_t i = 0; i < knots.size(); ++i) {
        const bool repeat = clamped && ((i > 0 && int(i) < degree) || int(i) > count - 1);
        if (i > 0 && !repeat) t += step(rng);
        knots[i] = t;
    }
    EXPECT_TRUE(c->Knots().SetKnots(knots.data(), int(knots.size())));
    std::vector<double> p(static_cast<std::size_t>(dimension));
    for (int i = 0; i < count; ++i) {
        for (double& x : p) x = coordinate(rng);
        EXPECT_TRUE(c->SetCV(i, p.data()));
        if (rational) {
            EXPECT_TRUE(c->SetWeight(i, weight(rng)));
        }
    }
    c->SetTolerance(1e-7 * (seed + 1));
    EXPECT_TRUE(c->IsValid());
    return c;
}

void ExpectSameBits(const KAM_NurbsCurveBase& a, const KAM_NurbsCurveBase& b) {
    ASSERT_EQ(a.Dimension(), b.Dimension());
    ASSERT_EQ(a.Degree(), b.Degree());
    ASSERT_EQ(a.Count(), b.Count());
    ASSERT_EQ(a.IsRational(), b.IsRational());
    ASSERT_EQ(a.Stride(), b.Stride());
    ASSERT_EQ(a.Knots().KnotCount(), b.Knots().KnotCount());
    EXPECT_EQ(0, std::memcmp(a.Knots().Knots(), b.Knots().Knots(), sizeof(double) * a.Knots().KnotCount()));
    EXPECT_EQ(0, std::memcmp(a.Values(), b.Values(), sizeof(double) * a.Count() * a.Stride()));
    const double ta = a.Tolerance(), tb = b.Tolerance();
    EXPECT_EQ(0, std::memcmp(&ta, &tb, sizeof ta));
}

struct Shape {
    int dimension, degree, count;
    bool rational, clamped;
};
const Shape kShapes[] = {
    {1, 1, 2, false, true},  {2, 2, 3, true, true},  {3, 3, 4, false, true}, {3, 3, 9, true, false},
    {2, 5, 7, false, false}, {3, 7, 12, true, true}, {4, 2, 6, true, false},
};

TEST(NurbsCurveBaseIo, WriteThenReadReproducesTheCurveBitForBit) {
    unsigned seed = 1;
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << "dim " << s.dimension << " degree " << s.degree << " count " << s.count
                                        << " rational " << s.rational);
        auto source = MakeCurve(s.dimension, s.degree, s.count, s.rational, s.clamped, seed++);
        int written = 0;
        const std::string bytes = Written(*source, &written);
        const int n = s.count * (s.dimension + (s.rational ? 1 : 0));
        const int expected = 8 + 8 * (s.degree + s.count - 1) + 4 + 1 + 4 + 8 * n + 8;
        EXPECT_EQ(expected, written);
        EXPECT_EQ(std::size_t(expected), bytes.size());
        for (bool pipe : {false, true}) {
            KAM_NurbsCurveBase target(2, 1, 2, !s.rational);  // a different curve beforehand
            EXPECT_EQ(expected, ReadFrom(target, bytes, pipe));
            ExpectSameBits(*source, target);
            EXPECT_TRUE(target.IsValid());
            EXPECT_EQ(bytes, Written(target));
            // The curve read evaluates as the source does, bit for bit.
            const KAM_Interval d = source->Domain();
            std::vector<double> p(std::size_t(3 * s.dimension)), q(p.size());
            for (double f : {0.0, 0.3, 0.77, 1.0}) {
                const double t = d.t0 + f * (d.t1 - d.t0);
                ASSERT_TRUE(source->Evaluate(t, p.data(), 2, 0));
                ASSERT_TRUE(target.Evaluate(t, q.data(), 2, 0));
                EXPECT_EQ(0, std::memcmp(p.data(), q.data(), sizeof(double) * p.size()));
            }
        }
    }
}

TEST(NurbsCurveBaseIo, CurveElementCarriesTheEngineBody) {
    auto source = MakeCurve(3, 3, 6, true, false, 21);
    KAM_NurbsCurve3d curve;
    curve.Engine() = *source;
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    const int n = curve.WriteElement(writer);
    ASSERT_EQ(16 + int(Written(*source).size()), n);
    std::istringstream in(out.str());
    KAM_BinaryReader reader(in);
    KAM_Serializable_ptr read;
    ASSERT_EQ(n, reader.ReadElement(read));
    KAM_NurbsCurve3d* back = KAM_KindCast<KAM_NurbsCurve3d>(read);
    ASSERT_NE(nullptr, back);
    ExpectSameBits(*source, back->Engine());
}

TEST(NurbsCurveBaseIo, CubicLayout) {
    auto c = MakeCurve(3, 3, 4, false, true, 7);
    int written = 0;
    const std::string bytes = Written(*c, &written);
    ASSERT_EQ(169, written);
    ASSERT_EQ(169u, bytes.size());
    // knot vector (56 bytes), dimension 3, flag "0", value count 12, twelve values, tolerance
    EXPECT_EQ(std::string("\x03\x00\x00\x00", 4), bytes.substr(56, 4));
    EXPECT_EQ('0', bytes[60]);
    EXPECT_EQ(std::string("\x0c\x00\x00\x00", 4), bytes.substr(61, 4));
    double first = 0.0;
    std::memcpy(&first, bytes.data() + 65, 8);
    EXPECT_EQ(c->Values()[0], first);
}

TEST(NurbsCurveBaseIo, EveryTruncationFailsWithItsFieldCodeAndKeepsTheEngine) {
    for (bool rational : {false, true}) {
        auto source = MakeCurve(3, 3, 5, rational, true, 11);
        const std::string bytes = Written(*source);
        const int knotBytes = 8 + 8 * (3 + 5 - 1);
        const int n = 5 * (rational ? 4 : 3);
        for (bool pipe : {false, true}) {
            auto target = MakeCurve(2, 2, 4, !rational, false, 5);
            const std::string before = Written(*target);
            for (int length = 0; length < int(bytes.size()); ++length) {
                int code = KAM_NurbsCurveBase::kToleranceFailed;
                if (length < knotBytes)
                    code = KAM_NurbsCurveBase::kKnotsFailed;
                else if (length < knotBytes + 4)
                    code = KAM_NurbsCurveBase::kDimensionFailed;
                else if (length < knotBytes + 5)
                    code = KAM_NurbsCurveBase::kFlagFailed;
                else if (length < knotBytes + 9)
                    code = KAM_NurbsCurveBase::kValueCountFailed;
                else if (length < knotBytes + 9 + 8 * n)
                    code = KAM_NurbsCurveBase::kValuesFailed;
                ASSERT_EQ(code, ReadFrom(*target, bytes.substr(0, std::size_t(length)), pipe))
                    << "length " << length << (pipe ? " pipe" : "");
                ASSERT_EQ(before, Written(*target)) << "length " << length;
            }
        }
    }
}

void PutInt(std::string& bytes, std::size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((uint32_t(value) >> (8 * i)) & 0xFF);
}

TEST(NurbsCurveBaseIo, CorruptedFieldsFailAndKeepTheEngine) {
    auto source = MakeCurve(3, 3, 4, false, true, 3);
    const std::string good = Written(*source);
    const std::size_t dim = 56, flag = 60, count = 61;
    struct Case {
        const char* what;
        std::size_t at;
        int32_t value;  // written as 4 bytes, or as the flag character
        bool isFlag;
        int code;
    };
    const Case cases[] = {
        {"degree 0", 0, 0, false, KAM_NurbsCurveBase::kKnotsFailed},
        {"degree 33", 0, 33, false, KAM_NurbsCurveBase::kKnotsFailed},
        {"degree equal to count", 0, 4, false, KAM_NurbsCurveBase::kKnotsFailed},
        {"count beyond the data", 4, 1000000, false, KAM_NurbsCurveBase::kKnotsFailed},
        {"negative count", 4, KAM_NurbsCurveBase::kFlagFailed, false, KAM_NurbsCurveBase::kKnotsFailed},
        {"dimension 0", dim, 0, false, KAM_NurbsCurveBase::kUnusableSize},
        {"negative dimension", dim, KAM_NurbsCurveBase::kDimensionFailed, false, KAM_NurbsCurveBase::kUnusableSize},
        {"dimension too large for the value count", dim, 1 << 30, false, KAM_NurbsCurveBase::kUnusableSize},
        {"value count 16", count, 16, false, KAM_NurbsCurveBase::kCountMismatch},
        {"negative value count", count, KAM_NurbsCurveBase::kCountMismatch, false, KAM_NurbsCurveBase::kCountMismatch},
        {"rational flag with the values of a non-rational curve", flag, '1', true, KAM_NurbsCurveBase::kCountMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        if (c.isFlag)
            bytes[c.at] = char(c.value);
        else
            PutInt(bytes, c.at, c.value);
        for (bool pipe : {false, true}) {
            auto target = MakeCurve(2, 2, 3, true, true, 9);
            const std::string before = Written(*target);
            EXPECT_EQ(c.code, ReadFrom(*target, bytes, pipe));
            EXPECT_EQ(before, Written(*target));
        }
    }
}

TEST(NurbsCurveBaseIo, FlagOtherThanOneReadsAsNonRational) {
    auto source = MakeCurve(3, 3, 4, false, true, 3);
    std::string bytes = Written(*source);
    bytes[60] = 'x';
    KAM_NurbsCurveBase target(1, 1, 2, true);
    EXPECT_EQ(int(bytes.size()), ReadFrom(target, bytes, false));
    EXPECT_FALSE(target.IsRational());
    ExpectSameBits(*source, target);
}

TEST(NurbsCurveBaseIo, HugeValueCountOnAPipeFailsWithoutTheMemory) {
    // dimension 10^8 with 4 control points claims 3.2 GB of values that never arrive.
    auto source = MakeCurve(3, 3, 4, false, true, 3);
    std::string bytes = Written(*source).substr(0, 65);
    PutInt(bytes, 56, 100000000);
    PutInt(bytes, 61, 400000000);
    bytes += std::string(64, '\0');
    KAM_NurbsCurveBase target(1, 1, 2, false);
    EXPECT_EQ(KAM_NurbsCurveBase::kValuesFailed, ReadFrom(target, bytes, true));
    EXPECT_EQ(KAM_NurbsCurveBase::kValuesFailed, ReadFrom(target, bytes, false));
    EXPECT_EQ(1, target.Dimension());
}

TEST(NurbsCurveBaseIo, WriteRefusesAnEngineItCouldNotReadBack) {
    KAM_NurbsCurveBase empty(3, 0, 0, false);  // storage could not be allocated
    int result = 0;
    EXPECT_TRUE(Written(empty, &result).empty());
    EXPECT_EQ(KAM_NurbsCurveBase::kKnotsFailed, result);
    auto c = MakeCurve(3, 3, 4, false, true, 3);
    c->Knots().SetCount(5);  // knots no longer those of the control points
    EXPECT_TRUE(Written(*c, &result).empty());
    EXPECT_EQ(KAM_NurbsCurveBase::kKnotsFailed, result);
}

TEST(NurbsCurveBaseIo, WriteToAFailedStreamGivesTheKnotCode) {
    auto c = MakeCurve(3, 3, 4, false, true, 3);
    std::ostringstream out;
    out.setstate(std::ios_base::badbit);
    KAM_BinaryWriter writer(out);
    EXPECT_EQ(KAM_NurbsCurveBase::kKnotsFailed, c->Write(writer));
}

std::unique_ptr<KAM_NurbsCurveBase> FromData(int dimension, int degree, bool rational, const std::vector<double>& knots,
                                             const std::vector<double>& points, const std::vector<double>& weights) {
    const int count = int(points.size()) / dimension;
    auto c = std::make_unique<KAM_NurbsCurveBase>(dimension, degree, count, rational);
    EXPECT_TRUE(c->Knots().SetKnots(knots.data(), int(knots.size())));
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(c->SetCV(i, &points[std::size_t(i * dimension)]));
        if (rational) {
            EXPECT_TRUE(c->SetWeight(i, weights[std::size_t(i)]));
        }
    }
    return c;
}

TEST(NurbsCurveBaseDump, RationalQuadraticAgainstItsText) {
    // A quarter circle with a tiny and a huge coordinate added in the third control point's row.
    auto c = FromData(2, 2, true, {0, 0, 2, 2}, {1, 0, 1, 1, 1e-12, 2e12}, {1, 0.5, 2});
    const char* expected =
        "\n"
        "General Properties:\n"
        "-------------------\n"
        "                   Dimension: 2\n"
        "                      Degree: 2\n"
        "    Number of Control Points: 3\n"
        "                 is Rational: true\n"
        "\n"
        "Derived Properties:\n"
        "-------------------\n"
        "                 Valid Curve: true\n"
        "       Length of Knot Vector: 4\n"
        "              Support Domain: [ 0.000000, 2.000000 ]\n"
        "                  is Clamped: true\n"
        "                   is Closed: false\n"
        "                 is Periodic: false\n"
        "  Number of Spans / Segments: 1\n"
        "        Set of Support Spans: { [ 0.000000, 2.000000 ] }\n"
        "\n"
        "Knot Vector:\n"
        "------------\n"
        "    ( 0.000000, 0.000000, 2.000000, 2.000000 )\n"
        "\n"
        "Control points:\n"
        "---------------\n"
        "    Homogeneous form:\n"
        "    {\n"
        "        ( 1.000000, 0.000000, 1.000000 )\n"
        "        ( 0.500000, 0.500000, 0.500000 )\n"
        "        ( 0.000000, 4e+12, 2.000000 )\n"
        "    }\n"
        "    Canonical form:\n"
        "    {\n"
        "        ( 1.000000, 0.000000 )\n"
        "        ( 1.000000, 1.000000 )\n"
        "        ( 0.000000, 2e+12 )\n"
        "    }\n";
    KAM_String text("kept");
    c->Dump(text, false);
    EXPECT_STREQ(expected, text.c_str());
    KAM_String appended("head");
    c->Dump(appended, true);
    // Compared in two parts: g++ 12 warns falsely on concatenating a literal this long.
    EXPECT_EQ(0, std::strncmp(appended.c_str(), "head", 4));
    EXPECT_STREQ(expected, appended.c_str() + 4);
}

TEST(NurbsCurveBaseDump, NonRationalRowsAndSpans) {
    auto c = FromData(1, 1, false, {0, 1, 1, 3}, {2, -1, 0.5, 4}, {});
    KAM_String text;
    c->Dump(text, false);
    const std::string s = text.c_str();
    EXPECT_NE(std::string::npos, s.find("  Number of Spans / Segments: 2\n"));
    EXPECT_NE(std::string::npos,
              s.find("        Set of Support Spans: { [ 0.000000, 1.000000 ]; [ 1.000000, 3.000000 ] }\n\n"));
    EXPECT_NE(std::string::npos,
              s.find("---------------\n    {\n        ( 2.000000 )\n        ( -1.000000 )\n        ( 0.500000 )\n"
                     "        ( 4.000000 )\n    }\n"));
    EXPECT_EQ(std::string::npos, s.find("Homogeneous"));
}

TEST(NurbsCurveBaseDump, ClosedLine) {
    struct Case {
        const char* what;
        std::unique_ptr<KAM_NurbsCurveBase> curve;
        const char* line;
    };
    Case cases[] = {
        {"open", FromData(2, 1, false, {0, 1, 2}, {0, 0, 1, 0, 1, 1}, {}), "is Closed: false\n"},
        {"triangle", FromData(2, 1, false, {0, 1, 2, 3}, {0, 0, 1, 0, 1, 1, 0, 0}, {}),
         "is Closed: true (Closeness Continuity = 0)\n"},
        {"periodic cubic", FromData(2, 3, false, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 2, 0, 1, 2, 0, 0, 2, 0, 1, 2}, {}),
         "is Closed: true (Closeness Continuity = 2)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KAM_String text;
        c.curve->Dump(text, false);
        EXPECT_NE(std::string::npos, std::string(text.c_str()).find(c.line)) << text.c_str();
    }
}

TEST(NurbsCurveBaseDump, InvalidEngineStillDumps) {
    KAM_NurbsCurveBase empty(3, 0, 0, true);
    KAM_String text;
    empty.Dump(text, false);
    const std::string s = text.c_str();
    EXPECT_NE(std::string::npos, s.find("Valid Curve: false\n"));
    EXPECT_NE(std::string::npos, s.find("Length of Knot Vector: 0\n"));
    EXPECT_NE(std::string::npos, s.find("    Homogeneous form:\n    {\n    }\n"));
}

}  // namespace
