// The pieces of a curve on a face's surface that lie inside the face.
#include "document/geometry/face_iso_lines.h"

#include "document/conversions/face_queries.h"
#include "document/conversions/on_curve_on_surface.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

// Halvings of the segment between an inside and an outside point: far more than the precision needs.
constexpr int kMaxHalvings = 60;

bool Inside(const ON_BrepFace& face, const ON_3dPoint& p) {
    return IsPointInFace(face, ON_2dPoint(p.x, p.y), kFaceIsoPointTolerance);
}

// The boundary point between inside and outside, to within the precision in space.
ON_3dPoint BoundaryPoint(const ON_BrepFace& face, ON_3dPoint inside, ON_3dPoint outside, double precision) {
    for (int i = 0; i < kMaxHalvings; ++i) {
        if (face.PointAt(inside.x, inside.y).DistanceTo(face.PointAt(outside.x, outside.y)) < precision) break;
        const ON_3dPoint mid = (inside + outside) * 0.5;
        (Inside(face, mid) ? inside : outside) = mid;
    }
    return inside;
}

void AddPiece(const ON_BrepFace& face, const ON_3dPointArray& run, ON_SimpleArray<ON_Curve*>& out) {
    if (run.Count() < 2) return;
    ON_3dPointArray space;
    for (int i = 0; i < run.Count(); ++i) space.Append(face.PointAt(run[i].x, run[i].y));
    auto* c2 = new ON_PolylineCurve(run);
    (void)c2->ChangeDimension(2);  // points of the parameter plane
    out.Append(KAM_ON_CurveOnSurface::Owning(c2, new ON_PolylineCurve(space), &face));
}

}  // namespace

ON_SimpleArray<ON_Curve*> BuildFaceIsoLineMeshes(const ON_CurveOnSurface& curve, const ON_Surface* surface,
                                                 double tolerance) {
    ON_SimpleArray<ON_Curve*> out;
    const ON_BrepFace* face = ON_BrepFace::Cast(surface);
    if (!face || !curve.m_c2) return out;
    ON_SimpleArray<ON_3dPoint> points;
    if (const ON_PolylineCurve* polyline = ON_PolylineCurve::Cast(curve.m_c2)) {
        for (int i = 0; i < polyline->PointCount(); ++i) points.Append(polyline->m_pline[i]);
    } else if (!curve.m_c2->IsPolyline(&points)) {
        return out;
    }
    const double precision = 0.5 * tolerance;
    ON_3dPointArray run;
    bool previous_inside = false;
    for (int i = 0; i < points.Count(); ++i) {
        const ON_3dPoint p(points[i].x, points[i].y, 0.0);
        const bool inside = Inside(*face, p);
        if (inside && !previous_inside && i > 0) {
            const ON_3dPoint q(points[i - 1].x, points[i - 1].y, 0.0);
            const ON_3dPoint b = BoundaryPoint(*face, p, q, precision);
            if (b != p) run.Append(b);
        }
        if (inside) run.Append(p);
        if (!inside && previous_inside) {
            const ON_3dPoint last = run[run.Count() - 1];
            const ON_3dPoint b = BoundaryPoint(*face, last, p, precision);
            if (b != last) run.Append(b);
            AddPiece(*face, run, out);
            run.SetCount(0);
        }
        previous_inside = inside;
    }
    AddPiece(*face, run, out);
    return out;
}
