#include "document/wrappers/collect_feature_geometry.h"

void CollectFeatureGeometry(const KAM_FeatureList& features, KAM_Geometry3dList& geometries) {
    geometries.Clear();
    for (const KAM_FeatureObj_ptr& f : features) {
        if (!f) continue;
        KAM_Geometry3dList own;
        f->CollectKernelGeometries(own);
        for (const KAM_Geometry3d_ptr& g : own)
            if (g) geometries.Append(g);
    }
}
