// KAM_CurveMatchingAnalysisDefinition: the persistent curve matching analysis: its parameters (plain
// keys, never an instance suffix), one remembered graph scale per mode, and its stored results.
#pragma once

#include "analysis/matching/curve_matching_analysis_definition_impl.h"
#include "framework/analysis/rhino_analysis_definition.h"
#include "framework/parameters/parameter_ui.h"

class KAM_CurveMatchingAnalysisDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(KAM_CurveMatchingAnalysisDefinition, "KAM_Rhino_AnalysisDefinition", "KAM_AnalysisDefinition",
                     "KAM_Serializable")

public:
    static constexpr const char* kSubListName = "CurveMatchingAnalysisParList";
    static constexpr const char* kObjectSelection = "CMD_ObjectSelection";
    static constexpr const char* kReferenceSelection = "CMD_ReferingObjectSelection";

    KAM_CurveMatchingAnalysisDefinition();
    ~KAM_CurveMatchingAnalysisDefinition() override;

    static KAM_String ActivityFlagKey();
    KAM_String GetActivityFlagKey() const override { return ActivityFlagKey(); }
    void InitInputGroups() override;
    bool Calculate(int transactionMode) override;
    bool CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) override;
    bool NeedsRecalculation(const KAM_String& key) override;
    KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr& parent, const KAM_String& listName,
                                           bool lock) override;
    bool ResetToolPosition() override;
    void ClearDisplay(bool redraw);

    // The own list's mode change restores that mode's scale, a typed scale is remembered, the adjust
    // button applies the suggested scale.
    using KAM_Rhino_AnalysisDefinition::UpdateUI;
    void UpdateUI(const KAM_String& changedKey) { UpdateUI(GetParameterList(), changedKey); }
    // The same on a command's UI list, which also enables the adjust entry exactly for the modes
    // other than position.
    void UpdateUI(const KAM_ParameterList_ptr& list, const KAM_String& changedKey);
    // The UI sub-list of the analysis's entries in a command's UI list, locked.
    using KAM_Rhino_AnalysisDefinition::BuildParameterListUI;
    void BuildParameterListUI(const KAM_ParameterListUI_ptr& commandList);
    void ApplyParameters(const KAM_ParameterList_ptr& list);
    void StoreResults(bool dispatch);
    void SetEvaluationParameters(double parameter, double referenceParameter);
    // The remembered scale of a mode (1, 2, 4, 8, 16); null for another value.
    double* ScaleOfMode(int mode);

    KAM_CurveMatchingAnalysisDefinitionImpl& Impl() { return *m_impl; }

private:
    KAM_CurveMatchingAnalysisDefinitionImpl_ptr m_impl;
    double m_scaleMode1 = 1.0;
    double m_scaleMode2 = 3.0;
    double m_scaleMode4 = 15.0;
    double m_scaleMode8 = 3.0;
    double m_scaleMode16 = 15.0;
};
KAM_DECLARE_PTR(KAM_CurveMatchingAnalysisDefinition);
