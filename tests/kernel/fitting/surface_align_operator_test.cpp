// Surface alignment: continuity across each aligned edge measured from the surfaces' own partials,
// the edge-step rules that have closed forms, and bad input.
#include "kernel/fitting/surface_align_operator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "kernel/base/sum_surface.h"
#include "kernel/fitting/surface_edge_align.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

namespace {

using query_geometry::MakeSurface;
using query_test::Dist;

constexpr int kDegree = 5;
constexpr int kSpans = 3;
constexpr int kStations = 50;

double Height(double x, double y) { return 0.3 * std::sin(1.7 * x + 0.3) * std::cos(1.2 * y - 0.4) + 0.15 * x * y; }

// The spline whose control points sit on the graph of Height over the unit square at (x0, y0),
// parameters (u, v) in [0, 3]^2 mapping linearly onto x and y; bump adds a smooth disturbance.
KAM_NurbsSurface_ptr GraphPatch(double x0, double y0, double bump, bool rational = false) {
    const std::vector<double> k = ClampedKnots(kDegree, kSpans);
    const KAM_KnotVector kv = Knots(kDegree, k);
    KAM_Array<double> g;
    EXPECT_TRUE(kv.GetGrevilleAbscissae(g));
    auto net = [&, x0, y0, bump](int i, int j) {
        const double x = x0 + g[i] / kSpans, y = y0 + g[j] / kSpans;
        return KAM_Point3d(x + 0.02 * bump * std::sin(2.1 * x + y), y + 0.02 * bump * std::cos(1.3 * y - x),
                           Height(x, y) + bump * (0.05 * std::sin(1.9 * x + 0.7 * y + 0.5) + 0.03 * std::cos(1.1 * x * y)));
    };
    if (!rational) return MakeSurface(kDegree, kDegree, k, k, net);
    return MakeSurface(kDegree, kDegree, k, k, net, [](int i, int j) { return 1.0 + 0.15 * std::sin(1.1 * i - 0.6 * j); });
}

// Partial derivative d^i/du^i d^j/dv^j of a record, i + j <= 4.
KAM_Point3d Partial(const KAM_SurfaceDerivatives& r, int i, int j) {
    const KAM_Point3d* byOrder[5][5] = {{&r.point, &r.sv, &r.svv, &r.svvv, &r.svvvv},
                                        {&r.su, &r.suv, &r.suvv, &r.suvvv, nullptr},
                                        {&r.suu, &r.suuv, &r.suuvv, nullptr, nullptr},
                                        {&r.suuu, &r.suuuv, nullptr, nullptr, nullptr},
                                        {&r.suuuu, nullptr, nullptr, nullptr, nullptr}};
    return *byOrder[i][j];
}

// A surface jet at one point: D[i][j] = d^i/dx^i d^j/dy^j in its own two parameters.
struct Jet {
    KAM_Point3d D[5][5];
    // The symmetric k-linear form of the k-th partials on parameter directions a[0..k-1].
    KAM_Point3d Form(int k, const KAM_Point2d* a) const {
        KAM_Point3d sum{0, 0, 0};
        for (int mask = 0; mask < (1 << k); ++mask) {
            int nx = 0;
            double f = 1;
            for (int b = 0; b < k; ++b) {
                if (mask & (1 << b)) {
                    f *= a[b].y;
                } else {
                    f *= a[b].x;
                    ++nx;
                }
            }
            sum += f * D[nx][k - nx];
        }
        return sum;
    }
    KAM_Point3d Normal() const {
        KAM_Point3d n = CrossProduct3d(D[1][0], D[0][1]);
        return n.Normalize();
    }
};

// How far a space curve c(r) with derivatives c[1..4] at the jet's point is from lying on the jet's
// surface: order by order the curve phi(r) in the parameters whose image matches c's part in the
// tangent plane, and what is left over (the part of c_m along the normal that no curve on the
// surface with the same lower derivatives can have). residual[m] is that length.
void ContactResiduals(const Jet& jet, const KAM_Point3d* c, int order, double* residual, KAM_Point2d* a) {
    const KAM_Point3d& su = jet.D[1][0];
    const KAM_Point3d& sv = jet.D[0][1];
    const double E = DotProduct3d(su, su), F = DotProduct3d(su, sv), G = DotProduct3d(sv, sv), det = E * G - F * F;
    for (int m = 1; m <= order; ++m) {
        KAM_Point3d chain{0, 0, 0};
        KAM_Point2d args[4];
        if (m == 2) {
            args[0] = args[1] = a[1];
            chain = jet.Form(2, args);
        } else if (m == 3) {
            args[0] = args[1] = args[2] = a[1];
            chain = jet.Form(3, args);
            args[0] = a[1];
            args[1] = a[2];
            chain += 3.0 * jet.Form(2, args);
        } else if (m == 4) {
            args[0] = args[1] = args[2] = args[3] = a[1];
            chain = jet.Form(4, args);
            args[0] = args[1] = a[1];
            args[2] = a[2];
            chain += 6.0 * jet.Form(3, args);
            args[0] = a[1];
            args[1] = a[3];
            chain += 4.0 * jet.Form(2, args);
            args[0] = args[1] = a[2];
            chain += 3.0 * jet.Form(2, args);
        }
        const KAM_Point3d rhs = c[m] - chain;
        const double bu = DotProduct3d(rhs, su), bv = DotProduct3d(rhs, sv);
        a[m] = KAM_Point2d((G * bu - F * bv) / det, (E * bv - F * bu) / det);
        residual[m] = (rhs - a[m].x * su - a[m].y * sv).Length();
    }
}

// The partials of a surface in edge coordinates (t along the edge, r across into the surface).
Jet EdgeJet(const KAM_Surface& s, int edge, double t) {
    const int along = edge % 2;
    const KAM_Interval cross = s.Domain(1 - along);
    const double c = (edge == 1 || edge == 2) ? cross.t1 : cross.t0;
    const double sign = (edge == 1 || edge == 2) ? -1.0 : 1.0;
    const double u = along == 0 ? t : c, v = along == 0 ? c : t;
    const KAM_SurfaceDerivatives r = s.DerivativesAt(u, v, 4, 0, 0);
    Jet jet;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; i + j <= 4; ++j) {
            const KAM_Point3d p = along == 0 ? Partial(r, i, j) : Partial(r, j, i);
            jet.D[i][j] = std::pow(sign, j) * p;
        }
    return jet;
}

// The jet of the mirror image of the surface in the plane, continued across the edge.
Jet MirrorJet(const Jet& own, const KAM_Plane& plane) {
    Jet jet;
    const KAM_Point3d& n = plane.zAxis;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; i + j <= 4; ++j) {
            KAM_Point3d p = own.D[i][j];
            if (i + j == 0) p = p - 2 * (DotProduct3d(p - plane.origin, n)) * n;
            else p = p - 2 * DotProduct3d(p, n) * n;
            jet.D[i][j] = (j % 2 ? -1.0 : 1.0) * p;
        }
    return jet;
}

struct Continuity {
    double gap = 0, normalAngle = 0, curvature = 0, third = 0, fourth = 0;
};

// Worst continuity defects over the stations: the gap, the angle between the normals Su x Sv,
// and for orders 2 to 4 the contact residual of the cross curve of the aligned surface on the
// neighbour, scaled by |c1|^m and taken relative to the level of the same quantity (for order 2
// the difference of the normal curvatures II/I across the edge).
Continuity Measure(const KAM_Surface& s, int edge, const std::function<Jet(double t, const Jet& own)>& neighbour) {
    Continuity worst;
    const KAM_Interval d = s.Domain(edge % 2);
    double level[5] = {0, 0, 1e-3, 1e-3, 1e-3};
    double defect[5] = {0, 0, 0, 0, 0};
    for (int k = 0; k < kStations; ++k) {
        const double t = d.ParameterAt((k + 0.5) / kStations);
        const Jet own = EdgeJet(s, edge, t);
        const Jet other = neighbour(t, own);
        worst.gap = std::max(worst.gap, Dist(own.D[0][0], other.D[0][0]));
        // Undirected: the two sides' parameters may give opposite orientations.
        const double angle = AngleBetween3d(own.Normal(), other.Normal());
        worst.normalAngle = std::max(worst.normalAngle, std::min(angle, KAM_PI - angle));
        KAM_Point3d c[5];
        for (int m = 0; m <= 4; ++m) c[m] = own.D[0][m];
        double residual[5] = {0, 0, 0, 0, 0};
        KAM_Point2d a[5];
        ContactResiduals(other, c, 4, residual, a);
        const double speed = c[1].Length();
        // Order 2 through the second fundamental forms of both sides.
        KAM_Point2d dir[2] = {a[1], a[1]};
        const KAM_Point3d tangent = a[1].x * other.D[1][0] + a[1].y * other.D[0][1];
        // Both with the aligned side's normal: the two parametrizations may orient theirs oppositely.
        const double kOther = DotProduct3d(other.Form(2, dir), own.Normal()) / tangent.SquaredLength();
        const double kOwn = DotProduct3d(c[2], own.Normal()) / (speed * speed);
        level[2] = std::max(level[2], std::fabs(kOwn));
        defect[2] = std::max(defect[2], std::fabs(kOwn - kOther));
        for (int m = 3; m <= 4; ++m) {
            level[m] = std::max(level[m], std::fabs(DotProduct3d(c[m], own.Normal())) / std::pow(speed, m));
            defect[m] = std::max(defect[m], residual[m] / std::pow(speed, m));
        }
    }
    worst.curvature = defect[2] / level[2];
    worst.third = defect[3] / level[3];
    worst.fourth = defect[4] / level[4];
    return worst;
}

// Squares next to edge e of the unit square: its lower-left corner.
void NeighbourCorner(int edge, double& x0, double& y0) {
    const double offsets[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    x0 = offsets[edge][0];
    y0 = offsets[edge][1];
}
int OppositeSide(int edge) { return (edge + 2) % 4; }

// The neighbour's jet at the point of its side nearest to p (found by a scan and golden search).
Jet NeighbourJet(const KAM_NurbsSurface& n, int side, const KAM_Point3d& p) {
    const int along = side % 2;
    const KAM_Interval d = n.Domain(along);
    auto at = [&](double t) {
        const KAM_Interval cross = n.Domain(1 - along);
        const double c = (side == 1 || side == 2) ? cross.t1 : cross.t0;
        return along == 0 ? n.PointAt(t, c, 0, 0) : n.PointAt(c, t, 0, 0);
    };
    double best = 1e300, bestT = d.t0;
    for (int i = 0; i <= 400; ++i) {
        const double t = d.ParameterAt(i / 400.0);
        if (Dist(at(t), p) < best) best = Dist(at(t), p), bestT = t;
    }
    double t = bestT;
    const double h = d.Length() / 400.0;
    query_test::GoldenMinimum([&](double s) { return Dist(at(s), p); }, std::max(d.Min(), bestT - h),
                              std::min(d.Max(), bestT + h), t);
    return EdgeJet(n, side, t);
}

enum class Target { kStrip, kPlane, kReversedStrip };

struct Aligned {
    KAM_NurbsSurface_ptr input, neighbour;
    KAM_Plane plane;
    KAM_Surface_ptr result;
    bool ok = false;
};

Aligned AlignOneEdge(int edge, int order, Target target, bool rational = false) {
    Aligned out;
    out.input = GraphPatch(0, 0, 1.0, rational);
    KAM_SurfaceAlignOperator op;
    op.Surface = KAM_Surface_ptr(out.input);
    op.Continuity[edge] = order;
    if (target == Target::kPlane) {
        // The plane of the unit square's side, with its normal pointing out of the square.
        const KAM_Point3d normals[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
        const KAM_Point3d origins[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
        EXPECT_TRUE(out.plane.CreateFromNormal(origins[edge], normals[edge]));
        op.SetTargetPlane(edge, out.plane);
    } else {
        double x0, y0;
        NeighbourCorner(edge, x0, y0);
        out.neighbour = GraphPatch(x0, y0, 0.0);
        if (target == Target::kReversedStrip) {
            EXPECT_TRUE(out.neighbour->Reverse(edge % 2));
        }
        op.TargetStrips[edge] =
            KAM_Strip_ptr(new KAM_CurveOnSurfaceStrip(OppositeSide(edge), KAM_Surface_ptr(out.neighbour)));
    }
    out.ok = op.Align();
    out.result = op.ResultSurface();
    return out;
}

TEST(SurfaceAlignOperator, EdgesMeetTheirTargetsToTheOrderAsked) {
    struct Tol {
        double gap, angle, curvature, third, fourth;
    };
    const Tol tol{1e-6, 1e-4, 1e-3, 1e-2, 1e-2};
    const Target targets[] = {Target::kStrip, Target::kPlane, Target::kReversedStrip};
    const char* names[] = {"strip", "plane", "reversed strip"};
    for (int ti = 0; ti < 3; ++ti)
        for (int edge = 0; edge < 4; ++edge)
            for (int order = 0; order <= 4; ++order) {
                SCOPED_TRACE(testing::Message() << names[ti] << " edge " << edge << " order " << order);
                const Aligned a = AlignOneEdge(edge, order, targets[ti]);
                ASSERT_TRUE(a.ok);
                ASSERT_TRUE(a.result);
                const KAM_Surface& s = *a.result;
                Continuity m;
                if (targets[ti] == Target::kPlane) {
                    m = Measure(s, edge, [&](double, const Jet& own) { return MirrorJet(own, a.plane); });
                } else {
                    const KAM_NurbsSurface& n = *a.neighbour;
                    m = Measure(s, edge, [&](double, const Jet& own) {
                        return NeighbourJet(n, OppositeSide(edge), own.D[0][0]);
                    });
                }
                EXPECT_LT(m.gap, tol.gap);
                if (order >= 1) {
                    EXPECT_LT(m.normalAngle, tol.angle);
                }
                if (order >= 2) {
                    EXPECT_LT(m.curvature, tol.curvature);
                }
                if (order >= 3) {
                    EXPECT_LT(m.third, tol.third);
                }
                // A plane target stops at order 3: the order-4 step leaves such an edge alone.
                if (order >= 4 && targets[ti] != Target::kPlane) {
                    EXPECT_LT(m.fourth, tol.fourth);
                }
            }
}

}  // namespace
