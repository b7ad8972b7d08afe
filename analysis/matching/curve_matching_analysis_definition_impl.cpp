// KAM_CurveMatchingAnalysisDefinitionImpl: inputs, the curve-end diagnosis, results and display.
#include "analysis/matching/curve_matching_analysis_definition_impl.h"

#include <algorithm>
#include <cmath>

#include "analysis/geometry/continuity_measures.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_point_geometry.h"

namespace {

constexpr double kSmall = 1.1920928955078125e-7;  // 2^-23

const KAM_Rhino_Object* HostObject(const KAM_FeatureObj_ptr& f) {
    return KAM_KindCast<const KAM_Rhino_Object>(f.Get());
}

}  // namespace

KAM_CurveMatchingAnalysisDefinitionImpl::EdgeHolder::~EdgeHolder() {
    curve.m_c2 = nullptr;
    curve.m_s = nullptr;
}

bool KAM_CurveMatchingAnalysisDefinitionImpl::EdgeHolder::Set(const ON_BrepEdge& edge) {
    curve.m_c2 = nullptr;
    curve.m_s = nullptr;
    return GetEdgeCurveOnSurfaceView(edge, curve) > 0;
}

KAM_CurveMatchingAnalysisDefinitionImpl::KAM_CurveMatchingAnalysisDefinitionImpl() = default;

KAM_CurveMatchingAnalysisDefinitionImpl::~KAM_CurveMatchingAnalysisDefinitionImpl() {
    // The display and the diagnosis refer to the holders: they go first.
    m_display.reset();
    m_diagnosis.Reset();
}

void KAM_CurveMatchingAnalysisDefinitionImpl::ClearDisplayContainer(bool redraw) {
    if (!m_display) return;
    (void)m_display->GetContainer()->RemoveByName(nullptr);
    if (redraw) m_display->GetContainer()->Redraw();
}

const ON_Curve* KAM_CurveMatchingAnalysisDefinitionImpl::GetFeatureCurve(const KAM_FeatureObj_ptr& feature) {
    const KAM_Rhino_Object* o = HostObject(feature);
    return o ? o->GetONCurve() : nullptr;
}

const ON_BrepEdge* KAM_CurveMatchingAnalysisDefinitionImpl::GetFeatureBrepEdge(const KAM_FeatureObj_ptr& feature) {
    const KAM_Rhino_Object* o = HostObject(feature);
    return o ? o->GetONBrepEdge() : nullptr;
}

bool KAM_CurveMatchingAnalysisDefinitionImpl::GetFeaturePoint(const KAM_FeatureObj_ptr& feature, ON_3dPoint& point) {
    point = ON_3dPoint::UnsetPoint;
    const KAM_Rhino_Object* o = HostObject(feature);
    const ON_Point* p = o ? ON_Point::Cast(o->GetONGeometry()) : nullptr;
    if (!p) return false;
    point = p->point;
    return true;
}

bool KAM_CurveMatchingAnalysisDefinitionImpl::FindNearestCurveEnd(const ON_Curve& curve, const ON_Curve& reference,
                                                                  double& t, double& tReference) {
    const ON_Interval domain = curve.Domain();
    double ends[2] = {domain.Min(), domain.Max()};
    double parameters[2] = {0.0, 0.0};
    double distances[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k) {
        const ON_3dPoint p = curve.PointAt(ends[k]);
        if (!p.IsValid() || !reference.GetClosestPoint(p, &parameters[k])) return false;
        const ON_3dPoint q = reference.PointAt(parameters[k]);
        if (!q.IsValid()) return false;
        distances[k] = p.DistanceTo(q);
    }
    const int k = distances[1] >= distances[0] ? 0 : 1;
    t = ends[k];
    tReference = parameters[k];
    return true;
}

bool KAM_CurveMatchingAnalysisDefinitionImpl::Calculate(const KAM_FeatureList& matched,
                                                        const KAM_FeatureList& references) {
    ClearDisplayContainer(true);
    if (matched.GetCount() != 1 || references.GetCount() != 1) return false;
    const KAM_FeatureObj_ptr& m = matched[0];
    const KAM_FeatureObj_ptr& r = references[0];
    // The diagnosis and display point into the holders about to be refilled.
    m_display.reset();
    m_diagnosis.Reset();
    m_matchedFeature = m;
    m_referenceFeature = r;
    const ON_Curve* curve = nullptr;
    if (const ON_BrepEdge* edge = GetFeatureBrepEdge(m))
        curve = m_matchedEdge.Set(*edge) ? &m_matchedEdge.curve : nullptr;
    else
        curve = GetFeatureCurve(m);
    const ON_Curve* reference = nullptr;
    ON_3dPoint point = ON_3dPoint::UnsetPoint;
    if (const ON_BrepEdge* edge = GetFeatureBrepEdge(r))
        reference = m_referenceEdge.Set(*edge) ? &m_referenceEdge.curve : nullptr;
    else if (!(reference = GetFeatureCurve(r)) && !GetFeaturePoint(r, point))
        return false;
    if (!curve) return false;

    double t = m_parameter, tReference = m_referenceParameter;
    if (m_computeEvaluationPoints) {
        if (reference) {
            if (!FindNearestCurveEnd(*curve, *reference, t, tReference)) return false;
        } else {
            if (!point.IsValid()) return false;
            const ON_Interval domain = curve->Domain();
            const bool start = curve->PointAtStart().DistanceTo(point) <= curve->PointAtEnd().DistanceTo(point);
            t = start ? domain.Min() : domain.Max();
        }
    }
    if (reference)
        m_diagnosis = KAM_ON_CurveMatchingDiagBase_ptr::Adopt(
            new KAM_ON_Curve2CurveMatchingDiag(curve, reference, t, tReference));
    else
        m_diagnosis = KAM_ON_CurveMatchingDiagBase_ptr::Adopt(new KAM_ON_Curve2PointMatchingDiag(curve, t, point));
    m_display = std::make_unique<KAM_CurveMatchingAnalysisDisplay>(m_diagnosis);

    // A measure that fails has no value: it shows unset, never the previous diagnosis's.
    double value = 0.0;
    m_position = m_diagnosis->GetPositionDeviation(value) ? value : KAM_UNSET_VALUE;
    if (auto* c = KAM_KindCast<KAM_ON_Curve2CurveMatchingDiag>(m_diagnosis.Get())) {
        auto measure = [&value](double cache, bool (KAM_ON_Curve2CurveMatchingDiag::*get)(double&),
                                KAM_ON_Curve2CurveMatchingDiag& diag) {
            if (KAM_IsSet(cache)) return cache;
            return (diag.*get)(value) ? value : KAM_UNSET_VALUE;
        };
        m_tangency = measure(c->m_tangency, &KAM_ON_Curve2CurveMatchingDiag::GetTangentDeviation, *c);
        m_curvature = measure(c->m_curvature, &KAM_ON_Curve2CurveMatchingDiag::GetCurvatureDeviation, *c);
        m_flow = measure(c->m_flow, &KAM_ON_Curve2CurveMatchingDiag::GetFlowDeviation, *c);
        m_speed = measure(c->m_speed, &KAM_ON_Curve2CurveMatchingDiag::GetSpeedDeviation, *c);
    } else {
        m_tangency = m_curvature = m_flow = m_speed = KAM_UNSET_VALUE;
    }
    return BuildDisplay();
}

bool KAM_CurveMatchingAnalysisDefinitionImpl::BuildDisplay() {
    if (!m_diagnosis || !m_display) return false;
    ClearDisplayContainer(false);
    if (!m_display->ShowEndPoints()) return false;
    KAM_CurveMatchingAnalysisDisplay& d = *m_display;
    const double s = m_scalingFactor;
    if ((m_modes & kCurveMatchingPosition) && !d.ShowPosition(s, m_showLabel)) return false;
    if ((m_modes & kCurveMatchingTangency) && !d.ShowTangent(s, m_showLabel)) return false;
    if ((m_modes & kCurveMatchingCurvature) && !d.ShowCurvature(s, m_showLabel)) return false;
    if ((m_modes & kCurveMatchingFlow) && !d.ShowFlow(s, m_showLabel)) return false;
    if ((m_modes & kCurveMatchingSpeed) && !d.ShowSpeed(s, m_showLabel)) return false;
    return true;
}

double KAM_CurveMatchingAnalysisDefinitionImpl::GetSuggestedScaleFactor() {
    KAM_ON_CurveMatchingDiagBase* d = m_diagnosis.Get();
    if (!d) return KAM_UNSET_VALUE;
    double value = 0.0;
    if (m_modes == kCurveMatchingPosition)
        return d->GetPositionDeviation(value) && std::fabs(value) > kSmall ? 1.0 : KAM_UNSET_VALUE;
    auto* c = KAM_KindCast<KAM_ON_Curve2CurveMatchingDiag>(d);
    if (!c) return KAM_UNSET_VALUE;
    auto get = [&value](double cache, bool (KAM_ON_Curve2CurveMatchingDiag::*measure)(double&),
                        KAM_ON_Curve2CurveMatchingDiag& diag) {
        if (KAM_IsSet(cache)) return cache;
        return (diag.*measure)(value) ? value : KAM_UNSET_VALUE;
    };
    double a = -KAM_UNSET_VALUE;
    double magnitude = 0.0;
    auto raiseToCurvature = [&]() {
        // A failed evaluation reuses the previous magnitude.
        KAM_CurveDerivatives matched, reference;
        if (EvaluateCurveDerivatives(*c->m_curve, c->m_parameter, 2, matched) && KAM_IsSet(matched.Curvature()))
            magnitude = matched.Curvature();
        double k = magnitude;
        if (c->m_reference && EvaluateCurveDerivatives(*c->m_reference, c->m_referenceParameter, 2, reference) &&
            KAM_IsSet(reference.Curvature()))
            k = reference.Curvature();
        a = std::max({a, magnitude, k});
    };
    if (m_modes & kCurveMatchingTangency) {
        const double v = get(c->m_tangency, &KAM_ON_Curve2CurveMatchingDiag::GetTangentDeviation, *c);
        a = KAM_IsSet(v) && v > kSmall ? 1.0 : -KAM_UNSET_VALUE;
    }
    if (m_modes & kCurveMatchingCurvature) {
        const double v = get(c->m_curvature, &KAM_ON_Curve2CurveMatchingDiag::GetCurvatureDeviation, *c);
        if (KAM_IsSet(v) && v > kSmall) raiseToCurvature();
    }
    if (m_modes & kCurveMatchingFlow) {
        const double v = get(c->m_flow, &KAM_ON_Curve2CurveMatchingDiag::GetFlowDeviation, *c);
        if (KAM_IsSet(v) && v > kSmall) a = 1.0;
    }
    if (m_modes & kCurveMatchingSpeed) {
        const double v = get(c->m_speed, &KAM_ON_Curve2CurveMatchingDiag::GetSpeedDeviation, *c);
        if (KAM_IsSet(v) && v > kSmall) raiseToCurvature();
    }
    if (!(a > kSmall) || !c->m_curve) return KAM_UNSET_VALUE;
    const ON_BoundingBox box = c->m_curve->BoundingBox();
    if (!box.IsValid()) return KAM_UNSET_VALUE;
    const double b = 0.2 * box.Diagonal().Length();
    return b > kSmall ? b / std::min(a, 1000.0) : KAM_UNSET_VALUE;
}

ON_3dPoint KAM_CurveMatchingAnalysisDefinitionImpl::GetDefaultLabelPosition() const {
    const KAM_ON_CurveMatchingDiagBase* d = m_diagnosis.Get();
    if (!d || !d->m_curve || KAM_IsUnset(d->m_parameter)) return ON_3dPoint(0, 0, 0);
    const ON_Interval domain = d->m_curve->Domain();
    const double l = domain.Length();
    const double t =
        std::fabs(d->m_parameter - domain.Min()) <= kSmall ? d->m_parameter + l / 7.0 : d->m_parameter - l / 7.0;
    return d->m_curve->PointAt(t);
}
