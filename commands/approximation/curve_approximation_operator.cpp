// KAM_CurveApproximationOperator: the model side of the Curve Approximation command; see
// curve_approximation_operator.h.
#include "commands/approximation/curve_approximation_operator.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "document/wrappers/feature_converter.h"
#include "framework/commands/wait_cursor.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/tool_parameter_access.h"
#include "framework/parameters/parameter_lookup.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/fitting/curve3d_approx_operator.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/curve_strip.h"

using namespace curve_approximation;

namespace {

constexpr double kKnotGap = 1.1920928955078125e-07;  // 2^-23
constexpr double kSimplifyTolerance = 1e-5;
constexpr double kSplitReach = 1.0;  // split points farther from the input are ignored

double Distance(const KAM_Point3d& a, const KAM_Point3d& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double DistanceToSegment(const KAM_Point3d& p, const KAM_Point3d& a, const KAM_Point3d& b) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double uu = ux * ux + uy * uy + uz * uz;
    double s = uu > 0 ? ((p.x - a.x) * ux + (p.y - a.y) * uy + (p.z - a.z) * uz) / uu : 0.0;
    s = std::clamp(s, 0.0, 1.0);
    return Distance(p, KAM_Point3d(a.x + s * ux, a.y + s * uy, a.z + s * uz));
}

// The simplified chord-length polyline of the points as a degree-1 NURBS curve; empty under two points.
KAM_NurbsCurve3d_ptr SimplifiedPolyline(const KAM_Array<KAM_Point3d>& points) {
    std::vector<KAM_Point3d> kept;
    for (int i = 0; i < points.GetCount(); ++i)
        if (kept.empty() || Distance(points[i], kept.back()) >= kSimplifyTolerance) kept.push_back(points[i]);
    for (bool dropped = true; dropped && kept.size() > 2;) {
        dropped = false;
        for (size_t i = 1; i + 1 < kept.size(); ++i)
            if (DistanceToSegment(kept[i], kept[i - 1], kept[i + 1]) < kSimplifyTolerance) {
                kept.erase(kept.begin() + static_cast<long>(i));
                dropped = true;
                break;
            }
    }
    if (kept.size() < 2) return {};
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    double length = 0.0;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) length += Distance(kept[i], kept[i - 1]);
        values.Append(length);
        multiplicities.Append(1);
    }
    KAM_KnotVector knots(1, values, multiplicities);
    KAM_Array<KAM_Point3d> cvs;
    for (const KAM_Point3d& p : kept) cvs.Append(p);
    auto curve = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(knots, &cvs, nullptr));
    if (!curve->IsValid()) return {};
    return curve;
}

struct SplitParameter {
    double t;
    int continuity;
};

// The split parameters moved to the same fraction of the chosen measure (arc length, or length
// weighted by curvature) over the domain, interpolated between the knots' Greville abscissae; a
// parameter at the last abscissa or beyond is dropped.
void MapSplitsToMeasure(const KAM_Curve3d_ptr& curve, KAM_KnotVector kv, int method, double t0, double t1,
                        std::vector<SplitParameter>& split) {
    const int degree = kv.Degree(), n = kv.KnotCount();
    if (degree < 1 || n < 2) {
        split.clear();
        return;
    }
    const double first = kv.Knot(std::max(degree - 1, 0)), last = kv.Knot(kv.Count() - 1);
    for (int i = 0; i < n; ++i) {
        double* k = kv.KnotPtr(i);
        if (!k) continue;
        if (i < degree - 1 && first != KAM_UNSET_VALUE) *k = first;
        if (i > kv.Count() - 1 && last != KAM_UNSET_VALUE) *k = last;
    }
    KAM_Array<double> g, m;
    if (!kv.GetGrevilleAbscissae(g) || g.GetCount() < 2) {
        split.clear();
        return;
    }
    g[0] = std::min(t0, t1);
    g[g.GetCount() - 1] = std::max(t0, t1);
    const bool ok =
        method == 1 ? CurveLengthsAtParameters(curve, g, m) : CurvatureWeightedLengthsAtParameters(curve, g, m);
    if (!ok || m.GetCount() != g.GetCount() || !(m[m.GetCount() - 1] > 0)) {
        split.clear();
        return;
    }
    const double total = m[m.GetCount() - 1];
    std::vector<SplitParameter> mapped;
    int k = 0;
    for (const SplitParameter& s : split) {
        while (k + 1 < g.GetCount() && !(s.t < g[k + 1])) ++k;
        if (k + 1 >= g.GetCount() || s.t < g[k]) continue;
        const double span = g[k + 1] - g[k];
        const double f = span > 0 ? (s.t - g[k]) / span : 0.0;
        const double l = ((1 - f) * m[k] + f * m[k + 1]) / total;
        const double t = t0 == KAM_UNSET_VALUE || t1 == KAM_UNSET_VALUE ? KAM_UNSET_VALUE : (1 - l) * t0 + l * t1;
        mapped.push_back({t, s.continuity});
    }
    split = mapped;
}

}  // namespace

int ClampStoredInt(int value, int minimum, int maximum) { return std::clamp(value, minimum, maximum); }

double ClampStoredDouble(double value, double minimum, double maximum) {
    if (!std::isfinite(value)) return minimum;
    return std::clamp(value, minimum, maximum);
}

void ConvertPolylineStrips(const KAM_ObjectArray<KAM_Strip_ptr>& in, KAM_ObjectArray<KAM_Strip_ptr>& out) {
    out.Clear();
    for (int i = 0; i < in.GetCount(); ++i) {
        const KAM_Strip_ptr& strip = in[i];
        KAM_NurbsCurve3d_ptr nurbs = strip ? strip->GetNurbsCurve() : KAM_NurbsCurve3d_ptr();
        if (nurbs && nurbs->Degree() == 1 && nurbs->Count() > 2) {
            KAM_Array<KAM_Point3d> points;
            if (nurbs->GetCVs(points))
                if (KAM_NurbsCurve3d_ptr polyline = SimplifiedPolyline(points)) {
                    out.Append(KAM_Strip_ptr::Adopt(new KAM_CurveStrip(KAM_Curve3d_ptr(polyline))));
                    continue;
                }
        }
        out.Append(strip);
    }
}

void ReadSplitPointPositions(const KAM_ParameterArray_ptr& tools, KAM_ObjectArray<KAM_Point3d>& out) {
    out.Clear();
    if (!tools) return;
    for (int i = 0; i < tools->GetElementCount(); ++i) {
        KAM_PointToolParameterAccess access(tools->GetElementList(i));
        out.Append(access.GetToolPosition() ? PointOf(access.GetToolPosition()) : KAM_Point3d(0, 0, 0));
    }
}

KAM_CurveApproximationOperator::KAM_CurveApproximationOperator()
    : m_container(KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer)) {
    m_resultCheck.SetCommandName(L"Curve Approximation");
}

KAM_CurveApproximationOperator::~KAM_CurveApproximationOperator() { RemoveLine(false); }

void KAM_CurveApproximationOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    const KAM_ParameterList_ptr& l = m_parameterList;
    KAM_ParFactory::CreateParameters(l, kParameters);
    DefineKeepInputParameter(kCurveSelection);
    KAM_ParFactory::CreateParameters(l, kToolParameters);
    KAM_ParameterBase_ptr found;
    if (l->FindParameter(kToolArray, found, true)) m_toolArray = found;
    if (l->FindParameter(kContinuity, found, true)) m_continuity = found;
    FetchParameters();
}

void KAM_CurveApproximationOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    auto find = [this](const char* key) { return FindBelow(m_parameterList, key); };
    m_curveSelection = find(kCurveSelection);
    m_solitary = find(kSolitaryCurve);
    m_gap = find(kGapTolerance);
    m_angle = find(kAngleTolerance);
    m_maxDegree = find(kDegree);
    m_maxDeviation = find(kDeviation);
    m_discMethod = find(kDiscMethod);
    m_singleCurve = find(kSingleCurve);
    m_deviation = find(kDeviationValue);
    m_exact = find(kDeviationExactPosition);
    m_result = find(kDeviationResultPosition);
    m_fetched = true;
}

bool KAM_CurveApproximationOperator::CanExecute(const char*, int) {
    return m_curveSelection && m_curveSelection->GetCount() > 0;
}

int KAM_CurveApproximationOperator::MaxDegree() const {
    return ClampStoredInt(m_maxDegree ? m_maxDegree->GetIntValue() : RowOf(kParameters, kDegree).IntValue(),
                          kLowestDegree, kHighestDegree);
}

double KAM_CurveApproximationOperator::MaxDeviation() const {
    return ClampStoredDouble(m_maxDeviation ? m_maxDeviation->GetDoubleValue() : RowOf(kParameters, kDeviation).value,
                             kLeastDeviation, kMostDeviation);
}

int KAM_CurveApproximationOperator::DiscMethod() const {
    return ClampStoredInt(m_discMethod ? m_discMethod->GetIntValue() : RowOf(kParameters, kDiscMethod).IntValue(), 0,
                          2);
}

KAM_Strip_ptr KAM_CurveApproximationOperator::ChainInputCurves(const KAM_ObjListParameter_ptr& list, double gap,
                                                               double angle) {
    if (!list || list->GetCount() == 0) return {};
    KAM_ObjectArray<KAM_Strip_ptr> strips, converted;
    CollectFeatureStrips(list->GetFeatures(), strips);
    ConvertPolylineStrips(strips, converted);
    if (converted.GetCount() == 0) return {};
    KAM_CurveConnectOperator connect;
    connect.m_inputStrips = converted;
    connect.m_gapTolerance = gap;
    connect.m_chainAngleTolerance = angle;
    connect.m_convertCurveEnds = true;
    if (!connect.Connect()) return {};
    return connect.Strip(0);
}

int KAM_CurveApproximationOperator::Execute(int) {
    ClearResults();
    m_outputFeatures.Clear();
    RemoveLine(true);
    if (!CanExecute(nullptr, 0)) return kStepNothingDone;
    const double gap = m_gap ? m_gap->GetDoubleValue() : RowOf(kParameters, kGapTolerance).value;
    KAM_Strip_ptr strip = ChainInputCurves(
        m_curveSelection, gap, m_angle ? m_angle->GetDoubleValue() : RowOf(kParameters, kAngleTolerance).value);
    if (!strip) return kStepNothingDone;
    const double tol = m_solitary && m_solitary->GetBoolValue() ? 0.001 : gap;
    // A chain whose ends meet within the tolerance is closed, whatever its kind says of its seam.
    const bool closed = strip->IsClosed(tol) || Distance(strip->PointAtStart(), strip->PointAtEnd()) < tol;

    KAM_ObjectArray<KAM_Point3d> points;
    ReadSplitPointPositions(m_toolArray, points);
    std::vector<KAM_Point3d> p;
    std::vector<int> c;
    const KAM_Array<int> stored = m_continuity ? m_continuity->GetIntListValue() : KAM_Array<int>();
    for (int i = 0; i < points.GetCount(); ++i) {
        p.push_back(points[i]);
        c.push_back(i < stored.GetCount() ? stored[i] : 0);
    }

    int seamCont = -1;
    if (closed) {
        const KAM_Point3d start = strip->PointAtStart();
        bool found = false;
        for (size_t i = 0; i < p.size(); ++i)
            if (Distance(p[i], start) < tol) {
                seamCont = c[i];
                p.erase(p.begin() + static_cast<long>(i));
                c.erase(c.begin() + static_cast<long>(i));
                found = true;
                break;
            }
        if (!found && !p.empty()) {
            KAM_Point3d q;
            double t = KAM_UNSET_VALUE, d = KAM_UNSET_VALUE;
            ClosestPointOnCurve(p.back(), KAM_Curve3d_ptr(strip), q, &t, &d);
            if (d < kSplitReach) {
                (void)strip->ChangeSeam(t, true, 0.1);
                seamCont = c.back();
                p.pop_back();
                c.pop_back();
            }
        }
    }

    std::vector<SplitParameter> split;
    for (size_t i = 0; i < p.size(); ++i) {
        KAM_Point3d q;
        double t = KAM_UNSET_VALUE, d = KAM_UNSET_VALUE;
        ClosestPointOnCurve(p[i], KAM_Curve3d_ptr(strip), q, &t, &d);
        if (d < kSplitReach && t != KAM_UNSET_VALUE) split.push_back({t, c[i]});
    }
    std::stable_sort(split.begin(), split.end(),
                     [](const SplitParameter& a, const SplitParameter& b) { return a.t < b.t; });

    KAM_Curve3dApproxOperator approx;
    approx.SetCurve(KAM_Curve3d_ptr(strip));
    const int method = DiscMethod();
    approx.ParameterMode = method;
    approx.FairingWeights[0] = 0.02;
    approx.FairingWeights[1] = 0.0;
    approx.FairingWeights[2] = 0.0;
    approx.AlwaysFit = true;
    approx.MeasureDeviation = true;
    const KAM_Interval domain = strip->Domain();
    const double t0 = domain.Min(), t1 = domain.Max();

    if (method != 0 && !split.empty()) {
        const KAM_NurbsCurve3d_ptr form = strip->GetNurbsCurve();
        MapSplitsToMeasure(KAM_Curve3d_ptr(strip), form ? form->Engine().Knots() : strip->GetKnotVector(), method, t0,
                           t1, split);
    }

    const KAM_WaitCursor wait;
    const double maxDeviation = MaxDeviation();
    double dev = 2 * maxDeviation;
    KAM_Point3d exact(0, 0, 0), result(0, 0, 0);
    KAM_Curve3d_ptr fitted;
    int fittedDegree = 0;
    for (int d = 1; d <= MaxDegree() && dev > maxDeviation; ++d) {
        KAM_KnotVector kv(d, KAM_Interval(t0, t1));
        if (!kv.SetUniformKnots(KAM_Interval(t0, t1))) continue;
        if (!split.empty()) {
            for (const SplitParameter& s : split) {
                if (s.t == KAM_UNSET_VALUE || s.t <= t0 + kKnotGap || s.t >= t1 - kKnotGap) continue;
                if (kv.MultiplicityAt(s.t) != 0) continue;
                bool nearKnot = false;
                for (int k = 0; k < kv.KnotCount(); ++k)
                    if (std::fabs(kv.Knot(k) - s.t) <= kKnotGap) nearKnot = true;
                if (nearKnot) continue;
                (void)kv.InsertKnot(s.t, std::max(d - s.continuity, 1));
            }
        }
        int pc = -1;
        if (closed) {
            pc = std::min(d - 1, seamCont);
            if (kv.Count() - pc < 4) continue;
            if (!kv.MakePeriodic(std::max(pc, 0))) continue;
        }
        approx.KnotVector = kv;
        approx.Closed = pc >= 0;
        if (approx.Approximate()) {
            dev = approx.MaxDeviation;
            exact = approx.InputPointAtMax;
            result = approx.ResultPointAtMax;
            fitted = approx.ResultCurve();
            fittedDegree = d;
        }
    }

    KAM_NurbsCurve3d_ptr curve;
    curve = fitted;
    if (curve) {
        std::vector<KAM_NurbsCurve3d_ptr> pieces;
        const bool cut = !(m_singleCurve && m_singleCurve->GetBoolValue()) && !split.empty();
        if (cut) {
            double prev = t0;
            for (const SplitParameter& s : split) {
                if (!(s.t > t0 && s.t < t1) || s.t <= prev) continue;
                auto piece = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(*curve));
                if (piece->Trim(KAM_Interval(prev, s.t), kKnotGap)) pieces.push_back(piece);
                prev = s.t;
            }
            auto last = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(*curve));
            if (last->Trim(KAM_Interval(prev, t1), kKnotGap)) pieces.push_back(last);
            if (pieces.size() > 1) {
                if (pieces.front()->IsValid()) (void)pieces.front()->Engine().ClampEnd(0);
                if (pieces.back()->IsValid()) (void)pieces.back()->Engine().ClampEnd(1);
            }
        } else {
            pieces.push_back(curve);
        }
        for (const KAM_NurbsCurve3d_ptr& piece : pieces)
            if (KAM_FeatureObj_ptr f = CreateFeatureFromGeometry(KAM_Geometry_ptr(piece))) m_outputFeatures.Append(f);
    }
    if (m_outputFeatures.IsEmpty()) return kStepNothingDone;
    m_resultDegree = fittedDegree;
    if (m_deviation) m_deviation->SetDoubleValue(dev, true);
    if (m_exact) m_exact->SetPointValue(exact, true);
    if (m_result) m_result->SetPointValue(result, true);
    m_resultCheck.AddTolerance(L"deviation", m_deviation ? m_deviation->GetDoubleValue() : dev, maxDeviation);
    return kStepDone;
}

void KAM_CurveApproximationOperator::RemoveLine(bool redraw) { m_line.Remove(m_container.Get(), redraw); }

void KAM_CurveApproximationOperator::UpdateMaxDeviationLine(bool show, double scale) {
    RemoveLine(true);
    if (show) DrawMaxDeviationLine(scale);
}

void KAM_CurveApproximationOperator::DrawMaxDeviationLine(double scale) {
    if (!m_deviation || m_deviation->GetDoubleValue() == KAM_UNSET_VALUE || !m_container) return;
    m_line.Show(*m_container, PointOf(m_result), PointOf(m_exact), scale,
                KAM_WString(L"Max ", m_deviation->GetDoubleValue(), 4, 6));
}

void KAM_CurveApproximationOperator::Close() {
    RemoveLine(true);
    m_curveSelection.Reset();
    for (KAM_ValueParameter_ptr* p : {&m_solitary, &m_gap, &m_angle, &m_maxDegree, &m_maxDeviation, &m_discMethod,
                                      &m_singleCurve, &m_deviation, &m_exact, &m_result, &m_continuity})
        p->Reset();
    m_toolArray.Reset();
    m_fetched = false;
    KAM_CmdOperatorBase::Close();
}
