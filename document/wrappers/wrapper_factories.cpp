// The wrapper factories: which kind stands for which host object, reference, component or geometry.
#include "document/wrappers/wrapper_factories.h"

#include <memory>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {

bool IsSurfaceComponentType(unsigned int type) { return type == ON::surface_object || type == ON::meshface_object; }
bool IsBrepType(unsigned int type) { return type == ON::brep_object || type == ON::polysrf_filter; }

// A mutable pointer for the kinds that take geometry over; the factories hand them geometry they do
// not own only through constructors that keep it as a reference.
ON_Geometry* Mutable(const ON_Geometry* g) { return const_cast<ON_Geometry*>(g); }

KAM_Rhino_Object_ptr Hold(KAM_Rhino_Object* w) {
    KAM_Rhino_Object_ptr p;
    p.Attach(w);
    return p;
}

}  // namespace

// Geometry given with the host object is referred to (a block part's, a component of the host's
// brep): the wrapper never deletes it. NURBS forms made here are the wrapper's own.
KAM_Rhino_Object* GetGeometryFromObjectReference(CRhinoObject* host, const ON_Geometry* geometry, unsigned int type) {
    if (!host) return nullptr;
    const CRhinoObjRef r(host);
    auto refer = [geometry](KAM_Rhino_Object* w) {
        if (geometry != w->GetOwnGeometry()) w->ReferONGeometry(geometry);
        return w;
    };
    switch (type) {
        case ON::point_object:
            if (const ON_Point* p = ON_Point::Cast(geometry)) return new KAM_Rhino_Point_Object(host, *p);
            return r.Point() ? new KAM_Rhino_Point_Object(host) : nullptr;
        case ON::curve_object:
        case ON::edge_filter:
            if (ON_Curve::Cast(geometry)) return refer(new KAM_Rhino_Curve_Object(host));
            return r.Curve() ? new KAM_Rhino_Curve_Object(host) : nullptr;
        case ON::surface_object:
            if (ON_Surface::Cast(geometry)) {
                auto* w = new KAM_Rhino_Surface_Object(host);
                return host->ObjectType() == ON::extrusion_object ? w : refer(w);
            }
            return r.Surface() ? new KAM_Rhino_Surface_Object(host) : nullptr;
        case ON::brep_object:
        case ON::polysrf_filter:
            if (ON_Brep::Cast(geometry)) return refer(new KAM_Rhino_Brep_Object(host));
            return r.Brep() ? new KAM_Rhino_Brep_Object(host) : nullptr;
        case ON::mesh_object:
            if (ON_Mesh::Cast(geometry)) return refer(new KAM_Rhino_Mesh_Object(host));
            return r.Mesh() ? new KAM_Rhino_Mesh_Object(host) : nullptr;
        case ON::pointset_object:
        case ON::loop_object:
        case ON::polyedge_filter:
        case ON::meshvertex_object:
        case ON::meshedge_object:
        case ON::meshface_object: return nullptr;
        default: break;
    }
    if (const ON_Brep* b = r.Brep(); b && b->m_F.Count() > 1) return new KAM_Rhino_Brep_Object(host);
    if (r.Surface()) return new KAM_Rhino_Surface_Object(host);
    if (r.Mesh()) return new KAM_Rhino_Mesh_Object(host);
    if (r.Curve()) return new KAM_Rhino_Curve_Object(host);
    if (r.Point()) return new KAM_Rhino_Point_Object(host);
    const ON_Geometry* g = host->Geometry();
    if (const ON_Curve* c = ON_Curve::Cast(g)) {
        auto* nurbs = new ON_NurbsCurve;
        if (c->GetNurbForm(*nurbs, 0.0, nullptr) > 0) return new KAM_Rhino_Curve_Object(host, nurbs);
        delete nurbs;
    } else if (const ON_Surface* s = ON_Surface::Cast(g)) {
        auto* nurbs = new ON_NurbsSurface;
        if (s->GetNurbForm(*nurbs, 0.0) > 0) return new KAM_Rhino_Surface_Object(host, nurbs);
        delete nurbs;
    }
    return new KAM_Rhino_Object(host);
}

KAM_Rhino_Object_ptr CreateRhinoObjectWrapper(CRhinoObject* host, const CRhinoObjRef* reference,
                                              const ON_Geometry* geometry, unsigned int type,
                                              const ON_COMPONENT_INDEX* component, bool geometryIsFree) {
    if (host && host->ObjectType() == ON::extrusion_object) return CreateExtrusionWrapper(host, type, component);
    if (!component) return Hold(GetGeometryFromObjectReference(host, geometry, type));
    ON_Brep* madeForm = nullptr;
    const ON_Geometry* g = (!host || geometryIsFree)
                               ? GetComponentOfGeometry(geometry, type, *component, madeForm)
                               : GetComponentFromObjectReference(host, reference, type, *component);
    std::unique_ptr<ON_Brep> form(madeForm);
    KAM_Rhino_Object_ptr w;
    if (!host) {
        // Free geometry of the caller stays the caller's: the wrapper gets a copy, or the form made
        // here, and keeps the brep its component lives in.
        if (!g) return w;
        std::unique_ptr<ON_Geometry> owned;
        std::unique_ptr<ON_Geometry> source;
        if (form && g == form.get()) {
            owned.reset(form.release());
        } else if (form) {
            source.reset(form.release());
        } else if (g == geometry) {
            owned.reset(ON_Geometry::Cast(g->Duplicate()));
        } else if (const ON_Brep* b = ON_Brep::Cast(geometry)) {
            source.reset(b->Duplicate());
            ON_Brep* unused = nullptr;
            g = GetComponentOfGeometry(source.get(), type, *component, unused);
            delete unused;
        }
        ON_Geometry* given = owned ? owned.get() : Mutable(g);
        if (!given) return w;
        w = CreateRhinoObjectFromONGeometry(given);
        if (!w) return w;
        (void)owned.release();  // the wrapper took it over (a point wrapper deleted it)
        if (source) w->KeepComponentSource(source.release());
        w->SetComponentIndex(type, *component);
        return w;
    }
    if (!g && component->m_type != ON_COMPONENT_INDEX::invalid_type) return w;
    w = CreateRhinoObjectWrapper(host, reference, g, type, nullptr, false);
    if (!w) return w;
    if (form) w->KeepComponentSource(form.release());
    if (reference && host->Geometry() && host->Geometry()->IsKindOf("ON_InstanceRef")) w->SetObjectReference(reference);
    w->SetComponentIndex(type, *component);
    return w;
}

KAM_Rhino_Object_ptr CreateExtrusionWrapper(CRhinoObject* host, unsigned int type,
                                            const ON_COMPONENT_INDEX* component) {
    KAM_Rhino_Object_ptr w;
    const ON_Geometry* g = host ? host->Geometry() : nullptr;
    if (!g || !g->IsKindOf("ON_Extrusion")) return w;
    ON_Brep* form = g->BrepForm();
    if (!form) return w;
    if (!component || component->m_type == ON_COMPONENT_INDEX::invalid_type) {
        if (form->m_F.Count() == 1)
            w = Hold(new KAM_Rhino_Surface_Object(host, form, component));
        else
            w = Hold(new KAM_Rhino_Brep_Object(host, form, component));
        return w;
    }
    if (IsSurfaceComponentType(type))
        w = Hold(new KAM_Rhino_Surface_Object(host, form, component));
    else if (IsBrepType(type))
        w = Hold(new KAM_Rhino_Brep_Object(host, form, component));
    else if (type == ON::edge_filter)
        w = Hold(new KAM_Rhino_Curve_Object(host, form, component));
    else
        delete form;
    return w;
}

const ON_Geometry* GetComponentOfGeometry(const ON_Geometry* geometry, unsigned int type,
                                          const ON_COMPONENT_INDEX& component, ON_Brep*& madeForm) {
    madeForm = nullptr;
    if (!geometry) return nullptr;
    auto formOf = [&]() -> const ON_Brep* {
        if (const ON_Brep* b = ON_Brep::Cast(geometry)) return b;
        madeForm = geometry->BrepForm();
        return madeForm;
    };
    if (IsSurfaceComponentType(type)) {
        const ON_Brep* form = formOf();
        if (!form) return geometry;
        return form->Face(component);
    }
    if (IsBrepType(type)) return formOf();
    if (type == ON::edge_filter) {
        const ON_Brep* form = formOf();
        return form ? form->Edge(component) : nullptr;
    }
    return geometry;
}

const ON_Geometry* GetComponentFromObjectReference(const CRhinoObject* host, const CRhinoObjRef* reference,
                                                   unsigned int type, const ON_COMPONENT_INDEX& component) {
    if (!host && !reference) return nullptr;
    const CRhinoObjRef own(host);
    const CRhinoObjRef& r = reference ? *reference : own;
    // The host object keeps its brep form: components found in it live as long as the object.
    const ON_Brep* hostForm = host ? host->Brep() : nullptr;
    switch (type) {
        case ON::mesh_object: return r.Mesh();
        case ON::point_object: return r.Point();
        case ON::curve_object: return r.Curve();
        case ON::surface_object:
        case ON::meshface_object: {
            if (const ON_Surface* s = r.Surface()) return s;
            const ON_Brep* b = r.Brep() ? r.Brep() : hostForm;
            return b ? b->Face(component) : nullptr;
        }
        case ON::brep_object:
        case ON::polysrf_filter: return r.Brep() ? r.Brep() : hostForm;
        case ON::edge_filter: {
            if (const ON_BrepEdge* e = r.Edge()) return e;
            const ON_Brep* b = r.Brep() ? r.Brep() : hostForm;
            return b ? b->Edge(component) : nullptr;
        }
        default: return nullptr;
    }
}

KAM_Rhino_Object_ptr CreateRhinoObjectFromONGeometry(ON_Geometry* geometry) {
    if (!geometry) return KAM_Rhino_Object_ptr();
    if (ON_Brep::Cast(geometry)) return Hold(new KAM_Rhino_Brep_Object(geometry));
    if (ON_Mesh::Cast(geometry)) return Hold(new KAM_Rhino_Mesh_Object(geometry));
    if (ON_Curve::Cast(geometry)) return Hold(new KAM_Rhino_Curve_Object(geometry));
    if (const ON_Point* p = ON_Point::Cast(geometry)) {
        KAM_Rhino_Object_ptr w = Hold(new KAM_Rhino_Point_Object(p->point));
        delete geometry;  // the wrapper made its own point
        return w;
    }
    if (ON_Surface::Cast(geometry)) return Hold(new KAM_Rhino_Surface_Object(geometry));
    return KAM_Rhino_Object_ptr();
}

namespace {

KAM_Rhino_Point_Object_ptr HoldPoint(KAM_Rhino_Point_Object* w) {
    KAM_Rhino_Point_Object_ptr p;
    p.Attach(w);
    return p;
}

}  // namespace

KAM_Rhino_Point_Object_ptr MakePointWrapper(const ON_3dPoint& location) {
    return HoldPoint(new KAM_Rhino_Point_Object(location));
}
KAM_Rhino_Point_Object_ptr MakePointWrapper(CRhinoObject* host, double t) {
    return HoldPoint(new KAM_Rhino_Point_Object(host, t));
}
KAM_Rhino_Point_Object_ptr MakePointWrapper(CRhinoObject* host, const ON_COMPONENT_INDEX& edge, double t) {
    return HoldPoint(new KAM_Rhino_Point_Object(host, edge, t));
}
KAM_Rhino_Point_Object_ptr MakePointWrapper(CRhinoObject* host, double u, double v) {
    return HoldPoint(new KAM_Rhino_Point_Object(host, u, v));
}
KAM_Rhino_Point_Object_ptr MakePointWrapperLike(CRhinoObject* host, const ON_Geometry* geometry,
                                                const KAM_Rhino_Point_Object& other) {
    return HoldPoint(new KAM_Rhino_Point_Object(host, geometry, &other));
}

KAM_Rhino_Curve_Object_ptr CreateEdgeWrapper(const KAM_Rhino_Object* owner, const ON_BrepEdge* edge,
                                             const ON_COMPONENT_INDEX& component) {
    KAM_Rhino_Curve_Object_ptr out;
    if (!owner) return out;
    if (owner->GetHostObject()) {
        out = CreateRhinoObjectWrapper(owner->GetHostObject(), nullptr, nullptr, ON::edge_filter, &component, false);
        return out;
    }
    if (!edge) return out;
    auto* w = new KAM_Rhino_Curve_Object();
    w->ReferONGeometry(edge);
    w->KeepOwner(owner);
    w->SetComponentIndex(ON::edge_filter, component);
    w->SetStoredSerialNumber(owner->GetSerialNumber());
    out.Attach(w);
    return out;
}

void GetFaceFeatures(const KAM_Rhino_Object& brepWrapper, KAM_FeatureList& list) {
    const ON_Brep* brep = KAM_Rhino_Brep_Object::GetONBrep(brepWrapper);
    if (!brep) return;
    for (int f = 0; f < brep->m_F.Count(); ++f) {
        const ON_COMPONENT_INDEX ci = brep->m_F[f].ComponentIndex();
        KAM_Rhino_Object_ptr w =
            CreateRhinoObjectWrapper(brepWrapper.GetHostObject(), nullptr, nullptr, ON::surface_object, &ci, false);
        if (w) list.Append(KAM_FeatureObj_ptr(w));
    }
}

namespace {

void AppendFeature(KAM_FeatureList& list, const KAM_Rhino_Object_ptr& w) {
    if (w && w->IsKindOf(KAM_FeatureObj::KindName())) list.Append(KAM_FeatureObj_ptr(w));
}

// The parts of an instance are the instance's own sub-objects: they live as long as the instance
// object, which the document keeps while undo can bring it back.
void ExpandParts(CRhinoObject* host, KAM_FeatureList& list) {
    const auto* instance = CRhinoInstanceObject::Cast(host);
    for (int i = 0; i < instance->SubObjectCount(); ++i) {
        auto* sub = const_cast<CRhinoObject*>(instance->SubObject(i));
        if (CRhinoInstanceObject::Cast(sub)) {
            ExpandInstanceObject(sub, list, nullptr);
            continue;
        }
        if (!sub || !sub->Geometry()) continue;
        const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::idef_part, i);
        AppendFeature(list, CreateRhinoObjectWrapper(host, nullptr, sub->Geometry(), CRhinoObjRef(sub).GeometryType(),
                                                     &ci, true));
    }
}

}  // namespace

void ExpandInstanceObject(CRhinoObject* host, KAM_FeatureList& list, const CRhinoObjRef* pick) {
    const auto* instance = CRhinoInstanceObject::Cast(host);
    if (!instance) return;
    if (pick && pick->GeometryComponentIndex().IsIDefComponentIndex()) {
        const ON_COMPONENT_INDEX ci = pick->GeometryComponentIndex();
        if (ci.m_index < 0 || ci.m_index >= instance->SubObjectCount()) return;
        auto* sub = const_cast<CRhinoObject*>(instance->SubObject(ci.m_index));
        if (CRhinoInstanceObject::Cast(sub)) {
            ExpandInstanceObject(sub, list, nullptr);
        } else if (sub && sub->Geometry()) {
            AppendFeature(list, CreateRhinoObjectWrapper(host, nullptr, sub->Geometry(),
                                                         CRhinoObjRef(sub).GeometryType(), &ci, true));
        }
        return;
    }
    ExpandParts(host, list);
}

KAM_Rhino_Object_ptr CreateInstancePartWrapper(CRhinoObject* host, unsigned int type,
                                               const ON_COMPONENT_INDEX& component) {
    const auto* instance = CRhinoInstanceObject::Cast(host);
    if (!component.IsIDefComponentIndex() || component.m_index < 0 || !instance) return KAM_Rhino_Object_ptr();
    if (component.m_index >= instance->SubObjectCount()) return KAM_Rhino_Object_ptr();
    const CRhinoObject* sub = instance->SubObject(component.m_index);
    if (!sub || !sub->Geometry() || CRhinoObjRef(sub).GeometryType() != type) return KAM_Rhino_Object_ptr();
    return CreateRhinoObjectWrapper(host, nullptr, sub->Geometry(), type, &component, true);
}

const ON_Geometry* GetInstancePartGeometry(const CRhinoObject* host, const ON_COMPONENT_INDEX& component) {
    const auto* instance = CRhinoInstanceObject::Cast(host);
    if (component.m_index < 0 || !instance) return nullptr;
    const CRhinoObject* sub = instance->SubObject(component.m_index);
    return sub ? sub->Geometry() : nullptr;
}

KAM_Rhino_Object_ptr CreateRhinoObjectWrapperOfMade(CRhinoObject* host, const CRhinoObjRef* reference,
                                                    ON_Geometry* made, unsigned int type,
                                                    const ON_COMPONENT_INDEX* component, bool geometryIsFree) {
    // Without a host object and a component the main factory makes nothing: free geometry is
    // wrapped as such.
    if (!host && !component) {
        KAM_Rhino_Object_ptr free = CreateRhinoObjectFromONGeometry(made);
        if (!free) delete made;
        return free;
    }
    KAM_Rhino_Object_ptr w = CreateRhinoObjectWrapper(host, reference, made, type, component, geometryIsFree);
    if (!made) return w;
    const ON_Geometry* own = w ? w->GetOwnGeometry() : nullptr;
    const bool ownIsMade = own == made;
    const bool ownIsPart =
        !ownIsMade && own && ON_Brep::Cast(made) && (ON_BrepFace::Cast(own) || ON_BrepEdge::Cast(own)) &&
        (ON_BrepFace::Cast(own) ? ON_BrepFace::Cast(own)->Brep() : ON_BrepEdge::Cast(own)->Brep()) == made;
    if ((ownIsMade && !w->OwnsGeometry()) || ownIsPart)
        w->KeepComponentSource(made);
    else if (!ownIsMade)
        delete made;
    return w;
}

bool RegisterWrapperClasses() {
    return KAM_Rhino_Surface_Object().EnsureRegistered() && KAM_Rhino_Mesh_Object().EnsureRegistered() &&
           KAM_Rhino_Point_Object().EnsureRegistered() && KAM_Rhino_Brep_Object().EnsureRegistered() &&
           KAM_Rhino_Curve_Object().EnsureRegistered();
}
