// KAM_Rhino_Curve_Object: the wrapper of a host curve, free curve geometry, or one edge of a brep,
// surface or extrusion, with the identity of an edge by the side of a four-sided surface.
#pragma once

#include <memory>

#include "document/wrappers/rhino_object.h"

class KAM_CurveOnSurface;
class KAM_Ellipse3d;
class KAM_CompositeCurve3d;
class KAM_RevolutionSurface;
class KAM_SumSurface;
KAM_DECLARE_PTR(KAM_CurveOnSurface);
KAM_DECLARE_PTR(KAM_Ellipse3d);
KAM_DECLARE_PTR(KAM_CompositeCurve3d);

class KAM_Rhino_Brep_Object;
class KAM_Rhino_Surface_Object;
KAM_DECLARE_PTR(KAM_Rhino_Brep_Object);
KAM_DECLARE_PTR(KAM_Rhino_Surface_Object);

// Sides of a four-sided surface an edge lies on.
constexpr int kSideSouth = 0;
constexpr int kSideEast = 1;
constexpr int kSideNorth = 2;
constexpr int kSideWest = 3;

KAM_DECLARE_BUILDER(KAM_Rhino_Curve_Object);
class KAM_Rhino_Curve_Object : public KAM_Rhino_Object {
    KAM_DECLARE_KIND(KAM_Rhino_Curve_Object, "KAM_Rhino_Object", "KAM_FeatureObj", "KAM_DocElement", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_Rhino_Curve_Object, 2025, 1)
public:
    // Without a host object: edge index -1, kind mask 68.
    KAM_Rhino_Curve_Object() : KAM_Rhino_Curve_Object(static_cast<CRhinoObject*>(nullptr)) {}
    explicit KAM_Rhino_Curve_Object(CRhinoObject* host);
    KAM_Rhino_Curve_Object(CRhinoObject* host, ON_Geometry* curve);
    // Free geometry: taken over when it is a curve.
    explicit KAM_Rhino_Curve_Object(ON_Geometry* geometry);
    // An edge of a host extrusion through its brep form, which the wrapper owns.
    KAM_Rhino_Curve_Object(CRhinoObject* host, ON_Brep* brepForm, const ON_COMPONENT_INDEX* component);
    ~KAM_Rhino_Curve_Object() override;

    static constexpr int kNotRegistered = -1;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    bool IsSameObject(const KAM_FeatureObj& other) const override;
    using KAM_Rhino_Object::ReleaseOwnGeometry;
    void ReleaseOwnGeometry(bool deleteOwn) override;
    bool GetOwnerBrep(KAM_FeatureObj_ptr& owner) const override;
    const ON_Geometry* GetONGeometry() const override;
    bool RefreshGeometry() override;
    bool SetONGeometry(ON_Geometry* geometry) override;
    void GetHostBoundingBox(ON_BoundingBox& box) const override;
    void GetComponentIndex(unsigned int& type, ON_COMPONENT_INDEX& component) const override;
    void SetComponentIndex(unsigned int type, const ON_COMPONENT_INDEX& component) override;
    ON_Geometry* DuplicateONGeometry() const override;
    bool BuildRenderData(KAM_ObjectRenderData_ptr& holder) override;

    void UpdateKind();
    // The side (kSideSouth ... kSideWest) the edge lies on, -1 when none; reversed when its trim runs
    // against the parameter.
    int GetEdgeSide(bool& reversed) const;
    // The index of the edge on the stored side of the brep form of the host object's geometry (or of
    // the given geometry); -1 when that is no four-sided surface or no edge lies there.
    int EdgeIndexOfSide(const CRhinoObject* host, const ON_Geometry* geometry, bool useGeometry) const;
    // An edge: its trim count when the curve on its first convertible trim's face fills out, else 0.
    // A host curve on surface: 0 on success, -1 when it does not convert. Anything else: 0.
    int GetEdgeCurveOnSurface(KAM_CurveOnSurface_ptr& out) const;
    int GetEllipse(KAM_Ellipse3d_ptr& out) const;
    int GetCompositeCurve(KAM_CompositeCurve3d_ptr& out) const;
    KAM_Rhino_Brep_Object_ptr GetOwnerBrepObject() const;
    KAM_Rhino_Surface_Object_ptr GetOwnerSurface() const;
    int GetBrepEdgeIndex() const { return m_edgeIndex; }
    const ON_Brep* GetBrepForm() const { return m_brepForm.get(); }

private:
    bool IsEdgeWrapper() const { return m_objectType == ON::edge_filter; }
    int m_edgeIndex = -1;
    std::unique_ptr<ON_Brep> m_brepForm;
};
KAM_DECLARE_PTR(KAM_Rhino_Curve_Object);
using KAM_Rhino_Curve_ObjectList = KAM_ObjectArray<KAM_Rhino_Curve_Object_ptr>;
