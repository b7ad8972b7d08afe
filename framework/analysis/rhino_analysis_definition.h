// KAM_Rhino_AnalysisDefinition: the host-side base of every concrete analysis definition, which
// collects document objects for the input groups and stores the groups in the host document.
#pragma once

#include "framework/analysis/analysis_definition.h"

class KAM_Rhino_AnalysisDefinition : public KAM_AnalysisDefinition {
    KAM_DECLARE_KIND(KAM_Rhino_AnalysisDefinition, "KAM_AnalysisDefinition", "KAM_Serializable")

public:
    // The two group records (mode, key, filter) through the document access; false at the first
    // field that fails, the rest untouched. A read mode equal to the group's keeps its filter.
    bool WriteData(const KAM_BaseUnknown_ptr& archive) override;
    bool ReadData(const KAM_BaseUnknown_ptr& archive) override;
    // Mode 4 only: the document's objects passing the filter, extrusions included, then the open
    // runs' temporary results passing it; every other mode leaves out empty.
    void CollectInputFeatures(int mode, KAM_FeatureList& out, int typeFilter) override;

protected:
    KAM_Rhino_AnalysisDefinition() = default;
};
KAM_DECLARE_PTR(KAM_Rhino_AnalysisDefinition);
