#include "kernel/fitting/fitting_parameters.h"

#include <algorithm>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/knot_vector.h"

void NormalizeParameters(const KAM_Array<double>& in, KAM_Array<double>& out) {
    const int count = in.GetCount();
    if (count == 0) {
        out.SetCount(0);
        return;
    }
    const double first = in[0], last = in[count - 1];
    out.SetCount(count);
    for (int i = 0; i < count; ++i) {
        const double v = in[i];
        if (KAM_IsUnset(first) || KAM_IsUnset(last) || KAM_IsUnset(v))
            out[i] = KAM_UNSET_VALUE;
        else if (first == last)
            out[i] = first;
        else if (v == first)
            out[i] = 0.0;
        else if (v == last)
            out[i] = 1.0;
        else
            out[i] = (v - first) / (last - first);
    }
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
