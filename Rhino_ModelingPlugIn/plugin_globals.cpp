// What the library's static construction builds before the host's first call: the application and
// plug-in objects, the host commands and the module's resources.
#include "Rhino_ModelingPlugIn/analysis_commands.h"
#include "Rhino_ModelingPlugIn/rhino_modeling_plugin.h"
#include "display/webgl/write_webgl_command.h"
#include "platform/module_stub/module_resources.h"
#include "ui/modeling_app.h"
#include "ui/ui_resources.h"

void KamRegisterModuleResources(AFX_MODULE_STATE& state) { KAM_RegisterUiResources(state); }

namespace {

CRhino_ModelingApp the_app;
CRhino_ModelingPlugIn the_plugin;

// The host commands. A modelling family registers here when it is built:
//     KAM_ModelingHostCommand<KAM_BlendCurveCommand> the_blend_curve("<uuid>", L"TQCurveBlend", 39);
CCommandKAMWriteWebGLPlyra the_write_webgl_plyra;
CCommandKAMCurvatureAnalysis the_curvature_analysis;
CCommandKAMShadedCurvatureAnalysis the_shaded_curvature_analysis;

}  // namespace

CRhino_ModelingPlugIn& ThePlugIn() { return the_plugin; }
