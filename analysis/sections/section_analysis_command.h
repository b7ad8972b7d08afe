// The dynamic, classic and multi-plane section families' framework commands, which make the operator, control
// and dialog of one run.
#pragma once

#include "analysis/sections/section_analysis_control.h"
#include "analysis/sections/section_analysis_dialog.h"
#include "analysis/sections/section_analysis_operator.h"
#include "analysis/sections/section_dynamic_control.h"
#include "analysis/sections/section_dynamic_dialog.h"
#include "framework/commands/command_family.h"

class KAM_SectionAnalysisClassicCommand
    : public KAM_CommandFamily<KAM_SectionAnalysisClassicOperator, KAM_SectionAnalysisClassicControl,
                               KAM_SectionAnalysisClassicDialogWnd> {
    KAM_DECLARE_KIND(KAM_SectionAnalysisClassicCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_SectionAnalysisClassicCommand);

class KAM_SectionAnalysisNCommand : public KAM_CommandFamily<KAM_SectionAnalysisNOperator, KAM_SectionAnalysisNControl,
                                                             KAM_SectionAnalysisNDialogWnd> {
    KAM_DECLARE_KIND(KAM_SectionAnalysisNCommand, "KAM_CommandBase", "KAM_EventSubscriber")

public:
    // The family's page rather than the one its class name gives (the host command asks this type).
    KAM_WString GetHelpTopic() const { return L"KAM_SectionAnalysis.htm"; }
};
KAM_DECLARE_PTR(KAM_SectionAnalysisNCommand);

class KAM_SectionDynamicCommand
    : public KAM_CommandFamily<KAM_SectionDynamicOperator, KAM_SectionDynamicControl, KAM_SectionDynamicDialogWnd> {
    KAM_DECLARE_KIND(KAM_SectionDynamicCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_SectionDynamicCommand);
