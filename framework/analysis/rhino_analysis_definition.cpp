// KAM_Rhino_AnalysisDefinition: document objects for document-mode groups and the group records.
#include "framework/analysis/rhino_analysis_definition.h"

#include "document/events/tmp_cmd_results.h"
#include "document/wrappers/rhino_doc_iterator.h"
#include "framework/parameters/document_access.h"

bool KAM_Rhino_AnalysisDefinition::WriteData(const KAM_BaseUnknown_ptr& archive) {
    const KAM_Abstract_DocumentAccess_ptr access = GetDocumentAccess();
    if (!access) return false;
    for (int group = 0; group < kGroupCount; ++group) {
        const KAM_AnalysisInputGroup& g = GetInputGroup(group);
        if (!access->WriteInt(archive, g.m_mode) || !access->WriteString(archive, g.m_key) ||
            !access->WriteInt(archive, g.m_typeFilter))
            return false;
    }
    return true;
}

bool KAM_Rhino_AnalysisDefinition::ReadData(const KAM_BaseUnknown_ptr& archive) {
    const KAM_Abstract_DocumentAccess_ptr access = GetDocumentAccess();
    if (!access) return false;
    for (int group = 0; group < kGroupCount; ++group) {
        int mode = 0, filter = 0;
        KAM_String key;
        if (!access->ReadInt(archive, mode) || !access->ReadString(archive, key) || !access->ReadInt(archive, filter))
            return false;
        const bool otherMode = mode != GetInputGroup(group).m_mode;
        SetInputGroup(group, mode, key);
        if (otherMode) SetInputGroupFilter(group, filter);
    }
    return true;
}

void KAM_Rhino_AnalysisDefinition::CollectInputFeatures(int mode, KAM_FeatureList& out, int typeFilter) {
    out.Empty();
    if (mode != kInputDocument) return;
    KAM_RhinoDocIterator it;
    it.SetTypeFilter(typeFilter);
    it.m_acceptExtrusions = true;
    for (KAM_FeatureObj_ptr f = it.First(); f; f = it.Next()) out.Append(f);
    KAM_FeatureList results;
    KAM_TmpCmdResults::GetResults(-1, results);
    for (const KAM_FeatureObj_ptr& f : results)
        if (f && FeatureKindPassesFilter(f->GetFeatureKind(), typeFilter)) out.Append(f);
}
