// Corner data of hole-filling patches: the Bezier function fillers and the star point projection.
#include "kernel/patches/patch_corner_data.h"

#include <cmath>
#include <limits>

#include "kernel/base/face.h"
#include "kernel/base/mesh_adapter.h"
#include "kernel/base/surface.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/queries/surface_closest_point.h"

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

}  // namespace

void SetBezierFunctionFromEndDerivatives(int component, KAM_NurbsCurve1d& f, const KAM_Point2d& A,
                                         const KAM_Point2d& B, const KAM_Point2d& B1, const KAM_Point2d& B2,
                                         const KAM_Point2d& B3) {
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
        default:
            break;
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
        default:
            break;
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
