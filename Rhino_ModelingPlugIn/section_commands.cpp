// The section analysis host commands.
#include "Rhino_ModelingPlugIn/section_commands.h"

CCommandKAMSectionAnalysisClassic::CCommandKAMSectionAnalysisClassic()
    : KAM_ModelingHostCommand("5b0d6f3e-8a41-4c27-b9e2-71c3d0a4e677", L"TQSectionAnalysisClassic",
                              kSectionAnalysisClassicCommandId) {}

CCommandKAMSectionAnalysisN::CCommandKAMSectionAnalysisN()
    : KAM_ModelingHostCommand("5b0d6f3e-8a41-4c27-b9e2-71c3d0a4e667", L"TQSectionAnalysis",
                              kSectionAnalysisNCommandId) {}

void ReleaseSectionDialogs() {
    KAM_SectionAnalysisClassicDialogWnd::ReleaseWindow();
    KAM_SectionAnalysisNDialogWnd::ReleaseWindow();
}
