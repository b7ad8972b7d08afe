// The command table and the static menu groups.
#include "ui/shell/kam_cmds.h"

#include "platform/rhino/rhino_app.h"

const KAM_CmdRow KAMCmds[] = {
    {0, L"----- do not remove -----", L""},
    {22, L"Control Point Modeling", L"! TQModeling"},
    {23, L"Curve Approximation", L"! TQCurveApproximation"},
    {24, L"Edge Approximation", L"! TQEdgeApproximation"},
    {25, L"Surface Approximation", L"! TQSurfaceApproximation"},
    {26, L"Surface from Points", L"! TQSurfaceFromPoints"},
    {60, L"Surface from Curves", L"! TQSurfaceFromCurves"},
    {41, L"Surface Split", L"! TQSurfaceSplit"},
    {35, L"Surface Matching", L"! TQSurfaceMatching"},
    {38, L"Curve Matching", L"! TQCurveMatching"},
    {28, L"Sketch Curve Point By Point", L"! TQSketch"},
    {29, L"Sketch Curve Dynamically", L"! TQDynSketch"},
    {30, L"Projection", L"! TQProjection"},
    {63, L"Surface on Mesh", L"! TQSurfaceOnMesh"},
    {39, L"Curve Blend", L"! TQCurveBlend"},
    {40, L"Surface Blend", L"! TQSurfaceBlend"},
    {44, L"FilletSurface", L"! TQFilletSurface"},
    {62, L"Surface Chain Selection", L"! TQSurfaceChainSelection"},
    {36, L"Surface Align", L"! TQSurfaceAlign"},
    {33, L"Flange", L"! TQFlange"},
    {37, L"Multi Blend", L"! TQMultiBlend"},
    {21, L"Online Help", L""},
    {20, L"About...", L""},
    {42, L"Plyra Options", L"! TQPlyraOptions"},
    {78, L"Create Symmetry", L"! TQSymmetry"},
    {79, L"Align to Symmetry Plane", L"! TQAlignSymmetryPlane"},
    {61, L"Submesh Creation", L"!TQSubmeshCreation"},
    {43, L"Helix Surface", L"! TQHelixSurf"},
    {34, L"Smoothing", L"! TQSmooth"},
    {82, L"Surfaces From Curve Net", L"! TQSurfacesFromCurveNet"},
    {47, L"", L"! _TQAnalysisBackground"},
    {46, L"Management", L"! TQAnalysisManager"},
    {67, L"Sections", L"! TQSectionAnalysis"},
    {68, L"Light Lines", L"! TQLightLines"},
    {48, L"Dynamic Section", L"! TQSectionDynamic"},
    {53, L"Distance", L"! TQDistanceAnalysis"},
    {52, L"Deviation", L"! TQDeviationAnalysis"},
    {49, L"Curvature", L"! TQCurvatureAnalysis"},
    {50, L"Surface Matching", L"! TQSurfaceMatchingAnalysis"},
    {51, L"Curve Matching", L"! TQCurveMatchingAnalysis"},
    {54, L"Shaded Curvature", L"! TQShadedCurvatureAnalysis"},
    {55, L"Shaded Normal Curvature", L"! TQShadedNormalCurvatureAnalysis"},
    {69, L"Global Matching Analysis", L"! TQGlobalMatchingAnalysis"},
    {57, L"Draft Angle Analysis", L"! TQDraftAngleAnalysis"},
    {56, L"Shaded Deviation", L"! TQShadedDeviationAnalysis"},
    {58, L"Scale View", L"! TQScaleView"},
    {59, L"Write WebGL", L"! TQWriteWebGL File"},
    {45, L"Online Help", L""},
    {70, L"Surface Inspection", L"! KAMSurfaceInspection"},
    {77, L"Section Analysis Classic", L"! TQSectionAnalysisClassic"},
    {0, nullptr, nullptr},
};

const int KAM_kCmdRowCount = static_cast<int>(sizeof KAMCmds / sizeof KAMCmds[0]);

const KAM_CmdRow* FindKAMCmd(int id) {
    // The placeholder answers 0; the scan stops at the end row, the only row without texts.
    for (const KAM_CmdRow* row = KAMCmds; row->menuText; ++row)
        if (row->id == id) return row;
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
