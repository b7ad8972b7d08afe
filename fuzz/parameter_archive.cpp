// libFuzzer target: arbitrary bytes as parameter-list records in the host archive (the plug-in's
// chunk of a document), read into a new list over a memory archive, with object references resolved
// in a document that holds a few objects. The reader must stay safe (nesting, counts, types) and
// leave a list that can be written and freed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/events/model_event_handler.h"
#include "framework/parameters/document_access.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_point.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

CRhinoDoc* Document() {
    static CRhinoDoc* doc = [] {
        CRhinoDoc* d = RhinoApp().NewDocument();
        for (int i = 0; i < 3; ++i) (void)d->AddPointObject(ON_3dPoint(i, 0, 0));
        StartHostDocumentAdapter();
        return d;
    }();
    return doc;
}

bool Read(const std::vector<unsigned char>& bytes, KAM_ParameterList_ptr& list) {
    ON_MemoryArchive archive(bytes.data(), bytes.size());
    const KAM_RhinoArchive_ptr handle = KAM_RhinoArchive_ptr::Adopt(new KAM_RhinoArchive(Document(), &archive));
    return ReadParameterListFromArchive(handle, list, 0);
}

bool Write(const KAM_ParameterList_ptr& list) {
    ON_MemoryArchive archive(ON::write3dm);
    const KAM_RhinoArchive_ptr handle = KAM_RhinoArchive_ptr::Adopt(new KAM_RhinoArchive(Document(), &archive));
    return WriteParameterListToArchive(handle, list, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KAM_ParameterList_ptr list;
    const bool ok = Read(std::vector<unsigned char>(data, data + size), list);
    // Whatever was read writes again (into memory, which cannot fail).
    if (list && !Write(list)) __builtin_trap();
    (void)ok;
    if (list) list->Invalidate();
    return 0;
}
