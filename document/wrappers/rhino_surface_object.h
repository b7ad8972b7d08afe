// KAM_Rhino_Surface_Object: the wrapper of a host surface, free surface geometry, or one face of a
// brep or extrusion, with cached render meshes and the render data of its face and edges.
#pragma once

#include <memory>
#include <vector>

#include "document/wrappers/rhino_curve_object.h"
#include "platform/opennurbs/on_array.h"

class ON_Mesh;
class ON_RevSurface;
class ON_SumSurface;
KAM_DECLARE_PTR(KAM_RevolutionSurface);
KAM_DECLARE_PTR(KAM_SumSurface);

KAM_DECLARE_BUILDER(KAM_Rhino_Surface_Object);
class KAM_Rhino_Surface_Object : public KAM_Rhino_Object {
    KAM_DECLARE_KIND(KAM_Rhino_Surface_Object, "KAM_Rhino_Object", "KAM_FeatureObj", "KAM_DocElement",
                     "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_Rhino_Surface_Object, 2021, 1)
public:
    KAM_Rhino_Surface_Object() : KAM_Rhino_Surface_Object(static_cast<CRhinoObject*>(nullptr)) {}
    explicit KAM_Rhino_Surface_Object(CRhinoObject* host);
    explicit KAM_Rhino_Surface_Object(ON_Geometry* geometry);
    KAM_Rhino_Surface_Object(CRhinoObject* host, ON_Geometry* surface);
    KAM_Rhino_Surface_Object(CRhinoObject* host, ON_Brep* brepForm, const ON_COMPONENT_INDEX* component);
    ~KAM_Rhino_Surface_Object() override;

    static constexpr int kNotRegistered = -1;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    using KAM_DocElement::GetLinkedElement;
    KAM_DocElement_ptr GetLinkedElement(int kind, int index) const;
    int GetLinkedElementCount(int kind) const override;
    bool GetOwnerBrep(KAM_FeatureObj_ptr& owner) const override;
    const ON_Geometry* GetONGeometry() const override;
    bool RefreshGeometry() override;
    bool SetONGeometry(ON_Geometry* geometry) override;
    void GetHostBoundingBox(ON_BoundingBox& box) const override;
    ON_Geometry* DuplicateONGeometry() const override;
    bool BuildRenderData(KAM_ObjectRenderData_ptr& holder) override;
    bool CreateRenderMeshes() override;

    bool SetSurfaceGeometry(ON_Geometry* geometry);
    void UpdateRenderMeshes();
    void ClearRenderMeshes();
    // A copy of the list; rebuilt first when stale. The meshes stay where they are.
    ON_SimpleArray<const ON_Mesh*> GetRenderMeshes();
    // The edge wrappers of the face, one per trim with an edge, appended.
    void GetCurveObjects(KAM_Rhino_Curve_ObjectList& out);
    const ON_RevSurface* GetONRevSurface() const;
    const ON_SumSurface* GetONSumSurface() const;
    int GetRevolutionSurface(KAM_RevolutionSurface_ptr& out) const;
    int GetSumSurface(KAM_SumSurface_ptr& out) const;
    bool IsTrimmedFace() const;
    const ON_Brep* GetBrepForm() const { return m_brepForm.get(); }

private:
    ON_SimpleArray<const ON_Mesh*> m_meshes;
    bool m_meshesOwned = false;
    // The host object whose cached meshes m_meshes lists, when they are not owned.
    KAM_HostObjectHandle m_meshesHost;
    bool m_meshesStale = true;
    std::unique_ptr<ON_Brep> m_brepForm;
    // The brep made for the edge wrappers of a plain surface, for the surface it was made of; kept
    // while the wrapper lives, since the edge wrappers handed out point into it.
    std::unique_ptr<ON_Brep> m_edgeBrep;
    const ON_Surface* m_edgeBrepSurface = nullptr;
    std::vector<std::unique_ptr<ON_Brep>> m_oldEdgeBreps;
};
KAM_DECLARE_PTR(KAM_Rhino_Surface_Object);
