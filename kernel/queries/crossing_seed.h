// CrossingOnPolyline: the polyline seed of the plane and cone crossings.
#pragma once

#include <cmath>
#include <limits>

#include "core/object_array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/point3d.h"
#include "kernel/queries/query_conventions.h"

// The polyline seed of the plane and cone crossings: vertices within the point tolerance of the
// surface and sign changes of its signed value between neighbours are candidates; the one whose
// (nearer) vertex lies closest to `key` wins, the earliest among equals.

namespace kam_crossing {

template <class Value>
[[nodiscard]] bool CrossingOnPolyline(Value value, const KAM_Point3d& key, const KAM_ObjectArray<KAM_Point3d>& points,
                                      KAM_Point3d& point, double* index) {
    const int n = points.GetCount();
    const KAM_Point3d* p = points.GetData();
    double bestKey = std::numeric_limits<double>::max();
    bool found = false;
    auto offer = [&](double candidateKey, const KAM_Point3d& q, double position) {
        if (!(candidateKey < bestKey)) return;
        bestKey = candidateKey;
        point = q;
        if (index) *index = position;
        found = true;
    };
    // An unset or non-finite value never qualifies and never changes sign.
    auto usable = [](double s) { return KAM_IsNumber(s); };
    double previous = n > 0 ? value(p[0]) : KAM_UNSET_VALUE;
    if (n > 0 && usable(previous) && std::fabs(previous) <= KAM_QUERY_POINT_TOLERANCE)
        offer((key - p[0]).SquaredLength(), p[0], 0.0);
    for (int i = 1; i < n; ++i) {
        const double s = value(p[i]);
        if (usable(s) && std::fabs(s) <= KAM_QUERY_POINT_TOLERANCE) {
            offer((key - p[i]).SquaredLength(), p[i], i);
        } else if (usable(s) && usable(previous) && previous * s < 0.0) {
            const double a = (key - p[i - 1]).SquaredLength(), b = (key - p[i]).SquaredLength();
            const double denominator = previous - s;
            offer(a < b ? a : b, (1.0 / denominator) * (previous * p[i] - s * p[i - 1]),
                  (i * previous - (i - 1) * s) / denominator);
        }
        previous = s;
    }
    if (!found) {
        point = KAM_Point3d{KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
        if (index) *index = KAM_UNSET_VALUE;
    }
    return found;
}

}  // namespace kam_crossing
