// MapParameters and MapParameters2d: the map that interpolates linearly between two parameter lists.
#pragma once

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/point2d.h"

// Parameters carried through the piecewise-linear correspondence between an old and a new list of
// the same count: the old list's values, finite and strictly increasing, go to the new list's.
// A parameter outside the old list's range maps to the unset value.

// The output becomes a copy of the input when the two lists are one object or equal; otherwise the
// mapped input. False, output untouched, when the counts differ or the map cannot be built (one
// entry, or an old list that does not strictly increase).
[[nodiscard]] bool MapParameters(const KAM_Array<double>& oldParameters, const KAM_Array<double>& newParameters,
                                 const KAM_Array<double>& input, KAM_Array<double>& output);

// The same for parameter points, u through the u lists and v through the v lists; a coordinate
// whose lists are one object or equal is copied. False, output untouched, when a pair differs in
// count or a needed map cannot be built.
[[nodiscard]] bool MapParameters2d(const KAM_Array<double>& oldU, const KAM_Array<double>& oldV,
                                   const KAM_Array<double>& newU, const KAM_Array<double>& newV,
                                   const KAM_ObjectArray<KAM_Point2d>& input, KAM_ObjectArray<KAM_Point2d>& output);
