// A curve to a polyline by halving its spans.
#include "platform/rhino/rhino_curve_polyline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kMaxDepth = 16;
constexpr size_t kMaxSegments = size_t(1) << 16;

struct Bounds {
    double angle = 0, chord = 0, tolerance = 0, min_edge = 0, max_edge = 0;
};

double DistanceToSegment(const ON_3dPoint& p, const ON_3dPoint& a, const ON_3dPoint& b) {
    const ON_3dVector ab = b - a;
    const double length2 = ab * ab;
    double s = length2 > 0.0 ? ((p - a) * ab) / length2 : 0.0;
    s = std::clamp(s, 0.0, 1.0);
    return (p - (a + ab * s)).Length();
}

// The angle between the curve's tangents at two parameters; 0 when either has none.
double TangentAngle(const ON_Curve& c, double t0, double t1) {
    ON_3dVector a = c.DerivativeAt(t0), b = c.DerivativeAt(t1);
    if (!a.Unitize() || !b.Unitize()) return 0.0;
    return std::acos(std::clamp(a * b, -1.0, 1.0));
}

bool Fine(const ON_Curve& c, double t0, double t1, const Bounds& b) {
    const double tm = 0.5 * (t0 + t1);
    const ON_3dPoint p0 = c.PointAt(t0), p1 = c.PointAt(t1), pm = c.PointAt(tm);
    // Lengths and turning through the midpoint too: a closed span has equal ends and tangents.
    const double edge = (p1 - p0).Length();
    const double halves = (pm - p0).Length() + (p1 - pm).Length();
    if (b.min_edge > 0.0 && halves < 2.0 * b.min_edge) return true;  // its halves would be too short
    if (b.max_edge > 0.0 && std::max(edge, halves) > b.max_edge) return false;
    if (b.angle > 0.0 && TangentAngle(c, t0, tm) + TangentAngle(c, tm, t1) > b.angle) return false;
    if (b.chord > 0.0 && DistanceToSegment(pm, p0, p1) > b.chord) return false;
    if (b.tolerance > 0.0)
        for (double f : {0.25, 0.5, 0.75})
            if (DistanceToSegment(c.PointAt(t0 + f * (t1 - t0)), p0, p1) > b.tolerance) return false;
    return true;
}

void Halve(const ON_Curve& c, double t0, double t1, int depth, const Bounds& b, std::vector<double>& out) {
    if (depth >= kMaxDepth || out.size() >= kMaxSegments || Fine(c, t0, t1, b)) {
        out.push_back(t1);
        return;
    }
    const double tm = 0.5 * (t0 + t1);
    Halve(c, t0, tm, depth + 1, b, out);
    Halve(c, tm, t1, depth + 1, b, out);
}

}  // namespace

int RhinoConvertCurveToPolyline(const ON_Curve& curve, int min_segments, int max_segments, double angle_tolerance,
                                double chord_tolerance, double tolerance, double min_edge_length,
                                double max_edge_length, int, ON_PolylineCurve& polyline, bool drop_zero_length,
                                const ON_Interval* sub_domain) {
    for (double v : {angle_tolerance, chord_tolerance, tolerance, min_edge_length, max_edge_length})
        if (!std::isfinite(v)) return 0;
    if (!curve.IsValid()) return 0;
    const ON_Interval domain = curve.Domain();
    double a = domain.Min(), z = domain.Max();
    if (sub_domain) {
        if (!(sub_domain->Min() >= a && sub_domain->Max() <= z && sub_domain->Min() < sub_domain->Max())) return 0;
        a = sub_domain->Min();
        z = sub_domain->Max();
    }
    const Bounds b{angle_tolerance, chord_tolerance, tolerance, min_edge_length, max_edge_length};
    // The span breaks inside [a, z], so that a kink at a knot is a vertex.
    std::vector<double> breaks{a};
    const int spans = curve.SpanCount();
    std::vector<double> knots(static_cast<size_t>(std::max(spans, 0)) + 1);
    if (spans > 0 && curve.GetSpanVector(knots.data()))
        for (double k : knots)
            if (k > a && k < z) breaks.push_back(k);
    breaks.push_back(z);
    std::vector<double> ts{a};
    for (size_t i = 0; i + 1 < breaks.size(); ++i) {
        if (b.angle <= 0.0 && b.chord <= 0.0 && b.tolerance <= 0.0 && b.max_edge <= 0.0) {
            for (int k = 1; k <= 8; ++k) ts.push_back(breaks[i] + (breaks[i + 1] - breaks[i]) * k / 8.0);
            continue;
        }
        Halve(curve, breaks[i], breaks[i + 1], 0, b, ts);
    }
    // At least min_segments: the longest (in parameter) halved first.
    while (min_segments > 0 && static_cast<int>(ts.size()) - 1 < min_segments && ts.size() < kMaxSegments) {
        size_t longest = 0;
        for (size_t i = 1; i + 1 < ts.size(); ++i)
            if (ts[i + 1] - ts[i] > ts[longest + 1] - ts[longest]) longest = i;
        ts.insert(ts.begin() + static_cast<std::ptrdiff_t>(longest) + 1, 0.5 * (ts[longest] + ts[longest + 1]));
    }
    // At most max_segments: the shortest merged with its neighbour first.
    while (max_segments > 0 && static_cast<int>(ts.size()) - 1 > max_segments && ts.size() > 2) {
        size_t shortest = 1;
        for (size_t i = 1; i + 1 < ts.size(); ++i)
            if (ts[i + 1] - ts[i - 1] < ts[shortest + 1] - ts[shortest - 1]) shortest = i;
        ts.erase(ts.begin() + static_cast<std::ptrdiff_t>(shortest));
    }
    ON_PolylineCurve out;
    for (double t : ts) {
        const ON_3dPoint p = curve.PointAt(t);
        if (!p.IsValid()) return 0;
        if (drop_zero_length && out.m_pline.Count() > 0 && p == out.m_pline[out.m_pline.Count() - 1]) continue;
        out.m_pline.Append(p);
        out.m_t.Append(t);
    }
    if (out.m_pline.Count() < 2) return 0;  // a curve of no length
    polyline = out;
    return polyline.PointCount();
}
