// KAM_Rhino_Object: identity, visibility, selection, commit, binary form and re-targeting.
#include "document/wrappers/rhino_object.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "document/model/on_memory_archive.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/result_commit.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_point_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

std::atomic<unsigned int> g_temporarySerial{kFirstTemporarySerialNumber};

constexpr double kToleranceCap = 0.1;
constexpr double kToleranceWithoutDocument = 0.01;

bool IsBrepComponent(const ON_Geometry* g) {
    return g && (ON_BrepFace::Cast(g) || ON_BrepEdge::Cast(g) || ON_BrepTrim::Cast(g) || ON_BrepLoop::Cast(g) ||
                 ON_BrepVertex::Cast(g));
}

CRhinoDoc* ActiveDoc() { return RhinoApp().ActiveDoc(); }

}  // namespace

unsigned int NextTemporarySerialNumber() { return ++g_temporarySerial; }

void ResetTemporarySerialNumbers() { g_temporarySerial = kFirstTemporarySerialNumber; }

double ActiveDocumentEdgeTolerance() {
    double tolerance = kToleranceWithoutDocument;
    if (const CRhinoDoc* doc = ActiveDoc()) {
        const double t = doc->Properties().GetCurrentSettings().m_ModelAbsoluteTolerance;
        if (ON_IsValid(t) && t > 0.0) tolerance = std::min(t, kToleranceCap);
    }
    return 0.5 * tolerance;
}

KAM_Rhino_Object::KAM_Rhino_Object(CRhinoObject* host) {
    m_kindMask = kKindFeature;
    if (host) {
        m_host = host;
        m_objectType = host->ObjectType();
        m_attached = true;
        // The base has no geometry of its own to load: RefreshGeometry answers false here.
    }
}

KAM_Rhino_Object::~KAM_Rhino_Object() {
    SetOwnGeometry(nullptr, false);
    ClearHostReference();
}

void KAM_Rhino_Object::SetOwnGeometry(const ON_Geometry* geometry, bool owned, bool inHost) {
    if (m_ownGeometry && m_ownsGeometry && m_ownGeometry != geometry) delete m_ownGeometry;
    m_ownGeometry = geometry;
    m_ownsGeometry = geometry && owned && !m_referOnly && !IsBrepComponent(geometry);
    m_geometryHost = geometry && !m_ownsGeometry && inHost ? m_host.Get() : nullptr;
}

void KAM_Rhino_Object::AdoptOwnGeometry(const ON_Geometry* geometry) {
    const bool refer = m_referOnly;
    m_referOnly = false;
    SetOwnGeometry(geometry, true);
    m_referOnly = refer;
}

bool KAM_Rhino_Object::ReferONGeometry(const ON_Geometry* geometry) {
    m_referOnly = true;
    const bool ok = SetONGeometry(const_cast<ON_Geometry*>(geometry));
    m_referOnly = false;
    return ok;
}

bool KAM_Rhino_Object::GiveONGeometry(ON_Geometry* geometry) {
    m_givenConsumed = false;
    const bool ok = SetONGeometry(geometry);
    if (geometry && !m_givenConsumed && m_ownGeometry != geometry) delete geometry;
    m_givenConsumed = false;
    return ok;
}

void KAM_Rhino_Object::ConsumeGiven(ON_Geometry* geometry) {
    if (!geometry || m_referOnly) return;
    delete geometry;
    m_givenConsumed = true;
}

void KAM_Rhino_Object::KeepComponentSource(ON_Geometry* source) {
    if (source != m_componentSource.get()) m_componentSource.reset(source);
}

int KAM_Rhino_Object::Write(KAM_BinaryWriter& writer) const {
    const int body = KAM_DocElement::Write(writer);
    if (body <= 0) return kBodyFailed;
    const bool hasOwn = OwnGeometry() != nullptr;
    if (writer.WriteBool(hasOwn) < 0) return kBodyFailed;
    if (!hasOwn) return body + 1;
    KAM_ON_WriteArchive archive(&writer);
    const int record = WriteONObjectToStream(archive, *OwnGeometry());
    if (record <= 0) return kGeometryRecordFailed;
    const int64_t total = int64_t{body} + record + 1;
    return total <= INT_MAX ? static_cast<int>(total) : kGeometryRecordFailed;
}

int KAM_Rhino_Object::Read(KAM_BinaryReader& reader) {
    const int body = KAM_DocElement::Read(reader);
    if (body <= 0) return kBodyFailed;
    bool hasOwn = false;
    if (reader.ReadBool(hasOwn) < 0) return kGeometryUnreadable;
    if (!hasOwn) return body + 1;
    KAM_ON_ReadArchive archive(&reader);
    ON_Object* object = nullptr;
    const int record = ReadONObjectFromStream(archive, object);
    if (record <= 0) {
        delete object;
        return kGeometryUnreadable;
    }
    ON_Geometry* geometry = ON_Geometry::Cast(object);
    if (!geometry) {
        delete object;
        return kGeometryRecordFailed;
    }
    (void)GiveONGeometry(geometry);
    const int64_t total = int64_t{body} + record + 1;
    return total <= INT_MAX ? static_cast<int>(total) : kGeometryUnreadable;
}

bool KAM_Rhino_Object::GetRenderDataKind(int& kind, int& index) const {
    if (m_component.m_type == ON_COMPONENT_INDEX::brep_edge) {
        kind = kMaskEdge;
        index = m_component.m_index;
        return true;
    }
    if (m_component.m_type == ON_COMPONENT_INDEX::brep_face) {
        kind = kMaskSurface;
        index = m_component.m_index;
        return true;
    }
    kind = 0;
    index = -1;
    return false;
}

bool KAM_Rhino_Object::HasRenderDataKind() const {
    if (!IsComponent()) return false;
    int kind = 0, index = -1;
    return GetRenderDataKind(kind, index);
}

bool KAM_Rhino_Object::IsVisible(bool includeOwner) const {
    if (m_properties) {
        const bool visible = m_properties->m_visible;
        if (visible && m_owner && includeOwner) return m_owner->IsVisible(true);
        return visible;
    }
    if (m_serialNumber != 0) return true;
    if (!m_host || m_host->RuntimeSerialNumber() == 0) return false;
    return includeOwner ? m_host->IsVisible() : m_host->Attributes().IsVisible();
}

void KAM_Rhino_Object::GetSelfPointer(KAM_Serializable_ptr& out) {
    KAM_GeoFeatureObj_ptr snapshot = CreateGeoFeatureSnapshot();
    out = snapshot;
}

void KAM_Rhino_Object::EnsureProperties() {
    if (!m_properties) m_properties = KAM_DocElemProperties_ptr::Adopt(new KAM_DocGeoElemProperties);
}

bool KAM_Rhino_Object::CommitToHost() {
    bool result = false;
    switch (m_state) {
        case kStateCommitted:
        case kStateContentChanged: result = true; break;
        case kStateToDelete: {
            KAM_Rhino_Object_ptr self(this);
            result = DeleteRhinoObjectFromDocument(self);
            if (result) m_host = nullptr;
            break;
        }
        case kStateToAdd: {
            ON_3dmObjectAttributes attributes;
            attributes.Default();
            if (m_properties) {
                FillAttributesFromProperties(attributes);
                m_properties->m_modifiedFlags = 0;
            }
            KAM_Rhino_Object_ptr self(this);
            if (CRhinoObject* added = AddRhinoObjectToDocument(self, &attributes, false)) {
                SetHostObject(added);
                result = true;
            }
            break;
        }
        case kStateAttributesChanged: result = WriteAttributesToHost(); break;
        default: break;
    }
    if (ArePropertiesModified()) result = WriteAttributesToHost();
    m_state = kStateCommitted;
    return result;
}

void KAM_Rhino_Object::UpdateVisibility() {
    if (!m_properties) return;
    if (m_properties->m_visible)
        Show();
    else
        Hide();
}

bool KAM_Rhino_Object::CopyGeometryFrom(KAM_DocElement& other) {
    auto* source = KAM_KindCast<KAM_Rhino_Object>(&other);
    if (!source) return false;
    const ON_Geometry* g = source->GetONGeometry();
    if (!g) return false;
    ON_Geometry* copy = ON_Geometry::Cast(g->Duplicate());
    if (!copy) return false;
    return GiveONGeometry(copy);
}

bool KAM_Rhino_Object::AddMark(int flags, int key, const KAM_String& name, int group, int step) {
    const bool added = KAM_DocElement::AddMark(flags, key, name, group, step);
    if (added && m_host && flags == KAM_DocElementMark::kSelected && m_host->IsSelected() == 0) m_host->Select(true);
    return added;
}

namespace {

bool OnlyPersistentMarks(const KAM_ObjectArray<KAM_DocElementMark>& marks) {
    for (const KAM_DocElementMark& m : marks)
        if (!m.IsPersistent()) return false;
    return true;
}

}  // namespace

bool KAM_Rhino_Object::RemoveMarkByName(int key, const KAM_String& name, bool all) {
    const bool removed = KAM_DocElement::RemoveMarkByName(key, name, all);
    if (removed && m_host && OnlyPersistentMarks(m_marks) && m_host->IsSelected()) m_host->Select(false);
    return removed;
}

bool KAM_Rhino_Object::RemoveMark(int key, bool all) {
    const bool removed = KAM_DocElement::RemoveMark(key, all);
    if (removed && m_host && OnlyPersistentMarks(m_marks) && m_host->IsSelected()) m_host->Select(false);
    return removed;
}

void KAM_Rhino_Object::ClearMarks(bool all) {
    KAM_DocElement::ClearMarks(all);
    if (m_host && m_host->IsSelected()) m_host->Select(false);
}

void KAM_Rhino_Object::AssignNewId(const UUID& secondUuid) {
    (void)UuidCreate(&m_ids.m_uuid);  // a failed creation leaves the nil UUID, which stays usable
    m_ids.m_secondUuid = secondUuid;
}

bool KAM_Rhino_Object::SameIdentity(const KAM_Rhino_Object& o, bool compareGeometry) const {
    return GetSerialNumber() == o.GetSerialNumber() && m_objectType == o.m_objectType && m_component == o.m_component &&
           m_serialNumber == o.m_serialNumber && (!compareGeometry || m_ownGeometry == o.m_ownGeometry);
}

bool KAM_Rhino_Object::IsSameHostObject(const KAM_FeatureObj& other) const {
    const auto* o = KAM_KindCast<KAM_Rhino_Object>(&other);
    if (!o) return false;
    const unsigned int serial = GetSerialNumber();
    return serial != 0 && serial == o->GetSerialNumber() && m_objectType == o->m_objectType &&
           m_component == o->m_component;
}

bool KAM_Rhino_Object::IsSameObject(const KAM_FeatureObj& other) const {
    const auto* o = KAM_KindCast<KAM_Rhino_Object>(&other);
    if (!o) return false;
    if (GetSerialNumber() == 0) return m_ownGeometry == o->m_ownGeometry && m_serialNumber == o->m_serialNumber;
    return SameIdentity(*o, true);
}

void KAM_Rhino_Object::ResolveInstancePart() {
    unsigned int type = 0;
    ON_COMPONENT_INDEX component;
    GetComponentIndex(type, component);
    const ON_Geometry* g = nullptr;
    if (component.m_type == ON_COMPONENT_INDEX::idef_part) {
        if (component.IsIDefComponentIndex()) g = GetInstancePartGeometry(m_host, component);
    } else if (m_host) {
        g = GetComponentFromObjectReference(m_host, nullptr, m_objectType, component);
    }
    SetOwnGeometry(g, false);
}

void KAM_Rhino_Object::ReleaseOwnGeometry(bool deleteOwn) {
    if (deleteOwn && !m_host) SetOwnGeometry(nullptr, false);
    ClearHostReference();
}

unsigned int KAM_Rhino_Object::GetSerialNumber() const {
    return m_host ? m_host->RuntimeSerialNumber() : m_serialNumber;
}

bool KAM_Rhino_Object::IsInstancePart() const {
    return m_component.m_type == ON_COMPONENT_INDEX::idef_part && m_component.m_index >= 0;
}

bool KAM_Rhino_Object::UpdateReferenceFrom(const KAM_FeatureObj& other) {
    KAM_FeatureObj_ptr out;
    const KAM_FeatureObj_ptr o(const_cast<KAM_FeatureObj*>(&other));
    if (!UpdateReferenceFrom(o, out, false)) return false;
    return out.IsEmpty();
}

bool KAM_Rhino_Object::UpdateReferenceFrom(const KAM_FeatureObj_ptr& other, KAM_FeatureObj_ptr& out, bool sameSerial) {
    out.Reset();
    const auto* o = KAM_KindCast<KAM_Rhino_Object>(other);
    if (!o) return true;
    unsigned int type = 0;
    ON_COMPONENT_INDEX component;
    o->GetComponentIndex(type, component);
    KAM_Rhino_Object_ptr made;
    bool result = true;
    const bool instance = (m_host && CRhinoInstanceObject::Cast(m_host)) || m_objectType == ON::instance_reference;
    if (instance) {
        if (m_component.m_index < 0 || m_component.m_index == component.m_index) {
            made = CreateInstancePartWrapper(m_host, type, component);
            result = !made.IsEmpty();
        } else {
            return false;
        }
    } else if (type != 0 && o->m_component.m_type != ON_COMPONENT_INDEX::invalid_type &&
               (type != m_objectType || component != m_component)) {
        if (const auto* point = KAM_KindCast<KAM_Rhino_Point_Object>(other)) {
            KAM_Rhino_Point_Object_ptr p = MakePointWrapperLike(m_host, ON_Point::Cast(OwnGeometry()), *point);
            made = p;
        } else {
            if (type == ON::edge_filter) {
                if (const auto* edge = KAM_KindCast<KAM_Rhino_Curve_Object>(other)) {
                    const int index = edge->EdgeIndexOfSide(m_host, OwnGeometry(), sameSerial);
                    if (index >= 0) component.m_index = index;
                }
            }
            made = CreateRhinoObjectWrapper(m_host, GetObjectReference(), OwnGeometry(), type, &component, sameSerial);
        }
        if (made && !m_host) {
            made->SetStoredSerialNumber(m_serialNumber);
            made->SetComponentIndex(type, component);
        }
    }
    out = made;
    return result;
}

int KAM_Rhino_Object::GetFeatureKind() const {
    switch (m_objectType) {
        case ON::point_object: return kFeaturePoint;
        case ON::curve_object: return ON_PolylineCurve::Cast(OwnGeometry()) ? kFeaturePolylineCurve : kFeatureCurve;
        case ON::surface_object: return kFeatureSurface;
        case ON::brep_object:
        case ON::polysrf_filter: return kFeaturePolysurface;
        case ON::mesh_object: return kFeatureMesh;
        case ON::edge_filter: return kFeatureEdge;
        default: return kFeatureNone;
    }
}

KAM_Geometry3d_ptr KAM_Rhino_Object::GetKernelGeometry() const {
    KAM_Geometry3d_ptr g(GetRhinoObjectKernelGeometry(*this));
    return g;
}

void KAM_Rhino_Object::Hide() {
    CRhinoDoc* doc = ActiveDoc();
    if (doc && m_host && m_host->RuntimeSerialNumber() != 0 && m_host->IsVisible())
        (void)doc->HideObject(CRhinoObjRef(m_host), false);
}

void KAM_Rhino_Object::Show() {
    CRhinoDoc* doc = ActiveDoc();
    if (doc && m_host && m_host->RuntimeSerialNumber() != 0 && !m_host->IsVisible())
        (void)doc->ShowObject(CRhinoObjRef(m_host), false);
}

bool KAM_Rhino_Object::Select(bool select) {
    if (!m_host || m_host->RuntimeSerialNumber() == 0) return false;
    if (IsComponent()) {
        unsigned int type = 0;
        ON_COMPONENT_INDEX component;
        GetComponentIndex(type, component);
        return m_host->SelectSubObject(component, select, true) != 0;
    }
    return m_host->Select(select, true, true, false) == 2;
}

bool KAM_Rhino_Object::AddSubIndex(int index) {
    for (int v : m_subIndices)
        if (v == index) return false;
    m_subIndices.Append(index);
    return true;
}

bool KAM_Rhino_Object::RemoveSubIndex(int index) {
    for (int i = 0; i < m_subIndices.GetCount(); ++i) {
        if (m_subIndices[i] != index) continue;
        m_subIndices.Remove(i);
        return true;
    }
    return false;
}

bool KAM_Rhino_Object::GetBoundingBox(KAM_BoundingBox& box) const {
    ON_BoundingBox b;
    GetHostBoundingBox(b);
    if (!b.IsValid()) return false;
    box = KAM_BoundingBox(KAM_Point3d(b.m_min.x, b.m_min.y, b.m_min.z), KAM_Point3d(b.m_max.x, b.m_max.y, b.m_max.z));
    return true;
}

bool KAM_Rhino_Object::SetHostObject(CRhinoObject* host) {
    m_objectType = 0;
    if (!host) return false;
    m_host = host;
    m_objectType = host->ObjectType();
    m_attached = true;
    return RefreshGeometry();
}

const ON_Geometry* KAM_Rhino_Object::GetONGeometry() const {
    if (const ON_Geometry* own = OwnGeometry()) return own;
    return m_host ? m_host->Geometry() : nullptr;
}

bool KAM_Rhino_Object::SetONGeometry(ON_Geometry* geometry) {
    if (!geometry) return RefreshGeometry();
    SetOwnGeometry(geometry, true);
    m_attached = false;
    return true;
}

void KAM_Rhino_Object::GetHostBoundingBox(ON_BoundingBox& box) const {
    if (m_host) box = m_host->BoundingBox();
}

void KAM_Rhino_Object::GetComponentIndex(unsigned int& type, ON_COMPONENT_INDEX& component) const {
    type = m_objectType;
    component = m_component;
}

void KAM_Rhino_Object::SetComponentIndex(unsigned int type, const ON_COMPONENT_INDEX& component) {
    m_objectType = type;
    m_component = component;
}

bool KAM_Rhino_Object::WriteAttributesToHost() {
    CRhinoDoc* doc = ActiveDoc();
    if (!m_host || !m_properties || !doc) return false;
    ON_3dmObjectAttributes attributes = m_host->Attributes();
    FillAttributesFromProperties(attributes);
    m_properties->m_modifiedFlags = 0;
    return doc->ModifyObjectAttributes(CRhinoObjRef(m_host), attributes, true);
}

void KAM_Rhino_Object::GetGeometryBytes(int& count, unsigned char*& bytes) const {
    (void)count;
    (void)bytes;
}

bool KAM_Rhino_Object::BuildRenderData(KAM_ObjectRenderData_ptr& holder) {
    holder.Reset();
    return false;
}

void KAM_Rhino_Object::ClearHostReference() {
    m_host = nullptr;
    ForgetOwnGeometry();
    m_objRef.reset();
    m_objRefHost = nullptr;
    m_subIndices.SetCount(0);
}

bool KAM_Rhino_Object::WriteHostReference(ON_BinaryArchive& archive) const {
    if (!m_host) return true;
    unsigned int type = 0;
    ON_COMPONENT_INDEX component;
    GetComponentIndex(type, component);
    return archive.WriteUuid(m_host->ModelObjectId()) && archive.WriteInt(static_cast<int>(type)) &&
           archive.WriteComponentIndex(component);
}

bool ReadHostReference(ON_BinaryArchive& archive, CRhinoDoc* document, KAM_FeatureObj_ptr& feature) {
    ON_UUID id;
    int type = 0;
    ON_COMPONENT_INDEX component;
    if (!archive.ReadUuid(id) || !archive.ReadInt(&type) || !archive.ReadComponentIndex(component)) return false;
    CRhinoObject* object = document ? document->LookupObject(id) : nullptr;
    if (!object) return true;
    const auto t = static_cast<unsigned int>(type);
    KAM_Rhino_Object_ptr w = component.IsIDefComponentIndex() && component.m_index >= 0
                                 ? CreateInstancePartWrapper(object, t, component)
                                 : CreateRhinoObjectWrapper(object, nullptr, nullptr, t, &component, false);
    feature = w;
    return true;
}

void KAM_Rhino_Object::SetObjectReference(const CRhinoObjRef* reference) {
    m_objRef.reset(reference ? new CRhinoObjRef(*reference) : nullptr);
    m_objRefHost = reference ? const_cast<CRhinoObject*>(reference->Object()) : nullptr;
}

void KAM_Rhino_Object::FillAttributesFromProperties(ON_3dmObjectAttributes& attributes) const {
    if (!m_properties) return;
    attributes.m_name = ON_wString(m_properties->m_name.c_str());
    attributes.SetVisible(m_properties->m_visible);
}

KAM_GeoFeatureObj_ptr KAM_Rhino_Object::CreateGeoFeatureSnapshot() const {
    auto snapshot = KAM_GeoFeatureObj_ptr::Adopt(new KAM_GeoFeatureObj(*this));
    if (!snapshot->GetKernelGeometry()) {
        int count = 0;
        unsigned char* bytes = nullptr;
        GetGeometryBytes(count, bytes);
        if (count > 0 && bytes) snapshot->SetHostBytes(count, bytes);
        std::free(bytes);
    }
    return snapshot;
}

const ON_Curve* KAM_Rhino_Object::GetONCurve() const { return ON_Curve::Cast(GetONGeometry()); }
const ON_BrepEdge* KAM_Rhino_Object::GetONBrepEdge() const { return ON_BrepEdge::Cast(GetONGeometry()); }
const ON_CurveOnSurface* KAM_Rhino_Object::GetONCurveOnSurface() const {
    return ON_CurveOnSurface::Cast(GetONGeometry());
}
const ON_Surface* KAM_Rhino_Object::GetONSurface() const { return ON_Surface::Cast(GetONGeometry()); }
const ON_BrepFace* KAM_Rhino_Object::GetONBrepFace() const { return ON_BrepFace::Cast(GetONGeometry()); }

KAM_Rhino_Object_ptr KAM_Rhino_Object::CreateSurfaceObjectFromFeature(const KAM_FeatureObj_ptr& feature) {
    const auto* w = KAM_KindCast<const KAM_Rhino_Object>(feature.Get());
    if (!w) return {};
    if (CRhinoObject* host = w->GetHostObject())
        return CreateRhinoObjectWrapper(host, nullptr, nullptr, static_cast<unsigned int>(host->ObjectType()), nullptr,
                                        false);
    const ON_BrepFace* face = w->GetONBrepFace();
    if (!face || !face->Brep()) return {};
    // One face or several: the copy of the whole polysurface is wrapped as a polysurface.
    ON_Brep* copy = face->Brep()->Duplicate();
    KAM_Rhino_Object_ptr out = copy ? CreateRhinoObjectFromONGeometry(copy) : KAM_Rhino_Object_ptr();
    if (!out) delete copy;
    return out;
}
