// The section operators.
#include "analysis/sections/section_analysis_operator.h"

#include "analysis/sections/section_analysis_classic_definition.h"
#include "analysis/sections/section_analysis_n_definition.h"
#include "framework/parameters/par_factory.h"

KAM_SectionAnalysisClassicOperator::KAM_SectionAnalysisClassicOperator() {
    Configure(kSectionAnalysisClassicCommandId, kSectionAnalysisClassicScript, "KAMSectionAnalysisClassicDef");
}

KAM_SectionAnalysisClassicOperator::~KAM_SectionAnalysisClassicOperator() = default;

void KAM_SectionAnalysisClassicOperator::Configure(int commandId, const wchar_t* script, const char* definitionName) {
    SetCommandId(commandId);
    SetMenuText(script);
    SetDefinitionName(definitionName);
    SetBitmapId(kSectionBitmapId);
}

void KAM_SectionAnalysisClassicOperator::CreateDefinition() {
    m_definition = KAM_AnalysisDefinition_ptr::Adopt(new KAM_SectionAnalysisClassicDefinition);
}

void KAM_SectionAnalysisClassicOperator::BindParameters() {
    if (m_parameterList) {
        (void)KAM_ParFactory::CreateBoolParameter(m_parameterList, kSectionSaveButton, false, 1);
        (void)KAM_ParFactory::CreateBoolParameter(m_parameterList, kSectionSuggestScale, false, 1);
    }
    SetCommandIds(m_parameterList);
    if (m_definition) m_definition->ApplySelectAllOption(0);
}

KAM_SectionAnalysisNOperator::KAM_SectionAnalysisNOperator() {
    Configure(kSectionAnalysisNCommandId, kSectionAnalysisNScript, "KAMSectionAnalysisNDef");
}

void KAM_SectionAnalysisNOperator::CreateDefinition() {
    m_definition = KAM_AnalysisDefinition_ptr::Adopt(new KAM_SectionAnalysisNDefinition);
}

KAM_SectionDynamicOperator::KAM_SectionDynamicOperator() {
    Configure(kSectionDynamicCommandId, kSectionDynamicScript, "KAMSectionAnalysisDef");
}

KAM_SectionDynamicOperator::~KAM_SectionDynamicOperator() { m_planeTool.Reset(); }

void KAM_SectionDynamicOperator::BindParameters() {
    if (m_parameterList) {
        (void)KAM_ParFactory::CreatePlaneParameter(m_parameterList, kDynamicSectionPlane, 0);
        m_planeTool = KAM_ParFactory::CreatePlaneToolParameter(m_parameterList, kSectionPlaneToolArray);
    }
    KAM_SectionAnalysisClassicOperator::BindParameters();
}

int KAM_SectionDynamicOperator::Execute(int mode) {
    if (m_definition) m_definition->ApplySelectAllOption(mode);
    const int result = KAM_AnalysisCmdOperator::Execute(mode);
    if (m_parameterList) m_parameterList->SetIntValue(kSectionOffsetMode, kSectionDiscreteMode);
    return result;
}
