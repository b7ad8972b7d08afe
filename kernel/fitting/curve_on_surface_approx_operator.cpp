// KAM_CurveOnSurfaceApproxOperator: settings of the inner operator, the run and the 3D measurement.
#include "kernel/fitting/curve_on_surface_approx_operator.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_on_curve.h"

namespace {

// Measurement samples: at least this many, and every gap of the curve's own samples cut in four.
constexpr int kMinimumSamples = 30;
constexpr int kCutsPerGap = 4;
constexpr int kNoMaximum = 2147483647;
// Golden-section steps that polish a sampled maximum.
constexpr int kPolishRounds = 60;

// Target samples for the nearest points: this many a span of the target's parameter curve.
constexpr int kTargetSamplesPerSpan = 16;

// Dense samples of a curve on surface, so that a nearest point is seeded without a search of the
// whole curve per query.
struct TargetSamples {
    KAM_Array<double> t;
    KAM_ObjectArray<KAM_Point3d> p;
    KAM_Interval domain;

    bool Take(const KAM_CurveOnSurface_ptr& c) {
        const KAM_Curve2d_ptr uv = c ? c->Curve2d() : KAM_Curve2d_ptr();
        if (!uv) return false;
        domain = c->Domain();
        GetCurve2dSampleParameters(uv, t, nullptr, 4 * kMinimumSamples, kTargetSamplesPerSpan, kNoMaximum);
        for (int i = 0; i < t.GetCount(); ++i) {
            KAM_Point3d q;
            if (!c->EvPoint(t[i], q, 0)) return false;
            p.Append(q);
        }
        return t.GetCount() > 1;
    }

    // The nearest sample, then Newton over the whole domain from it; the nearer of the two.
    void Nearest(const KAM_CurveOnSurface_ptr& c, const KAM_Point3d& x, double seed, KAM_Point3d& q, double& at,
                 double& distance) const {
        if (!KAM_IsSet(seed)) {
            int best = 0;
            double d2 = -1.0;
            for (int i = 0; i < p.GetCount(); ++i) {
                const double dx = p[i].x - x.x, dy = p[i].y - x.y, dz = p[i].z - x.z;
                const double e = dx * dx + dy * dy + dz * dz;
                if (d2 < 0 || e < d2) {
                    d2 = e;
                    best = i;
                }
            }
            seed = t[best];
            q = p[best];
            at = seed;
            distance = std::sqrt(d2);
        } else {
            at = distance = KAM_UNSET_VALUE;
        }
        KAM_Interval window = domain;
        KAM_Point3d r;
        double s = KAM_UNSET_VALUE, d = KAM_UNSET_VALUE;
        RefineClosestPointOnCurve(x, KAM_Curve3d_ptr(c), seed, window, r, &s, &d, nullptr);
        if (KAM_IsSet(d) && (!KAM_IsSet(distance) || d < distance)) {
            q = r;
            at = s;
            distance = d;
        }
    }
};

}  // namespace

KAM_CurveOnSurfaceApproxOperator::KAM_CurveOnSurfaceApproxOperator() { Reset(); }

KAM_CurveOnSurfaceApproxOperator::~KAM_CurveOnSurfaceApproxOperator() = default;

KAM_Curve2dApproxOperator& KAM_CurveOnSurfaceApproxOperator::Inner() {
    if (!Approximator) Approximator = KAM_Curve2dApproxOperator_ptr::Adopt(new KAM_Curve2dApproxOperator());
    return *Approximator;
}

void KAM_CurveOnSurfaceApproxOperator::SetCurveOnSurface(const KAM_CurveOnSurface_ptr& input) {
    CurveOnSurface = input;
    SurfaceCopy = KAM_Surface_ptr();
    const KAM_Surface_ptr surface = input ? input->Surface() : KAM_Surface_ptr();
    if (surface) {
        const KAM_Geometry_ptr copy = surface->Duplicate();
        if (copy && KAM_KindCast<KAM_Surface>(copy)) SurfaceCopy = KAM_Surface_ptr(KAM_KindCast<KAM_Surface>(copy));
    }
    Inner().SetCurve(input ? input->Curve2d() : KAM_Curve2d_ptr());
}

void KAM_CurveOnSurfaceApproxOperator::SetInterval(const KAM_Interval& interval) {
    KAM_Curve2dApproxOperator& inner = Inner();
    inner.m_interval = interval;
    inner.SetCurve(inner.m_input);  // empties the inner caches
}

void KAM_CurveOnSurfaceApproxOperator::SetClosed(bool closed) { Inner().m_closed = closed; }

void KAM_CurveOnSurfaceApproxOperator::SetParameterMode(int mode) { Inner().m_samplingMode = mode; }

void KAM_CurveOnSurfaceApproxOperator::SetFairingWeights(double first, double second) {
    KAM_Curve2dApproxOperator& inner = Inner();
    inner.m_fairingWeights[0] = first;
    inner.m_fairingWeights[1] = second;
    inner.m_fairingWeights[2] = 0.0;
}

void KAM_CurveOnSurfaceApproxOperator::SetMeasureDeviation() { Inner().m_measureDeviation = true; }

// The plane operator always fits; what a forced fit adds is restoring tangent-continuous joints.
void KAM_CurveOnSurfaceApproxOperator::SetAlwaysFit() { Inner().m_jointTangents = true; }

// Kept end points: no closure averaging at either end.
void KAM_CurveOnSurfaceApproxOperator::SetKeepEndPoints() {
    KAM_Curve2dApproxOperator& inner = Inner();
    inner.m_closureOffAtStart = true;
    inner.m_closureOffAtEnd = true;
}

void KAM_CurveOnSurfaceApproxOperator::SetKeepEndTangents() {
    KAM_Curve2dApproxOperator& inner = Inner();
    inner.m_startTangent = true;
    inner.m_endTangent = true;
}

KAM_Interval KAM_CurveOnSurfaceApproxOperator::ApproximatedInterval() const {
    if (!Approximator || !Approximator->m_input) return KAM_Interval();
    const KAM_Interval i = Approximator->m_interval;
    if (i.IsSet() && KAM_IsSet(i.t0) && KAM_IsSet(i.t1)) return i;
    return Approximator->m_input->Domain();
}

void KAM_CurveOnSurfaceApproxOperator::ClearDeviation() {
    MaxDeviation = KAM_UNSET_VALUE;
    InputPointAtMax = ResultPointAtMax = KAM_UNSET_POINT;
    InputParameterAtMax = ResultParameterAtMax = KAM_UNSET_VALUE;
}

void KAM_CurveOnSurfaceApproxOperator::Reset() {
    Result = KAM_CurveOnSurface_ptr();
    ResultPoints.Clear();
    ClearDeviation();
}

bool KAM_CurveOnSurfaceApproxOperator::Approximate() {
    Reset();
    if (!CurveOnSurface || !CurveOnSurface->IsValid()) return false;
    KAM_Curve2dApproxOperator& inner = Inner();
    inner.SetCurve(CurveOnSurface->Curve2d());
    // The inner operator keeps an earlier result when its run fails: drop it first.
    inner.m_result = KAM_Curve2d_ptr();
    if (!inner.Approximate() || !inner.ResultCurve()) return false;
    // The input's own surface carries the result; it is not extended, as it belongs to the caller.
    KAM_CurveOnSurface_ptr result = KAM_CurveOnSurface_ptr::Adopt(
        new KAM_CurveOnSurface(inner.ResultCurve(), CurveOnSurface->Surface(), false, false));
    if (!result->IsValid()) return false;
    Result = result;
    if (inner.m_measureDeviation) MeasureDeviation3d();
    return true;
}

void KAM_CurveOnSurfaceApproxOperator::MeasureDeviation3d() {
    ClearDeviation();
    if (!CurveOnSurface || !Approximator || !Result || !SurfaceCopy) return;
    const KAM_Curve2d_ptr curve = Result->Curve2d();
    if (!curve) return;
    const KAM_Interval interval = ApproximatedInterval();
    KAM_Array<double> s;
    GetCurve2dSampleParameters(curve, s, interval.IsSet() ? &interval : nullptr, kMinimumSamples, kCutsPerGap,
                               kNoMaximum);
    if (s.IsEmpty()) return;
    KAM_Array<KAM_Point2d> uv;
    for (int i = 0; i < s.GetCount(); ++i) {
        KAM_Point2d p;
        if (!curve->EvPoint(s[i], p, 0)) return;
        uv.Append(p);
    }
    if (KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(SurfaceCopy)) {
        const bool closedU = nurbs->IsClosed(0, KAM_ZERO_TOLERANCE), closedV = nurbs->IsClosed(1, KAM_ZERO_TOLERANCE);
        if (!(closedU && closedV)) {
            bool ok = true;
            for (int d = 0; d < 2 && ok; ++d) {
                if (d == 0 ? closedU : closedV) continue;
                const KAM_Interval domain = nurbs->Domain(d);
                double lo = domain.Min(), hi = domain.Max();
                for (int i = 0; i < uv.GetCount(); ++i) {
                    const double c = d == 0 ? uv[i].x : uv[i].y;
                    if (!KAM_IsSet(c)) continue;
                    lo = std::min(lo, c);
                    hi = std::max(hi, c);
                }
                if (lo < domain.Min() || hi > domain.Max()) ok = nurbs->Extend(d, KAM_Interval(lo, hi));
            }
            if (!ok) return;
        }
    }
    // The result point at parameter t and its distance to the input; false when it cannot be had.
    // While a peak is polished its foot moves little: Newton from the sample's foot (seed) finds it
    // without a search of the whole curve.
    double seed = KAM_UNSET_VALUE;
    TargetSamples targets;
    if (!targets.Take(CurveOnSurface)) return;
    auto gap = [&](double t, KAM_Point3d& p, KAM_Point3d& q, double& onInput, double& distance) {
        KAM_Point2d at;
        if (!curve->EvPoint(t, at, 0) || !SurfaceCopy->EvPoint(at.x, at.y, p, 0, 0)) return false;
        targets.Nearest(CurveOnSurface, p, seed, q, onInput, distance);
        return KAM_IsSet(distance);
    };
    ResultPoints.Clear();
    KAM_Array<double> gaps, feet;
    for (int i = 0; i < s.GetCount(); ++i) {
        KAM_Point3d p, q;
        double t = KAM_UNSET_VALUE, distance = KAM_UNSET_VALUE;
        if (!SurfaceCopy->EvPoint(uv[i].x, uv[i].y, p, 0, 0)) {
            ClearDeviation();
            return;
        }
        ResultPoints.Append(p);
        targets.Nearest(CurveOnSurface, p, KAM_UNSET_VALUE, q, t, distance);
        if (!KAM_IsSet(distance)) {
            ClearDeviation();
            return;
        }
        gaps.Append(distance);
        feet.Append(t);
        if (i == 0 || distance > MaxDeviation) {
            MaxDeviation = distance;
            InputPointAtMax = q;
            InputParameterAtMax = t;
            ResultPointAtMax = p;
            ResultParameterAtMax = s[i];
        }
    }
    // Samples miss the top of a peak between them: every sampled local maximum is polished by a
    // golden-section search between its neighbours.
    const int n = s.GetCount();
    for (int i = 0; i < n; ++i) {
        if ((i > 0 && gaps[i - 1] > gaps[i]) || (i + 1 < n && gaps[i + 1] > gaps[i])) continue;
        double a = s[std::max(0, i - 1)], b = s[std::min(n - 1, i + 1)];
        const double ratio = 0.6180339887498949;
        KAM_Point3d p, q;
        double t = 0.0, distance = 0.0;
        seed = feet[i];
        double x1 = b - ratio * (b - a), x2 = a + ratio * (b - a);
        double f1 = gap(x1, p, q, t, distance) ? distance : -1.0;
        double f2 = gap(x2, p, q, t, distance) ? distance : -1.0;
        for (int round = 0; round < kPolishRounds && b - a > KAM_PARAMETER_TOLERANCE * KAM_PARAMETER_TOLERANCE;
             ++round) {
            if (f1 > f2) {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = b - ratio * (b - a);
                f1 = gap(x1, p, q, t, distance) ? distance : -1.0;
            } else {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + ratio * (b - a);
                f2 = gap(x2, p, q, t, distance) ? distance : -1.0;
            }
        }
        const double top = f1 > f2 ? x1 : x2;
        seed = KAM_UNSET_VALUE;
        if (gap(top, p, q, t, distance) && distance > MaxDeviation) {
            MaxDeviation = distance;
            InputPointAtMax = q;
            InputParameterAtMax = t;
            ResultPointAtMax = p;
            ResultParameterAtMax = top;
        }
    }
    const bool fromResult = MeasureInputToResult(interval);
    // The seeded feet may sit a little off where the evaluator holds parameters at a knot: the
    // largest gap found is measured once more by a search of the whole curve.
    if (!KAM_IsSet(MaxDeviation)) return;
    KAM_Point3d q;
    double at = KAM_UNSET_VALUE, distance = KAM_UNSET_VALUE;
    if (fromResult) {
        const KAM_CurveOnSurface_ptr result =
            KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(Result->Curve2d(), SurfaceCopy, false, false));
        ClosestPointOnCurve(InputPointAtMax, KAM_Curve3d_ptr(result), q, &at, &distance);
        if (KAM_IsSet(distance) && distance < MaxDeviation) {
            MaxDeviation = distance;
            ResultPointAtMax = q;
            ResultParameterAtMax = at;
        }
    } else {
        ClosestPointOnCurve(ResultPointAtMax, KAM_Curve3d_ptr(CurveOnSurface), q, &at, &distance);
        if (KAM_IsSet(distance) && distance < MaxDeviation) {
            MaxDeviation = distance;
            InputPointAtMax = q;
            InputParameterAtMax = at;
        }
    }
}

// The result's points near the input do not bound the input's distance from the result: where the
// fit cuts a corner of the input, the input's points there lie farther away. The input over the
// interval is sampled against the result on the surface copy, local maxima polished as above.
bool KAM_CurveOnSurfaceApproxOperator::MeasureInputToResult(const KAM_Interval& interval) {
    const KAM_Curve2d_ptr input = CurveOnSurface->Curve2d();
    if (!input || !Result || !Result->Curve2d()) return false;
    const KAM_CurveOnSurface_ptr result =
        KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(Result->Curve2d(), SurfaceCopy, false, false));
    KAM_Array<double> s;
    GetCurve2dSampleParameters(input, s, interval.IsSet() ? &interval : nullptr, kMinimumSamples, kCutsPerGap,
                               kNoMaximum);
    const int n = s.GetCount();
    if (n == 0) return false;
    bool found = false;
    double seed = KAM_UNSET_VALUE;
    TargetSamples targets;
    if (!targets.Take(result)) return false;
    auto gap = [&](double t, KAM_Point3d& p, KAM_Point3d& q, double& onResult, double& distance) {
        KAM_Point2d at;
        if (!input->EvPoint(t, at, 0) || !SurfaceCopy->EvPoint(at.x, at.y, p, 0, 0)) return false;
        targets.Nearest(result, p, seed, q, onResult, distance);
        return KAM_IsSet(distance);
    };
    auto keep = [&](double t, const KAM_Point3d& p, const KAM_Point3d& q, double onResult, double distance) {
        if (!(distance > MaxDeviation)) return;
        found = true;
        MaxDeviation = distance;
        InputPointAtMax = p;
        InputParameterAtMax = t;
        ResultPointAtMax = q;
        ResultParameterAtMax = onResult;
    };
    KAM_Array<double> gaps, feet;
    for (int i = 0; i < n; ++i) {
        KAM_Point3d p, q;
        double onResult = 0.0, distance = 0.0;
        if (!gap(s[i], p, q, onResult, distance)) return found;
        gaps.Append(distance);
        feet.Append(onResult);
        keep(s[i], p, q, onResult, distance);
    }
    const double ratio = 0.6180339887498949;
    for (int i = 0; i < n; ++i) {
        if ((i > 0 && gaps[i - 1] > gaps[i]) || (i + 1 < n && gaps[i + 1] > gaps[i])) continue;
        double a = s[std::max(0, i - 1)], b = s[std::min(n - 1, i + 1)];
        KAM_Point3d p, q;
        double onResult = 0.0, distance = 0.0;
        seed = feet[i];
        double x1 = b - ratio * (b - a), x2 = a + ratio * (b - a);
        double f1 = gap(x1, p, q, onResult, distance) ? distance : -1.0;
        double f2 = gap(x2, p, q, onResult, distance) ? distance : -1.0;
        for (int round = 0; round < kPolishRounds && b - a > KAM_PARAMETER_TOLERANCE * KAM_PARAMETER_TOLERANCE;
             ++round) {
            if (f1 > f2) {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = b - ratio * (b - a);
                f1 = gap(x1, p, q, onResult, distance) ? distance : -1.0;
            } else {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + ratio * (b - a);
                f2 = gap(x2, p, q, onResult, distance) ? distance : -1.0;
            }
        }
        const double top = f1 > f2 ? x1 : x2;
        seed = KAM_UNSET_VALUE;
        if (gap(top, p, q, onResult, distance)) keep(top, p, q, onResult, distance);
    }
    return found;
}
