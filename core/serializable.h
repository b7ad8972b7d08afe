// KAM_Serializable: objects with a binary form, created by class id through registered builders.
#pragma once

#include "core/base_unknown.h"
#include "core/binary_stream_codes.h"

class KAM_BinaryWriter;
class KAM_BinaryReader;
class KAM_Serializable;
class KAM_SerializableBuilder;
KAM_DECLARE_PTR(KAM_Serializable);

// An object with a binary form: it writes and reads its own fields, answers a class id and a version,
// and hands out a builder of empty instances, through which readers create it by class id.
//
// Convention of every Write and Read: first EnsureRegistered() (-1 when it fails); then the fields in
// a fixed order, the first failing field giving -2, the second -3 and so on; otherwise the sum of
// the fields' byte counts. A contained serialisable object is written as an element (WriteElement)
// and read with KAM_BinaryReader::ReadElement.
//
// A class without a binary form keeps the defaults: id and version KAM_UnsetSerialValue, Write and
// Read 0, no builder.
class KAM_Serializable : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_Serializable)
public:
    // Write and Read answer this when EnsureRegistered() fails.
    static constexpr int kNotRegistered = -1;
    virtual int Write(KAM_BinaryWriter& writer) const;
    virtual int Read(KAM_BinaryReader& reader);
    virtual int GetClassId() const;
    virtual int GetVersion() const;
    virtual bool IsRegistered() const;
    // Enters a new builder of the class; false when there is none or the id is taken and !replace.
    virtual bool Register(bool replace) const;
    // A new builder owned by the caller, or nullptr.
    virtual KAM_SerializableBuilder* CreateBuilder() const;

    // IsRegistered(), else Register(false).
    bool EnsureRegistered() const;
    // The object as one element (header, body, checksummed footer): 16 + body length, or one of
    static constexpr int kHeaderNotWritten = -1;
    static constexpr int kBodyNotWritten = -2;
    static constexpr int kFooterNotWritten = -3;
    static constexpr int kBodyDisagrees = -999;  // Write failed or disagrees with the bytes it produced
    int WriteElement(KAM_BinaryWriter& writer) const;

    // A new instance made by the builder registered for the id; empty when none is registered.
    // Also reachable as KAM_Serializable_ptr(classId).
    static KAM_Serializable_ptr CreateByClassId(int classId);
};

// Makes empty instances of one serialisable class.
class KAM_SerializableBuilder {
public:
    virtual ~KAM_SerializableBuilder() = default;
    // A new, default-constructed instance; empty when it is no kind of KAM_Serializable.
    virtual KAM_Serializable_ptr Create() const = 0;
};

// The builder of one class T (default-constructible).
template <class T>
class KAM_TypedSerializableBuilder : public KAM_SerializableBuilder {
public:
    KAM_Serializable_ptr Create() const override {
        T* object = new T;
        KAM_Serializable_ptr pointer(object);  // empty, adding nothing, when T is no kind of it
        object->Release();                     // the creation reference; destroys a refused object
        return pointer;
    }
};

// Inside a serialisable class: its id, version and builder.
#define KAM_DECLARE_SERIALIZABLE(Class, classId, version)                                  \
public:                                                                                    \
    static constexpr int kClassId = classId;                                               \
    static constexpr int kVersion = version;                                               \
    int GetClassId() const override { return kClassId; }                                   \
    int GetVersion() const override { return kVersion; }                                   \
    KAM_SerializableBuilder* CreateBuilder() const override { return new Class##Builder; } \
                                                                                           \
private:

// Before the class: declares its builder as Class##Builder, the name every builder goes by.
#define KAM_DECLARE_BUILDER(Class) \
    class Class;                   \
    using Class##Builder = KAM_TypedSerializableBuilder<Class>

// The process-wide registry of builders by class id. It is created by its first use, owns its
// builders and is never emptied.
bool IsSerializableClassRegistered(int classId);
// Takes ownership of the builder when it returns true; false for no builder, or when the id is taken
// and !replace (the registered builder stays).
bool RegisterSerializableBuilder(int classId, KAM_SerializableBuilder* builder, bool replace);
