// The light-line analysis family's host commands.
#include "Rhino_ModelingPlugIn/light_lines_commands.h"

#include "display/displayables/light_line_state.h"

CCommandKAMLightLines::CCommandKAMLightLines()
    : KAM_ModelingHostCommand("c2a41e07-5d3b-4f68-9e1a-3b7f0c4d2a68", L"TQLightLines", kLightLinesCommandId) {}

CCommandKAMDraftAngleAnalysis::CCommandKAMDraftAngleAnalysis()
    : KAM_ModelingHostCommand("c2a41e07-5d3b-4f68-9e1a-3b7f0c4d2a57", L"TQDraftAngleAnalysis",
                              kDraftAngleAnalysisCommandId) {}

void ReleaseLightLinesAndDraftDialogs() {
    KAM_DraftAngleAnalysisDialogWnd::ReleaseWindow();
    KAM_LightLinesDialogWnd::ReleaseWindow();
    ReleaseLightLinesConduit();
    KAM_LightLineState::Get().m_active = false;
}
