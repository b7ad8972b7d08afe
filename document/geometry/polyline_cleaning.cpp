// Comparing and cleaning host polyline curves.
#include "document/geometry/polyline_cleaning.h"

#include <vector>

#include "kernel/base/point3d.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

bool SameInOrder(const ON_Polyline& a, const ON_Polyline& b, bool mirrored) {
    const int n = a.Count();
    for (int i = 0; i < n; ++i)
        if (a[i].DistanceTo(b[mirrored ? n - 1 - i : i]) > kPolylinePointTolerance) return false;
    return true;
}

struct Vertex {
    ON_3dPoint point;
    double t;
};

// The distance from p to the polyline of the vertices first .. last.
double DistanceToChain(const std::vector<Vertex>& v, size_t first, size_t last, const ON_3dPoint& p) {
    double best = p.DistanceTo(v[first].point);
    for (size_t i = first; i < last; ++i) {
        const double d = ON_Line(v[i].point, v[i + 1].point).DistanceTo(p);
        if (d < best) best = d;
    }
    return best;
}

double TurnAngle(const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c) {
    const ON_3dVector in = b - a, out = c - b;
    return AngleBetween3d(KAM_Point3d(in.x, in.y, in.z), KAM_Point3d(out.x, out.y, out.z));
}

}  // namespace

bool IsSamePolyline(const ON_PolylineCurve& a, const ON_PolylineCurve& b) {
    if (a.PointCount() != b.PointCount()) return false;
    return SameInOrder(a.m_pline, b.m_pline, false) || SameInOrder(a.m_pline, b.m_pline, true);
}

namespace {

bool Clean(ON_PolylineCurve& curve, bool keep_straight) {
    const int n = curve.PointCount();
    if (n < 3) return false;
    const bool has_parameters = curve.m_t.Count() == n;
    std::vector<Vertex> v;
    v.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v.push_back({curve.m_pline[i], has_parameters ? curve.m_t[i] : i});
    bool changed = false;

    // Short segments: a point within the tolerance of the last kept one goes; the last point stays and
    // takes the place of a kept one it is too close to.
    std::vector<Vertex> kept{v.front()};
    for (size_t i = 1; i < v.size(); ++i) {
        const bool last = i + 1 == v.size();
        if (v[i].point.DistanceTo(kept.back().point) > kPolylinePointTolerance) {
            kept.push_back(v[i]);
        } else {
            changed = true;
            if (last && kept.size() > 1) kept.back() = v[i];
        }
    }
    v.swap(kept);

    // Ends folded back onto the polyline of the inner points.
    if (v.size() >= 4 && DistanceToChain(v, 1, v.size() - 2, v.back().point) <= kPolylinePointTolerance) {
        v.pop_back();
        changed = true;
    }
    if (v.size() >= 4 && DistanceToChain(v, 1, v.size() - 2, v.front().point) <= kPolylinePointTolerance) {
        v.erase(v.begin());
        changed = true;
    }

    // Inner points where the polyline runs straight on, measured from the last kept point.
    if (!keep_straight && v.size() >= 3) {
        kept.assign(1, v.front());
        for (size_t i = 1; i + 1 < v.size(); ++i) {
            if (TurnAngle(kept.back().point, v[i].point, v[i + 1].point) <= kPolylineStraightAngle) {
                changed = true;
                continue;
            }
            kept.push_back(v[i]);
        }
        kept.push_back(v.back());
        v.swap(kept);
    }

    if (!changed) return false;
    ON_3dPointArray points;
    for (const Vertex& x : v) points.Append(x.point);
    const int dimension = curve.Dimension();
    curve.m_pline = ON_Polyline(points);
    curve.m_t.SetCount(0);
    for (const Vertex& x : v) curve.m_t.Append(x.t);
    if (!curve.IsValid()) {
        curve = points;
        (void)curve.ChangeDimension(dimension);  // the dimension it had, 2 or 3
    }
    return true;
}

}  // namespace

bool CleanPolylineCurve(ON_PolylineCurve& curve) { return Clean(curve, false); }

bool CleanPolylineCurveEnds(ON_PolylineCurve& curve) { return Clean(curve, true); }
