// KAM_Rhino_Object: the feature that stands for a host object, one of its components, or free
// openNURBS geometry; the base of the curve, surface, point, brep and mesh wrappers.
#pragma once

#include <memory>

#include "core/array.h"
#include "document/model/doc_element.h"
#include "document/model/geo_feature_obj.h"
#include "document/wrappers/host_object_handle.h"
#include "platform/opennurbs/on_defines.h"
#include "platform/rhino/rhino_obj_ref.h"
#include "platform/rhino/rhino_object.h"

class ON_BinaryArchive;
class ON_BrepEdge;
class ON_BrepFace;
class ON_Curve;
class ON_CurveOnSurface;
class ON_Surface;

// The process-wide counter of temporary serial numbers for features outside the host document.
constexpr unsigned int kFirstTemporarySerialNumber = 1048576;
// Incremented before each use: the first call after a reset answers 1048577.
unsigned int NextTemporarySerialNumber();
void ResetTemporarySerialNumbers();

// Half the active document's absolute tolerance, the tolerance capped at 0.1 and taken as 0.01 when
// it is unset or there is no document: the edge tolerance of commits and rebuilt faces.
double ActiveDocumentEdgeTolerance();

// Ownership of the geometry: the own geometry is deleted with the wrapper only when it was taken
// over (never a pointer into a host object, and never a brep component alone). A component found in
// a brep form made for the purpose (a face or edge of free geometry) lives in that form, which the
// wrapper keeps as its component source for as long as it lives.
class KAM_Rhino_Object;
KAM_DECLARE_PTR(KAM_Rhino_Object);
class KAM_Rhino_Object : public KAM_FeatureObj {
    KAM_DECLARE_KIND(KAM_Rhino_Object, "KAM_FeatureObj", "KAM_DocElement", "KAM_Serializable")
public:
    explicit KAM_Rhino_Object(CRhinoObject* host = nullptr);
    ~KAM_Rhino_Object() override;
    KAM_Rhino_Object(const KAM_Rhino_Object&) = delete;
    KAM_Rhino_Object& operator=(const KAM_Rhino_Object&) = delete;

    // Binary body: element body, '1' and the own geometry as a host record, or '0'.
    static constexpr int kBodyFailed = -3;
    static constexpr int kGeometryUnreadable = -4;
    static constexpr int kGeometryRecordFailed = -5;  // writing; reading: the object is no geometry
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // Element operations
    bool GetRenderDataKind(int& kind, int& index) const override;
    bool HasRenderDataKind() const override;
    bool IsVisible(bool includeOwner) const override;
    void GetSelfPointer(KAM_Serializable_ptr& out) override;
    void EnsureProperties() override;
    bool CommitToHost() override;
    void UpdateVisibility() override;
    bool CopyGeometryFrom(KAM_DocElement& other) override;
    bool AddMark(int flags, int key, const KAM_String& name, int group, int step) override;
    bool RemoveMarkByName(int key, const KAM_String& name, bool all) override;
    bool RemoveMark(int key, bool all) override;
    void ClearMarks(bool all) override;
    void AssignNewId(const UUID& secondUuid) override;

    // Feature operations
    bool IsSameHostObject(const KAM_FeatureObj& other) const override;
    bool IsSameObject(const KAM_FeatureObj& other) const override;
    void ResolveInstancePart() override;
    void ReleaseOwnGeometry() override { ReleaseOwnGeometry(true); }
    // With the flag, an owned own geometry is deleted; then ClearHostReference.
    virtual void ReleaseOwnGeometry(bool deleteOwn);
    unsigned int GetSerialNumber() const override;
    bool HasGeometry() const override { return GetONGeometry() != nullptr; }
    bool IsInstancePart() const override;
    int GetComponentIndexValue() const override { return m_component.m_index; }
    // The document model's form: true only when the other needs no re-targeting (the full form below
    // answers no new feature). A component that would need a new wrapper answers false, so that a
    // list keeps its entry rather than take the whole object in its place.
    bool UpdateReferenceFrom(const KAM_FeatureObj& other) override;
    // Re-targets the component the other wrapper refers to onto this wrapper's host object.
    virtual bool UpdateReferenceFrom(const KAM_FeatureObj_ptr& other, KAM_FeatureObj_ptr& out, bool sameSerial);
    int GetFeatureKind() const override;
    KAM_Geometry3d_ptr GetKernelGeometry() const override;
    void Hide() override;
    void Show() override;
    bool Select(bool select) override;
    bool HasSubIndices() const override { return !m_subIndices.IsEmpty(); }
    int GetSubIndexCount() const override { return m_subIndices.GetCount(); }
    bool AddSubIndex(int index) override;
    bool RemoveSubIndex(int index) override;
    int GetSubIndex(int i) const { return m_subIndices[i]; }
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;

    // A new wrapper of the feature's host object (the whole object, also for a component); for a brep
    // face without a host object, a copy of its polysurface as a polysurface wrapper; empty otherwise.
    static KAM_Rhino_Object_ptr CreateSurfaceObjectFromFeature(const KAM_FeatureObj_ptr& feature);

    // Host-object operations
    virtual bool SetHostObject(CRhinoObject* host);
    bool IsSameObjectAs(const KAM_FeatureObj& other) const { return IsSameObject(other); }
    bool IsNotSameObjectAs(const KAM_FeatureObj& other) const { return !IsSameObjectAs(other); }
    virtual const ON_Geometry* GetONGeometry() const;
    virtual bool RefreshGeometry() { return false; }
    // Takes the geometry over: it becomes the own geometry, or the kind consumes it (deletes it after
    // taking a converted copy); a kind that refuses it leaves it to the caller. Null refreshes from
    // the host.
    virtual bool SetONGeometry(ON_Geometry* geometry);
    // SetONGeometry for geometry the wrapper must not own (a block part's, a component of a host
    // brep): it is referred to, never deleted.
    bool ReferONGeometry(const ON_Geometry* geometry);
    // SetONGeometry, deleting the geometry when the wrapper did not take it.
    bool GiveONGeometry(ON_Geometry* geometry);
    // Left unchanged without a host object.
    virtual void GetHostBoundingBox(ON_BoundingBox& box) const;
    virtual void GetComponentIndex(unsigned int& type, ON_COMPONENT_INDEX& component) const;
    virtual void SetComponentIndex(unsigned int type, const ON_COMPONENT_INDEX& component);
    // A new copy owned by the caller (for a brep face: its brep); null here.
    virtual ON_Geometry* DuplicateONGeometry() const { return nullptr; }
    virtual bool WriteAttributesToHost();
    // The own geometry's archive image (the caller frees the bytes with std::free); none here.
    virtual void GetGeometryBytes(int& count, unsigned char*& bytes) const;
    // Releases what the holder held and answers false here.
    virtual bool BuildRenderData(KAM_ObjectRenderData_ptr& holder);
    virtual void ClearHostReference();
    virtual bool CreateRenderMeshes() { return false; }

    bool WriteHostReference(ON_BinaryArchive& archive) const;
    void SetObjectReference(const CRhinoObjRef* reference);
    // Null once the host object is gone: the reference points at it.
    const CRhinoObjRef* GetObjectReference() const { return m_objRefHost.IsGone() ? nullptr : m_objRef.get(); }
    void FillAttributesFromProperties(ON_3dmObjectAttributes& attributes) const;
    KAM_GeoFeatureObj_ptr CreateGeoFeatureSnapshot() const;

    // Typed views of the own or host geometry: null when it is not of that class.
    const ON_Curve* GetONCurve() const;
    const ON_BrepEdge* GetONBrepEdge() const;
    const ON_CurveOnSurface* GetONCurveOnSurface() const;
    const ON_Surface* GetONSurface() const;
    const ON_BrepFace* GetONBrepFace() const;

    // Queries of the identity
    CRhinoObject* GetHostObject() const { return m_host; }
    unsigned int GetObjectType() const { return m_objectType; }
    const ON_COMPONENT_INDEX& GetStoredComponentIndex() const { return m_component; }
    bool IsAttached() const { return m_attached; }
    const ON_Geometry* GetOwnGeometry() const { return OwnGeometry(); }
    bool OwnsGeometry() const { return m_ownsGeometry; }
    bool IsComponent() const { return m_component.m_type != ON_COMPONENT_INDEX::invalid_type; }
    bool IsComponentReference() const override {
        return m_component.m_type == ON_COMPONENT_INDEX::brep_edge ||
               m_component.m_type == ON_COMPONENT_INDEX::brep_face;
    }
    // Keeps the brep form (or other geometry) that the own geometry points into; owned.
    void KeepComponentSource(ON_Geometry* source);
    const ON_Geometry* GetComponentSource() const { return m_componentSource.get(); }
    // The wrapper whose geometry a component of free geometry lives in: held, so that it lives as
    // long as this wrapper.
    void KeepOwner(const KAM_Rhino_Object* owner) {
        m_owner = KAM_DocElement_ptr(const_cast<KAM_Rhino_Object*>(owner));
    }

protected:
    // The own geometry; null once the host object it was taken from is gone, when it is not the
    // wrapper's own (it points into that object, or into a form made from it).
    const ON_Geometry* OwnGeometry() const { return m_geometryHost.IsGone() ? nullptr : m_ownGeometry; }
    // Replaces the own geometry, deleting an owned previous one; a brep component is never owned. One
    // that is not owned is taken to live in the host object (or a form made from it) unless inHost is
    // false (a copy the kind keeps itself).
    void SetOwnGeometry(const ON_Geometry* geometry, bool owned, bool inHost = true);
    // Forgets the own geometry when it is this one (compared, never read).
    void ForgetOwnGeometryIf(const ON_Geometry* geometry) {
        if (m_ownGeometry == geometry) ForgetOwnGeometry();
    }
    // Drops the pointer without deleting (the caller took the geometry or it is not owned).
    void ForgetOwnGeometry() {
        m_ownGeometry = nullptr;
        m_ownsGeometry = false;
        m_geometryHost = nullptr;
    }
    // The own geometry made by the wrapper itself: owned even while it refers to given geometry.
    void AdoptOwnGeometry(const ON_Geometry* geometry);
    // For kinds that take a converted copy of the given geometry in its place.
    void ConsumeGiven(ON_Geometry* geometry);
    bool IsReferring() const { return m_referOnly; }
    bool SameIdentity(const KAM_Rhino_Object& other, bool compareGeometry) const;

    KAM_HostObjectHandle m_host;
    std::unique_ptr<CRhinoObjRef> m_objRef;
    bool m_attached = false;
    unsigned int m_objectType = 0;
    ON_COMPONENT_INDEX m_component;
    KAM_Array<int> m_subIndices{10};

private:
    const ON_Geometry* m_ownGeometry = nullptr;
    // The host object a geometry that is not the wrapper's own was taken from.
    KAM_HostObjectHandle m_geometryHost;
    // The object the reference points at.
    KAM_HostObjectHandle m_objRefHost;
    bool m_ownsGeometry = false;
    bool m_referOnly = false;
    bool m_givenConsumed = false;
    std::unique_ptr<ON_Geometry> m_componentSource;
};

// Reads the host-archive object reference (id, object type, component index) and wraps the object
// of that id in the archive's document; the feature is left as it was when no object has the id.
// False when a read fails.
bool ReadHostReference(ON_BinaryArchive& archive, CRhinoDoc* document, KAM_FeatureObj_ptr& feature);
