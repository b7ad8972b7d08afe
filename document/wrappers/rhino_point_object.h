// KAM_Rhino_Point_Object: a host point, a free point, or a point placed on a host curve, surface or
// brep edge by parameters, re-evaluated on the host's current geometry at every refresh.
#pragma once

#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_point_geometry.h"

KAM_DECLARE_BUILDER(KAM_Rhino_Point_Object);
class KAM_Rhino_Point_Object : public KAM_Rhino_Object {
    KAM_DECLARE_KIND(KAM_Rhino_Point_Object, "KAM_Rhino_Object", "KAM_FeatureObj", "KAM_DocElement", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_Rhino_Point_Object, 2023, 1)
public:
    // Placements
    static constexpr int kPlacementPoint = 0;
    static constexpr int kPlacementCurve = 1;
    static constexpr int kPlacementSurface = 2;
    static constexpr int kPlacementEdge = 3;

    KAM_Rhino_Point_Object() : KAM_Rhino_Point_Object(static_cast<CRhinoObject*>(nullptr)) {}
    explicit KAM_Rhino_Point_Object(CRhinoObject* host);
    KAM_Rhino_Point_Object(CRhinoObject* host, const ON_Point& point);
    KAM_Rhino_Point_Object(CRhinoObject* host, double t);
    KAM_Rhino_Point_Object(CRhinoObject* host, const ON_COMPONENT_INDEX& edge, double t);
    KAM_Rhino_Point_Object(CRhinoObject* host, double u, double v);
    KAM_Rhino_Point_Object(CRhinoObject* host, const ON_Geometry* geometry, const KAM_Rhino_Point_Object* other);
    explicit KAM_Rhino_Point_Object(const ON_3dPoint& location);

    static constexpr int kNotRegistered = -1;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    bool IsSameObject(const KAM_FeatureObj& other) const override;
    bool RefreshGeometry() override;
    bool SetONGeometry(ON_Geometry* geometry) override;
    void GetHostBoundingBox(ON_BoundingBox& box) const override;
    ON_Geometry* DuplicateONGeometry() const override;

    void SetLocation(const ON_3dPoint& location);
    void SetLocation(const ON_Point& point) { SetLocation(point.point); }
    void AttachToHost(CRhinoObject* host, const ON_Geometry* geometry);
    ON_3dPoint GetLocation() const { return ON_3dPoint(m_x, m_y, m_z); }
    int GetPlacement() const { return m_placement; }
    double GetT() const { return m_t; }

private:
    // The point of the placement on the geometry; false when it cannot be evaluated.
    bool Evaluate(const ON_Geometry* geometry, const ON_Curve* curve, const ON_Surface* surface,
                  ON_3dPoint& point) const;
    void TakeLocationFromGeometry();

    double m_u = 0.0, m_v = 0.0, m_t = 0.0;
    int m_placement = kPlacementPoint;
    double m_x = 0.0, m_y = 0.0, m_z = 0.0;
};
KAM_DECLARE_PTR(KAM_Rhino_Point_Object);
