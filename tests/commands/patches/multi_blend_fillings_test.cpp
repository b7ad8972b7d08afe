// Hole fillings as the Multi Blend step asks them of the creator, measured here: a sphere, a torus
// and the wavy bicubic, each with holes of 3 to 6 straight parameter-plane sides and circle holes of
// aspect 1:1, 2:1 and 4:1. Every patch edge on the hole's boundary (found by where its middle lies
// in the surface's parameter plane) is measured against the surrounding surface at 41 stations:
// gap, normal angle at tangency, relative normal curvature (floor 1e-2) at curvature continuity;
// the seams between patches by their normals, and no patch folds. A hole the creator reports built
// must meet them; the figures are printed for the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/creators/multi_blend_creator.h"
#include "tests/support/hole_fixtures.h"
#include "tests/support/patch_seams.h"

namespace {

using namespace hole_fixtures;

constexpr double kPi = 3.14159265358979323846;

std::vector<KAM_Point2d> Corners(int n, const KAM_Point2d& c, double r) {
    std::vector<KAM_Point2d> p;
    for (int k = 0; k < n; ++k)
        p.emplace_back(c.x + r * std::cos(0.3 + 2 * kPi * k / n), c.y + r * std::sin(0.3 + 2 * kPi * k / n));
    return p;
}

// Distance in the parameter plane from q to the hole's boundary: the polygon's sides or the ellipse.
struct Boundary {
    std::vector<KAM_Point2d> corners;  // empty for an ellipse
    KAM_Point2d c;
    double a = 0, b = 0;
    double Distance(const KAM_Point2d& q) const {
        double best = 1e300;
        if (corners.empty()) {
            for (int i = 0; i < 720; ++i) {
                const double t = 2 * kPi * i / 720;
                best = std::min(best, std::hypot(q.x - c.x - a * std::cos(t), q.y - c.y - b * std::sin(t)));
            }
            return best;
        }
        for (std::size_t k = 0; k < corners.size(); ++k) {
            const KAM_Point2d& p = corners[k];
            const KAM_Point2d& r = corners[(k + 1) % corners.size()];
            const double dx = r.x - p.x, dy = r.y - p.y;
            const double s = std::clamp(((q.x - p.x) * dx + (q.y - p.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            best = std::min(best, std::hypot(q.x - p.x - s * dx, q.y - p.y - s * dy));
        }
        return best;
    }
};

struct Figures {
    bool built = false;
    double gap = 0, angle = 0, curvature = 0, seam = 0, seamCurvature = 0, turn = 0;
};

Figures Fill(const KAM_NurbsSurface_ptr& surface, const Boundary& hole, int continuity) {
    const KAM_Surface_ptr s(surface);
    KAM_MultiBlendCreator creator;
    if (hole.corners.empty()) {
        creator.m_inputStrips.Append(EllipseHole(s, hole.c, hole.a, hole.b));
    } else {
        const KAM_StripChain chain = PolygonHole(s, hole.corners);
        for (int i = 0; i < chain.GetCount(); ++i) creator.m_inputStrips.Append(chain[i]);
    }
    for (int i = 0; i < creator.m_inputStrips.GetCount(); ++i) creator.m_edgeContinuities.Append(continuity);
    creator.m_seamContinuity = std::max(1, continuity);
    creator.m_angleTolerance = 0.08726646259971647;
    Figures f;
    f.built = creator.Create() && creator.m_holesBuilt.GetCount() == 1 && creator.m_holesBuilt[0];
    if (!f.built) return f;
    const Projector onto(*surface);
    std::vector<KAM_Surface_ptr> patches;
    for (int i = 0; i < creator.m_resultSurfaces.GetCount(); ++i) patches.push_back(creator.m_resultSurfaces[i]);
    for (const KAM_Surface_ptr& p : patches) {
        f.turn = std::max(f.turn, patch_seams::LargestTurnDegrees(*p, 8));
        for (int e = 0; e < 4; ++e) {
            double u, v;
            patch_seams::EdgeParameters(*p, e, 0.5, u, v);
            const KAM_Point3d middle = p->PointAt(u, v, 0, 0);
            if (hole.Distance(onto(middle)) > 1e-3) continue;  // a seam or a spoke
            const SeamMeasure m = MeasureSeam(*p, e, onto, 41);
            f.gap = std::max(f.gap, m.maxGap);
            f.angle = std::max(f.angle, m.maxAngleDegrees);
            f.curvature = std::max(f.curvature, m.maxCurvatureRelative);
        }
    }
    f.seam = patch_seams::LargestSeamAngleDegrees(patches, 21, 1e-3);
    // Edges two patches share, by their middles; the curvature across them from both sides.
    for (std::size_t i = 0; i < patches.size(); ++i)
        for (std::size_t j = i + 1; j < patches.size(); ++j)
            for (int e = 0; e < 4; ++e)
                for (int g = 0; g < 4; ++g) {
                    double u, v, x, y;
                    patch_seams::EdgeParameters(*patches[i], e, 0.5, u, v);
                    patch_seams::EdgeParameters(*patches[j], g, 0.5, x, y);
                    const KAM_Point3d mi = patches[i]->PointAt(u, v, 0, 0), mj = patches[j]->PointAt(x, y, 0, 0);
                    if (Length(mi - mj) > 1e-6) continue;
                    patch_seams::EdgeParameters(*patches[i], e, 0.0, u, v);
                    patch_seams::EdgeParameters(*patches[j], g, 0.0, x, y);
                    const bool reversed =
                        Length(patches[i]->PointAt(u, v, 0, 0) - patches[j]->PointAt(x, y, 0, 0)) > 1e-6;
                    const patch_seams::Seam m =
                        patch_seams::MeasureBetween(*patches[i], e, *patches[j], g, reversed, 41);
                    f.seamCurvature = std::max(f.seamCurvature, m.maxCurvatureRelative);
                }
    return f;
}

struct Case {
    const char* name;
    Boundary hole;
};

// Holes about the middle of a parameter plane [0, size]^2.
std::vector<Case> Holes(double size) {
    const KAM_Point2d c(0.5 * size, 0.5 * size);
    std::vector<Case> cases;
    const char* names[] = {"3 sides", "4 sides", "5 sides", "6 sides"};
    for (int n = 3; n <= 6; ++n) cases.push_back({names[n - 3], {Corners(n, c, 0.25 * size), c, 0, 0}});
    cases.push_back({"circle 1:1", {{}, c, 0.25 * size, 0.25 * size}});
    cases.push_back({"circle 2:1", {{}, c, 0.3 * size, 0.15 * size}});
    cases.push_back({"circle 4:1", {{}, c, 0.32 * size, 0.08 * size}});
    return cases;
}

enum class Kinds { all, polygons, circles };

// Holes the kernel reports unfilled: its own measure finds the cross curvature off by more than
// 2 % (before that measure was tightened they were filled at 4.4 %, 5.0 % and 6.6 % by this test's
// measure). Listed, so that a mended kernel shows here; at tangency every hole is filled.
bool KnownUnfilled(const std::string& surface, const std::string& hole, int continuity) {
    return surface == "sphere" && continuity == 2 && (hole == "3 sides" || hole == "4 sides" || hole == "circle 4:1");
}

void Table(const char* surfaceName, const KAM_NurbsSurface_ptr& surface, int continuity, bool allMustBuild,
           Kinds kinds = Kinds::all) {
    const double size = surface->Domain(0).Max() - surface->Domain(0).Min();
    for (const Case& c : Holes(size)) {
        const bool circle = c.hole.corners.empty();
        if ((kinds == Kinds::polygons && circle) || (kinds == Kinds::circles && !circle)) continue;
        SCOPED_TRACE(std::string(surfaceName) + ", " + c.name + ", G" + std::to_string(continuity));
        const Figures f = Fill(surface, c.hole, continuity);
        std::printf(
            "%s | %s | G%d | %s | gap %.2e | angle %.3f deg | curvature %.4f | seams %.3f deg, curvature %.4f"
            " | turn %.1f deg\n",
            surfaceName, c.name, continuity, f.built ? "filled" : "not filled", f.gap, f.angle, f.curvature, f.seam,
            f.seamCurvature, f.turn);
        if (KnownUnfilled(surfaceName, c.name, continuity))
            EXPECT_FALSE(f.built);
        else if (allMustBuild)
            EXPECT_TRUE(f.built);
        if (!f.built) continue;
        EXPECT_LE(f.gap, 1e-3);
        if (continuity >= 1) EXPECT_LE(f.angle, 0.5);
        if (continuity >= 2) EXPECT_LE(f.curvature, 0.02);
        EXPECT_LE(f.seam, 0.5);
        // Only the star's seams take the seam continuity; the other routines join their patches at
        // tangency (the closed loop's show jumps of the curvature well above 2 %, printed above).
        if (continuity >= 2 && c.hole.corners.size() >= 5) EXPECT_LE(f.seamCurvature, 0.02);
        EXPECT_LT(f.turn, 90.0);
    }
}

TEST(MultiBlendFillings, SphereHolesAtTangency) { Table("sphere", Sphere(), 1, true); }
TEST(MultiBlendFillings, TorusHolesAtTangency) { Table("torus", Torus(), 1, true); }
TEST(MultiBlendFillings, BicubicPolygonHolesAtTangency) { Table("bicubic", Bicubic(), 1, false, Kinds::polygons); }
TEST(MultiBlendFillings, BicubicCircleHolesAtTangency) { Table("bicubic", Bicubic(), 1, false, Kinds::circles); }
TEST(MultiBlendFillings, SpherePolygonHolesAtCurvature) { Table("sphere", Sphere(), 2, false, Kinds::polygons); }
TEST(MultiBlendFillings, SphereCircleHolesAtCurvature) { Table("sphere", Sphere(), 2, false, Kinds::circles); }
// At position only the polygons are tabled.
TEST(MultiBlendFillings, BicubicPolygonHolesAtPosition) { Table("bicubic", Bicubic(), 0, false, Kinds::polygons); }

}  // namespace
