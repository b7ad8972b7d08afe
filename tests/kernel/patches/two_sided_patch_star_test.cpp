// Star stage of the two-sided patch on seeded nets: shared stars and edges, Hermite edges, the
// discrete tangent-plane condition, given positions and normals, projection.
#include "kernel/patches/two_sided_patch_star.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kernel/fitting/bezier_interpolation.h"
#include "kernel/nurbs/nurbs_curve_base.h"
#include "kernel/patches/bezier_rows.h"
#include "tests/support/query_geometry_util.h"

namespace {

using Net = KAM_Matrix<KAM_Point3d>;
constexpr double kPi = 3.14159265358979323846;

double Len(const KAM_Point3d& a) { return std::sqrt(DotProduct3d(a, a)); }

// Four nets of a lens over the plane z = 0 (corner 0 at x = -1, corner 1 at x = +1), the boundary
// rows jittered out of the plane and along it; every other point is garbage the stage must not read.
struct StarCase {
    int p = 3, c = 1;
    KAM_ObjectArray<Net> nets;
    KAM_Point3d inner[2];
};

StarCase MakeCase(int p, int c, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.05, 0.05);
    const double phase = jitter(rng) * 60.0;
    StarCase sc;
    sc.p = p;
    sc.c = c;
    sc.nets.SetCount(4);
    for (int n = 0; n < 4; ++n) {
        EXPECT_TRUE(sc.nets[n].SetSize(p + 1, p + 1));
        for (int i = 0; i <= p; ++i)
            for (int j = 0; j <= p; ++j) sc.nets[n](i, j) = KAM_Point3d(1e3, -1e3, 1e3);
    }
    // Lens sides: strip 0 along y = +0.6 (x from -1 to 1) and strip 1 along y = -0.6 back.
    auto side = [&](int strip, double f, double inward) {
        const double x = strip == 0 ? -1.0 + 2.0 * f : 1.0 - 2.0 * f;
        const double bulge = 0.6 * std::sin(kPi * f);
        const double y = (strip == 0 ? 1.0 : -1.0) * (bulge - inward);
        // A smooth wobble of the seed's phase, so that patches sharing a boundary point agree on it.
        const double dx = 0.03 * std::sin(7.0 * f + 3.0 * inward + phase);
        const double dy = 0.03 * std::cos(5.0 * f - 2.0 * inward + phase);
        const double dz = 0.05 * std::sin(11.0 * f + 13.0 * inward + 2.0 * phase);
        return KAM_Point3d(x + dx, y + dy, 0.2 * f * (1 - f) + dz);
    };
    const double step = 0.08;
    for (int k = 0; k < 2; ++k) {
        Net& mid = sc.nets[k == 0 ? 3 : 2];
        for (int i = 0; i <= c; ++i)
            for (int j = 0; j <= p; ++j) mid(p - i, j) = side(k, 1.0 / 3.0 + j / (3.0 * p), i * step);
        Net& cn = sc.nets[k];
        const int kp = 1 - k;
        for (int i = 0; i <= c; ++i)
            for (int j = 0; j <= p; ++j) {
                cn(p - i, j) = side(k, 2.0 / 3.0 + j / (3.0 * p), i * step);
                if (j < p) cn(j, p - i) = side(kp, 1.0 / 3.0 - j / (3.0 * p), i * step);
            }
    }
    for (int k = 0; k < 2; ++k) {
        const double dx = jitter(rng);
        const double dz = jitter(rng);
        sc.inner[k] = c >= 1 ? KAM_Point3d(dx, k == 0 ? 0.25 : -0.25, 0.1 + dz) : KAM_Point3d();
    }
    return sc;
}

const KAM_Point3d kUnset[2] = {KAM_UNSET_POINT, KAM_UNSET_POINT};

bool RunStage(StarCase& sc, const KAM_Point3d* positions = kUnset, const KAM_Point3d* normals = kUnset,
              const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references = KAM_ArrayHolder<KAM_Geometry3d_ptr>()) {
    return SetTwoSidedStarPointsAndInnerEdges(sc.p, sc.c, sc.nets, sc.inner, positions, normals, references);
}

Net& Middle(StarCase& sc, int g) { return sc.nets[g == 0 ? 3 : 2]; }

struct Tangents {
    KAM_Point3d S, Ta, Tb, Tc;
};
Tangents StarTangents(StarCase& sc, int g) {
    const int p = sc.p;
    Net& cn = sc.nets[g];
    Net& other = Middle(sc, 1 - g);
    return {cn(0, 0), p * (cn(1, 0) - cn(0, 0)), p * (cn(0, 1) - cn(0, 0)), p * (other(0, 1) - other(0, 0))};
}

// Edge lines: (net, i0, j0, di, dj) from the star end.
struct Line {
    Net* net;
    int i0, j0, di, dj;
    KAM_Point3d At(int k) const { return (*net)(i0 + k * di, j0 + k * dj); }
};

// The Bezier polygon raised to degree p.
KAM_ObjectArray<KAM_Point3d> Raised(std::initializer_list<KAM_Point3d> points, int p) {
    KAM_ObjectArray<KAM_Point3d> row;
    for (const KAM_Point3d& q : points) row.Append(q);
    while (row.GetCount() < p + 1) EXPECT_TRUE(ElevateBezierDegree(row));
    return row;
}

const int kDegreeCases[][2] = {{3, 0}, {3, 1}, {4, 0}, {4, 1}, {4, 2}, {5, 1}, {5, 2}, {6, 2}, {7, 1}, {8, 2}};

TEST(TwoSidedPatchStar, StarsAndEdgesAreSharedAndMeetTheTangentPlaneCondition) {
    unsigned seed = 11;
    for (const auto& dc : kDegreeCases) {
        SCOPED_TRACE(::testing::Message() << "p " << dc[0] << " c " << dc[1]);
        StarCase sc = MakeCase(dc[0], dc[1], seed++);
        ASSERT_TRUE(RunStage(sc));
        const int p = sc.p, c = sc.c;
        for (int g = 0; g < 2; ++g) {
            SCOPED_TRACE(::testing::Message() << "star " << g);
            Net& cn = sc.nets[g];
            Net& mine = Middle(sc, g);
            Net& other = Middle(sc, 1 - g);
            // One star point, bit for bit, in the three patches.
            EXPECT_EQ(cn(0, 0), other(0, 0));
            EXPECT_EQ(cn(0, 0), mine(0, p));
            const Tangents t = StarTangents(sc, g);
            EXPECT_EQ(t.Ta, p * (mine(1, p) - mine(0, p)));
            EXPECT_EQ(t.Tb, p * (other(1, 0) - other(0, 0)));
            EXPECT_EQ(t.Tc, p * (mine(0, p - 1) - mine(0, p)));
            EXPECT_LE(Len(t.Ta + t.Tb + t.Tc), 1e-12 * (Len(t.Ta) + Len(t.Tb) + Len(t.Tc)));
            const double area = Len(CrossProduct3d(t.Ta, t.Tb));
            EXPECT_GT(area, 0.0);

            const Line edges[3][4] = {
                // E in both patches, N1, N2
                {{&cn, 0, 0, 1, 0}, {&mine, 0, p, 1, 0}, {&mine, 0, p - 1, 1, 0}, {&cn, 0, 1, 1, 0}},
                {{&cn, 0, 0, 0, 1}, {&other, 0, 0, 1, 0}, {&cn, 1, 0, 0, 1}, {&other, 0, 1, 1, 0}},
            };
            for (int e = 0; e < 2; ++e) {
                SCOPED_TRACE(e == 0 ? "edge a" : "edge b");
                const Line* L = edges[e];
                for (int k = 0; k <= p; ++k) EXPECT_EQ(L[0].At(k), L[1].At(k)) << k;
                // N1 + N2 - 2 E + (1 - j/p) (E(j+1) - E(j)) = 0 wherever the star stage sets the rows.
                for (int j = 0; j <= p - c - 1; ++j) {
                    const KAM_Point3d r = L[2].At(j) + L[3].At(j) - 2.0 * L[0].At(j) +
                                          (double(p - j) / p) * (L[0].At(j + 1) - L[0].At(j));
                    EXPECT_LE(Len(r), 1e-12) << j;
                }
                // The edge is the Hermite curve of degree c + 2 from the star to the boundary end.
                const KAM_Point3d S = L[0].At(0), T = p * (L[0].At(1) - S);
                const KAM_Point3d P = L[0].At(p), d = p * (P - L[0].At(p - 1));
                const KAM_Point3d dd = p * (p - 1.0) * (P - 2.0 * L[0].At(p - 1) + L[0].At(p - 2));
                KAM_ObjectArray<KAM_Point3d> want =
                    c == 0   ? Raised({S, S + 0.5 * T, P}, p)
                    : c == 1 ? Raised({S, S + (1.0 / 3.0) * T, P - (1.0 / 3.0) * d, P}, p)
                             : Raised({S, S + 0.25 * T, P - 0.5 * d + (1.0 / 12.0) * dd, P - 0.25 * d, P}, p);
                for (int k = 0; k <= p; ++k) EXPECT_LE(Len(want[k] - L[0].At(k)), 1e-12) << k;
            }
        }
        // The middle edge: shared in reverse, the cubic between the stars, and the condition with
        // a star at each end.
        Net& m1 = Middle(sc, 1);
        Net& m0 = Middle(sc, 0);
        for (int j = 0; j <= p; ++j) EXPECT_EQ(m1(0, j), m0(0, p - j)) << j;
        const Tangents t0 = StarTangents(sc, 0), t1 = StarTangents(sc, 1);
        const KAM_ObjectArray<KAM_Point3d> cubic =
            Raised({t0.S, t0.S + (1.0 / 3.0) * t0.Tc, t1.S + (1.0 / 3.0) * t1.Tc, t1.S}, p);
        for (int j = 0; j <= p; ++j) {
            EXPECT_LE(Len(cubic[j] - m1(0, j)), 1e-12) << j;
            const KAM_Point3d next = j < p ? m1(0, j + 1) - m1(0, j) : KAM_Point3d();
            const KAM_Point3d prev = j > 0 ? m1(0, j) - m1(0, j - 1) : KAM_Point3d();
            const KAM_Point3d r =
                m1(1, j) + m0(1, p - j) - 2.0 * m1(0, j) + (double(p - j) / p) * next - (double(j) / p) * prev;
            EXPECT_LE(Len(r), 1e-12) << j;
        }
    }
}

TEST(TwoSidedPatchStar, PositionOnlyStarsLieOnTheCurveThroughCornersAndThirds) {
    for (int p : {3, 5}) {
        SCOPED_TRACE(p);
        StarCase sc = MakeCase(p, 0, 7);
        const Net n0 = sc.nets[0], n1 = sc.nets[1];
        ASSERT_TRUE(RunStage(sc));
        KAM_ArrayHolder<KAM_Point3d> through, bezier;
        through.Append(n0(p, p));
        through.Append(0.5 * (n0(p, 0) + n0(0, p)));
        through.Append(0.5 * (n1(p, 0) + n1(0, p)));
        through.Append(n1(p, p));
        ASSERT_TRUE(FitBezierThroughPoints(through, bezier));
        const double ts[2] = {0.4, 0.6};
        for (int g = 0; g < 2; ++g) {
            double out[6];
            ASSERT_TRUE(KAM_NurbsCurveBase::EvaluateBezierSegment(&bezier[0].x, 3, 3, KAM_Interval(0, 1), ts[g], 1, out,
                                                                  1e-9, nullptr));
            const Tangents t = StarTangents(sc, g);
            EXPECT_LE(Len(t.S - KAM_Point3d(out[0], out[1], out[2])), 1e-14);
            EXPECT_LE(Len(t.Tc - (g == 0 ? 0.2 : -0.2) * KAM_Point3d(out[3], out[4], out[5])), 1e-12);
        }
    }
}

TEST(TwoSidedPatchStar, GivenPositionsAndNormalsAreMet) {
    struct Case {
        const char* name;
        bool givePosition;
        double tiltDegrees;  // of the given normal from the default Ta x Tb; negative: none given
        bool flip;           // give the opposite normal
        bool unchanged;      // the tangents stay those of the default construction
    };
    const Case cases[] = {
        {"position only", true, -1, false, true},
        {"normal tilted 20 degrees", false, 20, false, false},
        {"opposite normal tilted 35 degrees", true, 35, true, false},
        {"normal within a tenth of a degree", false, 0.05, false, true},
        {"opposite normal within a tenth of a degree", false, 0.05, true, true},
    };
    for (int c = 0; c <= 2; ++c) {
        for (const Case& k : cases) {
            SCOPED_TRACE(::testing::Message() << k.name << ", c " << c);
            const int p = c + 3;
            StarCase plain = MakeCase(p, c, 23);
            ASSERT_TRUE(RunStage(plain));
            const Tangents before = StarTangents(plain, 1);
            KAM_Point3d positions[2] = {KAM_UNSET_POINT, KAM_UNSET_POINT};
            KAM_Point3d normals[2] = {KAM_UNSET_POINT, KAM_UNSET_POINT};
            const KAM_Point3d position(0.1, -0.05, 0.3);
            if (k.givePosition) positions[1] = position;
            KAM_Point3d n = CrossProduct3d(before.Ta, before.Tb);
            n = (1.0 / Len(n)) * n;
            if (k.tiltDegrees >= 0) {
                KAM_Point3d axis = CrossProduct3d(n, before.Ta);
                axis = (1.0 / Len(axis)) * axis;
                const double a = k.tiltDegrees * kPi / 180.0;
                normals[1] = (k.flip ? -1.0 : 1.0) * (std::cos(a) * n + std::sin(a) * CrossProduct3d(axis, n));
            }
            StarCase sc = MakeCase(p, c, 23);
            ASSERT_TRUE(RunStage(sc, positions, normals));
            const Tangents after = StarTangents(sc, 1);
            if (k.givePosition) {
                EXPECT_EQ(after.S, position);
            }
            // Star 0 is untouched by star 1's inputs.
            EXPECT_EQ(StarTangents(sc, 0).S, StarTangents(plain, 0).S);
            EXPECT_LE(Len(after.Ta + after.Tb + after.Tc), 1e-12 * Len(after.Ta));
            if (k.unchanged) {
                EXPECT_LE(Len(after.Ta - before.Ta), 1e-12 * Len(before.Ta));
                EXPECT_LE(Len(after.Tb - before.Tb), 1e-12 * Len(before.Tb));
            } else {
                const KAM_Point3d m = CrossProduct3d(after.Ta, after.Tb);
                // The tangent plane takes the normal's line; the sense stays that of the boundary.
                EXPECT_LE(std::acos(std::min(1.0, std::fabs(DotProduct3d(m, normals[1])) / Len(m))) * 180.0 / kPi, 0.1);
                // A rotation keeps the tangents' lengths.
                EXPECT_NEAR(Len(after.Ta), Len(before.Ta), 1e-12);
                EXPECT_NEAR(Len(after.Tc), Len(before.Tc), 1e-12);
            }
        }
    }
}

TEST(TwoSidedPatchStar, FreeStarsAreProjectedOntoTheReferenceAndTakeItsNormal) {
    // The plane z = 0.5 tilted about the x axis, as a flat patch large enough to hold both stars.
    const KAM_NurbsSurface_ptr plane = query_geometry::MakeSurface(1, 1, {0, 1}, {0, 1}, [](int i, int j) {
        return KAM_Point3d(-3.0 + 6.0 * i, -3.0 + 6.0 * j, 0.5 + 0.3 * (-3.0 + 6.0 * j));
    });
    const KAM_Point3d normal = (1.0 / std::sqrt(1.09)) * KAM_Point3d(0, -0.3, 1);
    KAM_ArrayHolder<KAM_Geometry3d_ptr> refs;
    refs.Append(KAM_Geometry3d_ptr(plane));
    for (int c = 0; c <= 2; ++c) {
        SCOPED_TRACE(c);
        StarCase sc = MakeCase(c + 3, c, 5);
        const KAM_Point3d positions[2] = {KAM_UNSET_POINT, KAM_Point3d(0.2, -0.1, 0.0)};
        ASSERT_TRUE(RunStage(sc, positions, kUnset, refs));
        const Tangents t0 = StarTangents(sc, 0), t1 = StarTangents(sc, 1);
        EXPECT_NEAR(DotProduct3d(t0.S - KAM_Point3d(0, 0, 0.5), normal), 0.0, 1e-9);
        const KAM_Point3d m = CrossProduct3d(t0.Ta, t0.Tb);
        EXPECT_LE(std::acos(std::min(1.0, std::fabs(DotProduct3d(m, normal)) / Len(m))) * 180.0 / kPi, 0.1);
        // The given star is neither projected nor turned.
        EXPECT_EQ(t1.S, positions[1]);
        StarCase plain = MakeCase(c + 3, c, 5);
        ASSERT_TRUE(RunStage(plain, positions));
        EXPECT_EQ(t1.Ta, StarTangents(plain, 1).Ta);
    }
}

TEST(TwoSidedPatchStar, RefusesWhatItCannotBuild) {
    StarCase sc = MakeCase(4, 1, 3);
    EXPECT_FALSE(SetTwoSidedStarPointsAndInnerEdges(2, 1, sc.nets, sc.inner, kUnset, kUnset,
                                                    KAM_ArrayHolder<KAM_Geometry3d_ptr>()));
    EXPECT_FALSE(SetTwoSidedStarPointsAndInnerEdges(4, 3, sc.nets, sc.inner, kUnset, kUnset,
                                                    KAM_ArrayHolder<KAM_Geometry3d_ptr>()));
    EXPECT_FALSE(SetTwoSidedStarPointsAndInnerEdges(5, 1, sc.nets, sc.inner, kUnset, kUnset,
                                                    KAM_ArrayHolder<KAM_Geometry3d_ptr>()));
    const KAM_Point3d nan(std::nan(""), 0, 0);
    const KAM_Point3d positions[2] = {nan, KAM_UNSET_POINT};
    EXPECT_FALSE(RunStage(sc, positions));
    StarCase bad = MakeCase(4, 1, 3);
    bad.nets[0](4, 0) = nan;
    EXPECT_FALSE(RunStage(bad));
}

}  // namespace
