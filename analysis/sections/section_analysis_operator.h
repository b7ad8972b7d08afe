// The section operators: each owns its section definition, adds the command's button keys and lets
// the definition pick its inputs.
#pragma once

#include "framework/analysis/analysis_cmd_operator.h"

inline constexpr int kSectionBitmapId = 120;
inline constexpr const char* kSectionSaveButton = "SectionSaveButton";
// The scripts of the command table's rows.
inline constexpr const wchar_t* kSectionAnalysisClassicScript = L"! TQSectionAnalysisClassic";
inline constexpr const wchar_t* kSectionAnalysisNScript = L"! TQSectionAnalysis";
inline constexpr const wchar_t* kSectionDynamicScript = L"! TQSectionDynamic";
inline constexpr const char* kSectionPlaneToolArray = "SectionPlaneToolArray";

class KAM_SectionAnalysisClassicOperator : public KAM_AnalysisCmdOperator {
    KAM_DECLARE_KIND(KAM_SectionAnalysisClassicOperator, "KAM_AnalysisCmdOperator", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    KAM_SectionAnalysisClassicOperator();

    void CreateDefinition() override;
    // The save and suggest-scale buttons, then the definition's select-all option.
    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Section"; }

protected:
    // The command's id, name (its table row's script from the first letter), definition list name and
    // bitmap.
    void Configure(KAM_CommandId commandId, const wchar_t* script, const char* definitionName);
};
KAM_DECLARE_PTR(KAM_SectionAnalysisClassicOperator);

class KAM_SectionAnalysisNOperator : public KAM_SectionAnalysisClassicOperator {
    KAM_DECLARE_KIND(KAM_SectionAnalysisNOperator, "KAM_SectionAnalysisClassicOperator", "KAM_AnalysisCmdOperator",
                     "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    KAM_SectionAnalysisNOperator();
    void CreateDefinition() override;
};
KAM_DECLARE_PTR(KAM_SectionAnalysisNOperator);

// The dragged plane's operator: the classic definition sectioning with the one plane the control
// writes, a plane manipulator's list, and never a background run.
class KAM_SectionDynamicOperator : public KAM_SectionAnalysisClassicOperator {
    KAM_DECLARE_KIND(KAM_SectionDynamicOperator, "KAM_SectionAnalysisClassicOperator", "KAM_AnalysisCmdOperator",
                     "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    KAM_SectionDynamicOperator();
    ~KAM_SectionDynamicOperator() override;

    // The select-all option, the base's execution, then the plane set reads discrete (2).
    int Execute(int mode) override;
    // The classic keys, the single plane and the manipulator's list.
    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Dyn Section"; }

    const KAM_ParameterList_ptr& GetPlaneToolList() const { return m_planeTool; }

private:
    KAM_ParameterList_ptr m_planeTool;
};
KAM_DECLARE_PTR(KAM_SectionDynamicOperator);
