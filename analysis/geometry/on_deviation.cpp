// The filters and extremes shared by the deviation records.
#include "analysis/geometry/on_deviation.h"

bool KAM_ON_Deviation::IsFilteredOut(double d) const {
    return (MinFilterOn && d < MinFilterValue) || (MaxFilterOn && d > MaxFilterValue);
}

int KAM_ON_Deviation::TakeExtremes(double d) {
    int taken = 0;
    if (d > MaxDeviation) {
        MaxDeviation = d;
        taken |= kNewMaximum;
    }
    if (d < MinDeviation) {
        MinDeviation = d;
        taken |= kNewMinimum;
    }
    return taken;
}
