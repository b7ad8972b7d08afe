// Picking and control polygons.
#include "document/geometry/cv_picking.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "document/geometry/curve_cv_editing.h"
#include "document/geometry/host_geometry_utilities.h"
#include "document/geometry/surface_cv_editing.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_x_event.h"

namespace {

constexpr double kMeetTolerance = 1e-5;
// Below this the XY determinant or a coordinate step counts as zero.
constexpr double kZeroStep = 1e-5;
// How far past a segment's ends a projection still counts as on it, in its parameter.
constexpr double kParameterSlack = 1e-5;
// The first best distance of a leg pick.
constexpr double kLegStart = 999999.9;
// The end fifths of a boundary accept an extrapolation.
constexpr double kEndFraction = 0.2;

double Far() { return std::numeric_limits<double>::max(); }

ON_3dPoint ClosestOnInfiniteLine(const ON_Line& line, const ON_3dPoint& p) {
    double t = 0;
    if (!line.ClosestPointTo(p, &t)) return line.from;
    return line.PointAt(t);
}

ON_SimpleArray<ON_3dPoint> Row(const ON_NurbsSurface& s, int dir, int r) {
    ON_SimpleArray<ON_3dPoint> out;
    if (std::unique_ptr<ON_Polyline> row{GetControlPolygonPolylines(s, dir, r)})
        for (int k = 0; k < row->Count(); ++k) out.Append((*row)[k]);
    return out;
}

}  // namespace

ON_Polyline GetCurveControlPolygon(const ON_NurbsCurve* curve) {
    ON_Polyline out;
    if (!curve) return out;
    for (int i = 0; i < curve->CVCount(); ++i) {
        ON_3dPoint p;
        if (curve->GetCV(i, p)) out.Append(p);
    }
    return out;
}

ON_Polyline* GetControlPolygonPolylines(const ON_NurbsSurface& surface, int dir, int r) {
    if ((dir != 0 && dir != 1) || r < 0 || r >= surface.CVCount(dir)) return nullptr;
    auto* out = new ON_Polyline();
    const int count = surface.CVCount(1 - dir);
    for (int k = 0; k < count; ++k) {
        ON_3dPoint p;
        if (dir == 0 ? surface.GetCV(r, k, p) : surface.GetCV(k, r, p)) out->Append(p);
    }
    return out;
}

bool SetSurfaceCVRow(ON_NurbsSurface& surface, const ON_3dPointArray& points, int dir, int r) {
    if ((dir != 0 && dir != 1) || r < 0 || r >= surface.CVCount(dir)) return false;
    const int count = surface.CVCount(1 - dir);
    // A shorter list would be read past its end.
    if (points.Count() < count) return false;
    for (int k = 0; k < count; ++k) {
        if (dir == 0)
            (void)SetSurfaceCVWeighted(surface, points[k], r, k);  // indices in range
        else
            (void)SetSurfaceCVWeighted(surface, points[k], k, r);
    }
    return true;
}

double IntersectLinesClosest(const ON_Line& a, const ON_Line& b) {
    double s = 0, t = 0;
    if (!ON_Intersect(b, a, &s, &t)) {
        // Parallel: the nearest places include an end of one of them.
        return std::min({b.DistanceTo(a.from), b.DistanceTo(a.to), a.DistanceTo(b.from), a.DistanceTo(b.to)});
    }
    const bool clamped_b = s < 0.0 || s > 1.0;
    const bool clamped_a = t < 0.0 || t > 1.0;
    s = std::clamp(s, 0.0, 1.0);
    t = std::clamp(t, 0.0, 1.0);
    const ON_3dPoint pb = b.PointAt(s), pa = a.PointAt(t);
    double d = pb.DistanceTo(pa);
    if (clamped_b) d = std::min(d, a.DistanceTo(pb));
    if (clamped_a) d = std::min(d, b.DistanceTo(pa));
    return d;
}

bool IntersectLineSegments(const ON_Line& a, const ON_Line& b, ON_3dPoint& point) {
    if (a.BoundingBox().IsDisjoint(b.BoundingBox())) return false;
    const ON_3dVector da = a.to - a.from, db = b.to - b.from;
    const double det = db.y * da.x - db.x * da.y;
    if (std::abs(det) < kZeroStep) return false;
    const double s = ((b.from.x - a.from.x) * da.y - (b.from.y - a.from.y) * da.x) / det;
    if (s < 0.0 || s > 1.0) return false;
    double t = 0;
    if (std::abs(da.y) > kZeroStep)
        t = (s * db.y + b.from.y - a.from.y) / da.y;
    else if (std::abs(da.z) > kZeroStep)
        t = (s * db.z + b.from.z - a.from.z) / da.z;
    else if (std::abs(da.x) > kZeroStep)
        t = (s * db.x + b.from.x - a.from.x) / da.x;
    else
        return false;
    if (t < 0.0 || t > 1.0) return false;
    const ON_3dPoint pa = a.PointAt(t);
    if (pa.DistanceTo(b.PointAt(s)) > kMeetTolerance) return false;
    point = pa;
    return true;
}

namespace {

int NearestProjected(const ON_Line& segment, const ON_SimpleArray<ON_3dPoint>& points, double& distance,
                     ON_3dPoint* foot) {
    distance = Far();
    int best = -1;
    for (int i = 0; i < points.Count(); ++i) {
        double t = 0;
        if (!segment.ClosestPointTo(points[i], &t) || t < -kParameterSlack || t > 1.0 + kParameterSlack) continue;
        const ON_3dPoint q = segment.PointAt(t);
        const double d = points[i].DistanceTo(q);
        if (d < distance) {
            distance = d;
            best = i;
            if (foot) *foot = q;
        }
    }
    return best;
}

}  // namespace

int FindPointNearLine(const ON_Line& segment, const ON_SimpleArray<ON_3dPoint>& points, double& distance) {
    return NearestProjected(segment, points, distance, nullptr);
}

int FindPolylineVertexNearLine(const ON_Line& segment, const ON_PolylineCurve& polyline, double& distance,
                               ON_3dPoint& point) {
    ON_SimpleArray<ON_3dPoint> points;
    for (int i = 0; i < polyline.m_pline.Count(); ++i) points.Append(polyline.m_pline[i]);
    return NearestProjected(segment, points, distance, &point);
}

int PickCurveCV(const ON_Line& pick, const ON_NurbsCurve& curve, ON_3dPoint& point) {
    int best = -1;
    double best_d = Far();
    for (int i = 0; i < curve.CVCount(); ++i) {
        ON_3dPoint cv;
        if (!curve.GetCV(i, cv)) continue;
        const ON_3dPoint q = ClosestOnInfiniteLine(pick, cv);
        const double d = cv.DistanceTo(q);
        if (d < best_d) {
            best_d = d;
            best = i;
            point = q;
        }
    }
    return best;
}

KAM_IndexPair PickSurfaceCV(const ON_Line& pick, const ON_NurbsSurface& surface, ON_3dPoint& point) {
    KAM_IndexPair best(-1, -1);
    double best_d = Far();
    for (int i = 0; i < surface.CVCount(0); ++i)
        for (int j = 0; j < surface.CVCount(1); ++j) {
            ON_3dPoint cv;
            if (!surface.GetCV(i, j, cv)) continue;
            const double d = cv.DistanceTo(ClosestOnInfiniteLine(pick, cv));
            if (d < best_d) {
                best_d = d;
                best = {i, j};
            }
        }
    if (best.first >= 0) {
        const ON_3dPoint on_surface = GetSurfaceCVPoint(surface, best.first, best.second);
        if (on_surface.IsValid()) point = ClosestOnInfiniteLine(pick, on_surface);
    }
    return best;
}

namespace {

// The nearest leg of a point list to the pick segment; point on the leg at its closest approach.
int NearestLeg(const ON_Line& pick, const ON_SimpleArray<ON_3dPoint>& points, ON_3dPoint& point) {
    int best = -1;
    double best_d = kLegStart;
    for (int i = 0; i + 1 < points.Count(); ++i) {
        const double d = IntersectLinesClosest(ON_Line(points[i], points[i + 1]), pick);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    if (best >= 0) {
        const ON_Line leg(points[best], points[best + 1]);
        double s = 0, t = 0;
        if (!ON_Intersect(leg, pick, &s, &t)) s = 0.0;
        point = leg.PointAt(std::clamp(s, 0.0, 1.0));
    }
    return best;
}

}  // namespace

int PickCurveSegment(const ON_Line& pick, const ON_NurbsCurve& curve, ON_3dPoint& point) {
    if (curve.CVCount() < 2) return -1;
    const ON_Polyline polygon = GetCurveControlPolygon(&curve);
    return NearestLeg(pick, polygon, point);
}

int IntersectLineWithPolyline(const ON_Line& pick, const ON_SimpleArray<ON_3dPoint>* points, ON_3dPoint& point) {
    if (!points || points->Count() == 0) return -1;
    return NearestLeg(pick, *points, point);
}

KAM_IndexPair PickSurfaceCVRow(const ON_Line& pick, const ON_NurbsSurface& surface, bool boundary_only,
                               ON_3dPoint& point, KAM_IndexPair& cv, KAM_IndexPair& neighbour) {
    KAM_IndexPair result(-1, -1);
    if (surface.CVCount(0) == 0 || surface.CVCount(1) == 0) return result;
    const int closed_dir = ClosedEditDirection(surface);
    double best = Far();
    for (int dir = 0; dir < 2; ++dir) {
        const int rows = surface.CVCount(dir);
        for (int r = 0; r < rows; ++r) {
            if (boundary_only && (dir == closed_dir || (r != 0 && r != rows - 1))) continue;
            const ON_SimpleArray<ON_3dPoint> row = Row(surface, dir, r);
            ON_3dPoint at;
            const int k = IntersectLineWithPolyline(pick, &row, at);
            if (k < 0) continue;
            const double d = IntersectLinesClosest(ON_Line(row[k], row[k + 1]), pick);
            if (!(d < best)) continue;
            best = d;
            result = {dir, r};
            point = at;
            const int end = at.DistanceTo(row[k + 1]) < at.DistanceTo(row[k]) ? k + 1 : k;
            cv = dir == 0 ? KAM_IndexPair(r, end) : KAM_IndexPair(end, r);
        }
    }
    if (result.first < 0) return result;
    const int dir = result.first, r = result.second;
    const int count = surface.CVCount(dir);
    if (r == 0) {
        neighbour = {dir, 1};
    } else if (r == count - 1) {
        neighbour = {dir, count - 2};
    } else {
        ON_SimpleArray<ON_X_EVENT> hits;
        if (pick.IntersectSurface(&surface, hits) > 0 && hits.Count() > 0) {
            ON_3dPoint at_cv;
            double u = 0, v = 0;
            (void)surface.GetCV(cv.first, cv.second, at_cv);
            if (!surface.GetClosestPoint(at_cv, &u, &v)) u = v = 0;
            const double hit = dir == 0 ? hits[0].m_b[0] : hits[0].m_b[1];
            const double own = dir == 0 ? u : v;
            neighbour = {dir, own <= hit ? r + 1 : r - 1};
        } else {
            double below = 0, above = 0;
            (void)FindPointNearLine(pick, Row(surface, dir, r - 1), below);
            (void)FindPointNearLine(pick, Row(surface, dir, r + 1), above);
            neighbour = {dir, above <= below ? r + 1 : r - 1};
        }
    }
    return result;
}

bool PickExtrapolationEnd(const ON_NurbsSurface& surface, bool& at_start, const ON_3dPoint& x, int dir, int r) {
    if (dir < 0 || dir >= 2 || IsSurfaceClosedInDirection(surface, 0) || IsSurfaceClosedInDirection(surface, 1))
        return false;
    if (!surface.IsValid()) return false;
    const int code = dir == 0 ? (r == 0 ? kBoundaryUStart : kBoundaryUEnd) : (r == 0 ? kBoundaryVStart : kBoundaryVEnd);
    std::unique_ptr<ON_NurbsCurve> boundary(GetSurfaceBoundaryNurbsCurve(&surface, code));
    if (!boundary || !boundary->IsValid()) return false;
    double t = 0;
    const ON_Interval d = boundary->Domain();
    if (!(d[1] - d[0] > 0.0) || !boundary->GetClosestPoint(x, &t)) return false;
    bool result = false;
    if ((t - d[0]) / (d[1] - d[0]) < kEndFraction) {
        at_start = true;
        result = true;
    }
    if ((d[1] - t) / (d[1] - d[0]) < kEndFraction) {
        at_start = false;
        result = true;
    }
    return result;
}
