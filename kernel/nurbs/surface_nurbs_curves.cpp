// KAM_Surface::IsoCurveAsNurbs and BoundaryCurveAsNurbs: the NURBS forms of a surface's curves, which
// the NURBS layer builds for every kind; the rest of KAM_Surface is in kernel/base/surface.cpp.
#include "kernel/base/surface.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

bool KAM_Surface::BoundaryCurveAsNurbs(int side, KAM_Ptr<KAM_NurbsCurve3d>& out) const {
    if (const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(this))
        return nurbs->BoundaryCurveAsNurbs(side, out);
    int direction = 0;
    double parameter = 0;
    if (!BoundarySide(side, direction, parameter)) return false;
    return IsoCurveAsNurbs(direction, parameter, out);
}

bool KAM_Surface::IsoCurveAsNurbs(int direction, double parameter, KAM_Ptr<KAM_NurbsCurve3d>& out) const {
    if (const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(this))
        return nurbs->IsoCurveAsNurbs(direction, parameter, out);
    KAM_Curve3d_ptr curve;
    if (!IsoCurve(direction, parameter, curve) || curve.IsEmpty()) return false;
    // Each kind converts itself; a kind above this layer gives the NURBS form it holds. Kinds without
    // a NURBS form answer false, and so does a conversion that gives no curve: out keeps its curve then.
    KAM_NurbsCurve3d_ptr nurbs;
    if (KAM_KindCast<KAM_NurbsCurve3d>(curve))
        nurbs = curve;
    else if (const KAM_Ellipse3d* ellipse = KAM_KindCast<KAM_Ellipse3d>(curve))
        nurbs = ellipse->ToNurbsCurve();
    else if (const KAM_PolylineCurve3d* polyline = KAM_KindCast<KAM_PolylineCurve3d>(curve))
        nurbs = polyline->ToNurbsCurve();
    else if (const KAM_CompositeCurve3d* composite = KAM_KindCast<KAM_CompositeCurve3d>(curve))
        nurbs = composite->ToNurbsCurve();
    else if (curve->HasNurbsForm())
        nurbs = curve->GetNurbsCurve();
    if (nurbs.IsEmpty()) return false;
    out = nurbs;
    return true;
}
