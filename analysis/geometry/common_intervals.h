// The common parameter interval of a curve with a reference curve, surface or mesh: the part of the
// curve that runs along the reference, found by marching in from both ends of the curve until its
// closest points on the reference behave as inside the overlap. No state; inputs are borrowed.
#pragma once

class ON_Curve;
class ON_Interval;
class ON_Mesh;
class ON_MeshTopology;
class ON_MESH_POINT;
class ON_Surface;
class ON_3dPoint;

// The whole routines: I starts as C's domain, sampled in at most 200 steps (fewer when tol is coarser
// than a 199th of the domain). False for a null input, an invalid or empty domain, tol < 0 or tol
// larger than the domain; false also when the march from the start runs out (no overlap). refine
// picks, among several overlap pieces, the one of the smallest mean distance.
bool GetCommonParameterInterval(const ON_Curve* C, const ON_Curve* R, ON_Interval& I, bool refine, double tol);
bool GetCommonParameterIntervalWithSurface(const ON_Curve* C, const ON_Surface* S, ON_Interval& I, double tol);
bool GetCommonParameterIntervalWithMesh(const ON_Curve* C, const ON_Mesh* M, ON_Interval& I, double tol);

// The marches. Each moves one end of I (its start when fromStart) to where the overlap begins, in at
// most count samples step apart; a march that runs out collapses I to its midpoint and answers true.
// False, with I as it was, when a closest-point search fails.
bool TrimToCurveOverlap(const ON_Curve& C, const ON_Curve& R, ON_Interval& I, bool fromStart, int count, double step,
                        double tol, bool stopOnGrowingDistance);
bool TrimToSurfaceOverlap(const ON_Curve& C, const ON_Surface& S, ON_Interval& I, bool fromStart, int count,
                          double step, double tol);
bool TrimToMeshOverlap(const ON_Curve& C, const ON_Mesh& M, ON_Interval& I, bool fromStart, int count, double step);
// The overlap piece that starts at the scan interval's start: the march goes on while the feet on R
// move one way (or stand), to the first G1 corner of C; P gets the piece and average the mean
// distance of the samples. False when a closest-point search fails.
bool FindOverlapPiece(const ON_Curve& C, const ON_Curve& R, double step, const ON_Interval& scan, ON_Interval& P,
                      double& average, double tol);

// p lies on the normal line at S(u, v): p - S(u, v) tiny at tol, or within 1 degree of the normal.
bool IsPerpendicularFoot(const ON_3dPoint& p, const ON_Surface& S, double u, double v, double tol);
// The mesh point's component, read from its corner weights (one corner: that vertex; two neighbouring
// corners: their side; otherwise inside the face), is not on the boundary.
bool IsInteriorMeshPoint(const ON_MESH_POINT& point);
// Every topology edge at the vertex has more than one face; false for an index out of range.
bool IsInteriorTopologyVertex(const ON_MeshTopology& topology, int topvi);
