// Curve-curve intersections and boundary crossings.
#include "document/geometry/curve_intersections.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "document/geometry/curve_deviation_hook.h"
#include "document/geometry/cv_picking.h"
#include "document/geometry/host_geometry_utilities.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_surface.h"

namespace {

constexpr double kSmallestTolerance = 1e-5;
// Boxes within this many tolerances hold pieces that may meet.
constexpr double kNearFactor = 5.0;
constexpr int kCoarsePieces = 10;
constexpr int kFinePieces = 20;
constexpr int kCoarseSamples = 10;
constexpr int kFallbackSamples = 100;
constexpr int kFewestSamples = 100;
constexpr int kMostSamples = 800;
constexpr double kLengthFraction = 1e-8;
// Line parameters of a candidate pair may reach this far past the segments' ends.
constexpr double kSegmentSlack = 0.01;
// B's segments are boxed in runs of this many for the pair tests.
constexpr int kRunLength = 16;
// End points are searched within this many tolerances.
constexpr double kEndSearchFactor = 2.0;

double Far() { return std::numeric_limits<double>::max(); }

// The deviation of A against B: the distance and, when measured, the parameters of the approach.
void Measure(const ON_Curve& a, const ON_Curve& b, int samples, double& distance, double& t_a, double& t_b) {
    distance = kNotMeasurableDistance;
    const KAM_CurveToCurveDeviation measure = GetCurveToCurveDeviation();
    if (!measure) return;
    KAM_CurveDeviationRecord record;
    measure(record, a, b, samples);
    if (!record.valid || record.samples.Count() == 0 || record.minimum_index < 0 ||
        record.minimum_index >= record.samples.Count())
        return;
    distance = record.minimum;
    double t = 0;
    if (a.GetClosestPoint(record.minimum_point, &t)) t_a = t;
    if (b.GetClosestPoint(record.samples[record.minimum_index], &t)) t_b = t;
}

bool Near(const ON_BoundingBox& p, const ON_BoundingBox& q, double x) { return !p.IsFartherThan(kNearFactor * x, q); }

std::vector<ON_BoundingBox> PieceBoxes(const ON_Curve& c, int n) {
    std::vector<ON_BoundingBox> boxes;
    const ON_Interval d = c.Domain();
    for (int k = 0; k < n; ++k) {
        std::unique_ptr<ON_Curve> piece(
            ExtractSubCurve(&c, ON_Interval(d.ParameterAt(double(k) / n), d.ParameterAt(double(k + 1) / n))));
        boxes.push_back(piece ? piece->BoundingBox() : ON_BoundingBox());
    }
    return boxes;
}

ON_Interval Piece(const ON_Interval& d, int k, int n) {
    return ON_Interval(d.ParameterAt(double(k) / n), d.ParameterAt(double(k + 1) / n));
}

int SampleCount(const ON_Curve& a, const ON_Curve& b, double x, bool& ok) {
    double la = 0, lb = 0;
    ok = a.GetLength(&la, kLengthFraction) && b.GetLength(&lb, kLengthFraction);
    const double n = 0.5 * (la + lb) / x;
    if (!(n < static_cast<double>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
    return std::max(static_cast<int>(n), kFewestSamples);
}

struct Entry {
    double ta, tb, distance;
    int i, j;
};

// The parameter of the point on c nearest p within [lo, hi] of its domain; fallback when none.
double ProjectWithin(const ON_Curve& c, const ON_3dPoint& p, double lo, double hi, double fallback) {
    const ON_Interval d = c.Domain();
    const ON_Interval window(std::max(lo, d.Min()), std::min(hi, d.Max()));
    double t = 0;
    if (window.IsIncreasing() && c.GetClosestPoint(p, &t, 0.0, &window)) return t;
    return fallback;
}

}  // namespace

bool LocateCurveCurveApproach(const ON_Curve& a, const ON_Curve& b, double x, int n, ON_Interval& interval_a,
                              ON_Interval& interval_b, double& distance, double& t_a, double& t_b) {
    const ON_Interval da = a.Domain(), db = b.Domain();
    interval_a = da;
    interval_b = db;
    distance = Far();
    t_a = da[0];
    t_b = db[0];
    if (!Near(a.BoundingBox(), b.BoundingBox(), x)) {
        Measure(a, b, kCoarseSamples, distance, t_a, t_b);
        return false;
    }
    if (n > 0) {
        // B's pieces are the same for every piece of A: their boxes are made once.
        const std::vector<ON_BoundingBox> boxes_b = PieceBoxes(b, n);
        const std::vector<ON_BoundingBox> boxes_a = PieceBoxes(a, n);
        bool any = false;
        for (int p = 0; p < n; ++p)
            for (int q = 0; q < n; ++q) {
                if (!boxes_a[static_cast<size_t>(p)].IsValid() || !boxes_b[static_cast<size_t>(q)].IsValid() ||
                    !Near(boxes_a[static_cast<size_t>(p)], boxes_b[static_cast<size_t>(q)], x))
                    continue;
                const ON_Interval pa = Piece(da, p, n), pb = Piece(db, q, n);
                if (!any) {
                    interval_a = pa;
                    interval_b = pb;
                    any = true;
                } else {
                    interval_a =
                        ON_Interval(std::min(interval_a.Min(), pa.Min()), std::max(interval_a.Max(), pa.Max()));
                    interval_b =
                        ON_Interval(std::min(interval_b.Min(), pb.Min()), std::max(interval_b.Max(), pb.Max()));
                }
            }
        if (any) return true;
    }
    Measure(a, b, kFallbackSamples, distance, t_a, t_b);
    return false;
}

int FindCurveCurveIntersections(const ON_Curve* a, const ON_Curve* b, double x, ON_SimpleArray<double>& t_a,
                                ON_SimpleArray<double>& t_b, ON_SimpleArray<double>& distances) {
    if (!a || !b || !(x >= kSmallestTolerance)) return 0;
    auto append = [&](double ta, double tb, double d) {
        t_a.Append(ta);
        t_b.Append(tb);
        distances.Append(d);
    };
    ON_Interval ia, ib;
    double d = 0, ta = 0, tb = 0;
    if (!LocateCurveCurveApproach(*a, *b, x, kCoarsePieces, ia, ib, d, ta, tb)) {
        append(ta, tb, d);
        return 0;
    }
    std::unique_ptr<ON_Curve> pa(ExtractSubCurve(a, ia)), pb(ExtractSubCurve(b, ib));
    if (!pa || !pb) return 0;
    bool ok = true;
    int n = SampleCount(*pa, *pb, x, ok);
    if (!ok) return 0;
    if (n > kMostSamples) {
        ON_Interval ja, jb;
        if (!LocateCurveCurveApproach(*pa, *pb, x, kFinePieces, ja, jb, d, ta, tb)) {
            double sa = ta, sb = tb;
            if (!a->GetClosestPoint(pa->PointAt(ta), &sa)) sa = ta;
            if (!b->GetClosestPoint(pb->PointAt(tb), &sb)) sb = tb;
            append(sa, sb, d);
            return 0;
        }
        pa.reset(ExtractSubCurve(a, ja));
        pb.reset(ExtractSubCurve(b, jb));
        if (!pa || !pb) return 0;
        n = std::clamp(SampleCount(*pa, *pb, x, ok), kFewestSamples, kMostSamples);
        if (!ok) return 0;
    }

    // n samples a curve, n - 1 segments, each with its box for the cheap exit.
    const ON_Interval da = pa->Domain(), db = pb->Domain();
    const double sa = da.Length() / (n - 1), sb = db.Length() / (n - 1);
    std::vector<ON_3dPoint> qa(static_cast<size_t>(n)), qb(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        qa[static_cast<size_t>(k)] = pa->PointAt(da[0] + k * sa);
        qb[static_cast<size_t>(k)] = pb->PointAt(db[0] + k * sb);
    }
    std::vector<ON_BoundingBox> boxes_b(static_cast<size_t>(n - 1));
    for (int j = 0; j + 1 < n; ++j)
        boxes_b[static_cast<size_t>(j)] =
            ON_Line(qb[static_cast<size_t>(j)], qb[static_cast<size_t>(j) + 1]).BoundingBox();
    // Runs of B's segments with the box of each run: a segment of A meets only the segments of the
    // runs its box meets, so that the box tests grow with the pairs near each other rather than with
    // every pair.
    const int runs = (n - 2) / kRunLength + 1;
    std::vector<ON_BoundingBox> run_boxes(static_cast<size_t>(runs));
    for (int j = 0; j + 1 < n; ++j)
        run_boxes[static_cast<size_t>(j / kRunLength)].Union(boxes_b[static_cast<size_t>(j)]);
    std::vector<Entry> entries;
    for (int i = 0; i + 1 < n; ++i) {
        const ON_Line si(qa[static_cast<size_t>(i)], qa[static_cast<size_t>(i) + 1]);
        ON_BoundingBox box_i = si.BoundingBox();
        // A pair whose boxes are more than x apart has segments more than x apart.
        (void)box_i.Expand(ON_3dVector(x, x, x));  // a valid box grows
        for (int j = 0; j + 1 < n; ++j) {
            if (j % kRunLength == 0 && box_i.IsDisjoint(run_boxes[static_cast<size_t>(j / kRunLength)])) {
                j += kRunLength - 1;
                continue;
            }
            if (box_i.IsDisjoint(boxes_b[static_cast<size_t>(j)])) continue;
            const ON_Line sj(qb[static_cast<size_t>(j)], qb[static_cast<size_t>(j) + 1]);
            const double e = IntersectLinesClosest(si, sj);
            if (!(e <= x)) continue;
            double s = 0, t = 0;
            if (!ON_Intersect(si, sj, &s, &t) || s < -kSegmentSlack || s > 1 + kSegmentSlack || t < -kSegmentSlack ||
                t > 1 + kSegmentSlack)
                continue;
            if (!entries.empty() && i - entries.back().i <= 1 && j - entries.back().j <= 1) {
                Entry& last = entries.back();
                // The same place: a farther pair (by more than twice, or at all) does not replace it.
                if (e > 2.0 * last.distance || e > last.distance) continue;
            } else {
                entries.push_back({0, 0, Far(), i, j});
            }
            Entry& entry = entries.back();
            const double ti = da[0] + i * sa, tj = db[0] + j * sb;
            entry.ta = ProjectWithin(*pa, si.PointAt(s), ti - sa, ti + 2 * sa, ti);
            entry.tb = ProjectWithin(*pb, sj.PointAt(t), tj - sb, tj + 2 * sb, tj + sb);
            entry.distance = e;
            entry.i = i;
            entry.j = j;
        }
    }
    if (entries.empty()) {
        // Curves that touch only end to end may fall between the samples.
        const ON_Interval full_a = a->Domain(), full_b = b->Domain();
        bool found = false;
        Entry best{0, 0, Far(), -1, -1};
        auto try_end = [&](const ON_Curve& from, double end, const ON_Curve& onto, bool from_a) {
            double t = 0;
            const ON_3dPoint p = from.PointAt(end);
            if (!onto.GetClosestPoint(p, &t, kEndSearchFactor * x)) return;
            const double dist = p.DistanceTo(onto.PointAt(t));
            if (dist > x || (found && !(dist < best.distance))) return;
            best = from_a ? Entry{end, t, dist, -1, -1} : Entry{t, end, dist, -1, -1};
            found = true;
        };
        try_end(*a, full_a[0], *b, true);
        try_end(*a, full_a[1], *b, true);
        try_end(*b, full_b[0], *a, false);
        try_end(*b, full_b[1], *a, false);
        if (found) entries.push_back(best);
    }
    if (entries.empty()) {
        const ON_Interval full_a = a->Domain(), full_b = b->Domain();
        double dist = 0, sa0 = full_a[0], sb0 = full_b[0];
        Measure(*a, *b, kFallbackSamples, dist, sa0, sb0);
        append(sa0, sb0, dist);
        return 0;
    }
    for (const Entry& e : entries) append(e.ta, e.tb, e.distance);
    return static_cast<int>(entries.size());
}

int FindCurveCrossingDirection(const ON_Curve* curve, const ON_Surface* surface, double x, double& distance,
                               ON_3dPoint& on_boundary, ON_3dPoint& on_curve) {
    if (!curve || !surface || curve->BoundingBox().IsDisjoint(surface->BoundingBox())) return -1;
    ON_NurbsSurface nurbs;
    if (!surface->GetNurbForm(nurbs) || !nurbs.IsValid()) return -1;
    distance = Far();
    bool made = true;
    auto meets = [&](int code) {
        std::unique_ptr<ON_NurbsCurve> edge(GetSurfaceBoundaryNurbsCurve(&nurbs, code));
        if (!edge || !edge->IsValid()) {
            made = false;
            return false;
        }
        ON_SimpleArray<double> te, tc, dist;
        if (FindCurveCurveIntersections(edge.get(), curve, x, te, tc, dist) > 0) return true;
        if (dist.Count() > 0 && dist[0] < distance) {
            distance = dist[0];
            on_boundary = edge->PointAt(te[0]);
            on_curve = curve->PointAt(tc[0]);
        }
        return false;
    };
    if (meets(kBoundaryUStart) && made && meets(kBoundaryUEnd)) return 1;
    if (!made) return -1;
    if (meets(kBoundaryVEnd) && made && meets(kBoundaryVStart)) return 2;
    return made ? 0 : -1;
}
