// KAM_SmoothCmdOperator: the model side of the Smoothing command; see smooth_cmd_operator.h.
#include "commands/smoothing/smooth_cmd_operator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "commands/smoothing/smooth_cmd_keys.h"
#include "display/host/display_with_label.h"
#include "document/conversions/chord_tolerance.h"
#include "document/wrappers/feature_converter.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/parameter_lookup.h"
#include "kernel/base/curve_contact.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/fitting/surface_align_operator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"

using namespace smoothing;

namespace {

// As the control tests closedness.
constexpr double kClosedTolerance = 0.001;

void SetPoint(const KAM_ValueParameter_ptr& p, const KAM_Point3d& v) {
    if (p) p->SetPointValue(v, true);
}

// The point at (u, v), or unset when either parameter is.
KAM_Point3d SurfacePoint(const KAM_Surface& s, double u, double v) {
    if (!KAM_IsSet(u) || !KAM_IsSet(v)) return KAM_Point3d(KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE);
    return s.PointAt(u, v, 0, 0);
}

}  // namespace

void KAM_SmoothCmdOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    FetchParameters();
}

void KAM_SmoothCmdOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    auto find = [this](const char* key) { return FindBelow(m_parameterList, key); };
    m_selection = find(kSelectObjects);
    m_factorU = find(kFactorU);
    m_factorV = find(kFactorV);
    m_efficiency = find(kEfficiencyFactor);
    m_blendPossible = find(kBlendResultPossible);
    for (int i = 0; i < 2; ++i) {
        m_endContinuity[i] = find(kEndContinuity[i]);
        m_endPosition[i] = find(kEndPosition[i]);
    }
    for (int e = 0; e < 4; ++e) {
        m_edgeContinuity[e] = find(kEdgeContinuity[e]);
        m_edgePosition[e] = find(kEdgePosition[e]);
    }
    m_edgeInfluence = find(kEdgeInfluenceFactor);
    m_iterative = find(kIterativeFlag);
    m_keepControlPoints = find(kKeepControlPoints);
    m_deviation = find(kDeviationValue);
    m_deviationExact = find(kDeviationExactPosition);
    m_deviationResult = find(kDeviationResultPosition);
    SetInputParameter(kSelectObjects);
    m_fetched = true;
}

bool KAM_SmoothCmdOperator::CanExecute(const char*, int) { return m_selection && m_selection->GetCount() > 0; }

bool KAM_SmoothCmdOperator::CanBlendResult() const {
    if (!m_blendPossible || !m_blendPossible->GetBoolValue()) return false;
    if (m_inputGeometry.GetCount() != 1 || m_outputGeometry.GetCount() != 1) return false;
    const KAM_Geometry3d* input = m_inputGeometry[0].Get();
    return (m_curveSmoother && dynamic_cast<const KAM_NurbsCurve3d*>(input)) ||
           (m_surfaceSmoother && dynamic_cast<const KAM_NurbsSurface*>(input));
}

void KAM_SmoothCmdOperator::ResetSmoothing() {
    m_curveSmoother.Reset();
    m_surfaceSmoother.Reset();
    if (m_factorU) m_factorU->SetDoubleValue(0.2, false);
    if (m_factorV) m_factorV->SetDoubleValue(0.2, false);
    if (m_efficiency) m_efficiency->SetDoubleValue(1.0, false);
    if (m_blendPossible) m_blendPossible->SetBoolValue(false, false);
}

void KAM_SmoothCmdOperator::CollectInput(bool force) {
    if (!force && !m_inputGeometry.IsEmpty()) return;
    m_inputGeometry.Clear();
    if (m_selection) CollectFeatureGeometries(m_selection->GetFeatures(), m_inputGeometry, false);
}

void KAM_SmoothCmdOperator::CollectInputGeometry() {
    ResetSmoothing();
    KAM_ModelingCmdOperatorBase::CollectInputGeometry();
}

int KAM_SmoothCmdOperator::Compute(int mode) {
    HideDeviation();
    CollectInput(false);
    if (m_inputGeometry.GetCount() == 1) {
        const KAM_Geometry3d_ptr input = m_inputGeometry[0];
        if (m_stepKind == kReblend) {
            if (m_outputGeometry.GetCount() == 1) {
                const double e = DoubleOf(m_efficiency, 1.0);
                const bool isCurve = dynamic_cast<const KAM_NurbsCurve3d*>(input.Get()) != nullptr;
                const bool isSurface = dynamic_cast<const KAM_NurbsSurface*>(input.Get()) != nullptr;
                if (m_curveSmoother && isCurve) {
                    if (m_curveSmoother->ApplyFactor(e)) {
                        m_outputGeometry.Clear();
                        m_outputGeometry.Append(KAM_Geometry3d_ptr(m_curveSmoother->ResultCurve()));
                        PublishCurve(*m_curveSmoother);
                    }
                } else if (m_surfaceSmoother && isSurface && m_surfaceSmoother->ApplyFactor(e)) {
                    m_outputGeometry.Clear();
                    m_outputGeometry.Append(KAM_Geometry3d_ptr(m_surfaceSmoother->ResultSurface()));
                    PublishSurface(*m_surfaceSmoother);
                }
            }
        } else if (m_stepKind == kFullSmoothing) {
            if (dynamic_cast<const KAM_NurbsCurve3d*>(input.Get()))
                SmoothCurve(input, mode);
            else if (dynamic_cast<const KAM_NurbsSurface*>(input.Get()))
                SmoothSurface(input, mode);
        }
    }
    // Kept edges can hold every control row (a strip of three rows with tangency at both ends): the
    // result is the input again, which is no smoothing.
    if (m_stepKind == kFullSmoothing && m_inputGeometry.GetCount() == 1 && m_outputGeometry.GetCount() == 1 &&
        IsUnchanged(m_inputGeometry[0].Get(), m_outputGeometry[0].Get()))
        m_resultCheck.Fail(L"the kept edges hold every control point");
    CheckKeptContinuity();
    return m_outputGeometry.IsEmpty() ? kStepNothingDone : kStepDone;
}

void KAM_SmoothCmdOperator::CheckKeptContinuity() {
    m_resultCheck.SetCommandName(L"Smoothing");
    if (m_inputGeometry.GetCount() != 1 || m_outputGeometry.GetCount() != 1) return;
    const KAM_Geometry3d* input = m_inputGeometry[0].Get();
    const KAM_Geometry3d* output = m_outputGeometry[0].Get();
    if (input == output) return;  // shown unsmoothed
    const auto* a = KAM_KindCast<KAM_NurbsCurve3d>(input);
    const auto* b = KAM_KindCast<KAM_NurbsCurve3d>(output);
    // A closed curve has no ends to keep: the dialog offers none.
    if (a && b && !a->IsClosed(kClosedTolerance)) {
        const int asked[2] = {IntOf(m_endContinuity[0], -1), IntOf(m_endContinuity[1], -1)};
        const KAM_Interval da = a->Domain(), db = b->Domain();
        for (int i = 0; i < 2; ++i) {
            // Any continuity above 0 keeps the tangent, no more.
            const int order = std::min(asked[i], 1);
            if (order < 0) continue;
            const int side = i == 0 ? 1 : -1;
            const KAM_CurveDerivatives own = b->DerivativesAt(i == 0 ? db.Min() : db.Max(), order, side);
            const KAM_CurveDerivatives kept = a->DerivativesAt(i == 0 ? da.Min() : da.Max(), order, side);
            double angle = 0.0;
            const int met = GeometricOrderMet(own, kept, order, KAM_JointThresholds(), &angle);
            wchar_t detail[64] = L"";
            if (met < 0)
                (void)std::swprintf(detail, 64, L"moved by %.3g", (own.point - kept.point).Length());
            else if (met == 0)
                (void)std::swprintf(detail, 64, L"tangents %.3g\u00b0 apart", angle * 180.0 / KAM_PI);
            m_resultCheck.AddContinuity(i == 0 ? L"the start" : L"the end", met, order, detail);
        }
        return;
    }
    const auto* s = KAM_KindCast<KAM_NurbsSurface>(input);
    const auto* r = KAM_KindCast<KAM_NurbsSurface>(output);
    if (!s || !r) return;
    // Named as the edge tools are.
    int asked[4];
    EdgeContinuities(asked);
    const wchar_t* const where[4] = {L"the edge V start", L"the edge U end", L"the edge V end", L"the edge U start"};
    const KAM_Surface_ptr original(m_inputGeometry[0]);
    const double tolerance = GetActiveDocumentChordTolerance();
    for (int e = 0; e < 4; ++e) {
        const int order = std::min(asked[e], 1);
        // An edge across a closed direction has no tool and keeps nothing.
        if (order < 0 || s->IsClosed(e % 2 == 0 ? 1 : 0, kClosedTolerance)) continue;
        const KAM_CurveOnSurfaceStrip kept(e, original);
        m_resultCheck.AddContinuity(where[e], SurfaceEdgeContinuity(*r, e, order, kept, tolerance), order);
    }
}

void KAM_SmoothCmdOperator::SmoothCurve(const KAM_Geometry3d_ptr& input, int mode) {
    const double fU = DoubleOf(m_factorU, 0.2);
    const int cs = IntOf(m_endContinuity[0], -1);
    const int ce = IntOf(m_endContinuity[1], -1);
    if (!m_curveSmoother) m_curveSmoother = KAM_Curve3dSmoothOperator_ptr::Adopt(new KAM_Curve3dSmoothOperator());
    KAM_Curve3dSmoothOperator& s = *m_curveSmoother;
    s.MeasureDeviation = true;
    s.SetCurve(KAM_Curve3d_ptr(input));
    s.StartCurve.Reset();
    s.FairingWeights[0] = fU;
    s.FairingWeights[1] = 0.0;
    s.FairingWeights[2] = fU;
    // Any continuity above 0 keeps the tangent: a stored value above 1 acts as tangency.
    s.KeepStartPoint = cs >= 0;
    s.KeepEndPoint = ce >= 0;
    s.KeepStartTangent = cs > 0;
    s.KeepEndTangent = ce > 0;
    s.CopyTangentRows = false;
    s.EdgeInfluence = DoubleOf(m_edgeInfluence, 0.0);
    if (IteratesOnLastResult(mode)) s.StartCurve = KAM_Curve3d_ptr(m_outputGeometry[0]);
    m_outputGeometry.Clear();
    if (!s.Smooth()) {
        m_resultCheck.Fail(L"the curve could not be smoothed");
        return;
    }
    m_outputGeometry.Append(KAM_Geometry3d_ptr(s.SmoothedCurveRef()));
    PublishCurve(s);
    OfferBlend();
}

void KAM_SmoothCmdOperator::SmoothSurface(const KAM_Geometry3d_ptr& input, int mode) {
    const double fU = DoubleOf(m_factorU, 0.2);
    const double fV = DoubleOf(m_factorV, 0.2);
    if (!m_surfaceSmoother) m_surfaceSmoother = KAM_SurfaceSmoothOperator_ptr::Adopt(new KAM_SurfaceSmoothOperator());
    KAM_SurfaceSmoothOperator& s = *m_surfaceSmoother;
    s.SetSurface(KAM_Surface_ptr(input));
    s.StartSurface.Reset();
    s.MeasureDeviation = true;
    for (int k = 0; k < 3; ++k) {
        s.FairingWeights[k][0] = k == 1 ? 0.0 : fU;
        s.FairingWeights[k][1] = k == 1 ? 0.0 : fV;
    }
    int continuity[4];
    EdgeContinuities(continuity);
    for (int e = 0; e < 4; ++e) {
        s.KeepEdgePoints[e] = continuity[e] >= 0;
        s.KeepEdgeTangents[e] = continuity[e] > 0;
    }
    s.CopyTangentRows = true;
    s.EdgeInfluence = DoubleOf(m_edgeInfluence, 0.0);
    if (IteratesOnLastResult(mode)) s.StartSurface = KAM_Surface_ptr(m_outputGeometry[0]);
    m_outputGeometry.Clear();
    if (!s.Smooth()) {
        m_resultCheck.Fail(L"the surface could not be smoothed");
        return;
    }
    m_outputGeometry.Append(KAM_Geometry3d_ptr(s.SmoothedSurfaceRef()));
    PublishSurface(s);
    OfferBlend();
}

void KAM_SmoothCmdOperator::EdgeContinuities(int out[4]) const {
    // The kernel's edge order: v = min, u = max, v = max, u = min.
    for (int e = 0; e < 4; ++e) out[e] = IntOf(m_edgeContinuity[e], -1);
}

bool KAM_SmoothCmdOperator::IteratesOnLastResult(int mode) const {
    const bool iterate = m_iterative && m_iterative->GetBoolValue();
    return iterate && m_outputGeometry.GetCount() == 1 && (mode == 0 || mode == 2);
}

void KAM_SmoothCmdOperator::OfferBlend() {
    if (m_efficiency) m_efficiency->SetDoubleValue(1.0, false);
    if (m_blendPossible) m_blendPossible->SetBoolValue(true, true);
}

void KAM_SmoothCmdOperator::PublishDeviation(double value, const KAM_Point3d& exact, const KAM_Point3d& result) {
    if (m_deviation) m_deviation->SetDoubleValue(value, false);
    SetPoint(m_deviationExact, exact);
    SetPoint(m_deviationResult, result);
}

void KAM_SmoothCmdOperator::PublishCurve(const KAM_Curve3dSmoothOperator& smoother) {
    PublishDeviation(smoother.MaxDeviation, smoother.InputPointAtMax, smoother.ResultPointAtMax);
    const KAM_Curve3d_ptr result =
        m_outputGeometry.IsEmpty() ? KAM_Curve3d_ptr() : KAM_Curve3d_ptr(m_outputGeometry[0]);
    if (!result) return;
    SetPoint(m_endPosition[0], result->PointAtStart());
    SetPoint(m_endPosition[1], result->PointAtEnd());
}

void KAM_SmoothCmdOperator::PublishSurface(const KAM_SurfaceSmoothOperator& smoother) {
    PublishDeviation(smoother.MaxDeviation, smoother.InputPointAtMax, smoother.ResultPointAtMax);
    const KAM_Surface_ptr result =
        m_outputGeometry.IsEmpty() ? KAM_Surface_ptr() : KAM_Surface_ptr(m_outputGeometry[0]);
    if (!result) return;
    const KAM_Interval u = result->Domain(0);
    const KAM_Interval v = result->Domain(1);
    // The midpoints of the edges in the kernel's edge order: v = min, u = max, v = max, u = min.
    SetPoint(m_edgePosition[0], SurfacePoint(*result, u.Mid(), v.Min()));
    SetPoint(m_edgePosition[1], SurfacePoint(*result, u.Max(), v.Mid()));
    SetPoint(m_edgePosition[2], SurfacePoint(*result, u.Mid(), v.Max()));
    SetPoint(m_edgePosition[3], SurfacePoint(*result, u.Min(), v.Mid()));
}

KAM_WString KAM_SmoothCmdOperator::DeviationLabel(double deviation) { return PositionDeviationLabel(deviation); }

void KAM_SmoothCmdOperator::Close() {
    HideDeviation();
    m_curveSmoother.Reset();
    m_surfaceSmoother.Reset();
    m_selection.Reset();
    for (KAM_ValueParameter_ptr* p :
         {&m_factorU, &m_factorV, &m_efficiency, &m_blendPossible, &m_edgeInfluence, &m_iterative, &m_keepControlPoints,
          &m_deviation, &m_deviationExact, &m_deviationResult})
        p->Reset();
    for (KAM_ValueParameter_ptr& p : m_endContinuity) p.Reset();
    for (KAM_ValueParameter_ptr& p : m_endPosition) p.Reset();
    for (KAM_ValueParameter_ptr& p : m_edgeContinuity) p.Reset();
    for (KAM_ValueParameter_ptr& p : m_edgePosition) p.Reset();
    m_fetched = false;
    KAM_ModelingCmdOperatorBase::Close();
}

KAM_RhSmoothCmdOperator::~KAM_RhSmoothCmdOperator() { RemoveDeviationDisplay(false); }

void KAM_RhSmoothCmdOperator::ShowDeviation() {
    if (!m_deviation || m_deviation->GetDoubleValue() == KAM_UNSET_VALUE) return;
    m_marker.Show(PointOf(m_deviationExact), PointOf(m_deviationResult), DeviationLabel(m_deviation->GetDoubleValue()));
}

void KAM_RhSmoothCmdOperator::RemoveDeviationDisplay(bool redraw) { m_marker.Remove(redraw); }

void KAM_RhSmoothCmdOperator::HideDeviation() { RemoveDeviationDisplay(true); }

void KAM_RhSmoothCmdOperator::UpdateDeviationDisplay(bool show) {
    HideDeviation();
    if (show) ShowDeviation();
}
