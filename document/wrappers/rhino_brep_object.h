// KAM_Rhino_Brep_Object: the wrapper of a host polysurface or extrusion, or of a free brep, with
// cached render meshes and the edge polylines that the display draws.
#pragma once

#include <memory>

#include "document/wrappers/rhino_curve_object.h"
#include "platform/opennurbs/on_array.h"

class ON_Mesh;

KAM_DECLARE_BUILDER(KAM_Rhino_Brep_Object);
class KAM_Rhino_Brep_Object : public KAM_Rhino_Object {
    KAM_DECLARE_KIND(KAM_Rhino_Brep_Object, "KAM_Rhino_Object", "KAM_FeatureObj", "KAM_DocElement", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_Rhino_Brep_Object, 2024, 1)
public:
    KAM_Rhino_Brep_Object() : KAM_Rhino_Brep_Object(static_cast<CRhinoObject*>(nullptr)) {}
    explicit KAM_Rhino_Brep_Object(CRhinoObject* host);
    // Free geometry: taken over when it is a brep.
    explicit KAM_Rhino_Brep_Object(ON_Geometry* geometry);
    KAM_Rhino_Brep_Object(CRhinoObject* host, ON_Geometry* geometry);
    // A host extrusion through its brep form, which the wrapper owns.
    KAM_Rhino_Brep_Object(CRhinoObject* host, ON_Brep* extrusionBrep, const ON_COMPONENT_INDEX* component);
    ~KAM_Rhino_Brep_Object() override;

    static constexpr int kNotRegistered = -1;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    using KAM_DocElement::GetLinkedElement;
    KAM_DocElement_ptr GetLinkedElement(int kind, int index) const;
    int GetLinkedElementCount(int kind) const override;
    void CollectKernelGeometries(KAM_Geometry3dList& list) const override;
    bool RebuildEdges(KAM_FeatureObj_ptr& rebuilt, double tolerance) override;
    bool RefreshGeometry() override;
    bool SetONGeometry(ON_Geometry* geometry) override;
    void GetHostBoundingBox(ON_BoundingBox& box) const override;
    ON_Geometry* DuplicateONGeometry() const override;
    void GetGeometryBytes(int& count, unsigned char*& bytes) const override;
    bool BuildRenderData(KAM_ObjectRenderData_ptr& holder) override;
    bool CreateRenderMeshes() override;

    virtual void ClearRenderMeshes();
    void UpdateRenderMeshes();
    ON_SimpleArray<const ON_Mesh*> GetRenderMeshes();
    void GetTrimEdgeCurves(KAM_Rhino_Curve_ObjectList& out);
    // Appends one curve wrapper per edge of the polysurface.
    void GetEdgeObjects(KAM_Rhino_Curve_ObjectList& out);
    // The brep of a brep or surface wrapper (an extrusion's brep form); null when there is none.
    static const ON_Brep* GetONBrep(const KAM_Rhino_Object& wrapper);
    const ON_Brep* GetONBrep() const { return GetONBrep(*this); }
    const ON_Brep* GetExtrusionBrep() const { return m_extrusionBrep.get(); }

private:
    void MeshOwnBrep();
    ON_SimpleArray<const ON_Mesh*> m_meshes;
    bool m_meshesOwned = false;
    // The host object whose cached meshes m_meshes lists, when they are not owned.
    KAM_HostObjectHandle m_meshesHost;
    bool m_meshesDirty = true;
    std::unique_ptr<ON_Brep> m_extrusionBrep;
};
KAM_DECLARE_PTR(KAM_Rhino_Brep_Object);
