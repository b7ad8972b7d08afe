// The names and tables read by the commands and analyses.
#include "ui/shell/shell_names.h"

#include <cstring>

const KAM_AnalysisCreationEntry KAM_kAnalysisCreationTable[9] = {
    {KAM_CommandId::kCurvatureAnalysis, "CreateCurvature"},
    {KAM_CommandId::kCurveMatchingAnalysis, "CreateCurveMatching"},
    {KAM_CommandId::kDistanceAnalysis, "CreateDistance"},
    {KAM_CommandId::kDeviationAnalysis, "CreateDeviation"},
    {KAM_CommandId::kSectionAnalysis, "CreateSections"},
    {KAM_CommandId::kShadedCurvatureAnalysis, "CreateShadedCurvature"},
    {KAM_CommandId::kSurfaceMatchingAnalysis, "CreateSurfaceMatching"},
    {KAM_CommandId::kDraftAngleAnalysis, "CreateDraftAngle"},
    {KAM_CommandId::kShadedDeviationAnalysis, "CreateShadedDeviation"},
};

const KAM_AnalysisCreationEntry* FindAnalysisCreationEntry(const char* name) {
    if (!name) return nullptr;
    for (const KAM_AnalysisCreationEntry& entry : KAM_kAnalysisCreationTable)
        if (std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

const char* const KAM_kSurfaceAlignEdgeNames[4] = {"Edge1", "Edge2", "Edge3", "Edge4"};
const char* const KAM_kSurfaceMatchingSurfaceNames[2] = {"MatchingSurface", "ReferenceSurface"};
const char* const KAM_kBlendSurfaceEdgeNames[2] = {"Edge0", "Edge1"};
const char* const KAM_kFilletSurfaceEdgeNames[2] = {"Edge0", "Edge1"};
const char* const KAM_kFilletSurfaceFittingEdgeNames[2] = {"FittingEdge0", "FittingEdge1"};

const char* const KAM_kAlignSymmetryPlaneNames[13] = {
    "KAMAlignSymmetryPlane",
    "KAMAlignSymmetryPlane_SELECTION",
    "KAMAlignSymmetryPlane_NOT_CONSIDERED_SELECTION",
    "KAMAlignSymmetryPlane_MIRRORED_GEOMETRY_LIST",
    "KAMAlignSymmetryPlane_SELECT_ALL",
    "KAMAlignSymmetryPlane_SELECT_BUTTON",
    "KAMAlignSymmetryPlane_TOLERANCE",
    "KAMAlignSymmetryPlane_PLANE",
    "KAMAlignSymmetryPlane_CONTINUITY",
    "KAMAlignSymmetryPlane_BLEND_FACTOR",
    "KAMAlignSymmetryPlane_BLEND_FACTOR_CHECK_BOX",
    "KAMAlignSymmetryPlane_PLANE_TOOL",
    "KAMAlignSymmetryPlane_DISPLAY_PHANTOMS",
};

// One key is spelled as the dialogs that read it spell it.
const char* const KAM_kCreateSymmetryNames[9] = {
    "KAMCreateSymmetry",
    "KAMCreateSymmetry_SELECTION",
    "KAMCreateSymmetry_SELECT_BUTTON",
    "KAMCreateSymmetry_MODE",
    "KAMCreateSymmetry_PLANE",
    "KAMCreateSymmetry_PLANE_TOOL",
    "KAMCreateSymmetry_INVERT_SYMMETRY_PLANE",
    "KAM_CreateSymmetry_OPTIMEIZE_SYMMETRY_PLANE",
    "KAMCreateSymmetry_CREATE_CPLANE_BUTTON",
};
