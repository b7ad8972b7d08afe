// Writes seed inputs of the .k3dm fuzz target into the folder given as the argument: the example
// scene as a document with two plug-in chunks, an empty document, and a block instance.
#include <fstream>
#include <sstream>
#include <string>

#include "platform/opennurbs/on_point_geometry.h"
#include "platform/rhino/host/k3dm_archive.h"
#include "platform/rhino/host/scene_reader.h"

namespace {

void Put(const std::string& path, const kamhost::K3dmFile& f) {
    ON_MemoryArchive out(ON::write3dm);
    if (!kamhost::WriteK3dm(f, out)) return;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<std::streamsize>(out.Bytes().size()));
}

kamhost::K3dmFile Empty() {
    kamhost::K3dmFile f;
    f.layers.push_back({ON_wString(L"Default"), true});
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string folder = argv[1];
    std::ifstream in(std::string(KAM_SOURCE_DIR) + "/examples/scene.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    kamhost::Scene scene;
    std::string error;
    if (!kamhost::ReadScene(text.str(), "scene.json", scene, error)) return 1;
    kamhost::K3dmFile f = Empty();
    f.has_tolerance = true;
    f.tolerance = 0.01;
    f.layers.push_back({ON_wString(L"Reference"), false});
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        kamhost::K3dmObject o;
        (void)ON_CreateUuid(o.attributes.m_uuid);
        o.attributes.m_name = ON_wString(L"o");
        o.attributes.m_layer_index = static_cast<int>(i % 2);
        o.geometry = std::move(scene.objects[i].geometry);
        f.objects.push_back(std::move(o));
    }
    ON_UUID a, b;
    (void)ON_CreateUuid(a);
    (void)ON_CreateUuid(b);
    f.chunks.push_back({a, {0x10, 42, 0, 0, 0}});
    f.chunks.push_back({b, {}});
    Put(folder + "/seed-scene", f);
    Put(folder + "/seed-empty", Empty());
    kamhost::K3dmFile instance = Empty();
    kamhost::K3dmObject o;
    (void)ON_CreateUuid(o.attributes.m_uuid);
    o.parts.emplace_back(new ON_Point(ON_3dPoint(1, 2, 3)));
    o.xform = ON_Xform::Translation(ON_3dVector(0, 0, 1));
    instance.objects.push_back(std::move(o));
    Put(folder + "/seed-instance", instance);
    return 0;
}
