// KAM_PolylineCurve3d::ToNurbsCurve, the NURBS layer's conversion of the base kind; the rest of the class
// is in kernel/base/polyline_curve3d.cpp.
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/polyline_curve_common.h"
#include "kernel/nurbs/nurbs_curve3d.h"

KAM_NurbsCurve3d_ptr KAM_PolylineCurve3d::ToNurbsCurve() const {
    if (!IsValid()) return KAM_NurbsCurve3d_ptr();
    return polyline_curve::ToNurbsCurve<KAM_NurbsCurve3d, KAM_NurbsCurve3d_ptr>(m_polyline.Points(), m_parameters);
}
