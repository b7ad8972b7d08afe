// KAM_HandleConstraint: what a dragged handle position is projected onto: a line, an increment grid,
// a rotation angle with snapping and limits, snapping geometry within a pixel tolerance, and the
// nearest of the reference geometries (vertices, curves with arc-length steps, surfaces, spheres,
// meshes).
#pragma once

#include <utility>
#include <vector>

#include "core/object_array.h"
#include "document/model/doc_element.h"
#include "kernel/base/geometry.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/plane.h"
#include "kernel/base/point3d.h"

class KAM_HandleConstraint {
public:
    // Replaces the reference geometries by the features' kernel geometries (a mesh feature's mesh
    // adapter), skipping features without one, and rebuilds the samples.
    void SetReferenceGeometries(const KAM_FeatureList& features);
    // The kernel geometries of the features, without samples.
    void SetSnappingGeometries(const KAM_FeatureList& features);
    // Arc-length samples at the movement increment for each reference curve, when there is a
    // reference geometry, the increment is above 0 and both increment snapping and keeping on
    // reference geometry are set; otherwise none.
    void RebuildSamples();
    // Projects target (the caller copied it into result) with current as the line's origin, in up to
    // three passes; returns result. Increments of 0 or below (or not finite) snap nothing.
    KAM_Point3d Apply(KAM_Point3d& result, const KAM_Point3d& current, const KAM_Point3d& target);

    bool m_movable = true;
    bool m_snapToIncrement = false;
    bool m_snapAngle = false;
    bool m_limitAngle = false;
    bool m_keepOnLine = false;
    bool m_keepOnReferenceGeometry = false;
    bool m_snapToSnappingGeometry = false;
    double m_angleIncrement = KAM_UNSET_VALUE;
    double m_minimumAngle = -3.141592653589793;
    double m_maximumAngle = 3.141592653589793;
    double m_movementIncrement = 0.0;
    double m_currentAngle = KAM_UNSET_VALUE;
    double m_snappingTolerance = 10.0;  // pixels
    KAM_Point3d m_lineDirection{0, 0, 0};
    KAM_Plane m_rotationPlane;
    int m_usedReferenceIndex = -1;
    KAM_Geometry3d_ptr m_usedReferenceGeometry;
    double m_usedParameters[2] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    KAM_ObjectArray<KAM_Geometry3d_ptr> m_referenceGeometries;
    KAM_ObjectArray<KAM_Geometry3d_ptr> m_snappingGeometries;
    // Per reference geometry: (point, curve parameter) at increasing arc length.
    std::vector<std::vector<std::pair<KAM_Point3d, double>>> m_curveSamples;

private:
    struct Nearest {
        bool found = false;
        KAM_Point3d point;
        double distance = 0.0;
        double parameters[2] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    };
    Nearest NearestOn(const KAM_Geometry3d_ptr& geometry, const KAM_Point3d& p,
                      const std::vector<std::pair<KAM_Point3d, double>>* samples) const;
};
