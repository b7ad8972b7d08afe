// KAM_PatchFromCurvesBuilder: one NURBS surface bounded by two to four crossing curves; see
// patch_from_curves_builder.h.
#include "commands/patches/patch_from_curves_builder.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "analysis/geometry/fitting.h"
#include "document/geometry/curve_intersections.h"
#include "document/geometry/host_geometry_utilities.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_edge_surface.h"

namespace {

constexpr double kFarGap = 1.7976931348623157e308;
// Ends this close count as the same point when a side's sense is chosen.
constexpr double kEndTolerance = 1e-5;

void RaiseTo(ON_NurbsCurve& curve, int degree) {
    if (curve.Degree() < degree) (void)curve.IncreaseDegree(degree);
}

// Reverses the curve when the point is not at its start and strictly nearer its end.
void StartAt(ON_NurbsCurve& curve, const ON_3dPoint& point) {
    const double toStart = point.DistanceTo(curve.PointAtStart());
    if (toStart > kEndTolerance && point.DistanceTo(curve.PointAtEnd()) < toStart) (void)curve.Reverse();
}

// Curves shorter than this bound nothing: a point would collapse a side of the patch.
constexpr double kShortestCurve = 1e-10;

bool NurbForm(const ON_Curve* curve, ON_NurbsCurve& out) {
    if (!curve || curve->GetNurbForm(out, 0.0) <= 0 || !out.IsValid()) return false;
    const ON_BoundingBox box = out.BoundingBox();
    return box.IsValid() && box.Diagonal().Length() > kShortestCurve;
}

// The working curve cut to [t0, t1] in either order; unchanged when the part cannot be made.
void Cut(ON_NurbsCurve& curve, double t0, double t1) {
    if (t0 > t1) std::swap(t0, t1);
    const std::unique_ptr<ON_Curve> part(ExtractSubCurve(&curve, ON_Interval(t0, t1)));
    ON_NurbsCurve nurbs;
    if (part && NurbForm(part.get(), nurbs)) curve = nurbs;
}

// The part on the longer side of t: before it (1) or after it (2); no cut otherwise.
void KeepLongerPart(ON_NurbsCurve& curve, double t) {
    const ON_Interval domain = curve.Domain();
    switch (CompareCurveSplitLengths(&curve, t)) {
        case 1: Cut(curve, domain.Min(), t); break;
        case 2: Cut(curve, t, domain.Max()); break;
        default: break;
    }
}

}  // namespace

KAM_PatchFromCurvesBuilder::KAM_PatchFromCurvesBuilder(const ON_Curve* a, const ON_Curve* b, const ON_Curve* c,
                                                       const ON_Curve* d, double tolerance, int minimumDegreeU,
                                                       int minimumDegreeV)
    : m_curves{a, b, c, d},
      m_tolerance(tolerance),
      m_minimumDegreeU(minimumDegreeU > 0 ? minimumDegreeU : 3),
      m_minimumDegreeV(minimumDegreeV > 0 ? minimumDegreeV : 3),
      m_smallestGap(kFarGap) {
    for (const ON_Curve* curve : m_curves)
        if (curve) ++m_curveCount;
}

KAM_PatchFromCurvesBuilder::~KAM_PatchFromCurvesBuilder() { delete m_result; }

ON_NurbsSurface* KAM_PatchFromCurvesBuilder::TakeResult() { return std::exchange(m_result, nullptr); }

void KAM_PatchFromCurvesBuilder::Reset() {
    m_curveCount = 0;
    for (const ON_Curve*& curve : m_curves) curve = nullptr;
    m_result = nullptr;
    for (ON_NurbsCurve& boundary : m_boundary) boundary.Destroy();
    m_prepared = false;
}

void KAM_PatchFromCurvesBuilder::Build() {
    if (!m_prepared) {
        m_ruled = false;
        if (m_curveCount == 2) PrepareTwoCurves();
        if (!m_prepared) {
            if (m_curveCount == 3)
                PrepareThreeCurves();
            else if (m_curveCount == 4)
                PrepareFourCurves();
        }
    }
    if (!m_prepared) return;
    if (m_curveCount == 2 && m_ruled)
        BuildRuledSurface();
    else if (m_curveCount == 3 || m_curveCount == 4)
        BuildEdgeSurface();
}

void KAM_PatchFromCurvesBuilder::ClampTolerance(int count) {
    ON_BoundingBox box;
    for (int i = 0; i < count; ++i)
        if (m_curves[i]) box.Union(m_curves[i]->BoundingBox());
    const double d = box.IsValid() ? box.Diagonal().Length() : 0.0;
    if (10.0 * m_tolerance > d) m_tolerance = 0.1 * std::min(m_tolerance, d);
}

bool KAM_PatchFromCurvesBuilder::Cross(const ON_Curve* x, const ON_Curve* y, double& tx, double& ty) {
    ON_SimpleArray<double> ta, tb, distances;
    const int n = FindCurveCurveIntersections(x, y, m_tolerance, ta, tb, distances);
    if (n >= 1) {
        tx = ta[0];
        ty = tb[0];
        return true;
    }
    if (distances.Count() > 0 && distances[0] < m_smallestGap) {
        m_smallestGap = distances[0];
        m_gapPoint1 = x->PointAt(ta[0]);
        m_gapPoint2 = y->PointAt(tb[0]);
        m_gapRecorded = true;
    }
    return false;
}

void KAM_PatchFromCurvesBuilder::PrepareTwoCurves() {
    const ON_Curve* a = m_curves[0];
    const ON_Curve* b = m_curves[1];
    ClampTolerance(2);
    double ta = 0.0, tb = 0.0;
    if (Cross(a, b, ta, tb)) {
        m_ruled = false;
        const ON_3dPoint x = b->PointAt(tb);
        const ON_3dPoint a0 = a->PointAtStart(), a1 = a->PointAtEnd(), b0 = b->PointAtStart(), b1 = b->PointAtEnd();
        struct Copy {
            const ON_Curve* curve;
            int degree;
            ON_3dVector shift;
        };
        const Copy copies[4] = {{a, m_minimumDegreeV, b0 - x},
                                {b, m_minimumDegreeU, a1 - x},
                                {a, m_minimumDegreeV, b1 - x},
                                {b, m_minimumDegreeU, a0 - x}};
        for (int i = 0; i < 4; ++i) {
            if (!NurbForm(copies[i].curve, m_boundary[i])) return;
            RaiseTo(m_boundary[i], copies[i].degree);
            (void)m_boundary[i].Translate(copies[i].shift);
        }
        m_curveCount = 4;
        m_prepared = true;
        return;
    }
    m_ruled = true;
    if (!NurbForm(a, m_boundary[0]) || !NurbForm(b, m_boundary[1])) return;
    (void)MakeCurvePairCompatible(m_boundary[0], m_boundary[1], m_minimumDegreeU);
    m_prepared = true;
}

void KAM_PatchFromCurvesBuilder::PrepareThreeCurves() {
    const ON_Curve* a = m_curves[0];
    const ON_Curve* b = m_curves[1];
    const ON_Curve* c = m_curves[2];
    ClampTolerance(3);
    double ab[2] = {0, 0}, ac[2] = {0, 0}, bc[2] = {0, 0};
    const bool crossAB = Cross(a, b, ab[0], ab[1]);
    const bool crossAC = Cross(a, c, ac[0], ac[1]);
    const bool crossBC = Cross(b, c, bc[0], bc[1]);
    // The base and its partners P, Q with their parameters: on the base (tP, tQ) and on each (sP, sQ).
    const ON_Curve *base = nullptr, *p = nullptr, *q = nullptr;
    double tP = 0, tQ = 0, sP = 0, sQ = 0;
    if (crossAB && crossAC) {
        base = a, p = b, q = c;
        tP = ab[0], sP = ab[1], tQ = ac[0], sQ = ac[1];
    } else if (crossAB && crossBC) {
        base = b, p = a, q = c;
        tP = ab[1], sP = ab[0], tQ = bc[0], sQ = bc[1];
    } else if (crossAC && crossBC) {
        base = c, p = a, q = b;
        tP = ac[1], sP = ac[0], tQ = bc[1], sQ = bc[0];
    } else {
        return;
    }
    if (tP > tQ) {
        std::swap(tP, tQ);
        std::swap(p, q);
        std::swap(sP, sQ);
    }
    if (!NurbForm(base, m_boundary[0]) || !NurbForm(p, m_boundary[3]) || !NurbForm(q, m_boundary[1])) return;
    Cut(m_boundary[0], tP, tQ);
    // The sides are cut while their crossing parameters still name the crossings, and only then made
    // compatible: a reversal or a one-span refit would move those parameters off the crossings.
    KeepLongerPart(m_boundary[3], sP);
    StartAt(m_boundary[3], m_boundary[0].PointAtStart());
    KeepLongerPart(m_boundary[1], sQ);
    StartAt(m_boundary[1], m_boundary[0].PointAtEnd());
    (void)MakeCurvePairCompatible(m_boundary[3], m_boundary[1], m_minimumDegreeV);
    const std::unique_ptr<ON_NurbsCurve> closing(ApproximateBySingleSpan(&m_boundary[0], 1));
    if (!closing) return;
    m_boundary[2] = *closing;
    (void)m_boundary[2].SetCV(0, m_boundary[1].PointAtEnd());
    (void)m_boundary[2].SetCV(1, m_boundary[3].PointAtEnd());
    (void)MakeCurvePairCompatible(m_boundary[0], m_boundary[2], m_minimumDegreeU);
    m_prepared = true;
}

void KAM_PatchFromCurvesBuilder::PrepareFourCurves() {
    const ON_Curve* in[4] = {m_curves[0], m_curves[1], m_curves[2], m_curves[3]};
    ClampTolerance(4);
    // t[i][j]: the parameter on curve i of its crossing with curve j.
    double t[4][4] = {};
    bool cross[4][4] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) cross[i][j] = cross[j][i] = Cross(in[i], in[j], t[i][j], t[j][i]);
    if (!NurbForm(in[0], m_boundary[0])) return;
    enum { A, B, C, D };
    // Boundaries 1, 3 and the opposite 2, by the crossing pattern; a later row that holds wins.
    int side1 = -1, side3 = -1, opposite = -1;
    if (cross[A][B] && cross[A][C] && cross[B][D] && cross[C][D]) side1 = B, side3 = C, opposite = D;
    if (cross[A][B] && cross[A][D] && cross[B][C] && cross[C][D]) side1 = B, side3 = D, opposite = C;
    if (cross[A][C] && cross[A][D] && cross[B][C] && cross[B][D]) side1 = C, side3 = D, opposite = B;
    if (opposite < 0) return;
    if (!NurbForm(in[side1], m_boundary[1]) || !NurbForm(in[opposite], m_boundary[2]) ||
        !NurbForm(in[side3], m_boundary[3]))
        return;
    // Each curve between its crossings with its two neighbours in the loop A, side 1, opposite, side 3.
    Cut(m_boundary[0], t[A][side1], t[A][side3]);
    Cut(m_boundary[2], t[opposite][side1], t[opposite][side3]);
    (void)MakeCurvePairCompatible(m_boundary[0], m_boundary[2], m_minimumDegreeV);
    Cut(m_boundary[1], t[side1][A], t[side1][opposite]);
    Cut(m_boundary[3], t[side3][A], t[side3][opposite]);
    StartAt(m_boundary[3], m_boundary[0].PointAtStart());
    (void)MakeCurvePairCompatible(m_boundary[3], m_boundary[1], m_minimumDegreeU);
    m_prepared = true;
}

void KAM_PatchFromCurvesBuilder::SetResult(ON_NurbsSurface* surface) {
    delete m_result;
    m_result = surface;
    m_surfaceMade = true;
}

void KAM_PatchFromCurvesBuilder::BuildRuledSurface() {
    if (!m_prepared) return;
    auto surface = std::make_unique<ON_NurbsSurface>();
    if (!surface->CreateRuledSurface(m_boundary[0], m_boundary[1])) return;
    SetResult(surface.release());
}

void KAM_PatchFromCurvesBuilder::BuildEdgeSurface() {
    if (!m_prepared) return;
    const ON_NurbsCurve curves[4] = {m_boundary[0], m_boundary[1], m_boundary[2], m_boundary[3]};
    const std::unique_ptr<ON_Brep> brep(RhinoCreateEdgeSrf(4, curves));
    if (!brep || brep->m_S.Count() < 1 || !brep->m_S[0]) return;
    ON_NurbsSurface nurbs;
    if (brep->m_S[0]->GetNurbForm(nurbs, 0.0) <= 0 || !nurbs.IsValid()) return;
    SetResult(nurbs.Duplicate());
}
