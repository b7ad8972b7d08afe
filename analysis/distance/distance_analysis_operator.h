// KAM_DistanceAnalysisOperator: the operator of a distance analysis command, owning the edited
// distance definition and the object lists of the measured object and its reference.
#pragma once

#include "analysis/distance/distance_analysis_definition.h"
#include "framework/analysis/analysis_operator_of.h"
#include "framework/commands/command_id.h"
#include "framework/parameters/obj_list_parameter.h"

class KAM_DistanceAnalysisOperator : public KAM_AnalysisOperatorOf<KAM_DistanceAnalysisDefinition> {
    KAM_DECLARE_KIND(KAM_DistanceAnalysisOperator, "KAM_AnalysisCmdOperator", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    // The row of the command table and the family's resources.
    static constexpr KAM_CommandId kCommandId = KAM_CommandId::kDistanceAnalysis;
    static constexpr int kBitmapId = 152;
    static constexpr const char* kDefinitionName = "KAMDistanceAnalysisDef";
    static constexpr const wchar_t* kScriptText = L"! TQDistanceAnalysis";

    // Configured as its family here: command id, name from the row's script, definition name, bitmap.
    KAM_DistanceAnalysisOperator();

    // The two object lists in the command's list as input groups 0 and 1.
    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Distance"; }
    // Nothing is computed until the object and a reference are both chosen.
    bool CanExecute(const char* stepName, int mode) override;

    const KAM_Ptr<KAM_ObjListParameter>& GetSelectedObject() const { return m_selectedObject; }
    const KAM_Ptr<KAM_ObjListParameter>& GetSelectedReferences() const { return m_selectedReferences; }

private:
    KAM_Ptr<KAM_ObjListParameter> m_selectedObject;
    KAM_Ptr<KAM_ObjListParameter> m_selectedReferences;
};
KAM_DECLARE_PTR(KAM_DistanceAnalysisOperator);
