// The kernel geometry of a list of features, as the commands hand it to the kernel's creators.
#pragma once

#include "document/model/doc_element.h"

// Empties geometries, then appends the kernel geometry of every feature that has one (a polysurface
// gives one per face).
void CollectFeatureGeometry(const KAM_FeatureList& features, KAM_Geometry3dList& geometries);
