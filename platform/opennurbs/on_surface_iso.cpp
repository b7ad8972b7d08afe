// Iso kinds of parameter-plane curves on a surface.
#include <algorithm>
#include <cmath>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_surface.h"

ON_Surface::ISO ON_Surface::IsIsoparametric(const ON_Curve& curve, const ON_Interval* curve_domain) const {
    if (!curve.IsValid()) return not_iso;
    ON_BoundingBox box;
    if (curve_domain && *curve_domain != curve.Domain()) {
        // The box of the part: the sub-domain's NURBS form, whose control points hold it.
        if (!curve_domain->IsIncreasing() || !curve.Domain().Includes(*curve_domain)) return not_iso;
        ON_NurbsCurve part;
        if (curve.GetNurbForm(part, 0.0, curve_domain) <= 0) return not_iso;
        box = part.BoundingBox();
    } else {
        box = curve.BoundingBox();
    }
    return IsIsoparametric(box);
}

ON_Surface::ISO ON_Surface::IsIsoparametric(const ON_BrepTrim& trim) const {
    return IsIsoparametric(static_cast<const ON_Curve&>(trim));
}

ON_Surface::ISO ON_Surface::IsIsoparametric(const ON_BoundingBox& bbox) const {
    if (!bbox.IsValid()) return not_iso;
    const ON_Interval dx = Domain(0), dy = Domain(1);
    if (!dx.IsIncreasing() || !dy.IsIncreasing()) return not_iso;
    const double tx = kIsoTolerance * dx.Length(), ty = kIsoTolerance * dy.Length();
    const bool keeps_x = bbox.m_max.x - bbox.m_min.x <= tx;
    const bool keeps_y = bbox.m_max.y - bbox.m_min.y <= ty;
    if (keeps_x == keeps_y) return not_iso;
    if (keeps_x) {
        const double x = 0.5 * (bbox.m_min.x + bbox.m_max.x);
        if (std::fabs(x - dx[0]) <= tx) return W_iso;
        if (std::fabs(x - dx[1]) <= tx) return E_iso;
        return x_iso;
    }
    const double y = 0.5 * (bbox.m_min.y + bbox.m_max.y);
    if (std::fabs(y - dy[0]) <= ty) return S_iso;
    if (std::fabs(y - dy[1]) <= ty) return N_iso;
    return y_iso;
}
