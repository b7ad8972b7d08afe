// KAM_Serializable's defaults and the class-id registry of builders; WriteElement is in binary_element.cpp.
#include "core/serializable.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

// A lock is cheap here and keeps first registrations from worker threads safe. Recursive, because a
// builder's Create runs under it and a constructor may ask the registry again.
struct Registry {
    std::recursive_mutex mutex;
    std::map<int, std::unique_ptr<KAM_SerializableBuilder>> builders;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // lives until the process ends, past static destructors
    return *registry;
}

}  // namespace

int KAM_Serializable::Write(KAM_BinaryWriter&) const { return 0; }
int KAM_Serializable::Read(KAM_BinaryReader&) { return 0; }
int KAM_Serializable::GetClassId() const { return KAM_UnsetSerialValue; }
int KAM_Serializable::GetVersion() const { return KAM_UnsetSerialValue; }
bool KAM_Serializable::IsRegistered() const { return IsSerializableClassRegistered(GetClassId()); }

bool KAM_Serializable::Register(bool replace) const {
    const int id = GetClassId();
    KAM_SerializableBuilder* builder = CreateBuilder();
    if (!builder) return false;
    if (RegisterSerializableBuilder(id, builder, replace)) return true;
    delete builder;
    return false;
}

KAM_SerializableBuilder* KAM_Serializable::CreateBuilder() const { return nullptr; }

bool KAM_Serializable::EnsureRegistered() const { return IsRegistered() || Register(false); }

KAM_Serializable_ptr KAM_Serializable::CreateByClassId(int classId) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);  // a builder may be replaced meanwhile
    auto it = registry.builders.find(classId);
    if (it == registry.builders.end()) return KAM_Serializable_ptr();
    return it->second->Create();
}

bool IsSerializableClassRegistered(int classId) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    return registry.builders.count(classId) != 0;
}

bool RegisterSerializableBuilder(int classId, KAM_SerializableBuilder* builder, bool replace) {
    if (!builder) return false;
    Registry& registry = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    auto it = registry.builders.find(classId);
    if (it != registry.builders.end()) {
        if (!replace) return false;
        it->second.reset(builder);
        return true;
    }
    registry.builders.emplace(classId, std::unique_ptr<KAM_SerializableBuilder>(builder));
    return true;
}
