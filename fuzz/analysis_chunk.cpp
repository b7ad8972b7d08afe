// libFuzzer target: arbitrary bytes as the analyses of the plug-in's document chunk, read over a
// memory archive into the analysis manager of a document holding a plane and its offset. The reader
// must stay safe (counts, class names, types, nesting) and leave listed analyses that write again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/management/analyses_in_document.h"
#include "document/events/model_event_handler.h"
#include "framework/analysis/analysis_display.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/document_access.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

CRhinoDoc* Document() {
    static CRhinoDoc* doc = [] {
        CRhinoDoc* d = RhinoApp().NewDocument();
        for (double z : {0.0, 0.5}) {
            ON_NurbsSurface s(3, false, 2, 2, 2, 2);
            (void)s.MakeClampedUniformKnotVector(0, 1.0);
            (void)s.MakeClampedUniformKnotVector(1, 1.0);
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) (void)s.SetCV(i, j, ON_3dPoint(4.0 * i, 3.0 * j, z));
            (void)d->AddSurfaceObject(s);
        }
        StartHostDocumentAdapter();
        return d;
    }();
    return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CRhinoDoc* doc = Document();
    {
        const std::vector<unsigned char> bytes(data, data + size);
        ON_MemoryArchive archive(bytes.data(), bytes.size());
        (void)ReadAnalysesFromDocument(*doc, archive, 2, 0);
    }
    // Whatever was restored writes again (into memory, which cannot fail).
    ON_MemoryArchive out(ON::write3dm);
    if (!WriteAnalysesToDocument(*doc, out)) __builtin_trap();
    KAM_RhinoAnalysisDisplay::ReleaseInstance();
    KAM_AnalysisManager::ReleaseInstance();
    return 0;
}
