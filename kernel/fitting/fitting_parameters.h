#pragma once

#include "core/array.h"

// Maps every value onto the fraction at which it lies between the first and the last input value:
// 0 for the first, 1 for the last; every value the first when the two are equal; unset when the
// value or an end is unset. out may be in.
void NormalizeParameters(const KAM_Array<double>& in, KAM_Array<double>& out);
