// KAM_CurveDeviation: one deviation or curvature graph along a curve or point list, with the
// measurements of curves and point sets against curves, surfaces, meshes and polysurfaces.
#pragma once

#include <functional>
#include <limits>

#include "analysis/geometry/on_deviation.h"
#include "platform/opennurbs/on_array.h"

class KAM_ON_CurveOnSurface;
class ON_Brep;
class ON_Curve;
class ON_Interval;
class ON_Mesh;
class ON_Plane;
class ON_Polyline;
class ON_PolylineCurve;
class ON_Surface;

// Sample i of SamplePoints belongs to graph point i: the foot on the reference for a deviation, the
// tip of the needle for a curvature graph. A measurement that keeps nothing leaves both null.
// Every operation answers false for null inputs; "n" is a sample count, refused when n <= 1 or above
// kMaxDeviationSamples.
class KAM_CurveDeviation final : public KAM_ON_Deviation {
public:
    // Construction: a copy copies nothing unless the source is Valid, then everything.
    KAM_CurveDeviation() = default;
    KAM_CurveDeviation(const KAM_CurveDeviation& other);
    KAM_CurveDeviation& operator=(const KAM_CurveDeviation& other);
    ~KAM_CurveDeviation();

    // Deviation graphs of a measured curve or point set against a reference. With OverlapMode the
    // curve is first cut to its common interval with the reference (false, both deviations unset,
    // when there is none). The point-set operations set PointsInput after success.
    bool ComputeCurveToCurve(const ON_Curve* curve, const ON_Curve* reference, int n);
    // The surface's boundary side nearest the curve, measured against the curve.
    bool ComputeCurveToCurveOverlap(const ON_Curve* curve, const ON_Surface* surface, int n);
    bool ComputePointsToCurve(const ON_3dPointArray& points, const ON_Curve* curve);
    bool ComputeCurveToSurface(const ON_Curve* curve, const ON_Surface* surface, int n);
    bool ComputePointsToSurface(const ON_3dPointArray& points, const ON_Surface* surface);
    bool ComputePointsToBrep(const ON_3dPointArray& points, const ON_Brep* brep);
    bool ComputePointsToMesh(const ON_3dPointArray& points, const ON_Mesh* mesh);
    bool ComputeCurveToMesh(const ON_Curve* curve, const ON_Mesh* mesh, int n);
    bool ComputeCurveToBrep(const ON_Curve* curve, const ON_Brep* brep, int n);

    // The cores: every vertex of the polyline curve is a sample. The curve core is true when a sample
    // was kept; the surface, mesh and polysurface cores whenever both inputs are there.
    // With stop_above, the measurement ends at the first sample farther than it: MaxDeviation then
    // tells only that it is exceeded, for a caller that needs no more.
    bool MeasurePointsToCurve(const ON_PolylineCurve* points, const ON_Curve* reference,
                              double stop_above = std::numeric_limits<double>::infinity());
    // Both projected into the plane through the origin normal to Direction (false when shorter than
    // 1e-5), then measured; true once the projection succeeded.
    bool ComputeInViewPlane(const ON_PolylineCurve* points, const ON_Curve* reference);
    bool MeasurePointsToSurface(const ON_PolylineCurve* points, const ON_Surface* surface);
    bool MeasurePointsToMesh(const ON_PolylineCurve* points, const ON_Mesh* mesh);
    bool MeasurePointsToBrep(const ON_PolylineCurve* points, const ON_Brep* brep);

    // Curvature graphs (Kind 3): the curvature, or with `radius` the radius, per sample; the needle
    // tip lies that far from the sample away from the centre of curvature (plain curves and
    // polylines) or against the surface normal (curves on surfaces). MaxDeviation tracks |value|,
    // MinDeviation the signed value.
    bool ComputeCurvatureGraph(const ON_Curve* curve, bool radius);
    // A section curve on a surface, its needles projected into the plane when one is given. A failed
    // evaluation ends the graph with false; the samples before it stay.
    bool ComputeCurvatureGraphInPlane(const KAM_ON_CurveOnSurface* curve, bool radius, const ON_Plane* plane);

    // The boxes of the samples and of the scaled tips united into BoundingBox.
    void UpdateBoundingBox() override;

    int MinIndex = -1;
    int MaxIndex = -1;
    ON_Polyline* SamplePoints = nullptr;
    ON_Polyline* GraphPoints = nullptr;

private:
    // The measured curve as the polyline the cores read: over the common interval when overlap is
    // asked (interval_of answers it), its own vertices when it is a polyline of at least 3 points,
    // else n samples. Null on failure, with the unset result of a missing overlap already set.
    ON_PolylineCurve* MeasuredPolyline(const ON_Curve* curve, int n, bool overlap,
                                       const std::function<bool(ON_Interval&)>& interval_of);
    // Marks a missing common interval: both indices -1, both deviations unset.
    void SetNoOverlap();
    // The result protocol: Begin before the first sample, Add per sample with its foot, End after.
    void BeginDeviation(const ON_3dPoint& first);
    void AddDeviationSample(const ON_3dPoint& p, const ON_3dPoint& q);
    // The filters, then AddDeviationSample.
    void AddFilteredSample(const ON_3dPoint& p, const ON_3dPoint& q);
    bool EndDeviation();
    // Curvature graphs: Begin with the curve's start, Add per needle, End stores the lists.
    void BeginCurvatureGraph(const ON_3dPoint& start);
    void AddCurvatureSample(const ON_3dPoint& p, const ON_3dPoint& tip, double value, bool later_wins);
    // Curvature graphs answer true also when nothing was kept.
    void EndCurvatureGraph();
    // The unset marks of missing extremes, then the new lists when they hold anything (Kind, Valid and
    // the box with them); true when they did.
    bool StoreResult(int kind);
    bool CurvatureGraphOfPolyline(const ON_3dPointArray& points, bool radius);
    bool CurvatureGraphOnSurface(const KAM_ON_CurveOnSurface& curve, bool radius, const ON_Plane* plane, bool in_plane);
    void ClearLists();

    ON_Polyline* m_samples = nullptr;  // the lists being built
    ON_Polyline* m_graph = nullptr;
};
