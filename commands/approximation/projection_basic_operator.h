// Projection of one object (point, curve, polyline, surface edge or surface) onto a list of targets
// (surfaces, one-face polysurfaces, meshes), along the targets' normals or a direction. The results
// are new wrappers of free geometry; the caller commits them.
#pragma once

#include "core/base_unknown.h"
#include "core/object_array.h"
#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_point.h"

// Direction modes; any other value projects along the normals without a direction.
enum KAM_ProjectionMode {
    kProjectNormal = 0,
    kProjectX = 1,
    kProjectY = 2,
    kProjectZ = 3,
    kProjectView = 4,
    kProjectCPlane = 5
};

class KAM_BasicProjectionOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_BasicProjectionOperator)
public:
    KAM_BasicProjectionOperator() = default;
    ~KAM_BasicProjectionOperator() override = default;

    // True when the projection ran (the results may be empty); false when nothing could be projected.
    bool Project();

    int m_mode = kProjectNormal;
    int m_maxDegree = 3;
    bool m_joinResultCurves = false;
    double m_tolerance = 0.01;
    ON_3dVector m_direction{0, 0, 0};
    KAM_FeatureObj_ptr m_object;
    KAM_ObjectArray<KAM_FeatureObj_ptr> m_targets;
    KAM_ObjectArray<KAM_FeatureObj_ptr> m_results;
};
KAM_DECLARE_PTR(KAM_BasicProjectionOperator);

class KAM_ProjectionOperatorImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ProjectionOperatorImpl)
public:
    KAM_ProjectionOperatorImpl() = default;
    ~KAM_ProjectionOperatorImpl() override = default;

    bool Execute();
    // A new list of further references to the results; the caller deletes it.
    KAM_ObjectArray<KAM_FeatureObj_ptr>* GetResultObjects() const;
    // The direction of the mode; answers the normal flag: true for "Normal" and unknown modes, else flag.
    static bool GetDirection(ON_3dVector& out, const ON_3dVector& field, bool flag, int mode);
    bool GetDirection(ON_3dVector& out, bool flag, int mode) const {
        return GetDirection(out, m_direction, flag, mode);
    }

    bool ProjectPoint();
    bool ProjectPolyline();
    bool ProjectCurve();
    bool ProjectSurface();

    int m_mode = kProjectNormal;
    int m_maxDegree = 3;
    double m_tolerance = 0.01;
    bool m_joinResultCurves = false;
    ON_3dVector m_direction{0, 0, 0};
    KAM_Rhino_Object_ptr m_object;
    KAM_ObjectArray<KAM_FeatureObj_ptr> m_targets;
    KAM_ObjectArray<KAM_FeatureObj_ptr> m_results;
};
KAM_DECLARE_PTR(KAM_ProjectionOperatorImpl);
