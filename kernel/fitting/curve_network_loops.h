// Loops of a curve network: the joined results of the curve connection cut into closed loops of
// pieces at their crossings, each loop then cut at its sharp corners.
#pragma once

#include "core/array_holder.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/strips/strip.h"

// Replaces the operator's curve loops by the loops of its connected curves, each split at its
// corners. The connected curves keep their shapes: a loop member that must change is a copy.
void FindCurveLoops(KAM_CurveConnectOperator& op);
// The same for the connected strips; a member that is no strip becomes an empty pointer.
void FindStripLoops(KAM_CurveConnectOperator& op);

// Fills loops (emptied first): the curves closed within the gap tolerance alone, then the loops
// walked along the crossings (a walk that cannot return still gives an open loop, its dangling
// ends kept whole to their far ends), then the curves that cross nothing, alone. A piece that is a
// whole curve in its own direction is that curve; every other piece is a trimmed copy.
void ExtractNetworkLoops(const KAM_CurveConnectOperator& op, const KAM_ObjectArray<KAM_Curve3d_ptr>& curves,
                         KAM_ObjectArray<KAM_ArrayHolder<KAM_Curve3d_ptr>>& loops);

// Splits the NURBS members of the loop at C0 knots where the tangent turns by more than the chain
// angle tolerance, then merges the last member into the first when the loop closes smoothly there.
// A member that is split or merged is replaced by a copy first, so objects shared with other lists
// are never changed.
void SplitCurveLoopAtKinks(const KAM_CurveConnectOperator& op, KAM_ArrayHolder<KAM_Curve3d_ptr>& loop);
void SplitStripLoopAtKinks(const KAM_CurveConnectOperator& op, KAM_ArrayHolder<KAM_Strip_ptr>& loop);
