// KAM_DocElement, its marks, and the abstract feature KAM_FeatureObj with the feature list.
#pragma once

#include "core/object_array.h"
#include "core/serializable.h"
#include "core/string.h"
#include "core/wstring.h"
#include "display/render/render_data.h"
#include "document/model/doc_elem_properties.h"
#include "document/model/id_pair.h"
#include "kernel/base/geometry.h"

// One mark of an element. Persistent when the group is not 0 and the step is at least 0.
struct KAM_DocElementMark {
    static constexpr int kSelected = 8;

    int m_flags = 0;
    int m_key = 0;
    KAM_String m_name;
    int m_group = 0;
    int m_step = -1;

    bool IsPersistent() const { return m_group != 0 && m_step >= 0; }
};

class KAM_DocElement;
KAM_DECLARE_PTR(KAM_DocElement);

// An input, result or stored analysis of a command: an identifier pair, the pending action towards
// the host document, a kind mask, marks and display properties. Never written alone: its body opens
// the bodies of the elements derived from it.
class KAM_DocElement : public KAM_Serializable {
    KAM_DECLARE_KIND(KAM_DocElement, "KAM_Serializable")
public:
    // Element states.
    static constexpr int kStateNew = 0;
    static constexpr int kStateCommitted = 1;
    static constexpr int kStateContentChanged = 2;
    static constexpr int kStateToDelete = 3;
    static constexpr int kStateToAdd = 4;  // set by every successful Read
    static constexpr int kStateAttributesChanged = 5;
    // Kind mask bits and the values in use.
    static constexpr int kKindFeature = 4;
    static constexpr int kKindPolysurface = 8;
    static constexpr int kKindSurface = 16;
    static constexpr int kKindMesh = 32;
    static constexpr int kKindCurve = 64;
    static constexpr int kKindEdge = 256;
    static constexpr int kKindPoint = 512;
    static constexpr int kMaskSurface = kKindFeature | kKindSurface;         // 20
    static constexpr int kMaskCurve = kKindFeature | kKindCurve;             // 68
    static constexpr int kMaskEdge = kKindFeature | kKindCurve | kKindEdge;  // 324
    static constexpr int kMaskPoint = kKindFeature | kKindPoint;             // 516

    KAM_DocElement() = default;
    ~KAM_DocElement() override = default;

    // Element body: the identifier pair, then '1' and the properties element, or '0'.
    static constexpr int kIdsOrPropertiesFailed = -4;
    static constexpr int kPropertiesUnreadable = -5;
    static constexpr int kPropertiesOfWrongClass = -6;  // the properties are then empty
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // Virtual operations, in the order of the element's design
    virtual void Clear();
    virtual bool HasSameId(const KAM_DocElement& other) const;
    virtual bool HasDifferentId(const KAM_DocElement& other) const;
    virtual KAM_DocElement_ptr GetLinkedElement() const;
    // Kind 324 (an edge): the render data when it is curve render data, else the edge render data
    // at the index of surface render data. Empty for other kinds: a face's render mesh is no render
    // data.
    virtual KAM_ObjectRenderData_ptr GetRenderData(int kind, int index) const;
    virtual int GetLinkedElementCount(int kind) const;
    virtual bool GetRenderDataKind(int& kind, int& index) const;
    virtual bool HasRenderDataKind() const;
    virtual bool IsContainerElement() const;
    virtual void SetName(const KAM_WString& name);
    virtual bool IsVisible(bool combine) const;
    virtual void SetVisible(bool visible);
    virtual void ResetPropertiesStatus();
    virtual bool SetPropertiesFrom(const KAM_IdPair& key);
    virtual void GetPropertiesTo(const KAM_IdPair& key);
    virtual void GetSelfPointer(KAM_Serializable_ptr& out);
    virtual bool ArePropertiesModified() const;
    virtual void SetProperties(const KAM_DocElemProperties_ptr& properties);
    virtual void EnsureProperties();
    virtual void SetIds(const KAM_IdPair& ids);
    virtual void MarkCommitted(bool clearModified);
    virtual bool CommitToHost() = 0;
    virtual void UpdateVisibility();
    // A new random element UUID and the given second UUID.
    virtual void AssignNewId(const UUID& secondUuid) = 0;
    virtual bool CopyGeometryFrom(KAM_DocElement& other);
    virtual bool UpdateFrom(KAM_DocElement* other, bool force, bool withProperties);
    virtual bool CopyContentFrom(KAM_DocElement& other);
    virtual bool CopyPropertiesFrom(KAM_DocElement* other, bool force);
    // True when a mark was appended; otherwise the first mark with the same key, name, group and
    // step takes the flags.
    virtual bool AddMark(int flags, int key, const KAM_String& name, int group, int step);
    virtual bool RemoveMarkByName(int key, const KAM_String& name, bool all);
    virtual bool RemoveMark(int key, bool all);
    virtual void ClearMarks(bool all);
    // A group of 0 and a step of 0 or less match any.
    virtual bool RemoveGroupMarksByName(int key, const KAM_String& name, int group, int step);
    virtual bool RemoveGroupMarks(int key, int group, int step);
    virtual void ClearPersistentMarks();
    // True for a wrapper that stands for an edge or a face component of a host object.
    virtual bool IsComponentReference() const { return false; }

    // Queries
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    const KAM_IdPair& GetIds() const { return m_ids; }
    int GetKindMask() const { return m_kindMask; }
    void SetKindMask(int mask) { m_kindMask = mask; }
    const KAM_ObjectArray<KAM_DocElementMark>& GetMarks() const { return m_marks; }
    KAM_DocElemProperties_ptr GetProperties() const { return m_properties; }
    KAM_DocElement_ptr GetOwner() const { return m_owner; }
    void SetTrace(bool on) { m_trace = on; }

protected:
    int m_state = kStateNew;
    KAM_IdPair m_ids;
    int m_kindMask = 0;
    KAM_ObjectArray<KAM_DocElementMark> m_marks;
    bool m_trace = false;
    KAM_DocElemProperties_ptr m_properties;
    KAM_DocElement_ptr m_owner;

private:
    template <class Match>
    bool RemoveMarksWhere(Match match);
};

class KAM_FeatureObj;
KAM_DECLARE_PTR(KAM_FeatureObj);
using KAM_Geometry3dList = KAM_ObjectArray<KAM_Geometry3d_ptr>;

// A document element that stands for geometry: a wrapper of a host object or the owner of kernel
// geometry.
class KAM_FeatureObj : public KAM_DocElement {
    KAM_DECLARE_KIND(KAM_FeatureObj, "KAM_DocElement", "KAM_Serializable")
public:
    // Feature kinds.
    static constexpr int kFeatureNone = 0;
    static constexpr int kFeaturePoint = 1;
    static constexpr int kFeatureCurve = 2;
    static constexpr int kFeaturePolylineCurve = 3;
    static constexpr int kFeatureEdge = 4;
    static constexpr int kFeatureMesh = 5;
    static constexpr int kFeatureSurface = 6;
    static constexpr int kFeaturePolysurface = 7;  // or a trimmed face

    virtual bool IsSameFeature(const KAM_FeatureObj& other) const { return IsSameObject(other); }
    virtual bool IsNotSameFeature(const KAM_FeatureObj& other) const { return !IsSameFeature(other); }
    virtual bool IsSameHostObject(const KAM_FeatureObj& other) const = 0;
    virtual bool IsSameObject(const KAM_FeatureObj& other) const = 0;
    virtual void ResolveInstancePart() = 0;
    virtual void ReleaseOwnGeometry() = 0;
    virtual unsigned int GetSerialNumber() const = 0;
    virtual bool HasGeometry() const = 0;
    virtual bool IsInstancePart() const = 0;
    virtual int GetComponentIndexValue() const = 0;
    virtual bool UpdateReferenceFrom(const KAM_FeatureObj& other) = 0;
    virtual int GetFeatureKind() const = 0;
    // Empties the list, then appends GetKernelGeometry when it is not empty.
    virtual void CollectKernelGeometries(KAM_Geometry3dList& list) const;
    virtual KAM_Geometry3d_ptr GetKernelGeometry() const = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    virtual bool Select(bool select) = 0;
    virtual bool HasSubIndices() const = 0;
    virtual int GetSubIndexCount() const = 0;
    virtual bool AddSubIndex(int index) = 0;
    virtual bool RemoveSubIndex(int index) = 0;
    [[nodiscard]] virtual bool GetBoundingBox(KAM_BoundingBox& box) const = 0;
    virtual bool GetOwnerBrep(KAM_FeatureObj_ptr& owner) const;
    virtual bool RebuildEdges(KAM_FeatureObj_ptr& rebuilt, double tolerance);

    unsigned int GetStoredSerialNumber() const { return m_serialNumber; }
    void SetStoredSerialNumber(unsigned int serial) { m_serialNumber = serial; }

protected:
    unsigned int m_serialNumber = 0;  // the host serial number kept without a live host object
};

// A feature list: capacity and growth step both the capacity asked for, at least 10.
using KAM_FeatureList = KAM_ObjectArray<KAM_FeatureObj_ptr>;
KAM_FeatureList NewFeatureList(int capacity);
KAM_FeatureList CopyFeatureList(const KAM_FeatureList& list);
void AppendFeature(KAM_FeatureList& list, const KAM_FeatureObj_ptr& feature);
// The first entry that IsSameFeature the feature; an empty probe finds the first empty entry; -1.
int FindFeatureIndex(const KAM_FeatureList& list, const KAM_FeatureObj_ptr& feature);
// Same count, and each pair of entries both empty or the same feature.
bool IsEqual(const KAM_FeatureList& a, const KAM_FeatureList& b);
