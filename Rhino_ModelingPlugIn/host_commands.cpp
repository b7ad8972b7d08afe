// The main plug-in's host commands, one object each, made by the library's static construction in this
// order, which is the order the host lists them in. A modelling or analysis family registers one line
// here with its command-table id by name.
#include "Rhino_ModelingPlugIn/analysis_host_commands.h"
#include "Rhino_ModelingPlugIn/analysis_management_commands.h"
#include "Rhino_ModelingPlugIn/control_point_modeling_command.h"
#include "Rhino_ModelingPlugIn/options_dock_bar.h"
#include "Rhino_ModelingPlugIn/scale_view_command.h"
#include "analysis/curvature/curvature_analysis_command.h"
#include "analysis/deviation/deviation_analysis_command.h"
#include "analysis/distance/distance_analysis_command.h"
#include "analysis/matching/global_matching_analysis_command.h"
#include "analysis/matching/matching_analysis_commands.h"
#include "analysis/sections/light_lines_command.h"
#include "analysis/sections/section_analysis_command.h"
#include "analysis/shaded/draft_angle_analysis_command.h"
#include "analysis/shaded/shaded_curvature_analysis_command.h"
#include "analysis/shaded/shaded_deviation_command.h"
#include "analysis/shaded/shaded_normal_curvature_command.h"
#include "commands/approximation/curve_approximation_dialog.h"
#include "commands/approximation/edge_approximation_dialog.h"
#include "commands/approximation/projection_dialog.h"
#include "commands/approximation/surface_approximation_dialog.h"
#include "commands/blend/curve_blend/blend_curve_dialog.h"
#include "commands/blend/fillet_surface/fillet_surface_dialog.h"
#include "commands/blend/surface_blend/blend_surface_dialog.h"
#include "commands/helix/helix_surf_dialog.h"
#include "commands/matching/curve_matching_dialog.h"
#include "commands/matching/surface_align_dialog.h"
#include "commands/matching/surface_matching_dialog.h"
#include "commands/patches/flange_dialog.h"
#include "commands/patches/multi_blend_dialog.h"
#include "commands/patches/patch4_points_dialog.h"
#include "commands/patches/patch_from_curves_dialog.h"
#include "commands/patches/patch_trim_dialog.h"
#include "commands/patches/surfaces_from_curve_net_dialog.h"
#include "commands/selection/quick_surfacing_command.h"
#include "commands/selection/submesh_creation_command.h"
#include "commands/selection/surface_chain_selection_command.h"
#include "commands/sketch/sketch_dialogs.h"
#include "commands/smoothing/smooth_cmd_dialog.h"
#include "commands/symmetry/align_symmetry_plane_dialog.h"
#include "commands/symmetry/create_symmetry_dialog.h"
#include "display/webgl/write_webgl_command.h"
#include "framework/commands/command_id.h"
#include "ui/shell/modeling_command.h"

namespace {

using Id = KAM_CommandId;
template <class Framework>
using Host = KAM_ModelingHostCommand<Framework>;

CCommandKAMWriteWebGLPlyra the_write_webgl_plyra;
Host<KAM_SubmeshCreationCommand> the_submesh_creation{"486729c7-b0d4-43e3-9057-60d210702aa4", L"TQSubmeshCreation",
                                                      Id::kSubmeshCreation};
Host<KAM_CreateSymmetryCommand> the_create_symmetry{"cdbe25f7-cb10-4705-82b3-37c9867e8477", L"TQSymmetry",
                                                    Id::kCreateSymmetry};
Host<KAM_AlignSymmetryPlaneCommand> the_align_symmetry_plane{"97ccc2e3-1d5b-450b-9749-767e2662b173",
                                                             L"TQAlignSymmetryPlane", Id::kAlignSymmetryPlane};
Host<KAM_CurveMatchingCommand> the_curve_matching{"3f6b2d8e-9c41-4a57-b0e3-7d2c5a91e64f", L"TQCurveMatching",
                                                  Id::kCurveMatching};
Host<KAM_HelixSurfCommand> the_helix_surf{"609c3c3a-6c6d-48f9-8b5a-a58377d58bda", L"TQHelixSurf", Id::kHelixSurface};
Host<KAM_CurveApproximationCommand> the_curve_approximation{"3f6b2c1e-8d4a-4e7b-9c15-2a7e5d90b413",
                                                            L"TQCurveApproximation", Id::kCurveApproximation};
Host<KAM_SurfaceApproximationCommand> the_surface_approximation{"a52d7e19-4c3b-4f86-b0e2-6d1f8c93a7e5",
                                                                L"TQSurfaceApproximation", Id::kSurfaceApproximation};
Host<KAM_EdgeApproximationCommand> the_edge_approximation{"c8e4b1d2-6f3a-4e59-8b07-d15a9e2c7f36",
                                                          L"TQEdgeApproximation", Id::kEdgeApproximation};
Host<KAM_SurfaceChainSelectionCommand> the_surface_chain_selection{
    "5b1f0e6a-3c2d-4e8f-9a7b-1c6d2e4f8a90", L"TQSurfaceChainSelection", Id::kSurfaceChainSelection};
Host<KAM_QuickSurfacingCommand> the_quick_surfacing{"0d3c8a52-7e41-4b9f-a6d2-93f5c1e8b764", L"TQSurfaceOnMesh",
                                                    Id::kSurfaceOnMesh};
Host<KAM_SurfaceAlignCommand> the_surface_align{"5f30706b-14a2-42c1-8b91-a7f593fa63be", L"TQSurfaceAlign",
                                                Id::kSurfaceAlign};
Host<KAM_SurfaceMatchingCommand> the_surface_matching{"3f8e2b61-94c7-4d0a-b5e3-7a1c6d2f9e35", L"TQSurfaceMatching",
                                                      Id::kSurfaceMatching};
Host<KAM_BlendSurfaceCommand> the_surface_blend{"8c2e5a17-3b9d-4f60-a1c4-6d7e0b2f9a48", L"TQSurfaceBlend",
                                                Id::kSurfaceBlend};
Host<KAM_FilletSurfaceCommand> the_fillet_surface{"4b7e19c2-8d35-4a60-9f1e-3c52a8d07b61", L"TQFilletSurface",
                                                  Id::kFilletSurface};
CCommandKAMDynamicModeling the_dynamic_modeling;
Host<KAM_ProjectionCommand> the_projection{"3f6b2d1e-8a47-4c59-b0e3-7d2a9c6e5f14", L"TQProjection", Id::kProjection};
CCommandKAMPlyraOptions the_plyra_options;
CCommandKAMScaleView the_scale_view;
Host<KAM_CurvatureAnalysisCommand> the_curvature_analysis{"c2a41e07-5d3b-4f68-9e1a-3b7f0c4d2a49",
                                                          L"TQCurvatureAnalysis", Id::kCurvatureAnalysis};
Host<KAM_ShadedCurvatureAnalysisCommand> the_shaded_curvature_analysis{
    "c2a41e07-5d3b-4f68-9e1a-3b7f0c4d2a54", L"TQShadedCurvatureAnalysis", Id::kShadedCurvatureAnalysis};
Host<KAM_SurfaceMatchingAnalysisCommand> the_surface_matching_analysis{
    "7d51c0a2-3e84-4b19-a6f2-5c0e9b1d2a50", L"TQSurfaceMatchingAnalysis", Id::kSurfaceMatchingAnalysis};
Host<KAM_CurveMatchingAnalysisCommand> the_curve_matching_analysis{
    "7d51c0a2-3e84-4b19-a6f2-5c0e9b1d2a51", L"TQCurveMatchingAnalysis", Id::kCurveMatchingAnalysis};
Host<KAM_SectionAnalysisClassicCommand> the_section_analysis_classic{
    "5b0d6f3e-8a41-4c27-b9e2-71c3d0a4e677", L"TQSectionAnalysisClassic", Id::kSectionAnalysisClassic};
Host<KAM_SectionAnalysisNCommand> the_section_analysis{"5b0d6f3e-8a41-4c27-b9e2-71c3d0a4e667", L"TQSectionAnalysis",
                                                       Id::kSectionAnalysis};
Host<KAM_GlobalMatchingAnalysisCommand> the_global_matching_analysis{
    "c2a41e07-5d3b-4f68-9e1a-3b7f0c4d2a69", L"TQGlobalMatchingAnalysis", Id::kGlobalMatchingAnalysis};
Host<KAM_LightLinesCommand> the_light_lines{"c2a41e07-5d3b-4f68-9e1a-3b7f0c4d2a68", L"TQLightLines", Id::kLightLines};
Host<KAM_DraftAngleAnalysisCommand> the_draft_angle_analysis{"c2a41e07-5d3b-4f68-9e1a-3b7f0c4d2a57",
                                                             L"TQDraftAngleAnalysis", Id::kDraftAngleAnalysis};
Host<KAM_ShadedNormalCurvatureAnalysisCommand> the_shaded_normal_curvature_analysis{
    "e111a891-2475-4182-a178-1afa15d2bd00", L"TQShadedNormalCurvatureAnalysis", Id::kShadedNormalCurvatureAnalysis};
CCommandKAMAnalysisManager the_analysis_manager;
CCommandKAMAnalysisAdmin the_analysis_admin;
CCommandKAMAnalysisBackgroundCmd the_analysis_background;
CCommandKAMAnalysisToggleCmd the_analysis_toggle;
Host<KAM_SectionDynamicCommand> the_section_dynamic{"5b0d6f3e-8a41-4c27-b9e2-71c3d0a4e648", L"TQSectionDynamic",
                                                    Id::kSectionDynamic};
Host<KAM_DeviationAnalysisCommand> the_deviation_analysis{"5e8d3b21-7a4c-4f0e-b6d2-9c1a4e7f3b52",
                                                          L"TQDeviationAnalysis", Id::kDeviationAnalysis};
Host<KAM_DistanceAnalysisCommand> the_distance_analysis{"5e8d3b21-7a4c-4f0e-b6d2-9c1a4e7f3b53", L"TQDistanceAnalysis",
                                                        Id::kDistanceAnalysis};
Host<KAM_ShadedDistanceAnalysisCommand> the_shaded_distance_analysis{
    "5e8d3b21-7a4c-4f0e-b6d2-9c1a4e7f3b56", L"TQShadedDeviationAnalysis", Id::kShadedDeviationAnalysis};
Host<KAM_FlangeCommand> the_flange{"8e2b4c71-5d3a-4f60-9a1e-7c4b2d9f0e36", L"TQFlange", Id::kFlange};
Host<KAM_SurfacesFromCurveNetCommand> the_surfaces_from_curve_net{"c41d7a93-2e6b-4b85-8f0c-5a9e3d17b642",
                                                                  L"TQSurfacesFromCurveNet", Id::kSurfacesFromCurveNet};
Host<KAM_PatchFromCurvesCommand> the_surface_from_curves{"5b0e7c29-83d4-4a61-b9f2-1d6e4a8c3f57", L"TQSurfaceFromCurves",
                                                         Id::kSurfaceFromCurves};
Host<KAM_SmoothCmdCommand> the_smooth{"21393e24-9e69-4407-aee5-8b2da1b689bd", L"TQSmooth", Id::kSmoothing};
Host<KAM_MultiBlendCommand> the_multi_blend{"d2464bdd-37a7-4205-a5bc-5f149f204af2", L"TQMultiBlend", Id::kMultiBlend};
Host<KAM_Patch4PointsCommand> the_surface_from_points{"5b7e2c90-8d14-4a3f-b6e1-29c0f7a4d853", L"TQSurfaceFromPoints",
                                                      Id::kSurfaceFromPoints};
Host<KAM_DynSketchCommand> the_dyn_sketch{"63f6bd08-ba63-40b3-b7f7-ff50c4139959", L"TQDynSketch", Id::kDynSketch};
Host<KAM_PointSketchCommand> the_point_sketch{"b2aa3b2b-e554-46a0-83de-f648ee265fdc", L"TQSketch", Id::kPointSketch};
Host<KAM_BlendCurveCommand> the_curve_blend{"4b7d19e2-6c3a-4f85-9e21-a0d5c8f3b617", L"TQCurveBlend", Id::kCurveBlend};
Host<KAM_PatchTrimCommand> the_surface_split{"5f0c9e27-84a1-4d3b-b6e2-19d7a4c35e80", L"TQSurfaceSplit",
                                             Id::kSurfaceSplit};

}  // namespace
