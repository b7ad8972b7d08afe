// Building and trimming ascending lists of sample parameters under count limits.
#pragma once

#include "core/array.h"
#include "kernel/base/interval.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"

// Building and trimming ascending lists of sample parameters. The three limits are passed in the
// order minimum count, values per span, maximum count; 0 or less means no requirement.

// Divides each of the m - 1 spans of the list into d equal parts, d = max(perSpan + 1, 1), raised
// to ceil((minimum - 1) / (m - 1)) and then lowered to floor((maximum - 1) / (m - 1)); the input
// values stay exactly at every d-th place. Nothing happens for m < 2, for m >= minimum with
// perSpan <= 0, or unless d > 1.
void SubdivideParameters(KAM_Array<double>& list, int minimum, int perSpan, int maximum);

// N equally spaced values from the smaller to the larger end, N = max(perSpan + 2, minimum, 2),
// or the maximum when that is above 2 and not below the minimum. An interval with an unset or
// non-finite end gives N unset values.
void DivideInterval(const KAM_Interval& interval, KAM_Array<double>& list, int minimum, int perSpan, int maximum);

// Removes the trailing values above the interval's larger end, then the leading values below its
// smaller end. Nothing happens for an unset interval.
void ClipToInterval(const KAM_Interval& interval, KAM_Array<double>& list);
// The same, removing with each value the grid row (direction 0) or column (direction 1) at its
// index; other directions clip the list only. Nothing changes when the grid's rows (columns) do not
// match the list.
void ClipToIntervalWithGrid(int direction, const KAM_Interval& interval, KAM_Array<double>& list,
                            KAM_Matrix<KAM_Point3d>& grid);

// Makes the list start at the smaller and end at the larger end: a first (last) value within the
// parameter tolerance of its end is moved onto it, otherwise the end is put in front (appended).
// Nothing happens for an unset interval.
void IncludeIntervalEnds(const KAM_Interval& interval, KAM_Array<double>& list);
// The same for the list of direction d of a surface grid (rows follow direction 0): every added row
// (d = 0) or column (d = 1), and every one whose parameter moved, is evaluated on the surface along
// the other direction's list. Other directions change the list only. Nothing changes without a
// surface or when the grid's size does not match the two lists.
void IncludeIntervalEndsInGrid(int direction, const KAM_Surface_ptr& surface, const KAM_Interval& interval,
                               KAM_Array<double>& list, const KAM_Array<double>& otherList,
                               KAM_Matrix<KAM_Point3d>& grid);
