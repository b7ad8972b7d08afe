// SampleFaceBoundary: fixed-size samples of a face's boundary (declared in surface_patches.h).
#include "kernel/strips/surface_patches.h"

#include <algorithm>

#include "kernel/strips/face.h"

bool SampleFaceBoundary(KAM_ArrayHolder<KAM_Point3d>& points, const KAM_Face_ptr& face, int loop, int trim) {
    if (!face || loop < 0 || loop >= face->LoopCount()) return false;
    const KAM_FaceLoop_ptr l = face->Loop(loop);
    if (!l || trim < 0 || trim >= l->TrimCount()) return false;
    const KAM_FaceTrim_ptr t = l->Trim(trim);
    const KAM_Curve2d_ptr curve = t ? t->Curve() : KAM_Curve2d_ptr();
    if (!curve) return false;
    const KAM_Surface_ptr surface = face->Surface();
    if (!surface) return true;
    const KAM_Interval domain = curve->Domain();
    if (!domain.IsSet()) return false;
    const double lo = std::min(domain.t0, domain.t1), hi = std::max(domain.t0, domain.t1);
    const double step = (hi - lo) / (KAM_BOUNDARY_SAMPLE_COUNT - 1);
    const int first = points.GetCount();
    for (int k = 0; k < KAM_BOUNDARY_SAMPLE_COUNT; ++k) {
        const double s = k == KAM_BOUNDARY_SAMPLE_COUNT - 1 ? hi : lo + k * step;
        KAM_Point2d uv;
        KAM_Point3d p;
        if (!curve->EvPoint(s, uv, 0) || !surface->EvPoint(uv.x, uv.y, p, 0, 0)) {
            points.SetCount(first);
            return false;
        }
        points.Append(p);
    }
    return true;
}
