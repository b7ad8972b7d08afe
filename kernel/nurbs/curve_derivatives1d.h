// KAM_CurveDerivatives1d: a scalar curve's value with derivatives up to the fourth.
#pragma once

#include <cstdint>

// The value of a scalar curve with its derivatives up to the fourth.
struct KAM_CurveDerivatives1d {
    int32_t order = -1;  // derivatives held, 0 to 4; -1 marks an invalid record
    double value = 0.0;
    double d1 = 1.0;
    double d2 = 0.0;
    double d3 = 0.0;
    double d4 = 0.0;
    double tangentSign = 0.0;  // written only by ComputeTangentDirection

    bool IsValid() const { return order >= 0; }
    // tangentSign = +1 or -1 by the sign of the first of d1 to d4 whose square reaches the zero
    // tolerance; the unset value when none does.
    void ComputeTangentDirection();
};
