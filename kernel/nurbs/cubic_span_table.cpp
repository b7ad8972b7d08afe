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
    m_spans = spans;
    m_stride = stride;
    return true;
}

void KAM_CubicSpanTable::SetRow(int i, double a, double b, const double* atA, const double* atB) {
    const int s = m_stride, block = BlockSize(s);
    double* row = Row(i);
    row[0] = 0.5 * (a + b);
    const double* ends[2] = {atA, atB};
    const double knots[2] = {a, b};
    for (int e = 0; e < 2; ++e) {
        double* c = row + 1 + e * block;
        const double* d = ends[e];
        c[0] = knots[e];
        for (int x = 0; x < s; ++x) {
            c[1 + x] = d[x];
            c[1 + s + x] = d[s + x];
            c[1 + 2 * s + x] = 0.5 * d[2 * s + x];
            c[1 + 3 * s + x] = d[3 * s + x] / 6.0;
        }
    }
}
