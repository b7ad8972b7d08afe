// Curve conversions between kernel and host curves (declarations and rules in curve_conversions.h).
#include "document/conversions/curve_conversions.h"

#include <cmath>
#include <memory>

#include "core/array.h"
#include "core/object_array.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "kernel/base/plane.h"
#include "kernel/base/polyline2d.h"
#include "kernel/base/polyline3d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_poly_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

// The host's NURBS curve into a kernel engine of the given dimension (2 keeps x and y).
bool HostNurbsToEngine(const ON_NurbsCurve& c, int dimension, KAM_NurbsCurveBase& out) {
    const int d = c.Degree();
    const int n = c.CVCount();
    const bool rational = c.IsRational();
    if (d < 1 || d > KAM_KnotVector::kMaxDegree || d >= n || c.KnotCount() != d + n - 1) return false;
    KAM_NurbsCurveBase scratch(dimension, d, n, rational);
    KAM_KnotVector& knots = scratch.Knots();
    for (int i = 0; i < c.KnotCount(); ++i)
        if (!knots.SetKnot(i, c.Knot(i))) return false;  // a decreasing sequence stops here
    for (int j = 0; j < n; ++j) {
        ON_3dPoint p;
        if (!c.GetCV(j, p)) return false;
        const double xyz[3] = {p.x, p.y, p.z};
        if (!scratch.SetCV(j, xyz)) return false;
        if (rational && !scratch.SetWeight(j, c.Weight(j))) return false;
    }
    out = scratch;
    return true;
}

// A kernel engine (dimension 2 or 3) into a host NURBS curve of dimension 3.
bool EngineToHostNurbs(const KAM_NurbsCurveBase& e, ON_NurbsCurve& out) {
    const int d = e.Degree();
    const int n = e.Count();
    const bool rational = e.IsRational();
    const int m = e.Knots().KnotCount();
    const int dim = e.Dimension();
    if (!(0 < d && d < n) || d + n != m + 1 || (dim != 2 && dim != 3) || !e.Values()) return false;
    if (e.Capacity() < n * e.Stride()) return false;
    ON_NurbsCurve scratch(3, rational, d + 1, n);
    for (int i = 0; i < m; ++i) {
        const double k = e.Knots().Knot(i);
        if (KAM_IsUnset(k) || !scratch.SetKnot(i, k)) return false;
    }
    for (int j = 0; j < n; ++j) {
        const double* cv = e.Values() + static_cast<std::ptrdiff_t>(j) * e.Stride();
        const double z = dim == 3 ? cv[2] : 0.0;
        if (rational) {
            const double w = cv[dim];
            if (w == 0.0 || KAM_IsUnset(w)) return false;
            const double x = cv[0] / w, y = cv[1] / w, ez = z / w;
            if (!scratch.SetCV(j, ON_4dPoint(w * x, w * y, w * ez, w))) return false;
        } else if (!scratch.SetCV(j, ON_3dPoint(cv[0], cv[1], z))) {
            return false;
        }
    }
    out = scratch;
    return true;
}

template <class Polyline>
bool PolylineToHost(const Polyline& polyline, ON_PolylineCurve& out) {
    if (!polyline.IsValid()) return false;
    ON_3dPointArray points;
    for (int i = 0; i < polyline.PointCount(); ++i) {
        const auto& p = polyline.Points()[i];
        if constexpr (requires { p.z; })
            points.Append(ON_3dPoint(p.x, p.y, p.z));
        else
            points.Append(ON_3dPoint(p.x, p.y, 0.0));
    }
    ON_PolylineCurve scratch;
    scratch = points;
    if (!scratch.IsValid()) return false;
    out = scratch;
    return true;
}

template <class PolylineCurve>
bool PolylineCurveToHost(const PolylineCurve& curve, ON_PolylineCurve& out) {
    if (!curve.IsValid()) return false;
    KAM_Array<double> parameters;
    if (!curve.GetParameters(parameters)) return false;
    ON_3dPointArray points;
    const auto& vertices = curve.Polyline().Points();
    for (int i = 0; i < curve.PointCount(); ++i) {
        const auto& p = vertices[i];
        if constexpr (requires { p.z; })
            points.Append(ON_3dPoint(p.x, p.y, p.z));
        else
            points.Append(ON_3dPoint(p.x, p.y, 0.0));
    }
    ON_PolylineCurve scratch;
    scratch = points;
    if (scratch.m_t.Count() != parameters.GetCount()) return false;
    for (int j = 0; j < parameters.GetCount(); ++j) scratch.m_t[j] = parameters[j];
    if (!scratch.IsValid()) return false;
    out = scratch;
    return true;
}

}  // namespace

bool ConvertONNurbsCurveToNurbsCurve3d(const ON_NurbsCurve& curve, KAM_NurbsCurve3d& out) {
    return HostNurbsToEngine(curve, 3, out.Engine());
}

bool ConvertONNurbsCurveToNurbsCurve2d(const ON_NurbsCurve& curve, KAM_NurbsCurve2d& out) {
    if (curve.Dimension() != 2) return false;
    return HostNurbsToEngine(curve, 2, out.Engine());
}

bool ConvertNurbsCurve3dToONNurbsCurve(const KAM_NurbsCurve3d& curve, ON_NurbsCurve& out) {
    return EngineToHostNurbs(curve.Engine(), out);
}

bool ConvertNurbsCurve2dToONNurbsCurve(const KAM_NurbsCurve2d& curve, ON_NurbsCurve& out) {
    if (!curve.IsValid()) return false;
    return EngineToHostNurbs(curve.Engine(), out);
}

bool ConvertONArcCurveToEllipse3d(const ON_ArcCurve& curve, KAM_Ellipse3d& out) {
    if (!curve.IsValid()) return false;
    ON_Arc arc;
    if (!curve.IsArc(nullptr, &arc, 0.0)) return false;
    const ON_Interval angles = arc.DomainRadians();
    const ON_Plane& frame = arc.plane;
    KAM_Plane plane;
    if (!plane.CreateFromFrame(KAM_Point3d(frame.origin.x, frame.origin.y, frame.origin.z),
                               KAM_Point3d(frame.xaxis.x, frame.xaxis.y, frame.xaxis.z),
                               KAM_Point3d(frame.yaxis.x, frame.yaxis.y, frame.yaxis.z)))
        return false;
    const double a0 = angles[0], a1 = angles[1];
    const bool decreasing = KAM_IsSet(a0) && KAM_IsSet(a1) && a1 < a0;
    KAM_Ellipse3d scratch(plane.origin, plane.xAxis * arc.radius, plane.yAxis * arc.radius, KAM_Interval(a0, a1),
                          decreasing ? KAM_Interval(-a0, -a1) : KAM_Interval(a0, a1));
    const ON_Interval domain = curve.Domain();
    if (!scratch.SetDomain(KAM_Interval(domain[0], domain[1]))) return false;
    out = scratch;
    return true;
}

bool ConvertEllipse3dToONArcCurve(const KAM_Ellipse3d& ellipse, ON_ArcCurve& out) {
    if (!ellipse.IsValid()) return false;
    const KAM_Point3d& a = ellipse.m_firstAxis;
    const KAM_Point3d& b = ellipse.m_secondAxis;
    const double la = a.Length(), lb = b.Length();
    if (!AreOrthogonal3d(a, b, KAM_Ellipse3d::kCircleAngleTolerance) ||
        !(std::fabs(la - lb) <= KAM_Ellipse3d::kCircleLengthTolerance))
        return false;
    const KAM_Point3d& c = ellipse.m_centre;
    const ON_Plane plane(ON_3dPoint(c.x, c.y, c.z), ON_3dVector(a.x, a.y, a.z), ON_3dVector(b.x, b.y, b.z));
    const ON_Circle circle(plane, std::sqrt(la * lb));
    const double a0 = ellipse.m_angles.t0, a1 = ellipse.m_angles.t1;
    const bool both = KAM_IsSet(a0) && KAM_IsSet(a1);
    ON_Arc arc(circle, both ? ON_Interval(std::fmin(a0, a1), std::fmax(a0, a1)) : ON_Interval(a0, a1));
    if (both && a0 > a1 && !arc.Reverse()) return false;
    const KAM_Interval domain = ellipse.Domain();
    out = ON_ArcCurve(arc, domain.t0, domain.t1);
    return true;
}

bool ConvertONPolylineCurveToPolyline3d(const ON_PolylineCurve& curve, KAM_Polyline3d& out) {
    if (!curve.IsValid()) return false;
    KAM_Polyline3d scratch(out);
    for (int i = 0; i < curve.PointCount(); ++i) {
        const ON_3dPoint& p = curve.m_pline[i];
        (void)scratch.AppendPoint(KAM_Point3d(p.x, p.y, p.z));  // always true
    }
    if (!scratch.IsValid()) return false;
    out = scratch;
    return true;
}

bool ConvertPolyline3dToONPolylineCurve(const KAM_Polyline3d& polyline, ON_PolylineCurve& out) {
    return PolylineToHost(polyline, out);
}

bool ConvertPolyline2dToONPolylineCurve(const KAM_Polyline2d& polyline, ON_PolylineCurve& out) {
    return PolylineToHost(polyline, out);
}

bool ConvertONPolylineCurveToPolylineCurve3d(const ON_PolylineCurve& curve, KAM_PolylineCurve3d& out) {
    if (!curve.IsValid() || curve.m_t.Count() != curve.PointCount()) return false;
    KAM_PolylineCurve3d scratch(out);
    scratch.Empty();
    const double spacing = 2.0 * scratch.SnapTolerance();
    for (int i = 0; i < curve.PointCount(); ++i) {
        const ON_3dPoint& p = curve.m_pline[i];
        const KAM_Point3d q(p.x, p.y, p.z);
        const double t = curve.m_t[i];
        const KAM_Array<double>& have = scratch.Parameters();
        // The host's parameter where it keeps the spacing, else the automatic one.
        const bool take = i == 0 ? !std::isnan(t) : t - have[i - 1] > spacing;
        if (take ? !scratch.Append(t, q) : !scratch.AppendPoint(q)) return false;
    }
    if (!scratch.IsValid()) return false;
    out = scratch;
    return true;
}

bool ConvertPolylineCurve3dToONPolylineCurve(const KAM_PolylineCurve3d& curve, ON_PolylineCurve& out) {
    return PolylineCurveToHost(curve, out);
}

bool ConvertPolylineCurve2dToONPolylineCurve(const KAM_PolylineCurve2d& curve, ON_PolylineCurve& out) {
    return PolylineCurveToHost(curve, out);
}

bool ConvertONPolyCurveToCompositeCurve3d(const ON_PolyCurve& curve, KAM_CompositeCurve3d& out) {
    if (!curve.IsValid()) return false;
    KAM_ObjectArray<KAM_Curve3d_ptr> segments;
    for (int i = 0; i < curve.Count(); ++i) {
        KAM_Curve3d_ptr segment;
        const ON_Interval d = curve.SegmentDomain(i);
        if (!curve.SegmentCurve(i) || !ConvertONCurveToCurve3d(curve.SegmentCurve(i), segment) ||
            !segment->SetDomain(KAM_Interval(d[0], d[1])))
            return false;
        segments.Append(segment);
    }
    while (out.SegmentCount() > 0)
        if (!out.RemoveFirstSegment()) return false;
    for (int i = 0; i < segments.GetCount(); ++i)
        if (!out.Append(segments[i], out.SegmentCount())) return false;
    return true;
}

bool ConvertCompositeCurve3dToONPolyCurve(const KAM_CompositeCurve3d& curve, ON_PolyCurve& out) {
    if (!curve.IsValid()) return false;
    ON_CurveArray made;
    for (int i = 0; i < curve.SegmentCount(); ++i) {
        const KAM_Curve3d_ptr segment = curve.Segment(i);
        ON_Curve* host = nullptr;
        if (!segment || !ConvertCurve3dToONCurve(segment, host)) return false;
        made.Append(host);
    }
    while (out.Count() > 0)
        if (!out.Remove()) return false;
    for (int i = 0; i < made.Count(); ++i) {
        if (!out.Append(made[i])) return false;
        made[i] = nullptr;  // out owns it now
    }
    return true;
}

bool ConvertONCurveToCurve3d(const ON_Curve* curve, KAM_Curve3d_ptr& out) {
    if (!curve || !curve->IsValid() || curve->Dimension() != 3) return false;
    KAM_Curve3d* made = nullptr;
    if (const ON_LineCurve* line = ON_LineCurve::Cast(curve)) {
        KAM_ObjectArray<KAM_Point3d> points;
        points.Append(KAM_Point3d(line->m_line.from.x, line->m_line.from.y, line->m_line.from.z));
        points.Append(KAM_Point3d(line->m_line.to.x, line->m_line.to.y, line->m_line.to.z));
        KAM_Array<double> parameters;
        parameters.Append(line->m_t[0]);
        parameters.Append(line->m_t[1]);
        // A host line on a domain too short for the default snap tolerance keeps its domain.
        made = new KAM_PolylineCurve3d(points, parameters, KAM_PolylineCurve3d::SnapToleranceFor(parameters));
    } else if (const ON_PolylineCurve* polyline = ON_PolylineCurve::Cast(curve)) {
        auto scratch = std::make_unique<KAM_PolylineCurve3d>();
        if (!ConvertONPolylineCurveToPolylineCurve3d(*polyline, *scratch)) return false;
        made = scratch.release();
    } else if (const ON_ArcCurve* arc = ON_ArcCurve::Cast(curve)) {
        auto scratch = std::make_unique<KAM_Ellipse3d>();
        if (!ConvertONArcCurveToEllipse3d(*arc, *scratch)) return false;
        made = scratch.release();
    } else if (const ON_NurbsCurve* nurbs = ON_NurbsCurve::Cast(curve)) {
        auto scratch = std::make_unique<KAM_NurbsCurve3d>();
        if (!nurbs->IsValid() || !ConvertONNurbsCurveToNurbsCurve3d(*nurbs, *scratch)) return false;
        made = scratch.release();
    } else if (const ON_CurveOnSurface* on_surface = ON_CurveOnSurface::Cast(curve)) {
        auto scratch = std::make_unique<KAM_CurveOnSurface>();
        if (!ConvertONCurveOnSurfaceToCurveOnSurface(*on_surface, *scratch)) return false;
        made = scratch.release();
    } else if (const ON_PolyCurve* poly = ON_PolyCurve::Cast(curve)) {
        auto scratch = std::make_unique<KAM_CompositeCurve3d>();
        if (!ConvertONPolyCurveToCompositeCurve3d(*poly, *scratch)) return false;
        made = scratch.release();
    } else {
        ON_NurbsCurve form;
        if (curve->GetNurbForm(form, 0.0) <= 0 || !form.IsValid()) return false;
        auto scratch = std::make_unique<KAM_NurbsCurve3d>();
        if (!ConvertONNurbsCurveToNurbsCurve3d(form, *scratch)) return false;
        made = scratch.release();
    }
    return out.Attach(made);  // releases the previous curve
}

bool ConvertCurve3dToONCurve(const KAM_Curve3d_ptr& curve, ON_Curve*& out) {
    if (!curve || !curve->IsValid()) return false;
    ON_Curve* made = nullptr;
    bool ok = false;
    if (const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curve)) {
        auto* host = new ON_NurbsCurve(3, nurbs->IsRational(), nurbs->Degree() + 1, nurbs->Count());
        made = host;
        ok = nurbs->IsValid() && ConvertNurbsCurve3dToONNurbsCurve(*nurbs, *host);
    } else if (const KAM_Ellipse3d* ellipse = KAM_KindCast<KAM_Ellipse3d>(curve)) {
        auto* host = new ON_ArcCurve();
        made = host;
        ok = ellipse->IsValid() && ConvertEllipse3dToONArcCurve(*ellipse, *host);
    } else if (const KAM_PolylineCurve3d* polyline = KAM_KindCast<KAM_PolylineCurve3d>(curve)) {
        auto* host = new ON_PolylineCurve();
        made = host;
        ok = ConvertPolylineCurve3dToONPolylineCurve(*polyline, *host);
    } else if (const KAM_CompositeCurve3d* composite = KAM_KindCast<KAM_CompositeCurve3d>(curve)) {
        auto* host = new ON_PolyCurve();
        made = host;
        ok = ConvertCompositeCurve3dToONPolyCurve(*composite, *host);
    } else if (const KAM_CurveOnSurface* on_surface = KAM_KindCast<KAM_CurveOnSurface>(curve)) {
        auto* host = new ON_CurveOnSurface();
        made = host;
        ok = ConvertCurveOnSurfaceToONCurveOnSurface(*on_surface, *host);
    } else {
        return false;  // strips and curves over surfaces have no host kind
    }
    ReplaceONCurve(ok, out, made);
    return ok;
}

void ReplaceONCurve(bool ok, ON_Curve*& slot, ON_Curve* made) {
    if (ok) {
        delete slot;
        slot = made;
    } else {
        delete made;
    }
}
