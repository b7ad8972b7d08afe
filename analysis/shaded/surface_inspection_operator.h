// KAM_SurfaceInspectionOperator: the operator of the surface inspection, which has no command of its
// own. It exists so that an inspection read back from a host document gets its command and bitmap
// ids, and binds group 0 to the object list "SI_SurfaceSelection".
#pragma once

#include "analysis/shaded/surface_inspection_definition.h"
#include "framework/analysis/analysis_operator_of.h"

inline constexpr int kSurfaceInspectionBitmapId = 1440;

class KAM_SurfaceInspectionOperator : public KAM_AnalysisOperatorOf<KAM_SurfaceInspectionDefinition> {
    KAM_DECLARE_KIND(KAM_SurfaceInspectionOperator, "KAM_AnalysisCmdOperator", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    KAM_SurfaceInspectionOperator();

    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Surface Inspection"; }
};
KAM_DECLARE_PTR(KAM_SurfaceInspectionOperator);
