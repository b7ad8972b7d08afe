// The analyses chunk: what the plug-in's document callbacks write and read inside their chunk.
#include "analysis/management/analyses_in_document.h"

#include <cstring>
#include <memory>

#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/deviation/deviation_analysis_operator.h"
#include "analysis/matching/curve_matching_analysis_definition.h"
#include "analysis/matching/curve_matching_analysis_operator.h"
#include "analysis/matching/surface_matching_analysis_definition.h"
#include "analysis/matching/surface_matching_analysis_operator.h"
#include "analysis/sections/section_analysis_classic_definition.h"
#include "analysis/sections/section_analysis_n_definition.h"
#include "analysis/sections/section_analysis_operator.h"
#include "analysis/matching/global_matching_analysis_operator.h"
#include "analysis/shaded/draft_angle_analysis_operator.h"
#include "analysis/shaded/shaded_normal_curvature_command.h"
#include "analysis/shaded/shaded_deviation_command.h"
#include "analysis/shaded/shaded_deviation_definition.h"
#include "analysis/shaded/surface_inspection_definition.h"
#include "analysis/shaded/surface_inspection_operator.h"
#include "analysis/curvature/curvature_analysis_command.h"
#include "analysis/curvature/curvature_analysis_definition.h"
#include "analysis/shaded/shaded_curvature_analysis_command.h"
#include "analysis/shaded/shaded_curvature_analysis_definition.h"
#include "analysis/distance/distance_analysis_definition.h"
#include "analysis/distance/distance_analysis_operator.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/analysis/analysis_display.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/document_access.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/rhino/rhino_app.h"

namespace {

template <class Definition>
KAM_AnalysisDefinition* MakeDefinition() {
    return new Definition;
}

template <class Operator>
KAM_AnalysisCmdOperator* MakeOperator() {
    return new Operator;
}

// For the operators that are configured after construction.
template <class Operator>
KAM_AnalysisCmdOperator* MakeConfiguredOperator() {
    auto* op = new Operator;
    op->Configure();
    return op;
}

// One row of the factory: the stored class name, the definition and the operator whose
// constructor-set ids the list receives.
struct FactoryRow {
    const char* classIdent;
    KAM_AnalysisDefinition* (*createDefinition)();
    KAM_AnalysisCmdOperator* (*createOperator)();
};

// Rows exist for the classes whose command operators exist; a record of any other class is read
// and skipped whole.
const FactoryRow kFactory[] = {
    {"KAM_DeviationAnalysisDefinition", MakeDefinition<KAM_DeviationAnalysisDefinition>,
     MakeConfiguredOperator<KAM_DeviationAnalysisOperator>},
    {"KAM_SurfaceMatchingAnalysisDefinition", MakeDefinition<KAM_SurfaceMatchingAnalysisDefinition>,
     MakeConfiguredOperator<KAM_SurfaceMatchingAnalysisOperator>},
    {"KAM_CurveMatchingAnalysisDefinition", MakeDefinition<KAM_CurveMatchingAnalysisDefinition>,
     MakeConfiguredOperator<KAM_CurveMatchingAnalysisOperator>},
    {"KAM_SectionAnalysisClassicDefinition", MakeDefinition<KAM_SectionAnalysisClassicDefinition>,
     MakeOperator<KAM_SectionAnalysisClassicOperator>},
    // The name under which older documents stored classic sections.
    {"KAM_SectionAnalysisDefinition", MakeDefinition<KAM_SectionAnalysisClassicDefinition>,
     MakeOperator<KAM_SectionAnalysisClassicOperator>},
    {"KAM_SectionAnalysisNDefinition", MakeDefinition<KAM_SectionAnalysisNDefinition>,
     MakeOperator<KAM_SectionAnalysisNOperator>},
    {"KAM_GlobalMatchingAnalysisDefinition", MakeDefinition<KAM_GlobalMatchingAnalysisDefinition>,
     MakeOperator<KAM_GlobalMatchingAnalysisOperator>},
    {"KAM_DraftAngleAnalysisDefinition", MakeDefinition<KAM_DraftAngleAnalysisDefinition>,
     MakeOperator<KAM_DraftAngleAnalysisOperator>},
    {"KAM_ShadedNormalCurvatureAnalysisDefinition", MakeDefinition<KAM_ShadedNormalCurvatureAnalysisDefinition>,
     MakeOperator<KAM_ShadedNormalCurvatureAnalysisOperator>},
    {"KAM_SurfaceInspectionDefinition", MakeDefinition<KAM_SurfaceInspectionDefinition>,
     MakeOperator<KAM_SurfaceInspectionOperator>},
    {"KAM_CurvatureAnalysisDefinition", MakeDefinition<KAM_CurvatureAnalysisDefinition>,
     [] {
         auto* op = new KAM_CurvatureAnalysisOperator;
         KAM_ConfigureAnalysisOperator(*op, KAM_CommandId::kCurvatureAnalysis, "KAMCurvatureAnalysisDef",
                                       kCurvatureAnalysisBitmapId);
         return static_cast<KAM_AnalysisCmdOperator*>(op);
     }},
    {"KAM_ShadedCurvatureAnalysisDefinition", MakeDefinition<KAM_ShadedCurvatureAnalysisDefinition>,
     MakeOperator<KAM_ShadedCurvatureAnalysisOperator>},
    {"KAM_DistanceAnalysisDefinition", MakeDefinition<KAM_DistanceAnalysisDefinition>,
     MakeOperator<KAM_DistanceAnalysisOperator>},
    {"KAM_ShadedDistanceAnalysisDefinition", MakeDefinition<KAM_ShadedDistanceAnalysisDefinition>,
     MakeOperator<KAM_ShadedDistanceAnalysisOperator>},
};

KAM_RhinoArchive_ptr Wrap(CRhinoDoc& document, ON_BinaryArchive& archive) {
    return KAM_RhinoArchive_ptr::Adopt(new KAM_RhinoArchive(&document, &archive));
}

// The group records of a record whose definition is not made: read and dropped.
bool SkipGroupRecords(const KAM_Abstract_DocumentAccess_ptr& access, const KAM_BaseUnknown_ptr& archive) {
    for (int group = 0; group < KAM_AnalysisDefinition::kGroupCount; ++group) {
        int mode = 0, filter = 0;
        KAM_String key;
        if (!access->ReadInt(archive, mode) || !access->ReadString(archive, key) || !access->ReadInt(archive, filter))
            return false;
    }
    return true;
}

void PublishRecalculated(const KAM_AnalysisManager_ptr& manager, int serialNumber) {
    KAM_AnalysisModifyEvent event(serialNumber, KAM_AnalysisManager::kRecalculated);
    manager->Publish(event);
}

}  // namespace

KAM_AnalysisDefinition_ptr CreateAnalysisDefinitionByClassIdent(const KAM_ParameterList_ptr& list) {
    if (!list) return {};
    const auto* ident = KAM_KindCast<KAM_ValueParameter>(list->FindChild(kAnalysisClassIdent, true));
    if (!ident || ident->GetStorageType() != ParTypeStringValue) return {};
    for (const FactoryRow& row : kFactory) {
        if (std::strcmp(ident->GetStringValue().c_str(), row.classIdent) != 0) continue;
        KAM_AnalysisDefinition_ptr definition = KAM_AnalysisDefinition_ptr::Adopt(row.createDefinition());
        // The stored ids give way to the current command table's before the values are copied.
        auto op = KAM_AnalysisCmdOperator_ptr::Adopt(row.createOperator());
        op->SetCommandIds(list);
        return definition;
    }
    return {};
}

bool WriteAnalysesToDocument(CRhinoDoc& document, ON_BinaryArchive& archive) {
    const KAM_RhinoArchive_ptr handle = Wrap(document, archive);
    const KAM_BaseUnknown_ptr base(handle);
    KAM_AnalysisDefinitionArray all;
    KAM_AnalysisManager::Instance()->GetAnalyses(all);
    // Only definitions with a persistent list write a record: the count is theirs, so that a reader
    // never takes the next record's bytes for a missing one.
    KAM_AnalysisDefinitionArray written;
    for (const KAM_AnalysisDefinition_ptr& d : all) {
        const KAM_ParameterList_ptr list = d ? d->GetParameterList() : KAM_ParameterList_ptr();
        if (list && list->IsPersistent()) written.Append(d);
    }
    if (!archive.WriteInt(written.GetCount())) return false;
    for (const KAM_AnalysisDefinition_ptr& d : written) {
        d->SetVersion(2, 0);
        if (!WriteParameterListToArchive(handle, d->GetParameterList(), true)) return false;
        if (!d->WriteData(base)) return false;
    }
    return true;
}

bool ReadAnalysesFromDocument(CRhinoDoc& document, ON_BinaryArchive& archive, int major, int minor) {
    const KAM_RhinoArchive_ptr handle = Wrap(document, archive);
    const KAM_BaseUnknown_ptr base(handle);
    const KAM_Abstract_DocumentAccess_ptr access = GetDocumentAccess();
    int count = 0;
    if (!access || !archive.ReadInt(&count) || count < 0) return false;
    const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
    int restored = 0;
    bool ok = true;
    // Each record is read before the next is tried: a large count over few bytes ends at the first
    // record that is not there, having allocated nothing ahead.
    for (int i = 0; i < count && ok; ++i) {
        KAM_ParameterList_ptr list;
        if (!ReadParameterListFromArchive(handle, list, 0) || !list) {
            if (list) list->Invalidate();
            ok = false;
            break;
        }
        KAM_AnalysisDefinition_ptr definition = CreateAnalysisDefinitionByClassIdent(list);
        if (!definition) {
            ok = SkipGroupRecords(access, base);
            list->Invalidate();
            continue;
        }
        definition->SetTemporary(false);
        definition->SetEdited(false);
        definition->SetRunId(-1);
        ok = definition->ReadData(base);
        definition->BuildParameterList(list, list->GetKey());
        if (ok && definition->CheckVersion(major, minor) && definition->HasInputs()) {
            // A restored analysis is drawn by the analysis display, which no command may have made yet
            // in this session: it must hear of the addition.
            if (restored == 0) (void)KAM_RhinoAnalysisDisplay::Instance();
            manager->AddDefinition(definition);
            (void)definition->Calculate(KAM_AnalysisManager::kExternalUpdateMode);
            PublishRecalculated(manager, definition->GetSerialNumber());
            ++restored;
        } else {
            definition->Deactivate();
        }
        list->Invalidate();
    }
    if (restored > 0 && !AnalysisBackgroundRunning) (void)RhinoApp().RunScript(kAnalysisBackgroundScript, 1);
    return ok;
}
