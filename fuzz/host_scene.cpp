// Fuzz target: the headless host's scene reader. An accepted scene must hold only valid geometry;
// a refused one must be empty and say where.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rhino/host/scene_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    kamhost::Scene scene;
    std::string error;
    if (!kamhost::ReadScene(text, "f.json", scene, error)) {
        if (!scene.objects.empty() || !scene.layers.empty() || error.rfind("f.json:", 0) != 0) __builtin_trap();
        return 0;
    }
    for (const kamhost::SceneObject& o : scene.objects) {
        if (o.geometry && !o.geometry->IsValid()) __builtin_trap();
        for (const auto& part : o.parts)
            if (!part || !part->IsValid()) __builtin_trap();
        if (!o.geometry && o.parts.empty()) __builtin_trap();
    }
    return 0;
}
