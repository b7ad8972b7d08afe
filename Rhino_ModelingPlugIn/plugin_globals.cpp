// What the library's static construction builds before the host's first call: the application and
// plug-in objects, the host commands and the module's resources.
#include "Rhino_ModelingPlugIn/analysis_commands.h"
#include "Rhino_ModelingPlugIn/light_lines_commands.h"
#include "Rhino_ModelingPlugIn/normal_curvature_commands.h"
#include "Rhino_ModelingPlugIn/analysis_management_commands.h"
#include "analysis/management/analysis_admin_dialog.h"
#include "Rhino_ModelingPlugIn/analysis_host_commands.h"
#include "Rhino_ModelingPlugIn/control_point_modeling_command.h"
#include "Rhino_ModelingPlugIn/deviation_commands.h"
#include "Rhino_ModelingPlugIn/shaded_deviation_commands.h"
#include "Rhino_ModelingPlugIn/about_dialog.h"
#include "Rhino_ModelingPlugIn/curve_matching_command.h"
#include "Rhino_ModelingPlugIn/global_options_page.h"
#include "Rhino_ModelingPlugIn/matching_commands.h"
#include "Rhino_ModelingPlugIn/options_dock_bar.h"
#include "Rhino_ModelingPlugIn/rhino_modeling_plugin.h"
#include "commands/approximation/curve_approximation_dialog.h"
#include "commands/approximation/edge_approximation_dialog.h"
#include "commands/approximation/surface_approximation_dialog.h"
#include "commands/helix/helix_surf_dialog.h"
#include "commands/patches/flange_dialog.h"
#include "commands/patches/surfaces_from_curve_net_dialog.h"
#include "commands/patches/patch_from_curves_dialog.h"
#include "commands/smoothing/smooth_cmd_dialog.h"
#include "commands/patches/multi_blend_dialog.h"
#include "commands/patches/patch4_points_dialog.h"
#include "commands/patches/patch_trim_dialog.h"
#include "commands/sketch/sketch_dialogs.h"
#include "commands/matching/surface_align_dialog.h"
#include "commands/approximation/projection_dialog.h"
#include "commands/selection/submesh_creation_command.h"
#include "commands/selection/quick_surfacing_command.h"
#include "commands/symmetry/align_symmetry_plane_dialog.h"
#include "commands/symmetry/create_symmetry_dialog.h"
#include "commands/selection/surface_chain_selection_command.h"
#include "Rhino_ModelingPlugIn/scale_view_command.h"
#include "Rhino_ModelingPlugIn/section_commands.h"
#include "Rhino_ModelingPlugIn/section_dynamic_command.h"
#include "Rhino_ModelingPlugIn/surface_matching_command.h"
#include "Rhino_ModelingPlugIn/surface_blend_command.h"
#include "Rhino_ModelingPlugIn/curve_blend_command.h"
#include "Rhino_ModelingPlugIn/fillet_surface_command.h"
#include "display/webgl/write_webgl_command.h"
#include "platform/module_stub/module_resources.h"
#include "ui/modeling_app.h"
#include "ui/shell/modeling_command.h"
#include "ui/ui_resources.h"

void KamRegisterModuleResources(AFX_MODULE_STATE& state) {
    KAM_RegisterUiResources(state);
    KAM_RegisterOptionsBarResources(state);
    KAM_RegisterGlobalOptionsPageResources(state);
    KAM_RegisterAnalysisAdminResources(state);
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
KAM_ModelingHostCommand<KAM_CreateSymmetryCommand> the_create_symmetry("cdbe25f7-cb10-4705-82b3-37c9867e8477",
                                                                       L"TQSymmetry", 78);
KAM_ModelingHostCommand<KAM_AlignSymmetryPlaneCommand> the_align_symmetry_plane("97ccc2e3-1d5b-450b-9749-767e2662b173",
                                                                                L"TQAlignSymmetryPlane", 79);
CCommandKAMCurveMatching the_curve_matching;
KAM_ModelingHostCommand<KAM_HelixSurfCommand> the_helix_surf("609c3c3a-6c6d-48f9-8b5a-a58377d58bda", L"TQHelixSurf",
                                                             43);
// The approximation commands.
KAM_ModelingHostCommand<KAM_CurveApproximationCommand> the_curve_approximation("3f6b2c1e-8d4a-4e7b-9c15-2a7e5d90b413",
                                                                               L"TQCurveApproximation", 23);
KAM_ModelingHostCommand<KAM_SurfaceApproximationCommand> the_surface_approximation(
    "a52d7e19-4c3b-4f86-b0e2-6d1f8c93a7e5", L"TQSurfaceApproximation", 25);
KAM_ModelingHostCommand<KAM_EdgeApproximationCommand> the_edge_approximation("c8e4b1d2-6f3a-4e59-8b07-d15a9e2c7f36",
                                                                             L"TQEdgeApproximation", 24);
KAM_ModelingHostCommand<KAM_SurfaceChainSelectionCommand> the_surface_chain_selection(
    "5b1f0e6a-3c2d-4e8f-9a7b-1c6d2e4f8a90", L"TQSurfaceChainSelection", 62);
KAM_ModelingHostCommand<KAM_QuickSurfacingCommand> the_quick_surfacing("0d3c8a52-7e41-4b9f-a6d2-93f5c1e8b764",
                                                                       L"TQSurfaceOnMesh", 63);
// Surface Align
class CCommandKAMSurfaceAlign : public KAM_ModelingHostCommand<KAM_SurfaceAlignCommand> {
public:
    CCommandKAMSurfaceAlign()
        : KAM_ModelingHostCommand("5f30706b-14a2-42c1-8b91-a7f593fa63be", L"TQSurfaceAlign", 36) {}
};
CCommandKAMSurfaceAlign the_surface_align;
// Surface Matching, row 35.
CCommandKAMSurfaceMatching the_surface_matching;
// Surface Blend, row 40.
CCommandKAMSurfaceBlend the_surface_blend;
// Fillet Surface, row 44.
CCommandKAMFilletSurface the_fillet_surface;
CCommandKAMDynamicModeling the_dynamic_modeling;
KAM_ModelingHostCommand<KAM_ProjectionCommand> the_projection("3f6b2d1e-8a47-4c59-b0e3-7d2a9c6e5f14", L"TQProjection",
                                                              30);
CCommandKAMPlyraOptions the_plyra_options;
CCommandKAMScaleView the_scale_view;
CCommandKAMCurvatureAnalysis the_curvature_analysis;
CCommandKAMShadedCurvatureAnalysis the_shaded_curvature_analysis;
CCommandKAMSurfaceMatchingAnalysis the_surface_matching_analysis;
CCommandKAMCurveMatchingAnalysis the_curve_matching_analysis;
CCommandKAMSectionAnalysisClassic the_section_analysis_classic;
CCommandKAMSectionAnalysisN the_section_analysis;
CCommandKAMGlobalMatchingAnalysis the_global_matching_analysis;
CCommandKAMLightLines the_light_lines;
CCommandKAMDraftAngleAnalysis the_draft_angle_analysis;
CCommandKAMShadedNormalCurvatureAnalysis the_shaded_normal_curvature_analysis;
CCommandKAMAnalysisManager the_analysis_manager;
CCommandKAMAnalysisAdmin the_analysis_admin;
CCommandKAMAnalysisBackgroundCmd the_analysis_background;
CCommandKAMAnalysisToggleCmd the_analysis_toggle;
CCommandKAMSectionDynamic the_section_dynamic;
CCommandKAMDeviationAnalysis the_deviation_analysis;
CCommandKAMDistanceAnalysis the_distance_analysis;
CCommandKAMShadedDistanceAnalysis the_shaded_distance_analysis;
// The patch commands.
KAM_ModelingHostCommand<KAM_FlangeCommand> the_flange("8e2b4c71-5d3a-4f60-9a1e-7c4b2d9f0e36", L"TQFlange", 33);
KAM_ModelingHostCommand<KAM_SurfacesFromCurveNetCommand> the_surfaces_from_curve_net(
    "c41d7a93-2e6b-4b85-8f0c-5a9e3d17b642", L"TQSurfacesFromCurveNet", 82);
// Surface from Curves, row 60.
KAM_ModelingHostCommand<KAM_PatchFromCurvesCommand> the_surface_from_curves("5b0e7c29-83d4-4a61-b9f2-1d6e4a8c3f57",
                                                                            L"TQSurfaceFromCurves", 60);
KAM_ModelingHostCommand<KAM_SmoothCmdCommand> the_smooth("21393e24-9e69-4407-aee5-8b2da1b689bd", L"TQSmooth", 34);
// Multi Blend, row 37.
KAM_ModelingHostCommand<KAM_MultiBlendCommand> the_multi_blend("d2464bdd-37a7-4205-a5bc-5f149f204af2", L"TQMultiBlend",
                                                               37);
// Surface from Points, row 26.
KAM_ModelingHostCommand<KAM_Patch4PointsCommand> the_surface_from_points("5b7e2c90-8d14-4a3f-b6e1-29c0f7a4d853",
                                                                         L"TQSurfaceFromPoints", 26);
KAM_ModelingHostCommand<KAM_DynSketchCommand> the_dyn_sketch("63f6bd08-ba63-40b3-b7f7-ff50c4139959", L"TQDynSketch",
                                                             29);
KAM_ModelingHostCommand<KAM_PointSketchCommand> the_point_sketch("b2aa3b2b-e554-46a0-83de-f648ee265fdc", L"TQSketch",
                                                                 28);
// Curve Blend, row 39.
CCommandKAMCurveBlend the_curve_blend;
// Surface Split, row 41.
KAM_ModelingHostCommand<KAM_PatchTrimCommand> the_surface_split("5f0c9e27-84a1-4d3b-b6e2-19d7a4c35e80",
                                                                L"TQSurfaceSplit", 41);

}  // namespace

CRhino_ModelingPlugIn& ThePlugIn() { return the_plugin; }
