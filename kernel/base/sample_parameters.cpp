// Building, subdividing and clipping ascending lists of sample parameters.
#include "kernel/base/sample_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"

namespace {

// Two list values closer than this are one sample: the kernel's parameter tolerance.
constexpr double kEndTolerance = KAM_PARAMETER_TOLERANCE;

bool IntervalUsable(const KAM_Interval& interval) { return KAM_IsNumber(interval.t0) && KAM_IsNumber(interval.t1); }

// Fills row (direction 0) or column (direction 1) `index` of the grid with the surface's points at
// the list value and every value of the other list.
void EvaluateGridLine(int direction, const KAM_Surface& surface, double value, const KAM_Array<double>& otherList,
                      KAM_Matrix<KAM_Point3d>& grid, int index) {
    const int n = otherList.GetCount();
    for (int k = 0; k < n; ++k) {
        if (direction == 0)
            grid(index, k) = surface.PointAt(value, otherList[k], 0, 0);
        else
            grid(k, index) = surface.PointAt(otherList[k], value, 0, 0);
    }
}

}  // namespace

void SubdivideParameters(KAM_Array<double>& list, int minimum, int perSpan, int maximum) {
    const int m = list.GetCount();
    if (m < 2 || (m >= minimum && perSpan <= 0)) return;
    const int64_t spans = m - 1;
    int64_t d = std::max<int64_t>(int64_t{perSpan} + 1, 1);
    if (minimum > 1) d = std::max<int64_t>(d, (int64_t{minimum} - 1 + spans - 1) / spans);
    if (maximum > 1) d = std::min<int64_t>(d, (int64_t{maximum} - 1) / spans);
    if (d <= 1 || spans * d + 1 > KAM_Array<double>::kMaxCount) return;
    const int count = int(spans * d + 1);
    KAM_Array<double> input(list);
    list.SetCount(count);
    double* out = list.GetData();
    const double* in = input.GetData();
    for (int64_t i = 0; i < spans; ++i) {
        const double a = in[i], b = in[i + 1];
        out[i * d] = a;
        for (int64_t j = 1; j < d; ++j) {
            const double f = double(j) / double(d);
            out[i * d + j] = a * (1.0 - f) + b * f;
        }
    }
    out[count - 1] = in[m - 1];
}

void DivideInterval(const KAM_Interval& interval, KAM_Array<double>& list, int minimum, int perSpan, int maximum) {
    int n = std::max({perSpan > INT32_MAX - 2 ? INT32_MAX : perSpan + 2, minimum, 2});
    if (maximum > 2 && maximum >= minimum) n = maximum;
    list.SetCount(n);
    double* out = list.GetData();
    if (!IntervalUsable(interval)) {
        std::fill(out, out + n, KAM_UNSET_VALUE);
        return;
    }
    const double lo = interval.Min(), hi = interval.Max();
    out[0] = lo;
    for (int i = 1; i < n - 1; ++i) {
        const double f = double(i) / double(n - 1);
        out[i] = lo * (1.0 - f) + hi * f;
    }
    out[n - 1] = hi;
}

void ClipToInterval(const KAM_Interval& interval, KAM_Array<double>& list) {
    KAM_Matrix<KAM_Point3d> none;
    ClipToIntervalWithGrid(-1, interval, list, none);
}

void ClipToIntervalWithGrid(int direction, const KAM_Interval& interval, KAM_Array<double>& list,
                            KAM_Matrix<KAM_Point3d>& grid) {
    if (!interval.IsSet()) return;
    const bool rows = direction == 0, columns = direction == 1;
    if ((rows && grid.Rows() != list.GetCount()) || (columns && grid.Columns() != list.GetCount())) return;
    const double lo = interval.Min(), hi = interval.Max();
    int end = list.GetCount();
    while (end > 0 && list[end - 1] > hi) --end;
    int begin = 0;
    while (begin < end && list[begin] < lo) ++begin;
    // Trailing first, so that the leading indices stay where they are.
    for (int i = list.GetCount() - 1; i >= end; --i) {
        if (rows) grid.RemoveRow(i);
        if (columns) grid.RemoveColumn(i);
    }
    for (int i = begin - 1; i >= 0; --i) {
        if (rows) grid.RemoveRow(i);
        if (columns) grid.RemoveColumn(i);
    }
    const int kept = end - begin;
    double* data = list.GetData();
    if (begin > 0) std::copy(data + begin, data + end, data);
    list.SetCount(kept);
}

void IncludeIntervalEnds(const KAM_Interval& interval, KAM_Array<double>& list) {
    KAM_Matrix<KAM_Point3d> none;
    KAM_Array<double> noOther;
    IncludeIntervalEndsInGrid(-1, KAM_Surface_ptr(), interval, list, noOther, none);
}

void IncludeIntervalEndsInGrid(int direction, const KAM_Surface_ptr& surface, const KAM_Interval& interval,
                               KAM_Array<double>& list, const KAM_Array<double>& otherList,
                               KAM_Matrix<KAM_Point3d>& grid) {
    if (!interval.IsSet()) return;
    const bool withGrid = direction == 0 || direction == 1;
    if (withGrid) {
        const int rows = direction == 0 ? list.GetCount() : otherList.GetCount();
        const int columns = direction == 0 ? otherList.GetCount() : list.GetCount();
        if (!surface || grid.Rows() != rows || grid.Columns() != columns) return;
    }
    const double lo = interval.Min(), hi = interval.Max();

    // One end: added when the list stops short of it by more than the tolerance (the end needs an
    // entry of its own besides the start), else moved onto it. False when the grid cannot grow.
    auto includeEnd = [&](bool atEnd) {
        const double end = atEnd ? hi : lo;
        const int i = atEnd ? list.GetCount() - 1 : 0;
        bool added = false, moved = false;
        if (list.GetCount() < (atEnd ? 2 : 1) || (atEnd ? end - list[i] : list[i] - end) > kEndTolerance) {
            if (atEnd)
                list.Append(end);
            else
                list.Prepend(end);
            added = true;
        } else if (list[i] != end) {
            list[i] = end;
            moved = true;
        }
        if (!withGrid || !(added || moved)) return true;
        const int line = atEnd ? list.GetCount() - 1 : 0;
        if (added) {
            const bool grown = atEnd ? (direction == 0 ? grid.AppendRow() : grid.AppendColumn())
                                     : (direction == 0 ? grid.PrependRow() : grid.PrependColumn());
            if (!grown) {
                list.Remove(line);
                return false;
            }
        }
        EvaluateGridLine(direction, *surface, end, otherList, grid, line);
        return true;
    };
    if (includeEnd(false)) includeEnd(true);
}
