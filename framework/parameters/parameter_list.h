// KAM_ParameterList: the ordered list of child parameters (lookup by key, iteration, copying and
// synchronising, cloning, locking) and its stream form.
#pragma once

#include "core/object_array.h"
#include "framework/parameters/parameter_base.h"
#include "framework/parameters/parameter_key_index.h"

class KAM_ParameterList;
KAM_DECLARE_PTR(KAM_ParameterList);

class KAM_ParameterList : public KAM_ParameterBase {
    KAM_DECLARE_KIND(KAM_ParameterList, "KAM_ParameterBase", "KAM_EventSubscriber")

public:
    // Construction: type 16, unlocked, no children.
    KAM_ParameterList(const KAM_EventSubscriber_ptr& father, const KAM_String& key, int persist);
    // Invalidates the list first.
    ~KAM_ParameterList() override;

    // Overrides of the node's operations
    void DispatchModified() override;
    void CopyData(KAM_ParameterBase& other, bool notify) override;
    void SyncData(KAM_ParameterBase& other) override;
    // Header, each persistent child, the end record: the bytes, or kHeaderFailed, kChildFailed,
    // kEndRecordFailed; bytes written before a failure stay in the stream.
    static constexpr int kChildFailed = -2;
    static constexpr int kEndRecordFailed = -3;
    int Write(KAM_BinaryWriter& writer) const override;
    // Records up to the end record into the direct children of the same keys: the bytes, or kReadFailed
    // (the stream ends early, a child's value cannot be read, the lists nest deeper than
    // kMaxReadNesting). Children read before a failure keep their new values; nothing is marked.
    static constexpr int kReadFailed = -1;
    static constexpr int kMaxReadNesting = 64;
    int Read(KAM_BinaryReader& reader) override;
    KAM_ParameterBase_ptr Clone() override;
    KAM_ParameterBase_ptr CreateUIParameter(const KAM_EventSubscriber_ptr& father) override;
    void CopyFrom(KAM_ParameterBase_ptr other) override;
    void Invalidate() override;
    void Dump(int level, int bits) const override;
    void ResetModifiedFlags() override;
    KAM_ParameterList* AsList() override { return this; }
    const KAM_ParameterList* AsList() const override { return this; }

    // Lookup: the first match of a depth-first, pre-order walk (recursive) or among the direct
    // children; out is emptied first. The list itself never matches.
    bool FindParameter(const KAM_String& key, KAM_ParameterBase_ptr& out, bool recursive) const;
    bool FindParameter(const char* key, KAM_ParameterBase_ptr& out, bool recursive) const;
    // The found child without a counted reference; null when none.
    KAM_ParameterBase* FindChild(const KAM_String& key, bool recursive) const;
    // False for an empty pointer or a key a direct child has already; the father is left as it is.
    bool AddParameter(const KAM_ParameterBase_ptr& parameter);

    // Iteration (one at a time per list): a recursive one visits each child list and then everything
    // inside it before the list's next sibling.
    bool GetFirst(KAM_ParameterBase_ptr& out, bool recursive);
    bool GetNext(KAM_ParameterBase_ptr& out);

    // For each child of other (child lists walked the same way), CopyData into the parameter of the
    // same key and storage type found here; then, with dispatch, DispatchModified.
    void CopyValuesByKey(KAM_ParameterList& other, bool dispatch);

    // Values by key (recursive): false, 0 or 0.0 when there is no value parameter of that key. The
    // caller names a parameter of the matching storage type.
    bool GetBoolValue(const KAM_String& key) const;
    int GetIntValue(const KAM_String& key) const;
    double GetDoubleValue(const KAM_String& key) const;
    // Setters by key (recursive); nothing when there is no value parameter of that key.
    void SetBoolValue(const KAM_String& key, bool value, bool notify);
    void SetIntValue(const KAM_String& key, int value);  // always notifies
    void SetDoubleValue(const KAM_String& key, double value, bool notify);

    // Queries
    int GetCount() const { return m_children.GetCount(); }
    KAM_ParameterBase_ptr GetChild(int index) const { return m_children[index]; }  // empty outside the list
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }

    // Lists of this many children or more look their keys up in an index; shorter ones are scanned,
    // which is as quick for the few parameters of a command and costs nothing to keep.
    static constexpr int kIndexedCount = 16;

protected:
    void ReleaseChildren();

    bool m_locked = false;
    bool m_recursive = false;
    KAM_ObjectArray<KAM_ParameterBase_ptr> m_children{10};
    int m_iterationIndex = 0;
    KAM_ParameterList_ptr m_subIterator;

private:
    // Every child enters through here, so that the index stays in step; the storage doubles as the
    // list grows (the array's own step would copy a long list at every tenth child).
    void AppendChild(const KAM_ParameterBase_ptr& child);
    // The lookup in child order, as the index answers it.
    KAM_ParameterBase* ScanChildren(const KAM_String& key, bool recursive) const;

    KAM_ParameterKeyIndex m_index;
};
