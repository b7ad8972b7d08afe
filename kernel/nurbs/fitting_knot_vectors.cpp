// KAM_KnotVector's fitting constructors (linear, Bezier, quadratic, cubic) and GetSpanParameters; the
// rest of the class is in knot_vector.cpp.
#include <algorithm>

#include "core/array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/knot_vector.h"

namespace {

// Sets the multiplicity of an interior knot value; the end values are left alone: a clamped end
// already carries every condition a knot there could add.
bool SetInteriorMultiplicity(KAM_KnotVector& knots, double t, int multiplicity) {
    const KAM_Interval domain = knots.Domain();
    if (!domain.IsSet() || !(domain.t0 < t && t < domain.t1)) return false;
    return knots.InsertKnotToMultiplicity(t, multiplicity);
}

// Double knots at the derivative parameters, except at a domain end where the tangent is held by
// the clamped end.
void DoubleDerivativeKnots(KAM_KnotVector& knots, const KAM_Interval& domain, const KAM_Array<double>& derivatives) {
    const int r = derivatives.GetCount();
    for (int i = 0; i < r; ++i) {
        const bool atStart = i == 0 && KAM_IsExactly(derivatives[i], domain.t0);
        if (atStart || (i == r - 1 && KAM_IsExactly(derivatives[i], domain.t1))) continue;
        SetInteriorMultiplicity(knots, derivatives[i], 2);
    }
}

// Lowers the multiplicity of the knot value t by one.
void LowerMultiplicity(KAM_KnotVector& knots, double t) {
    const int m = knots.MultiplicityAt(t);
    if (m >= 1 && m != KAM_KnotVector::kOutside) SetInteriorMultiplicity(knots, t, m - 1);
}

}  // namespace

KAM_KnotVector::KAM_KnotVector(LinearFit, const KAM_Interval& domain, const KAM_Array<double>& q) : KAM_KnotVector() {
    const int m = q.GetCount();
    if (m < 2) return;
    KAM_Array<double> breakPoints(m + 1);
    if (q[0] != domain.t0) {
        breakPoints.Append(domain.t0);
        for (double v : q) breakPoints.Append(v);
    } else {
        for (double v : q) breakPoints.Append(v);
        if (q[m - 1] != domain.t1) breakPoints.Append(domain.t1);
    }
    *this = KAM_KnotVector(1, breakPoints, false);
}

KAM_KnotVector::KAM_KnotVector(BezierFit, const KAM_Interval& domain, int parameterCount) : KAM_KnotVector() {
    if (parameterCount < 2) return;
    *this = KAM_KnotVector(std::min(parameterCount - 1, kMaxDegree), domain);
}

KAM_KnotVector::KAM_KnotVector(QuadraticFit, const KAM_Interval& domain, const KAM_Array<double>& q, int& closure)
    : KAM_KnotVector() {
    const int m = q.GetCount();
    if (m <= 1) return;
    KAM_Array<double> breakPoints(m + 1);
    if (m == 2) {
        closure = -1;
        breakPoints.Append(q[0]);
        breakPoints.Append(q[1]);
        *this = KAM_KnotVector(1, breakPoints, false);
        return;
    }
    if (closure < 1) {
        breakPoints.Append(q[0]);
        for (int i = 1; i <= m - 3; ++i) breakPoints.Append((q[i] + q[i + 1]) / 2.0);
        breakPoints.Append(q[m - 1]);
        *this = KAM_KnotVector(2, breakPoints, false);
        return;
    }
    closure = 1;
    // Each knot sits in its parameter gap where the seam sits in the gap around the domain ends;
    // with no such gap (both ends on parameters), in the middle.
    double a = q[0] - domain.t0, c = domain.t1 - q[m - 1];
    if (a + c == 0.0) a = c = 1.0;
    breakPoints.Append(domain.t0);
    for (int i = 1; i <= m - 1; ++i) breakPoints.Append((a * q[i - 1] + c * q[i]) / (a + c));
    breakPoints.Append(domain.t1);
    *this = KAM_KnotVector(2, breakPoints, true);
}

KAM_KnotVector::KAM_KnotVector(CubicFit, const KAM_Interval& domain, const KAM_Array<double>& q,
                               const KAM_Array<double>& derivatives, int& closure)
    : KAM_KnotVector() {
    const int m = q.GetCount(), r = derivatives.GetCount();
    if (m <= 1) return;
    if (m == 2) {
        closure = -1;
        KAM_Array<double> ends;
        ends.Append(q[0]);
        ends.Append(q[1]);
        *this = KAM_KnotVector(std::min(r, 2) + 1, ends, false);
        return;
    }
    if (r == 0) {
        *this = KAM_KnotVector(QuadraticFit{}, domain, q, closure);
        return;
    }
    const bool startTangent = KAM_IsExactly(derivatives[0], domain.t0);
    const bool endTangent = KAM_IsExactly(derivatives[r - 1], domain.t1);
    if (closure <= 0) {
        *this = KAM_KnotVector(3, q, false);
        DoubleDerivativeKnots(*this, domain, derivatives);
        // Without a tangent at an end, the knot next to it goes: the not-a-knot end condition.
        if (!startTangent) LowerMultiplicity(*this, q[1]);
        if (!endTangent) LowerMultiplicity(*this, q[m - 2]);
        return;
    }
    KAM_Array<double> breakPoints(m + 2);
    const bool addStart = domain.t0<q[0], addEnd = domain.t1> q[m - 1];
    if (addStart) breakPoints.Append(domain.t0);
    for (double v : q) breakPoints.Append(v);
    if (addEnd) breakPoints.Append(domain.t1);
    *this = KAM_KnotVector(3, breakPoints, false);
    DoubleDerivativeKnots(*this, domain, derivatives);
    if (addStart && addEnd) {
        closure = 2;
        LowerMultiplicity(*this, q[0]);
    } else {
        closure = !startTangent && !endTangent ? 2 : 1;
    }
    if (!MakePeriodic(closure)) closure = -1;
}

KAM_KnotVector::KAM_KnotVector(EndDerivativeBezierFit, const KAM_Interval& domain, const KAM_Array<double>& derivatives)
    : KAM_KnotVector() {
    const int r = derivatives.GetCount();
    int degree = 1;
    if (r >= 1 && KAM_IsExactly(derivatives[0], domain.t0)) ++degree;
    if (r >= 1 && KAM_IsExactly(derivatives[r - 1], domain.t1)) ++degree;
    *this = KAM_KnotVector(degree, domain);
}

int KAM_KnotVector::GetSpanParameters(KAM_Array<double>& out, int seamContinuity, int extraCount) const {
    out.SetCount(0);
    if (KnotCount() == 0) return 0;
    const int c = m_count;
    const KAM_Interval domain = Domain();
    const double lo = domain.Min(), hi = domain.Max();
    const bool closed = seamContinuity >= 0 && PeriodicContinuity() >= seamContinuity;

    if (!closed && SpanCount() == 1 && IsClamped(-1)) {
        const int s = c + (c > 2 ? std::max(extraCount, 0) : 0);
        out.SetCount(s);
        out[0] = lo;
        for (int i = 1; i < s - 1; ++i) {
            const double f = static_cast<double>(i) / (s - 1);
            out[i] = domain.IsSet() ? (1.0 - f) * domain.t0 + f * domain.t1 : KAM_UNSET_VALUE;
        }
        out[s - 1] = hi;
        return 0;
    }

    for (int i = 0; i < c; ++i) out.Append(GrevilleAbscissa(i));
    if (c > 0 && IsClamped(0)) out[0] = lo;
    if (c > 0 && IsClamped(1)) out[c - 1] = hi;
    if (!closed) return 0;

    int count = out.GetCount();
    while (count > 0 && out[count - 1] > hi) --count;
    int dropped = 0;
    while (dropped < count && out[dropped] < lo) ++dropped;
    for (int i = dropped; i < count; ++i) out[i - dropped] = out[i];
    count -= dropped;
    const int period = c - seamContinuity - 1;
    if (count > period) {
        count = std::max(period, 0);
        out.SetCount(count);
    } else {
        out.SetCount(count);
        if (count < period) out.Append(hi);
    }
    return dropped;
}
