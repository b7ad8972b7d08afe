// The section operators.
#include "analysis/sections/section_analysis_operator.h"

#include "analysis/sections/section_analysis_classic_definition.h"
#include "analysis/sections/section_analysis_n_definition.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/value_parameter.h"

KAM_SectionAnalysisClassicOperator::KAM_SectionAnalysisClassicOperator() {
    Configure(KAM_CommandId::kSectionAnalysisClassic, kSectionAnalysisClassicScript, "KAMSectionAnalysisClassicDef");
}

void KAM_SectionAnalysisClassicOperator::Configure(KAM_CommandId commandId, const wchar_t* script,
                                                   const char* definitionName) {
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
    Configure(KAM_CommandId::kSectionAnalysis, kSectionAnalysisNScript, "KAMSectionAnalysisNDef");
}

void KAM_SectionAnalysisNOperator::CreateDefinition() {
    m_definition = KAM_AnalysisDefinition_ptr::Adopt(new KAM_SectionAnalysisNDefinition);
}

KAM_SectionDynamicOperator::KAM_SectionDynamicOperator() {
    Configure(KAM_CommandId::kSectionDynamic, kSectionDynamicScript, "KAMSectionAnalysisDef");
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
    if (!m_parameterList) return result;
    // The discrete position carries the dragged plane, so that the analysis stored with the document
    // (which does not keep the dragged plane) comes back where it was left.
    KAM_Plane plane;
    const auto* dynamic = KAM_KindCast<KAM_ValueParameter>(m_parameterList->FindChild(kDynamicSectionPlane, true));
    if (dynamic && dynamic->GetPlaneValue(plane)) {
        bool known = true;
        double position = 0.0;
        switch (m_parameterList->GetIntValue(kSectionPlane)) {
            case kSectionPlaneX: position = plane.origin.x; break;
            case kSectionPlaneY: position = plane.origin.y; break;
            case kSectionPlaneZ: position = plane.origin.z; break;
            case kSectionPlaneCPlane: {
                KAM_Plane defined;
                const auto* p =
                    KAM_KindCast<KAM_ValueParameter>(m_parameterList->FindChild(kSectionDefinedPlane, true));
                known = p && p->GetPlaneValue(defined);
                if (known) position = DotProduct3d(plane.origin - defined.origin, defined.zAxis);
                break;
            }
            default: known = false; break;
        }
        if (known) m_parameterList->SetDoubleValue(kSectionDiscrete, position, true);
    }
    m_parameterList->SetIntValue(kSectionOffsetMode, kSectionDiscreteMode);
    return result;
}
