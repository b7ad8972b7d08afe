// KAM_Face::ClassifyPoints and IsPointInside, KAM_FaceLoop::ToPolyline: points inside, outside, on loops.
#include "kernel/strips/face_classification.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/tessellation_settings.h"
#include "kernel/base/winding_number.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"

namespace {

// Loops are tessellated finely enough for point tests: ten steps per trim, a point inserted where
// the tangent turns by more than 30 degrees, segments of 1e-4 to 10 parameter units.
KAM_TessellationSettings DefaultLoopSettings() {
    KAM_TessellationSettings s;
    s.initialSegmentCount = 10;
    s.insertCount = 1;
    s.minimumLength = 1e-4;
    s.maximumLength = 10.0;
    s.chordTolerance = 0.0;
    s.angleTolerance = 0.5235987755982989;
    return s;
}

bool IsUsable(const KAM_Point2d& p) { return KAM_IsNumber(p.x) && KAM_IsNumber(p.y); }

double SquaredDistanceToSegment(const KAM_Point2d& p, const KAM_Point2d& a, const KAM_Point2d& b) {
    const double ex = b.x - a.x, ey = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
    const double ee = ex * ex + ey * ey;
    double s = ee > 0.0 ? (px * ex + py * ey) / ee : 0.0;
    s = std::clamp(s, 0.0, 1.0);
    const double dx = px - s * ex, dy = py - s * ey;
    return dx * dx + dy * dy;
}

// The closed polygon's nearest edge, the closing edge included, within the tolerance.
bool IsNearPolygon(const KAM_Point2d* q, int n, const KAM_Point2d& p, double tolerance) {
    const double t2 = tolerance * tolerance;
    for (int i = 0; i < n; ++i)
        if (SquaredDistanceToSegment(p, q[i], q[(i + 1) % n]) <= t2) return true;
    return false;
}

// A cached polyline kept for a trim may run either way along it; the polygon needs loop direction.
bool StartsAtTrimEnd(const KAM_PolylineCurve2d& polyline, const KAM_FaceTrim& trim) {
    const int n = polyline.PointCount();
    if (n < 2) return false;
    const KAM_Point2d first = polyline.Polyline().Points()[0], last = polyline.Polyline().Points()[n - 1];
    const KAM_Point2d start = trim.StartPoint();
    if (!start.IsSet()) return false;
    return (last - start).SquaredLength() < (first - start).SquaredLength();
}

}  // namespace

double FacePointTolerance(double tolerance) {
    constexpr KAM_ToleranceRule kRule{KAM_FACE_POINT_DEFAULT_TOLERANCE, KAM_ZERO_TOLERANCE,
                                      KAM_FACE_POINT_MAX_TOLERANCE, KAM_ToleranceRule::Zero::kDefault, true};
    return kRule.Apply(tolerance);
}

int ClassifyPointInPolygon2d(const KAM_PolylineCurve2d& polygon, const KAM_Point2d& point, double tolerance) {
    const double tol = FacePointTolerance(tolerance);
    const KAM_ObjectArray<KAM_Point2d>& points = polygon.Polyline().Points();
    const int n = points.GetCount();
    if (n < 3) return KAM_WINDING_TOO_FEW_POINTS;
    // An unusable point lies in no polygon.
    if (!IsUsable(point)) return 0;
    // The winding test sees the boundary only where an edge crosses the point's horizontal line
    // within the tolerance; a point that near a slanted edge is on the boundary all the same.
    if (IsNearPolygon(points.GetData(), n, point, tol)) return KAM_WINDING_ON_BOUNDARY;
    int index = 0;
    return WindingNumber2d(points.GetData(), n, point, index, tol);
}

bool KAM_FaceLoop::ToPolyline(KAM_PolylineCurve2d& polygon, const KAM_TessellationSettings* settings) const {
    if (settings) return BuildPolyline(polygon, settings);
    std::shared_ptr<const KAM_PolylineCurve2d> cached = CachedPolygon();
    if (!cached) {
        polygon.Empty();
        return false;
    }
    polygon = *cached;
    return true;
}

bool KAM_FaceLoop::BuildPolyline(KAM_PolylineCurve2d& polygon, const KAM_TessellationSettings* settings) const {
    polygon.Empty();
    if (!IsValid()) return false;
    const KAM_TessellationSettings defaults = DefaultLoopSettings();
    const KAM_TessellationSettings& s = settings ? *settings : defaults;
    KAM_PolylineCurve2d piece;
    for (int i = 0; i < m_trims.GetCount(); ++i) {
        const KAM_FaceTrim* trim = m_trims[i].Get();
        if (!trim) return false;
        const KAM_PolylineCurve2d* source = trim->CachedPolyline();
        if (source) {
            if (StartsAtTrimEnd(*source, *trim)) {
                piece = *source;
                if (!piece.Reverse()) return false;
                source = &piece;
            }
        } else {
            KAM_Curve2d_ptr curve = trim->Curve();
            if (!curve) return false;
            if (trim->IsReversed()) {
                KAM_Curve2d_ptr reversed(curve->Duplicate());
                if (!reversed || !reversed->Reverse()) return false;
                curve = reversed;
            }
            if (!TessellateCurve2d(*curve, s, piece)) return false;
            source = &piece;
        }
        // Each later piece starts where the previous one ended: its first point is left out.
        const int start = i == 0 ? 0 : 1;
        const int expected = source->PointCount() - start;
        if (expected <= 0 || polygon.Append(*source, start) != expected) {
            polygon.Empty();
            return false;
        }
    }
    return true;
}

bool KAM_Face::ClassifyPoints(const KAM_ObjectArray<KAM_Point2d>& points, KAM_Array<int>& codes,
                              KAM_Array<unsigned char>& flags, double tolerance) const {
    const int n = points.GetCount();
    codes.SetCount(n);
    flags.SetCount(n);
    for (int i = 0; i < n; ++i) {
        codes[i] = KAM_FACE_POINT_UNCLASSIFIED;
        flags[i] = 0;
    }
    if (!IsValid() || !m_surface) return false;
    const double tol = FacePointTolerance(tolerance);

    const KAM_Interval du = m_surface->Domain(0), dv = m_surface->Domain(1);
    const double u0 = du.Min() - tol, u1 = du.Max() + tol, v0 = dv.Min() - tol, v1 = dv.Max() + tol;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const KAM_Point2d& p = points[i];
        const bool inBox = IsUsable(p) && p.x >= u0 && p.x <= u1 && p.y >= v0 && p.y <= v1;
        codes[i] = inBox ? -1 : 0;
        any = any || inBox;
    }
    if (!any) return true;

    // Loop polygons come from each loop's cache, fetched on first need.
    const int loopCount = m_loops.GetCount();
    std::vector<std::shared_ptr<const KAM_PolylineCurve2d>> polygons(static_cast<std::size_t>(std::max(loopCount, 1)));
    std::vector<bool> fetched(polygons.size(), false);
    auto polygon = [&](int j) -> const KAM_PolylineCurve2d* {
        if (j < 0 || j >= loopCount) return nullptr;
        const std::size_t k = static_cast<std::size_t>(j);
        if (!fetched[k]) {
            const KAM_FaceLoop* loop = m_loops[j].Get();
            if (loop) polygons[k] = loop->CachedPolygon();
            fetched[k] = true;
        }
        return polygons[k].get();
    };

    for (int i = 0; i < n; ++i) {
        if (codes[i] >= 0) continue;
        const KAM_PolylineCurve2d* outer = polygon(0);
        const int r = outer ? ClassifyPointInPolygon2d(*outer, points[i], tol) : KAM_WINDING_TOO_FEW_POINTS;
        if (r == KAM_WINDING_TOO_FEW_POINTS) {
            codes[i] = KAM_FACE_POINT_UNCLASSIFIED;
        } else if (r == KAM_WINDING_ON_BOUNDARY) {
            flags[i] = 1;
        } else if (r == 0) {
            codes[i] = 0;
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 1; j < loopCount && codes[i] < 0 && flags[i] == 0; ++j) {
            const KAM_PolylineCurve2d* hole = polygon(j);
            const int r = hole ? ClassifyPointInPolygon2d(*hole, points[i], tol) : KAM_WINDING_TOO_FEW_POINTS;
            if (r == KAM_WINDING_TOO_FEW_POINTS) {
                codes[i] = KAM_FACE_POINT_UNCLASSIFIED;
            } else if (r == KAM_WINDING_ON_BOUNDARY) {
                codes[i] = -(j + 1);
                flags[i] = 1;
            } else if (r != 0) {
                codes[i] = j;
            }
        }
    }
    return true;
}

bool KAM_Face::IsPointInside(const KAM_Point2d& point, double tolerance) const {
    unsigned char onBoundary = 0;
    return IsValid() && ClassifyPointsInFace(*this, point, onBoundary, tolerance) < 0;
}

int ClassifyPointsInFace(const KAM_Face& face, const KAM_Point2d& point, unsigned char& onBoundary, double tolerance) {
    KAM_ObjectArray<KAM_Point2d> points(1);
    points.Append(point);
    KAM_Array<int> codes(10);
    KAM_Array<unsigned char> flags(10);
    // An invalid face gives the unclassified code, answered below.
    (void)face.ClassifyPoints(points, codes, flags, tolerance);
    onBoundary = flags.GetCount() > 0 ? flags[0] : 0;
    return codes.GetCount() > 0 ? codes[0] : KAM_FACE_POINT_UNCLASSIFIED;
}
