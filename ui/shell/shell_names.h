// The names and tables the commands and analyses of the plug-in read, fixed at load.
#pragma once

#include "framework/commands/command_id.h"

struct KAM_AnalysisCreationEntry {
    KAM_CommandId id;  // a command-table id
    const char* name;
};

extern const KAM_AnalysisCreationEntry KAM_kAnalysisCreationTable[9];
// The entry of that name; null for a name the table lacks.
const KAM_AnalysisCreationEntry* FindAnalysisCreationEntry(const char* name);

extern const char* const KAM_kSurfaceAlignEdgeNames[4];
extern const char* const KAM_kSurfaceMatchingSurfaceNames[2];
extern const char* const KAM_kBlendSurfaceEdgeNames[2];
extern const char* const KAM_kFilletSurfaceEdgeNames[2];
extern const char* const KAM_kFilletSurfaceFittingEdgeNames[2];
// The parameter-list name first, then the keys.
extern const char* const KAM_kAlignSymmetryPlaneNames[13];
extern const char* const KAM_kCreateSymmetryNames[9];
