// KAM_CubicSpanTable: the Taylor coefficients of a polynomial cubic's spans about both their knots.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// For each span of a polynomial cubic of stride S (2 or 3) the point and derivatives 1 .. 3 over
// j! at its left knot a and its right knot b, as the basis evaluation gives them there. Evaluation
// expands about the nearer knot: |u| <= h / 2 keeps the sum well conditioned, and at a knot u = 0
// gives the basis evaluation's values exactly. The engine sizes it after each edit and fills a
// row when a span is first evaluated (so that an edit followed by a few evaluations does not pay
// for every span); a filled row is only read until the next edit.
class KAM_CubicSpanTable {
public:
    // Spans beyond this leave the curve on the basis path: the table costs 2 (4 S + 1) + 1 doubles a span.
    static constexpr int kMaxSpans = 4096;

    static constexpr int BlockSize(int stride) { return 1 + 4 * stride; }
    static constexpr int RowSize(int stride) { return 1 + 2 * BlockSize(stride); }

    // Room for spans rows of the stride, none of them filled; false (and nothing kept) when out of
    // range or memory runs out.
    [[nodiscard]] bool Reserve(int spans, int stride);
    // Row i is filled: published with release by MarkRowFilled, so that a reader who sees it filled
    // sees its values.
    bool RowFilled(int i) const { return m_filled[i].load(std::memory_order_acquire) != 0; }
    void MarkRowFilled(int i) { m_filled[i].store(1, std::memory_order_release); }
    // Row i (span degree + i): [midpoint, a, P(a), P'(a), P''(a) / 2, P'''(a) / 6, b, the same at b].
    double* Row(int i) { return m_rows.get() + int64_t(i) * RowSize(m_stride); }
    // Writes row i from the point and derivatives 1 .. 3 (S = Stride() doubles each) at both knots.
    template <int S>
    void SetRow(int i, double a, double b, const double* atA, const double* atB) {
        double* row = Row(i);
        row[0] = 0.5 * (a + b);
        SetBlock<S>(row + 1, a, atA);
        SetBlock<S>(row + 1 + BlockSize(S), b, atB);
    }
    int Spans() const { return m_spans; }
    int Stride() const { return m_stride; }

    // Point and derivatives 1 .. n (n <= 3) at t from row i; t lies in the row's span. out never
    // overlaps the table, which spares the compiler a runtime overlap test. Always inlined: on the
    // point path a call costs as much as the Horner steps.
    template <int S>
    __attribute__((always_inline)) void Evaluate(int i, double t, int n, double* __restrict out) const {
        const double* row = m_rows.get() + int64_t(i) * RowSize(S);
        // The nearer knot by a select: with random t a jump would mispredict half the time.
        const double* c = row + 1 + (t > row[0] ? BlockSize(S) : 0);
        EvaluateBlock<S>(c, t, n, out);
    }

    // The same from a block (knot, then four coefficients of S doubles).
    template <int S>
    __attribute__((always_inline)) static void EvaluateBlock(const double* c, double t, int n, double* __restrict out) {
        const double u = t - c[0];
        const double* c0 = c + 1;
        const double* c1 = c0 + S;
        const double* c2 = c1 + S;
        const double* c3 = c2 + S;
        for (int x = 0; x < S; ++x) out[x] = ((c3[x] * u + c2[x]) * u + c1[x]) * u + c0[x];
        if (n < 1) return;
        for (int x = 0; x < S; ++x) out[S + x] = ((3.0 * c3[x]) * u + 2.0 * c2[x]) * u + c1[x];
        if (n < 2) return;
        for (int x = 0; x < S; ++x) out[2 * S + x] = (6.0 * c3[x]) * u + 2.0 * c2[x];
        if (n < 3) return;
        for (int x = 0; x < S; ++x) out[3 * S + x] = 6.0 * c3[x];
    }

private:
    template <int S>
    static void SetBlock(double* c, double knot, const double* d) {
        c[0] = knot;
        for (int x = 0; x < S; ++x) {
            c[1 + x] = d[x];
            c[1 + S + x] = d[S + x];
            c[1 + 2 * S + x] = 0.5 * d[2 * S + x];
            c[1 + 3 * S + x] = d[3 * S + x] * (1.0 / 6.0);
        }
    }

    int m_spans = 0;
    int m_stride = 0;
    int64_t m_capacity = 0;
    std::unique_ptr<double[]> m_rows;
    int m_filledCapacity = 0;
    std::unique_ptr<std::atomic<unsigned char>[]> m_filled;
};
