// Writes seed inputs of the analyses chunk fuzz target into the folder given as the argument: chunks
// of deviation analyses as the writer leaves them, one with an unknown class between two, an empty
// one, and one whose groups take every document object, which the target's document (a plane and
// its offset) gives inputs, so that it is restored and calculated.

#include <cstdio>
#include <fstream>
#include <string>

#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/management/analyses_in_document.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

void Save(CRhinoDoc& doc, const std::string& folder, const std::string& name) {
    ON_MemoryArchive archive(ON::write3dm);
    if (!WriteAnalysesToDocument(doc, archive)) std::fprintf(stderr, "seed %s not written\n", name.c_str());
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(archive.Bytes().data()),
              static_cast<std::streamsize>(archive.Bytes().size()));
}

void AddDeviation(int points, const char* classIdent, bool wholeDocument = false) {
    auto d = KAM_DeviationAnalysisDefinition_ptr::Adopt(new KAM_DeviationAnalysisDefinition);
    d->InitInputGroups();
    // Object lists name objects of the writing document; every document object is there in any.
    if (wholeDocument)
        for (int g = 0; g < 2; ++g) d->SetInputGroup(g, kInputDocument, d->GetInputGroup(g).m_key);
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "KAMDeviationAnalysisDef");
    source->Invalidate();
    d->SetActive(true);
    d->SetTemporary(false);
    d->GetParameterList()->SetIntValue("DeviationNbOfPoints", points);
    if (classIdent)
        if (auto* p = KAM_KindCast<KAM_ValueParameter>(d->GetParameterList()->FindChild(kAnalysisClassIdent, true)))
            p->SetStringValue(classIdent, false);
    KAM_AnalysisManager::Instance()->AddDefinition(KAM_AnalysisDefinition_ptr(d));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    CRhinoDoc* doc = RhinoApp().NewDocument();
    StartHostDocumentAdapter();
    Save(*doc, folder, "empty");
    AddDeviation(20, nullptr);
    Save(*doc, folder, "one");
    AddDeviation(5000, "KAM_FutureAnalysisDefinition");
    AddDeviation(40, nullptr);
    Save(*doc, folder, "unknown_between");
    KAM_AnalysisManager::ReleaseInstance();
    AddDeviation(20, nullptr, true);
    Save(*doc, folder, "whole_document");
    KAM_AnalysisManager::ReleaseInstance();
    SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
    RhinoApp().CloseDocument();
    return 0;
}
