// CRhinoDoc: the object table and its edits (undo and redo are in rhino_doc_undo.cpp).
#include "platform/rhino/rhino_doc.h"

#include <cstdio>
#include <cstdlib>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc_records.h"
#include "platform/rhino/rhino_event_dispatch.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "platform/rhino/rhino_view.h"

namespace {
unsigned int NextDocumentSerial() {
    static unsigned int next = 1;   // documents are made on the UI thread only
    return next++;
}

// The object kind that holds a geometry; null for kinds the document cannot hold.
std::unique_ptr<CRhinoObject> MakeObjectFor(const ON_Geometry& geometry) {
    if (ON_Point::Cast(&geometry)) return std::make_unique<CRhinoPointObject>();
    if (ON_Curve::Cast(&geometry)) return std::make_unique<CRhinoCurveObject>();
    if (ON_Surface::Cast(&geometry)) return std::make_unique<CRhinoSurfaceObject>();
    if (ON_Mesh::Cast(&geometry)) return std::make_unique<CRhinoMeshObject>();
    return nullptr;
}

std::unique_ptr<ON_Geometry> CopyGeometry(const ON_Geometry& geometry) {
    return std::unique_ptr<ON_Geometry>(ON_Geometry::Cast(geometry.Duplicate()));
}
}  // namespace

CRhinoDoc::CRhinoDoc() : m_layer_table(*this), m_doc_serial(NextDocumentSerial()), m_properties(*this) {}

CRhinoDoc::~CRhinoDoc() {
    m_open_record.reset();
    m_undo.clear();
    m_redo.clear();
    m_objects.clear();
}

void CRhinoDoc::CheckThread(const char* what) const {
    if (RhinoApp().OnUiThread()) return;
    std::fprintf(stderr, "CRhinoDoc: %s from a thread other than the UI thread\n", what);
    std::abort();
}

bool CRhinoDoc::IsLive(const CRhinoObject* object) const {
    return object && object->m_doc == this && !object->m_deleted;
}

CRhinoObject* CRhinoDoc::ObjectSlot(int i) const {
    return i >= 0 && i < ObjectSlotCount() ? m_objects[static_cast<size_t>(i)].get() : nullptr;
}

bool CRhinoDoc::AdmitAttributes(const ON_3dmObjectAttributes* attributes, CRhinoObjectAttributes& admitted) const {
    CRhinoObjectAttributes a = attributes ? CRhinoObjectAttributes(*attributes) : CRhinoObjectAttributes();
    if (a.m_layer_index < 0 || a.m_layer_index >= m_layer_table.LayerCount()) return false;
    if (ON_UuidIsNil(a.m_uuid) && !ON_CreateUuid(a.m_uuid)) return false;
    // Ids are checked against every object held, so that undo never brings back a twin.
    for (const auto& held : m_objects)
        if (held->m_attributes.m_uuid == a.m_uuid) return false;
    admitted = a;
    return true;
}

CRhinoObject* CRhinoDoc::InsertNew(std::unique_ptr<CRhinoObject> object) {
    CRhinoObject* added = object.get();
    m_objects.push_back(std::move(object));
    UndoStep step;
    step.kind = UndoStep::Kind::add;
    step.object = added;
    Record(step);
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnAddObject(*this, *added); });
    return added;
}

template <class Kind>
Kind* CRhinoDoc::AddObject(std::unique_ptr<ON_Geometry> geometry, const ON_3dmObjectAttributes* attributes, bool reference) {
    CheckThread("adding an object");
    if (!geometry || !geometry->IsValid()) return nullptr;
    CRhinoObjectAttributes a;
    if (!AdmitAttributes(attributes, a)) return nullptr;
    auto object = std::make_unique<Kind>();
    object->m_doc = this;
    object->m_serial = m_next_serial++;
    object->m_attributes = a;
    object->m_geometry = std::move(geometry);
    object->m_reference = reference;
    return static_cast<Kind*>(InsertNew(std::move(object)));
}

CRhinoPointObject* CRhinoDoc::AddPointObject(const ON_3dPoint& point, const ON_3dmObjectAttributes* attributes,
                                             CRhinoHistory*, bool reference) {
    return AddObject<CRhinoPointObject>(std::make_unique<ON_Point>(point), attributes, reference);
}

CRhinoCurveObject* CRhinoDoc::AddCurveObject(const ON_Curve& curve, const ON_3dmObjectAttributes* attributes,
                                             CRhinoHistory*, bool reference) {
    return AddObject<CRhinoCurveObject>(CopyGeometry(curve), attributes, reference);
}

CRhinoSurfaceObject* CRhinoDoc::AddSurfaceObject(const ON_Surface& surface, const ON_3dmObjectAttributes* attributes,
                                                 CRhinoHistory*, bool reference) {
    return AddObject<CRhinoSurfaceObject>(CopyGeometry(surface), attributes, reference);
}

CRhinoMeshObject* CRhinoDoc::AddMeshObject(const ON_Mesh& mesh, const ON_3dmObjectAttributes* attributes,
                                           CRhinoHistory*, bool reference) {
    return AddObject<CRhinoMeshObject>(CopyGeometry(mesh), attributes, reference);
}

CRhinoInstanceObject* CRhinoDoc::AddInstanceObject(const ON_SimpleArray<const ON_Geometry*>& parts, const ON_Xform& xform,
                                                   const ON_3dmObjectAttributes* attributes) {
    CheckThread("adding an instance");
    if (parts.Count() == 0) return nullptr;
    std::vector<std::unique_ptr<CRhinoObject>> made;
    for (int i = 0; i < parts.Count(); ++i) {
        if (!parts[i] || !parts[i]->IsValid()) return nullptr;
        std::unique_ptr<CRhinoObject> part = MakeObjectFor(*parts[i]);
        std::unique_ptr<ON_Geometry> geometry = CopyGeometry(*parts[i]);
        if (!part || !geometry || !geometry->Transform(xform)) return nullptr;
        part->m_geometry = std::move(geometry);
        made.push_back(std::move(part));
    }
    CRhinoObjectAttributes a;
    if (!AdmitAttributes(attributes, a)) return nullptr;
    auto instance = std::make_unique<CRhinoInstanceObject>();
    instance->m_doc = this;
    instance->m_serial = m_next_serial++;
    instance->m_attributes = a;
    instance->m_xform = xform;
    for (auto& part : made) {
        part->m_doc = this;
        part->m_serial = m_next_serial++;
        part->m_attributes = a;
        (void)ON_CreateUuid(part->m_attributes.m_uuid);   // a part without its own id still works
        instance->m_parts.push_back(std::move(part));
    }
    return static_cast<CRhinoInstanceObject*>(InsertNew(std::move(instance)));
}

CRhinoObject* CRhinoDoc::Replace(const CRhinoObjRef& objref, std::unique_ptr<CRhinoObject> fresh) {
    CheckThread("replacing an object");
    CRhinoObject* old = const_cast<CRhinoObject*>(objref.Object());
    if (!IsLive(old) || !fresh || !fresh->m_geometry || !fresh->m_geometry->IsValid()) return nullptr;
    fresh->m_doc = this;
    fresh->m_serial = m_next_serial++;
    fresh->m_attributes = old->m_attributes;
    fresh->m_reference = old->m_reference;
    fresh->m_selected = old->m_selected;
    old->m_deleted = true;
    old->m_selected = 0;
    CRhinoObject* added = fresh.get();
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (m_objects[i].get() != old) continue;
        m_objects.insert(m_objects.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(fresh));
        break;
    }
    UndoStep step;
    step.kind = UndoStep::Kind::replace;
    step.object = old;
    step.other = added;
    Record(step);
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnReplaceObject(*this, *old, *added); });
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnDeleteObject(*this, *old); });
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnAddObject(*this, *added); });
    return added;
}

CRhinoObject* CRhinoDoc::ReplaceObject(const CRhinoObjRef& objref, const ON_3dPoint& point) {
    std::unique_ptr<CRhinoObject> fresh = std::make_unique<CRhinoPointObject>();
    fresh->m_geometry = std::make_unique<ON_Point>(point);
    return Replace(objref, std::move(fresh));
}

CRhinoObject* CRhinoDoc::ReplaceObject(const CRhinoObjRef& objref, const ON_Curve& curve) {
    std::unique_ptr<CRhinoObject> fresh = std::make_unique<CRhinoCurveObject>();
    fresh->m_geometry = CopyGeometry(curve);
    return Replace(objref, std::move(fresh));
}

CRhinoObject* CRhinoDoc::ReplaceObject(const CRhinoObjRef& objref, const ON_Surface& surface) {
    std::unique_ptr<CRhinoObject> fresh = std::make_unique<CRhinoSurfaceObject>();
    fresh->m_geometry = CopyGeometry(surface);
    return Replace(objref, std::move(fresh));
}

CRhinoObject* CRhinoDoc::ReplaceObject(const CRhinoObjRef& objref, const ON_Mesh& mesh) {
    std::unique_ptr<CRhinoObject> fresh = std::make_unique<CRhinoMeshObject>();
    fresh->m_geometry = CopyGeometry(mesh);
    return Replace(objref, std::move(fresh));
}

bool CRhinoDoc::DeleteObject(const CRhinoObjRef& objref, bool, bool ignore_modes) {
    CheckThread("deleting an object");
    CRhinoObject* object = const_cast<CRhinoObject*>(objref.Object());
    if (!IsLive(object) || (object->IsLocked() && !ignore_modes)) return false;
    object->m_deleted = true;
    object->m_selected = 0;
    UndoStep step;
    step.kind = UndoStep::Kind::remove;
    step.object = object;
    Record(step);
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnDeleteObject(*this, *object); });
    return true;
}

bool CRhinoDoc::SetAttributes(CRhinoObject& object, const CRhinoObjectAttributes& attributes) {
    if (attributes.m_uuid != object.m_attributes.m_uuid) return false;
    if (attributes.m_layer_index < 0 || attributes.m_layer_index >= m_layer_table.LayerCount()) return false;
    if (attributes == object.m_attributes) return true;
    const CRhinoObjectAttributes before = object.m_attributes;
    object.m_attributes = attributes;
    if (object.IsHidden()) object.m_selected = 0;
    UndoStep step;
    step.kind = UndoStep::Kind::attributes;
    step.object = &object;
    step.before = before;
    step.after = attributes;
    Record(step);
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnModifyObjectAttributes(*this, object, before); });
    return true;
}

bool CRhinoDoc::ModifyObjectAttributes(const CRhinoObjRef& objref, const ON_3dmObjectAttributes& attributes, bool) {
    CheckThread("modifying attributes");
    CRhinoObject* object = const_cast<CRhinoObject*>(objref.Object());
    return IsLive(object) && SetAttributes(*object, CRhinoObjectAttributes(attributes));
}

bool CRhinoDoc::HideObject(const CRhinoObjRef& objref, bool) {
    CheckThread("hiding an object");
    CRhinoObject* object = const_cast<CRhinoObject*>(objref.Object());
    if (!IsLive(object) || object->IsHidden()) return false;
    CRhinoObjectAttributes a = object->m_attributes;
    a.SetVisible(false);
    return SetAttributes(*object, a);
}

bool CRhinoDoc::ShowObject(const CRhinoObjRef& objref, bool) {
    CheckThread("showing an object");
    CRhinoObject* object = const_cast<CRhinoObject*>(objref.Object());
    if (!IsLive(object) || !object->IsHidden()) return false;
    CRhinoObjectAttributes a = object->m_attributes;
    a.SetVisible(true);
    if (a.Mode() == ON_3dmObjectAttributes::hidden_object) a.SetMode(ON_3dmObjectAttributes::normal_object);
    return SetAttributes(*object, a);
}

CRhinoObject* CRhinoDoc::LookupObject(const ON_UUID& id) const {
    for (const auto& object : m_objects)
        if (!object->m_deleted && object->m_attributes.m_uuid == id) return object.get();
    return nullptr;
}

int CRhinoDoc::UnselectAll(bool ignore_persistent) {
    CheckThread("deselecting");
    int count = 0;
    for (const auto& object : m_objects) {
        if (object->m_deleted || object->m_selected == 0) continue;
        if (ignore_persistent && object->m_selected == 2) continue;
        object->m_selected = 0;
        ++count;
    }
    if (count > 0) RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnDeselectAllObjects(*this, count); });
    return count;
}

void CRhinoDoc::Redraw() {
    CheckThread("drawing");
    ++m_redraw_count;
}

int CRhinoDoc::GetViewList(ON_SimpleArray<CRhinoView*>& views, bool standard_views, bool) const {
    if (!standard_views) return 0;
    const CRhinoApp& app = RhinoApp();
    for (int i = 0; i < app.ViewCount(); ++i) views.Append(app.View(i));
    return app.ViewCount();
}
