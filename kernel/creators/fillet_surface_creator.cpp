// KAM_FilletSurfaceCreator: the face input, the start data of both sides and the ball solver; the
// march and sections are in fillet_computation.cpp, the surfaces and trims in fillet_creation.cpp.
#include "kernel/creators/fillet_surface_creator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "kernel/creators/fillet_bounds.h"
#include "kernel/strips/face.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/sum_surface.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/parameter_map.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/strips/face_classification.h"
#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"
#include "kernel/strips/helix_surface.h"

namespace {

// Trims of a face's surface to its loop box.
constexpr double kSurfaceTrimTolerance = KAM_PARAMETER_TOLERANCE;
// Parameter-plane tolerance of the trim-polygon tests.
constexpr double kPolygonTolerance = 1e-5;
// A seam partner lies this close (squared) to the foot point.
constexpr double kSeamDistance2 = 1e-6;
// The ball has converged when the two candidate centres lie within 0.001 of each other, and
// within a thousandth of the radius for balls below 1: small models converge as closely.
constexpr double kConverged2 = 1e-6;
constexpr double kConvergedFraction = 1e-3;
// A converged ball is polished by up to this many further rounds, until its candidate centres lie
// within this share of the radius and the centre stands over every contact held on a boundary
// within this angle: the sections built on it then touch the faces as closely. A round that undoes
// the convergence is dropped.
constexpr int kPolishRounds = 3;
constexpr double kPolishedFraction = 1e-6;
constexpr double kPolishedAngle = 1e-6;
// Rounds without a 1 % gain that end the solver, and the gain.
constexpr int kStagnantRounds = 6;
constexpr double kStagnationRatio = 0.99;
// Display scale of a start normal, as a fraction of the side size.
constexpr double kDisplayFraction = 0.2;
// Placement of the centre when only one side is free.
constexpr double kHeldShare = 0.9;

const KAM_Point2d kUnsetUV(KAM_UNSET_VALUE, KAM_UNSET_VALUE);

bool ValidSide(int side) { return side == 0 || side == 1; }

bool IsNumberPoint(const KAM_Point3d& p) { return KAM_IsNumber(p.x) && KAM_IsNumber(p.y) && KAM_IsNumber(p.z); }
bool IsNumberPoint(const KAM_Point2d& p) { return KAM_IsNumber(p.x) && KAM_IsNumber(p.y); }

double& Coordinate(KAM_Point2d& p, int k) { return k == 0 ? p.x : p.y; }

bool BoxIsValid(const KAM_BoundingBox& b) { return !b.IsEmpty(); }

// The parameter box of a surface, for the local refinements.
void DomainBox(const KAM_Surface& s, KAM_Interval box[2]) {
    box[0] = s.Domain(0);
    box[1] = s.Domain(1);
}

// Speed matching of the surface kinds that have it; lists may be null.
bool MatchSpeed(KAM_Surface& s, int direction, KAM_Array<double>* before, KAM_Array<double>* after) {
    if (KAM_NurbsSurface* n = KAM_KindCast<KAM_NurbsSurface>(&s)) return n->MatchSpeedAtKinks(direction, before, after);
    if (KAM_SumSurface* m = KAM_KindCast<KAM_SumSurface>(&s)) return m->SpeedRatiosAtKinks(direction, before, after);
    if (KAM_RevolutionSurface* r = KAM_KindCast<KAM_RevolutionSurface>(&s))
        return r->SpeedRatiosAtKinks(direction, before, after);
    if (KAM_HelixSurface* h = KAM_KindCast<KAM_HelixSurface>(&s)) return h->MatchSpeedAtKinks(direction, before, after);
    return false;
}

bool SameList(const KAM_Array<double>& a, const KAM_Array<double>& b) {
    if (a.GetCount() != b.GetCount()) return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (!KAM_IsExactly(a[i], b[i])) return false;
    return true;
}

// The trims of every loop follow a reparametrized surface: their NURBS control points are mapped.
void RemapFaceLoops(KAM_Face& face, const KAM_Array<double> before[2], const KAM_Array<double> after[2]) {
    for (int l = 0; l < face.LoopCount(); ++l) {
        const KAM_FaceLoop_ptr loop = face.Loop(l);
        if (!loop) continue;
        KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
        for (int t = 0; t < loop->TrimCount(); ++t) {
            const KAM_FaceTrim_ptr trim = loop->Trim(t);
            if (!trim) continue;
            KAM_Curve2d_ptr curve = trim->Curve();
            if (const KAM_NurbsCurve2d* nurbs = KAM_KindCast<KAM_NurbsCurve2d>(curve)) {
                KAM_NurbsCurve2d_ptr copy = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(*nurbs));
                KAM_ObjectArray<KAM_Point2d> in, out;
                for (int i = 0; i < copy->Count(); ++i) {
                    KAM_Point2d p;
                    if (!copy->GetCV(i, p)) break;  // reading stops at a zero weight
                    in.Append(p);
                }
                if (MapParameters2d(before[0], before[1], after[0], after[1], in, out)) {
                    for (int i = 0; i < out.GetCount(); ++i)
                        if (!copy->SetCV(i, out[i])) break;
                    curve = KAM_Curve2d_ptr(copy);
                }
            }
            trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(curve)));
        }
        // A loop the face refuses stays as it was.
        (void)face.ReplaceLoop(l, trims);
    }
}

}  // namespace

KAM_FilletSurfaceCreator::KAM_FilletSurfaceCreator() = default;

KAM_FilletSurfaceCreator::~KAM_FilletSurfaceCreator() = default;

KAM_ArrayHolder<KAM_Point3d> KAM_FilletSurfaceCreator::SidePoints(int side) const {
    if (!ValidSide(side)) return KAM_ArrayHolder<KAM_Point3d>();
    return m_contactPoints[side];
}

bool KAM_FilletSurfaceCreator::SideUsable(int side) const {
    if (!ValidSide(side)) return false;
    const int n = m_surfaces[side].GetCount();
    if (n == 0 || m_trimPolygons[side].GetCount() != n || m_boundaryCurves[side].GetCount() != n) return false;
    for (int j = 0; j < n; ++j)
        if (!m_surfaces[side][j]) return false;
    return true;
}

void KAM_FilletSurfaceCreator::SetFaces(int side, const KAM_ArrayHolder<KAM_Geometry3d_ptr>& geometries) {
    if (!ValidSide(side)) return;
    m_sideSize[side] = KAM_UNSET_VALUE;
    m_inputs[side]->Empty();
    m_surfaces[side]->Empty();
    m_trimPolygons[side]->Empty();
    m_boundaryCurves[side]->Empty();
    m_spinePoints->Empty();
    for (int g = 0; g < geometries.GetCount(); ++g) {
        const KAM_Geometry3d_ptr& geometry = geometries[g];
        if (!geometry) continue;
        if (KAM_Surface* surface = KAM_KindCast<KAM_Surface>(geometry)) {
            m_inputs[side].Append(geometry);
            for (int d = 0; d < 2; ++d) (void)MatchSpeed(*surface, d, nullptr, nullptr);  // kinds without kinks refuse
            m_surfaces[side].Append(KAM_Surface_ptr(surface));
            m_trimPolygons[side].Append(KAM_PolylineCurve2d_ptr());
            m_boundaryCurves[side].Append(KAM_CurveOnSurface_ptr());
            continue;
        }
        KAM_Face* face = KAM_KindCast<KAM_Face>(geometry);
        if (!face) continue;
        const KAM_Surface_ptr surface = face->Surface();
        if (!surface) continue;
        m_inputs[side].Append(geometry);
        if (KAM_KindCast<KAM_NurbsSurface>(surface) || KAM_KindCast<KAM_SumSurface>(surface)) {
            KAM_Array<double> before[2], after[2];
            bool changed = false;
            for (int d = 0; d < 2; ++d) {
                if (!MatchSpeed(*surface, d, &before[d], &after[d])) continue;
                if (!SameList(before[d], after[d])) changed = true;
            }
            if (changed) RemapFaceLoops(*face, before, after);
        }
        if (face->HasNaturalBoundary()) {
            m_trimPolygons[side].Append(KAM_PolylineCurve2d_ptr());
            m_boundaryCurves[side].Append(KAM_CurveOnSurface_ptr());
        } else {
            const KAM_FaceLoop_ptr loop = face->OuterLoop();
            KAM_BoundingBox2d box;
            if (loop && loop->GetBoundingBox(box)) {
                for (int d = 0; d < 2; ++d) {
                    const KAM_Interval domain = surface->Domain(d);
                    const double lo = d == 0 ? box.m_min.x : box.m_min.y, hi = d == 0 ? box.m_max.x : box.m_max.y;
                    KAM_Interval shrunk(std::max(domain.Min(), lo), std::min(domain.Max(), hi));
                    if (shrunk.t0 < shrunk.t1 &&
                        !(KAM_IsExactly(shrunk.t0, domain.Min()) && KAM_IsExactly(shrunk.t1, domain.Max())))
                        (void)surface->Trim(d, shrunk, kSurfaceTrimTolerance);  // a refused trim keeps the domain
                }
            }
            const KAM_NurbsCurve2d_ptr loopCurve = loop ? loop->ToNurbsCurve() : KAM_NurbsCurve2d_ptr();
            if (loopCurve) {
                KAM_Array<double> parameters;
                KAM_ObjectArray<KAM_Point2d> points;
                SampleCurve2d(KAM_Curve2d_ptr(loopCurve), parameters, points, 0, 0, 0);
                // The polygon seeds the loop curve by its parameters, also on a short loop domain.
                m_trimPolygons[side].Append(KAM_PolylineCurve2d_ptr::Adopt(
                    new KAM_PolylineCurve2d(points, parameters, KAM_PolylineCurve2d::SnapToleranceFor(parameters))));
                m_boundaryCurves[side].Append(KAM_CurveOnSurface_ptr::Adopt(
                    new KAM_CurveOnSurface(KAM_Curve2d_ptr(loopCurve), surface, false, false)));
            } else {
                m_trimPolygons[side].Append(KAM_PolylineCurve2d_ptr());
                m_boundaryCurves[side].Append(KAM_CurveOnSurface_ptr());
            }
        }
        m_surfaces[side].Append(surface);
    }
}

void KAM_FilletSurfaceCreator::PrepareSide(int side) {
    if (!ValidSide(side)) return;
    m_startFace[side] = -1;
    if (!SideUsable(side)) return;
    const int n = m_surfaces[side].GetCount();
    KAM_BoundingBox overall;
    KAM_ObjectArray<KAM_BoundingBox> boxes(n);
    for (int j = 0; j < n; ++j) {
        KAM_BoundingBox b;
        if (!m_surfaces[side][j]->GetBoundingBox(b)) b = KAM_BoundingBox();
        boxes.Append(b);
        if (BoxIsValid(b)) {
            overall.Union(b.m_min);
            overall.Union(b.m_max);
        }
    }
    const bool overallValid = BoxIsValid(overall);
    const KAM_Point3d centre = overallValid ? 0.5 * (overall.m_min + overall.m_max) : KAM_UNSET_POINT;
    int chosen = 0;
    double best = KAM_UNSET_VALUE;
    for (int j = 0; j < n; ++j) {
        if (!overallValid || !BoxIsValid(boxes[j])) continue;
        const KAM_Point3d c = 0.5 * (boxes[j].m_min + boxes[j].m_max);
        const double d2 = (c - centre).SquaredLength();
        if (!KAM_IsSet(best) || d2 < best) {
            best = d2;
            chosen = j;
        }
    }
    const KAM_Surface& s = *m_surfaces[side][chosen];
    m_startFace[side] = chosen;
    m_startUV[side] = KAM_Point2d(s.Domain(0).Mid(), s.Domain(1).Mid());
    KAM_SurfaceDerivatives record = s.DerivativesAt(m_startUV[side].x, m_startUV[side].y, 1, 0, 0);
    m_startPoint[side] = record.point;
    record.ComputeNormal();
    m_startNormal[side] = m_flip[side] != m_invert[side] ? -1.0 * record.normal : record.normal;
    const double diagonal = BoxIsValid(boxes[chosen]) ? (boxes[chosen].m_max - boxes[chosen].m_min).Length() : 0.0;
    m_sideSize[side] = diagonal > 0.0 ? diagonal : 0.0;
}

bool KAM_FilletSurfaceCreator::ProjectReferencePoint(int side, const KAM_Point3d& point) {
    double best = KAM_UNSET_VALUE;
    int found = -1;
    for (int j = 0; j < m_surfaces[side].GetCount(); ++j) {
        KAM_Point3d foot;
        KAM_Point2d uv;
        double distance = KAM_UNSET_VALUE;
        int flags[2] = {-1, -1};
        ClosestPointOnSurface(point, m_surfaces[side][j], foot, &uv, &distance, flags);
        if (!KAM_IsNumber(distance) || !IsNumberPoint(uv)) continue;
        if (found < 0 || distance < best) {
            best = distance;
            found = j;
            m_startUV[side] = uv;
            m_startPoint[side] = foot;
        }
    }
    if (found < 0) return false;
    m_startFace[side] = found;
    m_startNormal[side] = m_surfaces[side][found]->NormalAt(m_startUV[side].x, m_startUV[side].y, 0, 0);
    return true;
}

void KAM_FilletSurfaceCreator::GetReferencePoint(int side, KAM_Point3d& point, KAM_Point3d& vector) {
    if (!ValidSide(side) || !SideUsable(side)) {
        point = vector = KAM_UNSET_POINT;
        return;
    }
    if (!KAM_IsSet(m_sideSize[side])) PrepareSide(side);
    // A point that is not a number is no reference point.
    if (IsNumberPoint(point)) (void)ProjectReferencePoint(side, point);  // not found: the prepared data stay
    point = m_startPoint[side];
    vector = m_startNormal[side] * (kDisplayFraction * m_sideSize[side]);
}

void KAM_FilletSurfaceCreator::ComputeStartPoints(KAM_Point3d points[2], KAM_Point3d vectors[2]) {
    m_spinePoints->Empty();
    for (int s = 0; s < 2; ++s)
        if (!KAM_IsSet(m_sideSize[s])) PrepareSide(s);
    bool found[2] = {false, false};
    for (int s = 0; s < 2; ++s)
        if (SideUsable(s) && IsNumberPoint(points[s])) found[s] = ProjectReferencePoint(s, points[s]);
    if (!SideUsable(0) || !SideUsable(1)) {
        for (int s = 0; s < 2; ++s) points[s] = vectors[s] = KAM_UNSET_POINT;
        return;
    }
    const double m = std::min(m_sideSize[0], m_sideSize[1]);
    const KAM_Point3d P0 = m_startPoint[0], P1 = m_startPoint[1];
    m_flip[0] = DotProduct3d(P1 - P0, m_startNormal[0]) < 0.0;
    m_flip[1] = DotProduct3d(P0 - P1, m_startNormal[1]) < 0.0;
    // The absolute lengths of the trial search scale with the smaller side: in a model of size
    // 100 the smallest ball is 1.
    const double smallest = kSmallestTrialFraction * m;
    double d = 0.25 * m;
    const double gap2 = (P1 - P0).SquaredLength();
    if (found[0] && found[1] && gap2 > smallest * smallest) d = std::sqrt(gap2 * 0.5);
    double L = kDisplayFraction * m;
    for (; KAM_IsNumber(d) && d > smallest; d *= 0.5) {
        bool placed = false;
        for (int t = 0; t < 4 && !placed; ++t) {
            int face[2] = {m_startFace[0], m_startFace[1]};
            KAM_Point2d uv[2] = {m_startUV[0], m_startUV[1]};
            KAM_Point3d p[2] = {m_startPoint[0], m_startPoint[1]};
            KAM_Point3d n[2] = {m_startNormal[0], m_startNormal[1]};
            bool flip[2] = {m_flip[0], m_flip[1]};
            if (t == 1 || t == 3) flip[0] = !flip[0];
            if (t == 2 || t == 3) flip[1] = !flip[1];
            bool onBoundary[2] = {false, false};
            KAM_Point3d centre = KAM_UNSET_POINT, direction = KAM_UNSET_POINT;
            if (!ProjectToFaces(d, found, face, uv, p, n, flip, onBoundary, centre, direction, kNoEdgeSide, kOuterLoop))
                continue;
            placed = true;
            for (int s = 0; s < 2; ++s) {
                m_startFace[s] = face[s];
                m_startUV[s] = uv[s];
                m_startPoint[s] = p[s];
                m_startNormal[s] = n[s];
                m_flip[s] = flip[s];
            }
        }
        if (placed) {
            L = d;
            break;
        }
    }
    for (int s = 0; s < 2; ++s) {
        points[s] = m_startPoint[s];
        vectors[s] = m_startNormal[s] * (L * 4.0 / 3.0);
        if (m_flip[s]) vectors[s] = -1.0 * vectors[s];
        m_invert[s] = false;
    }
}

namespace {

// The nearest point of the face's outer trim loop to p, seeded from the trim polygon's point nearest
// to uv: the contact moves onto the loop. False, nothing written, when the refinement gives nothing.
bool ClampToLoop(const KAM_Point3d& p, const KAM_PolylineCurve2d& polygon, const KAM_CurveOnSurface& loop,
                 KAM_Point2d& uv, KAM_Point3d& foot, double& distance) {
    KAM_Point2d nearest;
    double index = KAM_UNSET_VALUE;
    ClosestPointOnPolyline2d(uv, polygon.Polyline(), nearest, &index);
    const double t0 = PolylineCurveParameterAt(polygon, index);
    if (!KAM_IsNumber(t0)) return false;
    KAM_Interval window = loop.Domain();
    KAM_Point3d q;
    double t = KAM_UNSET_VALUE, d = KAM_UNSET_VALUE;
    int end = -1;
    RefineClosestPointOnCurve(p, loop, t0, window, q, &t, &d, &end);
    const KAM_Curve2d_ptr curve2d = loop.Curve2d();
    if (!KAM_IsNumber(t) || !KAM_IsNumber(d) || !curve2d) return false;
    const KAM_Point2d at = curve2d->PointAt(t, 0);
    if (!IsNumberPoint(at)) return false;
    uv = at;
    foot = q;
    distance = d;
    return true;
}

// One side's contact for a ball at `centre`: where the side touches it and whether that lies on the
// boundary of its face.
struct Contact {
    KAM_Point2d uv;
    KAM_Point3d foot;
    double distance = KAM_UNSET_VALUE;
    bool onBoundary = false;
};

// The free-mode projection of the centre onto a face: local Newton from the seed, the trim test and
// the clamp to the loop. False when the projection gives no number.
bool ProjectOntoFace(const KAM_Point3d& centre, const KAM_Surface_ptr& S, const KAM_PolylineCurve2d* T,
                     const KAM_CurveOnSurface* B, const KAM_Point2d& seed, bool global, Contact& c) {
    KAM_Interval box[2];
    DomainBox(*S, box);
    int flags[2] = {-1, -1};
    c.distance = KAM_UNSET_VALUE;
    if (global)
        ClosestPointOnSurface(centre, S, c.foot, &c.uv, &c.distance, flags);
    else
        RefineClosestPointOnSurface(centre, S, seed.x, seed.y, box, c.foot, &c.uv, &c.distance, flags);
    if (!KAM_IsNumber(c.distance) || !IsNumberPoint(c.uv) || !IsNumberPoint(c.foot)) return false;
    c.onBoundary = flags[0] != -1 || flags[1] != -1;
    if (T && !c.onBoundary && ClassifyPointInPolygon2d(*T, c.uv, kPolygonTolerance) == 0) c.onBoundary = true;
    if (c.onBoundary && T && B) (void)ClampToLoop(centre, *T, *B, c.uv, c.foot, c.distance);  // else the foot stays
    return true;
}

// The point of a boundary side of the surface nearest to the centre, refined from the side's
// running coordinate of uv.
bool ProjectOntoBoundarySide(const KAM_Point3d& centre, const KAM_Surface& S, int edgeIndex, Contact& c) {
    const int k = (edgeIndex == 0 || edgeIndex == 2) ? 0 : 1;
    const int fixed = 1 - k;
    const KAM_Interval fixedDomain = S.Domain(fixed);
    const double value = (edgeIndex == 0 || edgeIndex == 3) ? fixedDomain.Min() : fixedDomain.Max();
    KAM_Curve3d_ptr iso;
    if (!S.IsoCurve(fixed, value, iso) || !iso) return false;
    KAM_Interval window = S.Domain(k);
    KAM_Point3d q;
    double t = KAM_UNSET_VALUE, d = KAM_UNSET_VALUE;
    int end = -1;
    RefineClosestPointOnCurve(centre, *iso, Coordinate(c.uv, k), window, q, &t, &d, &end);
    if (!KAM_IsNumber(t) || !KAM_IsNumber(d)) return false;
    Coordinate(c.uv, k) = t;
    // The foot lies on that side: its fixed coordinate is the side's, whatever the seed held.
    Coordinate(c.uv, fixed) = value;
    c.foot = q;
    c.distance = d;
    c.onBoundary = false;
    return true;
}

// Where the line through c_i along w meets the plane at distance r from side j's tangent plane; the
// parallel case (w in that plane: the two normals parallel) has no such point, and the candidate
// moves halfway toward the other candidate along the tangent plane instead.
KAM_Point3d CandidateTowardOtherPlane(const KAM_Point3d& ci, const KAM_Point3d& cj, const KAM_Point3d& Ni,
                                      const KAM_Point3d& Nj, const KAM_Point3d& D) {
    const KAM_Point3d w = CrossProduct3d(Ni, D);
    const double denominator = DotProduct3d(w, Nj);
    const double scale = w.Length();
    if (std::fabs(denominator) > KAM_ZERO_TOLERANCE * scale && scale > 0.0) {
        const double t = DotProduct3d(Nj, cj - ci) / denominator;
        return ci + t * w;
    }
    const KAM_Point3d gap = cj - ci;
    return ci + 0.5 * (gap - DotProduct3d(gap, Ni) * Ni);
}

// N0 x N1 for equal flips, else N1 x N0; with parallel normals the fallbacks of an unguided call.
KAM_Point3d BallDirection(const KAM_Point3d N[2], const bool flip[2], const KAM_Point3d c[2]) {
    KAM_Point3d direction = flip[0] == flip[1] ? CrossProduct3d(N[0], N[1]) : CrossProduct3d(N[1], N[0]);
    if (direction.SquaredLength() < KAM_ZERO_TOLERANCE)
        direction = flip[0] ? CrossProduct3d(N[0], c[1] - c[0]) : CrossProduct3d(N[0], c[0] - c[1]);
    if (direction.SquaredLength() < KAM_ZERO_TOLERANCE) direction = PerpendicularVector3d(N[0]);
    return direction;
}

}  // namespace

bool KAM_FilletSurfaceCreator::ProjectOntoSideFace(int side, int face, const KAM_Point3d& p, const KAM_Point2d& seed,
                                                   KAM_Point2d& uv, KAM_Point3d& foot, double& distance,
                                                   bool& onBoundary) const {
    if (!ValidSide(side) || !SideUsable(side) || face < 0 || face >= m_surfaces[side].GetCount()) return false;
    if (!IsNumberPoint(p)) return false;
    Contact c;
    if (!ProjectOntoFace(p, m_surfaces[side][face], m_trimPolygons[side][face].Get(),
                         m_boundaryCurves[side][face].Get(), seed, !IsNumberPoint(seed), c))
        return false;
    uv = c.uv;
    foot = c.foot;
    distance = c.distance;
    onBoundary = c.onBoundary;
    return true;
}

bool KAM_FilletSurfaceCreator::ProjectToFaces(double r, const bool keepFace[2], int faceIndex[2], KAM_Point2d uv[2],
                                              KAM_Point3d points[2], KAM_Point3d normals[2], bool flip[2],
                                              bool onBoundary[2], KAM_Point3d& centre, KAM_Point3d& direction,
                                              int edgeSide, int edgeIndex) {
    if (!KAM_IsNumber(r) || !(r > 0.0)) return false;
    for (int i = 0; i < 2; ++i) {
        if (!SideUsable(i) || faceIndex[i] < 0 || faceIndex[i] >= m_surfaces[i].GetCount()) return false;
        if (!IsNumberPoint(points[i]) || !IsNumberPoint(normals[i]) || !IsNumberPoint(uv[i])) return false;
    }
    auto sign = [&](int i) { return flip[i] ? -1.0 : 1.0; };
    KAM_Point3d c[2] = {points[0] + sign(0) * r * normals[0], points[1] + sign(1) * r * normals[1]};
    const bool guided = centre.IsSet() && direction.IsSet();
    if (!guided) {
        centre = 0.5 * (c[0] + c[1]);
        direction = BallDirection(normals, flip, c);
    }
    if (!IsNumberPoint(centre) || !IsNumberPoint(direction)) return false;

    const double converged2 = std::min(kConverged2, (kConvergedFraction * r) * (kConvergedFraction * r));
    double best = DBL_MAX;
    int stagnant = 0;
    bool free[2] = {true, true};
    bool converged = false;
    // The converged ball, kept while it is polished.
    struct Ball {
        int face[2];
        KAM_Point2d uv[2];
        KAM_Point3d points[2], normals[2], c[2], centre, direction;
        bool flip[2], onBoundary[2];
    } held{};
    auto hold = [&](Ball& b) {
        for (int i = 0; i < 2; ++i) {
            b.face[i] = faceIndex[i];
            b.uv[i] = uv[i];
            b.points[i] = points[i];
            b.normals[i] = normals[i];
            b.c[i] = c[i];
            b.flip[i] = flip[i];
            b.onBoundary[i] = onBoundary[i];
        }
        b.centre = centre;
        b.direction = direction;
    };
    auto restore = [&](const Ball& b) {
        for (int i = 0; i < 2; ++i) {
            faceIndex[i] = b.face[i];
            uv[i] = b.uv[i];
            points[i] = b.points[i];
            normals[i] = b.normals[i];
            c[i] = b.c[i];
            flip[i] = b.flip[i];
            onBoundary[i] = b.onBoundary[i];
        }
        centre = b.centre;
        direction = b.direction;
    };
    const double polished2 = (kPolishedFraction * r) * (kPolishedFraction * r);
    int polish = -1;  // rounds since convergence; -1 before it
    // The rounds end on convergence (and its polish), on stagnation, or at the cap: a solver that
    // keeps creeping never holds up the march.
    for (int round = 0; round < kMaxSolverRounds && stagnant < kStagnantRounds; ++round) {
        if (round > 0 || !guided) {
            const KAM_Point3d D = direction;
            KAM_Point3d q[2];
            if ((c[0] - c[1]).SquaredLength() <= r * r) {
                q[0] = CandidateTowardOtherPlane(c[0], c[1], normals[0], normals[1], D);
                q[1] = CandidateTowardOtherPlane(c[1], c[0], normals[1], normals[0], D);
            } else {
                const double h = 0.5 * (c[0] - c[1]).Length();
                for (int i = 0; i < 2; ++i) {
                    const int j = 1 - i;
                    KAM_Point3d w = CrossProduct3d(normals[i], D);
                    if (w.UnitizeAndGetLength() > 0.0) {
                        if (DotProduct3d(c[j] - c[i], w) < 0.0) w = -1.0 * w;
                        q[i] = c[i] + h * w;
                    } else {
                        q[i] = 0.5 * (c[0] + c[1]);
                    }
                }
            }
            if (free[0] == free[1])
                centre = 0.5 * (q[0] + q[1]);
            else if (free[1])
                centre = kHeldShare * q[0] + (1.0 - kHeldShare) * q[1];
            else
                centre = (1.0 - kHeldShare) * q[0] + kHeldShare * q[1];
        }
        if (!IsNumberPoint(centre)) return false;

        for (int i = 0; i < 2; ++i) {
            const KAM_Surface_ptr& S = m_surfaces[i][faceIndex[i]];
            const KAM_PolylineCurve2d* T = m_trimPolygons[i][faceIndex[i]].Get();
            const KAM_CurveOnSurface* B = m_boundaryCurves[i][faceIndex[i]].Get();
            Contact contact;
            contact.uv = uv[i];
            if (i == edgeSide) {
                bool ok = false;
                if (edgeIndex == kOuterLoop && T && B) {
                    ok = ProjectOntoFace(centre, S, nullptr, nullptr, uv[i], false, contact) &&
                         ClampToLoop(centre, *T, *B, contact.uv, contact.foot, contact.distance);
                } else if (edgeIndex >= 0 && edgeIndex <= 3) {
                    ok = ProjectOntoBoundarySide(centre, *S, edgeIndex, contact);
                } else {
                    ok = ProjectOntoFace(centre, S, T, B, uv[i], false, contact);
                }
                if (!ok) return false;
                contact.onBoundary = false;
            } else {
                if (!ProjectOntoFace(centre, S, T, B, uv[i], false, contact)) return false;
                if (contact.onBoundary && !keepFace[i]) {
                    // Across the seam of a closed surface: the opposite domain end, when it is the same point.
                    KAM_Interval box[2];
                    DomainBox(*S, box);
                    KAM_Point2d partner = contact.uv;
                    bool moved = false;
                    for (int k = 0; k < 2; ++k) {
                        const double x = Coordinate(partner, k);
                        if (KAM_IsExactly(x, box[k].Min())) {
                            Coordinate(partner, k) = box[k].Max();
                            moved = true;
                        } else if (KAM_IsExactly(x, box[k].Max())) {
                            Coordinate(partner, k) = box[k].Min();
                            moved = true;
                        }
                    }
                    if (moved &&
                        (S->PointAt(partner.x, partner.y, 0, 0) - contact.foot).SquaredLength() <= kSeamDistance2) {
                        Contact again;
                        if (ProjectOntoFace(centre, S, T, B, partner, false, again)) contact = again;
                    }
                }
            }
            KAM_Point3d N = S->NormalAt(contact.uv.x, contact.uv.y, 0, 0);
            if (!IsNumberPoint(N)) return false;
            free[i] = !contact.onBoundary || AreParallel3d(centre - contact.foot, N, KAM_ANGLE_TOLERANCE);
            uv[i] = contact.uv;
            points[i] = contact.foot;
            normals[i] = N;
            onBoundary[i] = contact.onBoundary;

            if (i != edgeSide && contact.onBoundary && !keepFace[i] &&
                std::fabs(contact.distance - r) > KAM_ZERO_TOLERANCE) {
                // Another face is taken only when its gap is below half the radius.
                double bestGap = 0.5 * r;
                for (int j = 0; j < m_surfaces[i].GetCount(); ++j) {
                    if (j == faceIndex[i]) continue;
                    // A face whose box lies farther than the radius and the best gap cannot win.
                    KAM_BoundingBox reach;
                    if (kam_fillet_bounds::SurfaceHullBox(*m_surfaces[i][j], reach) &&
                        kam_fillet_bounds::PointBoxGap(centre, reach) - r > bestGap * (1.0 + 1e-9) + 1e-12)
                        continue;
                    Contact other;
                    if (!ProjectOntoFace(centre, m_surfaces[i][j], m_trimPolygons[i][j].Get(),
                                         m_boundaryCurves[i][j].Get(), kUnsetUV, true, other))
                        continue;
                    const double gap = std::fabs(other.distance - r);
                    if (!(gap < bestGap)) continue;
                    const KAM_Point3d M = m_surfaces[i][j]->NormalAt(other.uv.x, other.uv.y, 0, 0);
                    if (!IsNumberPoint(M)) continue;
                    faceIndex[i] = j;
                    free[i] = !other.onBoundary || AreParallel3d(centre - other.foot, M, KAM_ANGLE_TOLERANCE);
                    if (DotProduct3d(M, normals[i]) < 0.0) flip[i] = !flip[i];
                    uv[i] = other.uv;
                    points[i] = other.foot;
                    normals[i] = M;
                    onBoundary[i] = other.onBoundary;
                    bestGap = gap;
                }
            }
            c[i] = points[i] + sign(i) * r * normals[i];
        }

        centre = 0.5 * (c[0] + c[1]);
        const KAM_Point3d turned =
            flip[0] == flip[1] ? CrossProduct3d(normals[0], normals[1]) : CrossProduct3d(normals[1], normals[0]);
        // Parallel normals give no cross product: the ball keeps the direction it had.
        if (turned.SquaredLength() >= KAM_ZERO_TOLERANCE * KAM_ZERO_TOLERANCE) direction = turned;
        const double d2 = (c[0] - c[1]).SquaredLength();
        if (!KAM_IsNumber(d2)) return false;
        const bool now = free[0] && free[1] && d2 <= converged2;
        if (polish >= 0) {
            // A polishing round that loses the convergence or a face is dropped.
            if (!now || faceIndex[0] != held.face[0] || faceIndex[1] != held.face[1]) {
                restore(held);
                break;
            }
        }
        if (now) {
            converged = true;
            hold(held);
            bool tight = d2 <= polished2;
            for (int i = 0; i < 2 && tight; ++i) {
                const KAM_Point3d inward = flip[i] ? -1.0 * normals[i] : normals[i];
                if (onBoundary[i]) tight = AngleBetween3d(centre - points[i], inward) <= kPolishedAngle;
            }
            if (tight || ++polish > kPolishRounds) break;
            continue;
        }
        if (d2 >= kStagnationRatio * best) {
            ++stagnant;
            best = std::min(best, d2);
        } else {
            stagnant = 0;
            best = d2;
        }
    }
    return converged;
}
