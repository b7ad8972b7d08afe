// Fingerprints of the curve and surface evaluation paths: the bits of every value on seeded curves,
// surfaces and parameters (random ones, knots exactly and within or beyond the tolerance, domain
// ends and just outside), folded into one hash per family. Speed work on the fast paths must leave
// each hash as it is; a change of arithmetic, however small, changes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve_base.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

// The values come from the 64-bit Mersenne twister and a fixed mapping to doubles, never from a
// library distribution, so that the fixtures are the same under every standard library.
class Draw {
public:
    explicit Draw(uint64_t seed) : m_rng(seed) {}
    double Uniform(double a, double b) { return a + (b - a) * (double(m_rng() >> 11) * 0x1p-53); }
    int Below(int n) { return int(m_rng() % uint64_t(n)); }

private:
    std::mt19937_64 m_rng;
};

class Fingerprint {
public:
    void Add(uint64_t x) {
        for (int i = 0; i < 8; ++i) {
            m_hash ^= (x >> (8 * i)) & 0xff;
            m_hash *= 0x100000001b3ull;
        }
    }
    void Add(const double* values, int n) {
        for (int i = 0; i < n; ++i) {
            uint64_t bits;
            std::memcpy(&bits, values + i, sizeof bits);
            Add(bits);
        }
    }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

// Degree d, count c knots over steps in [0.3, 1.7], clamped (end runs of d) or not; interior runs
// up to maxRun.
std::vector<double> Knots(Draw& draw, int d, int c, bool clamped, int maxRun) {
    std::vector<double> k;
    double value = 0.0;
    const auto end = [&] {
        for (int i = 0; i < d; ++i) {
            k.push_back(value);
            if (!clamped) value += draw.Uniform(0.3, 1.7);
        }
    };
    end();
    if (clamped) value += draw.Uniform(0.3, 1.7);
    // Interior knots d .. c - 2.
    while (int(k.size()) < c - 1) {
        const int run = 1 + draw.Below(maxRun);
        for (int i = 0; i < run && int(k.size()) < c - 1; ++i) k.push_back(value);
        value += draw.Uniform(0.3, 1.7);
    }
    end();
    return k;
}

// Random parameters over the domain and a little beyond, and every knot exactly and moved by less
// and more than the tolerance.
std::vector<double> Parameters(Draw& draw, const double* k, int d, int c, double tol, int randoms) {
    const double lo = k[d - 1], hi = k[c - 1];
    std::vector<double> t;
    for (int i = 0; i < randoms; ++i) t.push_back(draw.Uniform(lo - 0.01, hi + 0.01));
    for (int i = d - 1; i <= c - 1; ++i)
        for (double shift : {0.0, 0.5 * tol, -0.5 * tol, tol, -tol, 4.0 * tol, -4.0 * tol, 1e-13, -1e-13})
            t.push_back(k[i] + shift);
    return t;
}

struct CurveFamily {
    const char* name;
    int dimension, degree, count;
    bool rational, clamped;
    int maxRun;
    uint64_t expected;
};

uint64_t CurveFingerprint(const CurveFamily& f, int curves, int randoms) {
    Draw draw(0x5eed0000u + uint64_t(f.degree) * 97 + uint64_t(f.count) * 13 + (f.rational ? 7 : 0) +
              (f.clamped ? 3 : 0) + uint64_t(f.dimension));
    Fingerprint print;
    for (int n = 0; n < curves; ++n) {
        KAM_NurbsCurveBase curve(f.dimension, f.degree, f.count, f.rational);
        const std::vector<double> k = Knots(draw, f.degree, f.count, f.clamped, f.maxRun);
        EXPECT_TRUE(curve.Knots().SetKnots(k.data(), int(k.size())));
        for (int i = 0; i < f.count; ++i) {
            double p[3];
            for (int x = 0; x < f.dimension; ++x) p[x] = draw.Uniform(-3, 3);
            EXPECT_TRUE(curve.SetCV(i, p));
            if (f.rational) {
                EXPECT_TRUE(curve.SetWeight(i, draw.Uniform(0.4, 2.5)));
            }
        }
        for (double t : Parameters(draw, k.data(), f.degree, f.count, curve.Tolerance(), randoms))
            for (int order = 0; order <= 4; ++order)
                for (int side = 0; side < 2; ++side) {
                    double out[5 * 3];
                    std::fill(out, out + 15, -7.0);
                    const bool ok = curve.Evaluate(t, out, order, side);
                    print.Add(ok ? 1 : 2);
                    if (ok) print.Add(out, (order + 1) * f.dimension);
                }
    }
    return print.Value();
}

// A differing fingerprint prints the new value, for a deliberate change of arithmetic to take.
TEST(EvaluationFingerprint, CurvesEvaluateAsBefore) {
    const CurveFamily families[] = {
        {"cubic space, clamped, simple knots", 3, 3, 13, false, true, 1, 0xb94b6da795082b87ull},
        {"cubic space, clamped, runs up to 3", 3, 3, 17, false, true, 3, 0x52178633c9c83f9cull},
        {"cubic space, unclamped", 3, 3, 9, false, false, 2, 0xf1414d9eb473de8eull},
        {"cubic space, one span", 3, 3, 4, false, true, 1, 0xee47c70dde4b6f2dull},
        {"cubic plane, clamped, runs up to 2", 2, 3, 12, false, true, 2, 0xd88a5532346f7569ull},
        {"cubic space, rational", 3, 3, 11, true, true, 2, 0xc34bb2af77390521ull},
        {"quadratic space", 3, 2, 9, false, true, 2, 0x341026707fbf3890ull},
        {"quintic space", 3, 5, 12, false, true, 2, 0x6044f29e4e89315ull},
    };
    for (const CurveFamily& f : families) {
        SCOPED_TRACE(f.name);
        const uint64_t print = CurveFingerprint(f, 6, 400);
        EXPECT_EQ(print, f.expected) << "now 0x" << std::hex << print;
    }
}

struct SurfaceFamily {
    const char* name;
    int degree[2], count[2];
    bool rational, clamped;
    int maxRun;
    uint64_t expected;
};

KAM_KnotVector KnotVector(Draw& draw, int d, int c, bool clamped, int maxRun) {
    const std::vector<double> k = Knots(draw, d, c, clamped, maxRun);
    KAM_KnotVector kv;
    kv.SetDegree(d);
    kv.SetCount(c);
    EXPECT_TRUE(kv.Allocate());
    EXPECT_TRUE(kv.SetKnots(k.data(), int(k.size())));
    return kv;
}

uint64_t SurfaceFingerprint(const SurfaceFamily& f, int surfaces, int randoms) {
    Draw draw(0xface0000u + uint64_t(f.degree[0]) * 31 + uint64_t(f.degree[1]) * 7 + uint64_t(f.count[0]) * 5 +
              uint64_t(f.count[1]) + (f.rational ? 11 : 0) + (f.clamped ? 3 : 0));
    Fingerprint print;
    for (int n = 0; n < surfaces; ++n) {
        const KAM_KnotVector ku = KnotVector(draw, f.degree[0], f.count[0], f.clamped, f.maxRun);
        const KAM_KnotVector kv = KnotVector(draw, f.degree[1], f.count[1], f.clamped, f.maxRun);
        KAM_NurbsSurface s(ku, kv, f.rational);
        for (int i = 0; i < f.count[0]; ++i)
            for (int j = 0; j < f.count[1]; ++j) {
                const double x = draw.Uniform(-3, 3), y = draw.Uniform(-3, 3), z = draw.Uniform(-3, 3);
                EXPECT_TRUE(s.SetCV(i, j, KAM_Point3d(x, y, z)));
                if (f.rational) {
                    EXPECT_TRUE(s.SetWeight(i, j, draw.Uniform(0.4, 2.5)));
                }
            }
        const std::vector<double> us = Parameters(draw, ku.Knots(), f.degree[0], f.count[0], s.Tolerance(0), randoms);
        const std::vector<double> vs = Parameters(draw, kv.Knots(), f.degree[1], f.count[1], s.Tolerance(1), randoms);
        // Random pairs, then the knot probes of u against random v and the other way round.
        std::vector<std::pair<double, double>> at;
        for (int i = 0; i < randoms; ++i) at.push_back({us[size_t(i)], vs[size_t(i)]});
        for (size_t i = size_t(randoms); i < us.size(); ++i) at.push_back({us[i], vs[size_t(draw.Below(randoms))]});
        for (size_t i = size_t(randoms); i < vs.size(); ++i) at.push_back({us[size_t(draw.Below(randoms))], vs[i]});
        for (const auto& [u, v] : at)
            for (int order = 0; order <= 3; ++order)
                for (int side = 0; side < 4; ++side) {
                    double out[10 * 3];
                    std::fill(out, out + 30, -7.0);
                    const bool ok = s.Evaluate(u, v, out, order, side & 1, side >> 1);
                    print.Add(ok ? 1 : 2);
                    if (ok) print.Add(out, (order + 1) * (order + 2) / 2 * 3);
                }
    }
    return print.Value();
}

TEST(EvaluationFingerprint, SurfacesEvaluateAsBefore) {
    const SurfaceFamily families[] = {
        {"bicubic, clamped, simple knots", {3, 3}, {12, 12}, false, true, 1, 0xfdf5e3f153fe67b5ull},
        {"bicubic, clamped, runs up to 3", {3, 3}, {10, 11}, false, true, 3, 0x17b1e147161a0599ull},
        {"bicubic, unclamped", {3, 3}, {8, 7}, false, false, 2, 0x7c9f1445aa4a389dull},
        {"bicubic, rational", {3, 3}, {8, 9}, true, true, 2, 0x1a62b4d7abdcc2e9ull},
        {"degrees 2 and 3", {2, 3}, {7, 8}, false, true, 2, 0x3984532b2ee88cf1ull},
        {"biquintic", {5, 5}, {8, 8}, false, true, 2, 0xb9b928cd5a48f695ull},
    };
    for (const SurfaceFamily& f : families) {
        SCOPED_TRACE(f.name);
        const uint64_t print = SurfaceFingerprint(f, 3, 300);
        EXPECT_EQ(print, f.expected) << "now 0x" << std::hex << print;
    }
}

// Sums of zeros: the bicubic point sums start from +0, so a zero point comes out +0 whatever the
// signs of the zero control values and basis values that make it (a hash of random points would
// rarely meet one). Random parameters and the knots, where basis values vanish.
TEST(EvaluationFingerprint, ZeroBicubicPointsArePositiveZero) {
    struct Case {
        const char* name;
        double x, y, z;  // every control point; -1 marks a sign that alternates over the net
    };
    const Case cases[] = {
        {"all -0", -0.0, -0.0, -0.0}, {"z -0, x and y +0", 0.0, 0.0, -0.0}, {"signs alternating", -1, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_NurbsSurface s(3, 3, 7, 8, false);
        ASSERT_TRUE(s.Knots(0).SetUniformKnots(KAM_Interval(0, 1)));
        ASSERT_TRUE(s.Knots(1).SetUniformKnots(KAM_Interval(0, 1)));
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 8; ++j) {
                const double alternate = (i + j) % 2 ? -0.0 : 0.0;
                ASSERT_TRUE(s.SetCV(i, j,
                                    KAM_Point3d(c.x == -1 ? alternate : c.x, c.y == -1 ? alternate : c.y,
                                                c.z == -1 ? -alternate : c.z)));
            }
        Draw draw(77);
        std::vector<std::pair<double, double>> at;
        for (int i = 0; i < 200; ++i) at.push_back({draw.Uniform(0, 1), draw.Uniform(0, 1)});
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 5; ++j) at.push_back({i / 4.0, j / 5.0});
        for (const auto& [u, v] : at) {
            double out[3] = {-7, -7, -7};
            ASSERT_TRUE(s.Evaluate(u, v, out, 0, 0, 0));
            for (int x = 0; x < 3; ++x) {
                uint64_t bits;
                std::memcpy(&bits, out + x, sizeof bits);
                EXPECT_EQ(bits, 0u) << "coordinate " << x << " at (" << u << ", " << v << ")";
            }
        }
    }
}

}  // namespace
