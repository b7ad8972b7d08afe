// KAM_DraftAngleAnalysisDefinition: the persistent draft angle analysis. Its list holds the draft
// vector, angle, direction flags and defect-curve tolerances, and receives the class shares and the
// suggested draft vector after each computation.
#pragma once

#include "analysis/shaded/draft_angle_analysis_definition_impl.h"
#include "framework/analysis/rhino_analysis_definition.h"
#include "framework/parameters/parameter_ui.h"

inline constexpr const char* kDraftAngleActivityFlag = "DraftAngleAnalysisActivityFlag";
inline constexpr const char* kDraftAngleParList = "DraftAngleAnalysisParList";
inline constexpr const char* kDraftAngleSelection = "DAA_SurfaceSelection";

class KAM_DraftAngleAnalysisDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(KAM_DraftAngleAnalysisDefinition, "KAM_Rhino_AnalysisDefinition", "KAM_AnalysisDefinition",
                     "KAM_Serializable")

public:
    // Input kinds of the select-all option: surfaces, polysurfaces and meshes.
    static constexpr int kSelectAllFilter = 7;

    KAM_DraftAngleAnalysisDefinition();
    ~KAM_DraftAngleAnalysisDefinition() override;

    static KAM_String ActivityFlagKey(const KAM_String& instance);
    KAM_String GetActivityFlagKey() const override { return kDraftAngleActivityFlag; }
    // Active: group 0 computed with the own list, results stored unless mode 1 (notified in mode 5).
    // Inactive: the display cleared, true.
    bool Calculate(int transactionMode) override;
    bool CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) override;
    bool NeedsRecalculation(const KAM_String& key) override;
    KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr& parent, const KAM_String& listName,
                                           bool lock) override;
    void AfterBuildParameterList() override;
    // Group 0: every surface, polysurface and mesh of the document, or the object list.
    void ApplySelectAllOption(int transactionMode) override;
    using KAM_AnalysisDefinition::BuildParameterListUI;
    void BuildParameterListUI(const KAM_ParameterListUI_ptr& commandUI);

    // The settings into the implementation, tolerances clamped; the draft vector always from the own
    // list, unitized, (0, 0, 0) unless it holds three components.
    void ApplyParameters(const KAM_ParameterList_ptr& list);
    // Percent shares to two decimals and the suggested vector; all unset when the areas are. The
    // clamped tolerances are written back.
    void StoreResults(bool notify);

    KAM_DraftAngleAnalysisDefinitionImpl& Implementation() { return *m_impl; }

private:
    void FetchReferences();

    KAM_ValueParameter_ptr m_draftVector;
    KAM_ValueParameter_ptr m_suggestedVector;
    KAM_DraftAngleAnalysisDefinitionImpl_ptr m_impl;
};
KAM_DECLARE_PTR(KAM_DraftAngleAnalysisDefinition);
