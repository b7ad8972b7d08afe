// Curvature lines on host surfaces and faces, and the host surface evaluator into derivative records.
#include "analysis/geometry/surface_curvature_line.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/geometry/edge_margin.h"
#include "document/conversions/face_queries.h"
#include "document/geometry/host_geometry_utilities.h"
#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_surface.h"

namespace {

// A parameter this close outside the iso domain is taken as its end (the parameter tolerance 2^-23).
constexpr double kIsoParameterSlack = 1.1920928955078125e-7;
constexpr double kLargestRelativeMargin = 0.25;
// Lines from a point get this many samples.
constexpr int kLineOnFacePoints = 100;
// The fraction by which the outer-loop box of a non-rectangular face is pulled in: 0.05 up to two
// lines, falling linearly to 0.01 at 100 lines.
constexpr double kLoopBoxInsetMost = 0.05;
constexpr double kLoopBoxInsetLeast = 0.01;
constexpr double kLoopBoxInsetStep = 0.00040816326530612246;
constexpr double kLineLengthTolerance = 1e-8;

KAM_Point3d ToKam(const ON_3dPoint& p) { return {p.x, p.y, p.z}; }
KAM_Point3d ToKam(const ON_3dVector& v) { return {v.x, v.y, v.z}; }

double LoopBoxInset(int count) {
    if (count <= 2) return kLoopBoxInsetMost;
    if (count >= 100) return kLoopBoxInsetLeast;
    return kLoopBoxInsetMost - (count - 2) * kLoopBoxInsetStep;
}

// The value of a sample of the kind; false for an unknown kind.
bool CurvatureOfKind(KAM_SurfaceDerivatives& record, int kind, const KAM_Point2d& direction, double& value) {
    switch (kind) {
        case kCurvatureLineNormal:
            value = record.order >= 2 ? record.NormalCurvature(direction) : KAM_UNSET_VALUE;
            return true;
        case kCurvatureLineGaussian:
            value = record.order >= 2 ? record.GaussianCurvature() : KAM_UNSET_VALUE;
            return true;
        case kCurvatureLineMean: value = record.MeanCurvature(); return true;
        default: return false;
    }
}

// A finite value or the unset value: nothing undefined leaves a sample as NaN.
double Defined(double value) { return std::isfinite(value) ? value : KAM_UNSET_VALUE; }

// The straight 2D line from a to b, parameterised by length.
ON_LineCurve ParameterLine(const ON_2dPoint& a, const ON_2dPoint& b) {
    ON_LineCurve line(ON_3dPoint(a.x, a.y, 0.0), ON_3dPoint(b.x, b.y, 0.0));
    (void)line.ChangeDimension(2);
    return line;
}

// The intervals of the line inside the face, or its whole domain on a plain surface.
bool LineIntervals(const ON_Surface& surface, const ON_Curve& line, ON_SimpleArray<ON_Interval>& intervals,
                   double margin) {
    intervals.Empty();
    if (const ON_BrepFace* face = ON_BrepFace::Cast(&surface)) return ClipCurveToFace(*face, line, intervals, margin);
    intervals.Append(line.Domain());
    return true;
}

}  // namespace

KAM_ON_SurfaceCurvatureLine::~KAM_ON_SurfaceCurvatureLine() {
    m_samples.Empty();
    m_values.SetCount(0);
    m_minIndex = m_maxIndex = -1;
}

void KAM_ON_SurfaceCurvatureLine::AppendSample(const ON_2dPoint& uv, double value) {
    m_samples.Append(uv);
    m_values.Append(value);
    if (value == KAM_UNSET_VALUE) return;  // exact: the marker
    const int i = m_values.GetCount() - 1;
    const double a = std::abs(value);
    if (m_minIndex < 0 || a < std::abs(m_values[m_minIndex])) m_minIndex = i;
    if (m_maxIndex < 0 || a > std::abs(m_values[m_maxIndex])) m_maxIndex = i;
}

void ClearIsoLineSet(KAM_ON_SurfaceCurvatureLineSet& set) { set.Clear(); }

KAM_SurfaceDerivatives& EvaluateSurfaceFrame(const ON_Surface& surface, KAM_SurfaceDerivatives& record, double u,
                                             double v, int depth) {
    record = KAM_SurfaceDerivatives();
    switch (depth) {
        case 0: {
            ON_3dPoint p;
            if (surface.EvPoint(u, v, p)) record = KAM_SurfaceDerivatives(ToKam(p));
            break;
        }
        case 1: {
            ON_3dPoint p;
            ON_3dVector su, sv;
            if (surface.Ev1Der(u, v, p, su, sv)) record = KAM_SurfaceDerivatives(ToKam(p), ToKam(su), ToKam(sv));
            break;
        }
        case 2: {
            ON_3dPoint p;
            ON_3dVector su, sv, suu, suv, svv;
            if (surface.Ev2Der(u, v, p, su, sv, suu, suv, svv))
                record = KAM_SurfaceDerivatives(ToKam(p), ToKam(su), ToKam(sv), ToKam(suu), ToKam(suv), ToKam(svv));
            break;
        }
        case 3: {
            // Point and the partials of orders 1 to 3, three doubles each, in the record's layout.
            double values[30];
            if (surface.Evaluate(u, v, 3, 3, values)) {
                record = KAM_SurfaceDerivatives(3);
                record.Set(values);
            }
            break;
        }
        default: break;
    }
    return record;
}

bool IsoLineEndPoints(const ON_Surface* surface, int direction, double parameter, ON_2dPoint& start, ON_2dPoint& end,
                      double relative_margin) {
    if (!surface || (direction != 0 && direction != 1)) return false;
    const double c = std::clamp(relative_margin, 0.0, kLargestRelativeMargin);
    const ON_Interval cross = surface->Domain(direction), iso = surface->Domain(1 - direction);
    if (!cross.IsIncreasing() || !iso.IsIncreasing()) return false;
    double x = parameter;
    if (!std::isfinite(x)) return false;
    if (x < iso.Min()) {
        if (iso.Min() - x >= kIsoParameterSlack) return false;
        x = iso.Min() + iso.Length() * c;
    } else if (x > iso.Max()) {
        if (x - iso.Max() >= kIsoParameterSlack) return false;
        x = iso.Max() - iso.Length() * c;
    }
    const double a = cross.Min() + cross.Length() * c;
    const double span = cross.Length() * (1.0 - 2.0 * c);
    start = direction == 1 ? ON_2dPoint(x, a) : ON_2dPoint(a, x);
    end = direction == 1 ? ON_2dPoint(x, a + span) : ON_2dPoint(a + span, x);
    return true;
}

bool LineEndInDomain(const ON_Surface* surface, const ON_2dPoint& p, const ON_2dVector& d, ON_2dPoint& end) {
    if (!surface || !p.IsValid() || !d.IsValid() || (d.x == 0.0 && d.y == 0.0)) return false;
    const ON_Interval dom[2] = {surface->Domain(0), surface->Domain(1)};
    if (!dom[0].IsIncreasing() || !dom[1].IsIncreasing()) return false;
    double t = KAM_UNSET_VALUE;
    for (int k = 0; k < 2; ++k) {
        if (p[k] < dom[k].Min() || p[k] > dom[k].Max()) return false;
        const double dk = k ? d.y : d.x;
        if (dk != 0.0) t = std::min(t, ((dk > 0.0 ? dom[k].Max() : dom[k].Min()) - p[k]) / dk);
    }
    end = ON_2dPoint(p.x + t * d.x, p.y + t * d.y);
    return true;
}

bool SplitPolylineForFace(const ON_Surface* surface, const ON_Polyline& polyline, ON_SimpleArray<ON_Polyline*>& out,
                          double edge_margin) {
    if (!surface) return false;
    if (const ON_BrepFace* face = ON_BrepFace::Cast(surface)) {
        ON_SimpleArray<ON_Polyline*> runs;
        (void)SplitPointsInsideFace(*face, polyline, runs, NormalizeEdgeMargin(edge_margin));
        out.Append(runs.Count(), runs.Array());
        return true;
    }
    out.Append(new ON_Polyline(polyline));
    return true;
}

bool SampleCurvatureAlongLine(const ON_Surface* surface, const ON_Curve& line,
                              const ON_SimpleArray<ON_Interval>& intervals, int points, int kind,
                              KAM_ON_SurfaceCurvatureLineList& out, double edge_margin) {
    out.Clear();
    if (!surface || points < 2 || points > kMaxCurvatureLinePoints) return false;
    const double e = NormalizeEdgeMargin(edge_margin);
    double length = 0.0;
    if (!line.GetLength(&length, kLineLengthTolerance) || !(length >= e)) return true;

    double total = 0.0;
    for (int i = 0; i < intervals.Count(); ++i) total += std::abs(intervals[i].Length());
    const double g0 = total / (points - 1);
    bool ok = true;
    for (int i = 0; i < intervals.Count() && ok; ++i) {
        const double c = intervals[i].Min(), l = std::abs(intervals[i].Length());
        if (!std::isfinite(c) || !std::isfinite(l)) continue;
        // An interval's share of the steps follows its length; no interval takes more than all of them.
        int k = g0 > 0.0 ? static_cast<int>(std::min<double>(std::ceil(l / g0), points)) : 2;
        k = std::max(k, 2);
        double g = l / k;
        if (e > g) {
            if (e > l) continue;
            k = 1;
            g = l;
        }
        KAM_ON_SurfaceCurvatureLine_ptr piece = KAM_ON_SurfaceCurvatureLine_ptr::Adopt(new KAM_ON_SurfaceCurvatureLine);
        piece->m_curvatureKind = kind;
        for (int j = 0; j <= k; ++j) {
            ON_3dPoint q;
            ON_3dVector dq;
            if (!line.Ev1Der(c + j * g, q, dq)) {
                ok = false;
                break;
            }
            KAM_SurfaceDerivatives record;
            (void)EvaluateSurfaceFrame(*surface, record, q.x, q.y, 2);
            // A point the host cannot evaluate is skipped like a singular one.
            if (record.order < 0 || !record.IsRegular()) continue;
            double value = KAM_UNSET_VALUE;
            if (!CurvatureOfKind(record, kind, KAM_Point2d(dq.x, dq.y), value)) {
                ok = false;
                break;
            }
            piece->AppendSample(ON_2dPoint(q.x, q.y), Defined(value));
        }
        out.Append(piece);
    }
    return ok;
}

bool BuildIsoCurvatureLine(const ON_Surface* surface, int direction, double parameter,
                           KAM_ON_SurfaceCurvatureLineList& out, int points, double edge_margin) {
    out.Clear();
    if (!surface || points < 2 || points > kMaxCurvatureLinePoints) return false;
    const double e = NormalizeEdgeMargin(edge_margin);
    ON_2dPoint a, b;
    if (!IsoLineEndPoints(surface, direction, parameter, a, b, 2.0 * e)) return false;
    const ON_LineCurve line = ParameterLine(a, b);
    ON_SimpleArray<ON_Interval> intervals;
    if (!LineIntervals(*surface, line, intervals, e)) return false;
    return SampleCurvatureAlongLine(surface, line, intervals, points, kCurvatureLineNormal, out, e);
}

bool BuildIsoCurvatureLines(const ON_Surface* surface, int direction, int count, KAM_ON_SurfaceCurvatureLineSet& out,
                            int points, double edge_margin) {
    ClearIsoLineSet(out);
    if (!surface || direction < 0 || direction > 1 || count < 2 || points < 2) return false;
    if (count > kMaxCurvatureLinePoints || points > kMaxCurvatureLinePoints) return false;
    const double e = NormalizeEdgeMargin(edge_margin);
    // The lines' parameter k is u for direction 1, v for direction 0.
    const int k = 1 - direction;
    double p0 = 0.0, h = 0.0;
    if (const ON_BrepFace* face = ON_BrepFace::Cast(surface)) {
        if (!face->SurfaceOf()) return false;
        ON_BoundingBox box;
        if (face->LoopCount() > 1 || !IsRectangularOuterLoop(*face, box))
            (void)GetFaceOuterLoopBox(*face, box, LoopBoxInset(count), nullptr);
        if (!box.IsValid()) return false;
        const double lo = k ? box.m_min.y : box.m_min.x, hi = k ? box.m_max.y : box.m_max.x;
        p0 = lo + e;
        h = (hi - lo - 2.0 * e) / (count - 1);
    } else {
        const ON_Interval dom = surface->Domain(k);
        if (!dom.IsIncreasing()) return false;
        p0 = dom.Min() + e;
        h = (dom.Length() - 2.0 * e) / (surface->IsClosed(k) ? count : count - 1);
    }
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        KAM_ON_SurfaceCurvatureLineList list;
        if (BuildIsoCurvatureLine(surface, direction, p0 + i * h, list, points, e / 2.0))
            out.Append(list);
        else
            ok = false;
    }
    return ok;
}

bool BuildCurvatureLinesOnFace(const ON_Surface* surface, const ON_2dPoint& p, const ON_2dVector& d,
                               KAM_ON_SurfaceCurvatureLineList& out, int kind, double edge_margin) {
    out.Clear();
    if (kind == kCurvatureLineNone) return true;
    const double e = NormalizeEdgeMargin(edge_margin);
    ON_2dPoint end;
    if (!LineEndInDomain(surface, p, d, end)) return false;
    const ON_LineCurve line = ParameterLine(p, end);
    ON_SimpleArray<ON_Interval> intervals;
    if (!LineIntervals(*surface, line, intervals, e)) return false;
    return SampleCurvatureAlongLine(surface, line, intervals, kLineOnFacePoints, kind, out, e);
}

bool BuildCurvatureLinesAlongPolyline(const ON_Surface* surface, const ON_Polyline& polyline,
                                      KAM_ON_SurfaceCurvatureLineList& out, bool negate, double edge_margin) {
    out.Clear();
    if (!surface || !polyline.IsValid()) return false;
    ON_SimpleArray<ON_Polyline*> pieces;
    (void)SplitPolylineForFace(surface, polyline, pieces, NormalizeEdgeMargin(edge_margin));
    for (int p = 0; p < pieces.Count(); ++p) {
        std::unique_ptr<ON_Polyline> piece(pieces[p]);
        const ON_Polyline& pl = *piece;
        const int n = pl.Count();
        KAM_ON_SurfaceCurvatureLine_ptr line = KAM_ON_SurfaceCurvatureLine_ptr::Adopt(new KAM_ON_SurfaceCurvatureLine);
        line->m_curvatureKind = kCurvatureLineNormal;
        for (int i = 0; i < n; ++i) {
            KAM_SurfaceDerivatives record;
            (void)EvaluateSurfaceFrame(*surface, record, pl[i].x, pl[i].y, 2);
            KAM_Point2d d(0.0, 0.0);
            if (n >= 2) {
                const ON_3dPoint& a = i == 0 ? pl[0] : (i == n - 1 ? pl[n - 2] : pl[i - 1]);
                const ON_3dPoint& b = i == 0 ? pl[1] : (i == n - 1 ? pl[n - 1] : pl[i + 1]);
                const double s = (i == 0 || i == n - 1) ? 1.0 : 0.5;
                d = KAM_Point2d((b.x - a.x) * s, (b.y - a.y) * s);
            }
            double value = record.order >= 2 ? Defined(record.NormalCurvature(d)) : KAM_UNSET_VALUE;
            if (negate && value != KAM_UNSET_VALUE) value = -value;  // exact: the marker
            line->AppendSample(ON_2dPoint(pl[i].x, pl[i].y), value);
        }
        out.Append(line);
    }
    return true;
}
