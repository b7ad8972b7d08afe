// Surface control-point editing: closedness at the true edge midpoints, seam overlaps, the product
// blend of both directions, the seam rows kept together on closed surfaces, weights kept, row modes
// with their constraints, all-CV normal moves on a cylinder, and boundary extrapolation.
#include "document/geometry/surface_cv_editing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "document/geometry/host_geometry_utilities.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "tests/document/geometry/cv_grid_fixture.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"

namespace {

using cv_fixtures::Grid;

ON_NurbsSurface NurbsOf(const ON_Surface& s) {
    ON_NurbsSurface n;
    EXPECT_TRUE(s.GetNurbForm(n));
    return n;
}

double SeamGap(const ON_NurbsSurface& s, int dir) {
    // The largest distance between matching points of the two boundaries of dir.
    const ON_Interval u = s.Domain(0), v = s.Domain(1);
    double gap = 0;
    for (int k = 0; k <= 20; ++k) {
        const double t = (dir == 0 ? v : u).ParameterAt(k / 20.0);
        const ON_3dPoint a = dir == 0 ? s.PointAt(u[0], t) : s.PointAt(t, v[0]);
        const ON_3dPoint b = dir == 0 ? s.PointAt(u[1], t) : s.PointAt(t, v[1]);
        gap = std::max(gap, a.DistanceTo(b));
    }
    return gap;
}

TEST(SurfaceClosedness, TrueEdgeMiddlesAndOverlaps) {
    // Closed in u: the last row repeats the first, on the domain [2, 3] x [5, 7].
    auto s = Grid(5, 5);
    for (int j = 0; j < 5; ++j) {
        ON_3dPoint p;
        ASSERT_TRUE(s->GetCV(0, j, p) && s->SetCV(4, j, p));
    }
    ASSERT_TRUE(s->SetDomain(0, 2, 3) && s->SetDomain(1, 5, 7));
    EXPECT_TRUE(IsSurfaceClosedInDirection(*s, 0));
    EXPECT_FALSE(IsSurfaceClosedInDirection(*s, 1));
    int overlap = 0;
    ASSERT_TRUE(GetSurfaceSeamOverlap(*s, 0, overlap));
    EXPECT_EQ(overlap, 1);
    EXPECT_FALSE(GetSurfaceSeamOverlap(*s, 1, overlap));
    EXPECT_EQ(ClosedEditDirection(*s), 0);
    // Moving the middle CV of the last row parts the boundaries only at v = 6, the edge's middle.
    ON_3dPoint p;
    ASSERT_TRUE(s->GetCV(4, 2, p) && s->SetCV(4, 2, p + ON_3dVector(0, 0, 1)));
    EXPECT_FALSE(IsSurfaceClosedInDirection(*s, 0));

    const ON_NurbsSurface torus = NurbsOf(*on_test::Torus(3, 1));
    EXPECT_EQ(ClosedEditDirection(torus, &overlap), 1);  // both close: the second is taken
    EXPECT_EQ(overlap, 1);
}

TEST(SurfaceMoves, ProductBlendOnAnOpenSurface) {
    auto s = Grid(4, 4);
    const ON_NurbsSurface before = *s;
    const ON_3dPoint target(1, 1, 3);
    MoveSurfaceCVs(*s, {1, 1}, target, kBlendLinear);
    ON_3dPoint p, q;
    ASSERT_TRUE(s->GetCV(1, 1, p));
    EXPECT_EQ(p, target);
    ASSERT_TRUE(before.GetCV(1, 1, q));
    const ON_3dVector move = target - q;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            if (i == 1 && j == 1) continue;
            ASSERT_TRUE(s->GetCV(i, j, p) && before.GetCV(i, j, q));
            const double wu = ComputeBlendWeight(kBlendLinear, false, -1, 1, i, 4);
            const double wv = ComputeBlendWeight(kBlendLinear, false, -1, 1, j, 4);
            EXPECT_LE(p.DistanceTo(q + move * (wu * wv * (wu + wv) / 2)), 1e-12) << i << " " << j;
            if (i == 0 || j == 0 || i == 3 || j == 3) EXPECT_EQ(p, q);
        }
    ASSERT_TRUE(s->GetCV(2, 2, p) && before.GetCV(2, 2, q));
    EXPECT_LE(p.DistanceTo(q + move * 0.125), 1e-12);  // wu = wv = 1/2
    MoveSurfaceCVs(*s, {4, 0}, target, kBlendLinear);  // out of range: nothing
    ASSERT_TRUE(s->GetCV(3, 0, p) && before.GetCV(3, 0, q));
    EXPECT_EQ(p, q);
}

TEST(SurfaceMoves, ClosedSurfacesStayClosedAndWeightsStay) {
    std::mt19937 rng(94);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    const ON_NurbsSurface cylinder = NurbsOf(*on_test::Cylinder(1, 2));  // rational, closed in dir 0
    const ON_NurbsSurface torus = NurbsOf(*on_test::Torus(3, 1));        // closed in both
    for (const ON_NurbsSurface* base : {&cylinder, &torus}) {
        const int dir = ClosedEditDirection(*base);
        ASSERT_GE(dir, 0);
        for (int trial = 0; trial < 10; ++trial) {
            const KAM_IndexPair cv(trial % base->CVCount(0), (3 * trial) % base->CVCount(1));
            const ON_3dVector delta(u(rng), u(rng), u(rng));
            const int law = trial % 3;
            std::vector<std::unique_ptr<ON_NurbsSurface>> results;
            results.emplace_back(MoveSurfaceCV(*base, base, cv, {}, trial % 2 == 0, law, delta));
            results.emplace_back(MoveSurfaceCVTangent(*base, base, cv, {1 - dir, 0}, 0, true, law, delta));
            results.emplace_back(
                MoveSurfaceRow(*base, base, cv, dir, cv.first % base->CVCount(dir), 0, {}, true, law, delta));
            results.emplace_back(MoveSurfaceRow(*base, base, cv, 1 - dir, 1, 0, {}, true, law, delta));
            KAM_CVEditConstraints tangent;
            tangent.tangent = true;
            results.emplace_back(MoveSurfaceRow(*base, base, cv, 1 - dir, 1, 0, tangent, true, law, delta));
            for (size_t k = 0; k < results.size(); ++k) {
                SCOPED_TRACE(k);
                ASSERT_TRUE(results[k]);
                EXPECT_LE(SeamGap(*results[k], dir), 1e-12);
                for (int i = 0; i < base->CVCount(0); ++i)
                    for (int j = 0; j < base->CVCount(1); ++j)
                        EXPECT_DOUBLE_EQ(results[k]->Weight(i, j), base->Weight(i, j));
            }
        }
    }
}

TEST(SurfaceMoves, ConstraintsAndBadInput) {
    auto s = Grid(5, 5);
    const ON_3dVector delta(0.3, 0.4, 0.5);
    KAM_CVEditConstraints lock;
    lock.lockZ = true;
    std::unique_ptr<ON_NurbsSurface> locked(MoveSurfaceCV(*s, s.get(), {2, 2}, lock, false, 0, delta));
    ASSERT_TRUE(locked);
    ON_3dPoint p, q;
    ASSERT_TRUE(locked->GetCV(2, 2, p) && s->GetCV(2, 2, q));
    EXPECT_EQ(p, q + ON_3dVector(0.3, 0.4, 0));
    KAM_CVEditConstraints normal;
    normal.normal = true;
    normal.lockZ = true;  // ignored under Normal
    std::unique_ptr<ON_NurbsSurface> along(MoveSurfaceCV(*s, s.get(), {2, 2}, normal, false, 0, delta));
    ASSERT_TRUE(along && along->GetCV(2, 2, p));
    EXPECT_LE(ON_CrossProduct(p - q, GetCVNormal(*s, 2, 2)).Length(), 1e-12);
    EXPECT_EQ(GetCVNormal(*s, -1, 0), ON_3dVector(0, 0, 1));
    EXPECT_EQ(MoveSurfaceCV(*s, nullptr, {2, 2}, {}, false, 0, delta), nullptr);
    EXPECT_EQ(MoveSurfaceCV(*s, s.get(), {-1, 2}, {}, false, 0, delta), nullptr);
    EXPECT_EQ(MoveSurfaceCV(*s, s.get(), {2, 5}, {}, false, 0, delta), nullptr);
    EXPECT_EQ(MoveSurfaceRow(*s, s.get(), {2, 2}, 2, 0, 0, {}, false, 0, delta), nullptr);
    EXPECT_EQ(MoveSurfaceRow(*s, s.get(), {2, 2}, 0, 5, 0, {}, false, 0, delta), nullptr);
    EXPECT_EQ(MoveAllSurfaceCVs(*s, nullptr, {2, 2}, {}, delta), nullptr);

    // Row mode with Tangent: a drag against the cross-row direction moves the row towards its
    // neighbour (negative fraction), along its own cross-row legs.
    KAM_CVEditConstraints tangent;
    tangent.tangent = true;
    std::unique_ptr<ON_NurbsSurface> inward(
        MoveSurfaceRow(*s, s.get(), {2, 2}, 0, 2, 0, tangent, false, 0, ON_3dVector(-0.25, 0, 0)));
    ASSERT_TRUE(inward);
    for (int k = 0; k < 5; ++k) {
        ON_3dPoint a, b, moved;
        ASSERT_TRUE(s->GetCV(2, k, a) && s->GetCV(1, k, b) && inward->GetCV(2, k, moved));
        // h = -|0.25| / mean spacing (1 in x, plus the z rise) along A - B.
        EXPECT_LT(moved.x, a.x);
        EXPECT_LE(ON_CrossProduct(moved - a, a - b).Length(), 1e-12);
    }
    // Row mode without constraints moves the row by delta and, blended, the others by their weight.
    std::unique_ptr<ON_NurbsSurface> rows(MoveSurfaceRow(*s, s.get(), {2, 2}, 1, 2, 0, {}, true, kBlendLinear, delta));
    ASSERT_TRUE(rows);
    for (int m = 0; m < 5; ++m) {
        ASSERT_TRUE(rows->GetCV(3, m, p) && s->GetCV(3, m, q));
        EXPECT_LE(p.DistanceTo(q + delta * ComputeBlendWeight(kBlendLinear, false, -1, 2, m, 5)), 1e-12);
    }
    EXPECT_DOUBLE_EQ(GetRowSpacingRatio(s.get(), 0, 2, 1, 1), 1.0);
    EXPECT_DOUBLE_EQ(GetRowSpacingRatio(nullptr, 0, 2, 1, 3), 1.0);
    // Rows 1, 2, 3 at positions 0 and 4: spacing 2 at j = 0, 2 * sqrt(1 + 0.16) at j = 4.
    EXPECT_NEAR(GetRowSpacingRatio(s.get(), 0, 2, 0, 4), std::sqrt(1.16), 1e-12);
}

TEST(SurfaceMoves, AllCVsAlongTheNormalOnACylinder) {
    const ON_NurbsSurface cylinder = NurbsOf(*on_test::Cylinder(1, 2));
    KAM_CVEditConstraints normal;
    normal.normal = true;
    // Drag CV (2, 0) outwards by 0.3 along its normal, plus a sideways part the constraint drops.
    ON_3dPoint p;
    ASSERT_TRUE(cylinder.GetCV(2, 0, p));
    const ON_3dVector n = GetCVNormal(cylinder, 2, 0);
    std::unique_ptr<ON_NurbsSurface> grown(
        MoveAllSurfaceCVs(cylinder, &cylinder, {2, 0}, normal, n * 0.3 + ON_3dVector(0, 0, 0.7)));
    ASSERT_TRUE(grown);
    const double sign = (ON_3dVector(p.x, p.y, 0) * n) > 0 ? 1 : -1;
    for (int i = 0; i < cylinder.CVCount(0); ++i)
        for (int j = 0; j < cylinder.CVCount(1); ++j) {
            ON_3dPoint a, b;
            ASSERT_TRUE(cylinder.GetCV(i, j, a) && grown->GetCV(i, j, b));
            // Radially by the same signed distance, height kept.
            EXPECT_NEAR(std::hypot(b.x, b.y) - std::hypot(a.x, a.y), sign * 0.3, 1e-9) << i << " " << j;
            EXPECT_NEAR(b.z, a.z, 1e-9);
            EXPECT_DOUBLE_EQ(grown->Weight(i, j), cylinder.Weight(i, j));
        }
}

TEST(SurfaceRows, BlendedRowsAndBoundaryExtrapolation) {
    auto s = Grid(4, 5, true);
    std::unique_ptr<ON_Polyline> row(GetControlPolygonPolylines(*s, 1, 2));
    ASSERT_TRUE(row);
    ON_3dPointArray moved;
    for (int k = 0; k < row->Count(); ++k) moved.Append((*row)[k] + ON_3dVector(0, 0, 1));
    const ON_NurbsSurface before = *s;
    SetSurfaceCVRowBlended(*s, &moved, 1, 2, kBlendStrong);
    for (int m = 0; m < 5; ++m)
        for (int k = 0; k < 4; ++k) {
            ON_3dPoint p, q;
            ASSERT_TRUE(s->GetCV(k, m, p) && before.GetCV(k, m, q));
            EXPECT_LE(p.DistanceTo(q + ON_3dVector(0, 0, ComputeBlendWeight(kBlendStrong, false, -1, 2, m, 5))), 1e-12);
            EXPECT_DOUBLE_EQ(s->Weight(k, m), before.Weight(k, m));
        }
    moved.Remove();
    const ON_NurbsSurface kept = *s;
    SetSurfaceCVRowBlended(*s, &moved, 1, 2, kBlendStrong);  // a row of another count is ignored
    EXPECT_EQ(s->m_cv, kept.m_cv);

    // A boundary of one span shortened at its start keeps its CV count: the row takes the shorter
    // boundary's control polygon, so the new boundary is the old one's piece.
    auto bezier = Grid(4, 4);
    std::unique_ptr<ON_NurbsCurve> old_boundary(GetSurfaceBoundaryNurbsCurve(bezier.get(), kBoundaryUStart));
    ASSERT_TRUE(old_boundary);
    const ON_3dPoint target = old_boundary->PointAt(0.3);
    ASSERT_TRUE(ExtrapolateSurfaceBoundary(*bezier, {0, 0}, true, target, kBlendLinear));
    std::unique_ptr<ON_NurbsCurve> new_boundary(GetSurfaceBoundaryNurbsCurve(bezier.get(), kBoundaryUStart));
    ASSERT_TRUE(new_boundary);
    EXPECT_LE(new_boundary->PointAtStart().DistanceTo(target), 1e-7);
    for (int k = 0; k <= 10; ++k) {
        double t = 0;
        const ON_3dPoint p = new_boundary->PointAt(new_boundary->Domain().ParameterAt(k / 10.0));
        ASSERT_TRUE(old_boundary->GetClosestPoint(p, &t));
        EXPECT_LE(old_boundary->PointAt(t).DistanceTo(p), 1e-7);
    }
    EXPECT_FALSE(ExtrapolateSurfaceBoundary(*bezier, {2, 0}, true, target, kBlendLinear));
    EXPECT_FALSE(ExtrapolateSurfaceRow(*bezier, target, 2, 0));
}

TEST(SurfaceRows, ExtrapolatedRowReachesTheTargetsParameter) {
    // The target lies on the surface continued past a side (or inside it): afterwards that side's
    // boundary passes through the target, and the rest of the surface keeps its shape.
    struct Case {
        const char* name;
        int dir, r;
        double c;
    };
    const Case cases[] = {{"u start outward", 0, 0, -0.4}, {"u end inward", 0, 1, 0.8}, {"v end outward", 1, 1, 1.3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto s = Grid(4, 5, true);
        ON_NurbsSurface continued = *s;
        const ON_Interval d = s->Domain(k.dir);
        const double c = d.ParameterAt(k.c);
        ASSERT_TRUE(continued.Extend(k.dir, ON_Interval(std::fmin(d.Min(), c), std::fmax(d.Max(), c))));
        const double other = s->Domain(1 - k.dir).ParameterAt(0.4);
        const ON_3dPoint target = k.dir == 0 ? continued.PointAt(c, other) : continued.PointAt(other, c);
        const ON_NurbsSurface before = *s;
        ASSERT_TRUE(ExtrapolateSurfaceRow(*s, target, k.dir, k.r));
        const ON_Interval after = s->Domain(k.dir);
        EXPECT_NEAR(k.r == 0 ? after.Min() : after.Max(), c, 1e-6);
        const ON_3dPoint reached = k.dir == 0 ? s->PointAt(k.r == 0 ? after.Min() : after.Max(), other)
                                              : s->PointAt(other, k.r == 0 ? after.Min() : after.Max());
        EXPECT_LE(reached.DistanceTo(target), 1e-6);
        // Points of the old domain that the edit keeps lie where they were.
        for (int n = 1; n < 10; ++n) {
            const double t = after.ParameterAt(n / 10.0), o = s->Domain(1 - k.dir).ParameterAt(n / 10.0);
            if (!d.Includes(t)) continue;
            const ON_3dPoint p = k.dir == 0 ? s->PointAt(t, o) : s->PointAt(o, t);
            const ON_3dPoint q = k.dir == 0 ? before.PointAt(t, o) : before.PointAt(o, t);
            EXPECT_LE(p.DistanceTo(q), 1e-9);
        }
    }
}

TEST(SurfaceRows, ExtrapolatedBoundaryThatGainsCVsLeavesTheSurface) {
    // A boundary of two spans extended beyond its end gains CVs: the surface stays as it was.
    auto s = Grid(4, 6);
    std::unique_ptr<ON_NurbsCurve> boundary(GetSurfaceBoundaryNurbsCurve(s.get(), kBoundaryUEnd));
    ASSERT_TRUE(boundary);
    ON_NurbsCurve longer = *boundary;
    const ON_Interval d = boundary->Domain();
    ASSERT_TRUE(longer.Extend(ON_Interval(d[0], d[1] + 0.5 * d.Length())));
    ASSERT_NE(longer.CVCount(), boundary->CVCount());
    const ON_NurbsSurface before = *s;
    EXPECT_TRUE(ExtrapolateSurfaceBoundary(*s, {0, 3}, false, longer.PointAtEnd(), kBlendLinear));
    EXPECT_EQ(s->m_cv, before.m_cv);
}

}  // namespace
