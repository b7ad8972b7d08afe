// The object model: class records with a registry by name and by UUID, the object root and geometry.
#pragma once

#include <atomic>

#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_uuid.h"

class ON_Object;
class ON_BinaryArchive;
class ON_Brep;
class ON_Xform;

// One record per class, made once at load time; the registry finds it by name or by UUID.
class KAM_PLATFORM_API ON_ClassId {
public:
    ON_ClassId(const char* class_name, const char* base_class_name, ON_Object* (*create)(), const char* uuid);
    ON_ClassId(const ON_ClassId&) = delete;
    ON_ClassId& operator=(const ON_ClassId&) = delete;
    // Leaves the registry: a plug-in's records go when the host unloads it.
    ~ON_ClassId();

    static const ON_ClassId* ClassId(const char* class_name);  // null when unknown
    static const ON_ClassId* ClassId(const ON_UUID& uuid);     // null when unknown
    const char* ClassName() const { return m_class_name; }
    const char* BaseClassName() const { return m_base_class_name; }
    const ON_ClassId* BaseClass() const;  // null for the root
    const ON_UUID& Uuid() const { return m_uuid; }
    bool IsDerivedFrom(const ON_ClassId* potential_parent) const;          // a class derives from itself
    ON_Object* Create() const { return m_create ? m_create() : nullptr; }  // null for abstract classes
    bool IsAbstract() const { return m_create == nullptr; }

private:
    const char* m_class_name;
    const char* m_base_class_name;
    ON_Object* (*m_create)();
    ON_UUID m_uuid;
    // The base record once found: casts walk the chain on every call, and a lookup by name costs a
    // scan of the registry. Not cached while unknown, since a module loaded later may register it.
    mutable std::atomic<const ON_ClassId*> m_base{nullptr};
};

#define ON_CLASS_RTTI(cls) (&cls::m_ON_class_id)

#define ON_VIRTUAL_OBJECT_DECLARE(cls)          \
public:                                         \
    static const ON_ClassId m_ON_class_id;      \
    const ON_ClassId* ClassId() const override; \
    static cls* Cast(ON_Object* p);             \
    static const cls* Cast(const ON_Object* p)

#define ON_OBJECT_DECLARE(cls)      \
    ON_VIRTUAL_OBJECT_DECLARE(cls); \
    cls* Duplicate() const;         \
    ON_Object* DuplicateObject() const override

#define ON_CAST_IMPLEMENT_(cls, base, uuid, create)                                                                 \
    const ON_ClassId cls::m_ON_class_id(#cls, #base, create, uuid);                                                 \
    const ON_ClassId* cls::ClassId() const { return &cls::m_ON_class_id; }                                          \
    cls* cls::Cast(ON_Object* p) { return p && p->IsKindOf(&cls::m_ON_class_id) ? static_cast<cls*>(p) : nullptr; } \
    const cls* cls::Cast(const ON_Object* p) {                                                                      \
        return p && p->IsKindOf(&cls::m_ON_class_id) ? static_cast<const cls*>(p) : nullptr;                        \
    }

#define ON_VIRTUAL_OBJECT_IMPLEMENT(cls, base, uuid) ON_CAST_IMPLEMENT_(cls, base, uuid, nullptr)

#define ON_OBJECT_IMPLEMENT(cls, base, uuid)                  \
    static ON_Object* ON_Create_##cls() { return new cls(); } \
    ON_CAST_IMPLEMENT_(cls, base, uuid, ON_Create_##cls)      \
    cls* cls::Duplicate() const { return new cls(*this); }    \
    ON_Object* cls::DuplicateObject() const { return Duplicate(); }

class KAM_PLATFORM_API ON_Object {
public:
    static const ON_ClassId m_ON_class_id;
    ON_Object() = default;
    ON_Object(const ON_Object&) = default;
    ON_Object& operator=(const ON_Object&) = default;
    virtual ~ON_Object() = default;

    // Class
    virtual const ON_ClassId* ClassId() const;
    bool IsKindOf(const ON_ClassId* class_id) const;
    bool IsKindOf(const char* class_name) const;  // false for an unknown name
    static ON_Object* Cast(ON_Object* p) { return p; }
    static const ON_Object* Cast(const ON_Object* p) { return p; }
    // A new copy of the same class; the caller owns it (null for classes that cannot copy).
    ON_Object* Duplicate() const { return DuplicateObject(); }
    // Queries
    virtual ON::object_type ObjectType() const { return ON::unknown_object_type; }
    virtual bool IsValid() const { return false; }
    // Archive payload of the object, without the class envelope (WriteObject adds it).
    virtual bool Write(ON_BinaryArchive& archive) const;
    virtual bool Read(ON_BinaryArchive& archive);

protected:
    virtual ON_Object* DuplicateObject() const { return nullptr; }
};

class KAM_PLATFORM_API ON_Geometry : public ON_Object {
    ON_VIRTUAL_OBJECT_DECLARE(ON_Geometry);

public:
    virtual int Dimension() const = 0;
    // The box of the object, grown into the arrays when grow is true and they hold a valid box.
    virtual bool GetBBox(double* box_min, double* box_max, bool grow = false) const = 0;
    ON_BoundingBox BoundingBox() const;  // empty when the object has none
    bool GetBoundingBox(ON_BoundingBox& box, bool grow = false) const;
    virtual bool Transform(const ON_Xform& xform) = 0;
    bool Translate(const ON_3dVector& delta);
    virtual ON_COMPONENT_INDEX ComponentIndex() const { return ON_COMPONENT_INDEX(); }
    virtual bool HasBrepForm() const { return false; }
    // A new brep for the object, or the one given filled in; null when there is none.
    virtual ON_Brep* BrepForm(ON_Brep* brep = nullptr) const;
};
