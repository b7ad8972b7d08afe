// The command table and the static menu groups.
#include "ui/shell/kam_cmds.h"

#include "platform/rhino/rhino_app.h"

using Id = KAM_CommandId;

const KAM_CmdRow KAMCmds[] = {
    {Id::kNone, L"----- do not remove -----", L""},
    {Id::kControlPointModeling, L"Control Point Modeling", L"! TQModeling"},
    {Id::kCurveApproximation, L"Curve Approximation", L"! TQCurveApproximation"},
    {Id::kEdgeApproximation, L"Edge Approximation", L"! TQEdgeApproximation"},
    {Id::kSurfaceApproximation, L"Surface Approximation", L"! TQSurfaceApproximation"},
    {Id::kSurfaceFromPoints, L"Surface from Points", L"! TQSurfaceFromPoints"},
    {Id::kSurfaceFromCurves, L"Surface from Curves", L"! TQSurfaceFromCurves"},
    {Id::kSurfaceSplit, L"Surface Split", L"! TQSurfaceSplit"},
    {Id::kSurfaceMatching, L"Surface Matching", L"! TQSurfaceMatching"},
    {Id::kCurveMatching, L"Curve Matching", L"! TQCurveMatching"},
    {Id::kPointSketch, L"Sketch Curve Point By Point", L"! TQSketch"},
    {Id::kDynSketch, L"Sketch Curve Dynamically", L"! TQDynSketch"},
    {Id::kProjection, L"Projection", L"! TQProjection"},
    {Id::kSurfaceOnMesh, L"Surface on Mesh", L"! TQSurfaceOnMesh"},
    {Id::kCurveBlend, L"Curve Blend", L"! TQCurveBlend"},
    {Id::kSurfaceBlend, L"Surface Blend", L"! TQSurfaceBlend"},
    {Id::kFilletSurface, L"FilletSurface", L"! TQFilletSurface"},
    {Id::kSurfaceChainSelection, L"Surface Chain Selection", L"! TQSurfaceChainSelection"},
    {Id::kSurfaceAlign, L"Surface Align", L"! TQSurfaceAlign"},
    {Id::kFlange, L"Flange", L"! TQFlange"},
    {Id::kMultiBlend, L"Multi Blend", L"! TQMultiBlend"},
    {Id::kOnlineHelp, L"Online Help", L""},
    {Id::kAbout, L"About...", L""},
    {Id::kPlyraOptions, L"Plyra Options", L"! TQPlyraOptions"},
    {Id::kCreateSymmetry, L"Create Symmetry", L"! TQSymmetry"},
    {Id::kAlignSymmetryPlane, L"Align to Symmetry Plane", L"! TQAlignSymmetryPlane"},
    {Id::kSubmeshCreation, L"Submesh Creation", L"!TQSubmeshCreation"},
    {Id::kHelixSurface, L"Helix Surface", L"! TQHelixSurf"},
    {Id::kSmoothing, L"Smoothing", L"! TQSmooth"},
    {Id::kSurfacesFromCurveNet, L"Surfaces From Curve Net", L"! TQSurfacesFromCurveNet"},
    {Id::kAnalysisBackground, L"", L"! _TQAnalysisBackground"},
    {Id::kAnalysisManagement, L"Management", L"! TQAnalysisManager"},
    {Id::kSectionAnalysis, L"Sections", L"! TQSectionAnalysis"},
    {Id::kLightLines, L"Light Lines", L"! TQLightLines"},
    {Id::kSectionDynamic, L"Dynamic Section", L"! TQSectionDynamic"},
    {Id::kDistanceAnalysis, L"Distance", L"! TQDistanceAnalysis"},
    {Id::kDeviationAnalysis, L"Deviation", L"! TQDeviationAnalysis"},
    {Id::kCurvatureAnalysis, L"Curvature", L"! TQCurvatureAnalysis"},
    {Id::kSurfaceMatchingAnalysis, L"Surface Matching", L"! TQSurfaceMatchingAnalysis"},
    {Id::kCurveMatchingAnalysis, L"Curve Matching", L"! TQCurveMatchingAnalysis"},
    {Id::kShadedCurvatureAnalysis, L"Shaded Curvature", L"! TQShadedCurvatureAnalysis"},
    {Id::kShadedNormalCurvatureAnalysis, L"Shaded Normal Curvature", L"! TQShadedNormalCurvatureAnalysis"},
    {Id::kGlobalMatchingAnalysis, L"Global Matching Analysis", L"! TQGlobalMatchingAnalysis"},
    {Id::kDraftAngleAnalysis, L"Draft Angle Analysis", L"! TQDraftAngleAnalysis"},
    {Id::kShadedDeviationAnalysis, L"Shaded Deviation", L"! TQShadedDeviationAnalysis"},
    {Id::kScaleView, L"Scale View", L"! TQScaleView"},
    {Id::kWriteWebGL, L"Write WebGL", L"! TQWriteWebGL File"},
    {Id::kAnalysisOnlineHelp, L"Online Help", L""},
    {Id::kSurfaceInspection, L"Surface Inspection", L"! KAMSurfaceInspection"},
    {Id::kSectionAnalysisClassic, L"Section Analysis Classic", L"! TQSectionAnalysisClassic"},
    {Id::kNone, nullptr, nullptr},
};

const int KAM_kCmdRowCount = static_cast<int>(sizeof KAMCmds / sizeof KAMCmds[0]);

const KAM_CmdRow* FindKAMCmd(int id) {
    // The placeholder answers 0; the scan stops at the end row, the only row without texts.
    for (const KAM_CmdRow* row = KAMCmds; row->menuText; ++row)
        if (KAM_IdNumber(row->id) == id) return row;
    return nullptr;
}

void RunTableCommand(int id) {
    if (const KAM_CmdRow* row = FindKAMCmd(id)) (void)RhinoApp().RunScript(row->script, 1);
}

const std::vector<KAM_MenuGroup>& KAM_StaticMenuGroups() {
    static const std::vector<KAM_MenuGroup> groups = {
        {KAM_kMainMenuGroup, L"TQ Plyra Modeling", "MOD", {}},
        {KAM_kWebGLMenuGroup, L"TQ WebGL Export", "WGL", {}},
    };
    return groups;
}

bool FindMenuGroupCode(int groupId, KAM_String& code) {
    for (const KAM_MenuGroup& group : KAM_StaticMenuGroups())
        if (group.id == groupId) {
            code = group.productCode;
            return true;
        }
    return false;
}
