// Face closest points: sample pairs over shrinking windows, then the surface refinement and the trims.
#include "kernel/strips/face_face_queries.h"

#include <algorithm>

#include "core/object_array.h"
#include "kernel/base/matrix.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/closest_points_between_curves.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/queries/curve_surface_queries.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/queries/surface_surface_queries.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_classification.h"
#include "kernel/strips/face_loop.h"

namespace {

constexpr KAM_Point2d kUnset2d{KAM_UNSET_VALUE, KAM_UNSET_VALUE};
// The parameter-plane tolerance of every inside test here.
constexpr double kFaceTolerance = 1e-5;
// A sample pair this near ends the sampling: the faces touch.
constexpr double kTouching = 1e-5;
// Face B's samples per direction and pass.
constexpr int kSamplesB = 30;
// The windows shrink to this fraction of the domain before the refinement.
constexpr double kWindowFraction = 1.0 / 50;
// Each pass shrinks every window several times over; this many passes mean the limits cannot be met.
constexpr int kMaxPasses = 64;
// The tolerance of the natural boundary of a surface made a face.
constexpr double kNaturalFaceTolerance = 1e-6;

bool NeedsClassification(const KAM_Face& face) { return !face.IsUntrimmedSingleLoop(); }

// The loop a parameter point violates, or an empty pointer when it lies inside the face, on a loop,
// or could not be classified.
KAM_FaceLoop_ptr ViolatedLoop(const KAM_Face& face, const KAM_Point2d& uv) {
    if (!NeedsClassification(face)) return KAM_FaceLoop_ptr();
    unsigned char onBoundary = 0;
    const int code = ClassifyPointsInFace(face, uv, onBoundary, kFaceTolerance);
    if (code < 0 || code >= KAM_FACE_POINT_UNCLASSIFIED) return KAM_FaceLoop_ptr();
    return face.Loop(code);
}

// The loop as one plane curve carried onto the face's surface.
KAM_CurveOnSurface_ptr LoopCurve(const KAM_Face& face, const KAM_FaceLoop& loop, KAM_Curve2d_ptr& plane) {
    plane = KAM_Curve2d_ptr(loop.ToNurbsCurve());
    if (!plane) return KAM_CurveOnSurface_ptr();
    return KAM_CurveOnSurface_ptr::Adopt(
        new KAM_CurveOnSurface(plane, LoopCarrierSurface(face.Surface()), false, false));
}

KAM_Interval Domain(const KAM_Surface& s, int direction) {
    const KAM_Interval d = s.Domain(direction);
    return KAM_Interval(d.Min(), d.Max());
}

}  // namespace

KAM_Interval SampleBracketAtParameter(const KAM_Array<double>& p, double x) {
    const int n = p.GetCount();
    if (n == 0 || !KAM_IsNumber(x) || x < p[0] || x > p[n - 1]) return KAM_Interval();
    if (x == p[0]) return KAM_Interval(x, p[std::min(1, n - 1)]);
    if (x == p[n - 1]) return KAM_Interval(p[std::max(n - 2, 0)], x);
    const int i = int(std::upper_bound(p.begin(), p.end(), x) - p.begin());
    return KAM_Interval(p[std::max(i - 2, 0)], p[std::min(i, n - 1)]);
}

bool ClosestSamplePairOfFaces(const KAM_Face& a, const KAM_Face& b, const int counts[2], const double limitsA[2],
                              const double limitsB[2], KAM_Point3d& pointA, KAM_Point2d& uvA, KAM_Point3d& pointB,
                              KAM_Point2d& uvB, double& distance) {
    if (!a.IsValid() || !b.IsValid()) return false;
    const KAM_Surface_ptr sa = a.Surface(), sb = b.Surface();
    const bool classifyA = NeedsClassification(a), classifyB = NeedsClassification(b);
    double h = KAM_UNSET_VALUE;
    KAM_Point3d bestA = KAM_UNSET_POINT, bestB = KAM_UNSET_POINT;
    KAM_Point2d bestUvA = kUnset2d, bestUvB = kUnset2d;
    bool accepted = false;
    KAM_Interval windowA[2] = {Domain(*sa, 0), Domain(*sa, 1)}, windowB[2] = {Domain(*sb, 0), Domain(*sb, 1)};
    KAM_Array<double> usA, vsA, usB, vsB;
    KAM_Matrix<KAM_Point3d> gridA, gridB;
    KAM_ObjectArray<KAM_Point2d> samples;
    KAM_Array<int> codes;
    KAM_Array<unsigned char> flags;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        SampleSurface(sa, usA, vsA, gridA, &windowA[0], &windowA[1], counts[0], counts[1], 0, 0, 0, 0);
        SampleSurface(sb, usB, vsB, gridB, &windowB[0], &windowB[1], kSamplesB, kSamplesB, 0, 0, 0, 0);
        const int rows = gridA.Rows(), columns = gridA.Columns();
        if (rows != usA.GetCount() || columns != vsA.GetCount() || gridB.Rows() != usB.GetCount() ||
            gridB.Columns() != vsB.GetCount() || rows == 0 || columns == 0 || gridB.Rows() == 0)
            break;
        if (classifyA) {
            samples.Clear();
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < columns; ++j) samples.Append(KAM_Point2d{usA[i], vsA[j]});
            if (!a.ClassifyPoints(samples, codes, flags, kFaceTolerance)) break;
        }
        KAM_SampleGridIndex index(gridB);
        bool acceptedHere = false, touching = false;
        for (int i = 0; i < rows && !touching; ++i)
            for (int j = 0; j < columns && !touching; ++j) {
                if (classifyA && !(codes[i * columns + j] < 0)) continue;
                KAM_Point3d q;
                double position[2], d = KAM_UNSET_VALUE;
                index.ClosestPoint(gridA(i, j), q, position, &d);
                if (!KAM_IsNumber(d) || !(d < h)) continue;
                const KAM_Point2d uv{ParameterAtSamplePosition(usB, position[0]),
                                     ParameterAtSamplePosition(vsB, position[1])};
                if (!uv.IsSet() || (classifyB && !b.IsPointInside(uv, kFaceTolerance))) continue;
                bestA = gridA(i, j), bestUvA = KAM_Point2d{usA[i], vsA[j]}, bestB = q, bestUvB = uv, h = d;
                accepted = acceptedHere = true;
                touching = h <= kTouching;
            }
        if (!acceptedHere || touching) break;
        windowA[0] = SampleBracketAtParameter(usA, bestUvA.x);
        windowA[1] = SampleBracketAtParameter(vsA, bestUvA.y);
        windowB[0] = SampleBracketAtParameter(usB, bestUvB.x);
        windowB[1] = SampleBracketAtParameter(vsB, bestUvB.y);
        if (!windowA[0].IsSet() || !windowA[1].IsSet() || !windowB[0].IsSet() || !windowB[1].IsSet()) break;
        if (windowA[0].Length() <= limitsA[0] && windowA[1].Length() <= limitsA[1] &&
            windowB[0].Length() <= limitsB[0] && windowB[1].Length() <= limitsB[1])
            break;
    }
    // Without an admissible pair there is nothing to seed from.
    pointA = bestA, uvA = bestUvA, pointB = bestB, uvB = bestUvB, distance = h;
    return accepted;
}

double ClosestPointsBetweenFaces(const KAM_Face& a, const KAM_Face& b, KAM_Point3d* pointA, KAM_Point3d* pointB) {
    if (!a.IsValid() || !b.IsValid()) return KAM_UNSET_VALUE;
    const KAM_Surface_ptr sa = a.Surface(), sb = b.Surface();
    KAM_Interval boxA[2] = {Domain(*sa, 0), Domain(*sa, 1)}, boxB[2] = {Domain(*sb, 0), Domain(*sb, 1)};
    const double limitsA[2] = {boxA[0].Length() * kWindowFraction, boxA[1].Length() * kWindowFraction};
    const double limitsB[2] = {boxB[0].Length() * kWindowFraction, boxB[1].Length() * kWindowFraction};
    const int counts[2] = {10, 10};
    KAM_Point3d pa, pb;
    KAM_Point2d uva, uvb;
    double d = KAM_UNSET_VALUE;
    // When every pair of the sampling fails B's inside test (A's samples over B's hole), the
    // sampling from B's side may still find one.
    if (!ClosestSamplePairOfFaces(a, b, counts, limitsA, limitsB, pa, uva, pb, uvb, d) &&
        !ClosestSamplePairOfFaces(b, a, counts, limitsB, limitsA, pb, uvb, pa, uva, d)) {
        if (pointA) *pointA = KAM_UNSET_POINT;
        if (pointB) *pointB = KAM_UNSET_POINT;
        return KAM_UNSET_VALUE;
    }
    d = RefineClosestPointsBetweenSurfaces(sa, sb, uva.x, uva.y, uvb.x, uvb.y, boxA, boxB, &pa, &pb, &uva, &uvb);
    const KAM_FaceLoop_ptr loopA = KAM_IsSet(d) ? ViolatedLoop(a, uva) : KAM_FaceLoop_ptr();
    const KAM_FaceLoop_ptr loopB = KAM_IsSet(d) ? ViolatedLoop(b, uvb) : KAM_FaceLoop_ptr();
    KAM_Curve2d_ptr planeA, planeB;
    const KAM_CurveOnSurface_ptr ca = loopA ? LoopCurve(a, *loopA, planeA) : KAM_CurveOnSurface_ptr();
    const KAM_CurveOnSurface_ptr cb = loopB ? LoopCurve(b, *loopB, planeB) : KAM_CurveOnSurface_ptr();
    if (ca && cb)
        d = ClosestPointsBetweenCurves(KAM_Curve3d_ptr(ca), KAM_Curve3d_ptr(cb), &pa, &pb, nullptr, nullptr);
    else if (ca)
        d = ClosestPointsCurveFace(KAM_Curve3d_ptr(ca), b, &pa, &pb, nullptr, nullptr);
    else if (cb)
        d = ClosestPointsCurveFace(KAM_Curve3d_ptr(cb), a, &pb, &pa, nullptr, nullptr);
    if (pointA) *pointA = pa;
    if (pointB) *pointB = pb;
    return d;
}

double ClosestPointsSurfaceFace(const KAM_Surface_ptr& surface, const KAM_Face& face, KAM_Point3d* surfacePoint,
                                KAM_Point3d* facePoint) {
    if (!surface || !surface->IsValid()) return KAM_UNSET_VALUE;
    const KAM_Face natural(surface, kNaturalFaceTolerance);
    return ClosestPointsBetweenFaces(natural, face, surfacePoint, facePoint);
}

double ClosestPointsCurveFace(const KAM_Curve3d_ptr& curve, const KAM_Face& face, KAM_Point3d* curvePoint,
                              KAM_Point3d* facePoint, double* t, KAM_Point2d* uv) {
    auto unset = [&]() {
        if (curvePoint) *curvePoint = KAM_UNSET_POINT;
        if (facePoint) *facePoint = KAM_UNSET_POINT;
        if (t) *t = KAM_UNSET_VALUE;
        if (uv) *uv = kUnset2d;
        return KAM_UNSET_VALUE;
    };
    if (!curve || !curve->IsValid() || !face.IsValid()) return unset();
    KAM_Point3d pc, pf;
    double tc = KAM_UNSET_VALUE;
    KAM_Point2d foot = kUnset2d;
    double d = ClosestPointsCurveSurface(curve, face.Surface(), &pc, &pf, &tc, &foot);
    if (!KAM_IsSet(d)) return unset();
    if (const KAM_FaceLoop_ptr loop = ViolatedLoop(face, foot)) {
        KAM_Curve2d_ptr plane;
        const KAM_CurveOnSurface_ptr cl = LoopCurve(face, *loop, plane);
        double s = KAM_UNSET_VALUE;
        if (cl) {
            d = ClosestPointsBetweenCurves(curve, KAM_Curve3d_ptr(cl), &pc, &pf, &tc, &s);
            foot = KAM_IsSet(s) ? plane->PointAt(s, 0) : kUnset2d;
        }
    }
    if (curvePoint) *curvePoint = pc;
    if (facePoint) *facePoint = pf;
    if (t) *t = tc;
    if (uv) *uv = foot;
    return d;
}
