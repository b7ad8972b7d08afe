// Boxes that hold a whole fillet face or boundary side, and distances to them: a side or face whose
// box lies farther than the best distance found cannot give a nearer point.
#pragma once

#include <algorithm>
#include <cmath>

#include "kernel/base/bounding_box.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/revolution_surface.h"

namespace kam_fillet_bounds {

// A NURBS curve of positive weights lies in the box of its control points.
inline bool PositiveWeights(const KAM_NurbsCurve3d& curve) {
    if (curve.IsRational())
        for (int i = 0; i < curve.Count(); ++i)
            if (!(curve.Engine().Weight(i) > 0.0)) return false;
    return true;
}

// A box holding the whole curve, when its kind gives one: a NURBS curve of positive weights, or an
// ellipse by its rational form.
inline bool CurveHullBox(const KAM_Curve3d& curve, KAM_BoundingBox& box) {
    KAM_NurbsCurve3d_ptr form;
    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(&curve);
    if (!nurbs) {
        const KAM_Ellipse3d* ellipse = KAM_KindCast<KAM_Ellipse3d>(&curve);
        if (!ellipse) return false;
        form = ellipse->ToNurbsCurve();
        nurbs = form.Get();
        if (!nurbs) return false;
    }
    return PositiveWeights(*nurbs) && nurbs->GetBoundingBox(box) && !box.IsEmpty();
}

// A box holding the whole surface, when its kind gives one: a NURBS surface of positive weights in
// the box of its control points, a surface of revolution of such a profile in its own bound.
inline bool SurfaceHullBox(const KAM_Surface& surface, KAM_BoundingBox& box) {
    if (const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(&surface)) {
        if (nurbs->IsRational())
            for (int i = 0; i < nurbs->Count(0); ++i)
                for (int j = 0; j < nurbs->Count(1); ++j)
                    if (!(nurbs->Weight(i, j) > 0.0)) return false;
        return nurbs->GetBoundingBox(box) && !box.IsEmpty();
    }
    if (const KAM_RevolutionSurface* revolution = KAM_KindCast<KAM_RevolutionSurface>(&surface)) {
        const KAM_NurbsCurve3d* profile = KAM_KindCast<KAM_NurbsCurve3d>(revolution->m_profile.Get());
        return profile && PositiveWeights(*profile) && revolution->GetBoundingBox(box) && !box.IsEmpty();
    }
    return false;
}

// The distance from p to the box: no point of the box lies nearer.
inline double PointBoxGap(const KAM_Point3d& p, const KAM_BoundingBox& b) {
    const double gx = std::max({0.0, b.m_min.x - p.x, p.x - b.m_max.x});
    const double gy = std::max({0.0, b.m_min.y - p.y, p.y - b.m_max.y});
    const double gz = std::max({0.0, b.m_min.z - p.z, p.z - b.m_max.z});
    return std::sqrt(gx * gx + gy * gy + gz * gz);
}

// The distance between two boxes: no point of one lies nearer to the other.
inline double BoxGap(const KAM_BoundingBox& a, const KAM_BoundingBox& b) {
    const double gx = std::max({0.0, a.m_min.x - b.m_max.x, b.m_min.x - a.m_max.x});
    const double gy = std::max({0.0, a.m_min.y - b.m_max.y, b.m_min.y - a.m_max.y});
    const double gz = std::max({0.0, a.m_min.z - b.m_max.z, b.m_min.z - a.m_max.z});
    return std::sqrt(gx * gx + gy * gy + gz * gz);
}

}  // namespace kam_fillet_bounds
