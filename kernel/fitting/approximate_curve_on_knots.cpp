// ApproximateCurveOnKnots: fairing relaxation, degree raises and knot placement around one operator.
#include "kernel/fitting/approximate_curve_on_knots.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <utility>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/fitting/curve3d_approx_operator.h"

namespace {

// Fairing weights are halved down to this value, then zeroed.
constexpr double kWeightFloor = 0.01;
// A fit counts as progress when it improves on the older ones by this fraction of the tolerance.
constexpr double kProgressFraction = 0.01;
// Each fit relaxes a weight, raises the degree or adds a knot copy, all bounded; this cap only
// guards against a knot vector edit that answers true without changing anything.
constexpr int kMaxFits = 100000;

enum class Placement { kDone, kPlaced };

// The last `length` thresholds pushed (the window starts full of KAM_NO_APPROXIMATION) and whether a
// value exceeds all of them: the largest is kept by a decreasing queue, so each fit costs the same
// whatever the length. A NaN threshold in the window exceeds nothing and is exceeded by nothing.
class StallWindow {
public:
    explicit StallWindow(int length) : m_length(std::max(length, 1)) {}
    void Push(double h) {
        ++m_pushed;
        if (std::isnan(h)) {
            m_lastNaN = m_pushed;
        } else {
            while (!m_largest.empty() && m_largest.back().second <= h) m_largest.pop_back();
            m_largest.emplace_back(m_pushed, h);
        }
        while (!m_largest.empty() && m_largest.front().first <= m_pushed - m_length) m_largest.pop_front();
    }
    bool ExceededBy(double m) const {
        if (m_lastNaN > m_pushed - m_length) return false;
        if (m_pushed < m_length && !(m > KAM_NO_APPROXIMATION)) return false;
        return m_largest.empty() || m > m_largest.front().second;
    }

private:
    int64_t m_length;
    int64_t m_pushed = 0;
    int64_t m_lastNaN = INT64_MIN / 2;
    std::deque<std::pair<int64_t, double>> m_largest;  // (push number, value), values decreasing
};

// One more multiplicity or one new knot near the parameter t of the largest deviation.
Placement PlaceKnot(KAM_KnotVector& w, double t, double f, int limit, int maxSpans) {
    double c = w.KnotForGrevilleAbscissa(t);
    if (!KAM_IsSet(c)) c = t;
    const int d = w.FindSpanFromBelow(c), fi = w.FindSpanFromAbove(c);
    if (d == KAM_KnotVector::kOutside || fi == KAM_KnotVector::kOutside) return Placement::kDone;
    const double e = w.Knot(d), g = w.Knot(fi);
    bool raise = false;
    double value = c;
    int multiplicity = 0;
    if (fi == d + 1) {
        const double k = (g - e) * f;
        if (c - e < k / 2) {
            multiplicity = w.MultiplicityAt(e) + 1;
            raise = multiplicity <= limit;
            value = raise ? e : e + k;
        } else if (g - c < k / 2) {
            multiplicity = w.MultiplicityAt(g) + 1;
            raise = multiplicity <= limit;
            value = raise ? g : g - k;
        } else {
            value = c - e < k ? e + k : (g - c < k ? g - k : c);
        }
    } else {
        multiplicity = w.MultiplicityAt(c) + 1;
        raise = multiplicity < limit;
        value = raise ? c : (c - e > g - c ? c - (c - e) * f : c + (g - c) * f);
    }
    const int spans = w.SpanCount();
    if (spans > maxSpans || (spans == maxSpans && !raise)) return Placement::kDone;
    const bool ok = raise ? w.InsertKnotToMultiplicity(value, multiplicity) : w.InsertKnot(value, 1);
    return ok ? Placement::kPlaced : Placement::kDone;
}

}  // namespace

void ApproximateCurveOnKnots(const KAM_Curve3d_ptr& curve, KAM_KnotVector& knots, KAM_Curve3d_ptr& result,
                             double& deviation, int maxDegree, int maxSpans, int historyLength, bool approximatorOption,
                             bool keepC1, double tolerance, const double& insertFraction, double& weight1,
                             double& weight2) {
    const int d0 = knots.Degree();
    maxDegree = std::min(maxDegree, d0 + 2);
    int limit = keepC1 ? d0 - 1 : d0;
    deviation = KAM_NO_APPROXIMATION;
    StallWindow history(historyLength);

    KAM_Curve3dApproxOperator op;
    op.AlwaysFit = approximatorOption;
    op.MeasureDeviation = true;
    op.SetCurve(curve);
    op.Interval = knots.Domain();
    KAM_KnotVector w(knots);
    double previous = KAM_NO_APPROXIMATION;
    for (int fit = 0; fit < kMaxFits; ++fit) {
        op.KnotVector = w;
        op.FairingWeights[0] = weight1;
        op.FairingWeights[1] = weight2;
        op.FairingWeights[2] = 0.0;
        if (!op.Approximate()) break;
        history.Push(previous - kProgressFraction * tolerance);
        const double m = op.MaxDeviation, t = op.ResultParameterAtMax;
        previous = m;
        const bool stalled = history.ExceededBy(m);
        const bool done = tolerance <= 0 || m <= tolerance || stalled;
        if (m < deviation) {
            knots = w;
            result = op.ResultCurve();
            deviation = m;
        }
        if (done) break;
        if (weight2 > kWeightFloor) {
            weight2 *= 0.5;
        } else if (weight1 > kWeightFloor) {
            weight1 *= 0.5;
        } else if (weight2 > 0) {
            weight2 = 0;
        } else if (weight1 > 0) {
            weight1 = 0;
        } else if (w.Degree() < maxDegree) {
            if (!w.IncreaseDegree(w.Degree() + 1)) break;
            ++limit;
        } else if (!KAM_IsNumber(t) || PlaceKnot(w, t, insertFraction, limit, maxSpans) == Placement::kDone) {
            break;
        }
    }
}
