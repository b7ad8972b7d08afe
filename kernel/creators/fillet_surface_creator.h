// KAM_FilletSurfaceCreator: a rolling-ball fillet between two sets of faces. The face input, the
// start data and the ball solver are in fillet_surface_creator.cpp.
#pragma once

#include "core/array.h"
#include "core/array_holder.h"
#include "core/base_unknown.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/base/geometry.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/nurbs_curve3d.h"

// Side i of a fillet is a list of surfaces and faces; the ball of radius m_radius touches a face of
// each side. The command writes the fields, calls the start-point operations and Create, and reads
// the results through the accessors. Side indices are 0 or 1; other values are refused.
class KAM_FilletSurfaceCreator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_FilletSurfaceCreator)
public:
    // edgeSide of ProjectToFaces when no side is held on an edge.
    static constexpr int kNoEdgeSide = 2147483646;
    // edgeIndex of ProjectToFaces for the outer trim loop of a face (0 .. 3: a boundary side).
    static constexpr int kOuterLoop = -1;
    // The ball solver gives up after this many rounds even while it still improves.
    static constexpr int kMaxSolverRounds = 60;
    // The smallest trial ball of ComputeStartPoints, and the start-point distance above which the
    // trial radius follows it, as a fraction of the smaller side size: the lengths scale with the model.
    static constexpr double kSmallestTrialFraction = 0.01;

    KAM_FilletSurfaceCreator();
    ~KAM_FilletSurfaceCreator() override;

    // Face input and start data
    void SetFaces(int side, const KAM_ArrayHolder<KAM_Geometry3d_ptr>& geometries);
    // point: a reference point or unset on entry, the side's start contact point on return; vector:
    // the start normal scaled for display. Both unset for a side without surfaces.
    void GetReferencePoint(int side, KAM_Point3d& point, KAM_Point3d& vector);
    // points: the two reference points (either may be unset) on entry, the start contact points on
    // return; vectors: from each contact toward the ball, scaled for display.
    void ComputeStartPoints(KAM_Point3d points[2], KAM_Point3d vectors[2]);
    void PrepareSide(int side);
    // Places a ball of radius r touching both sides; true when it converged. faceIndex, uv, points,
    // normals and flip are in/out per side, onBoundary out; centre and direction in/out (unset: no
    // guess). False at once, with the arguments as the last finished round left them, for a radius
    // that is not a positive number, a face index outside its side, or a round that meets a NaN.
    [[nodiscard]] bool ProjectToFaces(double r, const bool keepFace[2], int faceIndex[2], KAM_Point2d uv[2],
                                      KAM_Point3d points[2], KAM_Point3d normals[2], bool flip[2], bool onBoundary[2],
                                      KAM_Point3d& centre, KAM_Point3d& direction, int edgeSide, int edgeIndex);
    // The point of face `face` of a side nearest to p, as the solver's contacts are found: refined from
    // the seed, or over the whole surface when the seed is not a number; a foot outside the face's
    // trim loop moves onto the loop. False, outputs untouched, for a side or face outside its range or
    // a projection that gives no number.
    [[nodiscard]] bool ProjectOntoSideFace(int side, int face, const KAM_Point3d& p, const KAM_Point2d& seed,
                                           KAM_Point2d& uv, KAM_Point3d& foot, double& distance,
                                           bool& onBoundary) const;

    // The march (fillet_computation.cpp)
    // The march stops at this many stations whatever else it finds.
    static constexpr int kMaxStations = 20000;
    // Rolls the ball along both sides and fills the station lists; empty lists when no ball could be
    // placed at the start (an unset, non-positive or NaN radius included).
    void ComputeFillet();
    // The ball at parameter s of the station list, interpolated and solved again; surfaces are those
    // of the faces holding the contacts. False with fewer than two stations or when the solve does
    // not converge (the outputs then hold the ball as the solver left it).
    [[nodiscard]] bool StationAt(double s, KAM_Point3d& centre, KAM_Point3d& direction, KAM_Point2d uv[2],
                                 KAM_Point3d points[2], KAM_Point3d normals[2], KAM_Surface_ptr surfaces[2]);
    // The cross-section of m_filletType for one ball at the section parameters: the points (resized
    // to the parameter count) and, for types 3 and 8, the weights. A type outside 0 .. 8 writes none.
    void BuildCrossSection(const KAM_Point3d& centre, const KAM_Point3d& direction, const KAM_Point2d uv[2],
                           const KAM_Point3d points[2], const KAM_Surface_ptr surfaces[2],
                           const KAM_Array<double>& params, KAM_ArrayHolder<KAM_Point3d>& outPoints,
                           KAM_Array<double>& outWeights) const;

    // Creation (fillet_creation.cpp): marches when fewer than two stations are held, fits the fillet
    // surface, measures its edges and trims the faces of the sides asked for; true when a surface
    // was made. Fails at once for an unset, non-positive or NaN radius, a fillet type outside
    // 0 .. 8 or a continuity outside 0 .. 4.
    [[nodiscard]] bool Create();

    // Results: copies, and a new reference to the spine (empty when none).
    KAM_ArrayHolder<KAM_Surface_ptr> ResultSurfaces() const { return m_resultSurfaces; }
    KAM_ArrayHolder<KAM_Point3d> ResultPoints() const { return m_spinePoints; }
    KAM_ArrayHolder<KAM_Point3d> SidePoints(int side) const;
    KAM_NurbsCurve3d_ptr SpineCurve() const { return m_spineCurve; }

    // Fields
    KAM_ArrayHolder<KAM_Geometry3d_ptr> m_inputs[2];
    KAM_ArrayHolder<KAM_Geometry3d_ptr> m_trimmedFaces[2];
    KAM_ArrayHolder<KAM_Surface_ptr> m_surfaces[2];
    KAM_ArrayHolder<KAM_PolylineCurve2d_ptr> m_trimPolygons[2];
    KAM_ArrayHolder<KAM_CurveOnSurface_ptr> m_boundaryCurves[2];
    bool m_invert[2] = {false, false};
    bool m_trim[2] = {false, false};
    double m_radius = KAM_UNSET_VALUE;
    double m_smoothingFactor = 0.1;
    int m_filletType = 2;
    int m_continuity = 1;
    bool m_match[2] = {false, false};
    bool m_enlargeMin[2] = {false, false};
    bool m_enlargeMax[2] = {false, false};
    double m_shapeFactor = 0.2;
    double m_conicWeight = 1.0;
    double m_joinTolerance = 0.001;
    int m_maxSpineSpans = 100;
    KAM_ArrayHolder<KAM_Surface_ptr> m_resultSurfaces;
    double m_maxDeviation[2] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    double m_deviationParam[2] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    KAM_Point3d m_deviationExactPoint[2];
    KAM_Point3d m_deviationResultPoint[2];
    int m_startFace[2] = {-1, -1};
    KAM_Point2d m_startUV[2] = {{KAM_UNSET_VALUE, KAM_UNSET_VALUE}, {KAM_UNSET_VALUE, KAM_UNSET_VALUE}};
    KAM_Point3d m_startPoint[2] = {KAM_UNSET_POINT, KAM_UNSET_POINT};
    KAM_Point3d m_startNormal[2] = {KAM_UNSET_POINT, KAM_UNSET_POINT};
    bool m_flip[2] = {false, false};
    double m_sideSize[2] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE};  // unset: the side is not prepared
    bool m_closed = false;
    KAM_NurbsCurve3d_ptr m_spineCurve;
    // Station lists, all of one length: station k is one ball.
    KAM_Array<double> m_stationParams;
    KAM_ArrayHolder<KAM_Point3d> m_spinePoints;
    KAM_ArrayHolder<KAM_Point3d> m_spineDirections;
    KAM_Array<int> m_contactFace[2];
    KAM_ArrayHolder<KAM_Point2d> m_contactUV[2];
    KAM_ArrayHolder<KAM_Point3d> m_contactPoints[2];
    KAM_ArrayHolder<KAM_Point3d> m_contactNormals[2];
    KAM_Array<char> m_contactFlip[2];
    KAM_Array<char> m_contactOnBoundary[2];

private:
    // The side's faces hold a surface each and the per-side lists agree.
    bool SideUsable(int side) const;
    // Projects a point onto every face of a side; the strictly nearest sets the start face, (u, v)
    // and point; true when one was found.
    bool ProjectReferencePoint(int side, const KAM_Point3d& point);
};
KAM_DECLARE_PTR(KAM_FilletSurfaceCreator);
