// KAM_FilletSurfaceCreator::Create: the knot vectors, the sample grid of cross-sections, the spine,
// the fillet surface with the deviation of its edges, and the base faces trimmed along the fillet.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/object_array.h"
#include "kernel/strips/face.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/matrix.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/nurbs/blend_curve.h"
#include "kernel/creators/fillet_surface_creator.h"
#include "kernel/fitting/surface_align_operator.h"
#include "kernel/nurbs/curve_fit.h"
#include "kernel/fitting/surface_curve_approx_operator.h"
#include "kernel/fitting/surface_fit.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/curve_surface_queries.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/strips/composite_strip.h"
#include "kernel/strips/curve_over_surface.h"
#include "kernel/strips/curve_over_surface_strip.h"
#include "kernel/strips/curve_strip.h"
#include "kernel/strips/face_cutting.h"

namespace {

// Fit weights along the spine after the fairing weight: jerk, harmonic, end point, interior point,
// end derivative, interior derivative.
constexpr double kEndPointWeight = 10.0;
constexpr double kInteriorPointWeight = 1.0;
constexpr double kEndDerivativeWeight = 1.0;
constexpr double kInteriorDerivativeWeight = 0.1;
// The fairing weight that replaces a smoothing factor of 0 or less.
constexpr double kSmallestFairing = 0.001;
// Largest continuity order along the spine.
constexpr int kMaxContinuity = 4;
// Face segments overlap a change of face by this share of the radius.
constexpr double kSegmentOverlap = 0.08;
// Contact curves: extension length and distance limit as shares of the radius.
constexpr double kExtensionShare = 4.0;
constexpr double kDistanceShare = 0.25;
// Trims of spine pieces and of contact curves.
constexpr double kTrimTolerance = KAM_PARAMETER_TOLERANCE;
// The reference point of a trim lies a tenth of the section's start derivative inside the fillet.
constexpr double kReferenceStep = 0.1;
// End spans of a contact curve shorter than this share of the radius are dropped; the rest extend by
// this share of their end spans.
constexpr double kShortSpanShare = 0.01;
constexpr double kEndExtension = 0.4;
// The knot margin of the refinement as a share of the radius.
constexpr double kKnotMarginShare = 0.005;
// A closed matched fillet whose strips end farther apart than this gets a bridge.
constexpr double kCloseGap = 0.001;
// The temporary face of an untrimmed surface.
constexpr double kFaceTolerance = 1e-6;

// Degree of the section knot vector per fillet type 0 .. 8.
constexpr int kSectionDegree[9] = {1, 2, 5, 2, 3, 3, 5, 4, 2};

bool IsNumberPoint(const KAM_Point3d& p) { return KAM_IsNumber(p.x) && KAM_IsNumber(p.y) && KAM_IsNumber(p.z); }
bool IsNumberPoint(const KAM_Point2d& p) { return KAM_IsNumber(p.x) && KAM_IsNumber(p.y); }

struct Segment {
    double t0, t1;
    int face;
};

// Every segment runs between two boundary stations of the side, on the face of its closing
// station, overlapping a change of face.
void FaceSegments(const KAM_FilletSurfaceCreator& c, int i, std::vector<Segment>& out) {
    out.clear();
    const int n = c.m_stationParams.GetCount();
    const double r = c.m_radius;
    int a = 0;
    for (int k = 1; k < n; ++k) {
        if (!(c.m_contactOnBoundary[i][k] || k == n - 1)) continue;
        Segment s;
        s.t0 = c.m_stationParams[a];
        if (a > 0 && c.m_contactFace[i][a - 1] != c.m_contactFace[i][a]) s.t0 -= kSegmentOverlap * r;
        s.t1 = c.m_stationParams[k];
        if (k < n - 1 && c.m_contactFace[i][k + 1] != c.m_contactFace[i][k]) s.t1 += kSegmentOverlap * r;
        s.face = c.m_contactFace[i][k];
        out.push_back(s);
        a = k;
    }
}

// The iso-curve of the fillet surface at v = i, restricted to (t0, t1); empty when that fails.
KAM_Curve3d_ptr EdgePiece(const KAM_Surface& F, int i, double t0, double t1) {
    KAM_Curve3d_ptr edge;
    if (!F.IsoCurve(1, double(i), edge) || !edge) return KAM_Curve3d_ptr();
    const KAM_Interval domain = edge->Domain();
    const KAM_Interval piece(std::max(t0, domain.Min()), std::min(t1, domain.Max()));
    if (!(piece.t0 < piece.t1)) return KAM_Curve3d_ptr();
    if (!(KAM_IsExactly(piece.t0, domain.Min()) && KAM_IsExactly(piece.t1, domain.Max())) &&
        !edge->Trim(piece, kTrimTolerance))
        return KAM_Curve3d_ptr();
    return edge;
}

// The control net of the fillet surface by type: both directions for type 2, rational columns for
// types 3 and 8, polynomial columns otherwise.
bool FitNet(int type, const KAM_Matrix<KAM_Point3d>& G, const KAM_Matrix<double>& W, const KAM_Array<double>& rows,
            const KAM_Array<double>& V, const KAM_KnotVector& Ku, const KAM_KnotVector& Kv, int sc, double w,
            KAM_Matrix<KAM_Point3d>& net, KAM_Matrix<double>& netWeights) {
    const KAM_Matrix<KAM_Point3d> noGrid;
    const KAM_Array<double> noParameters;
    if (!net.SetSize(Ku.Count(), Kv.Count())) return false;
    if (type == 2)
        return SolveSurfaceFit(G, rows, V, noGrid, noGrid, noParameters, noParameters, noGrid, Ku, Kv, sc,
                               KAM_KnotVector::kNotPeriodic, nullptr, net, {w, 0.0}, {0.0, 0.0}, {0.0, 0.0}, false,
                               {kEndPointWeight, kEndPointWeight}, {kInteriorPointWeight, kInteriorPointWeight},
                               {kEndDerivativeWeight, kEndDerivativeWeight},
                               {kInteriorDerivativeWeight, kInteriorDerivativeWeight});
    if (type == 3 || type == 8) {
        const KAM_Matrix<double> noWeights;
        if (!netWeights.SetSize(Ku.Count(), Kv.Count())) return false;
        for (int a = 0; a < Ku.Count(); ++a)
            for (int b = 0; b < Kv.Count(); ++b) netWeights(a, b) = 1.0;
        return SolveSurfaceFitWeighted(G, W, rows, noGrid, noWeights, noParameters, Ku, sc, net, netWeights, w, 0.0,
                                       0.0, kEndPointWeight, kInteriorPointWeight, kEndDerivativeWeight,
                                       kInteriorDerivativeWeight);
    }
    return FitGridCurves(0, G, rows, noGrid, noParameters, Ku, sc, nullptr, net, w, 0.0, 0.0, kEndPointWeight,
                         kInteriorPointWeight, kEndDerivativeWeight, kInteriorDerivativeWeight);
}

// The extend flags (start, end) of a segment's contact curve.
void ExtendFlags(const KAM_FilletSurfaceCreator& c, int i, size_t k, size_t count, char flags[2]) {
    flags[0] = !c.m_closed && k == 0 && c.m_enlargeMin[i] ? 1 : 0;
    flags[1] = !c.m_closed && k + 1 == count && c.m_enlargeMax[i] ? 1 : 0;
}

// A blend curve strip from the end of one strip to the start of the next.
KAM_Strip_ptr Bridge(const KAM_Curve3d& from, const KAM_Curve3d& to) {
    const KAM_CurveDerivatives R1 = from.DerivativesAt(from.Domain().Max(), 1, 0);
    KAM_CurveDerivatives R0 = to.DerivativesAt(to.Domain().Min(), 1, 1);
    R0.Reverse();
    KAM_Array<double> factors;
    factors.Append(1.0);
    KAM_Curve3d_ptr blend;
    if (!CreateBlendCurve(R1, R0, factors, factors, blend, false) || !blend) return KAM_Strip_ptr();
    return KAM_Strip_ptr::Adopt(new KAM_CurveStrip(blend));
}

// The matching target of side i: the fillet edge projected onto each face segment, the pieces
// chained into one strip, gaps bridged by blend curves.
KAM_Strip_ptr MatchTarget(const KAM_FilletSurfaceCreator& c, const KAM_Surface& F, int i,
                          const std::vector<Segment>& segments) {
    const double r = c.m_radius;
    std::vector<KAM_Strip_ptr> strips;
    for (size_t k = 0; k < segments.size(); ++k) {
        const Segment& seg = segments[k];
        const KAM_Curve3d_ptr piece = EdgePiece(F, i, seg.t0, seg.t1);
        if (!piece || seg.face < 0 || seg.face >= c.m_surfaces[i].GetCount()) continue;
        char flags[2];
        ExtendFlags(c, i, k, segments.size(), flags);
        KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new KAM_CurveOverSurfaceStrip(
            piece, c.m_surfaces[i][seg.face], c.m_boundaryCurves[i][seg.face], c.m_trimPolygons[i][seg.face], flags,
            kExtensionShare * r, kDistanceShare * r));
        if (strip->IsValid()) strips.push_back(strip);
    }
    if (strips.empty()) return KAM_Strip_ptr();
    if (c.m_closed) {
        const KAM_Strip_ptr& first = strips.front();
        const KAM_Strip_ptr& last = strips.back();
        if (Distance3d(first->PointAt(first->Domain().Min(), 1), last->PointAt(last->Domain().Max(), 0)) > kCloseGap) {
            const KAM_Strip_ptr bridge = Bridge(*last, *first);
            const double s0 = c.m_stationParams[0], s1 = c.m_stationParams[c.m_stationParams.GetCount() - 1];
            if (bridge) {
                if (first->Domain().Min() - s0 <= s1 - last->Domain().Max())
                    strips.push_back(bridge);
                else
                    strips.insert(strips.begin(), bridge);
            }
        }
    }
    if (strips.size() == 1) return strips[0];
    KAM_CompositeStrip_ptr chain = KAM_CompositeStrip_ptr::Adopt(new KAM_CompositeStrip(strips[0]));
    for (size_t k = 1; k < strips.size() && chain->IsValid(); ++k) {
        if (chain->AddStrips(strips[k], false, kTrimTolerance)) continue;
        const KAM_Strip_ptr bridge = Bridge(*chain, *strips[k]);
        if (bridge && chain->AddStrips(bridge, false, kTrimTolerance))
            (void)chain->AddStrips(strips[k], false, kTrimTolerance);
    }
    // Kinks and caches of the chain: a chain that refuses either is still a target.
    (void)chain->MatchSpeedAtKinks(nullptr, nullptr);
    (void)chain->Prepare();
    if (chain->MemberCount() == 1) return chain->FirstStrip();
    return KAM_Strip_ptr(chain);
}

// What a fillet is measured against: every section within this share of the radius of a circle of
// the radius that touches both faces (types 2 and 3), every edge within it of its face, and every
// tangent edge within this angle of its face's normal.
constexpr double kFilletToleranceShare = 2e-3;
constexpr double kContactAngleTolerance = 2e-3;
// The creator checks itself at this share of both, at its rows and halfway between them: between
// them a section strays a little further.
constexpr double kCheckShare = 0.75;
// A fit that misses its own rows by more than this share of the check is faired too hard: the
// fairing gives way by the step, down to the least share of the smoothing factor.
constexpr double kRowMissShare = 0.5;
constexpr double kFairingStep = 0.1;
constexpr double kLeastFairingShare = 1e-4;
// An interval this many times past the check gets a knot at once.
constexpr double kFarOff = 2.0;
// Rows per spine span the budget allows the refinement.
constexpr int kRowsPerSpan = 4;
// Edge deviation: intervals whose bound, widened by the slack, can beat the largest distance found
// by this gain are searched by golden sections of so many steps, the largest bound first.
constexpr double kPeakShare = 0.5;
constexpr double kBoundSlack = 0.05;
constexpr int kGoldenSteps = 10;
constexpr double kSearchGain = 1e-6;
constexpr double kQuarterSamples[2] = {0.25, 0.75};
// The quick foot: steps at most, the least share of the metric's determinant, and the step below
// which it has settled, as a share of the distance plus one.
constexpr int kQuickSteps = 6;
constexpr double kQuickDeterminant = 1e-6;
constexpr double kQuickSettled = 1e-13;
// The two ends of a closed surface's domain meet within this distance.
constexpr double kSeamGap = 1e-9;
// Interior section parameters at which a section's distance from its ball is checked.
constexpr double kBallChecks[3] = {0.25, 0.5, 0.75};

// One row of the sample grid: the ball whose section it holds.
struct RowBall {
    double s = 0.0;
    KAM_Point3d centre;
    KAM_Point3d point[2], normal[2];
    KAM_Point2d uv[2];
    int face[2] = {0, 0};
};

// The section curve of a grid row at v: the Bezier of the row's control points (rational for types
// 3 and 8); for type 2 the row holds points on the arc and v must be one of its parameters.
KAM_Point3d SectionPoint(int type, const KAM_Matrix<KAM_Point3d>& G, const KAM_Matrix<double>& W, int k, int q,
                         double v) {
    if (type == 2) return G(k, q);
    const int n = G.Columns();
    const bool rational = type == 3 || type == 8;
    double hx[8], hy[8], hz[8], hw[8];
    for (int j = 0; j < n && j < 8; ++j) {
        const double w = rational ? W(k, j) : 1.0;
        hx[j] = w * G(k, j).x;
        hy[j] = w * G(k, j).y;
        hz[j] = w * G(k, j).z;
        hw[j] = w;
    }
    for (int level = 1; level < n; ++level)
        for (int j = 0; j + level < n; ++j) {
            hx[j] = (1.0 - v) * hx[j] + v * hx[j + 1];
            hy[j] = (1.0 - v) * hy[j] + v * hy[j + 1];
            hz[j] = (1.0 - v) * hz[j] + v * hz[j + 1];
            hw[j] = (1.0 - v) * hw[j] + v * hw[j + 1];
        }
    return KAM_Point3d(hx[0] / hw[0], hy[0] / hw[0], hz[0] / hw[0]);
}

double LineAngle(const KAM_Point3d& a, const KAM_Point3d& b) {
    const double s = CrossProduct3d(a, b).Length(), c = std::fabs(DotProduct3d(a, b));
    return std::atan2(s, c);
}

// The fillet's edge v = i at u with its normal.
void EdgeAt(const KAM_Surface& F, double u, int i, KAM_Point3d& X, KAM_Point3d& n) {
    const KAM_SurfaceDerivatives d = F.DerivativesAt(u, double(i), 1, 0, i == 0 ? 1 : 0);
    X = d.point;
    n = CrossProduct3d(d.su, d.sv);
}

// Gauss-Newton steps from a close seed: the foot of a point near the surface settles in a few
// first-order steps. False, to hand over to the full refinement, for a step that leaves the domain
// or a foot that does not settle.
bool QuickFoot(const KAM_Surface& H, const KAM_Point3d& X, KAM_Point2d w, const KAM_Interval box[2], KAM_Point3d& Y,
               KAM_Point2d& uv) {
    for (int step = 0; step < kQuickSteps; ++step) {
        KAM_Point3d S, Su, Sv;
        if (!H.Ev1Der(w.x, w.y, S, Su, Sv, 0, 0)) return false;
        const KAM_Point3d e = X - S;
        const double a = DotProduct3d(Su, Su), b = DotProduct3d(Su, Sv), g = DotProduct3d(Sv, Sv);
        const double p = DotProduct3d(Su, e), q = DotProduct3d(Sv, e), det = a * g - b * b;
        if (!(det > kQuickDeterminant * a * g)) return false;
        const double du = (g * p - b * q) / det, dv = (a * q - b * p) / det;
        w = KAM_Point2d(w.x + du, w.y + dv);
        if (!box[0].Includes(w.x) || !box[1].Includes(w.y)) return false;
        if ((du * Su + dv * Sv).Length() <= kQuickSettled * (1.0 + e.Length())) {
            uv = w;
            return H.EvPoint(w.x, w.y, Y, 0, 0);
        }
    }
    return false;
}

// The foot of X on side i's face f from a seed: false when the projection gives no number.
bool FootOnFace(const KAM_FilletSurfaceCreator& c, int i, int f, const KAM_Point3d& X, const KAM_Point2d& seed,
                KAM_Point3d& Y, KAM_Point2d& uv, double& d) {
    if (f < 0 || f >= c.m_surfaces[i].GetCount()) return false;
    const KAM_Surface_ptr& H = c.m_surfaces[i][f];
    KAM_Interval box[2] = {H->Domain(0), H->Domain(1)};
    if (IsNumberPoint(seed) && QuickFoot(*H, X, seed, box, Y, uv)) {
        d = Distance3d(X, Y);
        if (KAM_IsNumber(d)) return true;
    }
    double distance = KAM_UNSET_VALUE;
    int flags[2] = {-1, -1};
    RefineClosestPointOnSurface(X, H, seed.x, seed.y, box, Y, &uv, &distance, flags);
    if (!IsNumberPoint(Y) || !KAM_IsNumber(uv.x) || !KAM_IsNumber(uv.y)) return false;
    d = Distance3d(X, Y);
    if (!KAM_IsNumber(d)) return false;
    // A foot held at a domain end of a closed surface goes on from the other end, where the same
    // points continue.
    for (int k = 0; k < 2; ++k) {
        if (flags[k] != 0 && flags[k] != 1) continue;
        KAM_Point2d partner = uv;
        double& x = k == 0 ? partner.x : partner.y;
        x = flags[k] == 0 ? box[k].Max() : box[k].Min();
        if (!(Distance3d(H->PointAt(partner.x, partner.y, 0, 0), Y) <= kSeamGap)) continue;
        KAM_Point3d Z;
        KAM_Point2d w;
        RefineClosestPointOnSurface(X, H, partner.x, partner.y, box, Z, &w, &distance, nullptr);
        const double e = Distance3d(X, Z);
        if (IsNumberPoint(Z) && KAM_IsNumber(e) && e < d) {
            Y = Z;
            uv = w;
            d = e;
        }
    }
    return true;
}

// The foot of X on side i between two balls: on their common face from the interpolated seed, or on
// either face when they differ, the nearer winning.
bool FootBetween(const KAM_FilletSurfaceCreator& c, int i, const RowBall& a, const RowBall& b, double f,
                 const KAM_Point3d& X, KAM_Point3d& Y, KAM_Point2d& uv, int& face, double& d) {
    bool found = false;
    if (a.face[i] == b.face[i]) {
        face = a.face[i];
        const KAM_Point2d seed((1.0 - f) * a.uv[i].x + f * b.uv[i].x, (1.0 - f) * a.uv[i].y + f * b.uv[i].y);
        // Across the seam of a closed surface the middle of the two seeds lies on the far side:
        // each ball's own seed is tried instead.
        const KAM_Surface& H = *c.m_surfaces[i][face];
        if (!(std::fabs(a.uv[i].x - b.uv[i].x) > 0.5 * H.Domain(0).Length() ||
              std::fabs(a.uv[i].y - b.uv[i].y) > 0.5 * H.Domain(1).Length()))
            return FootOnFace(c, i, face, X, seed, Y, uv, d);
    }
    for (const RowBall* ball : {&a, &b}) {
        KAM_Point3d y;
        KAM_Point2d w;
        double e = KAM_UNSET_VALUE;
        if (!FootOnFace(c, i, ball->face[i], X, ball->uv[i], y, w, e)) continue;
        if (found && !(e < d)) continue;
        found = true;
        Y = y;
        uv = w;
        d = e;
        face = ball->face[i];
    }
    return found;
}

// Where the fillet surface stands against its rows and the balls between them, as shares of the
// check tolerances (at most 1 passes), and the largest distance of each edge from its faces.
struct Assessment {
    double rowPosition = 0.0;       // worst row: the fit against its own exact section
    std::vector<double> rowScores;  // per row, the edges' distances and contact angles
    std::vector<double> midScores;  // per interval between consecutive balls
    bool usable = true;             // every measurement gave a number
    // The worst of the geometric scores: a section slipping along the spine counts for nothing.
    double worst() const {
        double w = 0.0;
        for (double m : rowScores) w = std::max(w, m);
        for (double m : midScores) w = std::max(w, m);
        return usable ? w : KAM_UNSET_VALUE;
    }
};

// Samples of one edge's distance from its faces for the deviation.
struct EdgeSample {
    double t, d;
    KAM_Point3d X, Y;
    KAM_Point2d uv;
    int face;
};

class FilletAssessor {
public:
    FilletAssessor(KAM_FilletSurfaceCreator& c, const KAM_Array<double>& V)
        : m_c(c), m_V(V), m_r(c.m_radius), m_type(c.m_filletType) {
        m_tolPosition = kCheckShare * kFilletToleranceShare * m_r;
        m_tolAngle = kCheckShare * kContactAngleTolerance;
    }

    // balls: one per grid row, increasing; wrap: the closing ball of a closed fillet (its parameter
    // one period after the first), or null. Without `full` only the rows are checked (no
    // projections); with it the intervals too; with `deviations` the deviations of both edges are
    // measured and written as well.
    Assessment Assess(const KAM_Surface& F, const std::vector<RowBall>& balls, const RowBall* wrap,
                      const KAM_Matrix<KAM_Point3d>& G, const KAM_Matrix<double>& W, bool full,
                      bool deviations = false) {
        Assessment out;
        std::vector<EdgeSample> samples[2];
        const int R = int(balls.size());
        const bool tangent = m_type != 0;
        out.rowScores.assign(size_t(R), 0.0);
        for (int k = 0; k < R; ++k) {
            const RowBall& b = balls[k];
            double& score = out.rowScores[size_t(k)];
            for (int q = 0; q < m_V.GetCount(); ++q) {
                const KAM_Point3d X = F.PointAt(b.s, m_V[q], 0, 0);
                const double e = Distance3d(X, SectionPoint(m_type, G, W, k, q, m_V[q]));
                Note(out, out.rowPosition, e / m_tolPosition);
            }
            for (int i = 0; i < 2; ++i) {
                KAM_Point3d X, n;
                EdgeAt(F, b.s, i, X, n);
                if (tangent) Note(out, score, LineAngle(n, b.normal[i]) / m_tolAngle);
                // At a row the edge lies next to the ball's contact: its distance from the face is
                // that from the face's tangent plane there, to second order in the edge's slip.
                const double h = DotProduct3d(X - b.point[i], b.normal[i]);
                Note(out, score, std::fabs(h) / m_tolPosition);
                if (full)
                    samples[i].push_back(EdgeSample{b.s, std::fabs(h), X, X - h * b.normal[i], b.uv[i], b.face[i]});
            }
        }
        if (!full) return out;
        const int intervals = R - 1 + (wrap ? 1 : 0);
        out.midScores.assign(std::max(0, intervals), 0.0);
        for (int k = 0; k < intervals; ++k) {
            const RowBall& a = balls[k];
            const RowBall& b = k + 1 < R ? balls[k + 1] : *wrap;
            const double t = 0.5 * (a.s + b.s);
            double& score = out.midScores[k];
            KAM_Point3d Y[2], N[2];
            for (int i = 0; i < 2; ++i) {
                KAM_Point3d X, n;
                EdgeAt(F, t, i, X, n);
                KAM_Point2d uv;
                int face = -1;
                double d = KAM_UNSET_VALUE;
                if (!FootBetween(m_c, i, a, b, 0.5, X, Y[i], uv, face, d)) {
                    out.usable = false;
                    continue;
                }
                N[i] = m_c.m_surfaces[i][face]->NormalAt(uv.x, uv.y, 0, 0);
                Note(out, score, d / m_tolPosition);
                if (tangent) Note(out, score, LineAngle(n, N[i]) / m_tolAngle);
                samples[i].push_back(EdgeSample{t, d, X, Y[i], uv, face});
            }
            if ((m_type == 2 || m_type == 3) && out.usable) Note(out, score, BallError(F, t, Y, N) / m_tolPosition);
            // The deviation samples the quarters too: an edge that crosses its face halfway has
            // its bumps on either side.
            for (int i = 0; i < 2 && deviations; ++i)
                for (double f : kQuarterSamples) {
                    EdgeSample e{
                        (1.0 - f) * a.s + f * b.s, KAM_UNSET_VALUE, KAM_Point3d(), KAM_Point3d(), KAM_Point2d(), -1};
                    KAM_Point3d n;
                    EdgeAt(F, e.t, i, e.X, n);
                    if (FootBetween(m_c, i, a, b, f, e.X, e.Y, e.uv, e.face, e.d)) samples[i].push_back(e);
                }
        }
        for (int i = 0; i < 2 && deviations; ++i) Deviation(F, i, samples[i]);
        return out;
    }

private:
    static void Note(Assessment& out, double& score, double value) {
        if (!KAM_IsNumber(value)) {
            out.usable = false;
            return;
        }
        score = std::max(score, value);
    }

    // How far the section at u is from the ball that touches both faces at the edges' feet.
    double BallError(const KAM_Surface& F, double u, const KAM_Point3d Y[2], const KAM_Point3d N[2]) const {
        const KAM_Point3d middle = F.PointAt(u, 0.5, 0, 0);
        KAM_Point3d centre[2];
        for (int i = 0; i < 2; ++i) {
            KAM_Point3d n = N[i];
            if (!(n.UnitizeAndGetLength() > 0.0)) return KAM_UNSET_VALUE;
            centre[i] = Y[i] + (DotProduct3d(middle - Y[i], n) < 0.0 ? -m_r : m_r) * n;
        }
        const KAM_Point3d C = 0.5 * (centre[0] + centre[1]);
        double e = 0.5 * Distance3d(centre[0], centre[1]);
        for (double v : kBallChecks) e = std::max(e, std::fabs(Distance3d(F.PointAt(u, v, 0, 0), C) - m_r));
        return e;
    }

    // The largest distance of edge i from its faces. The samples run row, middle, row, ...; through
    // each such triple a parabola bounds the interval's largest distance, and the intervals whose
    // bound comes near the largest sample, the largest few of them, are searched by golden sections.
    void Deviation(const KAM_Surface& F, int i, std::vector<EdgeSample>& samples) {
        m_c.m_maxDeviation[i] = 0.0;
        std::sort(samples.begin(), samples.end(), [](const EdgeSample& a, const EdgeSample& b) { return a.t < b.t; });
        const int n = int(samples.size());
        EdgeSample best{KAM_UNSET_VALUE, 0.0, KAM_Point3d(), KAM_Point3d(), KAM_Point2d(), -1};
        for (const EdgeSample& s : samples)
            if (s.d > best.d) best = s;
        // (bound, index of the middle sample)
        std::vector<std::pair<double, int>> candidates;
        for (int k = 1; k + 1 < n; ++k) {
            const double d0 = samples[k - 1].d, d1 = samples[k].d, d2 = samples[k + 1].d;
            double bound = std::max(d0, std::max(d1, d2));
            const double curvature = 2.0 * d1 - d0 - d2;
            if (curvature > 0.0) bound = std::max(bound, d1 + (d2 - d0) * (d2 - d0) / (8.0 * curvature));
            if (bound >= kPeakShare * best.d && bound > 0.0) candidates.emplace_back(bound, k);
        }
        std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        KAM_Curve3d_ptr E;
        if (!F.IsoCurve(1, double(i), E)) E = KAM_Curve3d_ptr();
        for (const auto& [bound, k] : candidates) {
            // The parabola bounds its interval only roughly: a slack keeps near intervals in.
            if (!E || !(bound * (1.0 + kBoundSlack) > best.d * (1.0 + kSearchGain))) break;
            double lo = samples[k - 1].t, hi = samples[k + 1].t;
            const EdgeSample& seed = samples[k];
            auto at = [&](double t, EdgeSample& s) {
                s.t = t;
                s.X = E->PointAt(t, 0);
                s.face = seed.face;
                return FootOnFace(m_c, i, seed.face, s.X, seed.uv, s.Y, s.uv, s.d);
            };
            const double g = 0.5 * (std::sqrt(5.0) - 1.0);
            double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
            EdgeSample s1, s2;
            if (!at(x1, s1) || !at(x2, s2)) continue;
            for (int step = 0; step < kGoldenSteps; ++step) {
                if (s1.d > best.d) best = s1;
                if (s2.d > best.d) best = s2;
                if (s1.d >= s2.d) {
                    hi = x2;
                    x2 = x1;
                    s2 = s1;
                    x1 = hi - g * (hi - lo);
                    if (!at(x1, s1)) break;
                } else {
                    lo = x1;
                    x1 = x2;
                    s1 = s2;
                    x2 = lo + g * (hi - lo);
                    if (!at(x2, s2)) break;
                }
            }
            if (s1.d > best.d) best = s1;
            if (s2.d > best.d) best = s2;
        }
        if (!(best.d > 0.0)) return;
        m_c.m_maxDeviation[i] = best.d;
        m_c.m_deviationParam[i] = best.t;
        m_c.m_deviationResultPoint[i] = best.X;
        m_c.m_deviationExactPoint[i] = best.Y;
    }

    KAM_FilletSurfaceCreator& m_c;
    const KAM_Array<double>& m_V;
    double m_r;
    int m_type;
    double m_tolPosition = 0.0, m_tolAngle = 0.0;
};

// Break points one radius apart near an end that is to be enlarged: upward from the start list
// position `at` (the mirror image works on the reversed list).
void EnlargementBreaks(KAM_Array<double>& B, double r, int c) {
    const double d = B[1] - B[0];
    if (d >= 4 * r && c >= 2) {
        B.Insert(1, B[0] + 3 * r);
        B.Insert(1, B[0] + 2 * r);
        B.Insert(1, B[0] + r);
    } else if (d >= 3 * r) {
        B.Insert(1, B[0] + 2 * r);
        B.Insert(1, B[0] + r);
    } else if (d >= 2 * r) {
        B.Insert(1, B[0] + r);
    } else if (B.GetCount() > 2) {
        const double d2 = B[2] - B[1];
        if (d2 >= 3 * r && c >= 2) {
            B.Insert(2, B[1] + 2 * r);
            B.Insert(2, B[1] + r);
        } else if (d2 >= 2 * r) {
            B.Insert(2, B[1] + r);
        }
    }
}

void ReverseList(KAM_Array<double>& B) {
    for (int a = 0, b = B.GetCount() - 1; a < b; ++a, --b) std::swap(B[a], B[b]);
}

// One construction of a fillet: the stages of Create and the state they share.
class FilletRun {
public:
    explicit FilletRun(KAM_FilletSurfaceCreator& creator)
        : fc(creator),
          r(creator.m_radius),
          c(creator.m_continuity),
          n(creator.m_stationParams.GetCount()),
          Kv(kSectionDegree[creator.m_filletType], KAM_Interval(0.0, 1.0)),
          rational(creator.m_filletType == 3 || creator.m_filletType == 8) {}

    // The spine knots from the stations (with breaks for enlarged ends) and the rows to sample.
    bool SetUp() {
        Kv.GetSpanParameters(V, KAM_KnotVector::kNotPeriodic, fc.m_filletType == 2 ? 2 : 0);

        KAM_Array<double> B;
        for (int k = 0; k < n; ++k) B.Append(fc.m_stationParams[k]);
        const bool matchingCall = fc.m_match[0] || fc.m_match[1];
        if (matchingCall && !fc.m_closed && B.GetCount() >= 2) {
            if ((fc.m_enlargeMin[0] || fc.m_enlargeMin[1]) &&
                !(fc.m_contactOnBoundary[0][0] && fc.m_contactOnBoundary[1][0]))
                EnlargementBreaks(B, r, c);
            if ((fc.m_enlargeMax[0] || fc.m_enlargeMax[1]) &&
                !(fc.m_contactOnBoundary[0][n - 1] && fc.m_contactOnBoundary[1][n - 1])) {
                // The mirror image: the same rule on the negated, reversed list.
                for (int k = 0; k < B.GetCount(); ++k) B[k] = -B[k];
                ReverseList(B);
                EnlargementBreaks(B, r, c);
                ReverseList(B);
                for (int k = 0; k < B.GetCount(); ++k) B[k] = -B[k];
            }
        }
        Ku = KAM_KnotVector(c + 1, B, fc.m_closed);
        if (!Ku.IsValid(false)) return false;
        sc = fc.m_closed ? c : KAM_KnotVector::kNotPeriodic;

        for (int k = 0; k < B.GetCount(); ++k) S.Append(B[k]);
        if (c == 2 && !fc.m_closed && S.GetCount() >= 2) {
            S.Insert(1, (2.0 * S[0] + S[1]) / 3.0);
            const int last = S.GetCount() - 1;
            S.Insert(last, (2.0 * S[last] + S[last - 1]) / 3.0);
        }
        if (fc.m_closed) S.Remove(S.GetCount() - 1);
        return true;
    }

    // The ball of a grid row: a station itself, or the list solved again at s. False when the ball
    // does not converge or its section gives no numbers: such a ball touches neither side.
    bool BallAt(double s, int station, RowBall& ball, KAM_ArrayHolder<KAM_Point3d>& points,
                KAM_Array<double>& weights) {
        KAM_Point3d D;
        KAM_Surface_ptr surfaces[2];
        ball.s = s;
        if (station >= 0) {
            ball.centre = fc.m_spinePoints[station];
            D = fc.m_spineDirections[station];
            for (int i = 0; i < 2; ++i) {
                ball.uv[i] = fc.m_contactUV[i][station];
                ball.point[i] = fc.m_contactPoints[i][station];
                ball.normal[i] = fc.m_contactNormals[i][station];
                ball.face[i] = fc.m_contactFace[i][station];
                surfaces[i] = fc.m_surfaces[i][ball.face[i]];
            }
        } else {
            if (!fc.StationAt(s, ball.centre, D, ball.uv, ball.point, ball.normal, surfaces)) return false;
            for (int i = 0; i < 2; ++i) {
                ball.face[i] = -1;
                for (int f = 0; f < fc.m_surfaces[i].GetCount(); ++f)
                    if (fc.m_surfaces[i][f].Get() == surfaces[i].Get()) ball.face[i] = f;
                if (ball.face[i] < 0) return false;
            }
        }
        fc.BuildCrossSection(ball.centre, D, ball.uv, ball.point, surfaces, V, points, weights);
        bool usable = points.GetCount() == V.GetCount() && IsNumberPoint(ball.centre);
        for (int q = 0; q < points.GetCount() && usable; ++q) usable = IsNumberPoint(points[q]);
        return usable && (!rational || weights.GetCount() == V.GetCount());
    }

    // The grid of sections at the rows whose balls give one, and the closing ball of a closed fillet.
    bool SampleRows() {
        std::vector<KAM_ArrayHolder<KAM_Point3d>> sections;
        std::vector<KAM_Array<double>> sectionWeights;
        int j = 0;
        for (int k = 0; k < S.GetCount(); ++k) {
            int station = -1;
            if (j < n && KAM_IsExactly(S[k], fc.m_stationParams[j])) station = j++;
            RowBall ball;
            KAM_ArrayHolder<KAM_Point3d> points;
            KAM_Array<double> weights;
            if (!BallAt(S[k], station, ball, points, weights)) continue;
            rows.Append(S[k]);
            spine.Append(ball.centre);
            balls.push_back(ball);
            sections.push_back(points);
            sectionWeights.push_back(weights);
        }
        cols = V.GetCount();
        if (rows.GetCount() < 2) return false;
        if (!G.SetSize(rows.GetCount(), cols) || (rational && !W.SetSize(rows.GetCount(), cols))) return false;
        for (int k = 0; k < rows.GetCount(); ++k)
            for (int q = 0; q < cols; ++q) {
                G(k, q) = sections[size_t(k)][q];
                if (rational) W(k, q) = sectionWeights[size_t(k)][q];
            }
        // The closing ball of a closed fillet bounds the last interval.
        hasWrap = fc.m_closed && n >= 2;
        if (hasWrap) {
            KAM_ArrayHolder<KAM_Point3d> points;
            KAM_Array<double> weights;
            if (!BallAt(fc.m_stationParams[n - 1], n - 1, wrap, points, weights)) return false;
        }
        return true;
    }

    // The spine curve through the rows' centres (none when its fit fails).
    void FitSpine() {
        w = fc.m_smoothingFactor > 0.0 ? fc.m_smoothingFactor : kSmallestFairing;
        const KAM_ArrayHolder<KAM_Point3d> noDerivatives;
        const KAM_Array<double> noParameters;
        KAM_ArrayHolder<KAM_Point3d> cvs;
        cvs.SetCount(Ku.Count());
        if (SolveCurveFit(3, spine, rows, noDerivatives, noParameters, Ku, sc, nullptr, cvs, w, 0.0, 0.0,
                          kEndPointWeight, kInteriorPointWeight, kEndDerivativeWeight, kInteriorDerivativeWeight)) {
            KAM_Array<KAM_Point3d> points;
            for (int q = 0; q < cvs.GetCount(); ++q) points.Append(cvs[q]);
            fc.m_spineCurve = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(Ku, &points, nullptr));
            if (!fc.m_spineCurve->IsValid()) fc.m_spineCurve = KAM_NurbsCurve3d_ptr();
        }
    }

    // A row at t, in order, with its ball; false when the ball gives no section.
    bool InsertRow(double t) {
        RowBall ball;
        KAM_ArrayHolder<KAM_Point3d> points;
        KAM_Array<double> weights;
        if (!BallAt(t, -1, ball, points, weights)) return false;
        int at = 0;
        while (at < rows.GetCount() && !(rows[at] > t)) ++at;
        if ((at > 0 && KAM_IsExactly(rows[at - 1], t))) return false;
        rows.Insert(at, t);
        balls.insert(balls.begin() + at, ball);
        return G.InsertRow(at, points->GetData(), cols) && (!rational || W.InsertRow(at, weights.GetData(), cols));
    }

    // A knot at t when it keeps the margin from its neighbours and the budget allows.
    bool InsertKnot(double& t) {
        if (spans >= fc.m_maxSpineSpans) return false;
        const int below = Ku.FindSpanFromBelow(t), above = Ku.FindSpanFromAbove(t);
        if (below < 0 || above != below + 1) return false;
        const double ka = Ku.Knot(below), kb = Ku.Knot(above);
        if (!(kb - ka >= 2.0 * margin)) return false;
        if (t - ka < margin)
            t = ka + margin;
        else if (kb - t < margin)
            t = kb - margin;
        if (!Ku.InsertKnot(t, 1)) return false;
        ++spans;
        return true;
    }

    // Every interval whose middle strays, or that ends at a straying row, gets a row halfway; one
    // that already lies inside a knot span with rows gets a knot halfway instead, with rows on
    // either side of it, off the knots, so that the rows still determine the fit. True when
    // something was added.
    bool Refine(const Assessment& a) {
        struct Straying {
            double lo, hi, score;
        };
        std::vector<Straying> intervals;
        const size_t R = balls.size();
        for (size_t k = 0; k < a.midScores.size(); ++k) {
            const double score = std::max(a.midScores[k], std::max(a.rowScores[k], a.rowScores[k + 1 < R ? k + 1 : 0]));
            const double lo = balls[k].s, hi = k + 1 < R ? balls[k + 1].s : wrap.s;
            if (score > 1.0 && hi - lo >= 4.0 * margin) intervals.push_back({lo, hi, score});
        }
        bool added = false;
        for (const auto& [lo, hi, score] : intervals) {
            if (rows.GetCount() >= maxRows) break;
            const double t = 0.5 * (lo + hi);
            const int below = Ku.FindSpanFromBelow(t), above = Ku.FindSpanFromAbove(t);
            if (below < 0 || above < 0) continue;
            // Far off, the span is too long for the balls whatever its rows.
            const bool rowsInside = lo > Ku.Knot(below) || hi < Ku.Knot(above) || score > kFarOff;
            double knot = t;
            if (rowsInside && InsertKnot(knot)) {
                if (InsertRow(0.5 * (lo + knot))) added = true;
                if (InsertRow(0.5 * (knot + hi))) added = true;
                added = true;  // the knot alone changes the fit
            } else if (InsertRow(t)) {
                added = true;
            }
        }
        return added;
    }

    // Knots (with their rows) where a matched edge deviates more than the join tolerance; true when
    // one went in.
    bool RefineAtDeviations() {
        bool inserted = false;
        for (int i = 0; i < 2 && spans < fc.m_maxSpineSpans; ++i) {
            if (!fc.m_match[i] || !(fc.m_maxDeviation[i] > fc.m_joinTolerance)) continue;
            const double x = fc.m_deviationParam[i];
            double t = Ku.KnotForGrevilleAbscissa(x);
            if (!KAM_IsNumber(t)) t = x;
            // A deviation found on a knot refines the spans on either side of it instead.
            if (!InsertKnot(t)) {
                const int below = Ku.FindSpanFromBelow(x), above = Ku.FindSpanFromAbove(x);
                if (below < 0 || above < 0) continue;
                t = 0.5 * (Ku.Knot(below) + x);
                if (!InsertKnot(t)) {
                    t = 0.5 * (x + Ku.Knot(above));
                    if (!InsertKnot(t)) continue;
                }
            }
            // The knot's ball and section; a knot whose ball gives none still refines the spine.
            (void)InsertRow(t);
            inserted = true;
        }
        return inserted;
    }

    // The fitted, refined and matched surface in F; false when no fit meets the tolerance.
    bool FitSurface() {
        const bool matching = fc.m_match[0] || fc.m_match[1];
        const bool enlarging = fc.m_enlargeMin[0] || fc.m_enlargeMax[0] || fc.m_enlargeMin[1] || fc.m_enlargeMax[1];
        for (int i = 0; i < 2; ++i)
            if (fc.m_match[i] || fc.m_trim[i]) FaceSegments(fc, i, segments[i]);
        KAM_SurfaceAlignOperator align;
        align.BlendFactor = !fc.m_closed && enlarging ? 1.0 : 0.0;
        align.EndBlendSamples = c + 1;
        align.Continuity[0] = align.Continuity[2] = 0;
        align.Adopt[0] = align.Adopt[2] = false;
        spans = Ku.SpanCount();
        // Knots inserted by the refinement keep this share of the radius from their neighbours.
        margin = kKnotMarginShare * r;
        maxRows = kRowsPerSpan * std::max(fc.m_maxSpineSpans, spans) + rows.GetCount();
        FilletAssessor assessor(fc, V);
        Assessment verdict;
        double fairing = w;
        const double leastFairing = kLeastFairingShare * w;
        double missed = DBL_MAX;  // the row miss before the last lowering of the fairing
        bool settled = false;
        for (;;) {
            KAM_Matrix<KAM_Point3d> net;
            KAM_Matrix<double> netWeights;
            // A failed fit in any pass stores nothing and trims nothing.
            if (!FitNet(fc.m_filletType, G, W, rows, V, Ku, Kv, sc, fairing, net, netWeights)) return false;
            KAM_NurbsSurface_ptr fittedSurface =
                KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(Ku, Kv, &net, rational ? &netWeights : nullptr));
            if (!fittedSurface->IsValid()) return false;
            F = KAM_Surface_ptr(fittedSurface);

            // Fairing gives way while it keeps the fit off its own rows and giving way brings the fit
            // onto them: the fillet then follows its balls as closely as its knots allow. Once the
            // fairing has settled the rows alone are not measured again: the full check below holds
            // them.
            if (!settled) {
                const Assessment fit = assessor.Assess(*F, balls, hasWrap ? &wrap : nullptr, G, W, false);
                if (fit.usable && fit.rowPosition > kRowMissShare && fairing > leastFairing &&
                    fit.rowPosition < kRowMissShare * missed) {
                    missed = fit.rowPosition;
                    fairing = std::max(leastFairing, kFairingStep * fairing);
                    continue;
                }
            }
            // The refinement passes below keep the fairing found here.
            settled = true;

            // The fit follows its balls within the check before it is matched: where it strays it
            // gets rows and knots.
            verdict = assessor.Assess(*F, balls, hasWrap ? &wrap : nullptr, G, W, true);
            if (verdict.usable && verdict.worst() > 1.0 && Refine(verdict)) continue;
            if (!matching) verdict = assessor.Assess(*F, balls, hasWrap ? &wrap : nullptr, G, W, true, true);
            if (matching) {
                for (int i = 0; i < 2; ++i) {
                    align.TargetStrips[2 * i] = fc.m_match[i] ? MatchTarget(fc, *F, i, segments[i]) : KAM_Strip_ptr();
                }
                align.Surface = F;
                // A failed alignment leaves the pass with the fitted surface.
                if (align.Align() && align.ResultSurface()) F = align.ResultSurface();
                verdict = assessor.Assess(*F, balls, hasWrap ? &wrap : nullptr, G, W, true, true);
                // Matched edges that take the sections off their balls: rows where they stray.
                if (verdict.usable && verdict.worst() > 1.0 && Refine(verdict)) continue;
            }
            if (!matching || !(fc.m_joinTolerance > 0.0)) break;

            if (!RefineAtDeviations()) break;
        }
        // A fillet that misses its tolerance is no result.
        if (!verdict.usable || !(verdict.worst() * kCheckShare <= 1.0)) return false;
        return true;
    }

    // Trims the side's faces along the fillet's contact curve.
    void TrimSide(int i) {
        fc.m_trimmedFaces[i] = fc.m_inputs[i];
        const bool closedCurve = segments[i].size() == 1 && fc.m_closed;
        for (const Segment& seg : segments[i]) {
            const KAM_Curve3d_ptr approximated = ContactCurve(i, seg, closedCurve);
            const KAM_CurveOnSurface* onSurface = KAM_KindCast<KAM_CurveOnSurface>(approximated);
            const KAM_NurbsCurve2d* q2 = onSurface ? KAM_KindCast<KAM_NurbsCurve2d>(onSurface->Curve2d()) : nullptr;
            if (!q2) continue;
            KAM_NurbsCurve2d Q(*q2);
            const KAM_Surface_ptr& base = fc.m_surfaces[i][seg.face];

            // A point just beyond the contact curve, on the side the fillet covers.
            const KAM_Interval qd = Q.Domain();
            const double m = qd.Mid();
            if (!KAM_IsSet(m)) continue;
            KAM_Point2d ref = Q.PointAt(m, 0);
            KAM_SurfaceDerivatives Df = base->DerivativesAt(ref.x, ref.y, 1, 0, 0);
            Df.ComputeDualBasis();
            const KAM_SurfaceDerivatives Fd = F->DerivativesAt(m, double(i), 1, 0, 0);
            const double du = kReferenceStep * DotProduct3d(Df.dualU, Fd.sv);
            const double dv = kReferenceStep * DotProduct3d(Df.dualV, Fd.sv);
            ref = i == 0 ? KAM_Point2d(ref.x + du, ref.y + dv) : KAM_Point2d(ref.x - du, ref.y - dv);
            base->Domain(0).Clamp(ref.x);
            base->Domain(1).Clamp(ref.y);

            // Short end spans go; the curve then reaches a little past both ends.
            double threshold = kShortSpanShare * r;
            for (int guard = 0; guard < Q.Count() && Q.Engine().Knots().SpanCount() > 1; ++guard) {
                const KAM_Interval first = Q.SpanInterval(0);
                if (!(first.Length() < threshold)) break;
                const KAM_Interval rest(first.t1, Q.Domain().t1);
                if (!Q.Trim(rest, kTrimTolerance)) break;
                threshold += first.Length();
            }
            threshold = kShortSpanShare * r;
            for (int guard = 0; guard < Q.Count() && Q.Engine().Knots().SpanCount() > 1; ++guard) {
                const KAM_Interval last = Q.SpanInterval(Q.Engine().Knots().SpanCount() - 1);
                if (!(last.Length() < threshold)) break;
                const KAM_Interval rest(Q.Domain().t0, last.t0);
                if (!Q.Trim(rest, kTrimTolerance)) break;
                threshold += last.Length();
            }
            const double e0 = kEndExtension * Q.SpanInterval(0).Length();
            const double e1 = kEndExtension * Q.SpanInterval(Q.Engine().Knots().SpanCount() - 1).Length();
            const KAM_Interval extended(Q.Domain().t0 - e0, Q.Domain().t1 + e1);
            // An extension that fails leaves the curve as long as the contact.
            (void)Q.Engine().Extend(extended);

            const KAM_Geometry3d_ptr& target = fc.m_trimmedFaces[i][seg.face];
            KAM_Face_ptr face;
            if (KAM_Face* existing = KAM_KindCast<KAM_Face>(target))
                face = KAM_Face_ptr(existing);
            else if (KAM_Surface* plain = KAM_KindCast<KAM_Surface>(target))
                face = KAM_Face_ptr::Adopt(new KAM_Face(KAM_Surface_ptr(plain), kFaceTolerance));
            if (!face) continue;
            KAM_ObjectArray<KAM_Face_ptr> pieces;
            if (!TrimFaceAlongCurve(*face, Q, ref, pieces) || pieces.GetCount() == 0) continue;
            for (int q = 0; q < pieces.GetCount(); ++q)
                if (pieces[q]) (void)pieces[q]->RepairLoops(0.0);  // the count of repaired loops is not needed
            fc.m_trimmedFaces[i][seg.face] = KAM_Geometry3d_ptr(pieces[0]);
            for (int q = 1; q < pieces.GetCount(); ++q) fc.m_trimmedFaces[i].Append(KAM_Geometry3d_ptr(pieces[q]));
        }
    }

    // The contact curve of one segment on its face, approximated on the face; empty when none.
    KAM_Curve3d_ptr ContactCurve(int i, const Segment& seg, bool closedCurve) const {
        const KAM_Curve3d_ptr piece = EdgePiece(*F, i, seg.t0, seg.t1);
        if (!piece || seg.face < 0 || seg.face >= fc.m_surfaces[i].GetCount()) return KAM_Curve3d_ptr();
        const KAM_Surface_ptr& base = fc.m_surfaces[i][seg.face];
        char flags[2];
        ExtendFlags(fc, i, size_t(&seg - segments[i].data()), segments[i].size(), flags);
        if (!fc.m_match[i]) flags[0] = flags[1] = 0;
        const KAM_Curve3d_ptr over = KAM_Curve3d_ptr::Adopt(
            new KAM_CurveOverSurface(piece, base, fc.m_boundaryCurves[i][seg.face], fc.m_trimPolygons[i][seg.face],
                                     flags, kExtensionShare * r, kDistanceShare * r));
        const KAM_CurveOverSurface* foot = KAM_KindCast<KAM_CurveOverSurface>(over);
        const KAM_NurbsCurve3d* spaceCurve = foot ? KAM_KindCast<KAM_NurbsCurve3d>(foot->Curve()) : nullptr;
        if (!spaceCurve || !over->IsValid()) return KAM_Curve3d_ptr();
        KAM_KnotVector K = spaceCurve->Engine().Knots();
        KAM_Curve3d_ptr approximated;
        double deviation = 0.0, weightA = w, weightB = 0.0;
        ApproximateSurfaceCurve(over, K, approximated, deviation, closedCurve, fc.m_joinTolerance, weightA, weightB);
        return approximated;
    }

    KAM_FilletSurfaceCreator& fc;
    const double r;
    const int c;
    const int n;
    const KAM_KnotVector Kv;
    const bool rational;
    KAM_Array<double> V;  // section parameters
    KAM_KnotVector Ku;    // spine knots
    int sc = KAM_KnotVector::kNotPeriodic;
    KAM_Array<double> S;  // row parameters to sample
    KAM_Array<double> rows;
    KAM_ArrayHolder<KAM_Point3d> spine;
    std::vector<RowBall> balls;
    int cols = 0;
    KAM_Matrix<KAM_Point3d> G;
    KAM_Matrix<double> W;
    RowBall wrap;
    bool hasWrap = false;
    double w = 0.0;  // fairing of the first fit
    std::vector<Segment> segments[2];
    int spans = 0;
    double margin = 0.0;
    int maxRows = 0;
    KAM_Surface_ptr F;
};

}  // namespace

bool KAM_FilletSurfaceCreator::Create() {
    for (int i = 0; i < 2; ++i) {
        m_trimmedFaces[i]->Empty();
        m_maxDeviation[i] = KAM_UNSET_VALUE;
    }
    m_resultSurfaces->Empty();
    m_spineCurve = KAM_NurbsCurve3d_ptr();
    if (m_surfaces[0].GetCount() == 0 || m_surfaces[1].GetCount() == 0) return false;
    // Settings the construction cannot honour fail before any work.
    if (!KAM_IsNumber(m_radius) || !(m_radius > 0.0) || m_filletType < 0 || m_filletType > 8 || m_continuity < 0 ||
        m_continuity > kMaxContinuity || !KAM_IsNumber(m_smoothingFactor))
        return false;
    if (m_spinePoints.GetCount() < 2) ComputeFillet();
    if (m_spinePoints.GetCount() < 2) return false;
    FilletRun run(*this);
    if (!run.SetUp() || !run.SampleRows()) return false;
    run.FitSpine();
    if (!run.FitSurface()) return false;
    m_resultSurfaces.Append(run.F);
    for (int i = 0; i < 2; ++i)
        if (m_trim[i]) run.TrimSide(i);
    return m_resultSurfaces.GetCount() > 0;
}
