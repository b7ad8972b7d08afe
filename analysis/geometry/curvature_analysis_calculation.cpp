// KAM_CurvatureAnalysisCalculation: sampled curves, polylines by three-point arcs, iso-lines of
// surfaces and faces, labels and the suggested scale.
#include "analysis/geometry/curvature_analysis_calculation.h"

#include <cmath>
#include <limits>

#include "analysis/geometry/surface_curvature_line.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "document/conversions/face_queries.h"
#include "document/conversions/on_curve_on_surface.h"
#include "document/wrappers/feature_geometry.h"
#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_surface.h"

namespace {

bool IsFinitePoint(const ON_3dPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The running extremes of one object: a strictly smaller or larger value replaces, so the first of
// equal values wins.
struct Extremes {
    double minValue = std::numeric_limits<double>::infinity();
    double maxValue = -std::numeric_limits<double>::infinity();
    ON_3dPoint minTip;
    ON_3dPoint maxTip;
    void Add(double value, const ON_3dPoint& tip) {
        if (value < minValue) {
            minValue = value;
            minTip = tip;
        }
        if (value > maxValue) {
            maxValue = value;
            maxTip = tip;
        }
    }
};

KAM_AnalysisResultGraphOnCurve_ptr NewGraph(bool baseLine) {
    auto graph = KAM_AnalysisResultGraphOnCurve_ptr::Adopt(new KAM_AnalysisResultGraphOnCurve);
    graph->SetBaseLine(baseLine);
    return graph;
}

// Radius of curvature k, bounded for a nearly straight piece.
double RadiusOf(double k) {
    return k < KAM_CurvatureAnalysisCalculation::kSmallValue ? KAM_CurvatureAnalysisCalculation::kLargeValue : 1.0 / k;
}

}  // namespace

KAM_WString CurvatureLabelText(const wchar_t* prefix, double value) { return KAM_WString(prefix, value, 4, 6); }

KAM_CurvatureAnalysisCalculation::KAM_CurvatureAnalysisCalculation() = default;

KAM_CurvatureAnalysisCalculation::~KAM_CurvatureAnalysisCalculation() = default;

void KAM_CurvatureAnalysisCalculation::Reset() {
    m_minLabels.Empty();
    m_maxLabels.Empty();
    m_graphs.Empty();
    m_surfaceBox = ON_BoundingBox();
    m_curveBox = ON_BoundingBox();
    m_surfaceMaximum[0] = m_surfaceMaximum[1] = kNoMaximum;
    m_curveMaximum = kNoMaximum;
}

void KAM_CurvatureAnalysisCalculation::AddLabels(const ON_3dPoint& minTip, double minValue, const ON_3dPoint& maxTip,
                                                 double maxValue, bool showMin, bool showMax) {
    if (showMin) {
        auto label = KAM_AnalysisResultLabel_ptr::Adopt(new KAM_AnalysisResultLabel);
        label->SetPosition(minTip);
        label->SetText(CurvatureLabelText(L"Min ", minValue));
        m_minLabels.Append(label);
    }
    if (showMax) {
        auto label = KAM_AnalysisResultLabel_ptr::Adopt(new KAM_AnalysisResultLabel);
        label->SetPosition(maxTip);
        label->SetText(CurvatureLabelText(L"Max ", maxValue));
        m_maxLabels.Append(label);
    }
}

void KAM_CurvatureAnalysisCalculation::AddCurveBox(const ON_BoundingBox& box, double maximum) {
    if (!box.IsValid()) return;
    m_curveBox.Union(box);
    if (maximum > m_curveMaximum) m_curveMaximum = maximum;
}

bool KAM_CurvatureAnalysisCalculation::CalculateCurves(const KAM_FeatureList& features, int points, bool radius,
                                                       bool showMin, bool showMax, bool outward) {
    if (points < 2) return true;
    bool result = true;
    for (int i = 0; i < features.GetCount() && result; ++i) {
        const ON_Curve* curve = GetFeatureONCurve(features[i]);
        if (!curve) continue;
        result = CalculateCurve(*curve, points, radius, showMin, showMax, outward);
    }
    return result;
}

bool KAM_CurvatureAnalysisCalculation::CalculateCurve(const ON_Curve& curve, int points, bool radius, bool showMin,
                                                      bool showMax, bool outward) {
    if (points < 2) return true;
    ON_3dPointArray vertices;
    if (curve.IsPolyline(&vertices) >= 2) return CalculatePolyline(vertices, radius, showMin, showMax, outward);
    if (const ON_BrepEdge* edge = ON_BrepEdge::Cast(&curve)) {
        KAM_ON_CurveOnSurface onFace;
        if (GetEdgeCurveOnSurface(*edge, onFace) <= 0) return false;
        return CalculateSampledCurve(onFace, points, radius, showMin, showMax, outward);
    }
    return CalculateSampledCurve(curve, points, radius, showMin, showMax, outward);
}

bool KAM_CurvatureAnalysisCalculation::CalculateSampledCurve(const ON_Curve& curve, int points, bool radius,
                                                             bool showMin, bool showMax, bool outward) {
    const double s = outward ? -1.0 : 1.0;
    const ON_Interval domain = curve.Domain();
    const double t0 = domain[0], length = domain[1] - domain[0];
    auto graph = NewGraph(false);
    Extremes extremes;
    for (int i = 0; i < points; ++i) {
        const double t = t0 + length * i / (points - 1);
        ON_3dPoint p;
        ON_3dVector tangent, kappa;
        if (!curve.EvCurvature(t, p, tangent, kappa)) return false;
        const double k = kappa.Length();
        if (!IsFinitePoint(p) || !std::isfinite(k)) return false;
        ON_3dVector direction = kappa;
        if (!direction.Unitize()) direction = ON_3dVector(0.0, 0.0, 0.0);
        const double value = radius ? RadiusOf(k) : k;
        const ON_3dPoint tip = p + direction * (s * value);
        graph->BasePoints().Append(p);
        graph->GraphPoints().Append(tip);
        extremes.Add(value, tip);
    }
    m_graphs.Append(graph);
    AddLabels(extremes.minTip, extremes.minValue, extremes.maxTip, extremes.maxValue, showMin, showMax);
    AddCurveBox(curve.BoundingBox(), extremes.maxValue);
    return true;
}

bool KAM_CurvatureAnalysisCalculation::CalculatePolyline(const ON_3dPointArray& points, bool radius, bool showMin,
                                                         bool showMax, bool outward) {
    const int count = points.Count();
    if (count < 2) return false;
    ON_BoundingBox box;
    for (int i = 0; i < count; ++i) {
        // A point that is not finite has no place on screen, nor an arc through it.
        if (!IsFinitePoint(points[i])) return false;
        box.Union(points[i]);
    }
    // Every vertex on one spot: nothing to draw along.
    if (!(box.Diagonal().Length() > 0.0)) return false;
    if (count == 2) {
        auto graph = NewGraph(false);
        for (int i = 0; i < 2; ++i) {
            graph->BasePoints().Append(points[i]);
            graph->GraphPoints().Append(points[i]);
        }
        m_graphs.Append(graph);
        AddLabels(points[0], 0.0, points[0], 0.0, showMin, showMax);
        AddCurveBox(box, 0.0);
        return true;
    }
    const double s = outward ? -1.0 : 1.0;
    auto graph = NewGraph(true);
    Extremes extremes;
    for (int i = 0; i < count; ++i) {
        const int first = i == 0 ? 0 : (i == count - 1 ? count - 3 : i - 1);
        double r = kLargestArcRadius;
        ON_3dVector direction(0.0, 0.0, 0.0);
        ON_Arc arc;
        if (arc.Create(points[first], points[first + 1], points[first + 2])) {
            r = arc.Radius();
            direction = arc.Center() - points[i];
            if (!direction.Unitize()) direction = ON_3dVector(0.0, 0.0, 0.0);
        }
        if (!(r < kLargestArcRadius)) r = kLargestArcRadius;
        const double value = radius ? r : (std::fabs(r) < kSmallValue ? kLargeValue : 1.0 / r);
        const ON_3dPoint tip = points[i] + direction * (s * value);
        graph->BasePoints().Append(points[i]);
        graph->GraphPoints().Append(tip);
        extremes.Add(value, tip);
    }
    m_graphs.Append(graph);
    AddLabels(extremes.minTip, extremes.minValue, extremes.maxTip, extremes.maxValue, showMin, showMax);
    AddCurveBox(box, extremes.maxValue);
    return true;
}

bool KAM_CurvatureAnalysisCalculation::CalculateSurfaces(const KAM_FeatureList& features, int direction, int graphs,
                                                         int points, bool radius, bool showMin, bool showMax,
                                                         bool outward) {
    if (direction != 0 && direction != 1) return true;
    bool result = true;
    for (int i = 0; i < features.GetCount() && result; ++i) {
        if (const ON_Surface* surface = GetFeatureONSurface(features[i])) {
            result = CalculateSurface(*surface, direction, graphs, points, radius, showMin, showMax, outward);
        } else if (const ON_Brep* brep = GetFeatureONBrep(features[i])) {
            for (int f = 0; f < brep->m_F.Count() && result; ++f) {
                // An untrimmed face is its surface: the same lines without clipping them to trims. A
                // reversed face flips both the normal and the curvature's sign, so the teeth stay.
                const ON_BrepFace* face = brep->Face(f);
                const ON_Surface* lines = face && IsFaceUntrimmed(face) ? face->SurfaceOf() : face;
                result =
                    lines && CalculateSurface(*lines, direction, graphs, points, radius, showMin, showMax, outward);
            }
        }
    }
    return result;
}

bool KAM_CurvatureAnalysisCalculation::CalculateSurface(const ON_Surface& surface, int direction, int graphs,
                                                        int points, bool radius, bool showMin, bool showMax,
                                                        bool outward) {
    KAM_ON_SurfaceCurvatureLineSet lines;
    (void)BuildIsoCurvatureLines(&surface, direction, graphs, lines, points, kEdgeMargin);
    if (lines.GetCount() == 0) return false;
    const double s = outward ? -1.0 : 1.0;
    double minimum = 1.7976931348623157e308, maximum = 0.0;
    ON_3dPoint minTip, maxTip;
    const ON_BoundingBox faceBox = surface.BoundingBox();
    for (int l = 0; l < lines.GetCount(); ++l) {
        auto graph = NewGraph(true);
        const KAM_ON_SurfaceCurvatureLineList& pieces = lines[l];
        for (int p = 0; p < pieces.GetCount(); ++p) {
            const KAM_ON_SurfaceCurvatureLine* piece = pieces[p].Get();
            if (!piece) continue;
            const int n = std::min(piece->m_samples.Count(), piece->m_values.GetCount());
            for (int i = 0; i < n; ++i) {
                const ON_2dPoint& uv = piece->m_samples[i];
                const double v = piece->m_values[i];
                // An undefined measure has no tooth.
                if (v == KAM_UNSET_VALUE || !std::isfinite(v)) continue;
                ON_3dPoint at;
                ON_3dVector normal;
                if (!surface.EvNormal(uv.x, uv.y, at, normal)) continue;
                const ON_3dPoint point = surface.PointAt(uv.x, uv.y);
                if (!IsFinitePoint(point)) continue;
                double value = v;
                if (radius) {
                    value = std::fabs(v) < kSmallValue ? (v < 0.0 ? -kLargeValue : kLargeValue) : 1.0 / v;
                }
                const ON_3dPoint tip = point + normal * (s * value);
                graph->BasePoints().Append(point);
                graph->GraphPoints().Append(tip);
                const double a = std::fabs(value);
                if (a >= maximum) {
                    maximum = a;
                    maxTip = tip;
                }
                if (a < minimum) {
                    minimum = a;
                    minTip = tip;
                }
            }
            if (faceBox.IsValid()) {
                m_surfaceBox.Union(faceBox);
                if (maximum > m_surfaceMaximum[direction]) m_surfaceMaximum[direction] = maximum;
            }
        }
        if (graph->BasePoints().Count() > 0) m_graphs.Append(graph);
    }
    // A face without a single sample keeps no labels: there is no tooth to put them at.
    if (minimum <= maximum) AddLabels(minTip, minimum, maxTip, maximum, showMin, showMax);
    return true;
}

double KAM_CurvatureAnalysisCalculation::GetSuggestedScale() const {
    const double m = std::max({m_surfaceMaximum[0], m_surfaceMaximum[1], m_curveMaximum});
    ON_BoundingBox box;
    if (m_curveBox.IsValid()) box.Union(m_curveBox);
    if (m_surfaceBox.IsValid()) box.Union(m_surfaceBox);
    if (!(m > 0.0) || !box.IsValid()) return KAM_UNSET_VALUE;
    const double d = 0.1 * box.Diagonal().Length();
    return d > 1e-5 ? d / std::min(m, 1000.0) : KAM_UNSET_VALUE;
}

KAM_AnalysisResultLabelArray* KAM_CurvatureAnalysisCalculation::GetMinLabels() const {
    return new KAM_AnalysisResultLabelArray(m_minLabels);
}

KAM_AnalysisResultLabelArray* KAM_CurvatureAnalysisCalculation::GetMaxLabels() const {
    return new KAM_AnalysisResultLabelArray(m_maxLabels);
}

KAM_AnalysisResultGraphOnCurveArray* KAM_CurvatureAnalysisCalculation::GetGraphs() const {
    return new KAM_AnalysisResultGraphOnCurveArray(m_graphs);
}
