// KAM_ParameterBase, the node of the parameter tree (identity, type codes, change marking and
// notification, father link, invalidation), and KAM_ParameterChangeEvent.
#pragma once

#include <cstdint>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/event_subscriber.h"
#include "core/string.h"

class KAM_ParameterBase;
class KAM_ParameterList;
KAM_DECLARE_PTR(KAM_ParameterBase);

// Type codes; a parameter's storage type is its type code except where StorageTypeOf says otherwise.
enum KAM_ParameterType : int {
    ParTypeIntValue = 1,
    ParTypeBoolValue = 2,
    ParTypeDoubleValue = 3,
    ParTypeAngleValue = 4,   // held as a double (storage type 3)
    ParTypeStringValue = 5,  // narrow text; dumps as "5"
    ParTypewStringValue = 6,
    ParTypeIntListValue = 7,
    ParTypeDoubleListValue = 8,
    ParTypeStringListValue = 9,
    ParTypeWstringListValue = 10,
    ParTypePoint = 11,         // 3 doubles (storage type 8)
    ParTypeVector = 12,        // 3 doubles (storage type 8)
    ParTypePlane = 13,         // 12 doubles (storage type 8)
    ParTypeNurbsCurve = 14,    // named only
    ParTypeNurbsSurface = 15,  // named only
    ParTypeList = 16,
    ParTypeObject = 17,  // named only
    ParTypeObjectList = 18,
    ParTypeParameterArray = 19,
    ParTypeLongValue = 20,      // a 32-bit value in an 8-byte field
    ParTypePointList = 21,      // storage type 8
    ParTypeVectorList = 22,     // storage type 8
    ParTypePlaneList = 23,      // storage type 8
    ParTypeBoolListValue = 24,  // dumps as "24"
};

// The storage type of a type code.
int StorageTypeOf(int typeCode);

// Published by a parameter to its own subscribers when its change is announced; built on the stack.
class KAM_ParameterChangeEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_ParameterChangeEvent, "KAM_Event")

public:
    KAM_ParameterChangeEvent() = default;
    explicit KAM_ParameterChangeEvent(const KAM_String& key) : m_key(key) {}
    KAM_String m_key;
};

// The node of the parameter tree. A tree is a cycle of references (children hold their father): its
// owner calls Invalidate on the root before dropping it.
class KAM_ParameterBase : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_ParameterBase, "KAM_EventSubscriber")

public:
    // Construction: storage type = type code, a new id, element id -1, not modified. The father may be
    // empty; it is not told of the new parameter.
    KAM_ParameterBase(int typeCode, const KAM_EventSubscriber_ptr& father, const KAM_String& key, int persist);
    ~KAM_ParameterBase() override;

    // Virtual operations, in the order of the tree's design
    virtual void DispatchModified();
    virtual void CopyData(KAM_ParameterBase& other, bool notify) = 0;
    virtual void SyncData(KAM_ParameterBase& other) = 0;
    // The record header (storage type, key): its bytes, kHeaderFailed when the key cannot be written.
    static constexpr int kHeaderFailed = -1;
    virtual int Write(KAM_BinaryWriter& writer) const;
    virtual int Read(KAM_BinaryReader& reader);  // reads nothing: 0
    virtual KAM_ParameterBase_ptr Clone() = 0;
    virtual KAM_ParameterBase_ptr CreateUIParameter(const KAM_EventSubscriber_ptr& father);  // empty
    virtual void CopyFrom(KAM_ParameterBase_ptr other) = 0;
    // Publishes KAM_InvalidateEvent, drops the subscriptions and the father.
    virtual void Invalidate();
    virtual void SetModified(bool notify);
    // A child's SetModified tells its father parameter here: the father marks itself (SetModified
    // without notification); an array takes the one element instead of walking all of them.
    virtual void ChildModified(KAM_ParameterBase& child);
    virtual void SendModifyEvent();
    // Dump bits: 1 identity, 2 types, 32 modified flag, 64 father; lists add 128, their children.
    static constexpr int kDumpIdentity = 1;
    static constexpr int kDumpTypes = 2;
    static constexpr int kDumpModified = 32;
    static constexpr int kDumpFather = 64;
    static constexpr int kDumpChildren = 128;
    virtual void Dump(int level, int bits) const;
    virtual void ResetModifiedFlags();

    // Identity: same id, types and key, and either no father here or the same father object.
    using KAM_BaseUnknown::IsSame;
    bool IsSame(const KAM_ParameterBase& other) const;
    bool IsDifferent(const KAM_ParameterBase& other) const;
    // Flags this parameter and every parameter up the father chain; sends nothing.
    void MarkFatherChainModified();
    static KAM_String GetTypeName(int code);

    // Queries
    const KAM_String& GetKey() const { return m_key; }
    // Counts the key changes of every parameter so far: a list's key index older than it is stale.
    static uint64_t GetKeyGeneration();
    int GetTypeCode() const { return m_typeCode; }
    int GetStorageType() const { return m_storageType; }
    int GetId() const { return m_id; }
    int GetElementId() const { return m_elementId; }
    void SetElementId(int id) { m_elementId = id; }
    int GetPersistFlag() const { return m_persist; }
    bool IsPersistent() const { return m_persist != 0; }
    bool IsModified() const { return m_modified; }
    const KAM_EventSubscriber_ptr& GetFather() const { return m_father; }
    // The father when it is a parameter, else null.
    KAM_ParameterBase* GetFatherParameter() const { return m_fatherParameter; }
    void SetFather(const KAM_EventSubscriber_ptr& father);
    // This parameter as a list (a list or UI list), else null: the walks ask it without a kind test by name.
    virtual KAM_ParameterList* AsList() { return nullptr; }
    virtual const KAM_ParameterList* AsList() const { return nullptr; }

protected:
    // The dump lines of this parameter alone (identity, types, flag, father), without the final line end.
    void DumpOwnLines(int level, int bits) const;
    static KAM_String DumpIndent(int level);
    void ReleaseFather();
    // Every key change goes through here, so that the lists holding this parameter hear of it.
    void SetKey(const KAM_String& key);

    int m_typeCode;
    int m_storageType;
    int m_id;
    int m_elementId = -1;
    int m_persist;
    bool m_modified = false;
    KAM_EventSubscriber_ptr m_father;
    KAM_ParameterBase* m_fatherParameter = nullptr;

private:
    KAM_String m_key;
};
