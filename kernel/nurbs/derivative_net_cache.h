// KAM_DerivativeNetCache: the control points of a NURBS curve's derivative curves, by order, and its
// spans' knot reciprocals.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/cubic_span_table.h"

class KAM_NurbsCurveBase;

// Control points of the derivative curves of one curve engine, orders 1 .. Order(). Block k holds
// count - k points of stride doubles: Q(k)[j] = (Q(k-1)[j+1] - Q(k-1)[j]) / (u[j+p] - u[j+k-1]),
// Q(0) the control values; the factor p - k + 1 is left to the evaluator.
class KAM_DerivativeNetCache {
public:
    explicit KAM_DerivativeNetCache(const KAM_NurbsCurveBase* engine) : m_engine(engine) {}
    KAM_DerivativeNetCache(const KAM_DerivativeNetCache&) = delete;
    KAM_DerivativeNetCache& operator=(const KAM_DerivativeNetCache&) = delete;

    // Makes the orders up to min(order, degree) available; false when the engine has no usable
    // control values and knots, or memory runs out (the orders built before stay).
    [[nodiscard]] bool Build(int order);
    // Grows the buffer to at least n doubles, new entries unset; false and capacity 0 when memory runs out.
    [[nodiscard]] bool Reserve(int n);

    int Order() const { return m_order; }
    void Invalidate() {
        m_order = 0;
        m_hasReciprocals = false;
        m_hasSpanTable = false;
    }
    // The reciprocal knot differences of each span's basis triangle (kam_bspline::BasisReciprocals),
    // degree (degree + 1) / 2 a span, so that evaluation multiplies instead of dividing. False when
    // the engine has no usable knots or memory runs out.
    [[nodiscard]] bool BuildReciprocals();
    bool HasReciprocals() const { return m_hasReciprocals; }
    // Those of span s of a degree p engine without the checks of Reciprocals: p <= s < count.
    const double* ReciprocalsOfSpan(int p, int s) const {
        return m_hasReciprocals ? m_reciprocals.get() + int64_t(p) * (p + 1) / 2 * (s - p) : nullptr;
    }
    // Those of span s (degree <= s < count), or null when not built.
    const double* Reciprocals(int s) const;
    // Point 0 of block k, or null when that order is not built.
    const double* Block(int k) const { return (k >= 1 && k <= m_order) ? m_buffer.get() + BlockOffset(k) : nullptr; }
    int Capacity() const { return m_capacity; }
    // The span Taylor table of a polynomial cubic, which the engine fills and then marks built.
    KAM_CubicSpanTable& SpanTable() { return m_spanTable; }
    void SetSpanTableBuilt(bool built) { m_hasSpanTable = built; }
    // Null until built after the last invalidation.
    const KAM_CubicSpanTable* BuiltSpanTable() const { return m_hasSpanTable ? &m_spanTable : nullptr; }

private:
    // Inline: evaluation and the span table's build ask for blocks once a span.
    int64_t BlockOffset(int k) const { return int64_t(m_stride) * ((k - 1) * (2 * int64_t(m_count) - k) / 2); }

    const KAM_NurbsCurveBase* m_engine;
    // The engine's stride and count when the nets were last built.
    int m_stride = 0;
    int m_count = 0;
    int m_order = 0;
    int m_capacity = 0;
    std::unique_ptr<double[]> m_buffer;
    bool m_hasReciprocals = false;
    int m_reciprocalCapacity = 0;
    std::unique_ptr<double[]> m_reciprocals;
    bool m_hasSpanTable = false;
    KAM_CubicSpanTable m_spanTable;
};
