// Surface alignment: continuity across each aligned edge measured from the surfaces' own partials,
// the edge-step rules that have closed forms, and bad input.
#include "kernel/fitting/surface_align_operator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "kernel/strips/sum_surface.h"
#include "kernel/fitting/alignment_rows.h"
#include "kernel/fitting/surface_edge_align.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "kernel/strips/curve_strip.h"
#include "tests/support/case_runner.h"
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

// A smooth disturbance of a patch: amplitudes, frequencies and phases of a few waves in x and y.
struct Disturbance {
    double z = 0.02, xy = 0.01, fx = 1.9, fy = 0.7, phase = 0.5, fxy = 1.1;
    KAM_Point3d At(double x, double y) const {
        return {xy * std::sin(2.1 * x + y + phase), xy * std::cos(1.3 * y - x),
                z * std::sin(fx * x + fy * y + phase) + 0.6 * z * std::cos(fxy * x * y)};
    }
};

// One smooth spline over three by three unit squares with its control points on the graph of
// Height (parameters (u, v) in [-spans, 2 spans]^2 mapping linearly onto x and y), cut into its nine
// patches along the knots at the squares' sides: the patches meet one another with the spline's
// own continuity, so that every side and corner of the middle patch has a consistent neighbour.
KAM_NurbsSurface SquarePatch(int ix, int iy, int degree, int spans) {
    std::vector<double> k = ClampedKnots(degree, 3 * spans);
    for (double& t : k) t -= spans;
    const KAM_KnotVector kv = Knots(degree, k);
    KAM_Array<double> g;
    EXPECT_TRUE(kv.GetGrevilleAbscissae(g));
    const KAM_NurbsSurface_ptr big = MakeSurface(degree, degree, k, k, [&](int i, int j) {
        const double x = g[i] / spans, y = g[j] / spans;
        return KAM_Point3d(x, y, Height(x, y));
    });
    KAM_NurbsSurface piece(*big);
    const int index[2] = {ix, iy};
    for (int dir = 0; dir < 2; ++dir) {
        KAM_NurbsSurface low, high, middle, top;
        EXPECT_TRUE(piece.Split(dir, 0.0, low, high, KAM_PARAMETER_TOLERANCE));
        EXPECT_TRUE(high.Split(dir, spans, middle, top, KAM_PARAMETER_TOLERANCE));
        piece = index[dir] < 0 ? low : index[dir] == 0 ? middle : top;
    }
    return piece;
}

// The patch of the unit square at (x0, y0) (each -1, 0 or 1), its control points moved by the
// disturbance. With weightsAcross 0 or 1 the patch is made rational with weights that vary in that
// direction only, so that its rows along the other direction stay polynomial curves.
KAM_NurbsSurface_ptr GraphPatch(int x0, int y0, const Disturbance* disturbance, int weightsAcross = -1,
                                int degree = kDegree, int spans = kSpans) {
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(SquarePatch(x0, y0, degree, spans)));
    if (disturbance) {
        KAM_Matrix<KAM_Point3d> net;
        EXPECT_TRUE(s->GetCVs(net));
        for (int i = 0; i < net.Count(); ++i) net.Data()[i] += disturbance->At(net.Data()[i].x, net.Data()[i].y);
        EXPECT_TRUE(s->SetCVs(net));
    }
    if (weightsAcross >= 0) {
        EXPECT_TRUE(s->SetRational(true));
        for (int i = 0; i < s->Count(0); ++i)
            for (int j = 0; j < s->Count(1); ++j) {
                EXPECT_TRUE(s->SetWeight(i, j, 1.0 + 0.3 * std::sin(1.1 * (weightsAcross == 0 ? i : j) - 0.3)));
            }
    }
    EXPECT_TRUE(s->IsValid());
    return s;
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
            if (i + j == 0)
                p = p - 2 * (DotProduct3d(p - plane.origin, n)) * n;
            else
                p = p - 2 * DotProduct3d(p, n) * n;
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
Continuity Measure(const KAM_Surface& s, int edge, const std::function<Jet(double t, const Jet& own)>& neighbour,
                   double margin = 0.0, double floor = 1e-3) {
    Continuity worst;
    const KAM_Interval full = s.Domain(edge % 2);
    const KAM_Interval d(full.ParameterAt(margin), full.ParameterAt(1 - margin));
    double level[5] = {0, 0, floor, floor, floor};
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
void NeighbourCorner(int edge, int& x0, int& y0) {
    const int offsets[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    x0 = offsets[edge][0];
    y0 = offsets[edge][1];
}
int OppositeSide(int edge) { return (edge + 2) % 4; }

// The side of a neighbour that an edge meets, scanned once per measure: the jet at its point
// nearest to p, from the nearest scan sample by Newton's method on the foot condition
// (C - p) . C' = 0 inside the samples on either side, or by a golden search there when Newton's
// steps do not settle on a point at least as near as the sample.
class NeighbourSide {
public:
    NeighbourSide(const KAM_NurbsSurface& n, int side) : n_(n), side_(side), along_(side % 2) {
        const KAM_Interval cross = n.Domain(1 - along_);
        across_ = (side == 1 || side == 2) ? cross.t1 : cross.t0;
        domain_ = n.Domain(along_);
        for (int i = 0; i <= kScan; ++i) {
            scan_[i] = domain_.ParameterAt(double(i) / kScan);
            points_[i] = At(scan_[i]);
        }
    }

    Jet NearestJet(const KAM_Point3d& p) const {
        double best = 1e300, bestT = domain_.t0;
        for (int i = 0; i <= kScan; ++i)
            if (Dist(points_[i], p) < best) best = Dist(points_[i], p), bestT = scan_[i];
        const double h = domain_.Length() / kScan;
        const double lo = std::max(domain_.Min(), bestT - h), hi = std::min(domain_.Max(), bestT + h);
        double t = bestT;
        if (!Newton(p, lo, hi, best, t)) query_test::GoldenMinimum([&](double s) { return Dist(At(s), p); }, lo, hi, t);
        return EdgeJet(n_, side_, t);
    }

private:
    static constexpr int kScan = 60;

    KAM_Point3d At(double t) const { return along_ == 0 ? n_.PointAt(t, across_, 0, 0) : n_.PointAt(across_, t, 0, 0); }

    bool Newton(const KAM_Point3d& p, double lo, double hi, double sampled, double& t) const {
        double x = t;
        for (int step = 0; step < 30; ++step) {
            const KAM_SurfaceDerivatives r =
                along_ == 0 ? n_.DerivativesAt(x, across_, 2, 0, 0) : n_.DerivativesAt(across_, x, 2, 0, 0);
            if (r.order < 2) return false;
            const KAM_Point3d c1 = along_ == 0 ? r.su : r.sv, c2 = along_ == 0 ? r.suu : r.svv;
            const KAM_Point3d gap = r.point - p;
            const double slope = DotProduct3d(c1, c1) + DotProduct3d(gap, c2);
            if (!(slope > 0.0)) return false;
            const double next = std::clamp(x - DotProduct3d(gap, c1) / slope, lo, hi);
            const bool settled = std::fabs(next - x) <= 1e-14 * (1 + std::fabs(x));
            x = next;
            if (settled) {
                // A stop on a bracket end inside the domain is no foot of the side.
                if ((x == lo && lo > domain_.Min()) || (x == hi && hi < domain_.Max())) return false;
                if (Dist(At(x), p) > sampled) return false;
                t = x;
                return true;
            }
        }
        return false;
    }

    const KAM_NurbsSurface& n_;
    int side_, along_;
    double across_ = 0;
    KAM_Interval domain_;
    double scan_[kScan + 1];
    KAM_Point3d points_[kScan + 1];
};

enum class Target { kStrip, kPlane, kReversedStrip };
const char* TargetName(Target t) {
    return t == Target::kStrip ? "strip" : t == Target::kPlane ? "plane" : "reversed strip";
}

// The plane of the unit square's side, with its normal pointing out of the square.
KAM_Plane SidePlane(int edge) {
    const KAM_Point3d normals[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    const KAM_Point3d origins[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    KAM_Plane plane;
    EXPECT_TRUE(plane.CreateFromNormal(origins[edge], normals[edge]));
    return plane;
}

// The undisturbed graph patch beyond the edge, its side on the edge.
KAM_NurbsSurface_ptr NeighbourPatch(int edge, bool reversed, int degree = kDegree, int spans = kSpans) {
    int x0, y0;
    NeighbourCorner(edge, x0, y0);
    KAM_NurbsSurface_ptr n = GraphPatch(x0, y0, nullptr, -1, degree, spans);
    if (reversed) {
        EXPECT_TRUE(n->Reverse(edge % 2));
    }
    return n;
}

KAM_Strip_ptr SideStrip(const KAM_NurbsSurface_ptr& n, int edge) {
    return KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(OppositeSide(edge), KAM_Surface_ptr(n)));
}

struct Case {
    int edge = 0, order = 0;
    Target target = Target::kStrip;
    bool rational = false;  // weights varying across the edge
    Disturbance disturbance;
    int degree = kDegree, spans = kSpans;
    int transferOrder = 0;  // orders up to this take the target's derivatives with their magnitudes
};

struct Aligned {
    KAM_NurbsSurface_ptr input, neighbour;
    KAM_Plane plane;
    KAM_Surface_ptr result;
    bool ok = false;
};

Aligned AlignOneEdge(const Case& c) {
    Aligned out;
    out.input = GraphPatch(0, 0, &c.disturbance, c.rational ? 1 - c.edge % 2 : -1, c.degree, c.spans);
    KAM_SurfaceAlignOperator op;
    op.Surface = KAM_Surface_ptr(out.input);
    op.Continuity[c.edge] = c.order;
    op.TransferOrder[c.edge] = c.transferOrder;
    if (c.target == Target::kPlane) {
        out.plane = SidePlane(c.edge);
        op.SetTargetPlane(c.edge, out.plane);
    } else {
        out.neighbour = NeighbourPatch(c.edge, c.target == Target::kReversedStrip, c.degree, c.spans);
        op.TargetStrips[c.edge] = SideStrip(out.neighbour, c.edge);
    }
    out.ok = op.Align();
    out.result = op.ResultSurface();
    return out;
}

Continuity MeasureEdge(const KAM_Surface& s, int edge, const Aligned& a, Target target, double margin = 0.0,
                       double floor = 1e-3) {
    if (target == Target::kPlane)
        return Measure(
            s, edge, [&](double, const Jet& own) { return MirrorJet(own, a.plane); }, margin, floor);
    const NeighbourSide side(*a.neighbour, OppositeSide(edge));
    return Measure(
        s, edge, [&](double, const Jet& own) { return side.NearestJet(own.D[0][0]); }, margin, floor);
}

struct Tolerances {
    double gap = 1e-6, angle = 1e-4, curvature = 1e-3, third = 2e-3, fourth = 2e-3;
};

void ExpectContinuity(const Continuity& m, int order, Target target, const Tolerances& tol) {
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
    if (order >= 4 && target != Target::kPlane) {
        EXPECT_LT(m.fourth, tol.fourth);
    }
}

// Direction mode (transfer order 0: the target's directions, the surface's own magnitudes) and
// derivative mode (transfer order 4: the target's derivatives with their magnitudes).
TEST(SurfaceAlignOperator, EdgesMeetTheirTargetsToTheOrderAsked) {
    const Target targets[] = {Target::kStrip, Target::kPlane, Target::kReversedStrip};
    std::vector<Case> cases;
    for (int transfer : {0, 4})
        for (bool rational : {false, true})
            for (Target target : targets)
                for (int edge = 0; edge < 4; ++edge)
                    for (int order = 0; order <= 4; ++order) {
                        if (transfer > 0 && target == Target::kPlane) continue;
                        Case c;
                        c.edge = edge;
                        c.order = order;
                        c.target = target;
                        c.rational = rational;
                        c.transferOrder = transfer;
                        cases.push_back(c);
                    }
    // Each case aligns its own surface: the table runs on worker threads.
    kam_test::ForEachCase(int(cases.size()), [&](int n) {
        const Case& c = cases[size_t(n)];
        SCOPED_TRACE(testing::Message() << TargetName(c.target) << (c.rational ? " rational" : "") << " edge " << c.edge
                                        << " order " << c.order << " transfer " << c.transferOrder);
        const Aligned a = AlignOneEdge(c);
        ASSERT_TRUE(a.ok);
        ASSERT_TRUE(a.result);
        ExpectContinuity(MeasureEdge(*a.result, c.edge, a, c.target), c.order, c.target, Tolerances());
    });
}

// Seeded random cases: disturbances of every size and frequency in range, degrees 4 and 5, one to
// three spans (a single span is fitted by least squares, more are interpolated), rational rows,
// all targets, edges and orders.
TEST(SurfaceAlignOperator, RandomCasesMeetTheirTargets) {
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Drawn in order from the seed, then aligned on worker threads.
    std::vector<Case> cases;
    for (int n = 0; n < 150; ++n) {
        Case c;
        c.disturbance.z = 0.002 + 0.02 * unit(rng);
        c.disturbance.xy = 0.01 * unit(rng);
        c.disturbance.fx = 0.5 + 1.5 * unit(rng);
        c.disturbance.fy = 0.5 + 1.5 * unit(rng);
        c.disturbance.phase = 6.28 * unit(rng);
        c.disturbance.fxy = 0.3 + 1.2 * unit(rng);
        c.edge = int(4 * unit(rng)) % 4;
        c.order = int(5 * unit(rng)) % 5;
        c.target = Target(int(3 * unit(rng)) % 3);
        c.rational = unit(rng) < 0.3;
        c.degree = unit(rng) < 0.5 ? 4 : 5;
        c.spans = 1 + int(3 * unit(rng)) % 3;
        c.transferOrder = unit(rng) < 0.3 ? 4 : 0;
        // A single quartic span cannot follow the targets' variation to these tolerances.
        if (c.spans == 1) c.degree = 5;
        cases.push_back(c);
    }
    kam_test::ForEachCase(int(cases.size()), [&](int n) {
        const Case& c = cases[size_t(n)];
        SCOPED_TRACE(testing::Message() << "case " << n << " " << TargetName(c.target) << " edge " << c.edge
                                        << " order " << c.order << " degree " << c.degree << " spans " << c.spans
                                        << (c.rational ? " rational" : "") << " transfer " << c.transferOrder);
        const Aligned a = AlignOneEdge(c);
        ASSERT_TRUE(a.ok);
        ExpectContinuity(MeasureEdge(*a.result, c.edge, a, c.target), c.order, c.target, Tolerances());
    });
}

// A surface that only starts near its target: the graph patch of the unit square moved by a
// disturbance of up to `size` (nothing at the edge when `onEdge`), of its own degree and spans, with
// weights varying in both directions when rational. Its cross derivatives have nothing to do with
// the target's.
KAM_NurbsSurface_ptr StartingPatch(const Disturbance& disturbance, int edge, bool onEdge, bool rational, int degree,
                                   int spans) {
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(SquarePatch(0, 0, degree, spans)));
    KAM_Matrix<KAM_Point3d> net;
    EXPECT_TRUE(s->GetCVs(net));
    for (int i = 0; i < net.Count(); ++i) {
        const KAM_Point3d p = net.Data()[i];
        const double across[4] = {p.y, 1 - p.x, 1 - p.y, p.x};
        const double fade = onEdge ? std::min(1.0, std::max(0.0, across[edge])) : 1.0;
        net.Data()[i] += fade * disturbance.At(p.x, p.y);
    }
    EXPECT_TRUE(s->SetCVs(net));
    if (rational) {
        EXPECT_TRUE(s->SetRational(true));
        for (int i = 0; i < s->Count(0); ++i)
            for (int j = 0; j < s->Count(1); ++j) {
                EXPECT_TRUE(s->SetWeight(i, j, 1.0 + 0.3 * std::sin(1.1 * i + 0.7 * j - 0.3)));
            }
    }
    return s;
}

// Seeded random cases away from the exact path: starting surfaces whose cross derivatives are
// unrelated to the target's, up to 0.05 off or starting on the edge, weights varying along the edge
// too, one to four spans, every mode and order, strips and planes. The result is measured along the
// whole edge, between the knots too: a result reported as success meets the order asked.
TEST(SurfaceAlignOperator, RandomStartsMeetTheOrderAskedOrFail) {
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Start {
        Disturbance d;
        double size;
        int edge, order;
        Target target;
        bool rational, onEdge;
        int degree, spans, transfer;
        bool carried, noSlide, adapt;
    };
    // Drawn in order from the seed, then aligned on worker threads.
    std::vector<Start> starts;
    for (int n = 0; n < 200; ++n) {
        Start t;
        Disturbance& d = t.d;
        const double size = 0.05 * unit(rng);
        t.size = size;
        d.z = size;
        d.xy = 0.5 * size * unit(rng);
        d.fx = 0.5 + 1.5 * unit(rng);
        d.fy = 0.5 + 1.5 * unit(rng);
        d.phase = 6.28 * unit(rng);
        d.fxy = 0.3 + 1.2 * unit(rng);
        t.edge = int(4 * unit(rng)) % 4;
        t.order = int(5 * unit(rng)) % 5;
        t.target = Target(int(3 * unit(rng)) % 3);
        t.rational = unit(rng) < 0.5;
        t.onEdge = unit(rng) < 0.5;
        t.degree = 3 + int(3 * unit(rng)) % 3;
        t.spans = 1 + int(4 * unit(rng)) % 4;
        t.transfer = t.target == Target::kPlane ? 0 : (unit(rng) < 0.5 ? 4 : 0);
        // A target the edge's knots carry (the neighbour of the surface's own degree and spans), or
        // one of degree 5 on three spans; no slide along the edge at the ends, or a slide kept.
        t.carried = unit(rng) < 0.5;
        t.noSlide = unit(rng) < 0.5;
        t.adapt = unit(rng) < 0.3;
        starts.push_back(t);
    }
    std::atomic<int> succeeded{0};
    kam_test::ForEachCase(int(starts.size()), [&](int n) {
        const Start& t = starts[size_t(n)];
        const Disturbance& d = t.d;
        const double size = t.size;
        const int edge = t.edge, order = t.order, degree = t.degree, spans = t.spans, transfer = t.transfer;
        const Target target = t.target;
        const bool rational = t.rational, onEdge = t.onEdge, carried = t.carried, noSlide = t.noSlide, adapt = t.adapt;
        SCOPED_TRACE(testing::Message() << "case " << n << " " << TargetName(target) << " edge " << edge << " order "
                                        << order << " degree " << degree << " spans " << spans
                                        << (rational ? " rational" : "") << (onEdge ? " on the edge" : "")
                                        << " transfer " << transfer << " size " << size << (carried ? " carried" : "")
                                        << (noSlide ? " no slide" : "") << (adapt ? " adapt" : ""));
        Aligned a;
        a.input = StartingPatch(d, edge, onEdge, rational, degree, spans);
        KAM_SurfaceAlignOperator op;
        op.Surface = KAM_Surface_ptr(a.input);
        op.Continuity[edge] = order;
        op.TransferOrder[edge] = transfer;
        op.Adapt[edge] = adapt;
        if (noSlide) op.EndContinuity[edge][0] = op.EndContinuity[edge][1] = order;
        if (target == Target::kPlane) {
            a.plane = SidePlane(edge);
            op.SetTargetPlane(edge, a.plane);
        } else {
            a.neighbour = NeighbourPatch(edge, target == Target::kReversedStrip, carried ? degree : kDegree,
                                         carried ? spans : kSpans);
            op.TargetStrips[edge] = SideStrip(a.neighbour, edge);
        }
        if (!op.Align()) {
            EXPECT_FALSE(op.ResultSurface());
            // Planes are met exactly; so is a polynomial target the edge's knots carry, up to the
            // orders its degree across allows.
            EXPECT_FALSE(target == Target::kPlane && order <= degree);
            EXPECT_FALSE(target != Target::kPlane && carried && !rational && order < degree);
            return;
        }
        ++succeeded;
        a.result = op.ResultSurface();
        ASSERT_TRUE(a.result);
        // The operator's tolerance: gap and tangent angle within it, the higher orders within ten
        // times it relative to their size (at least one over the edge's length, about 1 here); twice
        // that for the other stations and the independent measure.
        const Continuity m = MeasureEdge(*a.result, edge, a, target, 0.0, 1.0);
        Tolerances tol;
        tol.gap = tol.angle = 2 * op.Tolerance;
        tol.curvature = tol.third = tol.fourth = 20 * op.Tolerance;
        ExpectContinuity(m, order, Target::kStrip, tol);
    });
    // Every planar case and order, and every position, is in reach; so must some of the rest be.
    EXPECT_GT(succeeded.load(), 100);
}

// Named misses, each once with the fault and once without it: a result reported as success meets
// the order asked (measured here between the knots), and a result that cannot is answered false.
TEST(SurfaceAlignOperator, MissesOfTheOrderAskedAreAnsweredFalse) {
    struct Row {
        const char* name;
        int degree, spans, order, transfer;
        bool rational, adapt, carried;
        bool ok;
    };
    const Row rows[] = {
        {"order 4 on a cubic across: no row for the fourth derivative", 3, 3, 4, 4, false, false, true, false},
        {"order 4 on a quintic across", 5, 3, 4, 4, false, false, true, true},
        {"one quartic span against a target of three quintic spans, direction mode: spans go in where it misses", 4, 1,
         1, 0, false, false, false, true},
        {"the same with the target's knots adapted", 4, 1, 1, 0, false, true, false, true},
        {"weights varying along the edge against a polynomial target: spans go in where it misses", 4, 3, 1, 4, true,
         false, true, true},
        {"the same with the target's weights adopted", 4, 3, 1, 4, true, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Disturbance d;
        d.z = 0.04;
        d.xy = 0.01;
        const int edge = 0;
        Aligned a;
        a.input = StartingPatch(d, edge, false, row.rational, row.degree, row.spans);
        a.neighbour = NeighbourPatch(edge, false, row.carried ? row.degree : kDegree, row.carried ? row.spans : kSpans);
        KAM_SurfaceAlignOperator op;
        op.Surface = KAM_Surface_ptr(a.input);
        op.Continuity[edge] = row.order;
        op.TransferOrder[edge] = row.transfer;
        op.Adapt[edge] = row.adapt;
        // No slide along the edge at its ends: the derivatives are the target's own across it.
        op.EndContinuity[edge][0] = op.EndContinuity[edge][1] = row.order;
        op.TargetStrips[edge] = SideStrip(a.neighbour, edge);
        ASSERT_EQ(op.Align(), row.ok);
        if (!row.ok) {
            EXPECT_FALSE(op.ResultSurface());
            continue;
        }
        Tolerances tol;
        tol.gap = tol.angle = 2 * op.Tolerance;
        tol.curvature = tol.third = tol.fourth = 20 * op.Tolerance;
        ExpectContinuity(MeasureEdge(*op.ResultSurface(), edge, a, Target::kStrip, 0.0, 1.0), row.order, Target::kStrip,
                         tol);
    }
}

// The fixture of real surfaces: degrees 3 to 5 on 2 to 8 spans, every control point moved by up to
// 0.2 of a span, weights between 0.5 and 2 on rational ones, the whole net 0 to 0.05 off its
// target, and each case one edge, order and mode (strip, reversed strip or plane target, the
// target's directions or derivatives, the target's knots adapted or not, slides along the edge at
// the corners kept or not, the target on the edge's knots or on three quintic spans).
struct RealSurfaceCase {
    int degree = 3, spans = 2, edge = 0, order = 0, transfer = 0;
    Target target = Target::kStrip;
    bool rational = false, adapt = false, noSlide = false, carried = false;
    double start = 0.0;
    unsigned seed = 0;
};

std::vector<RealSurfaceCase> RealSurfaceFixture() {
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<RealSurfaceCase> cases;
    for (int n = 0; n < 150; ++n) {
        RealSurfaceCase c;
        c.degree = 3 + int(3 * unit(rng)) % 3;
        c.spans = 2 + int(7 * unit(rng)) % 7;
        c.edge = int(4 * unit(rng)) % 4;
        c.order = n % 5;
        c.target = Target(int(3 * unit(rng)) % 3);
        c.transfer = c.target == Target::kPlane ? 0 : (unit(rng) < 0.5 ? 4 : 0);
        c.rational = unit(rng) < 0.5;
        c.adapt = unit(rng) < 0.3;
        c.noSlide = unit(rng) < 0.5;
        c.carried = unit(rng) < 0.5;
        c.start = 0.05 * unit(rng);
        c.seed = unsigned(rng());
        cases.push_back(c);
    }
    return cases;
}

KAM_NurbsSurface_ptr RealSurface(const RealSurfaceCase& c) {
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(SquarePatch(0, 0, c.degree, c.spans)));
    std::mt19937 rng(c.seed);
    std::uniform_real_distribution<double> symmetric(-1.0, 1.0);
    KAM_Point3d off(symmetric(rng), symmetric(rng), symmetric(rng));
    off = (c.start / std::max(off.Length(), 1e-9)) * off;
    KAM_Matrix<KAM_Point3d> net;
    EXPECT_TRUE(s->GetCVs(net));
    const double reach = 0.2 / c.spans;
    for (int i = 0; i < net.Count(); ++i)
        net.Data()[i] += off + KAM_Point3d(reach * symmetric(rng), reach * symmetric(rng), reach * symmetric(rng));
    EXPECT_TRUE(s->SetCVs(net));
    if (c.rational) {
        EXPECT_TRUE(s->SetRational(true));
        for (int i = 0; i < s->Count(0); ++i)
            for (int j = 0; j < s->Count(1); ++j) {
                EXPECT_TRUE(s->SetWeight(i, j, std::exp(std::log(2.0) * symmetric(rng))));
            }
    }
    EXPECT_TRUE(s->IsValid());
    return s;
}

// On the fixture, nine in ten cases of orders 0 to 2 succeed, and of orders 3 and 4 where the degree
// across allows them, and every success meets its order by this test's measure along the whole edge
// (positions, exact normals, normal curvatures and, at orders 3 and 4, the contact of the cross
// curve, at stations between the knots). Before the edges were refined where they missed, 89 of
// these 150 cases succeeded (56 of 90 at orders 0 to 2).
TEST(SurfaceAlignOperator, RealSurfacesMeetTheirTargets) {
    const std::vector<RealSurfaceCase> cases = RealSurfaceFixture();
    // Each case aligns its own surface on a worker thread and writes only its own outcome.
    enum Outcome { kMet, kMissed, kMissedBeyondDegree };
    std::vector<Outcome> outcomes(cases.size(), kMissed);
    kam_test::ForEachCase(int(cases.size()), [&](int n) {
        const RealSurfaceCase& c = cases[size_t(n)];
        SCOPED_TRACE(testing::Message() << "case " << n << " " << TargetName(c.target) << " edge " << c.edge
                                        << " order " << c.order << " degree " << c.degree << " spans " << c.spans
                                        << (c.rational ? " rational" : "") << " transfer " << c.transfer << " start "
                                        << c.start << (c.carried ? " carried" : "") << (c.noSlide ? " no slide" : "")
                                        << (c.adapt ? " adapt" : ""));
        Aligned a;
        a.input = RealSurface(c);
        KAM_SurfaceAlignOperator op;
        op.Surface = KAM_Surface_ptr(a.input);
        op.Continuity[c.edge] = c.order;
        op.TransferOrder[c.edge] = c.transfer;
        op.Adapt[c.edge] = c.adapt;
        if (c.noSlide) op.EndContinuity[c.edge][0] = op.EndContinuity[c.edge][1] = c.order;
        if (c.target == Target::kPlane) {
            a.plane = SidePlane(c.edge);
            op.SetTargetPlane(c.edge, a.plane);
        } else {
            a.neighbour = NeighbourPatch(c.edge, c.target == Target::kReversedStrip, c.carried ? c.degree : kDegree,
                                         c.carried ? c.spans : kSpans);
            op.TargetStrips[c.edge] = SideStrip(a.neighbour, c.edge);
        }
        if (!op.Align()) {
            EXPECT_FALSE(op.ResultSurface());
            // Only a strip asking for more orders than the degree across has rows for is out of
            // reach for certain; the others count against the share below.
            if (c.target != Target::kPlane && c.order > c.degree) outcomes[size_t(n)] = kMissedBeyondDegree;
            return;
        }
        outcomes[size_t(n)] = kMet;
        a.result = op.ResultSurface();
        Tolerances tol;
        tol.gap = tol.angle = 2 * op.Tolerance;
        tol.curvature = tol.third = tol.fourth = 20 * op.Tolerance;
        ExpectContinuity(MeasureEdge(*a.result, c.edge, a, c.target, 0.0, 1.0), c.order, Target::kStrip, tol);
    });
    int met[5] = {0, 0, 0, 0, 0}, asked[5] = {0, 0, 0, 0, 0}, beyondDegree = 0;
    for (size_t n = 0; n < cases.size(); ++n) {
        ++asked[cases[n].order];
        if (outcomes[n] == kMet) ++met[cases[n].order];
        if (outcomes[n] == kMissedBeyondDegree) ++beyondDegree;
    }
    const int low = met[0] + met[1] + met[2], lowAsked = asked[0] + asked[1] + asked[2];
    EXPECT_GE(10 * low, 9 * lowAsked);
    // Orders 3 and 4 where the degree allows: nine in ten as well.
    const int high = met[3] + met[4], highAsked = asked[3] + asked[4] - beyondDegree;
    EXPECT_GE(10 * high, 9 * highAsked);
}
// Weights that vary along the edge: with the target's knots and weights adopted along the edge the
// boundary row takes the target's weights and lies on the target. Both patches rational (a shared
// rational boundary) or only the surface rational: the boundary row meets the target to 1e-6, and
// the tangent planes agree to 1e-4 rad, whether row 1 is built on the target's own rows (transfer
// 4) or fitted to the target's cross directions (transfer 0). One fit stays looser: the surface's
// own steep weights along both rows, with the cross direction sampled rather than transferred.
TEST(SurfaceAlignOperator, AdoptedWeightsAlongTheEdgeMeetTheTarget) {
    struct Row {
        bool neighbourWeights;
        int transfer;
        double angle;
    };
    const Row rows[] = {{true, 4, 1e-4}, {true, 0, 2e-4}, {false, 4, 1e-4}, {false, 0, 1e-4}};
    struct EdgeRun {
        Row row;
        bool against;
        int edge, order;
    };
    std::vector<EdgeRun> cases;
    for (const Row& row : rows)
        for (bool against : {false, true})
            for (int edge = 0; edge < 4; ++edge)
                for (int order = 0; order <= 1; ++order) cases.push_back({row, against, edge, order});
    // Each case aligns its own pair of patches: the table runs on worker threads.
    kam_test::ForEachCase(int(cases.size()), [&](int n) {
        const Row& row = cases[size_t(n)].row;
        const bool against = cases[size_t(n)].against;
        const int edge = cases[size_t(n)].edge, order = cases[size_t(n)].order;
        SCOPED_TRACE(testing::Message() << "neighbour rational " << row.neighbourWeights << " transfer " << row.transfer
                                        << (against ? " against" : "") << " edge " << edge << " order " << order);
        Aligned a;
        Case c;
        a.input = GraphPatch(0, 0, &c.disturbance, edge % 2);
        int x0, y0;
        NeighbourCorner(edge, x0, y0);
        a.neighbour = GraphPatch(x0, y0, nullptr, row.neighbourWeights ? edge % 2 : -1);
        if (against) {
            ASSERT_TRUE(a.neighbour->Reverse(edge % 2));
        }
        KAM_SurfaceAlignOperator op;
        op.Surface = KAM_Surface_ptr(a.input);
        op.Continuity[edge] = order;
        op.TransferOrder[edge] = row.transfer;
        op.Adapt[edge] = true;
        op.TargetStrips[edge] = SideStrip(a.neighbour, edge);
        ASSERT_TRUE(op.Align());
        a.result = op.ResultSurface();
        ASSERT_TRUE(a.result);
        Tolerances tol;
        tol.angle = row.angle;
        ExpectContinuity(MeasureEdge(*a.result, edge, a, Target::kStrip), order, Target::kStrip, tol);
    });
}

// The point of boundary side `side` of a surface at parameter t along it.
KAM_Point3d EdgePoint(const KAM_Surface& s, int side, double t) {
    const KAM_Interval across = s.Domain(1 - side % 2);
    const double c = side == 1 || side == 2 ? across.t1 : across.t0;
    return side % 2 == 0 ? s.PointAt(t, c, 0, 0) : s.PointAt(c, t, 0, 0);
}

// Without adoption the samples of the edge are mapped onto the target by foot points, by arc length,
// or by arc length because a sample lies farther from the target than the foot-point tolerance,
// with or without blending of the end samples. The edge's ends land on the target's ends. The map
// from edge to target parameter is no polynomial here (the disturbance moves points along the
// edge), so the rows are fits of the reparameterized target and meet it to a fit's accuracy; arc
// lengths follow the target more closely than foot points of the disturbed edge.
TEST(SurfaceAlignOperator, FootPointAndArcLengthMappingMeetTheTarget) {
    enum class Mapping { kFootPoints, kArcLength, kFarTarget, kBlendedEnds };
    struct Row {
        Mapping mapping;
        double gap, angle, curvature;
    };
    const Row rows[] = {{Mapping::kFootPoints, 1e-4, 3e-3, 3e-2},
                        {Mapping::kArcLength, 2e-5, 5e-4, 2e-2},
                        {Mapping::kFarTarget, 2e-5, 5e-4, 2e-2},
                        {Mapping::kBlendedEnds, 1e-4, 3e-3, 5e-2}};
    struct EdgeRun {
        Row row;
        bool against;
        int edge, order;
    };
    std::vector<EdgeRun> cases;
    for (const Row& row : rows)
        for (bool against : {false, true})
            for (int edge = 0; edge < 4; ++edge)
                for (int order = 0; order <= 2; ++order) cases.push_back({row, against, edge, order});
    // Each case aligns its own pair of patches: the table runs on worker threads.
    kam_test::ForEachCase(int(cases.size()), [&](int n) {
        const Row& row = cases[size_t(n)].row;
        const bool against = cases[size_t(n)].against;
        const int edge = cases[size_t(n)].edge, order = cases[size_t(n)].order;
        const Mapping mapping = row.mapping;
        SCOPED_TRACE(testing::Message() << "mapping " << int(mapping) << (against ? " against" : "") << " edge " << edge
                                        << " order " << order);
        Case c;
        c.edge = edge;
        c.order = order;
        c.disturbance.z = 0.01;
        c.disturbance.xy = 0.01;
        Aligned a;
        a.input = GraphPatch(0, 0, &c.disturbance);
        a.neighbour = NeighbourPatch(edge, against);
        KAM_SurfaceAlignOperator op;
        op.Surface = KAM_Surface_ptr(a.input);
        op.Continuity[edge] = order;
        op.Adopt[edge] = false;
        op.ArcLengthMapping[edge] = mapping == Mapping::kArcLength;
        if (mapping == Mapping::kFarTarget) op.FootPointTolerance = 1e-9;
        if (mapping == Mapping::kBlendedEnds) op.EndBlendSamples = 2;
        // Fits of a reparameterized target: the operator is told what they reach.
        op.Tolerance = row.angle;
        op.TargetStrips[edge] = SideStrip(a.neighbour, edge);
        ASSERT_TRUE(op.Align());
        a.result = op.ResultSurface();
        ASSERT_TRUE(a.result);
        Tolerances tol;
        tol.gap = row.gap;
        tol.angle = row.angle;
        tol.curvature = row.curvature;
        ExpectContinuity(MeasureEdge(*a.result, edge, a, Target::kStrip), order, Target::kStrip, tol);
        // The ends of the edge land on the ends of the target's side.
        const KAM_Interval d = a.result->Domain(edge % 2);
        for (double t : {d.t0, d.t1}) {
            const KAM_Point3d p = EdgePoint(*a.result, edge, t);
            const KAM_Point3d q0 = EdgePoint(*a.neighbour, OppositeSide(edge), a.neighbour->Domain(edge % 2).t0);
            const KAM_Point3d q1 = EdgePoint(*a.neighbour, OppositeSide(edge), a.neighbour->Domain(edge % 2).t1);
            EXPECT_LT(std::min(Dist(p, q0), Dist(p, q1)), 1e-9);
        }
    });
}

// End positions delimit the part of the target that the edge is aligned to: the middle half of the
// target for an edge as long, positions near the target's ends that snap onto them, and positions
// given in the other order, which turn the range: the edge then runs against the target and is turned
// end for end, a large change whose cross rows are fitted less closely.
TEST(SurfaceAlignOperator, EndPositionsDelimitTheTargetRange) {
    enum class Positions { kMiddleHalf, kNearEnds, kSwappedNearEnds };
    for (Positions positions : {Positions::kMiddleHalf, Positions::kNearEnds, Positions::kSwappedNearEnds})
        for (int edge = 0; edge < 4; ++edge)
            for (int order = 0; order <= 1; ++order) {
                SCOPED_TRACE(testing::Message()
                             << "positions " << int(positions) << " edge " << edge << " order " << order);
                Case c;
                Aligned a;
                a.input = GraphPatch(0, 0, &c.disturbance);
                a.neighbour = NeighbourPatch(edge, false);
                const int side = OppositeSide(edge), along = edge % 2;
                const KAM_Interval d = a.neighbour->Domain(along);
                KAM_Point3d ends[2];
                if (positions == Positions::kMiddleHalf) {
                    ends[0] = EdgePoint(*a.neighbour, side, d.ParameterAt(0.25));
                    ends[1] = EdgePoint(*a.neighbour, side, d.ParameterAt(0.75));
                } else {
                    // 0.004 inside the ends along the side: within the gap tolerance, so they snap.
                    ends[0] = EdgePoint(*a.neighbour, side, d.ParameterAt(0.004 / 3));
                    ends[1] = EdgePoint(*a.neighbour, side, d.ParameterAt(1 - 0.004 / 3));
                    if (positions == Positions::kSwappedNearEnds) std::swap(ends[0], ends[1]);
                }
                KAM_SurfaceAlignOperator op;
                op.Surface = KAM_Surface_ptr(a.input);
                op.Continuity[edge] = order;
                op.UseEndPositions[edge] = true;
                op.EndPositions[edge][0] = ends[0];
                op.EndPositions[edge][1] = ends[1];
                op.TargetStrips[edge] = SideStrip(a.neighbour, edge);
                ASSERT_TRUE(op.Align());
                a.result = op.ResultSurface();
                ASSERT_TRUE(a.result);
                Tolerances tol;
                if (positions == Positions::kSwappedNearEnds) tol.angle = 1e-3;
                ExpectContinuity(MeasureEdge(*a.result, edge, a, Target::kStrip), order, Target::kStrip, tol);
                const KAM_Interval own = a.result->Domain(along);
                const KAM_Point3d first = EdgePoint(*a.result, edge, own.t0), last = EdgePoint(*a.result, edge, own.t1);
                if (positions == Positions::kMiddleHalf) {
                    EXPECT_LT(Dist(first, ends[0]), 1e-9);
                    EXPECT_LT(Dist(last, ends[1]), 1e-9);
                } else {
                    const bool swapped = positions == Positions::kSwappedNearEnds;
                    EXPECT_LT(Dist(swapped ? last : first, EdgePoint(*a.neighbour, side, d.t0)), 1e-9);
                    EXPECT_LT(Dist(swapped ? first : last, EdgePoint(*a.neighbour, side, d.t1)), 1e-9);
                }
            }
}

// One extra degree along an adopted edge is granted only when an order is transferred with both
// end continuities and both scale factors of that order given; the edge still meets its target.
TEST(SurfaceAlignOperator, RaiseDegreeAddsOneAlongAnAdoptedEdgeWithScaledEnds) {
    for (int edge = 0; edge < 4; ++edge)
        for (bool scaled : {false, true}) {
            SCOPED_TRACE(testing::Message() << "edge " << edge << (scaled ? " scaled" : ""));
            Case c;
            Aligned a;
            a.input = GraphPatch(0, 0, &c.disturbance);
            a.neighbour = NeighbourPatch(edge, false);
            KAM_SurfaceAlignOperator op;
            op.Surface = KAM_Surface_ptr(a.input);
            op.Continuity[edge] = 1;
            op.TransferOrder[edge] = 1;
            op.Adapt[edge] = true;
            op.RaiseDegree[edge] = true;
            op.EndContinuity[edge][0] = op.EndContinuity[edge][1] = 1;
            op.ScaleFactors[0][edge][0] = scaled ? 1.0 : 0.0;
            op.ScaleFactors[0][edge][1] = 1.0;
            // With both ends scaled the cross derivative is fitted: tangency to some 1.1e-3 rad.
            op.Tolerance = 2e-3;
            op.TargetStrips[edge] = SideStrip(a.neighbour, edge);
            ASSERT_TRUE(op.Align());
            a.result = op.ResultSurface();
            const KAM_NurbsSurface* r = KAM_KindCast<KAM_NurbsSurface>(a.result);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->Degree(edge % 2), a.input->Degree(edge % 2) + (scaled ? 1 : 0));
            EXPECT_EQ(r->Degree(1 - edge % 2), a.input->Degree(1 - edge % 2));
            Tolerances tol;
            tol.angle = op.Tolerance;
            ExpectContinuity(MeasureEdge(*a.result, edge, a, Target::kStrip), 1, Target::kStrip, tol);
        }
}

KAM_NurbsSurface_ptr Copy(const KAM_NurbsSurface& s) { return KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(s)); }

// All four edges at once: the rows of neighbouring edges share their corner points, and each edge
// still meets its neighbour. With the neighbours' derivatives taken with their magnitudes (transfer
// 4) the net comes out as one with theirs, to 1e-6 in curvature. With only their directions taken
// (transfer 0) each edge keeps the surface's own cross magnitudes, which differ from edge to edge,
// and the corner rules then hand the points next to a corner, shared by two edges, to the rows of
// the other edge: near the corners curvature is met to some 4e-2 (2e-5 for one edge alone).
TEST(SurfaceAlignOperator, FourEdgesAtOnceMeetTheirNeighbours) {
    for (int transfer : {0, 4})
        for (int order = 0; order <= 2; ++order) {
            SCOPED_TRACE(testing::Message() << "transfer " << transfer << " order " << order);
            Disturbance disturbance;
            disturbance.z = 0.002;
            disturbance.xy = 0.001;
            KAM_NurbsSurface_ptr input = GraphPatch(0, 0, &disturbance, -1, kDegree, 8);
            KAM_NurbsSurface_ptr neighbours[4];
            KAM_SurfaceAlignOperator op;
            op.Surface = KAM_Surface_ptr(input);
            for (int e = 0; e < 4; ++e) {
                neighbours[e] = NeighbourPatch(e, e == 2, kDegree, 8);
                op.TargetStrips[e] = SideStrip(neighbours[e], e);
                op.Continuity[e] = order;
                op.TransferOrder[e] = transfer;
            }
            // The operator is told the corners' reach in direction mode.
            if (transfer == 0) op.Tolerance = 5e-3;
            ASSERT_TRUE(op.Align());
            for (int e = 0; e < 4; ++e) {
                SCOPED_TRACE(testing::Message() << "edge " << e);
                Aligned a;
                a.neighbour = neighbours[e];
                Tolerances tol;
                tol.curvature = transfer > 0 ? 1e-6 : 5e-2;
                ExpectContinuity(MeasureEdge(*op.ResultSurface(), e, a, Target::kStrip), order, Target::kStrip, tol);
            }
        }
}

// Where two constrained edges disagree at their corner, the corner is the mean of both targets.
TEST(SurfaceAlignOperator, SharedCornerIsTheMeanOfBothTargets) {
    const Disturbance disturbance;
    KAM_SurfaceAlignOperator op;
    op.Surface = KAM_Surface_ptr(GraphPatch(0, 0, &disturbance));
    KAM_NurbsSurface_ptr below = NeighbourPatch(0, false), right = NeighbourPatch(1, false);
    KAM_Matrix<KAM_Point3d> net;
    ASSERT_TRUE(right->GetCVs(net));
    for (int i = 0; i < net.Count(); ++i) net.Data()[i] += KAM_Point3d(0, 0, 0.01);
    ASSERT_TRUE(right->SetCVs(net));
    op.TargetStrips[0] = SideStrip(below, 0);
    op.TargetStrips[1] = SideStrip(right, 1);
    op.Continuity[0] = op.Continuity[1] = 0;
    // The targets are 0.01 apart at the corner: neither edge meets its own there within 0.001.
    EXPECT_FALSE(op.Align());
    EXPECT_FALSE(op.ResultSurface());
    op.Tolerance = 0.01;
    ASSERT_TRUE(op.Align());
    const KAM_Point3d corner = op.ResultSurface()->PointAt(kSpans, 0, 0, 0);
    const KAM_Point3d a = below->PointAt(below->Domain(0).t1, below->Domain(1).t1, 0, 0);
    const KAM_Point3d b = right->PointAt(right->Domain(0).t0, right->Domain(1).t0, 0, 0);
    EXPECT_LT(Dist(corner, 0.5 * (a + b)), 1e-12);
}

// Reads the control row k of edge e of a surface.
KAM_ObjectArray<KAM_Point3d> Row(const KAM_Surface& s, int e, int k) {
    KAM_Matrix<KAM_Point3d> net;
    EXPECT_TRUE(KAM_KindCast<KAM_NurbsSurface>(&s)->GetCVs(net));
    KAM_ObjectArray<KAM_Point3d> row;
    EXPECT_TRUE(GetEdgeControlRow(e, k, net, row));
    return row;
}

// A symmetry plane at a rational edge: the surface meets its mirror image to the order asked. The
// named net (biquadratic, row 0 on y = 0, row-1 weights 1, 2, 0.5 along the edge) had its cross
// vectors at the control points normal to the plane, yet the cross derivative between them left it
// (0.05 rad against the mirror image): the weights across did not keep one ratio along the edge.
// A degree 2 across cannot carry order 3: that is answered false. The seeded cases vary the weights
// along and across, with one to four spans, degrees 3 to 5, every edge and orders 0 to 4 (order 4
// follows from order 3 for a mirror image).
TEST(SurfaceAlignOperator, PlaneEdgeOfARationalSurfaceMeetsItsMirrorImage) {
    const double rowOneWeights[3] = {1.0, 2.0, 0.5};
    const KAM_NurbsSurface_ptr named = MakeSurface(
        2, 2, ClampedKnots(2, 1), ClampedKnots(2, 1),
        [](int i, int j) {
            const KAM_Point3d rows[3] = {
                {double(i), 0.0, 0.2 * i * i}, {i + 0.1, 0.5, 0.2 + 0.1 * i}, {double(i), 1.0, 0.1 * i - 0.1}};
            return rows[j];
        },
        [&](int i, int j) { return j == 1 ? rowOneWeights[i] : 1.0; });
    KAM_Plane symmetry;
    ASSERT_TRUE(symmetry.CreateFromNormal(KAM_Point3d(0, 0, 0), KAM_Point3d(0, -1, 0)));
    for (int order = 0; order <= 4; ++order) {
        SCOPED_TRACE(testing::Message() << "named net, order " << order);
        KAM_SurfaceAlignOperator op;
        op.Surface = KAM_Surface_ptr(named);
        op.SetTargetPlane(0, symmetry);
        op.Continuity[0] = order;
        const bool ok = op.Align();
        EXPECT_EQ(ok, order <= 2);
        if (!ok) {
            EXPECT_FALSE(op.ResultSurface());
            continue;
        }
        Aligned a;
        a.plane = symmetry;
        Tolerances tol;
        tol.angle = 1e-12;
        tol.curvature = 1e-9;
        ExpectContinuity(MeasureEdge(*op.ResultSurface(), 0, a, Target::kPlane), order, Target::kStrip, tol);
    }
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 60; ++n) {
        const int edge = n % 4, order = (n / 4) % 5, degree = 3 + int(3 * unit(rng)) % 3,
                  spans = 1 + int(4 * unit(rng)) % 4;
        Disturbance d;
        d.z = 0.05 * unit(rng);
        d.xy = 0.02 * unit(rng);
        d.phase = 6.28 * unit(rng);
        SCOPED_TRACE(testing::Message() << "case " << n << " edge " << edge << " order " << order << " degree "
                                        << degree << " spans " << spans);
        KAM_NurbsSurface_ptr input = StartingPatch(d, edge, false, true, degree, spans);
        for (int i = 0; i < input->Count(0); ++i)
            for (int j = 0; j < input->Count(1); ++j) {
                ASSERT_TRUE(input->SetWeight(i, j, 0.6 + unit(rng)));
            }
        KAM_SurfaceAlignOperator op;
        op.Surface = KAM_Surface_ptr(input);
        Aligned a;
        a.plane = SidePlane(edge);
        op.SetTargetPlane(edge, a.plane);
        op.Continuity[edge] = order;
        ASSERT_TRUE(op.Align());
        Tolerances tol;
        tol.gap = 1e-12;
        tol.angle = 1e-10;
        tol.curvature = tol.third = tol.fourth = 1e-8;
        ExpectContinuity(MeasureEdge(*op.ResultSurface(), edge, a, Target::kPlane), order, Target::kStrip, tol);
    }
}

// At order 1 against a plane the second row lies on the plane's normal lines through the boundary
// points, on the side of the surface, or on the other side with the cross direction flipped.
TEST(SurfaceAlignOperator, PlaneAtOrderOneSetsSecondRowOnNormals) {
    for (int e = 0; e < 4; ++e)
        for (bool flip : {false, true}) {
            SCOPED_TRACE(testing::Message() << "edge " << e << (flip ? " flipped" : ""));
            const Disturbance disturbance;
            KAM_SurfaceAlignOperator op;
            op.Surface = KAM_Surface_ptr(GraphPatch(0, 0, &disturbance));
            const KAM_Plane plane = SidePlane(e);
            op.SetTargetPlane(e, plane);
            op.Continuity[e] = 1;
            op.FlipCrossDirection[e] = flip;
            ASSERT_TRUE(op.Align());
            const KAM_ObjectArray<KAM_Point3d> row0 = Row(*op.ResultSurface(), e, 0),
                                               row1 = Row(*op.ResultSurface(), e, 1);
            for (int i = 0; i < row0.GetCount(); ++i) {
                const KAM_Point3d d = row1[i] - row0[i];
                EXPECT_LT(CrossProduct3d(d, plane.zAxis).Length(), 1e-12);
                // The plane's normal points away from the surface.
                EXPECT_EQ(DotProduct3d(d, plane.zAxis) < 0, !flip);
                EXPECT_LT(std::fabs(plane.DistanceTo(row0[i])), 1e-12);
            }
        }
}

// Target rows taken over without a fit, weights varying along the edge: with the target's knots
// and weights adopted the boundary row is the target's own side row (to rounding), also when it runs
// against the edge. Row 1 is built on the target's rows: with no slide along the edge kept (end
// continuity 1) the tangent planes agree to the measurement's accuracy; with the slide kept its
// part along the edge, which has no exact form on these rows, is fitted and they agree to 2e-5.
TEST(SurfaceAlignOperator, TargetRowsAreTransferredExactly) {
    for (bool slide : {false, true})
        for (bool against : {false, true})
            for (int edge = 0; edge < 4; ++edge) {
                SCOPED_TRACE(testing::Message()
                             << (slide ? "slide" : "no slide") << (against ? " against" : "") << " edge " << edge);
                const Disturbance disturbance;
                int x0, y0;
                NeighbourCorner(edge, x0, y0);
                Aligned a;
                a.neighbour = GraphPatch(x0, y0, nullptr, edge % 2);
                if (against) {
                    ASSERT_TRUE(a.neighbour->Reverse(edge % 2));
                }
                KAM_SurfaceAlignOperator op;
                op.Surface = KAM_Surface_ptr(GraphPatch(0, 0, &disturbance, edge % 2));
                op.Continuity[edge] = 1;
                op.TransferOrder[edge] = 4;
                op.Adapt[edge] = true;
                op.EndContinuity[edge][0] = op.EndContinuity[edge][1] = slide ? 0 : 1;
                op.TargetStrips[edge] = SideStrip(a.neighbour, edge);
                ASSERT_TRUE(op.Align());
                a.result = op.ResultSurface();
                ASSERT_TRUE(a.result);
                const KAM_ObjectArray<KAM_Point3d> row = Row(*a.result, edge, 0);
                const KAM_ObjectArray<KAM_Point3d> side = Row(*a.neighbour, OppositeSide(edge), 0);
                ASSERT_EQ(row.GetCount(), side.GetCount());
                const int m = row.GetCount();
                for (int i = 0; i < m; ++i) EXPECT_LE(Dist(row[i], side[against ? m - 1 - i : i]), 1e-15);
                Tolerances tol;
                tol.angle = slide ? 2e-5 : 1e-7;
                ExpectContinuity(MeasureEdge(*a.result, edge, a, Target::kStrip), 1, Target::kStrip, tol);
            }
}

// The neighbour's jet on its side at the parameter that corresponds to t on the edge: the same
// fraction of the two domains along, from the other end when the neighbour runs against the edge.
Jet CorrespondingJet(const KAM_Surface& s, int edge, const KAM_NurbsSurface& n, bool against, double t) {
    const KAM_Interval d = s.Domain(edge % 2), dn = n.Domain(edge % 2);
    const double x = d.NormalizedParameterAt(t);
    return EdgeJet(n, OppositeSide(edge), dn.ParameterAt(against ? 1 - x : x));
}

// Worst defects of an exact transfer over the stations, each relative to the size of the aligned
// surface's m-th cross derivative: the contact residual of order m on the neighbour, and the part
// along the edge of the neighbour's parameter derivative of order m (none is asked for). sense is
// the largest cosine between the two sides' inward cross derivatives (negative: they continue
// each other).
struct ExactDefects {
    double gap = 0, residual[5] = {0, 0, 0, 0, 0}, along[5] = {0, 0, 0, 0, 0}, sense = -1;
};
ExactDefects MeasureExact(const KAM_Surface& s, int edge, const KAM_NurbsSurface& n, bool against, int order) {
    ExactDefects worst;
    const KAM_Interval d = s.Domain(edge % 2);
    for (int k = 0; k < kStations; ++k) {
        const double t = d.ParameterAt((k + 0.5) / kStations);
        const Jet own = EdgeJet(s, edge, t);
        const Jet other = CorrespondingJet(s, edge, n, against, t);
        worst.gap = std::max(worst.gap, Dist(own.D[0][0], other.D[0][0]));
        KAM_Point3d c[5];
        for (int m = 0; m <= 4; ++m) c[m] = own.D[0][m];
        double residual[5] = {0, 0, 0, 0, 0};
        KAM_Point2d a[5];
        ContactResiduals(other, c, order, residual, a);
        for (int m = 1; m <= order; ++m) {
            const double size = c[m].Length() + std::pow(c[1].Length(), m);
            worst.residual[m] = std::max(worst.residual[m], residual[m] / size);
            worst.along[m] = std::max(worst.along[m], std::fabs(a[m].x) * other.D[1][0].Length() / size);
        }
        const double cosine = DotProduct3d(c[1], other.D[0][1]) / (c[1].Length() * other.D[0][1].Length());
        worst.sense = std::max(worst.sense, cosine);
    }
    return worst;
}

// One edge aligned in derivative mode without slide along it onto a neighbour that shares its
// knots along: the neighbour's knots across may differ (a scaled domain, an extra knot at a
// fraction of the first span next to the side), and both may be rational with weights that the
// surface shares (varying along the edge, adopted; varying across).
enum class Across { kSame, kScaled, kExtraKnot, kWeightsAlong, kWeightsAcross };
const char* AcrossName(Across a) {
    const char* names[] = {"same knots", "scaled across", "extra knot across", "weights along", "weights across"};
    return names[int(a)];
}
struct ExactCase {
    int edge = 0, order = 2, degree = kDegree, spans = kSpans;
    bool against = false;
    Across across = Across::kSame;
    double knotFraction = 0.37, scale = 2.5;
    int endContinuity = 4;  // 4: no slide along the edge; 0: the slide is kept
    Disturbance disturbance;
};

void AlignExact(const ExactCase& c, ExactDefects& defects) {
    const int cross = 1 - c.edge % 2;
    int weights = -1;
    if (c.across == Across::kWeightsAlong) weights = c.edge % 2;
    if (c.across == Across::kWeightsAcross) weights = cross;
    KAM_NurbsSurface_ptr input = GraphPatch(0, 0, &c.disturbance, weights, c.degree, c.spans);
    int x0, y0;
    NeighbourCorner(c.edge, x0, y0);
    KAM_NurbsSurface_ptr n = GraphPatch(x0, y0, nullptr, weights, c.degree, c.spans);
    const KAM_Interval d = n->Domain(cross);
    if (c.across == Across::kScaled) {
        ASSERT_TRUE(n->SetDomain(cross, KAM_Interval(c.scale * d.t0, c.scale * d.t1)));
    }
    if (c.across == Across::kExtraKnot) {
        const bool atMax = OppositeSide(c.edge) == 1 || OppositeSide(c.edge) == 2;
        double knot = atMax ? d.t1 - c.knotFraction : d.t0 + c.knotFraction;  // spans of length 1
        ASSERT_TRUE(n->InsertKnotAt(cross, knot, 0.0));
    }
    if (c.against) {
        ASSERT_TRUE(n->Reverse(c.edge % 2));
    }
    KAM_SurfaceAlignOperator op;
    op.Surface = KAM_Surface_ptr(input);
    op.Continuity[c.edge] = c.order;
    op.TransferOrder[c.edge] = 4;
    op.EndContinuity[c.edge][0] = op.EndContinuity[c.edge][1] = c.endContinuity;
    op.Adapt[c.edge] = c.across == Across::kWeightsAlong;
    // Fairing of the row fits: a fitted row would leave the target, a transferred one does not.
    op.SmoothingWeights[c.edge] = 0.05;
    op.TargetStrips[c.edge] = SideStrip(n, c.edge);
    ASSERT_TRUE(op.Align());
    const KAM_Surface_ptr result = op.ResultSurface();
    ASSERT_TRUE(result);
    defects = MeasureExact(*result, c.edge, *n, c.against, c.order);
}

void ExpectExact(const ExactDefects& m, int order, bool slide = false) {
    EXPECT_LT(m.gap, 1e-12);
    for (int k = 1; k <= order; ++k) {
        EXPECT_LT(m.residual[k], 1e-9) << "order " << k;
        if (!slide) {
            EXPECT_LT(m.along[k], 1e-9) << "order " << k;
        }
    }
    EXPECT_LT(m.sense, -0.5);
}

// Rows 2 to 4 built on the target's own rows: the aligned surface's cross derivatives up to order
// k are those of a curve on the neighbour to rounding (1e-9 relative; a fit of the rows reaches
// some 1e-2 here), with the same sense. The extra knot across makes the ratio of the end spans
// of the two sides enter the rows.
TEST(SurfaceAlignOperator, HigherTargetRowsAreTransferredExactly) {
    const Across all[] = {Across::kSame, Across::kScaled, Across::kExtraKnot, Across::kWeightsAlong,
                          Across::kWeightsAcross};
    for (Across across : all)
        for (bool against : {false, true})
            for (int edge = 0; edge < 4; ++edge)
                for (int order = 2; order <= 4; ++order) {
                    SCOPED_TRACE(testing::Message() << AcrossName(across) << (against ? " against" : "") << " edge "
                                                    << edge << " order " << order);
                    ExactCase c;
                    c.edge = edge;
                    c.order = order;
                    c.against = against;
                    c.across = across;
                    ExactDefects m;
                    AlignExact(c, m);
                    ExpectExact(m, order);
                }
}

// With the slide along the edge kept, on one polynomial span along (the class-A patch), the part
// along the edge of the curve on the target is a polynomial of the edge's degree too: the rows
// are still transferred exactly, the cross curves sliding along the neighbour.
TEST(SurfaceAlignOperator, HigherTargetRowsWithSlideOnOneSpanAreExact) {
    for (Across across : {Across::kSame, Across::kExtraKnot, Across::kWeightsAcross})
        for (bool against : {false, true})
            for (int edge = 0; edge < 4; ++edge)
                for (int order = 2; order <= 4; ++order) {
                    SCOPED_TRACE(testing::Message() << AcrossName(across) << (against ? " against" : "") << " edge "
                                                    << edge << " order " << order);
                    ExactCase c;
                    c.edge = edge;
                    c.order = order;
                    c.against = against;
                    c.across = across;
                    c.spans = 1;
                    c.endContinuity = 0;
                    ExactDefects m;
                    AlignExact(c, m);
                    ExpectExact(m, order, true);
                    // The slide is there to be kept.
                    EXPECT_GT(m.along[1], 1e-4);
                }
}

// Seeded random cases of the exact transfer: disturbances of every size in range, degrees 4 to 6,
// one to three spans, extra knots from near the side to near the first span's end, scaled domains,
// the slide along the edge kept on single spans.
TEST(SurfaceAlignOperator, RandomHigherTransfersAreExact) {
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 200; ++n) {
        ExactCase c;
        c.disturbance.z = 0.002 + 0.03 * unit(rng);
        c.disturbance.xy = 0.01 * unit(rng);
        c.disturbance.fx = 0.5 + 1.5 * unit(rng);
        c.disturbance.fy = 0.5 + 1.5 * unit(rng);
        c.disturbance.phase = 6.28 * unit(rng);
        c.edge = int(4 * unit(rng)) % 4;
        c.order = 2 + int(3 * unit(rng)) % 3;
        c.degree = 4 + int(3 * unit(rng)) % 3;
        c.spans = 1 + int(3 * unit(rng)) % 3;
        c.against = unit(rng) < 0.5;
        c.across = Across(int(5 * unit(rng)) % 5);
        c.knotFraction = 0.02 + 0.96 * unit(rng);
        c.scale = 0.2 + 4.0 * unit(rng);
        // The slide along the edge has an exact form on one polynomial span only.
        const bool slide = c.spans == 1 && c.across != Across::kWeightsAlong && unit(rng) < 0.5;
        c.endContinuity = slide ? 0 : 4;
        SCOPED_TRACE(testing::Message() << "case " << n << " " << AcrossName(c.across) << (c.against ? " against" : "")
                                        << " edge " << c.edge << " order " << c.order << " degree " << c.degree
                                        << " spans " << c.spans << (slide ? " slide" : ""));
        ExactDefects m;
        AlignExact(c, m);
        ExpectExact(m, c.order, slide);
    }
}

// Indices of control point i of row d of edge e of a surface's net.
void EdgeRowIndex(const KAM_NurbsSurface& s, int e, int d, int i, int& iu, int& jv) {
    const int r = (e == 1 || e == 2) ? s.Count(1 - e % 2) - 1 - d : d;
    iu = e % 2 == 0 ? i : r;
    jv = e % 2 == 0 ? r : i;
}

// Targets without an exact form of the rows are left to the fit. Knots along the edge that are not
// the surface's (one more knot on the neighbour, its geometry unchanged): the edge meets its
// neighbour to the fitted bounds. Rows inside the edge weighted along it unlike its boundary row
// (a polynomial boundary row, weights varying along the edge inside): the ratio of the weights
// across varies along the edge, so that rows built per control point would miss the target's
// tangent planes by some 2e-2 rad; fitted they meet them to some 7e-4.
TEST(SurfaceAlignOperator, TargetsWithoutExactRowsAreFitted) {
    for (bool otherKnots : {true, false})
        for (bool against : {false, true})
            for (int edge = 0; edge < 4; ++edge)
                for (int order = otherKnots ? 2 : 1; order <= (otherKnots ? 4 : 1); ++order) {
                    SCOPED_TRACE(testing::Message()
                                 << (otherKnots ? "other knots" : "other weights") << (against ? " against" : "")
                                 << " edge " << edge << " order " << order);
                    Case c;
                    Aligned a;
                    a.input = GraphPatch(0, 0, &c.disturbance, otherKnots ? -1 : edge % 2);
                    int x0, y0;
                    NeighbourCorner(edge, x0, y0);
                    a.neighbour = GraphPatch(x0, y0, nullptr);
                    if (otherKnots) {
                        double knot = a.neighbour->Domain(edge % 2).ParameterAt(0.45);
                        ASSERT_TRUE(a.neighbour->InsertKnotAt(edge % 2, knot, 0.0));
                    } else {
                        for (int i = 0; i < a.input->Count(edge % 2); ++i) {
                            int iu, jv;
                            EdgeRowIndex(*a.input, edge, 0, i, iu, jv);
                            ASSERT_TRUE(a.input->SetWeight(iu, jv, 1.0));
                        }
                    }
                    if (against) {
                        ASSERT_TRUE(a.neighbour->Reverse(edge % 2));
                    }
                    KAM_SurfaceAlignOperator op;
                    op.Surface = KAM_Surface_ptr(a.input);
                    op.Continuity[edge] = order;
                    op.TransferOrder[edge] = 4;
                    op.EndContinuity[edge][0] = op.EndContinuity[edge][1] = 4;
                    op.TargetStrips[edge] = SideStrip(a.neighbour, edge);
                    ASSERT_TRUE(op.Align());
                    a.result = op.ResultSurface();
                    ASSERT_TRUE(a.result);
                    Tolerances tol;
                    if (!otherKnots) tol.angle = 2e-3;
                    ExpectContinuity(MeasureEdge(*a.result, edge, a, Target::kStrip), order, Target::kStrip, tol);
                }
}

// Distance from p to a curve, by a scan and a golden search.
double DistanceToCurve(const KAM_Curve3d& curve, const KAM_Point3d& p) {
    const KAM_Interval d = curve.Domain();
    constexpr int kScan = 200;
    double best = 1e300, bestT = d.t0;
    for (int i = 0; i <= kScan; ++i) {
        const double t = d.ParameterAt(double(i) / kScan);
        const double dist = Dist(curve.PointAt(t, 0), p);
        if (dist < best) best = dist, bestT = t;
    }
    const double h = d.Length() / kScan;
    double t = bestT;
    query_test::GoldenMinimum([&](double x) { return Dist(curve.PointAt(x, 0), p); }, std::max(d.Min(), bestT - h),
                              std::min(d.Max(), bestT + h), t);
    return Dist(curve.PointAt(t, 0), p);
}

// A target that follows no iso line of its surface has no NURBS form: an adapted edge takes knots
// refined by fitting the target on the merged knots until the fit meets the tolerance, so that the
// edge then meets the target as closely. Without Adapt, or with a tolerance that the merged knots
// already meet, the edge keeps its three spans and meets the target to what they carry (6e-7);
// asked for more without Adapt, the edge gets spans where it misses, and answers false when they run
// out before it meets the target.
TEST(SurfaceAlignOperator, TargetOffIsoLinesRefinesTheEdgeKnots) {
    struct Row {
        bool adapt;
        double tolerance, gap;
        bool refined, ok;
    };
    // Kept knots that carry the target to 6e-7 only: within 1e-5, but not within 1e-9 (refined then,
    // or false).
    const Row rows[] = {{false, 1e-5, 1e-6, false, true},
                        {false, 1e-9, 2e-9, true, false},
                        {true, 1e-3, 1e-6, false, true},
                        {true, 1e-7, 1e-7, true, true},
                        {true, 1e-9, 2e-9, true, true}};
    for (const Row& row : rows)
        for (int edge : {0, 3}) {
            SCOPED_TRACE(testing::Message()
                         << (row.adapt ? "adapt" : "keep") << " tolerance " << row.tolerance << " edge " << edge);
            const KAM_NurbsSurface_ptr neighbour = NeighbourPatch(edge, false);
            // Across the neighbour's side: from its first corner, bowing into it, to its last.
            const int along = edge % 2, side = OppositeSide(edge);
            const KAM_Interval d = neighbour->Domain(along), cross = neighbour->Domain(1 - along);
            const double at = side == 1 || side == 2 ? cross.t1 : cross.t0;
            const double into = side == 1 || side == 2 ? -0.15 : 0.15;
            KAM_NurbsCurve2d_ptr path = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(Knots(3, ClampedKnots(3, 1))));
            for (int i = 0; i < 4; ++i) {
                const double a = d.ParameterAt(i / 3.0), b = at + (i == 1 || i == 2 ? into : 0.0);
                ASSERT_TRUE(path->SetCV(i, along == 0 ? KAM_Point2d(a, b) : KAM_Point2d(b, a)));
            }
            const KAM_CurveOnSurface_ptr onSurface = KAM_CurveOnSurface_ptr::Adopt(
                new KAM_CurveOnSurface(KAM_Curve2d_ptr(path), KAM_Surface_ptr(neighbour), false, false));
            const KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(onSurface));
            ASSERT_FALSE(strip->HasNurbsForm());
            const Disturbance disturbance;
            const KAM_NurbsSurface_ptr input = GraphPatch(0, 0, &disturbance);
            KAM_SurfaceAlignOperator op;
            op.Surface = KAM_Surface_ptr(input);
            op.Continuity[edge] = 0;
            op.Adapt[edge] = row.adapt;
            op.Tolerance = row.tolerance;
            op.TargetStrips[edge] = strip;
            const bool ok = op.Align();
            if (row.ok) {
                ASSERT_TRUE(ok);
            }
            if (!ok) continue;
            const KAM_NurbsSurface* result = KAM_KindCast<KAM_NurbsSurface>(op.ResultSurface());
            ASSERT_TRUE(result);
            double gap = 0.0;
            const KAM_Interval e = result->Domain(along);
            for (int k = 0; k < kStations; ++k) {
                const KAM_Point3d p = EdgePoint(*result, edge, e.ParameterAt((k + 0.5) / kStations));
                gap = std::max(gap, DistanceToCurve(*strip, p));
            }
            EXPECT_LT(gap, row.gap);
            EXPECT_EQ(result->Count(along) > input->Count(along), row.refined);
        }
}

// A target that turns at a corner, the edge aligned to the leg after it (end positions on the
// corner and the leg's end): the leg before the corner is recorded there as the target's cross
// data and the target is cut to the leg, so that with the start held to the target's cross
// direction (end continuity 1) the surface leaves the corner as that record says; without, the
// plane's own tangent plane holds. The caller's strip keeps its domain and gets no records.
TEST(SurfaceAlignOperator, CornerOfTheTargetGivesTheCrossDirectionThere) {
    // The plane z = 0 over [-2, 2]^2, and on it the path (1, -0.5) -> (0, 0) -> (0, 1).
    const std::vector<double> unit = ClampedKnots(1, 1);
    const KAM_NurbsSurface_ptr plane =
        MakeSurface(1, 1, unit, unit, [](int i, int j) { return KAM_Point3d(-2.0 + 4.0 * i, -2.0 + 4.0 * j, 0.0); });
    auto uv = [](double x, double y) { return KAM_Point2d((x + 2.0) / 4.0, (y + 2.0) / 4.0); };
    KAM_NurbsCurve2d_ptr path = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(Knots(1, {0.0, 1.0, 2.0})));
    ASSERT_TRUE(path->SetCV(0, uv(1.0, -0.5)));
    ASSERT_TRUE(path->SetCV(1, uv(0.0, 0.0)));
    ASSERT_TRUE(path->SetCV(2, uv(0.0, 1.0)));
    const KAM_CurveOnSurface_ptr onPlane = KAM_CurveOnSurface_ptr::Adopt(
        new KAM_CurveOnSurface(KAM_Curve2d_ptr(path), KAM_Surface_ptr(plane), false, false));
    const KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(onPlane));
    const KAM_Interval before = strip->Domain();
    // The cross direction at the corner of the leg after it: the leg before it recorded there,
    // the strip cut to the leg.
    KAM_Strip_ptr cut(strip->Duplicate());
    ASSERT_TRUE(cut);
    cut->AddCrossDerivatives(cut->DerivativesAt(1.0, cut->Order(), -1), 1.0);
    ASSERT_TRUE(cut->Trim(KAM_Interval(1.0, 2.0), KAM_PARAMETER_TOLERANCE));
    const KAM_Point3d recorded = cut->SurfaceDerivatives(1.0, 1, 1).su;
    ASSERT_GT(AngleBetween3d(recorded, strip->SurfaceDerivatives(1.0, 1, 1).su), 0.1);
    // A bicubic over the unit square, lifted off the plane; edge 3 lies on the leg x = 0.
    const std::vector<double> cubic = ClampedKnots(3, 1);
    const KAM_NurbsSurface_ptr input = MakeSurface(3, 3, cubic, cubic, [](int i, int j) {
        return KAM_Point3d(i / 3.0, j / 3.0, 0.05 * std::sin(i + 2.0 * j + 0.5));
    });
    for (int startContinuity : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "start continuity " << startContinuity);
        KAM_SurfaceAlignOperator op;
        op.Surface = KAM_Surface_ptr(input);
        op.Continuity[3] = 1;
        op.EndContinuity[3][0] = startContinuity;
        op.UseEndPositions[3] = true;
        op.EndPositions[3][0] = KAM_Point3d(0, 0, 0);
        op.EndPositions[3][1] = KAM_Point3d(0, 1, 0);
        op.TargetStrips[3] = strip;
        ASSERT_TRUE(op.Align());
        const KAM_Surface_ptr result = op.ResultSurface();
        ASSERT_TRUE(result);
        const KAM_SurfaceDerivatives corner = result->DerivativesAt(0.0, 0.0, 1, 1, 1);
        EXPECT_LT(Dist(corner.point, KAM_Point3d(0, 0, 0)), 1e-12);
        // Held to the target's cross direction, or moved into the plane's own tangent plane.
        const double angle = AngleBetween3d(corner.su, startContinuity ? recorded : KAM_Point3d(1, 0, 0));
        EXPECT_LT(std::min(angle, KAM_PI - angle), 1e-9);
    }
    EXPECT_EQ(strip->SampleCount(), 0);
    EXPECT_EQ(strip->Domain(), before);
}

bool SameNet(const KAM_NurbsSurface& a, const KAM_NurbsSurface& b) { return a.IsEqual(b, 0.0); }

// Align works on a copy; a target strip of lower order than asked lowers the edge's order.
TEST(SurfaceAlignOperator, KeepsItsInputAndCapsTheOrderByTheStrip) {
    const Disturbance disturbance;
    KAM_NurbsSurface_ptr input = GraphPatch(0, 0, &disturbance);
    const KAM_NurbsSurface_ptr before = Copy(*input);
    KAM_NurbsSurface_ptr neighbour = NeighbourPatch(0, false);
    KAM_Curve3d_ptr boundary;
    ASSERT_TRUE(neighbour->BoundaryCurve(2, boundary));
    KAM_SurfaceAlignOperator op;
    op.Surface = KAM_Surface_ptr(input);
    op.TargetStrips[0] = KAM_Strip_ptr::Adopt(new KAM_CurveStrip(boundary));
    op.Continuity[0] = 2;
    ASSERT_TRUE(op.Align());
    EXPECT_TRUE(SameNet(*input, *before));
    EXPECT_EQ(op.TargetStrips[0]->ActiveOrder(), 0);
    const KAM_Surface_ptr result = op.ResultSurface();
    ASSERT_TRUE(result);
    EXPECT_NE(result.RawObject(), input.RawObject());
    Aligned a;
    a.neighbour = neighbour;
    const Continuity m = MeasureEdge(*result, 0, a, Target::kStrip);
    EXPECT_LT(m.gap, 1e-6);
    // Only the boundary row moved.
    for (int k = 1; k < 3; ++k) {
        const KAM_ObjectArray<KAM_Point3d> was = Row(*before, 0, k), now = Row(*result, 0, k);
        for (int i = 0; i < was.GetCount(); ++i) EXPECT_EQ(was[i], now[i]);
    }
}

// A surface of three control rows across with both opposite edges at order 1 has no room for the
// tangent rows: the alignment answers false. At order 0 it keeps its middle row.
TEST(SurfaceAlignOperator, OppositeEdgesShareTooFewRows) {
    const std::vector<double> ku = ClampedKnots(3, 2), kv = ClampedKnots(2, 1);
    KAM_NurbsSurface_ptr input = MakeSurface(3, 2, ku, kv, [](int i, int j) {
        return KAM_Point3d(0.4 * i, 0.5 * j + 0.05 * std::sin(i + 0.3), 0.1 * std::cos(1.3 * i + j));
    });
    const KAM_NurbsSurface_ptr before = Copy(*input);
    KAM_SurfaceAlignOperator op;
    op.Surface = KAM_Surface_ptr(input);
    KAM_Plane low, high;
    ASSERT_TRUE(low.CreateFromNormal(KAM_Point3d(0, 0, 0), KAM_Point3d(0, -1, 0)));
    ASSERT_TRUE(high.CreateFromNormal(KAM_Point3d(0, 1, 0), KAM_Point3d(0, 1, 0)));
    op.SetTargetPlane(0, low);
    op.SetTargetPlane(2, high);
    op.Continuity[0] = op.Continuity[2] = 1;
    // Without room for the tangent rows the planes are met in position only: no alignment at order 1.
    EXPECT_FALSE(op.Align());
    EXPECT_FALSE(op.ResultSurface());
    op.Continuity[0] = op.Continuity[2] = 0;
    ASSERT_TRUE(op.Align());
    const KAM_ObjectArray<KAM_Point3d> middle = Row(*op.ResultSurface(), 0, 1), was = Row(*before, 0, 1);
    for (int i = 0; i < middle.GetCount(); ++i) EXPECT_EQ(middle[i], was[i]);
    const KAM_ObjectArray<KAM_Point3d> first = Row(*op.ResultSurface(), 0, 0), last = Row(*op.ResultSurface(), 2, 0);
    for (int i = 0; i < first.GetCount(); ++i) {
        EXPECT_LT(std::fabs(low.DistanceTo(first[i])), 1e-12);
        EXPECT_LT(std::fabs(high.DistanceTo(last[i])), 1e-12);
    }
}

// A cylinder-like surface periodic in v: 6 distinct columns around, 4 rows along u.
KAM_NurbsSurface_ptr PeriodicInV(bool periodicU) {
    const KAM_KnotVector kv(3, List({0, 1, 2, 3, 4, 5, 6}), true);
    const KAM_KnotVector ku =
        periodicU ? KAM_KnotVector(3, List({0, 1, 2, 3, 4, 5, 6}), true) : KAM_KnotVector(3, List({0, 1}), false);
    KAM_Matrix<KAM_Point3d> net(ku.Count(), kv.Count());
    const int around = kv.Count() - 3, aroundU = ku.Count() - 3;
    for (int i = 0; i < ku.Count(); ++i)
        for (int j = 0; j < kv.Count(); ++j) {
            const double a = 2 * KAM_PI * (j % around) / around;
            if (periodicU) {
                const double b = 2 * KAM_PI * (i % aroundU) / aroundU;
                net(i, j) = KAM_Point3d((2 + std::cos(a)) * std::cos(b), (2 + std::cos(a)) * std::sin(b), std::sin(a));
            } else {
                net(i, j) = KAM_Point3d(std::cos(a), std::sin(a), 0.5 * i + 0.05 * std::sin(i + a));
            }
        }
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(ku, kv, &net, nullptr));
    EXPECT_TRUE(s->IsValid());
    return s;
}

TEST(SurfaceAlignOperator, EdgeOnASeamStaysFree) {
    KAM_NurbsSurface_ptr input = PeriodicInV(false);
    ASSERT_TRUE(input->IsClosed(1, KAM_ZERO_TOLERANCE));
    KAM_SurfaceAlignOperator op;
    op.Surface = KAM_Surface_ptr(input);
    KAM_Plane plane;
    ASSERT_TRUE(plane.CreateFromNormal(KAM_Point3d(0, 0, -0.2), KAM_Point3d(0, 0, -1)));
    op.SetTargetPlane(0, plane);
    op.SetTargetPlane(3, plane);
    op.Continuity[0] = 2;
    op.Continuity[3] = 0;
    ASSERT_TRUE(op.Align());
    const KAM_NurbsSurface* result = KAM_KindCast<KAM_NurbsSurface>(op.ResultSurface());
    ASSERT_TRUE(result);
    // Edge 0 lies on the seam of v: the surface stays closed there; edge 3 (u-min) is on the plane.
    EXPECT_TRUE(result->IsClosed(1, KAM_ZERO_TOLERANCE));
    const KAM_ObjectArray<KAM_Point3d> boundary = Row(*result, 3, 0);
    for (int i = 0; i < boundary.GetCount(); ++i) EXPECT_LT(std::fabs(plane.DistanceTo(boundary[i])), 1e-12);
}

// Bad input: false, no result, the input as it was.
TEST(SurfaceAlignOperator, BadInputFailsAndChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct BadCase {
        const char* name;
        std::function<void(KAM_SurfaceAlignOperator&)> set;
    };
    const BadCase cases[] = {
        {"no surface", [](KAM_SurfaceAlignOperator& op) { op.Surface = KAM_Surface_ptr(); }},
        {"not a NURBS surface",
         [](KAM_SurfaceAlignOperator& op) { op.Surface = KAM_Surface_ptr::Adopt(new KAM_SumSurface()); }},
        {"continuity above 4", [](KAM_SurfaceAlignOperator& op) { op.Continuity[0] = 5; }},
        {"continuity below -1", [](KAM_SurfaceAlignOperator& op) { op.Continuity[1] = -2; }},
        {"blend factor NaN", [nan](KAM_SurfaceAlignOperator& op) { op.BlendFactor = nan; }},
        {"plane with a NaN normal",
         [nan](KAM_SurfaceAlignOperator& op) {
             KAM_Plane plane = SidePlane(0);
             plane.zAxis.x = nan;
             op.SetTargetPlane(0, plane);
         }},
        // Neither direction is clamped at both ends, so the change cannot be spread: a failed step.
        {"blend factor on a surface unclamped both ways",
         [](KAM_SurfaceAlignOperator& op) {
             const std::vector<double> k = {0, 1, 2, 3, 4, 5, 6, 7};
             op.Surface = KAM_Surface_ptr(MakeSurface(
                 3, 3, k, k, [](int i, int j) { return KAM_Point3d(0.2 * i, 0.2 * j, 0.05 * std::sin(i + 0.5 * j)); }));
             op.TargetStrips[0] = KAM_Strip_ptr();
             op.SetTargetPlane(0, SidePlane(0));
             op.BlendFactor = 0.5;
         }},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Disturbance disturbance;
        KAM_SurfaceAlignOperator op;
        op.Surface = KAM_Surface_ptr(GraphPatch(0, 0, &disturbance));
        KAM_NurbsSurface_ptr neighbour = NeighbourPatch(0, false);
        op.TargetStrips[0] = SideStrip(neighbour, 0);
        op.Continuity[0] = 1;
        c.set(op);
        const KAM_NurbsSurface* input = KAM_KindCast<KAM_NurbsSurface>(op.Surface);
        const KAM_NurbsSurface_ptr before = input ? Copy(*input) : KAM_NurbsSurface_ptr();
        EXPECT_FALSE(op.Align());
        EXPECT_FALSE(op.ResultSurface());
        if (input) {
            EXPECT_TRUE(SameNet(*input, *before));
        }
    }
}

// With a blend factor the change spreads into the interior; an edge with a continuity but no
// target keeps its form, and the aligned edge still meets its neighbour. Without one the rows
// beyond the aligned ones stay exactly.
TEST(SurfaceAlignOperator, BlendFactorSpreadsTheChangeAndPinsFreeEdges) {
    for (double blend : {0.0, 0.5})
        for (int order = 0; order <= 2; ++order) {
            SCOPED_TRACE(testing::Message() << "blend " << blend << " order " << order);
            Disturbance disturbance;
            disturbance.z = 0.005;
            disturbance.xy = 0.002;
            KAM_NurbsSurface_ptr input = GraphPatch(0, 0, &disturbance, -1, kDegree, 4);
            const KAM_NurbsSurface_ptr before = Copy(*input);
            Aligned a;
            a.neighbour = NeighbourPatch(0, false, kDegree, 4);
            KAM_SurfaceAlignOperator op;
            op.Surface = KAM_Surface_ptr(input);
            op.TargetStrips[0] = SideStrip(a.neighbour, 0);
            op.Continuity[0] = order;
            op.Continuity[2] = 0;  // no target: pinned when the change spreads
            op.BlendFactor = blend;
            ASSERT_TRUE(op.Align());
            const KAM_Surface_ptr result = op.ResultSurface();
            ExpectContinuity(MeasureEdge(*result, 0, a, Target::kStrip), order, Target::kStrip, Tolerances());
            const KAM_Interval du = before->Domain(0), dv = before->Domain(1);
            double pinned = 0;
            for (int k = 0; k <= 20; ++k) {
                const double u = du.ParameterAt(k / 20.0);
                pinned = std::max(pinned, Dist(result->PointAt(u, dv.t1, 0, 0), before->PointAt(u, dv.t1, 0, 0)));
            }
            EXPECT_LT(pinned, 1e-9);
            const KAM_ObjectArray<KAM_Point3d> inner = Row(*result, 0, order + 1), was = Row(*before, 0, order + 1);
            double innerMove = 0;
            for (int i = 0; i < inner.GetCount(); ++i) innerMove = std::max(innerMove, Dist(inner[i], was[i]));
            if (blend == 0.0) {
                EXPECT_EQ(innerMove, 0.0);
            } else {
                EXPECT_GT(innerMove, 1e-4);
            }
        }
}

// Five control rows across and both opposite edges at order 2: 3 + 3 rows do not fit, so only
// tangency is in reach and the alignment answers false, unless the degree across may rise.
TEST(SurfaceAlignOperator, AdaptDegreeMakesRoomForOppositeEdges) {
    for (bool adapt : {false, true}) {
        SCOPED_TRACE(adapt ? "adapting" : "fixed");
        Disturbance disturbance;
        disturbance.z = 0.005;
        disturbance.xy = 0.0;
        KAM_NurbsSurface_ptr input = GraphPatch(0, 0, &disturbance, -1, 4, 1);
        ASSERT_EQ(input->Count(1), 5);
        KAM_SurfaceAlignOperator op;
        op.Surface = KAM_Surface_ptr(input);
        op.AdaptDegree[1] = adapt;
        KAM_NurbsSurface_ptr neighbours[4];
        for (int e : {0, 2}) {
            neighbours[e] = NeighbourPatch(e, false, 4, 1);
            op.TargetStrips[e] = SideStrip(neighbours[e], e);
            op.Continuity[e] = 2;
        }
        // Fixed, only tangency is in reach: that is no alignment at order 2.
        ASSERT_EQ(op.Align(), adapt);
        if (!adapt) continue;
        const KAM_NurbsSurface* result = KAM_KindCast<KAM_NurbsSurface>(op.ResultSurface());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->Degree(1) > 4, adapt);
        for (int e : {0, 2}) {
            Aligned a;
            a.neighbour = neighbours[e];
            const Continuity m = MeasureEdge(*result, e, a, Target::kStrip);
            EXPECT_LT(m.normalAngle, 1e-4);
            EXPECT_EQ(m.curvature < 1e-3, adapt);
        }
    }
}

// A constrained side whose knots are not clamped is clamped first (the shape kept), then aligned.
TEST(SurfaceAlignOperator, UnclampedSideIsClampedAndAligned) {
    const std::vector<double> k = {0, 1, 2, 3, 4, 5, 6, 7};
    KAM_NurbsSurface_ptr input = MakeSurface(
        3, 3, k, k, [](int i, int j) { return KAM_Point3d(0.2 * i, 0.2 * j - 0.3, 0.05 * std::sin(i + 0.5 * j)); });
    ASSERT_FALSE(input->IsClamped(1, 0));
    const KAM_NurbsSurface_ptr before = Copy(*input);
    KAM_SurfaceAlignOperator op;
    op.Surface = KAM_Surface_ptr(input);
    Aligned a;
    a.plane = SidePlane(0);
    op.SetTargetPlane(0, a.plane);
    op.Continuity[0] = 2;
    ASSERT_TRUE(op.Align());
    EXPECT_TRUE(SameNet(*input, *before));
    const KAM_NurbsSurface* result = KAM_KindCast<KAM_NurbsSurface>(op.ResultSurface());
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->IsClamped(1, 0));
    EXPECT_FALSE(result->IsClamped(1, 1));
    const Continuity m = MeasureEdge(*result, 0, a, Target::kPlane);
    EXPECT_LT(m.gap, 1e-12);
    EXPECT_LT(m.normalAngle, 1e-9);
    // Away from the constrained side the surface keeps its shape.
    const KAM_Interval du = result->Domain(0), dv = result->Domain(1);
    EXPECT_LT(Dist(result->PointAt(du.Mid(), dv.t1, 0, 0), before->PointAt(du.Mid(), dv.t1, 0, 0)), 1e-12);
}

// A tube closed around v, cut across u: the upper half, disturbed, is aligned along its closed edge
// to the lower half, the rows fitted around the seam.
TEST(SurfaceAlignOperator, ClosedEdgeMeetsItsNeighbourAroundTheSeam) {
    // Enough spans around for the fits of the turning cross directions (interpolation error ~h^5).
    std::vector<double> breaks;
    for (int i = 0; i <= 32; ++i) breaks.push_back(i);
    const KAM_KnotVector kv(4, List(breaks), true);
    const KAM_KnotVector ku(4, List({0, 1, 2, 3, 4, 5, 6}), false);
    const int around = kv.Count() - 4;
    KAM_Array<double> gu;
    ASSERT_TRUE(ku.GetGrevilleAbscissae(gu));
    KAM_Matrix<KAM_Point3d> net(ku.Count(), kv.Count());
    for (int i = 0; i < ku.Count(); ++i)
        for (int j = 0; j < kv.Count(); ++j) {
            const double a = 2 * KAM_PI * (j % around) / around, h = gu[i] / 3.0;
            const double r = 1.0 + 0.2 * std::sin(1.3 * h) + 0.1 * std::cos(a) * h;
            net(i, j) = KAM_Point3d(r * std::cos(a), r * std::sin(a), h);
        }
    const KAM_NurbsSurface tube(ku, kv, &net, nullptr);
    ASSERT_TRUE(tube.IsValid());
    KAM_NurbsSurface lowerPart, upperPart;
    ASSERT_TRUE(tube.Split(0, 3.0, lowerPart, upperPart, KAM_PARAMETER_TOLERANCE));
    KAM_NurbsSurface_ptr lower = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(lowerPart));
    KAM_NurbsSurface_ptr upper = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(upperPart));
    ASSERT_GE(upper->PeriodicContinuity(1), 0);
    KAM_Matrix<KAM_Point3d> cvs;
    ASSERT_TRUE(upper->GetCVs(cvs));
    for (int i = 0; i < cvs.Rows(); ++i)
        for (int j = 0; j < cvs.Columns(); ++j) {
            const double a = 2 * KAM_PI * (j % around) / around;
            cvs(i, j) += KAM_Point3d(0.005 * std::cos(2 * a), 0.005 * std::sin(a), 0.003 * std::sin(3 * a));
        }
    ASSERT_TRUE(upper->SetCVs(cvs));
    ASSERT_GE(upper->PeriodicContinuity(1), 0);
    for (int order = 0; order <= 4; ++order) {
        SCOPED_TRACE(testing::Message() << "order " << order);
        KAM_SurfaceAlignOperator op;
        op.Surface = KAM_Surface_ptr(upper);
        op.TargetStrips[3] = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(1, KAM_Surface_ptr(lower)));
        op.Continuity[3] = order;
        ASSERT_TRUE(op.Align());
        const KAM_NurbsSurface* result = KAM_KindCast<KAM_NurbsSurface>(op.ResultSurface());
        ASSERT_TRUE(result);
        EXPECT_GE(result->PeriodicContinuity(1), 0);
        Aligned a;
        a.neighbour = lower;
        ExpectContinuity(MeasureEdge(*result, 3, a, Target::kStrip), order, Target::kStrip, Tolerances());
    }
}

}  // namespace

// The measure that reports a seam's order: the middle piece of one quintic spline meets each
// neighbouring piece (either way round) to G4 and says so at every order asked up to it; with the
// fourth row from an edge bent by a bump along it, only the third derivative across changes, and
// the edge meets G2 where G3 or G4 is asked. Halves of a rational piece split inside a span meet to G4.
TEST(SurfaceAlignOperator, EdgeContinuityOfSplitPiecesAndOfABentRow) {
    const KAM_NurbsSurface_ptr middle = GraphPatch(0, 0, nullptr);
    for (int edge = 0; edge < 4; ++edge)
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "edge " << edge << (reversed ? " reversed" : ""));
            const KAM_Strip_ptr strip = SideStrip(NeighbourPatch(edge, reversed), edge);
            for (int order = 0; order <= 4; ++order)
                EXPECT_EQ(SurfaceEdgeContinuity(*middle, edge, order, *strip, 0.005), order);
            KAM_NurbsSurface bent(*middle);
            const int along = edge % 2, n = bent.Count(along), across = bent.Count(1 - along);
            const int row = edge == 0 || edge == 3 ? 3 : across - 4;
            for (int i = 0; i < n; ++i) {
                const int iu = along == 0 ? i : row, jv = along == 0 ? row : i;
                KAM_Point3d p;
                ASSERT_TRUE(bent.GetCV(iu, jv, p));
                p.z += 0.02 * std::sin(KAM_PI * i / (n - 1));
                ASSERT_TRUE(bent.SetCV(iu, jv, p));
            }
            EXPECT_EQ(SurfaceEdgeContinuity(bent, edge, 3, *strip, 0.005), 2);
            EXPECT_EQ(SurfaceEdgeContinuity(bent, edge, 4, *strip, 0.005), 2);
        }
    // A rational piece split off the middle of a span, each way: the halves meet to any order.
    for (int dir = 0; dir < 2; ++dir) {
        SCOPED_TRACE(testing::Message() << "rational split in direction " << dir);
        const KAM_NurbsSurface_ptr rational = GraphPatch(0, 0, nullptr, 1 - dir);
        KAM_NurbsSurface low, high;
        const KAM_Interval d = rational->Domain(dir);
        ASSERT_TRUE(rational->Split(dir, d.ParameterAt(0.37), low, high, KAM_PARAMETER_TOLERANCE));
        const int lowEdge = dir == 0 ? 1 : 2, highEdge = dir == 0 ? 3 : 0;
        const KAM_Strip_ptr onHigh = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(
            highEdge, KAM_Surface_ptr(KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(high)))));
        const KAM_Strip_ptr onLow = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(
            lowEdge, KAM_Surface_ptr(KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(low)))));
        EXPECT_EQ(SurfaceEdgeContinuity(low, lowEdge, 4, *onHigh, 0.005), 4);
        EXPECT_EQ(SurfaceEdgeContinuity(high, highEdge, 4, *onLow, 0.005), 4);
    }
}
