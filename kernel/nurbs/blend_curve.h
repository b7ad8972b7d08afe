// Blend curves: one Bezier span joining two curve ends with prescribed geometric continuity.
#pragma once

#include "core/array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/curve_derivatives.h"

// Both records are taken with their parameter increasing into the blend: the end record is reversed
// against the blend's own direction (odd derivatives negated). The result has degree d + e + 1 for
// record orders d and e on the domain [0, 1]; its first d + 1 and last e + 1 control points follow
// from the records, so each end meets its record to order d (e) in the geometric sense.
// Factor lists: entry 0 scales the first leg, entry k >= 1 is the ratio of leg k + 1 to leg k (1 is
// neutral). projectChord measures the chord in the plane of the two end tangents.
// False, and result untouched, for an order outside 0 to 4 or a factor list shorter than its order.
[[nodiscard]] bool CreateBlendCurve(const KAM_CurveDerivatives& start, const KAM_CurveDerivatives& end,
                                    const KAM_Array<double>& startFactors, const KAM_Array<double>& endFactors,
                                    KAM_Curve3d_ptr& result, bool projectChord);

// Two cubic forms for tangent ends, whose inner legs follow from the end tangents and the chord: the
// middle leg makes equal angles with both end legs; mode 2 also makes the three leg lengths a
// geometric progression (mode 1 only for planar data, where both agree). Both compute the records'
// tangent directions, hence the non-const records. False, and result untouched, for an order below
// 1 or a configuration without a valid solution (for symmetric planar ends above 60 degrees to the
// chord, or a straight one whose chord does not run along the common tangent).
[[nodiscard]] bool CreateBlendCurveMode1(KAM_CurveDerivatives& start, KAM_CurveDerivatives& end,
                                         KAM_Curve3d_ptr& result);
[[nodiscard]] bool CreateBlendCurveMode2(KAM_CurveDerivatives& start, KAM_CurveDerivatives& end,
                                         KAM_Curve3d_ptr& result);
