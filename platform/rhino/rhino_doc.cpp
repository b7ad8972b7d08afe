// CRhinoDoc: the object table and its edits (undo and redo are in rhino_doc_undo.cpp).
#include "platform/rhino/rhino_doc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <unordered_map>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/windows/win_paths.h"
#include "platform/rhino/rhino_doc_records.h"
#include "platform/rhino/rhino_event_dispatch.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "platform/rhino/rhino_geometry_kinds.h"
#include "platform/rhino/rhino_view.h"

namespace {
unsigned int NextDocumentSerial() {
    static unsigned int next = 1;  // documents are made on the UI thread only
    return next++;
}

// The documents that exist, by serial: wrappers on worker threads ask it whether theirs still does.
struct DocumentRegistry {
    std::mutex lock;
    std::unordered_map<unsigned int, CRhinoDoc*> documents;
};

DocumentRegistry& Documents() {
    static DocumentRegistry registry;
    return registry;
}

// The object kind that holds each geometry kind.
template <class Geometry>
struct ObjectKindOf;
template <>
struct ObjectKindOf<ON_Point> {
    using type = CRhinoPointObject;
};
template <>
struct ObjectKindOf<ON_Curve> {
    using type = CRhinoCurveObject;
};
template <>
struct ObjectKindOf<ON_Extrusion> {
    using type = CRhinoExtrusionObject;
};
template <>
struct ObjectKindOf<ON_Surface> {
    using type = CRhinoSurfaceObject;
};
template <>
struct ObjectKindOf<ON_Brep> {
    using type = CRhinoBrepObject;
};
template <>
struct ObjectKindOf<ON_Mesh> {
    using type = CRhinoMeshObject;
};
template <>
struct ObjectKindOf<ON_TextDot> {
    using type = CRhinoTextDot;
};

// The object kind that holds a geometry; null for kinds the document cannot hold.
std::unique_ptr<CRhinoObject> MakeObjectFor(const ON_Geometry& geometry) {
    return VisitDocumentGeometry(geometry, std::unique_ptr<CRhinoObject>(),
                                 [](const auto& g) -> std::unique_ptr<CRhinoObject> {
                                     return std::make_unique<typename ObjectKindOf<std::decay_t<decltype(g)>>::type>();
                                 });
}

std::unique_ptr<ON_Geometry> CopyGeometry(const ON_Geometry& geometry) {
    return std::unique_ptr<ON_Geometry>(ON_Geometry::Cast(geometry.Duplicate()));
}
}  // namespace

CRhinoDoc::CRhinoDoc() : m_layer_table(*this), m_doc_serial(NextDocumentSerial()), m_properties(*this) {
    DocumentRegistry& registry = Documents();
    const std::lock_guard<std::mutex> hold(registry.lock);
    registry.documents[m_doc_serial] = this;
}

CRhinoDoc::~CRhinoDoc() {
    {
        DocumentRegistry& registry = Documents();
        const std::lock_guard<std::mutex> hold(registry.lock);
        registry.documents.erase(m_doc_serial);
    }
    m_open_record.reset();
    m_undo.clear();
    m_redo.clear();
    m_by_serial.clear();
    m_by_id.clear();
    m_objects.clear();
}

size_t CRhinoDoc::UuidHash::operator()(const ON_UUID& id) const {
    // Ids may be typed by hand, so every byte counts: two 64-bit halves, mixed.
    uint64_t half[2];
    static_assert(sizeof(ON_UUID) == sizeof half, "a UUID is 16 bytes");
    std::memcpy(half, &id, sizeof half);
    uint64_t h = half[0] * 0x9E3779B97F4A7C15ull ^ (half[1] + 0x632BE59BD9B4E019ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<size_t>(h);
}

void CRhinoDoc::Hold(ObjectList::iterator position, std::unique_ptr<CRhinoObject> object) {
    CRhinoObject* held = object.get();
    const auto slot = m_objects.insert(position, std::move(object));
    m_by_serial[held->m_serial] = slot;
    IdHolders& holders = m_by_id[held->m_attributes.m_uuid];
    ++holders.held;
    if (!held->m_deleted) holders.live = held;
    m_slots_stale = true;
}

void CRhinoDoc::Release(CRhinoObject& object) {
    const auto found = m_by_serial.find(object.m_serial);
    if (found == m_by_serial.end()) return;
    const auto slot = found->second;
    const auto after = std::next(slot);
    m_purged_next[object.m_serial] = after == m_objects.end() ? 0u : (*after)->m_serial;
    m_by_serial.erase(found);
    const auto holders = m_by_id.find(object.m_attributes.m_uuid);
    if (holders != m_by_id.end()) {
        if (holders->second.live == &object) holders->second.live = nullptr;
        if (--holders->second.held <= 0) m_by_id.erase(holders);
    }
    m_objects.erase(slot);
    m_slots_stale = true;
}

void CRhinoDoc::SetDeleted(CRhinoObject& object, bool deleted) {
    object.m_deleted = deleted;
    if (deleted) {
        object.m_selected = 0;
        object.m_selected_components.clear();
    }
    IdHolders& holders = m_by_id[object.m_attributes.m_uuid];
    if (!deleted)
        holders.live = &object;
    else if (holders.live == &object)
        holders.live = nullptr;
}

CRhinoObject* CRhinoDoc::LiveHolder(const ON_UUID& id) const {
    const auto holders = m_by_id.find(id);
    return holders == m_by_id.end() ? nullptr : holders->second.live;
}

CRhinoDoc::ObjectList::const_iterator CRhinoDoc::WalkAfter(unsigned int serial) const {
    const auto found = m_by_serial.find(serial);
    if (found != m_by_serial.end()) return std::next(ObjectList::const_iterator(found->second));
    // A purged object: the slot that followed it then, unless that went too.
    for (;;) {
        const auto next = m_purged_next.find(serial);
        if (next == m_purged_next.end() || next->second == 0) return m_objects.end();
        serial = next->second;
        const auto held = m_by_serial.find(serial);
        if (held != m_by_serial.end()) return held->second;
    }
}

void CRhinoDoc::CheckThread(const char* what) const {
    if (RhinoApp().OnUiThread()) return;
    std::fprintf(stderr, "CRhinoDoc: %s from a thread other than the UI thread\n", what);
    std::abort();
}

void CRhinoDoc::MakeObjectCachesCurrent() {
    CheckThread("making object caches");
    for (const auto& held : m_objects) {
        if (held->m_deleted) continue;
        (void)held->Brep();
        ON_SimpleArray<const ON_Mesh*> meshes;
        (void)held->GetMeshes(1, meshes);
    }
}

bool CRhinoDoc::IsLive(const CRhinoObject* object) const {
    return object && object->m_doc == this && !object->m_deleted;
}

CRhinoObject* CRhinoDoc::ObjectSlot(int i) const {
    if (i < 0 || i >= ObjectSlotCount()) return nullptr;
    if (m_slots_stale || m_slots.size() != m_objects.size()) {
        m_slots.clear();
        m_slots.reserve(m_objects.size());
        for (const auto& held : m_objects) m_slots.push_back(held.get());
        m_slots_stale = false;
    }
    return m_slots[static_cast<size_t>(i)];
}

bool CRhinoDoc::AdmitAttributes(const ON_3dmObjectAttributes* attributes, CRhinoObjectAttributes& admitted) const {
    CRhinoObjectAttributes a = attributes ? CRhinoObjectAttributes(*attributes) : CRhinoObjectAttributes();
    if (a.m_layer_index < 0 || a.m_layer_index >= m_layer_table.LayerCount()) return false;
    if (ON_UuidIsNil(a.m_uuid) && !ON_CreateUuid(a.m_uuid)) return false;
    // Ids are checked against every object held, so that undo never brings back a twin.
    if (m_by_id.count(a.m_uuid) != 0) return false;
    admitted = a;
    return true;
}

CRhinoObject* CRhinoDoc::InsertNew(std::unique_ptr<CRhinoObject> object) {
    CRhinoObject* added = object.get();
    Hold(m_objects.end(), std::move(object));
    UndoStep step;
    step.kind = UndoStep::Kind::add;
    step.object = added;
    Record(step);
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnAddObject(*this, *added); });
    return added;
}

template <class Kind>
Kind* CRhinoDoc::AddObject(std::unique_ptr<ON_Geometry> geometry, const ON_3dmObjectAttributes* attributes,
                           bool reference) {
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
    if (ON_Extrusion::Cast(&surface)) return nullptr;  // an extrusion object's
    return AddObject<CRhinoSurfaceObject>(CopyGeometry(surface), attributes, reference);
}

CRhinoExtrusionObject* CRhinoDoc::AddExtrusionObject(const ON_Extrusion& extrusion,
                                                     const ON_3dmObjectAttributes* attributes, CRhinoHistory*,
                                                     bool reference) {
    return AddObject<CRhinoExtrusionObject>(CopyGeometry(extrusion), attributes, reference);
}

CRhinoBrepObject* CRhinoDoc::AddBrepObject(const ON_Brep& brep, const ON_3dmObjectAttributes* attributes,
                                           CRhinoHistory*, bool reference) {
    return AddObject<CRhinoBrepObject>(CopyGeometry(brep), attributes, reference);
}

CRhinoMeshObject* CRhinoDoc::AddMeshObject(const ON_Mesh& mesh, const ON_3dmObjectAttributes* attributes,
                                           CRhinoHistory*, bool reference) {
    return AddObject<CRhinoMeshObject>(CopyGeometry(mesh), attributes, reference);
}

CRhinoTextDot* CRhinoDoc::AddTextDot(const ON_TextDot& dot, const ON_3dmObjectAttributes* attributes, CRhinoHistory*,
                                     bool reference) {
    return AddObject<CRhinoTextDot>(CopyGeometry(dot), attributes, reference);
}

CRhinoInstanceObject* CRhinoDoc::AddInstanceObject(const ON_SimpleArray<const ON_Geometry*>& parts,
                                                   const ON_Xform& xform, const ON_3dmObjectAttributes* attributes,
                                                   bool placed) {
    CheckThread("adding an instance");
    if (parts.Count() == 0) return nullptr;
    std::vector<std::unique_ptr<CRhinoObject>> made;
    for (int i = 0; i < parts.Count(); ++i) {
        if (!parts[i] || !parts[i]->IsValid()) return nullptr;
        std::unique_ptr<CRhinoObject> part = MakeObjectFor(*parts[i]);
        std::unique_ptr<ON_Geometry> geometry = CopyGeometry(*parts[i]);
        if (!part || !geometry || (!placed && !geometry->Transform(xform))) return nullptr;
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
        part->m_idef_geometry = true;
        (void)ON_CreateUuid(part->m_attributes.m_uuid);  // a part without its own id still works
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
    SetDeleted(*old, true);
    CRhinoObject* added = fresh.get();
    Hold(std::next(m_by_serial.at(old->m_serial)), std::move(fresh));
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
    std::unique_ptr<CRhinoObject> fresh = MakeObjectFor(surface);  // a surface or an extrusion object
    fresh->m_geometry = CopyGeometry(surface);
    return Replace(objref, std::move(fresh));
}

CRhinoObject* CRhinoDoc::ReplaceObject(const CRhinoObjRef& objref, const ON_Brep& brep) {
    std::unique_ptr<CRhinoObject> fresh = std::make_unique<CRhinoBrepObject>();
    fresh->m_geometry = CopyGeometry(brep);
    return Replace(objref, std::move(fresh));
}

CRhinoObject* CRhinoDoc::ReplaceObject(const CRhinoObjRef& objref, const ON_Mesh& mesh) {
    std::unique_ptr<CRhinoObject> fresh = std::make_unique<CRhinoMeshObject>();
    fresh->m_geometry = CopyGeometry(mesh);
    return Replace(objref, std::move(fresh));
}

CRhinoObject* CRhinoDoc::ReplaceObject(const CRhinoObjRef& objref, const ON_TextDot& dot) {
    std::unique_ptr<CRhinoObject> fresh = std::make_unique<CRhinoTextDot>();
    fresh->m_geometry = CopyGeometry(dot);
    return Replace(objref, std::move(fresh));
}

bool CRhinoDoc::DeleteObject(const CRhinoObjRef& objref, bool, bool ignore_modes) {
    CheckThread("deleting an object");
    CRhinoObject* object = const_cast<CRhinoObject*>(objref.Object());
    if (!IsLive(object) || (object->IsLocked() && !ignore_modes)) return false;
    SetDeleted(*object, true);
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
    if (object.IsHidden()) {
        object.m_selected = 0;
        object.m_selected_components.clear();
    }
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

CRhinoObject* CRhinoDoc::LookupObject(const ON_UUID& id) const { return LiveHolder(id); }

CRhinoDoc* CRhinoDoc::FromRuntimeSerialNumber(unsigned int serial) {
    DocumentRegistry& registry = Documents();
    const std::lock_guard<std::mutex> hold(registry.lock);
    const auto found = registry.documents.find(serial);
    return found == registry.documents.end() ? nullptr : found->second;
}

CRhinoObject* CRhinoDoc::LookupObjectByRuntimeSerialNumber(unsigned int serial) const {
    const auto found = m_by_serial.find(serial);
    return found == m_by_serial.end() ? nullptr : found->second->get();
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
    RhinoDrawViews();
}

int CRhinoDoc::GetViewList(ON_SimpleArray<CRhinoView*>& views, bool standard_views, bool) const {
    if (!standard_views) return 0;
    const CRhinoApp& app = RhinoApp();
    for (int i = 0; i < app.ViewCount(); ++i) views.Append(app.View(i));
    return app.ViewCount();
}

ON_wString CRhinoDoc::GetTitle() const {
    if (m_file_name.empty()) return ON_wString();
    const std::wstring path = WinNativeToPath(m_file_name);
    const size_t slash = path.find_last_of(L"\\/");
    return ON_wString(path.substr(slash == std::wstring::npos ? 0 : slash + 1).c_str());
}
