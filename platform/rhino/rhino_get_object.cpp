// CRhinoGetObject: picks through the geometry, attribute and custom filters, preselection, Enter.
#include "platform/rhino/rhino_get_object.h"

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_pick.h"

namespace {

constexpr unsigned int kEverything = 0xFFFFFFFFu;

// Attribute filter bits.
enum : unsigned int {
    wire_curve = 0x1,
    edge_curve = 0x2,
    closed_curve = 0x4,
    open_curve = 0x8,
    seam_edge = 0x10,
    manifold_edge = 0x20,
    non_manifold_edge = 0x40,
    surface_boundary = 0x80,
    trimming_boundary = 0x100,
    closed_surface = 0x200,
    open_surface = 0x400,
    trimmed_surface = 0x800,
    untrimmed_surface = 0x1000,
    sub_surface = 0x2000,
    top_surface = 0x4000,
    manifold_polysrf = 0x8000,
    non_manifold_polysrf = 0x10000,
    closed_polysrf = 0x20000,
    open_polysrf = 0x40000,
    closed_mesh = 0x80000,
    open_mesh = 0x100000
};

bool Has(unsigned int bits, unsigned int b) { return (bits & b) != 0; }

// A pair of bits that ask for one of two kinds: the test applies only when the filter holds one of them.
bool Either(unsigned int bits, unsigned int yes, unsigned int no, bool is_yes) {
    if (!Has(bits, yes) && !Has(bits, no)) return true;
    return is_yes ? Has(bits, yes) : Has(bits, no);
}

bool ClosedSurface(const ON_Surface& s) { return s.IsClosed(0) && s.IsClosed(1); }

}  // namespace

const CRhinoObjRef& CRhinoGetObject::Object(int i) const {
    static const CRhinoObjRef empty;
    return i >= 0 && i < ObjectCount() ? m_objects[static_cast<size_t>(i)] : empty;
}

CRhinoCommand::result CRhinoGetObject::CommandResult() const {
    switch (Result()) {
        case object: return CRhinoCommand::success;
        case nothing: return CRhinoCommand::nothing;
        default: return CRhinoCommand::cancel;
    }
}

bool CRhinoGetObject::CustomGeometryFilter(const CRhinoObject*, const ON_Geometry*, ON_COMPONENT_INDEX) const {
    return true;
}

bool CRhinoGetObject::PassesGeometryFilter(const CRhinoObjRef& candidate) const {
    const unsigned int f = m_geometry_filter;
    if (f == 0 || f == kEverything) return true;
    const CRhinoObject* o = candidate.Object();
    if (!o) return false;
    switch (candidate.GeometryComponentIndex().m_type) {
        case ON_COMPONENT_INDEX::brep_edge: return Has(f, ON::edge_filter) || Has(f, ON::curve_object);
        case ON_COMPONENT_INDEX::brep_trim: return Has(f, ON::curve_object);
        case ON_COMPONENT_INDEX::brep_face: return Has(f, ON::surface_object);
        case ON_COMPONENT_INDEX::idef_part: return Has(f, candidate.GeometryType());
        default: break;
    }
    switch (o->ObjectType()) {
        case ON::brep_object: {
            const ON_Brep* b = o->Brep();
            return Has(f, ON::brep_object) || Has(f, ON::polysrf_filter) ||
                   (Has(f, ON::surface_object) && b && b->m_F.Count() == 1);
        }
        case ON::extrusion_object:
            return Has(f, ON::extrusion_object) || Has(f, ON::polysrf_filter) || Has(f, ON::brep_object) ||
                   (Has(f, ON::surface_object) && o->Brep() && o->Brep()->m_F.Count() == 1);
        default: return Has(f, o->ObjectType());
    }
}

bool CRhinoGetObject::PassesAttributeFilter(const CRhinoObjRef& candidate) const {
    const unsigned int b = m_attribute_filter;
    if (b == 0 || b == kEverything) return true;
    const CRhinoObject* o = candidate.Object();
    if (!o) return false;
    const ON_COMPONENT_INDEX ci = candidate.GeometryComponentIndex();
    const ON_Brep* brep = o->Brep();
    switch (ci.m_type) {
        case ON_COMPONENT_INDEX::brep_edge: {
            if (Has(b, wire_curve) && !Has(b, edge_curve)) return false;
            const ON_Curve* c = candidate.Curve();
            return Either(b, closed_curve, open_curve, c && c->IsClosed());
        }
        case ON_COMPONENT_INDEX::brep_face:
            if (!Has(b, sub_surface) && !Has(b, top_surface)) return true;
            if (!brep) return !(Has(b, sub_surface) && !Has(b, top_surface));
            return brep->m_F.Count() >= 2 ? Has(b, sub_surface) : Has(b, top_surface);
        case ON_COMPONENT_INDEX::brep_trim: {
            if (!Has(b, seam_edge | manifold_edge | non_manifold_edge | surface_boundary | trimming_boundary))
                return true;
            const ON_BrepTrim* trim =
                brep && ci.m_index >= 0 && ci.m_index < brep->m_T.Count() ? &brep->m_T[ci.m_index] : nullptr;
            if (!trim) return false;
            if (trim->m_type == ON_BrepTrim::boundary) return Has(b, surface_boundary | trimming_boundary);
            if (trim->m_type == ON_BrepTrim::mated) return Has(b, seam_edge | manifold_edge | non_manifold_edge);
            return false;
        }
        default: break;
    }
    const ON_Geometry* g = o->Geometry();
    if (const ON_Curve* c = ON_Curve::Cast(g)) {
        if (!Either(b, closed_curve, open_curve, c->IsClosed())) return false;
        return true;  // a curve object is a wire, never an edge
    }
    if (const ON_Mesh* m = ON_Mesh::Cast(g)) return Either(b, closed_mesh, open_mesh, m->IsClosed());
    if (const ON_Surface* s = ON_Surface::Cast(g); s && o->ObjectType() != ON::extrusion_object) {
        if (!Either(b, closed_surface, open_surface, ClosedSurface(*s))) return false;
        if (Has(b, trimmed_surface) && !Has(b, untrimmed_surface)) return false;  // a plain surface is untrimmed
        return !Has(b, sub_surface);
    }
    if (brep) {
        if (Has(b, trimmed_surface) || Has(b, untrimmed_surface)) {
            if (brep->IsSurface() ? !Has(b, untrimmed_surface) : (brep->m_F.Count() != 1 || !Has(b, trimmed_surface)))
                return false;
        }
        if (!Either(b, manifold_polysrf, non_manifold_polysrf, brep->IsManifold())) return false;
        return Either(b, closed_polysrf, open_polysrf, brep->IsSolid());
    }
    return true;
}

bool CRhinoGetObject::Accepts(const CRhinoObjRef& candidate, std::wstring& refusal) const {
    const CRhinoObject* o = candidate.Object();
    if (!o || o->IsDeleted()) return refusal = L"That object is not in the document.", false;
    if (!o->IsVisible()) return refusal = L"That object is hidden.", false;
    if (!PassesGeometryFilter(candidate)) return refusal = L"That object is not the kind of object asked for.", false;
    if (!PassesAttributeFilter(candidate))
        return refusal = L"That object does not have the properties asked for.", false;
    // A part of a block instance reaches the custom filter as the definition geometry it is.
    const ON_COMPONENT_INDEX ci = candidate.GeometryComponentIndex();
    const CRhinoInstanceObject* instance = CRhinoInstanceObject::Cast(o);
    const CRhinoObject* filtered = instance && ci.IsIDefComponentIndex() ? instance->SubObject(ci.m_index) : o;
    if (!filtered || !CustomGeometryFilter(filtered, candidate.Geometry(), ci))
        return refusal = L"That object cannot be picked here.", false;
    return true;
}

void CRhinoGetObject::PostSelect() {
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    if (m_deselect_all) (void)doc->UnselectAll();
    if (m_highlight)
        for (const CRhinoObjRef& ref : m_objects)
            if (ref.Object()) (void)const_cast<CRhinoObject*>(ref.Object())->Select(true);
}

CRhinoGet::result CRhinoGetObject::GetObjects(int minimum_number, int maximum_number) {
    m_minimum = minimum_number < 1 ? 1 : minimum_number;
    m_maximum = maximum_number;
    if (m_clear_on_entry) m_objects.clear();
    if (m_preselect) {
        // Objects already selected answer the get at once, without reading anything.
        std::vector<CRhinoObjRef> chosen = m_objects;
        bool unacceptable = false;
        if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) {
            CRhinoObjectIterator it(*doc, CRhinoObjectIterator::undeleted_objects);
            for (CRhinoObject* o = it.First(); o; o = it.Next()) {
                if (!o->IsSelected()) continue;
                const CRhinoObjRef ref(o);
                std::wstring why;
                if (Accepts(ref, why))
                    chosen.push_back(ref);
                else
                    unacceptable = true;
            }
        }
        const int count = static_cast<int>(chosen.size());
        if (count > static_cast<int>(m_objects.size()) && count >= m_minimum &&
            (m_ignore_unacceptable || !unacceptable)) {
            if (m_maximum > 0 && count > m_maximum) chosen.resize(static_cast<size_t>(m_maximum));
            m_objects = chosen;
            m_view = nullptr;
            m_point2d = ON_2dPoint(0.0, 0.0);
            return SetResult(object);
        }
    }
    return Run();
}

bool CRhinoGetObject::Interpret(const std::vector<std::wstring>& tokens, result& r, std::wstring& refusal) {
    if (tokens.size() == 1 && ON_wString(L"enter").CompareNoCase(tokens[0].c_str()) == 0) {
        if (m_objects.empty()) {
            r = nothing;
            return true;
        }
        if (!Enough()) {
            refusal = L"Pick " + std::to_wstring(m_minimum - ObjectCount()) + L" more.";
            return false;
        }
        PostSelect();
        r = object;
        return true;
    }
    if (tokens.size() == 1 && MatchOption(tokens[0])) {
        r = option;
        return true;
    }
    refusal = L"Pick an object.";
    return false;
}

bool CRhinoGetObject::InterpretPick(const CRhinoScriptAnswer& pick, result& r, std::wstring& refusal) {
    CRhinoView* view = RhinoApp().ActiveView();
    const CRhinoObjRef ref = RhinoPickReference(pick, view, nullptr);
    if (!Accepts(ref, refusal)) return false;
    for (const CRhinoObjRef& held : m_objects) {
        if (held.Object() == ref.Object() && held.GeometryComponentIndex() == ref.GeometryComponentIndex()) {
            refusal = L"That object is picked already.";
            return false;
        }
    }
    if (!m_already_selected && ref.Object()->IsSelected()) {
        refusal = L"That object is selected already.";
        return false;
    }
    m_objects.push_back(ref);
    m_view = view;
    if (!ref.SelectionScreenPoint(m_point2d)) m_point2d = ON_2dPoint(0.0, 0.0);
    if (!Full()) {
        refusal.clear();  // taken: the get stays open for more, with nothing to complain of
        return false;
    }
    PostSelect();
    r = object;
    return true;
}
