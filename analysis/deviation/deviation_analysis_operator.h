// KAM_DeviationAnalysisOperator: the operator of a deviation analysis command, owning the edited
// deviation definition and the two object lists of its test objects and references.
#pragma once

#include "analysis/deviation/deviation_analysis_definition.h"
#include "framework/analysis/analysis_operator_of.h"
#include "framework/commands/command_id.h"
#include "framework/parameters/obj_list_parameter.h"

class KAM_DeviationAnalysisOperator : public KAM_AnalysisOperatorOf<KAM_DeviationAnalysisDefinition> {
    KAM_DECLARE_KIND(KAM_DeviationAnalysisOperator, "KAM_AnalysisCmdOperator", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    // The row of the command table and the family's resources.
    static constexpr KAM_CommandId kCommandId = KAM_CommandId::kDeviationAnalysis;
    static constexpr int kBitmapId = 122;
    static constexpr const char* kDefinitionName = "KAMDeviationAnalysisDef";
    static constexpr const wchar_t* kScriptText = L"! TQDeviationAnalysis";

    KAM_DeviationAnalysisOperator() = default;

    // What the command does before DefineParameters: the command id, the command name from the
    // row's script text, the definition name and the bitmap id.
    void Configure() { KAM_ConfigureFromRow(*this); }

    // The definition's input groups, then the two object lists of the command's list.
    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Deviation"; }
    // Nothing is computed until test objects and references are both chosen.
    bool CanExecute(const char* stepName, int mode) override;

    const KAM_Ptr<KAM_ObjListParameter>& GetSelectedObjects() const { return m_selectedObjects; }
    const KAM_Ptr<KAM_ObjListParameter>& GetSelectedReferences() const { return m_selectedReferences; }

private:
    KAM_Ptr<KAM_ObjListParameter> m_selectedObjects;
    KAM_Ptr<KAM_ObjListParameter> m_selectedReferences;
};
KAM_DECLARE_PTR(KAM_DeviationAnalysisOperator);
