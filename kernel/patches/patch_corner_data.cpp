// Corner data of hole-filling patches: the Bezier function fillers and the star point projection.
#include "kernel/patches/patch_corner_data.h"

#include <cmath>
#include <limits>

#include "kernel/base/mesh_adapter.h"
#include "kernel/base/surface.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_closest_point.h"

namespace {

double Coordinate(int component, const KAM_Point2d& p) { return component <= 0 ? p.x : p.y; }

void WriteValues(KAM_NurbsCurve1d& f, const double* values, int count) {
    // A value the function does not have, or one that is not a number, is skipped.
    for (int i = 0; i < count && i < f.Count(); ++i) (void)f.SetValue(i, values[i]);
}

// The surface point and unit normal at (u, v).
void PointAndNormal(const KAM_Surface& surface, const KAM_Point2d& uv, KAM_Point3d& point, KAM_Point3d& normal) {
    KAM_SurfaceDerivatives d = surface.DerivativesAt(uv.x, uv.y, 1, 0, 0);
    d.ComputeNormal();
    point = d.point;
    normal = d.normal;
}

KAM_Point3d CurveDerivative(const KAM_CurveDerivatives& d, int j) {
    switch (j) {
        case 1: return d.d1;
        case 2: return d.d2;
        case 3: return d.d3;
        case 4: return d.d4;
        default: return d.point;
    }
}

// The strip's record at t to the sampling order; below the strip's own order the partials above it
// are zero but for the pure ones along the strip, which come from its curve.
KAM_SurfaceDerivatives SampleEnd(const KAM_Strip& strip, double t, int own, int order) {
    if (own >= order) return strip.SurfaceDerivatives(t, order, 0);
    KAM_SurfaceDerivatives r = strip.SurfaceDerivatives(t, own, 0);
    r.order = order < 4 ? order : 4;
    const KAM_CurveDerivatives along = strip.DerivativesAt(t, order, 0);
    for (int j = own + 1; j <= order; ++j) {
        for (int i = 0; i < j; ++i) *r.Partial(j - i, i) = KAM_Point3d();
        *r.Partial(0, j) = CurveDerivative(along, j);
    }
    return r;
}

// Fills the pure cross partials S(j, 0) of a record of own order `own` below `order`: from the
// neighbour's curve leaving the corner at unit speed when the record has none (reversed when the
// neighbour's curve arrives), else from the record's own cross curve mapped onto the neighbour.
void CompleteCross(KAM_SurfaceDerivatives& r, int own, int order, KAM_SurfaceDerivatives& neighbour,
                   bool neighbourArrives) {
    if (own >= order) return;
    KAM_CurveDerivatives cross;
    int first = own + 1;
    if (own == 0) {
        cross = neighbour.IsoCurveDerivatives(1);
        if (neighbourArrives) cross.Reverse();
        cross.ToArcLength();
        first = 1;
    } else {
        cross = neighbour.ProjectCurveDerivatives(r.IsoCurveDerivatives(0));
    }
    for (int j = first; j <= order; ++j) *r.Partial(j, 0) = CurveDerivative(cross, j);
}

int SamplingOrder(int c) { return c * c < 4 ? c * c : 4; }

}  // namespace

void SampleQuadBoundaryDerivatives(int c, const KAM_ArrayHolder<KAM_Strip_ptr>& strips,
                                   const KAM_ArrayHolder<KAM_Interval>& intervals, const KAM_Array<int>& stripOrders,
                                   KAM_Matrix<KAM_SurfaceDerivatives>& table) {
    const int n = strips.GetCount();
    if (!table.SetSize(n, 2)) return;
    if (intervals.GetCount() < n || stripOrders.GetCount() < n) return;
    for (int i = 0; i < n; ++i)
        if (!strips[i]) return;
    const int order = SamplingOrder(c < 0 ? 0 : c);
    for (int k = 0; k < n; ++k) {
        const int prev = k == 0 ? n - 1 : k - 1, next = k;
        const int N = stripOrders[prev] < 0 ? 0 : stripOrders[prev];
        const int K = stripOrders[next] < 0 ? 0 : stripOrders[next];
        KAM_SurfaceDerivatives upper = SampleEnd(*strips[prev], intervals[prev].Max(), N, order);
        KAM_SurfaceDerivatives lower = SampleEnd(*strips[next], intervals[next].Min(), K, order);
        CompleteCross(upper, N, order, lower, false);
        CompleteCross(lower, K, order, upper, true);
        table(prev, 1) = upper;
        table(next, 0) = lower;
    }
}

void SampleTriangleBoundaryDerivatives(int c, const KAM_Strip_ptr& strip, const KAM_Interval& interval, int stripOrder,
                                       KAM_ArrayHolder<KAM_SurfaceDerivatives>& ends) {
    ends->SetCount(2);
    if (!strip) return;
    const int order = SamplingOrder(c < 0 ? 0 : c);
    const int N = stripOrder < 0 ? 0 : stripOrder;
    KAM_SurfaceDerivatives lower = SampleEnd(*strip, interval.Min(), N, order);
    KAM_SurfaceDerivatives upper = SampleEnd(*strip, interval.Max(), N, order);
    CompleteCross(lower, N, order, upper, true);
    CompleteCross(upper, N, order, lower, false);
    (*ends)[0] = lower;
    (*ends)[1] = upper;
}

void SetBezierFunctionFromEndDerivatives(int component, KAM_NurbsCurve1d& f, const KAM_Point2d& A, const KAM_Point2d& B,
                                         const KAM_Point2d& B1, const KAM_Point2d& B2, const KAM_Point2d& B3) {
    const double a = Coordinate(component, A), b = Coordinate(component, B);
    const double b1 = Coordinate(component, B1), b2 = Coordinate(component, B2), b3 = Coordinate(component, B3);
    switch (f.Degree()) {
        case 1: {
            const double v[] = {a, b};
            WriteValues(f, v, 2);
            break;
        }
        case 2: {
            const double v[] = {a, b - b1 / 2.0, b};
            WriteValues(f, v, 3);
            break;
        }
        case 3: {
            const double v[] = {a, b - (2.0 / 3.0) * b1 + b2 / 6.0, b - b1 / 3.0, b};
            WriteValues(f, v, 4);
            break;
        }
        case 4: {
            const double v[] = {a, b - 0.75 * b1 + 0.25 * b2 - b3 / 24.0, b - 0.5 * b1 + b2 / 12.0, b - 0.25 * b1, b};
            WriteValues(f, v, 5);
            break;
        }
        default: break;
    }
}

void SetHermiteBezierFunction(int component, KAM_NurbsCurve1d& f, const KAM_Point2d& A, const KAM_Point2d& B,
                              const KAM_Point2d& A1, const KAM_Point2d& B1, const KAM_Point2d& A2,
                              const KAM_Point2d& B2) {
    const double a = Coordinate(component, A), b = Coordinate(component, B);
    const double a1 = Coordinate(component, A1), b1 = Coordinate(component, B1);
    const double a2 = Coordinate(component, A2), b2 = Coordinate(component, B2);
    switch (f.Degree()) {
        case 1: {
            const double v[] = {a, b};
            WriteValues(f, v, 2);
            break;
        }
        case 3: {
            const double v[] = {a, a + a1 / 3.0, b - b1 / 3.0, b};
            WriteValues(f, v, 4);
            break;
        }
        case 5: {
            const double v[] = {a, a + 0.2 * a1, a + 0.4 * a1 + 0.05 * a2, b - 0.4 * b1 + 0.05 * b2, b - 0.2 * b1, b};
            WriteValues(f, v, 6);
            break;
        }
        default: break;
    }
}

bool ProjectStarPoint(const KAM_Point3d& point, const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                      KAM_Point3d& projected, KAM_Point3d& normal) {
    projected = KAM_UNSET_POINT;
    normal = KAM_UNSET_POINT;
    double best = std::numeric_limits<double>::max();
    bool found = false;
    for (const KAM_Geometry3d_ptr& reference : *references) {
        KAM_Point3d q = KAM_UNSET_POINT;
        KAM_Point2d uv;
        double d = KAM_UNSET_VALUE;
        if (const KAM_Surface* surface = KAM_KindCast<KAM_Surface>(reference)) {
            int flags[2] = {0, 0};
            ClosestPointOnSurface(point, KAM_Surface_ptr(reference), q, &uv, &d, flags);
            // A NaN or unset distance never compares below the best.
            if (!(d < best) || !KAM_IsSet(d)) continue;
            PointAndNormal(*surface, uv, projected, normal);
        } else if (const KAM_Face* face = KAM_KindCast<KAM_Face>(reference)) {
            ClosestPointOnFace(point, *face, q, &uv, &d);
            if (!(d < best) || !KAM_IsSet(d) || !face->Surface()) continue;
            PointAndNormal(*face->Surface(), uv, projected, normal);
        } else if (const KAM_MeshAdapter* mesh = KAM_KindCast<KAM_MeshAdapter>(reference)) {
            const KAM_MeshAdapterPoint_ptr hit = mesh->ClosestPoint(point);
            if (!hit) continue;
            // Through the square root, so that a NaN coordinate stays a NaN and never wins.
            d = std::sqrt((hit->Point() - point).SquaredLength());
            if (!(d < best)) continue;
            projected = hit->Point();
            normal = hit->Normal();
        } else {
            continue;
        }
        best = d;
        found = true;
    }
    return found;
}
