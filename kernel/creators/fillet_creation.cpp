// KAM_FilletSurfaceCreator::Create: the knot vectors, the sample grid of cross-sections, the spine,
// the fillet surface with the deviation of its edges, and the base faces trimmed along the fillet.
#include <algorithm>
#include <cmath>

#include "core/object_array.h"
#include "kernel/base/face.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/matrix.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/creators/fillet_surface_creator.h"
#include "kernel/fitting/curve_fit.h"
#include "kernel/fitting/surface_curve_approx_operator.h"
#include "kernel/fitting/surface_fit.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/curve_surface_queries.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/strips/curve_over_surface.h"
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
    const KAM_KnotVector Ku(c + 1, B, m_closed);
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

    KAM_Matrix<KAM_Point3d> net;
    KAM_Matrix<double> netWeights;
    bool fitted = false;
    const KAM_Matrix<KAM_Point3d> noGrid;
    const KAM_Array<double> noParameters;
    if (m_filletType == 2) {
        fitted = net.SetSize(Ku.Count(), Kv.Count()) &&
                 SolveSurfaceFit(G, rows, V, noGrid, noGrid, noParameters, noParameters, noGrid, Ku, Kv, sc,
                                 KAM_KnotVector::kNotPeriodic, nullptr, net, {w, 0.0}, {0.0, 0.0}, {0.0, 0.0}, false,
                                 {kEndPointWeight, kEndPointWeight}, {kInteriorPointWeight, kInteriorPointWeight},
                                 {kEndDerivativeWeight, kEndDerivativeWeight},
                                 {kInteriorDerivativeWeight, kInteriorDerivativeWeight});
    } else if (rational) {
        const KAM_Matrix<double> noWeights;
        fitted = net.SetSize(Ku.Count(), Kv.Count()) && netWeights.SetSize(Ku.Count(), Kv.Count());
        if (fitted) {
            for (int a = 0; a < Ku.Count(); ++a)
                for (int b = 0; b < Kv.Count(); ++b) netWeights(a, b) = 1.0;
            fitted = SolveSurfaceFitWeighted(G, W, rows, noGrid, noWeights, noParameters, Ku, sc, net, netWeights, w,
                                             0.0, 0.0, kEndPointWeight, kInteriorPointWeight, kEndDerivativeWeight,
                                             kInteriorDerivativeWeight);
        }
    } else {
        fitted = net.SetSize(Ku.Count(), Kv.Count()) &&
                 FitGridCurves(0, G, rows, noGrid, noParameters, Ku, sc, nullptr, net, w, 0.0, 0.0, kEndPointWeight,
                               kInteriorPointWeight, kEndDerivativeWeight, kInteriorDerivativeWeight);
    }
    if (!fitted) return false;
    KAM_NurbsSurface_ptr surface =
        KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(Ku, Kv, &net, rational ? &netWeights : nullptr));
    if (!surface->IsValid()) return false;
    const KAM_Surface_ptr F(surface);

    // Deviation of each edge from its side's faces, sampled midway between stations.
    for (int i = 0; i < 2; ++i) {
        m_maxDeviation[i] = 0.0;
        KAM_Curve3d_ptr E;
        if (!F->IsoCurve(1, double(i), E) || !E) continue;
        for (int k = 1; k < n; ++k) {
            const double a = m_stationParams[k - 1], b = m_stationParams[k];
            double t = 0.5 * (a + b);
            const int f = m_contactFace[i][k];
            const KAM_Surface_ptr& H = m_surfaces[i][f];
            KAM_Interval box[2] = {H->Domain(0), H->Domain(1)};
            KAM_Point3d X = E->PointAt(t, 0), Y;
            KAM_Point2d uv;
            RefineClosestPointOnSurface(X, H, m_contactUV[i][k].x, m_contactUV[i][k].y, box, Y, &uv, nullptr, nullptr);
            if (!IsNumberPoint(Y)) continue;
            KAM_Interval window(a, b);
            const double d = RefineCurveSurfaceClosestPoints(E, H, t, uv.x, uv.y, window, box, &X, &Y, &t, &uv);
            // An unset distance (a query that failed) is no measurement.
            if (!KAM_IsNumber(d) || !(d > m_maxDeviation[i])) continue;
            m_maxDeviation[i] = d;
            m_deviationParam[i] = t;
            m_deviationResultPoint[i] = X;
            m_deviationExactPoint[i] = Y;
        }
    }
    m_resultSurfaces.Append(F);

    for (int i = 0; i < 2; ++i) {
        if (!m_trim[i]) continue;
        m_trimmedFaces[i] = m_inputs[i];
        std::vector<Segment> segments;
        FaceSegments(*this, i, segments);
        const bool closedCurve = segments.size() == 1 && m_closed;
        for (const Segment& seg : segments) {
            const KAM_Curve3d_ptr piece = EdgePiece(*F, i, seg.t0, seg.t1);
            if (!piece || seg.face < 0 || seg.face >= m_surfaces[i].GetCount()) continue;
            const KAM_Surface_ptr& base = m_surfaces[i][seg.face];
            const KAM_Curve3d_ptr over = KAM_Curve3d_ptr::Adopt(
                new KAM_CurveOverSurface(piece, base, m_boundaryCurves[i][seg.face], m_trimPolygons[i][seg.face],
                                         nullptr, kExtensionShare * r, kDistanceShare * r));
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
