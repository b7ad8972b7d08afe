// Deviation of curves and point sets against curves, the result protocol, and curvature graphs.
#include "analysis/geometry/curve_deviation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "analysis/geometry/common_intervals.h"
#include "analysis/geometry/curve_deviation_sampling.h"
#include "analysis/geometry/polyline_utilities.h"
#include "analysis/geometry/surface_curvature_line.h"
#include "document/conversions/on_curve_on_surface.h"
#include "document/geometry/host_geometry_utilities.h"
#include "document/wrappers/curve_sampling.h"
#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_surface.h"

namespace {

// Closest points on the reference curve farther than this are not searched for.
constexpr double kClosestPointReach = 99999.99;
// The reference of the normal-plane test is sampled once per call into this many points.
constexpr int kOverlapReferenceSamples = 200;
// Samples nearer than this to the reference lie opposite it without the normal-plane test.
constexpr double kOverlapTestDistance = 1e-4;
constexpr double kCommonIntervalTolerance = 1e-6;
constexpr int kCurvatureGraphSamples = 30;
// Curvatures below this are straight: radius 1 / this on plain curves.
constexpr double kSmallestCurvature = 1e-5;
constexpr double kLargestPolylineRadius = 9999.99;
// The radius of a straight sample of a curve on a surface.
constexpr double kStraightSurfaceRadius = 99999.99999999999;
constexpr double kCurvatureLineMargin = 1e-4;

}  // namespace

ON_PolylineCurve* PolylineOfVertices(const ON_3dPointArray& points, const ON_SimpleArray<double>& parameters) {
    auto* pl = new ON_PolylineCurve(points);
    if (parameters.Count() == points.Count())
        for (int i = 0; i < points.Count(); ++i) pl->m_t[i] = parameters[i];
    return pl;
}

KAM_CurveDeviation::KAM_CurveDeviation(const KAM_CurveDeviation& other) : KAM_ON_Deviation() { *this = other; }

KAM_CurveDeviation& KAM_CurveDeviation::operator=(const KAM_CurveDeviation& other) {
    if (this == &other || !other.Valid) return *this;
    KAM_ON_Deviation::operator=(other);
    MinIndex = other.MinIndex;
    MaxIndex = other.MaxIndex;
    ClearLists();
    if (other.SamplePoints) SamplePoints = new ON_Polyline(*other.SamplePoints);
    if (other.GraphPoints) GraphPoints = new ON_Polyline(*other.GraphPoints);
    return *this;
}

KAM_CurveDeviation::~KAM_CurveDeviation() {
    ClearLists();
    delete m_samples;
    delete m_graph;
}

void KAM_CurveDeviation::ClearLists() {
    delete SamplePoints;
    delete GraphPoints;
    SamplePoints = GraphPoints = nullptr;
}

void KAM_CurveDeviation::BeginDeviation(const ON_3dPoint& first) {
    Valid = false;
    MinPoint = MaxPoint = first;
    DeviationSum = 0.0;
    MinIndex = MaxIndex = -1;
    MinDeviation = std::numeric_limits<double>::max();
    MaxDeviation = -std::numeric_limits<double>::max();
    PointsInput = false;
    delete m_samples;
    delete m_graph;
    m_samples = new ON_Polyline;
    m_graph = new ON_Polyline;
}

void KAM_CurveDeviation::AddDeviationSample(const ON_3dPoint& p, const ON_3dPoint& q) {
    const double d = p.DistanceTo(q);
    m_samples->Append(p);
    m_graph->Append(q);
    DeviationSum += d;
    const int i = m_samples->Count() - 1;
    const int taken = TakeExtremes(d);
    if (taken & kNewMaximum) {
        MaxIndex = i;
        MaxPoint = p;
    }
    if (taken & kNewMinimum) {
        MinIndex = i;
        MinPoint = p;
    }
}

void KAM_CurveDeviation::AddFilteredSample(const ON_3dPoint& p, const ON_3dPoint& q) {
    if (!IsFilteredOut(p.DistanceTo(q))) AddDeviationSample(p, q);
}

bool KAM_CurveDeviation::EndDeviation() { return StoreResult(kDeviationGraph); }

bool KAM_CurveDeviation::StoreResult(int kind) {
    if (MinIndex < 0) MinDeviation = kAnalysisUnsetValue;
    if (MaxIndex < 0) MaxDeviation = kAnalysisUnsetValue;
    ClearLists();
    const bool kept = m_samples->Count() > 0 && m_graph->Count() > 0;
    if (kept) {
        SamplePoints = m_samples;
        GraphPoints = m_graph;
        Kind = kind;
        Valid = true;
        UpdateBoundingBox();
    } else {
        delete m_samples;
        delete m_graph;
    }
    m_samples = m_graph = nullptr;
    return kept;
}

void KAM_CurveDeviation::BeginCurvatureGraph(const ON_3dPoint& start) { BeginDeviation(start); }

void KAM_CurveDeviation::AddCurvatureSample(const ON_3dPoint& p, const ON_3dPoint& tip, double value, bool later_wins) {
    m_samples->Append(p);
    m_graph->Append(tip);
    const int i = m_samples->Count() - 1;
    const double a = std::abs(value);
    if (later_wins ? a >= MaxDeviation : a > MaxDeviation) {
        MaxDeviation = a;
        MaxIndex = i;
        MaxPoint = p;
    }
    if (later_wins ? value <= MinDeviation : value < MinDeviation) {
        MinDeviation = value;
        MinIndex = i;
        MinPoint = p;
    }
}

void KAM_CurveDeviation::EndCurvatureGraph() { (void)StoreResult(kCurvatureGraph); }

void KAM_CurveDeviation::UpdateBoundingBox() {
    if (!Valid || !SamplePoints || !GraphPoints) return;
    const ON_Polyline& s = *SamplePoints;
    const ON_Polyline& g = *GraphPoints;
    ON_BoundingBox samples, tips;
    for (int i = 0; i < s.Count() && i < g.Count(); ++i) {
        samples.Union(s[i]);
        tips.Union(s[i] + (g[i] - s[i]) * ScalingFactor);
    }
    BoundingBox.Union(samples);
    BoundingBox.Union(tips);
}

void KAM_CurveDeviation::SetNoOverlap() {
    MinIndex = MaxIndex = -1;
    MinDeviation = MaxDeviation = kAnalysisUnsetValue;
}

ON_PolylineCurve* KAM_CurveDeviation::MeasuredPolyline(const ON_Curve* curve, int n, bool overlap,
                                                       const std::function<bool(ON_Interval&)>& interval_of) {
    ON_Interval interval = curve->Domain();
    if (overlap && !interval_of(interval)) {
        SetNoOverlap();
        return nullptr;
    }
    std::unique_ptr<ON_Curve> part(ExtractSubCurve(curve, interval));
    if (!part) return nullptr;
    ON_3dPointArray vertices;
    ON_SimpleArray<double> parameters;
    if (part->IsPolyline(&vertices, &parameters) >= kVertexSampledPolyline)
        return PolylineOfVertices(vertices, parameters);
    return SampleCurveToPolyline(part.get(), n);
}

bool KAM_CurveDeviation::MeasurePointsToCurve(const ON_PolylineCurve* points, const ON_Curve* reference,
                                              double stop_above) {
    if (!points || !reference) return false;
    std::unique_ptr<ON_PolylineCurve> sampled;
    if (OverlapMode) {
        sampled.reset(SampleCurveToPolyline(reference, kOverlapReferenceSamples));
        if (!sampled) return false;
    }
    const ON_Polyline& pl = points->m_pline;
    BeginDeviation(pl.Count() > 0 ? pl[0] : ON_3dPoint(0.0, 0.0, 0.0));
    for (int i = 0; i < pl.Count(); ++i) {
        const ON_3dPoint& p = pl[i];
        double t = 0.0;
        if (!p.IsValid() || !reference->GetClosestPoint(p, &t, kClosestPointReach)) continue;
        const ON_3dPoint q = reference->PointAt(t);
        if (!q.IsValid()) continue;
        const double d = p.DistanceTo(q);
        if (IsFilteredOut(d)) continue;
        if (OverlapMode && d > kOverlapTestDistance) {
            // Opposite the reference: the normal plane of the measured polyline at p crosses it.
            const ON_Plane normal_plane(p, points->TangentAt(i < points->m_t.Count() ? points->m_t[i] : double(i)));
            ON_3dPoint crossing;
            if (!normal_plane.IsValid() || !IntersectPolylineWithPlane(sampled.get(), &normal_plane, crossing))
                continue;
        }
        AddDeviationSample(p, q);
        if (d > stop_above) break;
    }
    return EndDeviation();
}

bool KAM_CurveDeviation::ComputeCurveToCurve(const ON_Curve* curve, const ON_Curve* reference, int n) {
    if (!curve || !reference || n <= 1 || n > kMaxDeviationSamples) return false;
    std::unique_ptr<ON_PolylineCurve> pl(MeasuredPolyline(curve, n, OverlapMode, [&](ON_Interval& interval) {
        return GetCommonParameterInterval(curve, reference, interval, true, kCommonIntervalTolerance);
    }));
    return pl && MeasurePointsToCurve(pl.get(), reference);
}

bool KAM_CurveDeviation::ComputeCurveToCurveOverlap(const ON_Curve* curve, const ON_Surface* surface, int n) {
    if (!curve || !surface || n <= 1 || n > kMaxDeviationSamples) return false;
    const int side = FindSurfaceSideNearestCurve(surface, curve);
    std::unique_ptr<ON_Curve> boundary(GetSurfaceIsoCurve(surface, side));
    return boundary && ComputeCurveToCurve(boundary.get(), curve, n);
}

bool KAM_CurveDeviation::ComputePointsToCurve(const ON_3dPointArray& points, const ON_Curve* curve) {
    if (points.Count() == 0 || !curve) return false;
    const ON_PolylineCurve pl(points);
    if (!MeasurePointsToCurve(&pl, curve)) return false;
    PointsInput = true;
    return true;
}

bool KAM_CurveDeviation::ComputeCurvatureGraph(const ON_Curve* curve, bool radius) {
    if (!curve) return false;
    if (const KAM_ON_CurveOnSurface* cos = KAM_ON_CurveOnSurface::Cast(curve))
        return CurvatureGraphOnSurface(*cos, radius, nullptr, false);
    ON_3dPointArray vertices;
    if (curve->IsPolyline(&vertices) >= 2) return CurvatureGraphOfPolyline(vertices, radius);

    const ON_Interval dom = curve->Domain();
    BeginCurvatureGraph(curve->PointAtStart());
    for (int i = 0; i < kCurvatureGraphSamples; ++i) {
        const double t = dom[0] + i * (dom[1] - dom[0]) / (kCurvatureGraphSamples - 1);
        const ON_3dPoint p = curve->PointAt(t);
        const ON_3dVector K = curve->CurvatureAt(t);
        if (!p.IsValid() || !K.IsValid()) continue;
        const double k = K.Length();
        ON_3dVector toward_centre = K;
        if (!toward_centre.Unitize()) toward_centre = ON_3dVector(0.0, 0.0, 0.0);
        const double value = radius ? 1.0 / std::max(k, kSmallestCurvature) : k;
        AddCurvatureSample(p, p - toward_centre * value, value, false);
    }
    EndCurvatureGraph();
    return true;
}

bool KAM_CurveDeviation::CurvatureGraphOfPolyline(const ON_3dPointArray& points, bool radius) {
    const int m = points.Count();
    if (m < 2) return false;
    BeginCurvatureGraph(points[0]);
    for (int i = 0; i < m; ++i) {
        ON_3dPoint a, b, c, reference;
        if (m == 2) {
            a = points[0];
            c = points[1];
            b = reference = a + (c - a) * 0.5;
        } else {
            const int first = i == 0 ? 0 : (i == m - 1 ? m - 3 : i - 1);
            a = points[first];
            b = points[first + 1];
            c = points[first + 2];
            reference = points[i];
        }
        // Three points on one line have no arc: radius 9999.99 and no needle direction.
        double r = kLargestPolylineRadius;
        ON_3dVector direction(0.0, 0.0, 0.0);
        ON_Arc arc;
        if (arc.Create(a, b, c)) {
            r = arc.Radius();
            direction = arc.Center() - reference;
            if (!direction.Unitize()) direction = ON_3dVector(0.0, 0.0, 0.0);
        }
        if (!(r < kLargestPolylineRadius)) r = kLargestPolylineRadius;
        const double value = radius ? r : 1.0 / std::max(std::abs(r), kSmallestCurvature);
        AddCurvatureSample(points[i], points[i] - direction * value, value, false);
    }
    EndCurvatureGraph();
    return true;
}

bool KAM_CurveDeviation::ComputeCurvatureGraphInPlane(const KAM_ON_CurveOnSurface* curve, bool radius,
                                                      const ON_Plane* plane) {
    return curve && CurvatureGraphOnSurface(*curve, radius, plane, true);
}

bool KAM_CurveDeviation::CurvatureGraphOnSurface(const KAM_ON_CurveOnSurface& curve, bool radius, const ON_Plane* plane,
                                                 bool in_plane) {
    const ON_Surface* surface = curve.m_s;
    ON_3dPointArray uv;
    if (!surface || !curve.m_c2 || curve.m_c2->IsPolyline(&uv) < 2) return false;
    ON_Polyline uv_polyline(uv);
    KAM_ON_SurfaceCurvatureLineList lines;
    const bool built = BuildCurvatureLinesAlongPolyline(surface, uv_polyline, lines, false, kCurvatureLineMargin);
    if ((in_plane && !built) || lines.GetCount() == 0 || lines[0]->m_values.GetCount() != uv.Count()) return false;
    const KAM_ON_SurfaceCurvatureLine& line = *lines[0];

    BeginCurvatureGraph(curve.PointAtStart());
    bool ok = built;
    for (int i = 0; i < uv.Count(); ++i) {
        const double k = line.m_values[i];
        // A sample without a curvature has no needle.
        if (k == KAM_UNSET_VALUE) continue;  // exact: the marker
        ON_3dPoint p;
        ON_3dVector normal;
        if (in_plane) {
            if (!surface->EvNormal(uv[i].x, uv[i].y, p, normal)) {
                ok = false;
                break;
            }
        } else {
            p = surface->PointAt(uv[i].x, uv[i].y);
            normal = surface->NormalAt(uv[i].x, uv[i].y);
        }
        ON_3dVector direction = normal;
        if (plane) {
            direction = ON_3dVector(0.0, 0.0, 0.0);
            if (normal.IsValid()) ProjectVectorToPlane(direction, normal, plane);
            if (!direction.Unitize()) {
                ok = false;
                break;
            }
        }
        const double value = radius ? (std::abs(k) < kSmallestCurvature ? kStraightSurfaceRadius : 1.0 / k) : k;
        AddCurvatureSample(p, p - direction * value, value, true);
    }
    EndCurvatureGraph();
    return ok;
}
