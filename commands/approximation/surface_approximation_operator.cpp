// KAM_SurfaceApproximationOperator: the model side of the Surface Approximation command; see
// surface_approximation_operator.h.
#include "commands/approximation/surface_approximation_operator.h"

#include <cmath>

#include "commands/approximation/curve_approximation_operator.h"
#include "document/wrappers/feature_converter.h"
#include "framework/commands/wait_cursor.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/fitting/surface_approx_operator.h"
#include "kernel/nurbs/nurbs_surface.h"

using namespace surface_approximation;

namespace {

// Zero when cut to n decimals.
bool ZeroAt(double value, int decimals) { return std::trunc(std::fabs(value) * std::pow(10.0, decimals)) == 0.0; }

}  // namespace

KAM_SurfaceApproximationOperator::KAM_SurfaceApproximationOperator()
    : m_container(KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer)) {
    m_resultCheck.SetCommandName(L"Surface Approximation");
}

KAM_SurfaceApproximationOperator::~KAM_SurfaceApproximationOperator() { RemoveLabel(false); }

void KAM_SurfaceApproximationOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    DefineKeepInputParameter(kCurveSelection);
    FetchParameters();
}

void KAM_SurfaceApproximationOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    KAM_ParameterBase_ptr p;
    if (m_parameterList->FindParameter(kCurveSelection, p, true)) m_reference = p;
    m_deviation = Value(kDeviationValue);
    m_exact = Value(kDeviationExactPosition);
    m_result = Value(kDeviationResultPosition);
    m_fetched = true;
}

KAM_ValueParameter_ptr KAM_SurfaceApproximationOperator::Value(const char* key) const {
    return ModelValue(m_parameterList, key);
}

bool KAM_SurfaceApproximationOperator::CanExecute(const char*, int) {
    return m_reference && m_reference->GetCount() > 0;
}

int KAM_SurfaceApproximationOperator::MaxDegree(const char* key) const {
    const KAM_ValueParameter_ptr p = Value(key);
    return ClampStoredInt(p ? p->GetIntValue() : RowOf(kParameters, key).IntValue(), kLowestDegree, kHighestDegree);
}

double KAM_SurfaceApproximationOperator::MaxDeviation() const {
    const KAM_ValueParameter_ptr p = Value(kDeviation);
    return ClampStoredDouble(p ? p->GetDoubleValue() : RowOf(kParameters, kDeviation).value, kLeastDeviation,
                             kMostDeviation);
}

int KAM_SurfaceApproximationOperator::DiscMethod() const {
    const KAM_ValueParameter_ptr p = Value(kDiscMethod);
    return ClampStoredInt(p ? p->GetIntValue() : RowOf(kParameters, kDiscMethod).IntValue(), 0, 2);
}

int KAM_SurfaceApproximationOperator::Execute(int) {
    m_outputFeatures.Clear();
    RemoveLabel(true);
    if (!CanExecute(nullptr, 0)) return kStepNothingDone;
    const KAM_FeatureObj_ptr reference = m_reference->GetObject(0);
    const KAM_Surface_ptr surface = GetFeatureSurface(reference);
    if (!surface) return kStepNothingDone;
    const KAM_WaitCursor wait;
    const double tol = MaxDeviation();
    const int maxU = MaxDegreeU(), maxV = MaxDegreeV(), method = DiscMethod();
    if (m_last.fitted && m_last.input && m_last.maxU == maxU && m_last.maxV == maxV && m_last.method == method &&
        m_last.tolerance == tol && m_last.input->IsSameSurface(*surface, 0.0))
        return Answer(reference, m_last.fitted, m_last.deviation, m_last.exact, m_last.result);
    KAM_SurfaceApproxOperator approx;
    approx.Surface = surface;
    approx.ParameterModes[0] = approx.ParameterModes[1] = method;
    approx.FairingWeights[0] = {0.02, 0.02};
    approx.FairingWeights[1] = {0.0, 0.0};
    approx.FairingWeights[2] = {0.0, 0.0};
    approx.AlwaysFit = true;
    approx.MeasureDeviation = true;
    double dev = 2 * tol;
    int du = 0, dv = 0;
    KAM_Point3d exact(0, 0, 0), result(0, 0, 0);
    KAM_Surface_ptr fitted;
    auto fit = [&](int u, int v) {
        KAM_KnotVector ku(u, KAM_Interval(0, 1)), kv(v, KAM_Interval(0, 1));
        if (!ku.SetUniformKnots(KAM_Interval(0, 1)) || !kv.SetUniformKnots(KAM_Interval(0, 1))) return;
        approx.KnotVectors[0] = ku;
        approx.KnotVectors[1] = kv;
        if (!approx.Approximate()) return;
        dev = approx.MaxDeviation;
        exact = approx.InputPointAtMax;
        result = approx.ResultPointAtMax;
        fitted = approx.ResultSurface();
    };
    while (dev > tol) {
        if (du < maxU)
            ++du;
        else if (dv >= maxV)
            break;
        if (dv < maxV) ++dv;
        fit(du, std::max(dv, 1));
        if (dev > tol && dv < maxV) {
            ++dv;
            fit(du, dv);
        }
    }
    m_last = LastFit();
    const KAM_NurbsSurface_ptr nurbs(fitted);
    if (!nurbs) return kStepNothingDone;
    m_last = LastFit{KAM_Surface_ptr(surface->Duplicate()),
                     KAM_Surface_ptr(nurbs->Duplicate()),
                     maxU,
                     maxV,
                     method,
                     tol,
                     dev,
                     exact,
                     result};
    return Answer(reference, nurbs, dev, exact, result);
}

int KAM_SurfaceApproximationOperator::Answer(const KAM_FeatureObj_ptr& reference, const KAM_Surface_ptr& fitted,
                                             double deviation, const KAM_Point3d& exact, const KAM_Point3d& result) {
    // Each step outputs a surface of its own.
    const KAM_NurbsSurface_ptr nurbs(fitted->Duplicate());
    if (nurbs)
        if (KAM_FeatureObj_ptr f = CreateFeatureFromGeometryLike(reference, KAM_Geometry_ptr(nurbs), true))
            m_outputFeatures.Append(f);
    if (m_outputFeatures.IsEmpty()) return kStepNothingDone;
    if (m_deviation) m_deviation->SetDoubleValue(deviation, true);
    if (m_exact) m_exact->SetPointValue(exact, true);
    if (m_result) m_result->SetPointValue(result, true);
    m_resultCheck.AddTolerance(L"deviation", m_deviation ? m_deviation->GetDoubleValue() : deviation, MaxDeviation());
    return kStepDone;
}

KAM_WString KAM_SurfaceApproximationOperator::DeviationLabel(double d) {
    int decimals = 4;
    if (!ZeroAt(d, 7) && ZeroAt(d, 4)) decimals = ZeroAt(d, 5) ? 6 : 5;
    wchar_t text[64];
    std::swprintf(text, 64, L"Max %.*f", decimals, d);
    return KAM_WString(text);
}

void KAM_SurfaceApproximationOperator::RemoveLabel(bool redraw) { m_line.Remove(m_container.Get(), redraw); }

void KAM_SurfaceApproximationOperator::UpdateDeviationLabel(bool show, double scale) {
    RemoveLabel(true);
    if (show) CreateDeviationLabel(scale);
}

void KAM_SurfaceApproximationOperator::CreateDeviationLabel(double scale) {
    if (!m_deviation || m_deviation->GetDoubleValue() == KAM_UNSET_VALUE || !m_container) return;
    m_line.Show(*m_container, PointOf(m_exact), PointOf(m_result), scale,
                DeviationLabel(m_deviation->GetDoubleValue()));
}

void KAM_SurfaceApproximationOperator::Close() {
    RemoveLabel(true);
    m_reference.Reset();
    m_deviation.Reset();
    m_exact.Reset();
    m_result.Reset();
    m_last = LastFit();
    m_fetched = false;
    KAM_CmdOperatorBase::Close();
}
