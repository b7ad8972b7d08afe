// KAM_SurfaceMatchingAnalysisDefinitionImpl: inputs, diagnoses, results and display feeding.
#include "analysis/matching/surface_matching_analysis_definition_impl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/geometry/surf2curve_matching_diag.h"
#include "analysis/geometry/surf2mult_surf_matching_diag.h"
#include "analysis/geometry/surf2surf_matching_diag.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "document/conversions/surface_conversions.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_over_surface_strip.h"
#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

constexpr double kSmall = 1.1920928955078125e-7;  // 2^-23

const KAM_Rhino_Object* HostObject(const KAM_FeatureObj_ptr& f) {
    return KAM_KindCast<const KAM_Rhino_Object>(f.Get());
}

const ON_BrepEdge* BrepEdgeOf(const KAM_FeatureObj_ptr& f) {
    const KAM_Rhino_Object* o = HostObject(f);
    return o ? o->GetONBrepEdge() : nullptr;
}

// Replaces the stored list where it differs feature by feature; true when anything was replaced.
bool ReplaceChanged(KAM_FeatureList& stored, const KAM_FeatureList& given) {
    if (stored.GetCount() != given.GetCount()) {
        stored = given;
        return true;
    }
    bool changed = false;
    for (int i = 0; i < given.GetCount(); ++i) {
        const KAM_FeatureObj_ptr& a = stored[i];
        const KAM_FeatureObj_ptr& b = given[i];
        const bool same = (!a && !b) || (a && b && !a->IsNotSameFeature(*b));
        if (!same) {
            stored[i] = b;
            changed = true;
        }
    }
    return changed;
}

// The value of sample i of the order, from either diagnosis kind against surfaces.
bool OrderValueAt(const KAM_ON_SurfaceMatchingDiagBase* d, int order, int i, double& value) {
    value = KAM_UNSET_VALUE;
    const auto* neighbours = KAM_KindCast<const KAM_ON_SurfaceNeighbourDiagBase>(d);
    const ON_SimpleArray<double>* series = neighbours ? neighbours->OrderSeries(order) : nullptr;
    return series && ReadMatchingSeries(*series, neighbours->GetSampleCount(), i, value);
}

const KAM_MatchingExtrema* OrderExtrema(const KAM_ON_SurfaceMatchingDiagBase* d, int order) {
    const auto* neighbours = KAM_KindCast<const KAM_ON_SurfaceNeighbourDiagBase>(d);
    if (!neighbours) return nullptr;
    const KAM_SurfaceMatchingSeries* s = &neighbours->m_series;
    switch (order) {
        case kMatchingTangency: return &s->tangencyExtrema;
        case kMatchingGaussian: return &s->gaussianExtrema;
        case kMatchingCurvature: return &s->curvatureExtrema;
        case kMatchingFlow: return &s->flowExtrema;
        case kMatchingG4: return &s->g4Extrema;
        default: return nullptr;
    }
}

}  // namespace

KAM_SurfaceMatchingAnalysisDefinitionImpl::HeldCurve::~HeldCurve() {
    if (borrowed) {
        curve.m_c2 = nullptr;
        curve.m_s = nullptr;
    }
}

KAM_SurfaceMatchingAnalysisDefinitionImpl::KAM_SurfaceMatchingAnalysisDefinitionImpl() = default;

KAM_SurfaceMatchingAnalysisDefinitionImpl::~KAM_SurfaceMatchingAnalysisDefinitionImpl() {
    if (m_display) m_display->Clear(true);
    // The display and the diagnosis point into the curves: they go first.
    m_display.Reset();
    m_diagnosis.Reset();
    ReleaseReferences();
    m_edgeCurve.reset();
}

void KAM_SurfaceMatchingAnalysisDefinitionImpl::ClearDisplayContainer(bool redraw) {
    if (m_display) m_display->Clear(redraw);
}

void KAM_SurfaceMatchingAnalysisDefinitionImpl::ClearDisplay() {
    ClearDisplayContainer(true);
    m_positionAtPoint = m_tangencyAtPoint = m_curvatureAtPoint = 0.0;
}

void KAM_SurfaceMatchingAnalysisDefinitionImpl::ReleaseReferences() {
    m_referenceCurvesOnSurface.clear();
    m_referenceCurves.clear();
    m_referenceCount = 0;
}

bool KAM_SurfaceMatchingAnalysisDefinitionImpl::SetFromEdge(const ON_BrepEdge& edge, HeldCurve& held, int trim) const {
    if (held.borrowed) {
        held.curve.m_c2 = nullptr;
        held.curve.m_s = nullptr;
    }
    held.borrowed = true;
    if (trim < 0) return GetEdgeCurveOnSurfaceView(edge, held.curve) > 0;
    ON_CurveOnSurface other;
    ON_CurveOnSurface& a = trim == 0 ? held.curve : other;
    ON_CurveOnSurface& b = trim == 0 ? other : held.curve;
    const bool ok = GetEdgeCurveOnSurfaceViews(edge, a, b);
    other.m_c2 = nullptr;
    other.m_s = nullptr;
    return ok;
}

bool KAM_SurfaceMatchingAnalysisDefinitionImpl::IsSameEdge(const KAM_FeatureObj_ptr& a, const KAM_FeatureObj_ptr& b) {
    if (a && b && a.Get() == b.Get()) return true;
    const ON_BrepEdge* ea = BrepEdgeOf(a);
    const ON_BrepEdge* eb = BrepEdgeOf(b);
    if (!ea || !eb) return false;
    if (ea == eb) return true;
    if (ea->TrimCount() < 2 || eb->TrimCount() < 2) return false;
    const KAM_Rhino_Object* oa = HostObject(a);
    const KAM_Rhino_Object* ob = HostObject(b);
    return oa->GetHostObject() && oa->GetHostObject() == ob->GetHostObject() &&
           oa->GetStoredComponentIndex() == ob->GetStoredComponentIndex();
}

bool KAM_SurfaceMatchingAnalysisDefinitionImpl::CollectEdgesAndReferences(const KAM_FeatureList& edges,
                                                                          const KAM_FeatureList& references,
                                                                          bool& changed) {
    changed = false;
    if (edges.GetCount() == 0 || references.GetCount() == 0) return false;
    const bool edgesChanged = ReplaceChanged(m_edgeFeatures, edges);
    const bool referencesChanged = ReplaceChanged(m_referenceFeatures, references);
    changed = edgesChanged || referencesChanged;
    if (!changed && m_edgeCurve && (HasCurveOnSurfaceReferences() || HasCurveReferences())) return true;
    changed = true;

    // The diagnosis and display point into the curves about to be replaced.
    if (m_display) m_display->Clear(false);
    m_display.Reset();
    m_diagnosis.Reset();

    const KAM_FeatureObj_ptr& edgeFeature = m_edgeFeatures[0];
    const KAM_Rhino_Object* edgeObject = HostObject(edgeFeature);
    if (!edgeObject) return false;
    auto edgeCurve = std::make_unique<HeldCurve>();
    const ON_BrepEdge* edge = edgeObject->GetONBrepEdge();
    if (edge) {
        if (!SetFromEdge(*edge, *edgeCurve, -1)) return false;
    } else if (const ON_CurveOnSurface* cos = edgeObject->GetONCurveOnSurface()) {
        edgeCurve->curve = *cos;
    } else {
        return false;
    }

    ReleaseReferences();
    m_edgeCurve = std::move(edgeCurve);
    const int count = m_referenceFeatures.GetCount();
    auto all = [&](auto test) {
        for (int i = 0; i < count; ++i)
            if (!test(HostObject(m_referenceFeatures[i]))) return false;
        return true;
    };
    const bool allEdges = all([](const KAM_Rhino_Object* o) { return o && o->GetONBrepEdge(); });
    const bool allCurvesOnSurface = all([](const KAM_Rhino_Object* o) { return o && o->GetONCurveOnSurface(); });
    if (allEdges) {
        if (count == 1 && IsSameEdge(m_edgeFeatures[0], m_referenceFeatures[0])) {
            // An interior edge against itself: its two faces.
            if (!edge || edge->TrimCount() != 2) return false;
            auto reference = std::make_unique<HeldCurve>();
            if (!SetFromEdge(*edge, *m_edgeCurve, 0) || !SetFromEdge(*edge, *reference, 1)) return false;
            m_referenceCurvesOnSurface.push_back(std::move(reference));
        } else {
            for (int i = 0; i < count; ++i) {
                auto reference = std::make_unique<HeldCurve>();
                if (!SetFromEdge(*HostObject(m_referenceFeatures[i])->GetONBrepEdge(), *reference, -1)) {
                    ReleaseReferences();
                    return false;
                }
                m_referenceCurvesOnSurface.push_back(std::move(reference));
            }
        }
    } else if (allCurvesOnSurface) {
        for (int i = 0; i < count; ++i) {
            auto reference = std::make_unique<HeldCurve>();
            reference->curve = *HostObject(m_referenceFeatures[i])->GetONCurveOnSurface();
            m_referenceCurvesOnSurface.push_back(std::move(reference));
        }
    } else if (BuildSurfaceReferences() > 0) {
        // references laid over the picked surfaces
    } else if (all([](const KAM_Rhino_Object* o) { return o && o->GetONCurve(); })) {
        for (int i = 0; i < count; ++i) m_referenceCurves.push_back(HostObject(m_referenceFeatures[i])->GetONCurve());
    } else if (const ON_BrepEdge* first = BrepEdgeOf(m_referenceFeatures[0])) {
        auto reference = std::make_unique<HeldCurve>();
        if (!SetFromEdge(*first, *reference, -1)) return false;
        m_referenceCurvesOnSurface.push_back(std::move(reference));
    } else {
        return false;
    }
    m_referenceCount = static_cast<int>(std::max(m_referenceCurvesOnSurface.size(), m_referenceCurves.size()));
    return true;
}

namespace {

// The surface as a valid kernel NURBS surface appended to out; false when it is none.
bool AppendKernelSurface(const ON_Surface& surface, KAM_ObjectArray<KAM_Surface_ptr>& out) {
    ON_NurbsSurface nurbs;
    if (!surface.GetNurbForm(nurbs) || !nurbs.IsValid()) return false;
    auto kernel = KAM_Ptr<KAM_NurbsSurface>::Adopt(new KAM_NurbsSurface);
    if (!ConvertONNurbsSurfaceToNurbsSurface(nurbs, *kernel)) return false;
    out.Append(KAM_Surface_ptr(kernel));
    return true;
}

}  // namespace

int KAM_SurfaceMatchingAnalysisDefinitionImpl::BuildSurfaceReferences() {
    constexpr int kSamples = 1000;
    if (!m_edgeCurve) return 0;
    KAM_ObjectArray<KAM_Surface_ptr> surfaces;
    for (int i = 0; i < m_referenceFeatures.GetCount(); ++i) {
        const KAM_Rhino_Object* o = HostObject(m_referenceFeatures[i]);
        const ON_Geometry* g = o ? o->GetONGeometry() : nullptr;
        if (const ON_Brep* brep = ON_Brep::Cast(g)) {
            for (int f = 0; f < brep->m_F.Count(); ++f) {
                const ON_Surface* face = brep->m_F[f].SurfaceOf();
                if (!face || !AppendKernelSurface(*face, surfaces)) return 0;
            }
        } else if (const ON_Surface* surface = ON_Surface::Cast(g); surface && !ON_BrepFace::Cast(g)) {
            if (!AppendKernelSurface(*surface, surfaces)) return 0;
        } else {
            return 0;
        }
    }
    auto edge = KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface);
    if (!ConvertONCurveOnSurfaceToCurveOnSurface(m_edgeCurve->curve, *edge)) return 0;
    KAM_ObjectArray<KAM_Strip_ptr> strips;
    CreateCurveOverSurfaceStrips(KAM_Curve3d_ptr(edge), surfaces, strips, nullptr, KAM_UNSET_VALUE,
                                 std::numeric_limits<double>::max());
    std::vector<std::unique_ptr<HeldCurve>> built;
    for (int i = 0; i < strips.GetCount(); ++i) {
        const auto* strip = KAM_KindCast<const KAM_CurveOverSurfaceStrip>(strips[i].Get());
        const KAM_NurbsSurface* surface =
            strip ? KAM_KindCast<const KAM_NurbsSurface>(strip->Surface().Get()) : nullptr;
        if (!surface) return 0;
        const KAM_Interval domain = strip->Domain();
        const double a = std::min(domain.Min(), domain.Max()), b = std::max(domain.Min(), domain.Max());
        ON_3dPointArray uvs, points;
        ON_SimpleArray<double> parameters;
        for (int k = 0; k < kSamples; ++k) {
            const double t = k == kSamples - 1 ? b : a + (b - a) * k / (kSamples - 1);
            const KAM_Point2d uv = strip->IsValid() ? strip->CurveOverSurface()->FootPointAt(t) : KAM_UNSET_POINT2D;
            const KAM_Point3d p = surface->PointAt(uv.x, uv.y, 0, 0);
            uvs.Append(ON_3dPoint(uv.x, uv.y, 0.0));
            points.Append(ON_3dPoint(p.x, p.y, p.z));
            parameters.Append(t);
        }
        auto* c2 = new ON_PolylineCurve(uvs);
        (void)c2->ChangeDimension(2);
        c2->m_t = parameters;
        auto* c3 = new ON_PolylineCurve(points);
        c3->m_t = parameters;
        auto held = std::make_unique<HeldCurve>();
        held->curve.m_c2 = c2;  // owned from here on
        held->curve.m_c3 = c3;
        auto* s = new ON_NurbsSurface;
        held->curve.m_s = s;
        if (!ConvertNurbsSurfaceToONNurbsSurface(*surface, *s)) return 0;
        built.push_back(std::move(held));
    }
    if (built.empty()) return 0;
    m_referenceCurvesOnSurface = std::move(built);
    return static_cast<int>(m_referenceCurvesOnSurface.size());
}

bool KAM_SurfaceMatchingAnalysisDefinitionImpl::Calculate(const KAM_FeatureList& edges,
                                                          const KAM_FeatureList& references, int transactionMode) {
    ClearDisplayContainer(true);
    constexpr int kExternalUpdate = 5;
    if (edges.GetCount() == 0 || references.GetCount() == 0) {
        if (transactionMode == kExternalUpdate) {
            m_display.Reset();
            m_diagnosis.Reset();
        }
        return false;
    }
    // A host edit may have replaced the geometry the held curves borrow: take them afresh.
    if (transactionMode == kExternalUpdate) m_edgeFeatures.Empty();
    bool changed = false;
    if (!CollectEdgesAndReferences(edges, references, changed)) return false;
    const bool rebuild = changed || !m_diagnosis || transactionMode == kExternalUpdate;
    if (HasCurveOnSurfaceReferences()) return BuildDiagnoses(rebuild);
    if (HasCurveReferences()) return BuildCurveReferenceDiagnoses(rebuild);
    return false;
}

void KAM_SurfaceMatchingAnalysisDefinitionImpl::ReadValuesAtSample() {
    const KAM_ON_SurfaceMatchingDiagBase* d = m_diagnosis.Get();
    double value = 0.0;
    if (d && d->GetPositionDeviation(m_currentSample, value)) m_positionAtPoint = value;
    const bool againstSurfaces = KAM_KindCast<const KAM_ON_SurfaceNeighbourDiagBase>(d) != nullptr;
    struct Slot {
        int order;
        double& at;
    } slots[] = {{kMatchingTangency, m_tangencyAtPoint},
                 {kMatchingCurvature, m_curvatureAtPoint},
                 {kMatchingFlow, m_g3AtPoint},
                 {kMatchingG4, m_g4AtPoint}};
    for (Slot& s : slots) {
        if (!againstSurfaces) {
            s.at = KAM_UNSET_VALUE;
            continue;
        }
        if (!d->IsComputed(s.order)) continue;
        if (OrderValueAt(d, s.order, m_currentSample, value)) s.at = value;
    }
}

bool KAM_SurfaceMatchingAnalysisDefinitionImpl::BuildDiagnoses(bool rebuild) {
    if (!m_edgeCurve || m_referenceCurvesOnSurface.empty()) return false;
    if (rebuild) {
        if (m_display) m_display->Clear(false);
        m_display.Reset();
        if (m_referenceCurvesOnSurface.size() == 1) {
            m_diagnosis = KAM_ON_SurfaceMatchingDiagBase_ptr::Adopt(new KAM_ON_Surf2SurfMatchingDiag(
                &m_edgeCurve->curve, &m_referenceCurvesOnSurface[0]->curve, false, false));
        } else {
            std::vector<const ON_CurveOnSurface*> references;
            for (const auto& r : m_referenceCurvesOnSurface) references.push_back(&r->curve);
            m_diagnosis = KAM_ON_SurfaceMatchingDiagBase_ptr::Adopt(new KAM_ON_Surf2MultSurfMatchingDiag(
                &m_edgeCurve->curve, static_cast<int>(references.size()), references.data()));
        }
        m_display = KAM_SurfaceMatchingAnalysisDisplay_ptr::Adopt(new KAM_SurfaceMatchingAnalysisDisplay(m_diagnosis));
    }
    KAM_ON_SurfaceMatchingDiagBase* d = m_diagnosis.Get();
    if (!d || !d->Evaluate(m_sampleCount, kSurfaceOrders)) return false;
    // A percentage given before this diagnosis existed (a stored analysis) places its point now.
    (void)PlaceCurrentSample();
    ReadValuesAtSample();
    if (d->IsComputed(kMatchingPosition)) {
        m_positionMinimum = d->PositionExtrema().minimum;
        m_positionMaximum = d->PositionExtrema().maximum;
    }
    struct Slot {
        int order;
        double &minimum, &maximum;
    } slots[] = {{kMatchingTangency, m_tangencyMinimum, m_tangencyMaximum},
                 {kMatchingCurvature, m_curvatureMinimum, m_curvatureMaximum},
                 {kMatchingFlow, m_g3Minimum, m_g3Maximum},
                 {kMatchingG4, m_g4Minimum, m_g4Maximum}};
    for (Slot& s : slots)
        if (d->IsComputed(s.order))
            if (const KAM_MatchingExtrema* e = OrderExtrema(d, s.order)) {
                s.minimum = e->minimum;
                s.maximum = e->maximum;
            }
    return UpdateGraphs() && UpdateCurrentPointDisplay();
}

bool KAM_SurfaceMatchingAnalysisDefinitionImpl::BuildCurveReferenceDiagnoses(bool rebuild) {
    if (!m_edgeCurve || m_referenceCurves.empty()) return false;
    if (rebuild) {
        if (m_display) m_display->Clear(false);
        m_display.Reset();
        if (m_referenceCurves.size() == 1)
            m_diagnosis = KAM_ON_SurfaceMatchingDiagBase_ptr::Adopt(
                new KAM_ON_Surf2CurveMatchingDiag(&m_edgeCurve->curve, m_referenceCurves[0]));
        else
            m_diagnosis = KAM_ON_SurfaceMatchingDiagBase_ptr::Adopt(new KAM_ON_Surf2MultCurveMatchingDiag(
                &m_edgeCurve->curve, static_cast<int>(m_referenceCurves.size()), m_referenceCurves.data()));
        m_display = KAM_SurfaceMatchingAnalysisDisplay_ptr::Adopt(new KAM_SurfaceMatchingAnalysisDisplay(m_diagnosis));
    }
    KAM_ON_SurfaceMatchingDiagBase* d = m_diagnosis.Get();
    if (!d || !d->Evaluate(m_sampleCount, kMatchingPosition)) return false;
    (void)PlaceCurrentSample();
    double value = 0.0;
    if (d->GetPositionDeviation(m_currentSample, value)) m_positionAtPoint = value;
    if (d->IsComputed(kMatchingPosition)) {
        m_positionMinimum = d->PositionExtrema().minimum;
        m_positionMaximum = d->PositionExtrema().maximum;
    }
    for (double* v :
         {&m_tangencyAtPoint, &m_tangencyMinimum, &m_tangencyMaximum, &m_curvatureAtPoint, &m_curvatureMinimum,
          &m_curvatureMaximum, &m_g3AtPoint, &m_g3Minimum, &m_g3Maximum, &m_g4AtPoint, &m_g4Minimum, &m_g4Maximum})
        *v = KAM_UNSET_VALUE;
    return UpdateGraphs() && UpdateCurrentPointDisplay();
}

void KAM_SurfaceMatchingAnalysisDefinitionImpl::EvaluateAtPercent(double p) {
    if (p == m_percentage || !(p >= 0.0 && p <= 1.0)) return;
    m_percentage = p;
    if (PlaceCurrentSample()) ReadValuesAtSample();
}

bool KAM_SurfaceMatchingAnalysisDefinitionImpl::PlaceCurrentSample() {
    const KAM_ON_SurfaceMatchingDiagBase* d = m_diagnosis.Get();
    if (!d || d->GetSampleCount() < 1 || KAM_IsUnset(m_percentage)) return false;
    const double t0 = d->GetSampleParameter(0);
    const double t1 = d->GetSampleParameter(d->GetSampleCount() - 1);
    const int sample = d->FindNearestSample(t0 + (t1 - t0) * m_percentage);
    if (sample == m_currentSample || sample < 0 || sample >= d->GetSampleCount()) return false;
    m_currentSample = sample;
    return true;
}

bool KAM_SurfaceMatchingAnalysisDefinitionImpl::PointAtPercent(double p, ON_3dPoint& point) const {
    const KAM_ON_SurfaceMatchingDiagBase* d = m_diagnosis.Get();
    if (!(p >= 0.0 && p <= 1.0) || !d || !d->Edge() || d->GetSampleCount() < 1) return false;
    const double t0 = d->GetSampleParameter(0);
    const double t1 = d->GetSampleParameter(d->GetSampleCount() - 1);
    point = d->Edge()->PointAt(t0 + (t1 - t0) * p);
    return point.IsValid();
}

bool KAM_SurfaceMatchingAnalysisDefinitionImpl::PercentAtPoint(const ON_3dPoint& point, double& p) const {
    p = KAM_UNSET_VALUE;
    const KAM_ON_SurfaceMatchingDiagBase* d = m_diagnosis.Get();
    if (!d || !d->Edge() || !d->Edge()->m_s || !d->Edge()->m_c2 || d->GetSampleCount() < 2) return false;
    double u = 0.0, v = 0.0, t = 0.0;
    const ON_CurveOnSurface& edge = *d->Edge();
    if (const ON_Curve* c3 = edge.m_c3) {
        // The edge evaluates through its 3D curve, which runs against a reversed trim's 2D curve: the
        // 3D curve's parameter, taken back to the view's, is the one PointAtPercent inverts.
        double s = 0.0;
        if (!c3->GetClosestPoint(point, &s)) return false;
        const ON_Interval d2 = edge.m_c2->Domain(), d3 = c3->Domain();
        t = d2 == d3 ? s : d2.ParameterAt(d3.NormalizedParameterAt(s));
    } else {
        if (!edge.m_s->GetClosestPoint(point, &u, &v)) return false;
        if (!edge.m_c2->GetClosestPoint(ON_3dPoint(u, v, 0.0), &t)) return false;
    }
    const double t0 = d->GetSampleParameter(0);
    const double t1 = d->GetSampleParameter(d->GetSampleCount() - 1);
    if (t1 == t0) return false;
    p = (t - t0) / (t1 - t0);
    return true;
}

bool KAM_SurfaceMatchingAnalysisDefinitionImpl::DisplayReady() const {
    // A mode of no order, or with bits beyond the six, has nothing to show.
    const bool known = m_orderMask != 0 && (m_orderMask & ~kMatchingAllOrders) == 0;
    return known && m_diagnosis && m_display && m_diagnosis->IsComputed(m_orderMask);
}

bool KAM_SurfaceMatchingAnalysisDefinitionImpl::UpdateGraphs() {
    if (!DisplayReady()) return false;
    KAM_SurfaceMatchingAnalysisDisplay& display = *m_display;
    const double s = m_invertGraph ? -m_scalingFactor : m_scalingFactor;
    if ((m_orderMask & kMatchingPosition) &&
        !display.ShowPositionGraph(m_scalingFactor, m_nominalValue, m_showMinimum, m_showMaximum))
        return false;
    if ((m_orderMask & kMatchingTangency) && !display.ShowTangentGraph(s, m_showMinimum, m_showMaximum)) return false;
    if ((m_orderMask & kMatchingCurvature) && !display.ShowCurvatureDeviationGraph(s, m_showMinimum, m_showMaximum))
        return false;
    if ((m_orderMask & kMatchingFlow) && !display.ShowFlowGraph(s, m_showMinimum, m_showMaximum)) return false;
    if ((m_orderMask & kMatchingG4) && !display.ShowG4Graph(s, m_showMinimum, m_showMaximum)) return false;
    if ((m_orderMask & kMatchingGaussian) && !display.ShowRelativeCurvatureGraph(s, m_showMinimum, m_showMaximum))
        return false;
    return true;
}

bool KAM_SurfaceMatchingAnalysisDefinitionImpl::UpdateCurrentPointDisplay() {
    if (!DisplayReady() || m_currentSample < 0 || m_currentSample >= m_diagnosis->GetSampleCount()) return false;
    KAM_SurfaceMatchingAnalysisDisplay& display = *m_display;
    const double s = m_invertGraph ? -m_scalingFactor : m_scalingFactor;
    const int i = m_currentSample;
    const bool show = m_showCurrentPoint;
    if ((m_orderMask & kMatchingPosition) && !display.ShowPositionAtPoint(show, i, m_scalingFactor, m_nominalValue))
        return false;
    if ((m_orderMask & kMatchingTangency) && !display.ShowTangentAtPoint(show, i, s)) return false;
    if ((m_orderMask & kMatchingCurvature) && !display.ShowCurvatureAtPoint(show, i, s)) return false;
    if ((m_orderMask & kMatchingFlow) && !display.ShowFlowAtPoint(show, i, s)) return false;
    if ((m_orderMask & kMatchingG4) && !display.ShowG4AtPoint(show, i, s)) return false;
    if ((m_orderMask & kMatchingGaussian) && !display.ShowRelativeCurvatureAtPoint(show, i, s)) return false;
    return UpdateCurvatureGraphDisplay();
}

bool KAM_SurfaceMatchingAnalysisDefinitionImpl::UpdateCurvatureGraphDisplay() {
    if (!DisplayReady() || m_currentSample < 0 || m_currentSample >= m_diagnosis->GetSampleCount()) return false;
    const bool curvatureOrder = (m_orderMask & (kMatchingGaussian | kMatchingCurvature)) != 0;
    const int kind = (m_orderMask & kMatchingGaussian) ? 2 : 1;
    return m_display->ShowCurvatureCombAtPoint(m_showCurvatureGraph && curvatureOrder, m_currentSample, kind,
                                               m_invertGraph);
}

double KAM_SurfaceMatchingAnalysisDefinitionImpl::GetSuggestedScaleFactor() const {
    const KAM_ON_SurfaceMatchingDiagBase* d = m_diagnosis.Get();
    if (!d || !DisplayReady()) return KAM_UNSET_VALUE;
    if (m_orderMask == kMatchingPosition) return d->PositionExtrema().maximum > kSmall ? 1.0 : KAM_UNSET_VALUE;
    double m = -KAM_UNSET_VALUE;
    for (int order : {kMatchingTangency, kMatchingCurvature, kMatchingFlow, kMatchingG4, kMatchingGaussian}) {
        if (!(m_orderMask & order)) continue;
        const KAM_MatchingExtrema* e = OrderExtrema(d, order);
        if (e && e->IsComputed() && KAM_IsSet(e->maximum)) m = std::max(m, std::fabs(e->maximum));
    }
    if (!(m > kSmall) || !d->Edge()) return KAM_UNSET_VALUE;
    const ON_BoundingBox box = d->Edge()->BoundingBox();
    if (!box.IsValid()) return KAM_UNSET_VALUE;
    const double diagonal = 0.1 * box.Diagonal().Length();
    if (!(diagonal > kSmall)) return KAM_UNSET_VALUE;
    return diagonal / std::min(m, 1000.0);
}

ON_3dPoint KAM_SurfaceMatchingAnalysisDefinitionImpl::GetDefaultLabelPosition() const {
    const KAM_ON_SurfaceMatchingDiagBase* d = m_diagnosis.Get();
    if (!d || d->GetSampleCount() < 2 || !d->Edge() || !d->Edge()->m_s) return ON_3dPoint(0, 0, 0);
    const ON_2dPoint* uv = d->GetSampleUV(d->GetSampleCount() / 2);
    if (!uv) return ON_3dPoint(0, 0, 0);
    const ON_Surface& s = *d->Edge()->m_s;
    double u = uv->x, v = uv->y;
    const ON_Interval du = s.Domain(0), dv = s.Domain(1);
    if (std::fabs(u - du.Min()) <= kSmall)
        u += du.Length() / 7.0;
    else if (std::fabs(u - du.Max()) <= kSmall)
        u -= du.Length() / 7.0;
    else if (std::fabs(v - dv.Min()) <= kSmall)
        v += dv.Length() / 7.0;
    else if (std::fabs(v - dv.Max()) <= kSmall)
        v -= dv.Length() / 7.0;
    return s.PointAt(u, v);
}
