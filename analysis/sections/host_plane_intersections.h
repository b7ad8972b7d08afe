// The host-side plane sections of one input object of the section analyses: which section an object
// kind gets, the plane section of surfaces and polysurfaces through their host geometry, the cut of
// their meshes with a plane mesh, and the grouping of closed section curves into cap regions.
#pragma once

#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_array.h"

class ON_Curve;
class ON_Mesh;
class ON_Plane;
class ON_PolylineCurve;

enum KAM_SectionKind {
    kSectionNone = 0,
    kSectionMesh = 1,
    kSectionSurface = 2,
    kSectionOpenPolysurface = 3,
    kSectionClosedPolysurface = 4,
};

// Loops whose ends are this far apart or less count as closed when caps are built.
inline constexpr double kCapLoopTolerance = 0.1;

int GetSectionKind(const KAM_Rhino_Object* object);
// Emptied first; the render meshes of a surface or polysurface, a mesh wrapper's own mesh.
void GetObjectMeshes(const KAM_Rhino_Object* object, ON_SimpleArray<const ON_Mesh*>& meshes);
// Polyline curves the caller owns, in mesh order; false (out empty) without an object or plane, for
// an object without section and when no plane mesh can be built over its box.
bool IntersectObjectMeshesWithPlane(const KAM_Rhino_Object* object, const ON_Plane* plane,
                                    ON_SimpleArray<ON_Curve*>& out);
// Curves on the faces (the caller owns them) for surfaces and polysurfaces, face by face; nothing for
// other kinds.
void IntersectObjectWithPlane(const KAM_Rhino_Object* object, const ON_Plane* plane, ON_SimpleArray<ON_Curve*>& out);
// The points of a section curve's space polyline (the space curve of a curve on a surface); false
// when it has none.
bool GetSectionPolyline(const ON_Curve* curve, ON_SimpleArray<ON_3dPoint>& points);
// The curves joined at kCapLoopTolerance and cleaned, then ordered into groups: each an outer loop
// (the largest box left) followed by the loops inside its box. sizes receives the group lengths,
// curves the caller-owned polylines group after group.
void GroupCapLoops(const ON_SimpleArray<const ON_Curve*>& input, ON_SimpleArray<int>& sizes,
                   ON_SimpleArray<ON_PolylineCurve*>& curves);
