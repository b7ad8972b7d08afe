// RhinoCreateEdgeSrf: the host's surface bounded by two to four curves.
#pragma once

#include "platform/opennurbs/opennurbs_api.h"

class ON_Brep;
class ON_NurbsCurve;

// The brep of one face over a Coons patch bounded by the curves, made compatible: two curves give the
// ruled surface between them, three a patch with one side collapsed to the point where the second
// and third meet, four the patch of the loop they close. The curves may come in any sense, the
// first giving the patch's first direction and each next one touching the one before; they must
// close their loop within the active document's absolute tolerance (1e-8 when it has none). The
// brep is made into brep when given, else new (the caller owns it). Null for fewer than two or more
// than four curves, a curve that is not valid or of zero length, curves that do not close a loop,
// and rational curves whose end weights are not 1 (their homogeneous corners would not agree).
KAM_PLATFORM_API ON_Brep* RhinoCreateEdgeSrf(int curve_count, const ON_NurbsCurve* curves, ON_Brep* brep = nullptr);
