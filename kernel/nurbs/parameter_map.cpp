// MapParameters: parameters carried through the linear interpolation between two parameter lists.
#include "kernel/nurbs/parameter_map.h"

#include "kernel/nurbs/law.h"

namespace {

bool SameList(const KAM_Array<double>& a, const KAM_Array<double>& b) { return &a == &b || a == b; }

}  // namespace

bool MapParameters(const KAM_Array<double>& oldParameters, const KAM_Array<double>& newParameters,
                   const KAM_Array<double>& input, KAM_Array<double>& output) {
    if (oldParameters.GetCount() != newParameters.GetCount()) return false;
    if (SameList(oldParameters, newParameters)) {
        if (&output != &input) output = input;
        return true;
    }
    const int n = input.GetCount();
    if (n == 0) {
        output.SetCount(0);
        return true;
    }
    KAM_Curve1d_ptr law;
    if (!InterpolateLawCurve(oldParameters, newParameters, law)) return false;
    KAM_Array<double> mapped(n);
    mapped.SetCount(n);
    for (int i = 0; i < n; ++i) mapped[i] = law->PointAt(input[i], 0);
    output = std::move(mapped);
    return true;
}

bool MapParameters2d(const KAM_Array<double>& oldU, const KAM_Array<double>& oldV, const KAM_Array<double>& newU,
                     const KAM_Array<double>& newV, const KAM_ObjectArray<KAM_Point2d>& input,
                     KAM_ObjectArray<KAM_Point2d>& output) {
    if (oldU.GetCount() != newU.GetCount() || oldV.GetCount() != newV.GetCount()) return false;
    const bool sameU = SameList(oldU, newU), sameV = SameList(oldV, newV);
    if (sameU && sameV) {
        if (&output != &input) output = input;
        return true;
    }
    const int n = input.GetCount();
    if (n == 0) {
        output.SetCount(0);
        return true;
    }
    KAM_Curve1d_ptr lawU, lawV;
    if (!sameU && !InterpolateLawCurve(oldU, newU, lawU)) return false;
    if (!sameV && !InterpolateLawCurve(oldV, newV, lawV)) return false;
    KAM_ObjectArray<KAM_Point2d> mapped(n);
    mapped.SetCount(n);
    for (int i = 0; i < n; ++i) {
        const KAM_Point2d p = input[i];
        mapped[i] = KAM_Point2d(sameU ? p.x : lawU->PointAt(p.x, 0), sameV ? p.y : lawV->PointAt(p.y, 0));
    }
    output = std::move(mapped);
    return true;
}
