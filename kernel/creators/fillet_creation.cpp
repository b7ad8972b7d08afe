// KAM_FilletSurfaceCreator::Create: the knot vectors, the sample grid of cross-sections, the spine,
// the fillet surface with the deviation of its edges, and the base faces trimmed along the fillet.
#include <algorithm>
#include <cmath>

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
        if (bridge && chain->AddStrips(bridge, false, kTrimTolerance)) (void)chain->AddStrips(strips[k], false, kTrimTolerance);
    }
    // Kinks and caches of the chain: a chain that refuses either is still a target.
    (void)chain->MatchSpeedAtKinks(nullptr, nullptr);
    (void)chain->Prepare();
    if (chain->MemberCount() == 1) return chain->FirstStrip();
    return KAM_Strip_ptr(chain);
}

// The largest distance of each fillet edge from its side's faces: midway between stations on an
// unmatched side, between the spine's span parameters on a matched one.
void MeasureEdges(KAM_FilletSurfaceCreator& c, const KAM_Surface& F, const KAM_KnotVector& Ku, int sc) {
    const int n = c.m_stationParams.GetCount();
    for (int i = 0; i < 2; ++i) {
        c.m_maxDeviation[i] = 0.0;
        KAM_Curve3d_ptr E;
        if (!F.IsoCurve(1, double(i), E) || !E) continue;
        KAM_Array<double> pairs;
        if (c.m_match[i])
            Ku.GetSpanParameters(pairs, sc, 0);
        else
            for (int k = 0; k < n; ++k) pairs.Append(c.m_stationParams[k]);
        int j = 1;
        for (int k = 1; k < pairs.GetCount(); ++k) {
            const double a = pairs[k - 1], b = pairs[k];
            double t = 0.5 * (a + b);
            int station = k;
            if (c.m_match[i]) {
                while (j < n - 1 && c.m_stationParams[j] < t) ++j;
                station = j;
            }
            if (station >= n) break;
            const int f = c.m_contactFace[i][station];
            const KAM_Surface_ptr& H = c.m_surfaces[i][f];
            KAM_Interval box[2] = {H->Domain(0), H->Domain(1)};
            KAM_Point3d X = E->PointAt(t, 0), Y;
            KAM_Point2d uv;
            RefineClosestPointOnSurface(X, H, c.m_contactUV[i][station].x, c.m_contactUV[i][station].y, box, Y, &uv,
                                        nullptr, nullptr);
            if (!IsNumberPoint(Y)) continue;
            KAM_Interval window(a, b);
            const double d = RefineCurveSurfaceClosestPoints(E, H, t, uv.x, uv.y, window, box, &X, &Y, &t, &uv);
            // An unset distance (a query that failed) is no measurement.
            if (!KAM_IsNumber(d) || !(d > c.m_maxDeviation[i])) continue;
            c.m_maxDeviation[i] = d;
            c.m_deviationParam[i] = t;
            c.m_deviationResultPoint[i] = X;
            c.m_deviationExactPoint[i] = Y;
        }
    }
}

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

    const double r = m_radius;
    const int c = m_continuity;
    const int n = m_stationParams.GetCount();
    const KAM_KnotVector Kv(kSectionDegree[m_filletType], KAM_Interval(0.0, 1.0));
    KAM_Array<double> V;
    Kv.GetSpanParameters(V, KAM_KnotVector::kNotPeriodic, m_filletType == 2 ? 2 : 0);

    KAM_Array<double> B;
    for (int k = 0; k < n; ++k) B.Append(m_stationParams[k]);
    const bool matchingCall = m_match[0] || m_match[1];
    if (matchingCall && !m_closed && B.GetCount() >= 2) {
        if ((m_enlargeMin[0] || m_enlargeMin[1]) && !(m_contactOnBoundary[0][0] && m_contactOnBoundary[1][0]))
            EnlargementBreaks(B, r, c);
        if ((m_enlargeMax[0] || m_enlargeMax[1]) &&
            !(m_contactOnBoundary[0][n - 1] && m_contactOnBoundary[1][n - 1])) {
            // The mirror image: the same rule on the negated, reversed list.
            for (int k = 0; k < B.GetCount(); ++k) B[k] = -B[k];
            ReverseList(B);
            EnlargementBreaks(B, r, c);
            ReverseList(B);
            for (int k = 0; k < B.GetCount(); ++k) B[k] = -B[k];
        }
    }
    KAM_KnotVector Ku(c + 1, B, m_closed);
    if (!Ku.IsValid(false)) return false;
    const int sc = m_closed ? c : KAM_KnotVector::kNotPeriodic;

    KAM_Array<double> S;
    for (int k = 0; k < B.GetCount(); ++k) S.Append(B[k]);
    if (c == 2 && !m_closed && S.GetCount() >= 2) {
        S.Insert(1, (2.0 * S[0] + S[1]) / 3.0);
        const int last = S.GetCount() - 1;
        S.Insert(last, (2.0 * S[last] + S[last - 1]) / 3.0);
    }
    if (m_closed) S.Remove(S.GetCount() - 1);

    const bool rational = m_filletType == 3 || m_filletType == 8;
    // Rows whose ball does not converge are left out: such a ball touches neither side.
    KAM_Array<double> rows;
    KAM_ArrayHolder<KAM_Point3d> spine;
    std::vector<KAM_ArrayHolder<KAM_Point3d>> sections;
    std::vector<KAM_Array<double>> sectionWeights;
    int j = 0;
    for (int k = 0; k < S.GetCount(); ++k) {
        KAM_Point3d C, D, P[2], N[2];
        KAM_Point2d uv[2];
        KAM_Surface_ptr surfaces[2];
        if (j < n && KAM_IsExactly(S[k], m_stationParams[j])) {
            C = m_spinePoints[j];
            D = m_spineDirections[j];
            for (int i = 0; i < 2; ++i) {
                uv[i] = m_contactUV[i][j];
                P[i] = m_contactPoints[i][j];
                N[i] = m_contactNormals[i][j];
                surfaces[i] = m_surfaces[i][m_contactFace[i][j]];
            }
            ++j;
        } else if (!StationAt(S[k], C, D, uv, P, N, surfaces)) {
            continue;
        }
        KAM_ArrayHolder<KAM_Point3d> points;
        KAM_Array<double> weights;
        BuildCrossSection(C, D, uv, P, surfaces, V, points, weights);
        bool usable = points.GetCount() == V.GetCount() && IsNumberPoint(C);
        for (int q = 0; q < points.GetCount() && usable; ++q) usable = IsNumberPoint(points[q]);
        if (!usable) continue;
        rows.Append(S[k]);
        spine.Append(C);
        sections.push_back(points);
        sectionWeights.push_back(weights);
    }
    const int R = rows.GetCount(), cols = V.GetCount();
    if (R < 2) return false;
    KAM_Matrix<KAM_Point3d> G;
    KAM_Matrix<double> W;
    if (!G.SetSize(R, cols) || (rational && !W.SetSize(R, cols))) return false;
    for (int k = 0; k < R; ++k)
        for (int q = 0; q < cols; ++q) {
            G(k, q) = sections[k][q];
            if (rational) W(k, q) = sectionWeights[k][q];
        }

    const double w = m_smoothingFactor > 0.0 ? m_smoothingFactor : kSmallestFairing;
    {
        const KAM_ArrayHolder<KAM_Point3d> noDerivatives;
        const KAM_Array<double> noParameters;
        KAM_ArrayHolder<KAM_Point3d> cvs;
        cvs.SetCount(Ku.Count());
        if (SolveCurveFit(3, spine, rows, noDerivatives, noParameters, Ku, sc, nullptr, cvs, w, 0.0, 0.0,
                          kEndPointWeight, kInteriorPointWeight, kEndDerivativeWeight, kInteriorDerivativeWeight)) {
            KAM_Array<KAM_Point3d> points;
            for (int q = 0; q < cvs.GetCount(); ++q) points.Append(cvs[q]);
            m_spineCurve = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(Ku, &points, nullptr));
            if (!m_spineCurve->IsValid()) m_spineCurve = KAM_NurbsCurve3d_ptr();
        }
    }

    const bool matching = m_match[0] || m_match[1];
    const bool enlarging = m_enlargeMin[0] || m_enlargeMax[0] || m_enlargeMin[1] || m_enlargeMax[1];
    std::vector<Segment> segments[2];
    for (int i = 0; i < 2; ++i)
        if (m_match[i] || m_trim[i]) FaceSegments(*this, i, segments[i]);
    KAM_SurfaceAlignOperator align;
    align.BlendFactor = !m_closed && enlarging ? 1.0 : 0.0;
    align.EndBlendSamples = c + 1;
    align.Continuity[0] = align.Continuity[2] = 0;
    align.Adopt[0] = align.Adopt[2] = false;
    int spans = Ku.SpanCount();
    // Knots inserted by the refinement keep this share of the radius from their neighbours.
    const double margin = kKnotMarginShare * r;

    KAM_Surface_ptr F;
    for (int pass = 0;; ++pass) {
        KAM_Matrix<KAM_Point3d> net;
        KAM_Matrix<double> netWeights;
        if (!FitNet(m_filletType, G, W, rows, V, Ku, Kv, sc, w, net, netWeights)) {
            // A failed fit in any pass stores nothing and trims nothing.
            return false;
        }
        KAM_NurbsSurface_ptr fittedSurface =
            KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(Ku, Kv, &net, rational ? &netWeights : nullptr));
        if (!fittedSurface->IsValid()) return false;
        F = KAM_Surface_ptr(fittedSurface);

        if (matching) {
            for (int i = 0; i < 2; ++i) {
                align.TargetStrips[2 * i] = m_match[i] ? MatchTarget(*this, *F, i, segments[i]) : KAM_Strip_ptr();
            }
            align.Surface = F;
            // A failed alignment leaves the pass with the fitted surface.
            if (align.Align() && align.ResultSurface()) F = align.ResultSurface();
        }

        MeasureEdges(*this, *F, Ku, sc);
        if (!matching || !(m_joinTolerance > 0.0)) break;

        bool inserted = false;
        for (int i = 0; i < 2 && spans < m_maxSpineSpans; ++i) {
            if (!m_match[i] || !(m_maxDeviation[i] > m_joinTolerance)) continue;
            const double x = m_deviationParam[i];
            double t = Ku.KnotForGrevilleAbscissa(x);
            if (!KAM_IsNumber(t)) t = x;
            const int below = Ku.FindSpanFromBelow(t), above = Ku.FindSpanFromAbove(t);
            if (below < 0 || above != below + 1) continue;
            const double ka = Ku.Knot(below), kb = Ku.Knot(above);
            if (!(kb - ka >= 2.0 * margin)) continue;
            if (t - ka < margin)
                t = ka + margin;
            else if (kb - t < margin)
                t = kb - margin;
            // The ball and its section first: a knot without a converged ball adds nothing.
            KAM_Point3d C, D, P[2], N[2];
            KAM_Point2d uv[2];
            KAM_Surface_ptr surfaces[2];
            if (!StationAt(t, C, D, uv, P, N, surfaces)) continue;
            KAM_ArrayHolder<KAM_Point3d> points;
            KAM_Array<double> weights;
            BuildCrossSection(C, D, uv, P, surfaces, V, points, weights);
            bool usable = points.GetCount() == cols;
            for (int q = 0; q < points.GetCount() && usable; ++q) usable = IsNumberPoint(points[q]);
            if (!usable || !Ku.InsertKnot(t, 1)) continue;
            ++spans;
            int at = 0;
            while (at < rows.GetCount() && !(rows[at] > t)) ++at;
            rows.Insert(at, t);
            if (!G.InsertRow(at, points->GetData(), cols) ||
                (rational && !W.InsertRow(at, weights.GetData(), cols)))
                return false;
            inserted = true;
        }
        if (!inserted) break;
    }
    m_resultSurfaces.Append(F);

    for (int i = 0; i < 2; ++i) {
        if (!m_trim[i]) continue;
        m_trimmedFaces[i] = m_inputs[i];
        const bool closedCurve = segments[i].size() == 1 && m_closed;
        for (const Segment& seg : segments[i]) {
            const KAM_Curve3d_ptr piece = EdgePiece(*F, i, seg.t0, seg.t1);
            if (!piece || seg.face < 0 || seg.face >= m_surfaces[i].GetCount()) continue;
            const KAM_Surface_ptr& base = m_surfaces[i][seg.face];
            char flags[2];
            ExtendFlags(*this, i, size_t(&seg - segments[i].data()), segments[i].size(), flags);
            if (!m_match[i]) flags[0] = flags[1] = 0;
            const KAM_Curve3d_ptr over = KAM_Curve3d_ptr::Adopt(
                new KAM_CurveOverSurface(piece, base, m_boundaryCurves[i][seg.face], m_trimPolygons[i][seg.face],
                                         flags, kExtensionShare * r, kDistanceShare * r));
            const KAM_CurveOverSurface* foot = KAM_KindCast<KAM_CurveOverSurface>(over);
            const KAM_NurbsCurve3d* spaceCurve = foot ? KAM_KindCast<KAM_NurbsCurve3d>(foot->Curve()) : nullptr;
            if (!spaceCurve || !over->IsValid()) continue;
            KAM_KnotVector K = spaceCurve->Engine().Knots();
            KAM_Curve3d_ptr approximated;
            double deviation = 0.0, weightA = w, weightB = 0.0;
            ApproximateSurfaceCurve(over, K, approximated, deviation, closedCurve, m_joinTolerance, weightA, weightB);
            const KAM_CurveOnSurface* onSurface = KAM_KindCast<KAM_CurveOnSurface>(approximated);
            const KAM_NurbsCurve2d* q2 = onSurface ? KAM_KindCast<KAM_NurbsCurve2d>(onSurface->Curve2d()) : nullptr;
            if (!q2) continue;
            KAM_NurbsCurve2d Q(*q2);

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

            const KAM_Geometry3d_ptr& target = m_trimmedFaces[i][seg.face];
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
            m_trimmedFaces[i][seg.face] = KAM_Geometry3d_ptr(pieces[0]);
            for (int q = 1; q < pieces.GetCount(); ++q) m_trimmedFaces[i].Append(KAM_Geometry3d_ptr(pieces[q]));
        }
    }
    return m_resultSurfaces.GetCount() > 0;
}
