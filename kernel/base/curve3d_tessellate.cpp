#include "kernel/base/curve3d.h"
#include "kernel/base/tessellation_settings.h"

// The tessellation needs the polyline curve's editing operations; until they exist no curve can be
// tessellated.
bool KAM_Curve3d::Tessellate(const KAM_TessellationSettings&, KAM_PolylineCurve3d&, const KAM_Interval*) const {
    return false;
}

bool KAM_Curve3d::RefineTessellationSegment(int, const KAM_TessellationSettings&, KAM_PolylineCurve3d&,
                                            KAM_Array<KAM_Point3d>&) const {
    return false;
}
