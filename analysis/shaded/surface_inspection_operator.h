// KAM_SurfaceInspectionOperator: the operator of the surface inspection, which has no command of its
// own. It exists so that an inspection read back from a host document gets its command and bitmap
// ids, and binds group 0 to the object list "SI_SurfaceSelection".
#pragma once

#include "framework/analysis/analysis_cmd_operator.h"

inline constexpr int kSurfaceInspectionBitmapId = 1440;

class KAM_SurfaceInspectionOperator : public KAM_AnalysisCmdOperator {
    KAM_DECLARE_KIND(KAM_SurfaceInspectionOperator, "KAM_AnalysisCmdOperator", "KAM_CmdOperatorBase",
                     "KAM_EventSubscriber")

public:
    KAM_SurfaceInspectionOperator();
    ~KAM_SurfaceInspectionOperator() override;

    void CreateDefinition() override;
    void BindParameters() override;
    KAM_WString GetDisplayName() const override { return L"Surface Inspection"; }
};
KAM_DECLARE_PTR(KAM_SurfaceInspectionOperator);
