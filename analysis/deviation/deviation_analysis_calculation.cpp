// The deviation computation: which measurement runs for which pair of kinds, with which settings,
// and how the results merge into the extremes and the graphs.
#include "analysis/deviation/deviation_analysis_calculation.h"

#include "analysis/geometry/curve_deviation.h"
#include "analysis/geometry/surface_deviation.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "document/conversions/on_curve_on_surface.h"
#include "document/wrappers/feature_geometry.h"
#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_surface.h"

namespace {

constexpr double kLargest = 1.7976931348623157e308;

int KindOf(const KAM_FeatureObj_ptr& f) { return f ? f->GetFeatureKind() : KAM_FeatureObj::kFeatureNone; }

bool IsCurveKind(int kind) {
    return kind == KAM_FeatureObj::kFeatureCurve || kind == KAM_FeatureObj::kFeaturePolylineCurve ||
           kind == KAM_FeatureObj::kFeatureEdge;
}

// A curve object's measured curve: an edge as its curve on its first face (held in `onFace`),
// otherwise the host curve.
const ON_Curve* MeasuredCurve(const KAM_FeatureObj_ptr& f, KAM_ON_CurveOnSurface& onFace) {
    const ON_Curve* curve = GetFeatureONCurve(f);
    if (!curve) return nullptr;
    if (const ON_BrepEdge* edge = ON_BrepEdge::Cast(curve))
        return GetEdgeCurveOnSurface(*edge, onFace) > 0 ? &onFace : nullptr;
    return curve;
}

ON_3dPointArray PointReferences(const KAM_FeatureList& references) {
    ON_3dPointArray points;
    for (const KAM_FeatureObj_ptr& r : references) {
        ON_3dPoint p;
        if (KindOf(r) == KAM_FeatureObj::kFeaturePoint && GetFeaturePoint(r, p)) points.Append(p);
    }
    return points;
}

}  // namespace

KAM_DeviationAnalysisDefinitionImpl::KAM_DeviationAnalysisDefinitionImpl()
    : m_minDeviation(KAM_UNSET_VALUE), m_maxDeviation(KAM_UNSET_VALUE) {}

KAM_DeviationAnalysisDefinitionImpl::~KAM_DeviationAnalysisDefinitionImpl() { m_graphs.Clear(); }

KAM_AnalysisResultGraphOnCurveArray* KAM_DeviationAnalysisDefinitionImpl::GetGraphs() const {
    return new KAM_AnalysisResultGraphOnCurveArray(m_graphs);
}

void KAM_DeviationAnalysisDefinitionImpl::GetProjectionDirection(int mode, ON_3dVector& direction,
                                                                 bool& closestPoint) const {
    closestPoint = false;
    switch (mode) {
        case 1: direction = ON_3dVector(1.0, 0.0, 0.0); break;
        case 2: direction = ON_3dVector(0.0, 1.0, 0.0); break;
        case 3: direction = ON_3dVector(0.0, 0.0, 1.0); break;
        case 4:
        case 5: direction = m_direction; break;
        default: direction = ON_3dVector(0.0, 0.0, 0.0); closestPoint = true;
    }
}

void KAM_DeviationAnalysisDefinitionImpl::SetUp(KAM_ON_Deviation& m, double scale, bool overlap, bool directed) const {
    m.ScalingFactor = scale;
    m.MaxFilterOn = m_maxFilter;
    if (m_maxFilter && m_maxFilterValue > 1e-5) m.MaxFilterValue = m_maxFilterValue;
    m.MinFilterOn = m_minFilter;
    if (m_minFilter && m_minFilterValue > 0.0) m.MinFilterValue = m_minFilterValue;
    m.OverlapMode = overlap;
    if (directed) {
        ON_3dVector direction;
        bool closest = true;
        GetProjectionDirection(m_projectionMode, direction, closest);
        m.ClosestPointMode = closest;
        m.Direction = direction;
    }
}

void KAM_DeviationAnalysisDefinitionImpl::MergeExtremes(const KAM_ON_Deviation& m) {
    if (m.Kind == KAM_ON_Deviation::kNothing) return;
    if (m.MinDeviation != kAnalysisUnsetValue) {
        if (m_minDeviation == KAM_UNSET_VALUE) m_minDeviation = kLargest;
        if (m.MinDeviation < m_minDeviation) {
            m_minDeviation = m.MinDeviation;
            m_minPoint = m.MinPoint;
        }
    }
    if (m.MaxDeviation != kAnalysisUnsetValue) {
        if (m_maxDeviation == KAM_UNSET_VALUE) m_maxDeviation = -kLargest;
        if (m.MaxDeviation > m_maxDeviation) {
            m_maxDeviation = m.MaxDeviation;
            m_maxPoint = m.MaxPoint;
        }
    }
}

namespace {

KAM_AnalysisResultGraphOnCurve_ptr NewGraph(const ON_Polyline* base, const ON_Polyline* graph) {
    auto g = KAM_AnalysisResultGraphOnCurve_ptr::Adopt(new KAM_AnalysisResultGraphOnCurve);
    if (base && graph && base->Count() >= 1 && base->Count() == graph->Count()) {
        g->BasePoints() = *base;
        g->GraphPoints() = *graph;
        if (g->GetState() != KAM_AnalysisResultElement::kStateCreated)
            g->SetState(KAM_AnalysisResultElement::kStateChanged);
    }
    return g;
}

}  // namespace

void KAM_DeviationAnalysisDefinitionImpl::AddCurveGraph(const KAM_CurveDeviation& m) {
    if (m.Kind == KAM_ON_Deviation::kNothing) return;
    m_graphs.Append(NewGraph(m.SamplePoints, m.GraphPoints));
}

void KAM_DeviationAnalysisDefinitionImpl::AddSurfaceGraphs(const KAM_SurfaceDeviation& m) {
    if (m.Kind == KAM_ON_Deviation::kNothing) return;
    for (int i = 0; i < m.SampleLines.Count(); ++i)
        m_graphs.Append(NewGraph(m.SampleLines[i], i < m.GraphLines.Count() ? m.GraphLines[i] : nullptr));
}

bool KAM_DeviationAnalysisDefinitionImpl::Calculate(const KAM_FeatureList& tests, const KAM_FeatureList& references,
                                                    double scale, int points, int graphs, int projectionMode,
                                                    bool takeSurfaceEdges) {
    m_minDeviation = KAM_UNSET_VALUE;
    m_maxDeviation = KAM_UNSET_VALUE;
    m_minPoint = ON_3dPoint(0.0, 0.0, 0.0);
    m_maxPoint = ON_3dPoint(0.0, 0.0, 0.0);
    m_graphs.Clear();
    m_projectionMode = projectionMode;
    const bool paired = tests.GetCount() == references.GetCount();
    for (int i = 0; i < tests.GetCount(); ++i) {
        const KAM_FeatureObj_ptr& object = tests[i];
        KAM_FeatureList own;
        if (paired) own.Append(references[i]);
        const KAM_FeatureList& refs = paired ? own : references;
        switch (KindOf(object)) {
            case KAM_FeatureObj::kFeaturePoint: CalculatePoint(object, refs, scale); break;
            case KAM_FeatureObj::kFeatureCurve:
            case KAM_FeatureObj::kFeaturePolylineCurve:
            case KAM_FeatureObj::kFeatureEdge:
                CalculateCurveObject(object, refs, scale, points, takeSurfaceEdges);
                break;
            case KAM_FeatureObj::kFeatureMesh:
                if (!refs.IsEmpty()) CalculateMesh(GetFeatureONMesh(object), refs, scale, points, graphs);
                break;
            case KAM_FeatureObj::kFeatureSurface:
                if (!refs.IsEmpty())
                    if (const ON_Surface* s = GetFeatureONSurface(object))
                        CalculateSurface(s, refs, scale, points, graphs);
                break;
            case KAM_FeatureObj::kFeaturePolysurface:
                if (const ON_Brep* brep = GetFeatureONBrep(object))
                    for (int f = 0; f < brep->m_F.Count(); ++f)
                        CalculateSurface(brep->Face(f), refs, scale, points, graphs);
                break;
            default: break;
        }
    }
    return true;
}

void KAM_DeviationAnalysisDefinitionImpl::CalculatePoint(const KAM_FeatureObj_ptr& object,
                                                         const KAM_FeatureList& references, double scale) {
    ON_3dPoint p;
    if (!GetFeaturePoint(object, p)) return;
    ON_3dPointArray set;
    set.Append(p);
    for (const KAM_FeatureObj_ptr& r : references) {
        // One measurement per reference: each call replaces the previous one's result.
        KAM_CurveDeviation m;
        SetUp(m, scale, false, true);
        bool ok = false;
        KAM_ON_CurveOnSurface onFace;
        switch (KindOf(r)) {
            case KAM_FeatureObj::kFeatureCurve:
            case KAM_FeatureObj::kFeaturePolylineCurve:
            case KAM_FeatureObj::kFeatureEdge: ok = m.ComputePointsToCurve(set, MeasuredCurve(r, onFace)); break;
            case KAM_FeatureObj::kFeatureMesh: ok = m.ComputePointsToMesh(set, GetFeatureONMesh(r)); break;
            case KAM_FeatureObj::kFeatureSurface: ok = m.ComputePointsToSurface(set, GetFeatureONSurface(r)); break;
            case KAM_FeatureObj::kFeaturePolysurface: ok = m.ComputePointsToBrep(set, GetFeatureONBrep(r)); break;
            default: break;
        }
        if (!ok) continue;
        MergeExtremes(m);
        AddCurveGraph(m);
    }
}

void KAM_DeviationAnalysisDefinitionImpl::CalculateCurveObject(const KAM_FeatureObj_ptr& object,
                                                               const KAM_FeatureList& references, double scale,
                                                               int points, bool takeSurfaceEdges) {
    KAM_ON_CurveOnSurface onFace;
    const ON_Curve* curve = MeasuredCurve(object, onFace);
    if (curve) CalculateCurve(curve, references, scale, points, takeSurfaceEdges);
}

void KAM_DeviationAnalysisDefinitionImpl::CalculateCurve(const ON_Curve* curve, const KAM_FeatureList& references,
                                                         double scale, int points, bool takeSurfaceEdges) {
    if (references.IsEmpty() || !curve) return;
    if (KindOf(references[0]) == KAM_FeatureObj::kFeaturePoint) {
        KAM_CurveDeviation m;
        SetUp(m, scale, false, true);
        if (m.ComputePointsToCurve(PointReferences(references), curve)) {
            MergeExtremes(m);
            AddCurveGraph(m);
        }
        return;
    }
    for (const KAM_FeatureObj_ptr& r : references) {
        KAM_CurveDeviation m;
        SetUp(m, scale, true, true);
        bool ok = false;
        const int kind = KindOf(r);
        if (IsCurveKind(kind)) {
            KAM_ON_CurveOnSurface onFace;
            ok = m.ComputeCurveToCurve(curve, MeasuredCurve(r, onFace), points);
        } else if (kind == KAM_FeatureObj::kFeatureMesh) {
            ok = m.ComputeCurveToMesh(curve, GetFeatureONMesh(r), points);
        } else if (kind == KAM_FeatureObj::kFeatureSurface) {
            ok = takeSurfaceEdges ? m.ComputeCurveToCurveOverlap(curve, GetFeatureONSurface(r), points)
                                  : m.ComputeCurveToSurface(curve, GetFeatureONSurface(r), points);
        } else if (kind == KAM_FeatureObj::kFeaturePolysurface) {
            ok = m.ComputeCurveToBrep(curve, GetFeatureONBrep(r), points);
        }
        if (!ok) continue;
        MergeExtremes(m);
        AddCurveGraph(m);
    }
}

void KAM_DeviationAnalysisDefinitionImpl::CalculateSurface(const ON_Surface* surface, const KAM_FeatureList& references,
                                                           double scale, int points, int graphs) {
    if (references.IsEmpty() || !surface) return;
    const int first = KindOf(references[0]);
    if (first == KAM_FeatureObj::kFeaturePoint) {
        KAM_CurveDeviation m;
        SetUp(m, scale, false, false);
        if (m.ComputePointsToSurface(PointReferences(references), surface)) {
            MergeExtremes(m);
            AddCurveGraph(m);
        }
        return;
    }
    if (IsCurveKind(first)) {
        for (const KAM_FeatureObj_ptr& r : references) {
            if (!IsCurveKind(KindOf(r))) continue;
            KAM_CurveDeviation m;
            SetUp(m, scale, true, false);
            KAM_ON_CurveOnSurface onFace;
            if (!m.ComputeCurveToSurface(MeasuredCurve(r, onFace), surface, points)) continue;
            MergeExtremes(m);
            AddCurveGraph(m);
        }
        return;
    }
    KAM_SurfaceDeviation m;
    SetUp(m, scale, true, true);
    m.InvertUV = m_invertUV;
    ON_SimpleArray<ON_PolylineCurve*> lines = m.BuildIsoLineGraphs(surface, graphs, points);
    for (const KAM_FeatureObj_ptr& r : references) {
        bool ok = false;
        switch (KindOf(r)) {
            case KAM_FeatureObj::kFeatureMesh:
                ok = m.MeasureLinesToGeometry(lines, surface, GetFeatureONMesh(r));
                break;
            case KAM_FeatureObj::kFeatureSurface:
                ok = m.MeasureLinesToSurfaceAlongVector(lines, surface, GetFeatureONSurface(r));
                break;
            case KAM_FeatureObj::kFeaturePolysurface: ok = m.MeasureLinesToBrep(lines, GetFeatureONBrep(r)); break;
            default: break;
        }
        if (!ok) continue;
        MergeExtremes(m);
        AddSurfaceGraphs(m);
    }
    for (int i = 0; i < lines.Count(); ++i) delete lines[i];
}

void KAM_DeviationAnalysisDefinitionImpl::CalculateMesh(const ON_Mesh* mesh, const KAM_FeatureList& references,
                                                        double scale, int points, int graphs) {
    if (!mesh || references.IsEmpty()) return;
    const int first = KindOf(references[0]);
    if (first == KAM_FeatureObj::kFeaturePoint) {
        KAM_CurveDeviation m;
        SetUp(m, scale, false, false);
        if (m.ComputePointsToMesh(PointReferences(references), mesh)) {
            MergeExtremes(m);
            AddCurveGraph(m);
        }
        return;
    }
    if (IsCurveKind(first)) {
        for (const KAM_FeatureObj_ptr& r : references) {
            if (!IsCurveKind(KindOf(r))) continue;
            KAM_CurveDeviation m;
            SetUp(m, scale, true, false);
            KAM_ON_CurveOnSurface onFace;
            if (!m.ComputeCurveToMesh(MeasuredCurve(r, onFace), mesh, points)) continue;
            MergeExtremes(m);
            AddCurveGraph(m);
        }
        return;
    }
    if (first == KAM_FeatureObj::kFeatureMesh) {
        for (const KAM_FeatureObj_ptr& r : references) {
            if (KindOf(r) != KAM_FeatureObj::kFeatureMesh) continue;
            KAM_SurfaceDeviation m;
            SetUp(m, scale, true, true);
            if (!m.MeasurePolylineToMesh(GetFeatureONMesh(r), mesh)) continue;
            MergeExtremes(m);
            AddSurfaceGraphs(m);
        }
        return;
    }
    for (const KAM_FeatureObj_ptr& r : references) {
        const int kind = KindOf(r);
        KAM_SurfaceDeviation m;
        SetUp(m, scale, true, true);
        m.InvertUV = m_invertUV;
        bool ok = false;
        if (kind == KAM_FeatureObj::kFeatureSurface) {
            ok = m.ComputeSurfaceToGeometry(GetFeatureONSurface(r), graphs, points, mesh);
        } else if (kind == KAM_FeatureObj::kFeaturePolysurface) {
            const ON_Brep* brep = GetFeatureONBrep(r);
            // Every face in turn; the last face's answer decides, and its lines are the ones kept.
            for (int f = 0; brep && f < brep->m_F.Count(); ++f) {
                ok = m.ComputeSurfaceToGeometry(brep->Face(f), graphs, points, mesh);
                if (ok && f + 1 < brep->m_F.Count()) {
                    MergeExtremes(m);
                    AddSurfaceGraphs(m);
                }
            }
        } else {
            continue;
        }
        if (!ok) continue;
        MergeExtremes(m);
        AddSurfaceGraphs(m);
    }
}
