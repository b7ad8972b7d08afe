// CRhinoObject and its kinds: document objects with a runtime serial number, attributes, geometry and
// a selection state. The document creates and owns them; a deleted or replaced object stays alive
// (undo may bring it back) until it is purged or the document closes.
#pragma once

#include <memory>
#include <vector>

#include "platform/opennurbs/on_3dm_attributes.h"
#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_point_geometry.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_surface.h"
#include "platform/opennurbs/on_text_dot.h"

class CRhinoDoc;
class CRhinoMaterial;

class KAM_PLATFORM_API CRhinoObjectAttributes : public ON_3dmObjectAttributes {
public:
    CRhinoObjectAttributes() = default;
    CRhinoObjectAttributes(const ON_3dmObjectAttributes& a) : ON_3dmObjectAttributes(a) {}
};

class KAM_PLATFORM_API CRhinoObject {
public:
    CRhinoObject(const CRhinoObject&) = delete;
    CRhinoObject& operator=(const CRhinoObject&) = delete;
    virtual ~CRhinoObject();

    // Identity
    ON::object_type ObjectType() const;  // the geometry's type; instance_reference for instances
    unsigned int RuntimeSerialNumber() const { return m_serial; }
    const CRhinoObjectAttributes& Attributes() const { return m_attributes; }
    const ON_UUID& ModelObjectId() const { return m_attributes.m_uuid; }
    CRhinoDoc* Document() const { return m_doc; }
    const ON_Geometry* Geometry() const { return m_geometry.get(); }  // null for instances
    // The brep of a brep object; the brep form of a surface or extrusion object, made at the first
    // request and kept with the object; null for other kinds.
    const ON_Brep* Brep() const;
    bool IsDeleted() const { return m_deleted; }
    bool IsReference() const { return m_reference; }
    // A part of a block instance: its definition's geometry, owned by the instance and outside the
    // document's table.
    bool IsInstanceDefinitionGeometry() const { return m_idef_geometry; }

    // State: visible means its own visibility and its layer's; locked by its mode
    bool IsVisible() const;
    bool IsHidden() const {
        return !m_attributes.IsVisible() || m_attributes.Mode() == ON_3dmObjectAttributes::hidden_object;
    }
    bool IsLocked() const { return m_attributes.Mode() == ON_3dmObjectAttributes::locked_object; }
    // 0 not selected, 1 selected, 2 persistently selected
    int IsSelected() const { return m_selected; }
    // The selection state afterwards; 0, and no change, for an object that is deleted, hidden or
    // locked and is asked to be selected.
    int Select(bool select = true, bool sync_highlight = true, bool persistent = true, bool ignore_grips = false);
    // Sub-object selection of a brep face or edge of the object's brep: the number of components
    // selected afterwards; 0, and no change, for a component the object does not have, or one asked
    // to be selected on an object that could not be (deleted, hidden, locked).
    int SelectSubObject(const ON_COMPONENT_INDEX& component, bool select = true, bool highlight = true);
    bool IsSubObjectSelected(const ON_COMPONENT_INDEX& component) const;

    // Geometry services
    ON_BoundingBox BoundingBox() const;
    // Cached meshes of a mesh type (1 render, 2 analysis), appended; the count appended. A mesh object
    // answers itself. Surface, brep and extrusion objects answer one render mesh per face of their
    // brep, made from the document's render-mesh parameters at the first request and made again when
    // those parameters have changed since (an edit of the object makes a new object, with no cache).
    // The stand-in keeps no analysis meshes.
    int GetMeshes(int mesh_type, ON_SimpleArray<const ON_Mesh*>& meshes) const;
    // Whether GetMeshes(1) would answer without running the mesher: a mesh object, or render meshes
    // made with the document's present parameters.
    bool HasCurrentRenderMeshes() const;
    // How many times objects have run the mesher for their render meshes, for tests.
    static int RenderMeshBuildCount();
    // Host side: the polylines a pass draws as the object's wires: a curve, the edges of a surface's,
    // brep's or extrusion's brep form, a mesh's naked edges chained; curves and edges through 16
    // points a span, at most 4096. Made at the first request and kept with the object (an edit makes
    // a new object). None for points and instances.
    const std::vector<ON_Polyline>& WirePolylines() const;
    // The same, shared: a record of a pass refers to the points and keeps them alive.
    std::shared_ptr<const std::vector<ON_Polyline>> SharedWirePolylines() const;
    // Whether every point of the wires is finite, found as they are made.
    bool WirePolylinesFinite() const;
    // The curves a wireframe shows of the object, new copies the caller deletes: a curve object its
    // curve; a surface, brep or extrusion the 3D curves of its brep form's edges (each over its edge's
    // part, in the edge's direction) and, with isocurves, each face's surface's iso curves at its
    // interior knots, along u then along v (whole, not cut by the trims); none for points, meshes,
    // dots and instances (their sub-objects answer for themselves). The number appended.
    int GetWireframeCurves(ON_SimpleArray<ON_Curve*>& curves, bool isocurves = false) const;
    // The colour the object is drawn in: its own colour or its layer's (m_color_source), and the
    // selection colour (255, 255, 0) for a selected object when selection is asked for.
    ON_Color ObjectDrawColor(bool selection = false) const;
    // The document material of the object's material index, or the default material.
    const CRhinoMaterial& ObjectMaterial() const;

    // Visual analysis modes (rhino_visual_analysis_mode.h). Switching on asks the live mode of the id
    // whether it takes the object: false for no such mode or a refusal. Switching off is always true.
    bool EnableAnalysisMode(const ON_UUID& mode_id, bool enable = true);
    // With the nil id: in any mode.
    bool InAnalysisMode(const ON_UUID& mode_id = ON_nil_uuid) const;
    const std::vector<ON_UUID>& AnalysisModes() const { return m_analysis_modes; }

    // Runtime class test by name, as the program's own type dispatch asks ("CRhinoCurveObject").
    virtual const char* ClassName() const = 0;

protected:
    CRhinoObject() = default;

private:
    friend class CRhinoDoc;
    friend class CRhinoInstanceObject;
    CRhinoDoc* m_doc = nullptr;
    unsigned int m_serial = 0;
    CRhinoObjectAttributes m_attributes;
    std::unique_ptr<ON_Geometry> m_geometry;
    mutable std::unique_ptr<ON_Brep> m_brep_form;  // a cache of the geometry's brep form
    mutable std::vector<std::unique_ptr<ON_Mesh>> m_render_meshes;
    mutable ON_MeshParameters m_render_mesh_parameters;  // what the cached render meshes were made with
    mutable bool m_render_meshes_made = false;
    mutable std::shared_ptr<const std::vector<ON_Polyline>> m_wires;  // null until first asked for
    mutable bool m_wires_finite = true;
    int m_selected = 0;
    std::vector<ON_COMPONENT_INDEX> m_selected_components;
    bool m_deleted = false;
    bool m_reference = false;
    bool m_idef_geometry = false;
    std::vector<ON_UUID> m_analysis_modes;
};

// Each kind answers Cast for its own objects and null for others.
#define KAM_RHINO_OBJECT_KIND(cls)                                                            \
    class KAM_PLATFORM_API cls : public CRhinoObject {                                        \
    public:                                                                                   \
        static cls* Cast(CRhinoObject* p) { return dynamic_cast<cls*>(p); }                   \
        static const cls* Cast(const CRhinoObject* p) { return dynamic_cast<const cls*>(p); } \
        const char* ClassName() const override { return #cls; }                               \
    }

KAM_RHINO_OBJECT_KIND(CRhinoPointObject);
KAM_RHINO_OBJECT_KIND(CRhinoCurveObject);
KAM_RHINO_OBJECT_KIND(CRhinoMeshObject);
KAM_RHINO_OBJECT_KIND(CRhinoBrepObject);
KAM_RHINO_OBJECT_KIND(CRhinoExtrusionObject);
KAM_RHINO_OBJECT_KIND(CRhinoTextDot);  // type 0x2000
#undef KAM_RHINO_OBJECT_KIND

// A surface object is a brep object in the host's class tree: CRhinoBrepObject::Cast takes it too.
class KAM_PLATFORM_API CRhinoSurfaceObject : public CRhinoBrepObject {
public:
    static CRhinoSurfaceObject* Cast(CRhinoObject* p) { return dynamic_cast<CRhinoSurfaceObject*>(p); }
    static const CRhinoSurfaceObject* Cast(const CRhinoObject* p) {
        return dynamic_cast<const CRhinoSurfaceObject*>(p);
    }
    const char* ClassName() const override { return "CRhinoSurfaceObject"; }
};

// A block instance: a transform of its definition's geometry. Its sub-objects are one object per
// part, owned by the instance, outside the document's table.
class KAM_PLATFORM_API CRhinoInstanceObject : public CRhinoObject {
public:
    static CRhinoInstanceObject* Cast(CRhinoObject* p) { return dynamic_cast<CRhinoInstanceObject*>(p); }
    static const CRhinoInstanceObject* Cast(const CRhinoObject* p) {
        return dynamic_cast<const CRhinoInstanceObject*>(p);
    }
    const char* ClassName() const override { return "CRhinoInstanceObject"; }

    int SubObjectCount() const { return static_cast<int>(m_parts.size()); }
    const CRhinoObject* SubObject(int i) const;  // null outside 0..count-1
    const ON_Xform& InstanceXform() const { return m_xform; }

private:
    friend class CRhinoDoc;
    ON_Xform m_xform;
    std::vector<std::unique_ptr<CRhinoObject>> m_parts;
};
