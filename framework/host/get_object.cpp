#include "framework/host/get_object.h"

#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_obj_ref.h"
#include "platform/rhino/rhino_object.h"

namespace {

constexpr unsigned int kCurveType = 0x4;
constexpr unsigned int kSurfaceType = 0x8;
constexpr unsigned int kBrepType = 0x10;
constexpr unsigned int kMeshType = 0x20;
constexpr unsigned int kInstanceReference = 0x1000;
constexpr unsigned int kExtrusionType = 0x40000000;

bool Has(unsigned int bits, unsigned int b) { return (bits & b) != 0; }

// Closed curves need 0x4, open ones 0x8, when the bits ask about either.
bool ClosedOpenCurve(unsigned int b, const ON_Curve* curve) {
    if (!Has(b, 0x4) && !Has(b, 0x8)) return true;
    const bool closed = curve && curve->IsClosed();
    return closed ? Has(b, 0x4) : Has(b, 0x8);
}

// Whether a part of the block passes the getter's geometry filter: a whole block is taken for its parts.
bool HoldsAPartAskedFor(const CRhinoGetObject& get, const CRhinoInstanceObject& instance) {
    for (int i = 0; i < instance.SubObjectCount(); ++i)
        if (const CRhinoObject* part = instance.SubObject(i); part && get.PassesGeometryFilter(CRhinoObjRef(part)))
            return true;
    return false;
}

}  // namespace

bool KAM_GetObject::IsGeometryFilterCode(int code) {
    static constexpr int kCodes[] = {-1,       0x1,      0x2,       0x4,       0x8,       0x20,      0x100,
                                     0x200,    0x1000,   0x4000,    0x10000,   0x20000,   0x80000,   0x200000,
                                     0x400000, 0x800000, 0x1000000, 0x2000000, 0x4000000, 0x8000000, 0x10000000};
    for (int c : kCodes)
        if (c == code) return true;
    return false;
}

bool KAM_GetObject::IsAttributeFilterCode(int code) {
    static constexpr int kCodes[] = {-1,       0x1,      0x2,      0x4,      0x8,       0x10,      0x20,     0x40,
                                     0x70,     0x80,     0x100,    0x180,    0x200,     0x400,     0x800,    0x1000,
                                     0x2000,   0x4000,   0x8000,   0x10000,  0x20000,   0x40000,   0x80000,  0x100000,
                                     0x200000, 0x400000, 0x600000, 0x800000, 0x1000000, 0x1800000, 0x2000000};
    for (int c : kCodes)
        if (c == code) return true;
    return false;
}

unsigned int KAM_GetObject::GeometryFilterOf(const KAM_SelectionInfo& info) {
    unsigned int filter = 0;
    for (int i = 0; i < info.m_geometryFilter.GetCount(); ++i)
        if (IsGeometryFilterCode(info.m_geometryFilter[i]))
            filter |= static_cast<unsigned int>(info.m_geometryFilter[i]);
    if (info.m_allowBlockGeometry) filter |= kInstanceReference;
    return filter;
}

unsigned int KAM_GetObject::AttributeBitsOf(const KAM_SelectionInfo& info) {
    unsigned int bits = 0;
    for (int i = 0; i < info.m_attributeFilter.GetCount(); ++i)
        if (IsAttributeFilterCode(info.m_attributeFilter[i]))
            bits |= static_cast<unsigned int>(info.m_attributeFilter[i]);
    return bits;
}

KAM_GetObject::KAM_GetObject(const KAM_SelectionInfo& info)
    : m_allowBlockGeometry(info.m_allowBlockGeometry),
      m_acceptPolysurfaces(info.m_acceptPolysurfaces),
      m_acceptExtrusions(info.m_acceptExtrusions),
      m_singleFaceOnly(info.m_singleFaceOnly),
      m_nurbsOnly(info.m_nurbsOnly),
      m_attributeBits(AttributeBitsOf(info)) {}

bool KAM_GetObject::CustomGeometryFilter(const CRhinoObject* candidate, const ON_Geometry* geometry,
                                         ON_COMPONENT_INDEX component) const {
    if (!candidate) return true;
    const unsigned int type = static_cast<unsigned int>(candidate->ObjectType());
    if (type == kExtrusionType && !m_acceptExtrusions) return false;
    if (candidate->IsInstanceDefinitionGeometry() && !m_allowBlockGeometry) return false;
    // A block part comes as its own object with its index in the block: the rest tests it whole.
    if (component.IsIDefComponentIndex() && !CRhinoInstanceObject::Cast(candidate)) component = ON_COMPONENT_INDEX();
    // A whole block with no part of a kind asked for is refused here, with the getter's line, rather
    // than taken and dropped in silence when its parts are read.
    if (const CRhinoInstanceObject* instance = CRhinoInstanceObject::Cast(candidate);
        instance && !component.IsIDefComponentIndex() && !HoldsAPartAskedFor(*this, *instance))
        return false;

    for (const KAM_FeatureObj_ptr& taken : m_takenFeatures) {
        const KAM_Rhino_Object_ptr wrapper(taken);
        if (!wrapper || !wrapper->GetHostObject()) continue;
        if (wrapper->GetHostObject()->RuntimeSerialNumber() != candidate->RuntimeSerialNumber()) continue;
        const ON_COMPONENT_INDEX& held = wrapper->GetStoredComponentIndex();
        if (held.m_type == ON_COMPONENT_INDEX::invalid_type ||
            (held.m_type == component.m_type && held.m_index == component.m_index))
            return false;
    }

    const CRhinoObjRef reference(candidate, component);
    if (type == kBrepType) {
        const ON_Brep* brep = reference.Brep();
        if (m_singleFaceOnly && (!brep || brep->m_F.Count() != 1)) return false;
        if (!m_acceptPolysurfaces && (!brep || !brep->IsSurface())) return false;
    }

    if (m_nurbsOnly) {
        if (type == kCurveType) {
            if (!ON_NurbsCurve::Cast(geometry ? geometry : candidate->Geometry())) return false;
        } else if (type == kSurfaceType || type == kBrepType) {
            const ON_Surface* surface = reference.Surface();
            if (const ON_BrepFace* face = ON_BrepFace::Cast(surface)) surface = face->SurfaceOf();
            if (!ON_NurbsSurface::Cast(surface)) return false;
        } else {
            return false;
        }
    }
    return PassesAttributes(m_attributeBits, *candidate, geometry, component);
}

bool KAM_GetObject::PassesAttributes(unsigned int b, const CRhinoObject& object, const ON_Geometry* geometry,
                                     const ON_COMPONENT_INDEX& component) {
    if (b == 0 || b == 0xFFFFFFFFu) return true;
    const CRhinoObjRef reference(&object, component);
    const unsigned int type = static_cast<unsigned int>(object.ObjectType());
    switch (component.m_type) {
        case ON_COMPONENT_INDEX::invalid_type: break;
        case ON_COMPONENT_INDEX::brep_edge:
            if (Has(b, 0x1) && !Has(b, 0x2)) return false;
            return ClosedOpenCurve(b, reference.Edge());
        case ON_COMPONENT_INDEX::brep_face: {
            if (!Has(b, 0x2000) && !Has(b, 0x4000)) return true;
            const ON_BrepFace* face = ON_BrepFace::Cast(reference.Geometry());
            const ON_Brep* brep = face ? face->Brep() : nullptr;
            if (!brep) return !(Has(b, 0x2000) && !Has(b, 0x4000));
            return brep->m_F.Count() >= 2 ? Has(b, 0x2000) : Has(b, 0x4000);
        }
        case ON_COMPONENT_INDEX::brep_trim: {
            if (!Has(b, 0x1F0)) return true;
            const ON_BrepTrim* trim = ON_BrepTrim::Cast(reference.Geometry());
            if (!trim) return false;
            if (trim->m_type == ON_BrepTrim::boundary) return Has(b, 0x80) || Has(b, 0x100);
            if (trim->m_type == ON_BrepTrim::mated) return Has(b, 0x10) || Has(b, 0x20) || Has(b, 0x40);
            return false;
        }
        default: return true;
    }

    if (type == kCurveType) {
        const ON_Curve* curve = ON_Curve::Cast(geometry ? geometry : object.Geometry());
        if (!ClosedOpenCurve(b, curve)) return false;
        if (Has(b, 0x1) && !Has(b, 0x2) && ON_BrepEdge::Cast(curve)) return false;
        return true;
    }
    if (type == kSurfaceType) {
        const ON_Surface* surface = reference.Surface();
        if (Has(b, 0x200) || Has(b, 0x400)) {
            const bool closed = surface && surface->IsClosed(0) && surface->IsClosed(1);
            if (closed ? !Has(b, 0x200) : !Has(b, 0x400)) return false;
        }
        if (Has(b, 0x800) || Has(b, 0x1000)) {
            const ON_BrepFace* face = ON_BrepFace::Cast(surface);
            if (!face) {
                if (Has(b, 0x800) && !Has(b, 0x1000)) return false;
            } else if (face->Brep() && face->Brep()->IsSurface()) {
                if (!Has(b, 0x1000)) return false;
            } else if (!Has(b, 0x800)) {
                return false;
            }
        }
        return !Has(b, 0x2000);
    }
    if (type == kBrepType) {
        const ON_Brep* brep = reference.Brep();
        if (!brep) return false;
        if (Has(b, 0x800) || Has(b, 0x1000)) {
            if (brep->IsSurface() ? !Has(b, 0x1000) : (brep->m_F.Count() != 1 || !Has(b, 0x800))) return false;
        }
        if ((Has(b, 0x8000) || Has(b, 0x10000)) && (brep->IsManifold() ? !Has(b, 0x8000) : !Has(b, 0x10000)))
            return false;
        if ((Has(b, 0x20000) || Has(b, 0x40000)) && (brep->IsSolid() ? !Has(b, 0x20000) : !Has(b, 0x40000)))
            return false;
        return true;
    }
    if (type == kMeshType) {
        const ON_Mesh* mesh = reference.Mesh();
        if ((Has(b, 0x80000) || Has(b, 0x100000)) && (mesh && mesh->IsClosed() ? !Has(b, 0x80000) : !Has(b, 0x100000)))
            return false;
    }
    return true;
}
