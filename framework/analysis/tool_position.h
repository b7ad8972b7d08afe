// KAM_PlaceToolAtGroupBox: the label position of the analyses that measure the objects of input
// group 0 against those of group 1, at the centre of one group's box.
#pragma once

#include "document/wrappers/feature_geometry.h"
#include "framework/analysis/analysis_definition.h"

// The tool at the centre of the box of the group pick chooses from the two boxes' diagonals (-1 for
// an empty group; pick is never asked with both empty). With both groups empty the tool goes to the
// origin and the answer is false.
template <class Pick>
bool KAM_PlaceToolAtGroupBox(KAM_AnalysisDefinition& definition, Pick&& pick) {
    KAM_FeatureList groups[2];
    const KAM_ParameterList_ptr list = definition.GetParameterList();
    definition.GetInputFeatures(0, list, groups[0]);
    definition.GetInputFeatures(1, list, groups[1]);
    if (groups[0].IsEmpty() && groups[1].IsEmpty()) {
        definition.SetToolPosition(KAM_Point3d(0.0, 0.0, 0.0));
        return false;
    }
    ON_3dPoint lo[2], hi[2], centre[2];
    double diagonal[2] = {-1.0, -1.0};
    for (int g = 0; g < 2; ++g) {
        if (groups[g].IsEmpty()) continue;
        GetFeaturesBoundingBox(groups[g], lo[g], hi[g], centre[g]);
        diagonal[g] = (hi[g] - lo[g]).Length();
    }
    const int g = pick(diagonal[0], diagonal[1]);
    definition.SetToolPosition(KAM_Point3d(centre[g].x, centre[g].y, centre[g].z));
    return true;
}
