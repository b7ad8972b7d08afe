// KAM_GlobalMatchingAnalysisDefinition: the persistent global matching analysis: its parameters, the
// start of the background pairing, and the result table filled when the pairing has finished.
#pragma once

#include "analysis/matching/global_matching_analysis_definition_impl.h"
#include "framework/analysis/rhino_analysis_definition.h"

class KAM_GlobalMatchingAnalysisDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(KAM_GlobalMatchingAnalysisDefinition, "KAM_Rhino_AnalysisDefinition", "KAM_AnalysisDefinition",
                     "KAM_Serializable")

public:
    static constexpr const char* kActivityFlagKey = "GlobalMatchingAnalysisActivityFlag";
    static constexpr const char* kObjectSelection = "GMD_ObjectSelection";
    static constexpr const char* kResultArray = "GMD_ResultArray";
    static constexpr const char* kModelChanged = "GMD_ModelChanged";
    // The document's surfaces and polysurfaces, as the input type filter.
    static constexpr int kSurfacesAndPolysurfaces = 3;

    KAM_GlobalMatchingAnalysisDefinition();
    ~KAM_GlobalMatchingAnalysisDefinition() override;

    KAM_String GetActivityFlagKey() const override { return KAM_String(kActivityFlagKey); }
    bool Calculate(int transactionMode) override;
    // Never embedded in a command.
    bool CalculateFromCommandList(bool, const KAM_Transaction_ptr&) override { return false; }
    // The user restarts the pairing; no setting recalculates it.
    bool NeedsRecalculation(const KAM_String&) override { return false; }
    KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr& parent, const KAM_String& listName,
                                           bool lock) override;
    void ApplySelectAllOption(int transactionMode) override;
    void ApplySelectAllOption() { ApplySelectAllOption(0); }
    // A running pairing is stopped and joined and its pairs released: it reads the document's objects.
    void Deactivate() override;
    void ClearDisplay(bool redraw);

    // Results and settings
    void RefreshDisplay();
    void ApplyParameters(const KAM_ParameterList_ptr& list);
    void ApplyResultSelection(const KAM_ParameterList_ptr& list);
    void ClearResultArray();
    void ClearSelectedPairs();
    void FillResultArray();

    KAM_GlobalMatchingAnalysisDefinitionImpl& Impl() { return *m_impl; }

private:
    KAM_GlobalMatchingAnalysisDefinitionImpl_ptr m_impl;
};
KAM_DECLARE_PTR(KAM_GlobalMatchingAnalysisDefinition);
