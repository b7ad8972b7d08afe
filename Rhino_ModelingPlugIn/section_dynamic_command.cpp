// The dynamic section host command.
#include "Rhino_ModelingPlugIn/section_dynamic_command.h"

CCommandKAMSectionDynamic::CCommandKAMSectionDynamic()
    : KAM_ModelingHostCommand("5b0d6f3e-8a41-4c27-b9e2-71c3d0a4e648", L"TQSectionDynamic", kSectionDynamicCommandId) {}

void ReleaseSectionDynamicDialog() { KAM_SectionDynamicDialogWnd::ReleaseWindow(); }
