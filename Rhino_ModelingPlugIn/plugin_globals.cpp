// What the library's static construction builds before the host's first call: the application and
// plug-in objects, the host commands and the module's resources.
#include "Rhino_ModelingPlugIn/analysis_commands.h"
#include "Rhino_ModelingPlugIn/deviation_commands.h"
#include "Rhino_ModelingPlugIn/about_dialog.h"
#include "Rhino_ModelingPlugIn/global_options_page.h"
#include "Rhino_ModelingPlugIn/options_dock_bar.h"
#include "Rhino_ModelingPlugIn/rhino_modeling_plugin.h"
#include "commands/selection/submesh_creation_command.h"
#include "Rhino_ModelingPlugIn/scale_view_command.h"
#include "display/webgl/write_webgl_command.h"
#include "platform/module_stub/module_resources.h"
#include "ui/modeling_app.h"
#include "ui/shell/modeling_command.h"
#include "ui/ui_resources.h"

void KamRegisterModuleResources(AFX_MODULE_STATE& state) {
    KAM_RegisterUiResources(state);
    KAM_RegisterOptionsBarResources(state);
    KAM_RegisterGlobalOptionsPageResources(state);
    // The about window's two product pictures.
    (void)state.RegisterBitmap(KAM_Dialog_TQ_About::kPictureMod, KAM_Dialog_TQ_About::kPictureWidth,
                               KAM_Dialog_TQ_About::kPictureHeight);
    (void)state.RegisterBitmap(KAM_Dialog_TQ_About::kPictureOther, KAM_Dialog_TQ_About::kPictureWidth,
                               KAM_Dialog_TQ_About::kPictureHeight);
}

namespace {

CRhino_ModelingApp the_app;
CRhino_ModelingPlugIn the_plugin;

// The host commands. A modelling family registers here when it is built:
//     KAM_ModelingHostCommand<KAM_BlendCurveCommand> the_blend_curve("<uuid>", L"TQCurveBlend", 39);
CCommandKAMWriteWebGLPlyra the_write_webgl_plyra;
KAM_ModelingHostCommand<KAM_SubmeshCreationCommand> the_submesh_creation("486729c7-b0d4-43e3-9057-60d210702aa4",
                                                                         L"TQSubmeshCreation", 61);
CCommandKAMPlyraOptions the_plyra_options;
CCommandKAMScaleView the_scale_view;
CCommandKAMCurvatureAnalysis the_curvature_analysis;
CCommandKAMShadedCurvatureAnalysis the_shaded_curvature_analysis;
CCommandKAMDeviationAnalysis the_deviation_analysis;
CCommandKAMDistanceAnalysis the_distance_analysis;

}  // namespace

CRhino_ModelingPlugIn& ThePlugIn() { return the_plugin; }
