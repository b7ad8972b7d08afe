// The neighbourhood tests of surfaces and polysurfaces shared by the global edge pairing and the
// surface-chain selection: kind codes, tolerance-grown boxes, boundary curves on surface, and the
// test of one curve running along another.
#pragma once

#include "document/model/doc_element.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_bounding_box.h"

class ON_Curve;

// Kind codes: bit sets of these flags; -1 for nothing usable.
enum KAM_ObjectKindBits : int {
    kObjectKindSurface = 1,
    kObjectKindPolysurface = 2,
    kObjectKindClosedU = 4,
    kObjectKindClosedV = 8,
    kObjectKindFace = 16,
    kObjectKindSingleFaceBrep = 32,
    kObjectKindMultiFaceBrep = 64,
};
inline constexpr int kObjectKindNone = -1;
inline constexpr int kObjectKindBrepFace = kObjectKindSurface | kObjectKindFace;                // 17
inline constexpr int kObjectKindOneFace = kObjectKindPolysurface | kObjectKindSingleFaceBrep;   // 34
inline constexpr int kObjectKindManyFaces = kObjectKindPolysurface | kObjectKindMultiFaceBrep;  // 66

// 1, 5, 9 or 13 for a surface (closed flags added), 17 for a face of a polysurface that is not a plain
// surface, 34 or 66 for a polysurface of one or several faces, -1 otherwise.
int GetObjectKindCode(const KAM_FeatureObj_ptr& feature);
// The object's box grown by the tolerance (InflateBoundingBox); with useHostBox, the host object's own
// box as it is. False for no feature, kind -1, a wrapper of the wrong kind or no host object.
bool GetGrownBoundingBox(int kind, const KAM_FeatureObj_ptr& feature, ON_BoundingBox& box, double tolerance,
                         bool useHostBox);
// Half of d off each minimum and onto each maximum: two grown boxes overlap exactly when the gap between
// the boxes is at most d along every axis.
void InflateBoundingBox(ON_BoundingBox& box, double d);
// Empties the list (its curves are not deleted) and appends new curves on surface (the caller owns them;
// the feature's geometry must outlive them): the sides of a surface that are not closed (west, east,
// south, north), or the boundary trims of a face's polysurface or of a polysurface. Their count, or -1.
int CollectBoundaryCurves(int kind, const KAM_FeatureObj_ptr& feature, ON_SimpleArray<ON_Curve*>& curves);
// A's 20 samples against B's space curve within the squared tolerance: 3 of them for a closed A;
// otherwise both ends and one interior sample.
bool CurveLiesAlongCurveOnSurface(const ON_Curve* a, const ON_Curve* b, double squaredTolerance);
