// KAM_EdgeApproximationOperator: the model side of the Edge Approximation command; see edge_approximation_operator.h.
#include "commands/approximation/edge_approximation_operator.h"

#include <algorithm>
#include <cmath>

#include "commands/approximation/curve_approximation_operator.h"
#include "document/conversions/chord_tolerance.h"
#include "document/conversions/curve_conversions.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "document/conversions/surface_conversions.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/commands/wait_cursor.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/feature_options.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/fitting/curve_on_surface_approx_operator.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/nurbs/straight_end_run.h"
#include "kernel/queries/closest_points_between_curves.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/sum_surface.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "platform/opennurbs/on_sum_surface.h"

using namespace edge_approximation;

namespace {

constexpr double kClosedTangentTolerance = 1e-5;

KAM_NurbsCurve2d* NurbsOf(const KAM_CurveOnSurface_ptr& c) {
    return c ? KAM_KindCast<KAM_NurbsCurve2d>(c->Curve2d()) : nullptr;
}

// The straight segment from the curve's point at t0 to its point at t1, over [t0, t1].
KAM_NurbsCurve2d_ptr LineBetween(const KAM_NurbsCurve2d& curve, double t0, double t1) {
    KAM_Point2d p0, p1;
    if (!curve.EvPoint(t0, p0, 1) || !curve.EvPoint(t1, p1, 0)) return {};
    auto line = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d);
    if (!line->MakeLineSegment(p0, p1, KAM_Interval(t0, t1), -1.0)) return {};
    return line;
}

bool ValidClampedKnots(const KAM_KnotVector& k) {
    if (k.Degree() < 1 || !k.IsValid(false) || !k.IsClamped(-1)) return false;
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    if (!k.GetDistinctKnots(values, multiplicities) || values.GetCount() < 2) return false;
    for (int i = 1; i + 1 < values.GetCount(); ++i)
        if (multiplicities[i] > k.Degree()) return false;
    return true;
}

// Raises a knot at t to the multiplicity, or inserts it; false when nothing changed.
bool RaiseOrInsert(KAM_KnotVector& k, double t, int multiplicity) {
    const int m = k.MultiplicityAt(t);
    if (m == 0) return k.InsertKnot(t, multiplicity);
    if (m >= 1 && m < multiplicity) return k.InsertKnotToMultiplicity(t, multiplicity);
    return false;
}

// The host's copy of a kernel object by its converter; null when the conversion fails.
template <class HostObject, class KernelObject>
std::unique_ptr<HostObject> HostCopy(const KernelObject& from, bool (*convert)(const KernelObject&, HostObject&)) {
    auto copy = std::make_unique<HostObject>();
    if (!convert(from, *copy)) copy.reset();
    return copy;
}

}  // namespace

double EdgeRebuildTolerance() {
    return std::min(GetActiveDocumentChordTolerance(), KAM_EdgeApproximationOperator::kMaxRebuildTolerance);
}

double InsertNearestOriginalKnot(KAM_KnotVector& knots, KAM_Array<double>& candidates, KAM_Array<int>& targets,
                                 KAM_Array<int>& priority, double u) {
    if (candidates.IsEmpty()) return KAM_UNSET_VALUE;
    int chosen = -1;
    if (!priority.IsEmpty()) {
        double best = 0.0;
        for (int i = 0; i < priority.GetCount(); ++i) {
            const double d = std::fabs(candidates[priority[i]] - u);
            if (chosen < 0 || d < best) {
                best = d;
                chosen = i;
            }
        }
        chosen = priority[chosen];
    } else {
        int i = 0;
        while (i < candidates.GetCount() && candidates[i] < u) ++i;
        if (i == candidates.GetCount())
            chosen = i - 1;
        else if (i == 0)
            chosen = 0;
        else
            chosen = u - candidates[i - 1] <= candidates[i] - u ? i - 1 : i;
    }
    const double t = candidates[chosen];
    if (!RaiseOrInsert(knots, t, targets[chosen])) return KAM_UNSET_VALUE;
    candidates.Remove(chosen);
    targets.Remove(chosen);
    for (int i = priority.GetCount() - 1; i >= 0; --i) {
        if (priority[i] == chosen)
            priority.Remove(i);
        else if (priority[i] > chosen)
            --priority[i];
    }
    return t;
}

int InsertKnotNearParameter(KAM_KnotVector& knots, double u) {
    if (!ValidClampedKnots(knots)) return kEdgeApproxUnsetInt;
    const int index = knots.InsertKnotAwayFromKnots(u, 1e-4, 0.1);
    return index < 0 ? kEdgeApproxUnsetInt : index;
}

double InsertBisectionKnot(KAM_KnotVector& knots, int& counter, int multiplicity) {
    if (!knots.IsValid(false)) return KAM_UNSET_VALUE;
    if (counter <= 0) counter = 1;
    const KAM_Interval domain = knots.Domain();
    while (counter <= 32) {
        const int n = static_cast<int>(std::floor(std::log2(static_cast<double>(counter))));
        const double f = counter - std::ldexp(1.0, n);
        const double t = domain.Min() + (f + 0.5) / std::ldexp(1.0, n) * domain.Length();
        if (RaiseOrInsert(knots, t, multiplicity)) return t;
        ++counter;
    }
    counter = kEdgeApproxUnsetInt;
    return KAM_UNSET_VALUE;
}

bool ReplaceTrimCurve(ON_Brep& brep, ON_Curve* curve, int trimIndex, const ON_Surface* surface) {
    std::unique_ptr<ON_Curve> owned(curve);
    if (!curve || !curve->IsValid() || trimIndex < 0 || trimIndex >= brep.m_T.Count()) return false;
    const int c2i = brep.AddTrimCurve(owned.release());
    ON_BrepTrim& trim = brep.m_T[trimIndex];
    // Until its edge is rebuilt, the edge is as far from the new trim as the approximation went:
    // its tolerance may not claim less meanwhile.
    if (trim.m_ei >= 0 && trim.m_ei < brep.m_E.Count()) {
        double lo[3], hi[3];
        if (brep.GetBBox(lo, hi, false)) {
            const double diagonal = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
            double& tolerance = brep.m_E[trim.m_ei].m_tolerance;
            if (!KAM_IsSet(tolerance) || tolerance < diagonal) tolerance = diagonal;
        }
    }
    if (c2i < 0 || !trim.ChangeTrimCurve(c2i)) return false;
    const int fi = trim.Face() ? trim.Face()->m_face_index : -1;
    if (fi < 0) return false;
    if (surface) {
        const int si = brep.AddSurface(static_cast<ON_Surface*>(surface->Duplicate()));
        if (si < 0 || !brep.m_F[fi].ChangeSurface(si)) return false;
        brep.m_F[fi].ClearBoundingBox();
        brep.DestroyMesh(ON::any_mesh);
        brep.ClearBoundingBox();
    }
    if (!brep.Compact()) return false;
    return brep.RebuildEdges(brep.m_F[fi], EdgeRebuildTolerance(), false, true);
}

KAM_EdgeApproximationOperator::KAM_EdgeApproximationOperator()
    : m_approx(std::make_unique<KAM_CurveOnSurfaceApproxOperator>()),
      m_container(KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer)) {
    m_resultCheck.SetCommandName(L"Edge Approximation");
    // Open ends, kept end points, no fairing, always a fresh fit, and the deviation measured.
    m_approx->SetKeepEndPoints();
    m_approx->SetKeepEndTangents();
    m_approx->SetFairingWeights(0, 0);
    m_approx->SetParameterMode(1);
    m_approx->SetAlwaysFit();
    m_approx->SetMeasureDeviation();
}

KAM_EdgeApproximationOperator::~KAM_EdgeApproximationOperator() { RemoveMaxDeviationLine(false); }

void KAM_EdgeApproximationOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    FetchParameters();
}

KAM_ValueParameter_ptr KAM_EdgeApproximationOperator::Value(const char* key) const {
    return ModelValue(m_parameterList, key);
}

void KAM_EdgeApproximationOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    KAM_ParameterBase_ptr p;
    if (m_parameterList->FindParameter(kSelectedEdge, p, true)) m_selectedEdge = p;
    if (m_parameterList->FindParameter(kSelectedBrep, p, true)) m_selectedBrep = p;
    m_degree = Value(kDegree);
    m_impliedSegments = Value(kImpliedSegments);
    m_maxSegments = Value(kMaxSegmentsKey);
    m_tolerance = Value(kDeviationTolerance);
    m_mode = Value(kDiscretizationMode);
    m_deviation = Value(kDeviationValue);
    m_exact = Value(kDeviationExactPosition);
    m_resultPosition = Value(kDeviationResultPosition);
    m_originalDegree = Value(kOriginalDegree);
    m_resultDegree = Value(kResultDegree);
    m_originalSegments = Value(kOriginalSegmentCount);
    m_resultSegments = Value(kResultSegmentCount);
    SetInputParameter(kSelectedBrep);
    m_fetched = true;
}

bool KAM_EdgeApproximationOperator::CanExecute(const char*, int) {
    return m_selectedEdge && m_selectedEdge->GetCount() > 0;
}

int KAM_EdgeApproximationOperator::Degree() const {
    return ClampStoredInt(m_degree ? m_degree->GetIntValue() : RowOf(kParameters, kDegree).IntValue(), kMinDegree,
                          kMaxDegree);
}

int KAM_EdgeApproximationOperator::MaxSegments() const {
    return ClampStoredInt(m_maxSegments ? m_maxSegments->GetIntValue() : RowOf(kParameters, kMaxSegmentsKey).IntValue(),
                          kMinSegments, kMaxSegments);
}

double KAM_EdgeApproximationOperator::DeviationTolerance() const {
    return ClampStoredDouble(
        m_tolerance ? m_tolerance->GetDoubleValue() : RowOf(kParameters, kDeviationTolerance).value, kMinDeviation,
        kMaxDeviation);
}

int KAM_EdgeApproximationOperator::DiscretizationMode() const {
    return ClampStoredInt(m_mode ? m_mode->GetIntValue() : RowOf(kParameters, kDiscretizationMode).IntValue(), kMinMode,
                          kMaxMode);
}

bool KAM_EdgeApproximationOperator::NeedsWork() const {
    const int degree = m_originalDegree ? m_originalDegree->GetIntValue() : kEdgeApproxUnsetInt;
    const int spans = m_originalSegments ? m_originalSegments->GetIntValue() : kEdgeApproxUnsetInt;
    return (degree != kEdgeApproxUnsetInt && degree > 3) || (spans != kEdgeApproxUnsetInt && spans > 1);
}

void KAM_EdgeApproximationOperator::SetInt(const KAM_ValueParameter_ptr& p, int value) const {
    if (p) p->SetIntValue(value, false);
}

const ON_BrepEdge* KAM_EdgeApproximationOperator::SelectedBrepEdge() const {
    if (!m_selectedEdge || m_selectedEdge->GetCount() == 0) return nullptr;
    const auto* curve = KAM_KindCast<KAM_Rhino_Curve_Object>(m_selectedEdge->GetObject(0));
    return curve ? curve->GetONBrepEdge() : nullptr;
}

bool KAM_EdgeApproximationOperator::PrepareInput(bool notify) {
    m_input.Reset();
    m_rebuiltBrep.reset();
    if (m_selectedBrep) m_selectedBrep->Clear(false);
    bool ok = CanExecute(nullptr, 0);
    if (ok) {
        const KAM_FeatureObj_ptr element = m_selectedEdge->GetObject(0);
        const ON_BrepEdge* edge = SelectedBrepEdge();
        if (edge && edge->TrimCount() == 1) {
            const double tolerance = EdgeRebuildTolerance();
            const ON_Brep* brep = edge->Brep();
            const ON_BrepTrim* trim = edge->Trim(0);
            if (brep && trim && trim->Face() && KAM_IsSet(edge->m_tolerance) && edge->m_tolerance > tolerance) {
                // The host brep stays untouched until OK: the rebuilt edges live on a copy.
                m_rebuiltBrep = std::make_unique<ON_Brep>(*brep);
                ON_BrepFace& face = m_rebuiltBrep->m_F[trim->Face()->m_face_index];
                if (m_rebuiltBrep->RebuildEdges(face, tolerance, false, true))
                    edge = m_rebuiltBrep->Edge(edge->m_edge_index);
            }
            ok = edge && ConvertONBrepEdgeToCurveOnSurface(*edge, m_input, false) > 0 && m_input;
        } else {
            m_input = GetFeatureCurveOnSurface(element);
            ok = static_cast<bool>(m_input);
        }
        if (ok) {
            const auto* curve = KAM_KindCast<KAM_Rhino_Curve_Object>(element);
            const KAM_Rhino_Brep_Object_ptr owner = curve ? curve->GetOwnerBrepObject() : KAM_Rhino_Brep_Object_ptr();
            ok = owner && m_selectedBrep && m_selectedBrep->AddObject(KAM_FeatureObj_ptr(owner), true);
        }
        if (ok) ok = ComputeBreakParameters(m_breaks, kBreakTolerance);
        if (ok) {
            m_kinks.SetCount(0);
            if (KAM_NurbsCurve2d* trim = NurbsOf(m_input)) {
                KAM_NurbsCurve2d copy(*trim);
                (void)copy.Engine().GetKinkParameters(m_kinks, false);
            }
        }
    }
    if (!ok) {
        m_breaks.SetCount(0);
        m_kinks.SetCount(0);
    }
    UpdateOriginalStatistics(notify);
    return ok;
}

bool KAM_EdgeApproximationOperator::ComputeBreakParameters(KAM_Array<double>& out, double tolerance) const {
    if (!m_input) return false;
    tolerance = tolerance < 0 ? 1e-4 : std::clamp(tolerance, 1e-6, 0.1);
    out.SetCount(0);
    const KAM_Curve2d_ptr trim = m_input->Curve2d();
    const KAM_Surface_ptr surface = m_input->Surface();
    if (!trim) return false;
    bool ok = true;
    if (const auto* nurbs = KAM_KindCast<KAM_NurbsSurface>(surface)) {
        KAM_Array<double> us, vs;
        ok = nurbs->IsValid() && nurbs->Knots(0).GetKnotsBelowContinuity(us, 1) &&
             nurbs->Knots(1).GetKnotsBelowContinuity(vs, 1);
        if (ok) {
            const KAM_Interval du = nurbs->Domain(0), dv = nurbs->Domain(1);
            for (int d = 0; d < 2; ++d) {
                const KAM_Array<double>& cs = d == 0 ? us : vs;
                for (int i = 0; i < cs.GetCount(); ++i) {
                    const double c = cs[i];
                    const KAM_Point2d p0 = d == 0 ? KAM_Point2d(c, dv.Min()) : KAM_Point2d(du.Min(), c);
                    const KAM_Point2d p1 = d == 0 ? KAM_Point2d(c, dv.Max()) : KAM_Point2d(du.Max(), c);
                    auto line = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d);
                    if (!line->MakeLineSegment(p0, p1, KAM_Interval(0, 1), -1.0)) continue;
                    KAM_Array<double> distances, params;
                    (void)IntersectCurves2d(trim, KAM_Curve2d_ptr(line), distances, &params);
                    for (int k = 0; k < distances.GetCount() && k < params.GetCount(); ++k)
                        if (distances[k] <= tolerance) out.Append(params[k]);
                }
            }
        }
    }
    (void)out.Sort();
    const KAM_Interval domain = trim->Domain();
    while (!out.IsEmpty() && domain.Max() - out[out.GetCount() - 1] < tolerance) out.Remove(out.GetCount() - 1);
    while (!out.IsEmpty() && out[0] - domain.Min() < tolerance) out.Remove(0);
    if (const auto* curve = KAM_KindCast<KAM_NurbsCurve2d>(trim)) {
        KAM_Array<double> knots;
        KAM_Array<int> multiplicities;
        if (curve->Engine().Knots().GetDistinctKnots(knots, multiplicities))
            for (int i = 0; i < out.GetCount(); ++i)
                for (int k = 0; k < knots.GetCount(); ++k)
                    if (std::fabs(knots[k] - out[i]) <= tolerance) {
                        out[i] = knots[k];
                        break;
                    }
    }
    for (int i = out.GetCount() - 1; i > 0; --i)
        if (out[i] - out[i - 1] < tolerance) out.Remove(i);
    return ok;
}

void KAM_EdgeApproximationOperator::UpdateOriginalStatistics(bool notify) {
    if (m_deviation) m_deviation->SetDoubleValue(-KAM_UNSET_VALUE, false);
    SetInt(m_resultDegree, kEdgeApproxUnsetInt);
    SetInt(m_resultSegments, kEdgeApproxUnsetInt);
    if (CanExecute(nullptr, 0)) {
        const KAM_NurbsCurve2d* trim = NurbsOf(m_input);
        SetInt(m_originalDegree, trim ? trim->Degree() : kEdgeApproxUnsetInt);
        SetInt(m_originalSegments, trim ? trim->Engine().Knots().SpanCount() : kEdgeApproxUnsetInt);
        SetInt(m_impliedSegments, m_breaks.GetCount() + 1);
    } else {
        SetInt(m_originalDegree, kEdgeApproxUnsetInt);
        SetInt(m_originalSegments, kEdgeApproxUnsetInt);
        SetInt(m_impliedSegments, kEdgeApproxUnsetInt);
    }
    if (notify && m_parameterList) m_parameterList->DispatchModified();
}

int KAM_EdgeApproximationOperator::Compute(int) {
    const KAM_WaitCursor wait;
    ClearResults();
    m_resultCurve.Reset();
    bool ok = true;
    if (!m_input) ok = PrepareInput(false);
    UpdateOriginalStatistics(false);
    KAM_NurbsCurve2d* trim = NurbsOf(m_input);
    if (!ok || !trim) return kStepNothingDone;

    KAM_CurveOnSurfaceApproxOperator& approx = *m_approx;
    approx.SetCurveOnSurface(m_input);
    const KAM_Interval domain = trim->Domain();
    KAM_Array<double> bounds;
    bounds.Append(domain.Min());
    for (int i = 0; i < m_breaks.GetCount(); ++i) bounds.Append(m_breaks[i]);
    bounds.Append(domain.Max());

    KAM_NurbsCurve2d_ptr joined;
    bool segmentsOk = true;
    for (int i = 1; i < bounds.GetCount() && segmentsOk; ++i) {
        KAM_CurveOnSurface_ptr piece;
        segmentsOk = ApproximateSegment(approx, KAM_Interval(bounds[i - 1], bounds[i]), piece);
        const KAM_NurbsCurve2d* curve = segmentsOk ? NurbsOf(piece) : nullptr;
        if (!curve) {
            segmentsOk = false;
            break;
        }
        if (!joined)
            joined = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(*curve));
        else if (!joined->Engine().Append(curve->Engine(), false, kJoinTolerance))
            segmentsOk = false;
        UpdateMaxDeviation(approx);
    }
    if (segmentsOk && joined)
        m_resultCurve = KAM_CurveOnSurface_ptr::Adopt(
            new KAM_CurveOnSurface(KAM_Curve2d_ptr(joined), m_input->Surface(), false, false));
    UpdateResultStatistics();
    return m_resultCurve ? kStepDone : kStepNothingDone;
}

bool KAM_EdgeApproximationOperator::ApproximateSegment(KAM_CurveOnSurfaceApproxOperator& approx,
                                                       const KAM_Interval& interval, KAM_CurveOnSurface_ptr& out) {
    m_segmentExact = false;
    const KAM_NurbsCurve2d* trim = NurbsOf(m_input);
    if (!trim) return false;
    const KAM_Interval domain = trim->Domain();
    const double a = interval.Min(), b = interval.Max();
    if (!domain.IsSet() || !interval.IsSet() || a < domain.Min() || b > domain.Max()) return false;
    int n = MaxSegments();
    KAM_Interval middle(a, b);
    double a1 = a, b1 = b;
    const bool whole = KAM_IsExactly(a, domain.Min()) && KAM_IsExactly(b, domain.Max());
    if (whole && trim->IsClosed(KAM_ZERO_TOLERANCE)) {
        KAM_Point2d p, t1, t2;
        bool closed = false;
        if (trim->Ev1Der(a, p, t1, 1) && trim->Ev1Der(b, p, t2, 0)) {
            const double l1 = std::hypot(t1.x, t1.y), l2 = std::hypot(t2.x, t2.y);
            if (l1 > 0 && l2 > 0)
                closed = std::fabs(1 - std::fabs((t1.x * t2.x + t1.y * t2.y) / (l1 * l2))) <= kClosedTangentTolerance;
        }
        approx.SetClosed(closed);
        approx.SetInterval(middle);
    } else {
        approx.SetClosed(false);
        bool unset = false;
        if (n > 1) {
            const KAM_Interval run = FindStraightEndRun(*trim, interval, true, kStraightDistance, kStraightAngle);
            if (!run.IsSet())
                unset = true;
            else if (run.Length() > 0) {
                a1 = run.Max();
                --n;
            }
        }
        if (n > 1 && !unset) {
            const KAM_Interval run = FindStraightEndRun(*trim, interval, false, kStraightDistance, kStraightAngle);
            if (!run.IsSet())
                unset = true;
            else if (run.Length() > 0) {
                b1 = run.Min();
                --n;
            }
        }
        if (unset || a1 > b1) {
            a1 = a;
            b1 = b;
        }
        middle = KAM_Interval(a1, b1);
        approx.SetInterval(middle);
    }
    const int mode = DiscretizationMode();
    if (mode == 1) {
        approx.SetParameterMode(1);
        approx.SetFairingWeights(0.01, 0);
    } else if (mode == 2) {
        approx.SetParameterMode(2);
        approx.SetFairingWeights(0.1, 0.1);
    } else {
        approx.SetParameterMode(0);
        approx.SetFairingWeights(0, 0);
    }

    if (KAM_IsExactly(a1, b1)) {
        // The two straight runs meet: the segment is those two lines, joined directly.
        KAM_NurbsCurve2d_ptr first = LineBetween(*trim, a, a1), second = LineBetween(*trim, b1, b);
        if (first && second && first->Engine().Append(second->Engine(), false, kJoinTolerance)) {
            out = KAM_CurveOnSurface_ptr::Adopt(
                new KAM_CurveOnSurface(KAM_Curve2d_ptr(first), m_input->Surface(), false, false));
            m_segmentExact = true;
            m_exactJoint = m_input->PointAt(a1, 0);
            return true;
        }
        // Lines that cannot be made: the whole segment is fitted.
        a1 = a;
        b1 = b;
        middle = KAM_Interval(a, b);
        approx.SetInterval(middle);
    }
    if (!ApproximateAdaptively(approx, n)) return false;
    out = approx.ResultCurveOnSurface();
    if (!out || (KAM_IsExactly(a1, a) && KAM_IsExactly(b1, b))) return static_cast<bool>(out);

    // The straight runs go back on as exact lines.
    const KAM_NurbsCurve2d* fitted = NurbsOf(out);
    if (!fitted) return true;
    auto copy = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(*fitted));
    bool ok = true;
    if (a1 > a) {
        const KAM_NurbsCurve2d_ptr line = LineBetween(*trim, a, a1);
        ok = line && copy->Engine().Append(line->Engine(), true, kJoinTolerance);
    }
    if (ok && b1 < b) {
        const KAM_NurbsCurve2d_ptr line = LineBetween(*trim, b1, b);
        ok = line && copy->Engine().Append(line->Engine(), false, kJoinTolerance);
    }
    if (ok)
        out = KAM_CurveOnSurface_ptr::Adopt(
            new KAM_CurveOnSurface(KAM_Curve2d_ptr(copy), m_input->Surface(), false, false));
    return true;
}

bool KAM_EdgeApproximationOperator::ApproximateAdaptively(KAM_CurveOnSurfaceApproxOperator& approx, int spanLimit) {
    const int maxDegree = Degree();
    const double tolerance = DeviationTolerance();
    const int s = spanLimit == kEdgeApproxUnsetInt ? MaxSegments() : spanLimit;
    const KAM_Interval interval = approx.ApproximatedInterval();
    const KAM_NurbsCurve2d* trim = NurbsOf(m_input);
    if (!interval.IsSet() || !(interval.Length() > 0)) return false;
    const int p = trim ? trim->Degree() : 0;
    const int g0 = std::min(std::max(p, 3), maxDegree);

    KAM_Array<double> candidateValues;
    KAM_Array<int> candidateMultiplicities;
    if (trim) {
        KAM_Array<double> values;
        KAM_Array<int> multiplicities;
        if (trim->Engine().Knots().GetDistinctKnots(values, multiplicities) && values.GetCount() >= 2)
            for (int i = 0; i < values.GetCount(); ++i)
                if (values[i] > interval.Min() && values[i] < interval.Max()) {
                    candidateValues.Append(values[i]);
                    candidateMultiplicities.Append(multiplicities[i]);
                }
    }
    bool anySuccess = false;
    double bestDeviation = KAM_UNSET_VALUE;
    KAM_KnotVector best;
    for (int g = g0; g <= maxDegree; ++g) {
        KAM_KnotVector k(g, interval);
        if (!k.SetUniformKnots(interval)) continue;
        KAM_Array<double> candidates = candidateValues;
        KAM_Array<int> targets, priority;
        for (int i = 0; i < candidates.GetCount(); ++i) {
            bool kink = false;
            for (int j = 0; j < m_kinks.GetCount(); ++j) kink = kink || KAM_IsExactly(m_kinks[j], candidates[i]);
            targets.Append(kink ? g : std::max(1, g - std::max(2, g0 - candidateMultiplicities[i])));
            if (kink) priority.Append(i);
        }
        int counter = 1;
        for (;;) {
            approx.Approximator->m_knots = k;
            if (approx.Approximate()) {
                anySuccess = true;
                const double d = approx.MaxDeviation;
                double u = approx.InputParameterAtMax;
                if (d < bestDeviation) {
                    bestDeviation = d;
                    best = k;
                }
                if (d <= tolerance) return true;
                if (k.SpanCount() >= s) break;
                u = KAM_IsSet(u) ? std::clamp(u, interval.Min(), interval.Max()) : interval.Mid();
                if (KAM_IsSet(InsertNearestOriginalKnot(k, candidates, targets, priority, u))) continue;
                if (InsertKnotNearParameter(k, u) != kEdgeApproxUnsetInt) continue;
                if (u > interval.Min() && u < interval.Max() && RaiseOrInsert(k, u, g - 1)) continue;
                if (KAM_IsSet(InsertBisectionKnot(k, counter, g - 1))) continue;
                break;
            }
            if (k.SpanCount() >= s) break;
            if (!KAM_IsSet(InsertBisectionKnot(k, counter, g - 1))) break;
        }
    }
    if (!anySuccess) return false;
    approx.Approximator->m_knots = best;
    return approx.Approximate();
}

void KAM_EdgeApproximationOperator::UpdateMaxDeviation(KAM_CurveOnSurfaceApproxOperator& approx) {
    double d = KAM_UNSET_VALUE;
    KAM_Point3d onInput(0, 0, 0), onResult(0, 0, 0);
    if (m_segmentExact) {
        // Exact lines through the old curve's points: no deviation worth a fit.
        d = 0.0;
        onInput = onResult = m_exactJoint;
    } else if (approx.CurveOnSurface && approx.Approximator && approx.Result) {
        d = approx.MaxDeviation;
        onInput = approx.InputPointAtMax;
        onResult = approx.ResultPointAtMax;
    }
    if (m_deviation && m_deviation->GetDoubleValue() < d) {
        m_deviation->SetDoubleValue(d, false);
        if (m_exact) m_exact->SetPointValue(onInput, true);
        if (m_resultPosition) m_resultPosition->SetPointValue(onResult, true);
    }
}

void KAM_EdgeApproximationOperator::UpdateResultStatistics() {
    if (m_resultCurve) {
        const KAM_NurbsCurve2d* trim = NurbsOf(m_resultCurve);
        SetInt(m_resultDegree, trim ? trim->Degree() : kEdgeApproxUnsetInt);
        SetInt(m_resultSegments, trim ? trim->Engine().Knots().SpanCount() : kEdgeApproxUnsetInt);
    } else {
        if (m_deviation) m_deviation->SetDoubleValue(KAM_UNSET_VALUE, false);
        SetInt(m_resultDegree, kEdgeApproxUnsetInt);
        SetInt(m_resultSegments, kEdgeApproxUnsetInt);
    }
}

int KAM_EdgeApproximationOperator::Execute(int mode) {
    RemoveMaxDeviationLine(true);
    if (!CanExecute(nullptr, mode)) return kStepNothingDone;
    const int result = m_passThrough ? CopyInputToOutput() : Compute(mode);
    // The deviation the fit wrote into the list, its largest over the segments.
    if (result == kStepDone && !m_passThrough && m_deviation && KAM_IsSet(m_deviation->GetDoubleValue()))
        m_resultCheck.AddTolerance(L"deviation", m_deviation->GetDoubleValue(), DeviationTolerance());
    if (result == kStepDone && NeedsWork()) {
        m_outputFeatures.Clear();
        m_surplusFeatures.Clear();
        int trimIndex = -1;
        if (ON_Brep* brep = BuildResultBrep(trimIndex)) {
            m_trimIndex = trimIndex;
            KAM_Rhino_Object_ptr wrapper = CreateRhinoObjectFromONGeometry(brep);
            if (wrapper)
                m_outputFeatures.Append(KAM_FeatureObj_ptr(wrapper));
            else
                delete brep;
        }
    }
    return result;
}

ON_Brep* KAM_EdgeApproximationOperator::BuildResultBrep(int& trimIndex) const {
    trimIndex = -1;
    if (!m_resultCurve || !m_resultCurve->IsValid()) return nullptr;
    std::unique_ptr<ON_Curve> curve;
    const KAM_Curve2d_ptr c2 = m_resultCurve->Curve2d();
    if (const auto* nurbs = KAM_KindCast<KAM_NurbsCurve2d>(c2))
        curve = HostCopy<ON_NurbsCurve>(*nurbs, ConvertNurbsCurve2dToONParameterCurve);
    else if (const auto* polyline = KAM_KindCast<KAM_PolylineCurve2d>(c2))
        curve = HostCopy<ON_PolylineCurve>(*polyline, ConvertPolylineCurve2dToONPolylineCurve);
    if (!curve) return nullptr;
    std::unique_ptr<ON_Surface> surface;
    const KAM_Surface_ptr s = m_resultCurve->Surface();
    if (const auto* nurbs = KAM_KindCast<KAM_NurbsSurface>(s)) {
        if (nurbs->IsValid()) surface = HostCopy<ON_NurbsSurface>(*nurbs, ConvertNurbsSurfaceToONNurbsSurface);
    } else if (const auto* rev = KAM_KindCast<KAM_RevolutionSurface>(s)) {
        surface = HostCopy<ON_RevSurface>(*rev, ConvertRevolutionSurfaceToONRevSurface);
    } else if (const auto* sum = KAM_KindCast<KAM_SumSurface>(s)) {
        surface = HostCopy<ON_SumSurface>(*sum, ConvertSumSurfaceToONSumSurface);
    }
    if (!surface) return nullptr;
    const ON_BrepEdge* edge = SelectedBrepEdge();
    if (!edge || edge->TrimCount() != 1 || !edge->Brep() || !edge->Trim(0)) return nullptr;
    trimIndex = edge->Trim(0)->m_trim_index;
    auto copy = std::make_unique<ON_Brep>(*edge->Brep());
    if (!ReplaceTrimCurve(*copy, curve.release(), trimIndex, surface.get())) return nullptr;
    return copy.release();
}

void KAM_EdgeApproximationOperator::CommitResults(const KAM_WString& commandName) {
    if (!m_inputList || !NeedsWork() || !m_selectedBrep) return;
    KAM_Abstract_DocumentAccess_ptr access = GetDocumentAccess();
    if (!access) return;
    const bool select = KAM_FeatureOptions::Instance()->GetSelectResults() != 0;
    KAM_FeatureList inputs = CopyFeatureList(m_selectedBrep->GetFeatures()), replaced;
    access->ReplaceResultFeatures(inputs, m_outputFeatures, replaced, select, commandName.c_str(), true, true);
    if (!replaced.Equals(m_selectedBrep->GetFeatures())) {
        m_selectedBrep->Clear(false);
        (void)m_selectedBrep->AddObjects(replaced);
    }
}

void KAM_EdgeApproximationOperator::CreateDisplayParameters() {
    if (!m_edgeParameter) {
        m_edgeParameter = KAM_DisplayParameterBrepEdge_ptr::Adopt(new KAM_DisplayParameterBrepEdge);
        KAM_DisplayParameterBrepEdge& e = *m_edgeParameter;
        e.m_color = 0xff0000;
        e.m_width = 3;
        e.m_showKnots = true;
        e.m_knotColor = 0xC0C0C0;
        e.m_showControlPoints = false;
        e.m_polygonColor = 0xffffff;
        e.m_polygonWidth = 1;
        e.m_controlPointColor = 0xffff;
        e.m_controlPointSize = 3;
        e.m_showEndPoints = false;
        e.m_controlPointMask = 2048;
    }
}

int KAM_EdgeApproximationOperator::GetResultEdgeDisplay(KAM_FeatureList& features,
                                                        KAM_ObjectArray<KAM_DisplayParameter_ptr>& parameters) {
    features.Clear();
    parameters.Clear();
    CreateDisplayParameters();
    if (m_trimIndex < 0 || m_outputFeatures.GetCount() != 1) return 0;
    const auto* wrapper = KAM_KindCast<KAM_Rhino_Object>(m_outputFeatures[0]);
    const ON_Brep* brep = wrapper ? ON_Brep::Cast(wrapper->GetONGeometry()) : nullptr;
    if (!brep || m_trimIndex >= brep->m_T.Count()) return 0;
    const ON_BrepEdge* edge = brep->m_T[m_trimIndex].Edge();
    if (!edge) return 0;
    KAM_Rhino_Curve_Object_ptr edgeFeature = CreateEdgeWrapper(wrapper, edge, edge->ComponentIndex());
    if (!edgeFeature) return 0;
    features.Append(KAM_FeatureObj_ptr(edgeFeature));
    parameters.Append(KAM_DisplayParameter_ptr(m_edgeParameter));
    return 1;
}

void KAM_EdgeApproximationOperator::RemoveMaxDeviationLine(bool redraw) { m_line.Remove(m_container.Get(), redraw); }

void KAM_EdgeApproximationOperator::UpdateMaxDeviationDisplay(bool show, double scale) {
    RemoveMaxDeviationLine(true);
    if (!show) return;
    CreateDisplayParameters();
    if (m_deviation && KAM_IsSet(m_deviation->GetDoubleValue()) && m_deviation->GetDoubleValue() >= 0)
        ShowMaxDeviationLine(scale);
}

void KAM_EdgeApproximationOperator::ShowMaxDeviationLine(double scale) {
    if (!m_container) return;
    m_line.Show(*m_container, PointOf(m_exact), PointOf(m_resultPosition), scale,
                KAM_WString(L"Max ", m_deviation->GetDoubleValue(), 4, 6));
}

void KAM_EdgeApproximationOperator::Close() {
    RemoveMaxDeviationLine(true);
    m_input.Reset();
    m_resultCurve.Reset();
    m_rebuiltBrep.reset();
    m_selectedEdge.Reset();
    m_selectedBrep.Reset();
    for (KAM_ValueParameter_ptr* p :
         {&m_degree, &m_impliedSegments, &m_maxSegments, &m_tolerance, &m_mode, &m_deviation, &m_exact,
          &m_resultPosition, &m_originalDegree, &m_resultDegree, &m_originalSegments, &m_resultSegments})
        p->Reset();
    m_fetched = false;
    KAM_ModelingCmdOperatorBase::Close();
}
