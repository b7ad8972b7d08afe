// KAM_CubicSpanTable: storage and rows of the span Taylor coefficients.
#include "kernel/nurbs/cubic_span_table.h"

#include <new>

bool KAM_CubicSpanTable::Reserve(int spans, int stride) {
    m_spans = 0;
    if (spans < 1 || spans > kMaxSpans || stride < 1 || stride > 3) return false;
    const int64_t need = int64_t(spans) * RowSize(stride);
    if (!m_rows || m_capacity < need) {
        m_rows.reset(new (std::nothrow) double[size_t(need)]);
        m_capacity = m_rows ? need : 0;
        if (!m_rows) return false;
    }
    if (!m_filled || m_filledCapacity < spans) {
        m_filled.reset(new (std::nothrow) std::atomic<unsigned char>[size_t(spans)]);
        m_filledCapacity = m_filled ? spans : 0;
        if (!m_filled) return false;
    }
    for (int i = 0; i < spans; ++i) m_filled[i].store(0, std::memory_order_relaxed);
    m_spans = spans;
    m_stride = stride;
    return true;
}
