// Class records, their registry and the object root.
#include "platform/opennurbs/on_object.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/opennurbs/on_point.h"

namespace {
// Filled during static construction of the library; read afterwards.
std::vector<const ON_ClassId*>& Registry() {
    static std::vector<const ON_ClassId*> registry;
    return registry;
}
}  // namespace

ON_ClassId::ON_ClassId(const char* class_name, const char* base_class_name, ON_Object* (*create)(), const char* uuid)
    : m_class_name(class_name), m_base_class_name(base_class_name), m_create(create) {
    (void)ON_UuidFromString(uuid, m_uuid);  // the literals are checked by the registry test
    Registry().push_back(this);
}

ON_ClassId::~ON_ClassId() {
    std::vector<const ON_ClassId*>& registry = Registry();
    for (auto it = registry.begin(); it != registry.end(); ++it)
        if (*it == this) {
            registry.erase(it);
            break;
        }
}

const ON_ClassId* ON_ClassId::ClassId(const char* class_name) {
    if (!class_name) return nullptr;
    for (const ON_ClassId* id : Registry())
        if (std::strcmp(id->m_class_name, class_name) == 0) return id;
    return nullptr;
}
const ON_ClassId* ON_ClassId::ClassId(const ON_UUID& uuid) {
    if (ON_UuidIsNil(uuid)) return nullptr;
    for (const ON_ClassId* id : Registry())
        if (id->m_uuid == uuid) return id;
    return nullptr;
}
const ON_ClassId* ON_ClassId::BaseClass() const {
    if (const ON_ClassId* base = m_base.load(std::memory_order_acquire)) return base;
    if (!m_base_class_name || !*m_base_class_name) return nullptr;
    const ON_ClassId* base = ClassId(m_base_class_name);
    if (base) m_base.store(base, std::memory_order_release);
    return base;
}
bool ON_ClassId::IsDerivedFrom(const ON_ClassId* parent) const {
    if (!parent) return false;
    // The depth guard stops a cycle that a mistyped base name would make.
    const ON_ClassId* id = this;
    for (int depth = 0; id && depth < 64; ++depth, id = id->BaseClass())
        if (id == parent) return true;
    return false;
}

const ON_ClassId ON_Object::m_ON_class_id("ON_Object", "", nullptr, "b3816887-edff-481f-91e9-d9dbad56593c");
const ON_ClassId* ON_Object::ClassId() const { return &m_ON_class_id; }
bool ON_Object::IsKindOf(const ON_ClassId* class_id) const {
    const ON_ClassId* mine = ClassId();
    return mine && mine->IsDerivedFrom(class_id);
}
bool ON_Object::IsKindOf(const char* class_name) const { return IsKindOf(ON_ClassId::ClassId(class_name)); }
bool ON_Object::Write(ON_BinaryArchive&) const { return false; }
bool ON_Object::Read(ON_BinaryArchive&) { return false; }

ON_VIRTUAL_OBJECT_IMPLEMENT(ON_Geometry, ON_Object, "49269553-c8c9-4572-8bec-19bef413dd51")

ON_BoundingBox ON_Geometry::BoundingBox() const {
    ON_BoundingBox box;
    if (!GetBBox(&box.m_min.x, &box.m_max.x, false)) box.Destroy();
    return box;
}
bool ON_Geometry::GetBoundingBox(ON_BoundingBox& box, bool grow) const {
    const bool had = grow && box.IsValid();
    double lo[3] = {box.m_min.x, box.m_min.y, box.m_min.z}, hi[3] = {box.m_max.x, box.m_max.y, box.m_max.z};
    const bool ok = GetBBox(lo, hi, had);
    if (ok) {
        box.m_min = ON_3dPoint(lo);
        box.m_max = ON_3dPoint(hi);
    } else if (!had) {
        box.Destroy();
    }
    return ok || had;
}
bool ON_Geometry::Translate(const ON_3dVector& delta) {
    if (!delta.IsValid()) return false;
    return Transform(ON_Xform::Translation(delta));
}
ON_Brep* ON_Geometry::BrepForm(ON_Brep*) const { return nullptr; }
