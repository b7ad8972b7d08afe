// KAM_ObjListParameter: an ordered list of features in the parameter tree that follows the edits the
// host document reports, and its stream record.
#pragma once

#include "core/array.h"
#include "core/event_classes.h"
#include "core/object_array.h"
#include "document/model/doc_element.h"
#include "framework/parameters/parameter_base.h"

class KAM_ObjListParameter;
KAM_DECLARE_PTR(KAM_ObjListParameter);

// A feature that left the list because its host object went away, kept so that it can come back.
struct KAM_RemovedReference {
    KAM_FeatureObj_ptr m_feature;
    unsigned int m_serialNumber = 0;
    int m_componentIndex = -1;
    UUID m_uuid{};
    UUID m_secondUuid{};
    int m_stamp = 0;  // the modification stamp the feature had in the list

    // Same serial and component; or, with other serials, a set element UUID equal to the other's and
    // the same component. The features are not compared.
    bool operator==(const KAM_RemovedReference& other) const;
};

// Kinds of modification infos (KAM_FeatureModificationInfo::m_type), beside core's first four.
enum KAM_ModificationKind : int {
    kModificationReplaced = 1,
    kModificationDeleted = 2,
    kModificationAdded = 3,
    kModificationUndeleted = 4,
    kModificationShown = 5,
    kModificationHidden = 6,
};

// The modification stamp of a listed feature lives here, beside it: the document model's features
// carry none. 0 for a feature as it was added; ReplaceModified gives the next value of the process-wide
// stamp counter to a feature whose host object was modified in place.
class KAM_ObjListParameter : public KAM_ParameterBase {
    KAM_DECLARE_KIND(KAM_ObjListParameter, "KAM_ParameterBase", "KAM_EventSubscriber")

public:
    KAM_ObjListParameter(const KAM_EventSubscriber_ptr& father, const KAM_String& key, int persist);
    ~KAM_ObjListParameter() override;

    // Overrides of the node's operations
    void CopyData(KAM_ParameterBase& other, bool notify) override;
    void SyncData(KAM_ParameterBase& other) override;
    // Header, feature count, then each feature's second and element UUID as text: the bytes, or
    // kHeaderFailed, kUuidFailed.
    static constexpr int kUuidFailed = -2;
    int Write(KAM_BinaryWriter& writer) const override;
    // The count (kCountFailed when it cannot be read, is negative or more than the bytes left hold),
    // then the pairs (kUuidFailed); each pair is looked up in the document model's current document
    // and appended when found, dropped otherwise. Pairs appended before a failure stay.
    static constexpr int kCountFailed = -1;
    static constexpr int kEntryBytes = 72;
    int Read(KAM_BinaryReader& reader) override;
    KAM_ParameterBase_ptr Clone() override;
    // A new KAM_SelectionParameter bound to this list.
    KAM_ParameterBase_ptr CreateUIParameter(const KAM_EventSubscriber_ptr& father) override;
    void CopyFrom(KAM_ParameterBase_ptr other) override;
    void Invalidate() override;
    void Dump(int level, int bits) const override;
    // Empties the features (not the removed references) and SetModified(notify) when any were listed.
    virtual void Clear(bool notify);

    // Queries
    KAM_FeatureObj_ptr GetObject(int index) const;  // empty outside the list
    int GetCount() const { return m_features.GetCount(); }
    int GetModificationStamp(int index) const;  // 0 outside the list
    const KAM_FeatureList& GetFeatures() const { return m_features; }
    const KAM_ObjectArray<KAM_RemovedReference>& GetRemovedReferences() const { return m_removed; }

    // Edits
    // Makes the list exactly [feature]; marks when that differs.
    void SetObject(const KAM_FeatureObj_ptr& feature, bool notify);
    // False for an empty pointer or a feature already listed.
    bool AddObject(const KAM_FeatureObj_ptr& feature, bool notify);
    // Appends every non-empty feature not yet listed, each marked without notification; true when any.
    bool AddObjects(const KAM_FeatureList& features);
    // Remembers and removes the feature at the index; false outside the list.
    bool RemoveObject(int index);
    // Takes the other's features and removed references where they differ; marks when either changed.
    void AssignFrom(const KAM_ObjListParameter& other, bool notify);
    void ClearReferenceIds() { m_removed.Clear(); }

    // Following host edits: applies the infos in order (kinds above); each info that changed the list
    // is appended to applied unless an equal one is there. True when a change came from another run
    // than runId, or runId is -1: one outside change makes the batch count as changed.
    bool ApplyModificationInfos(int runId, const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos,
                                KAM_ObjectArray<KAM_FeatureModificationInfo>& applied, bool applyVisibility);
    bool ReplaceModified(const KAM_FeatureObj_ptr& oldFeature, const KAM_FeatureObj_ptr& newFeature);
    bool RemoveDeleted(const KAM_FeatureObj_ptr& oldFeature);
    bool Restore(const KAM_FeatureObj_ptr& newFeature);
    // False when an entry for the same host object is there already.
    bool Remember(const KAM_FeatureObj_ptr& feature, int stamp = 0);
    // exact: the entry's feature must also refer to the same host object.
    bool IsRemembered(const KAM_FeatureObj_ptr& feature, bool exact) const;

    // The process-wide stamp counter: the next value (starting at 1).
    static int NextModificationStamp();

private:
    bool SameContent(const KAM_ObjListParameter& other) const;
    void TakeFeatures(const KAM_ObjListParameter& other);
    void Append(const KAM_FeatureObj_ptr& feature, int stamp);
    void RemoveAt(int index);

    KAM_FeatureList m_features{10};
    KAM_Array<int> m_stamps{10};
    KAM_ObjectArray<KAM_RemovedReference> m_removed{10};
};
