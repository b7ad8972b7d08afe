// Result commit: adding, replacing in place and deleting host objects for a command's results.
#include "document/wrappers/result_commit.h"

#include <memory>

#include "document/conversions/curve_conversions.h"
#include "document/conversions/face_conversions.h"
#include "document/conversions/surface_conversions.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/wrapper_factories.h"
#include "kernel/base/polyline3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/face.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

CRhinoDoc* ActiveDoc() { return RhinoApp().ActiveDoc(); }

void SelectObject(CRhinoObject* object) {
    if (object) (void)object->Select(true, true, true, false);
}

void Wrap(CRhinoObject* object, KAM_FeatureList& out) {
    KAM_Rhino_Object_ptr w = CreateRhinoObjectWrapper(object, nullptr, nullptr, 0, nullptr, false);
    if (w) out.Append(KAM_FeatureObj_ptr(w));
}

// Phase 1 of both replacements: every old result shown again; entries beyond the new count deleted
// and removed; the undo record begun once.
void ShowAndTrim(KAM_FeatureList& old, int newCount, const wchar_t* name, bool begin, CRhinoDoc& doc) {
    bool begun = false;
    for (int i = 0; i < old.GetCount();) {
        if (old[i]) old[i]->Show();
        if (i < newCount) {
            ++i;
            continue;
        }
        if (begin && !begun) {
            (void)doc.BeginUndoRecord(name);
            begun = true;
        }
        (void)DeleteRhinoObjectFromDocument(KAM_Rhino_Object_ptr(old[i]));
        old.RemoveAt(i);
    }
    if (begin && !begun) (void)doc.BeginUndoRecord(name);
}

}  // namespace

CRhinoObject* AddRhinoObjectToDocument(const KAM_Rhino_Object_ptr& wrapper, const ON_3dmObjectAttributes* attributes,
                                       bool select) {
    CRhinoDoc* doc = ActiveDoc();
    if (!wrapper || !doc) return nullptr;
    CRhinoObject* added = nullptr;
    if (const auto* point = KAM_KindCast<KAM_Rhino_Point_Object>(wrapper)) {
        added = doc->AddPointObject(point->GetLocation(), attributes);
    } else if (KAM_KindCast<KAM_Rhino_Curve_Object>(wrapper)) {
        const ON_Curve* c = wrapper->GetONCurve();
        if (c && c->IsValid()) added = doc->AddCurveObject(*c, attributes);
    } else if (const auto* mesh = KAM_KindCast<KAM_Rhino_Mesh_Object>(wrapper)) {
        const ON_Mesh* m = mesh->GetMesh() ? mesh->GetMesh() : ON_Mesh::Cast(mesh->GetONGeometry());
        if (m && m->IsValid()) added = doc->AddMeshObject(*m, attributes);
    } else if (KAM_KindCast<KAM_Rhino_Surface_Object>(wrapper)) {
        if (const ON_BrepFace* f = wrapper->GetONBrepFace()) {
            if (f->Brep()) added = doc->AddBrepObject(*f->Brep(), attributes);
        } else if (const ON_Surface* s = wrapper->GetONSurface(); s && s->IsValid()) {
            added = doc->AddSurfaceObject(*s, attributes);
        }
    } else if (KAM_KindCast<KAM_Rhino_Brep_Object>(wrapper)) {
        const ON_Brep* b = KAM_Rhino_Brep_Object::GetONBrep(*wrapper);
        if (b && b->IsValid()) added = doc->AddBrepObject(*b, attributes);
    }
    if (added && select) SelectObject(added);
    return added;
}

bool DeleteRhinoObjectFromDocument(const KAM_Rhino_Object_ptr& wrapper) {
    CRhinoDoc* doc = ActiveDoc();
    if (!wrapper || !doc || wrapper->IsComponent() || !wrapper->GetHostObject()) return false;
    return doc->DeleteObject(CRhinoObjRef(wrapper->GetHostObject()), true, true);
}

void AddResultFeaturesToDocument(const KAM_FeatureList& results, KAM_FeatureList& out,
                                 const KAM_Rhino_Object_ptr& reference, bool select, const wchar_t* undoName,
                                 bool begin, bool end) {
    CRhinoDoc* doc = ActiveDoc();
    if (!doc) return;
    std::unique_ptr<ON_3dmObjectAttributes> attributes;
    if (reference && reference->GetHostObject()) {
        attributes = std::make_unique<ON_3dmObjectAttributes>(reference->GetHostObject()->Attributes());
        attributes->RemoveFromAllGroups();
        attributes->SetVisible(true);
        // A new object needs an id of its own.
        attributes->m_uuid = ON_nil_uuid;
    }
    if (begin) (void)doc->BeginUndoRecord(undoName);
    for (const KAM_FeatureObj_ptr& r : results) {
        KAM_Rhino_Object_ptr w(r);
        if (CRhinoObject* added = AddRhinoObjectToDocument(w, attributes.get(), select)) Wrap(added, out);
    }
    if (end) (void)doc->EndUndoRecord();
}

void ReplaceResultFeaturesInDocument(KAM_FeatureList& old, const KAM_FeatureList& results, KAM_FeatureList& out,
                                     bool select, const wchar_t* undoName, bool begin, bool end) {
    CRhinoDoc* doc = ActiveDoc();
    if (!doc) return;
    ShowAndTrim(old, results.GetCount(), undoName, begin, *doc);
    for (int i = 0; i < results.GetCount(); ++i) {
        KAM_Rhino_Object_ptr fresh(results[i]);
        if (i >= old.GetCount()) {
            if (CRhinoObject* added = AddRhinoObjectToDocument(fresh, nullptr, select)) Wrap(added, out);
            continue;
        }
        KAM_Rhino_Object_ptr previous(old[i]);
        if (!previous || !fresh) continue;
        CRhinoObject* host = previous->GetHostObject();
        const CRhinoObjRef ref(host);
        const unsigned int type = host ? static_cast<unsigned int>(ref.GeometryType()) : 0u;
        const bool component = previous->IsComponent();
        CRhinoObject* made = nullptr;
        auto replaced = [&](CRhinoObject* object) {
            if (object) previous->SetHostObject(object);
            return object;
        };
        if (KAM_KindCast<KAM_Rhino_Curve_Object>(fresh)) {
            if (!component && type == ON::curve_object) {
                if (const ON_Curve* c = fresh->GetONCurve()) made = replaced(doc->ReplaceObject(ref, *c));
            } else {
                made = AddRhinoObjectToDocument(fresh, nullptr, select);
                if (!component) (void)DeleteRhinoObjectFromDocument(previous);
            }
        } else if (KAM_KindCast<KAM_Rhino_Surface_Object>(fresh)) {
            const bool mismatch = type != ON::surface_object && type != ON::brep_object;
            if (component || mismatch) {
                made = AddRhinoObjectToDocument(fresh, nullptr, select);
                if (!component && mismatch) (void)DeleteRhinoObjectFromDocument(previous);
            } else if (const ON_BrepFace* f = fresh->GetONBrepFace()) {
                if (f->Brep()) made = replaced(doc->ReplaceObject(ref, *f->Brep()));
            } else if (const ON_Surface* s = fresh->GetONSurface(); s && s->IsValid()) {
                made = replaced(doc->ReplaceObject(ref, *s));
            }
        } else if (const auto* mesh = KAM_KindCast<KAM_Rhino_Mesh_Object>(fresh)) {
            if (component || type != ON::mesh_object) {
                made = AddRhinoObjectToDocument(fresh, nullptr, select);
            } else if (mesh->GetMesh()) {
                made = replaced(doc->ReplaceObject(ref, *mesh->GetMesh()));
            }
        } else if (KAM_KindCast<KAM_Rhino_Brep_Object>(fresh)) {
            if (component || type != ON::brep_object) {
                made = AddRhinoObjectToDocument(fresh, nullptr, select);
            } else if (const ON_Brep* b = KAM_Rhino_Brep_Object::GetONBrep(*fresh)) {
                made = replaced(doc->ReplaceObject(ref, *b));
            }
        }
        if (made) {
            Wrap(made, out);
            if (select) SelectObject(made);
        }
    }
    if (end) (void)doc->EndUndoRecord();
}

namespace {

// The host geometry of new[i] under the replacement rules for an old object of feature kind k;
// null when no rule applies or its conversion fails. replaces is set when a rule applied.
std::unique_ptr<ON_Geometry> ReplacementGeometry(const KAM_Geometry_ptr& g, int k, const CRhinoObjRef& ref,
                                                 bool& ruleApplied) {
    ruleApplied = false;
    const ON_Brep* oldBrep = ref.Brep();
    const bool singleFace = oldBrep && oldBrep->m_F.Count() == 1;
    if (const auto* c = KAM_KindCast<KAM_NurbsCurve3d>(g);
        c && (k == KAM_FeatureObj::kFeatureCurve || k == KAM_FeatureObj::kFeaturePolylineCurve)) {
        ruleApplied = true;
        auto on = std::make_unique<ON_NurbsCurve>();
        if (c->IsValid() && ConvertNurbsCurve3dToONNurbsCurve(*c, *on)) return on;
        return nullptr;
    }
    if (const auto* s = KAM_KindCast<KAM_NurbsSurface>(g); s && k == KAM_FeatureObj::kFeatureSurface) {
        ruleApplied = true;
        auto on = std::make_unique<ON_NurbsSurface>();
        if (!s->IsValid() || !ConvertNurbsSurfaceToONNurbsSurface(*s, *on)) return nullptr;
        if (singleFace && oldBrep->m_F[0].m_bRev) {
            // A reversed face keeps its orientation: the brep stays, only its surface changes.
            return std::unique_ptr<ON_Geometry>(DuplicateBrepOnSurface(*oldBrep, on.release()));
        }
        return on;
    }
    if (const auto* f = KAM_KindCast<KAM_Face>(g);
        f && (k == KAM_FeatureObj::kFeaturePolysurface || (k == KAM_FeatureObj::kFeatureSurface && singleFace))) {
        ruleApplied = true;
        auto on = std::make_unique<ON_Brep>();
        if (ConvertFaceToONBrep(*f, *on)) return on;
        return nullptr;
    }
    if (const auto* p = KAM_KindCast<KAM_Polyline3d>(g); p && k == KAM_FeatureObj::kFeaturePolylineCurve) {
        ruleApplied = true;
        auto on = std::make_unique<ON_PolylineCurve>();
        if (ConvertPolyline3dToONPolylineCurve(*p, *on)) return on;
        return nullptr;
    }
    if (const auto* e = KAM_KindCast<KAM_Ellipse3d>(g); e && k == KAM_FeatureObj::kFeatureCurve) {
        ruleApplied = true;
        auto on = std::make_unique<ON_ArcCurve>();
        if (e->IsValid() && ConvertEllipse3dToONArcCurve(*e, *on)) return on;
        return nullptr;
    }
    return nullptr;
}

CRhinoObject* ReplaceWith(CRhinoDoc& doc, const CRhinoObjRef& ref, const ON_Geometry& g) {
    if (const ON_Brep* b = ON_Brep::Cast(&g)) return doc.ReplaceObject(ref, *b);
    if (const ON_Curve* c = ON_Curve::Cast(&g)) return doc.ReplaceObject(ref, *c);
    if (const ON_Surface* s = ON_Surface::Cast(&g)) return doc.ReplaceObject(ref, *s);
    if (const ON_Mesh* m = ON_Mesh::Cast(&g)) return doc.ReplaceObject(ref, *m);
    return nullptr;
}

// Adds a kernel geometry as a new host object; the new object or null.
CRhinoObject* AddGeometry(const KAM_Geometry_ptr& g, bool select) {
    KAM_Rhino_Object_ptr w = CreateRhinoObjectFromGeometry(g);
    if (!w) return nullptr;
    CRhinoObject* added = AddRhinoObjectToDocument(w, nullptr, select);
    if (added && select) SelectObject(added);
    return added;
}

}  // namespace

void ReplaceResultGeometriesInDocument(KAM_FeatureList& old, const KAM_GeometryList& results, KAM_FeatureList& out,
                                       bool select, const wchar_t* undoName, bool begin, bool end) {
    CRhinoDoc* doc = ActiveDoc();
    if (!doc) return;
    ShowAndTrim(old, results.GetCount(), undoName, begin, *doc);
    for (int i = 0; i < old.GetCount() && i < results.GetCount(); ++i) {
        KAM_Rhino_Object_ptr previous(old[i]);
        const KAM_Geometry_ptr& g = results[i];
        if (!g) continue;
        CRhinoObject* made = nullptr;
        if (previous && previous->GetHostObject() && !previous->IsComponent()) {
            const CRhinoObjRef ref(previous->GetHostObject());
            bool ruleApplied = false;
            std::unique_ptr<ON_Geometry> on = ReplacementGeometry(g, previous->GetFeatureKind(), ref, ruleApplied);
            if (on) made = ReplaceWith(*doc, ref, *on);
            if (made) previous->SetHostObject(made);
        }
        if (made) {
            Wrap(made, out);
            if (select) SelectObject(made);
            continue;
        }
        // No rule covers this geometry for its old object, or the conversion or the replacement
        // failed: the result is added beside the old object rather than lost.
        if (CRhinoObject* added = AddGeometry(g, select)) Wrap(added, out);
    }
    for (int i = old.GetCount(); i < results.GetCount(); ++i) {
        if (!results[i]) continue;
        if (CRhinoObject* added = AddGeometry(results[i], select)) {
            Wrap(added, out);
            if (select) SelectObject(added);
        }
    }
    if (end) (void)doc->EndUndoRecord();
}
