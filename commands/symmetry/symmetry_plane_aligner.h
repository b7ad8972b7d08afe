// KAM_SymmetryPlaneAligner: makes curves and surfaces mirror-symmetric about a plane, or aligns their
// ends and edges that touch it so that they join their own mirror image.
#pragma once

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/geometry.h"
#include "kernel/base/matrix.h"
#include "kernel/base/plane.h"

class KAM_KnotVector;
class KAM_NurbsCurve3d;
class KAM_NurbsSurface;

// One entry per input element, in input order: the new geometry, or the input itself when nothing
// could be done for it. changed: at least one element was replaced.
struct KAM_SymmetryResult {
    bool changed = false;
    KAM_ObjectArray<KAM_Geometry3d_ptr> output;
    // Mode 2, per entry: bit i set when end i (0 start, 1 end of the ordered domain) of a curve, or
    // edge i (0 v-min, 1 u-max, 2 v-max, 3 u-min) of a surface, was given the plane as its target.
    KAM_Array<int> targets;
};

class KAM_SymmetryPlaneAligner {
public:
    KAM_SymmetryPlaneAligner();

    // Processes every input element; true when every one produced new geometry. Passed through as
    // itself: anything but a NURBS curve or surface; in modes 0 and 1 an element whose control polygon
    // (a surface's boundary rows) does not cross the plane exactly once; in mode 2 a curve with no
    // end, or a surface with no edge, that touches the plane as asked, and an alignment that fails.
    bool MakeCurvesMeetSymmetryPlane();
    void GetResult(KAM_SymmetryResult& out) const { out = m_result; }
    // MakeCurvesMeetSymmetryPlane, its result into result and each element of it appended to output;
    // answers how many elements came back as the input itself.
    int AlignInto(KAM_ObjectArray<KAM_Geometry3d_ptr>& output, KAM_SymmetryResult& result);

    int m_mode = 0;        // 0 average, 1 master/slave, 2 align to plane
    int m_continuity = 0;  // mode 2: 0 position .. 3 flow, used as min(continuity, 4)
    double m_blendFactor = 0.0;
    double m_distanceTolerance = 0.0;  // mode 2: how close an end or edge must lie to the plane
    KAM_Plane m_plane;
    KAM_ObjectArray<KAM_Geometry3d_ptr> m_input;
    KAM_SymmetryResult m_result;

private:
    KAM_Geometry3d_ptr AlignCurveToSymmetryPlane(const KAM_NurbsCurve3d& curve, int& targets) const;
    KAM_Geometry3d_ptr AlignSurfaceToSymmetryPlane(const KAM_NurbsSurface& surface, int& targets) const;
    KAM_Geometry3d_ptr SymmetrizeCurve(const KAM_NurbsCurve3d& curve) const;
    KAM_Geometry3d_ptr SymmetrizeSurface(const KAM_NurbsSurface& surface) const;
};

// The control net's pairs along `direction` (0: along the rows' index, the net's u; 1: along the
// columns) made mirror images in the plane, with their weights (none when null) and the knot vector
// along that direction made symmetric about its domain's middle. Average: each pair replaced by its
// mean mirror pair, measured from the level of the middle; master/slave: the half on the positive
// side copied onto the other.
void SymmetrizeControlNetAverage(KAM_Matrix<KAM_Point3d>& points, KAM_KnotVector& knots, KAM_Matrix<double>* weights,
                                 const KAM_Plane& plane, int direction);
void SymmetrizeControlNetMasterSlave(KAM_Matrix<KAM_Point3d>& points, KAM_KnotVector& knots,
                                     KAM_Matrix<double>* weights, const KAM_Plane& plane, int direction);
