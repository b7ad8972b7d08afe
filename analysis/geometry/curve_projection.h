// Whole curves projected onto a surface (or trimmed face), a polysurface or a mesh, along a direction
// or the target's normals, and refitted as NURBS curves within a tolerance. Inputs are borrowed; the
// returned curves belong to the caller.
#pragma once
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_point.h"
class ON_Brep;
class ON_Curve;
class ON_Mesh;
class ON_NurbsCurve;
class ON_Surface;

// Samples of a curve that is not a polyline of at least 3 points.
inline constexpr int kCurveProjectionSamples = 100;
// Samples of a fitted curve measured against the target.
inline constexpr int kCurveProjectionCheckSamples = 30;
// Every result is then measured against the exact projection of dense samples of the curve: at least
// this many, this many per span of the curve, and the refit's least number per span of the result.
inline constexpr int kCurveProjectionDenseSamples = 200;
inline constexpr int kCurveProjectionSamplesPerSpan = 8;
// A refit has at least this many exact points per span; its span count doubles up to the maximum.
inline constexpr int kCurveProjectionMinSamplesPerSpan = 3;
inline constexpr int kCurveProjectionMaxSpans = 256;
inline constexpr double kCurveProjectionRefitFairing = 1e-3;
// Segments searched past the nearest so far when a sample is measured against the projected points.
inline constexpr int kCurveProjectionMarchWindow = 8;
inline constexpr double kBrepProjectionFairing = 0.02;
inline constexpr int kBrepProjectionRefinements = 6;

// One projected piece: a single span from the curve's degree up to max_degree until it lies within
// tolerance of both the piece and the target, on the curve's interval (in normal mode its common
// interval with the surface). Several pieces: each refitted at the lowest degree within tolerance.
// Every fit is then held to the exact projection of dense samples of the curve: kept when within
// tolerance of it, else refitted through those points (degree max(3, the curve's) up to max_degree)
// with a doubling number of spans until it is. Pieces whose fit fails or cannot meet the tolerance are dropped. Empty
// for a null curve or surface, an invalid direction, a negative tolerance or max_degree outside 1..32.
ON_SimpleArray<ON_NurbsCurve*> ProjectCurveToSurfaceAlongVector(const ON_Curve* curve, bool join, bool normal_mode,
                                                                const ON_3dVector& D, const ON_Surface* S,
                                                                int max_degree, double tolerance);
// As above onto a mesh over the whole curve; the single-piece fit runs on [0, 1].
ON_SimpleArray<ON_NurbsCurve*> ProjectCurveToMeshAlongVector(const ON_Curve* curve, bool join, bool normal_mode,
                                                             const ON_3dVector& D, const ON_Mesh* M, int max_degree,
                                                             double tolerance);
// The curve's closest points on the polysurface fitted on the curve's own knot vector, its spans split
// in halves (up to six times) until the fit lies within tolerance of the exact closest points of dense
// samples. Null for a curve that is not an ON_NurbsCurve, a null polysurface, an
// invalid direction, a negative tolerance, a degree outside 1..32, a failed fit or
// one that cannot meet the tolerance.
ON_NurbsCurve* ProjectCurveToBrepAlongVector(const ON_Curve* curve, const ON_3dVector& D, const ON_Brep* B, int degree,
                                             double tolerance);
