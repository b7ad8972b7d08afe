// Writes seed inputs of the parameter archive fuzz target into the folder given as the argument:
// parameter lists of every value type, nested lists and object lists, as the host archive holds them.

#include <cstdio>
#include <fstream>
#include <string>

#include "framework/parameters/document_access.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_binary_archive.h"

namespace {

void Save(const std::string& folder, const std::string& name, const KAM_ParameterList_ptr& list) {
    ON_MemoryArchive archive(ON::write3dm);
    const KAM_RhinoArchive_ptr handle = KAM_RhinoArchive_ptr::Adopt(new KAM_RhinoArchive(nullptr, &archive));
    if (!WriteParameterListToArchive(handle, list, true)) std::fprintf(stderr, "seed %s not written\n", name.c_str());
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(archive.Bytes().data()),
              static_cast<std::streamsize>(archive.Bytes().size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr::Adopt(new KAM_RhinoDocAccess));
    KAM_ParameterList_ptr list = KAM_ParFactory::CreateRootParameterList(KAM_String("L"), 1);
    const int types[] = {ParTypeIntValue,        ParTypeBoolValue,        ParTypeDoubleValue,  ParTypeAngleValue,
                         ParTypeStringValue,     ParTypewStringValue,     ParTypeIntListValue, ParTypeDoubleListValue,
                         ParTypeStringListValue, ParTypeWstringListValue, ParTypePoint,        ParTypePlane,
                         ParTypeLongValue,       ParTypeBoolListValue};
    for (int t : types)
        (void)KAM_ParFactory::CreateValueParameter(list, KAM_String(("v" + std::to_string(t)).c_str()), t, 1, 10);
    Save(folder, "values", list);
    KAM_ParameterList_ptr nested = KAM_ParFactory::CreateParameterList(list, KAM_String("N"), 1);
    KAM_ParameterList_ptr deeper = KAM_ParFactory::CreateParameterList(nested, KAM_String("D"), 1);
    (void)KAM_ParFactory::CreateIntParameter(deeper, KAM_String("depth"), 2, 1);
    (void)KAM_ParFactory::CreateObjListParameter(nested, KAM_String("objects"), 1);
    Save(folder, "nested", list);
    list->Invalidate();
    SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
    return 0;
}
