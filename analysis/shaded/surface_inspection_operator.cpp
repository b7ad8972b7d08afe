// The surface inspection operator.
#include "analysis/shaded/surface_inspection_operator.h"

#include "analysis/curvature/curvature_analysis_command.h"
#include "analysis/shaded/surface_inspection_definition.h"
#include "framework/parameters/par_factory.h"

KAM_SurfaceInspectionOperator::KAM_SurfaceInspectionOperator() {
    KAM_ConfigureAnalysisOperator(*this, KAM_CommandId::kSurfaceInspection, "KAMSurfaceInspectionDef",
                                  kSurfaceInspectionBitmapId);
}

void KAM_SurfaceInspectionOperator::BindParameters() {
    if (!m_definition || !m_parameterList) return;
    (void)KAM_ParFactory::CreateObjListParameter(m_parameterList, kSurfaceInspectionSelection, 1);
    m_definition->SetInputGroup(0, kInputObjectList, kSurfaceInspectionSelection);
    SetCommandIds(m_parameterList);
}
