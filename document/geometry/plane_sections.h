// Plane sections of surfaces, faces, breps and meshes, and surface-surface intersections, as host
// curves the caller owns: a grid march over the parameter rectangle whose crossed bars are chained
// into curves on the surface, a cut of the render mesh with a planar quad, and the host's surface
// intersection sampled into polylines.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_interval.h"

class ON_Brep;
class ON_Curve;
class ON_Mesh;
class ON_Plane;
class ON_Surface;

// One bar of the parameter grid that the plane crosses.
struct KAM_SRF_BAR {
    int32_t m_kind = 0;   // 0: along v at a constant u; 1: along u at a constant v
    int32_t m_index = 0;  // the grid line that carries the bar (a u line for kind 0, a v line for kind 1)
    double m_start_u = 0.0;
    double m_start_v = 0.0;
    double m_end_u = 0.0;
    double m_end_v = 0.0;
    bool m_boundary = false;  // the carrying line is the first or the last of its kind
};

// Tolerances of the sections.
constexpr double kSectionBoxTolerance = 1e-5;   // degenerate boxes, and planes that only touch a box
constexpr double kSectionBarTolerance = 1e-5;   // bar ends that meet, in parameters
constexpr double kSectionStartTolerance = 0.5;  // the march's tolerance before the grid refines it
constexpr int kSectionMinSteps = 3;
constexpr int kSectionMaxSteps = 150;
constexpr int kSectionCurveSteps = 30;      // the most steps a side length asks for
constexpr int kSectionCrossingRounds = 30;  // rounds of the crossing search, two evaluations each

// The surface (or brep face: trimmed faces are cut whole and the pieces clipped to the face) cut by
// the plane, the curves appended to out: each a curve on the surface that owns its parameter and
// space polylines and shows the surface, which must outlive it. True when the plane cuts the
// surface's box (out may gain nothing); false without a plane, for a box that is a line or less, and
// for a plane that misses the box or only touches it. A plane along a side of the box gives the
// surface's section in that side.
bool IntersectPlaneWithFace(const ON_Surface* surface, const ON_Plane* plane, ON_SimpleArray<ON_Curve*>& out);
// out is emptied (its curves stay the caller's), then every face's curves are appended in face order;
// true when out is not empty.
bool IntersectPlaneWithBrep(const ON_Brep& brep, const ON_Plane* plane, ON_SimpleArray<ON_Curve*>& out);
// Through the surface's quality render mesh cut by a planar quad: each cut polyline resampled at
// points at least 1 apart, taken back to the surface by closest points, becomes a curve on the surface
// without space curve. True when the mesh cut found curves.
bool IntersectPlaneWithGeometry(const ON_Surface* surface, const ON_Plane* plane, ON_SimpleArray<ON_Curve*>& out);
// One quad of the plane over the box enlarged by 2 percent of its diagonal on every side, with vertex
// normals; null unless the plane passes strictly through a box that is more than a line. The caller
// owns the mesh.
ON_Mesh* CreatePlaneMesh(const ON_Plane& plane, const ON_BoundingBox& box);
// x and y grow to hold the plane coordinates of the box's eight corners; false for an invalid box.
bool GetBoxExtentsInPlane(const ON_Plane& plane, const ON_BoundingBox& box, ON_Interval& x, ON_Interval& y);
// The mesh cut by the cutting mesh into polyline curves (ordinary cuts, then overlaps); a cut that
// repeats the last one, in either direction, is added once. True when out is not empty.
bool IntersectPlaneWithMesh(const ON_Mesh* mesh, const ON_Mesh* cutting, ON_SimpleArray<ON_Curve*>& out);
// The host's intersection curves of a and b, each sampled into a polyline curve of 100 points; true
// when out holds curves afterwards.
bool IntersectSurfaces(const ON_Surface* a, const ON_Surface* b, ON_SimpleArray<ON_Curve*>& out);

// Grid steps (in u, in v) over the ranges: from the lengths of the sides through the middles at the
// tolerance (made a hundred times finer, each time, when a side is shorter than 100 tolerances), held
// to 3 .. 30, then at least five per span of the other direction and at most 150. (3, 3) without a
// surface.
std::pair<int, int> GetSectionGridSize(const ON_Surface* surface, const ON_Interval& u, const ON_Interval& v,
                                       double& tolerance);
// The crossing on the bar, searched in fifths that shrink by five round after round until a point
// lies within the precision of the plane; at most 62 evaluations.
void FindSectionCrossing(const ON_Surface& surface, const KAM_SRF_BAR& bar, const ON_Plane& plane, double precision,
                         ON_3dPoint& point, double& u, double& v);
int FindFirstBoundaryBar(const ON_SimpleArray<KAM_SRF_BAR>& bars);  // -1 when none
// The bar where the section goes on from current: a bar of the other kind sharing an end, else the
// parallel bar of the same cell; -1 when none.
int FindAdjacentBar(const ON_SimpleArray<KAM_SRF_BAR>& bars, const KAM_SRF_BAR& current);
