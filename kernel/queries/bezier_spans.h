// BezierSpans: a NURBS curve's spans in Bezier form, for the searches that bound a curve piece by
// its control points.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve_base.h"

namespace kam_query {

// A NURBS curve's spans in Bezier form, D coordinates and the weight (1 when not rational) per point.
template <int D>
struct BezierSpans {
    static constexpr int H = D + 1;
    int degree = 0;
    std::vector<double> ends;    // span k covers ends[k] .. ends[k + 1]
    std::vector<double> points;  // span k: degree + 1 points of H values
    // The curve's evaluation takes a parameter within this of a knot as the knot: the curve as it
    // evaluates holds still there.
    double snap = 0.0;
    std::vector<double> speed, bend;  // per span: bounds on |C'| and |C''|; infinite when rational

    bool Build(const KAM_NurbsCurveBase& engine) {
        degree = engine.Degree();
        const int count = engine.Count(), stride = engine.Stride();
        const bool rational = engine.IsRational();
        const double* knots = engine.Knots().Knots();
        if (!knots || degree < 1 || degree > KAM_KnotVector::kMaxDegree || engine.Dimension() != D ||
            stride != (rational ? D + 1 : D))
            return false;
        ends.clear(), points.clear();
        snap = std::max(engine.Tolerance(), 0.0);
        double arguments[KAM_KnotVector::kMaxDegree], h[D + 1];
        for (int s = degree; s < count; ++s) {
            const double lo = knots[s - 1], hi = knots[s];
            if (!(lo < hi)) continue;
            if (ends.empty()) ends.push_back(lo);
            ends.push_back(hi);
            for (int j = 0; j <= degree; ++j) {
                for (int m = 0; m < degree; ++m) arguments[m] = m < degree - j ? lo : hi;
                if (!KAM_NurbsCurveBase::EvaluateBlossom(engine, arguments, s, h)) return false;
                const double w = rational ? h[D] : 1.0;
                if (!(w > 0.0) || !std::isfinite(w)) return false;
                for (int c = 0; c < D; ++c) {
                    if (!std::isfinite(h[c])) return false;
                    points.push_back(h[c]);
                }
                points.push_back(w);
            }
        }
        // Bounds on the first and second derivatives per span, from the Bezier points' differences
        // (polynomial spans only; rational ones get none).
        speed.assign(Spans(), std::numeric_limits<double>::infinity());
        bend.assign(Spans(), std::numeric_limits<double>::infinity());
        for (int k = 0; k < Spans() && !rational; ++k) {
            const double* b = points.data() + size_t(k) * (degree + 1) * H;
            const double length = ends[k + 1] - ends[k];
            double first = 0.0, second = 0.0;
            for (int j = 0; j < degree; ++j) {
                double f = 0.0, g = 0.0;
                for (int c = 0; c < D; ++c) {
                    const double d1 = b[(j + 1) * H + c] - b[j * H + c];
                    f += d1 * d1;
                    if (j + 2 <= degree) {
                        const double d2 = b[(j + 2) * H + c] - 2.0 * b[(j + 1) * H + c] + b[j * H + c];
                        g += d2 * d2;
                    }
                }
                first = std::max(first, std::sqrt(f)), second = std::max(second, std::sqrt(g));
            }
            speed[k] = degree * first / length;
            bend[k] = degree * (degree - 1) * second / (length * length);
        }
        return ends.size() >= 2;
    }
    int Spans() const { return int(ends.size()) - 1; }
    double Min() const { return ends.front(); }
    double Max() const { return ends.back(); }
    // The span holding t, the lower one at a span end when `upper` is false.
    int SpanAt(double t, bool upper) const {
        const double* first = ends.data();
        const int n = Spans();
        const double* k = upper ? std::upper_bound(first + 1, first + n, t) : std::lower_bound(first + 1, first + n, t);
        return std::clamp(int(k - first) - 1, 0, n - 1);
    }
    // t as the evaluation takes it: a span end within the snap distance of t, else t; held tells
    // which.
    double Snapped(double t, bool* held = nullptr) const {
        const int k = SpanAt(t, true);
        const bool low = std::fabs(t - ends[k]) <= snap, high = !low && std::fabs(t - ends[k + 1]) <= snap;
        if (held) *held = low || high;
        return low ? ends[k] : (high ? ends[k + 1] : t);
    }
    // The Bezier points of span k over [a, b] inside it (reversed when a > b).
    void Piece(int k, double a, double b, double* out) const {
        const int n = degree + 1;
        const double* span = points.data() + size_t(k) * n * H;
        std::copy(span, span + n * H, out);
        const double lo = ends[k], length = ends[k + 1] - lo;
        const bool reversed = a > b;
        if (reversed) std::swap(a, b);
        const double alpha = std::clamp((a - lo) / length, 0.0, 1.0), beta = std::clamp((b - lo) / length, 0.0, 1.0);
        // The part above alpha, then of it the part below beta's place in it.
        for (int r = 1; r <= degree; ++r)
            for (int j = 0; j + r <= degree; ++j)
                for (int c = 0; c < H; ++c) out[j * H + c] += alpha * (out[(j + 1) * H + c] - out[j * H + c]);
        const double rest = 1.0 - alpha;
        const double cut = rest > 0.0 ? std::clamp((beta - alpha) / rest, 0.0, 1.0) : 0.0;
        for (int r = 1; r <= degree; ++r)
            for (int j = degree; j >= r; --j)
                for (int c = 0; c < H; ++c)
                    out[j * H + c] = out[(j - 1) * H + c] + cut * (out[j * H + c] - out[(j - 1) * H + c]);
        if (reversed)
            for (int i = 0, j = degree; i < j; ++i, --j) std::swap_ranges(out + i * H, out + (i + 1) * H, out + j * H);
    }
    // The point at t, by de Casteljau's construction in its span.
    template <class P>
    P At(double t) const {
        double work[(KAM_KnotVector::kMaxDegree + 1) * H];
        const int k = SpanAt(t, true);
        Piece(k, t, t, work);
        P p{};
        for (int c = 0; c < D; ++c) p[c] = work[c] / work[D];
        return p;
    }
};

}  // namespace kam_query
