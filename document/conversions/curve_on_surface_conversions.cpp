// Curves on surfaces and brep edges between kernel and host (rules in curve_on_surface_conversions.h).
#include "document/conversions/curve_on_surface_conversions.h"

#include <cmath>
#include <memory>

#include "document/conversions/curve_conversions.h"
#include "document/conversions/on_curve_on_surface.h"
#include "document/conversions/surface_conversions.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_curve_proxy.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_surface_proxy.h"

namespace {

// A parameter curve is straight, and an iso line, within these.
constexpr double kStraightDistance = KAM_ZERO_TOLERANCE;
constexpr double kStraightAngle = 1e-4;
constexpr double kIsoTolerance = KAM_ZERO_TOLERANCE;
constexpr int kAdjacencyOrder = 4;

// A host 2D curve as a kernel NURBS curve: direct when it is a valid NURBS curve, else the NURBS form
// (whole domain, tolerance 0) of through_form.
KAM_NurbsCurve2d_ptr ConvertParameterCurve(const ON_Curve* direct, const ON_Curve& through_form) {
    auto made = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d());
    const ON_NurbsCurve* nurbs = ON_NurbsCurve::Cast(direct);
    if (nurbs && nurbs->IsValid())
        return ConvertONNurbsCurveToNurbsCurve2d(*nurbs, *made) ? made : KAM_NurbsCurve2d_ptr();
    ON_NurbsCurve form;
    if (through_form.GetNurbForm(form, 0.0) <= 0 || !form.IsValid()) return KAM_NurbsCurve2d_ptr();
    return ConvertONNurbsCurveToNurbsCurve2d(form, *made) ? made : KAM_NurbsCurve2d_ptr();
}

// Moves the control points of curve from the surface's parameters into those of its NURBS form.
bool MapIntoNurbsForm(const ON_Surface& surface, KAM_NurbsCurve2d& curve) {
    KAM_Array<KAM_Point2d> points;
    if (!curve.GetCVs(points) || points.GetCount() != curve.Count()) return false;
    for (int i = 0; i < points.GetCount(); ++i) {
        double s = 0.0, t = 0.0;
        if (!surface.GetNurbFormParameterFromSurfaceParameter(points[i].x, points[i].y, &s, &t)) return false;
        points[i] = KAM_Point2d(s, t);
    }
    for (int i = 0; i < points.GetCount(); ++i)
        if (!curve.SetCV(i, points[i])) return false;
    return true;
}

// The host iso curve that a straight iso-parametric kernel parameter curve runs along, over the
// parameter curve's run and in its direction; null when there is none.
ON_Curve* IsoSpaceCurve(const KAM_NurbsCurve2d& curve, const KAM_Surface& surface) {
    if (!curve.IsLinear(kStraightDistance, kStraightAngle)) return nullptr;
    KAM_Point2d first, last;
    if (!curve.GetCV(0, first) || !curve.GetCV(curve.Count() - 1, last)) return nullptr;
    int direction = -1;
    double at = 0.0, from = 0.0, to = 0.0;
    if (std::fabs(first.x - last.x) <= kIsoTolerance) {
        direction = 0;
        at = first.x;
        from = first.y;
        to = last.y;
    } else if (std::fabs(first.y - last.y) <= kIsoTolerance) {
        direction = 1;
        at = first.y;
        from = first.x;
        to = last.x;
    } else {
        return nullptr;
    }
    KAM_NurbsCurve3d_ptr iso;
    if (!surface.IsoCurveAsNurbs(direction, at, iso) || !iso || !iso->IsValid()) return nullptr;
    auto host = std::make_unique<ON_NurbsCurve>();
    if (!ConvertNurbsCurve3dToONNurbsCurve(*iso, *host)) return nullptr;
    // The whole iso line would map the curve's domain onto the surface's: cut it to the run.
    const ON_Interval run(std::fmin(from, to), std::fmax(from, to));
    const ON_Interval domain = host->Domain();
    if (run.Length() <= 0.0) return nullptr;
    if ((run[0] > domain[0] || run[1] < domain[1]) && !host->Trim(run)) return nullptr;
    if (from > to && !host->Reverse()) return nullptr;
    return host.release();
}

void FillView(const ON_BrepEdge& edge, ON_BrepTrim& trim, ON_BrepFace& face, ON_CurveOnSurface& view) {
    view.m_s = &face;
    view.m_c2 = &trim;
    delete view.m_c3;
    view.m_c3 = edge.DuplicateCurve();
}

}  // namespace

bool ConvertNurbsCurve2dToONParameterCurve(const KAM_NurbsCurve2d& curve, ON_NurbsCurve& out) {
    ON_NurbsCurve scratch;
    if (!ConvertNurbsCurve2dToONNurbsCurve(curve, scratch) || !scratch.ChangeDimension(2)) return false;
    out = scratch;
    return true;
}

bool ConvertONCurveOnSurfaceToCurveOnSurface(const ON_CurveOnSurface& c, KAM_CurveOnSurface& out) {
    if (!c.IsValid()) return false;
    KAM_NurbsCurve2d_ptr curve = ConvertParameterCurve(c.m_c2, *c.m_c2);
    if (!curve) return false;
    KAM_Surface_ptr surface;
    bool used_nurbs_form = false;
    if (!ConvertONSurfaceToSurface(*c.m_s, surface, true, &used_nurbs_form)) return false;
    const ON_Surface* shown = ShownONSurface(c.m_s);
    if (used_nurbs_form && shown->HasNurbForm() == 2 && !MapIntoNurbsForm(*shown, *curve)) return false;
    out = KAM_CurveOnSurface(KAM_Curve2d_ptr(curve), surface, false, false);
    return true;
}

bool ConvertCurveOnSurfaceToONCurveOnSurface(const KAM_CurveOnSurface& k, ON_CurveOnSurface& out) {
    if (!k.IsValid()) return false;
    delete out.m_c2;
    delete out.m_c3;
    delete out.m_s;
    out.m_c2 = out.m_c3 = nullptr;
    out.m_s = nullptr;

    const KAM_Curve2d_ptr c2 = k.Curve2d();
    KAM_NurbsCurve2d_ptr nurbs;
    if (KAM_KindCast<KAM_NurbsCurve2d>(c2) || KAM_KindCast<KAM_PolylineCurve2d>(c2)) nurbs = c2->ToNurbsCurve();
    if (!nurbs) return false;
    auto host2d = std::make_unique<ON_NurbsCurve>();
    if (!ConvertNurbsCurve2dToONParameterCurve(*nurbs, *host2d)) return false;
    out.m_c2 = host2d.release();

    const KAM_Surface_ptr surface = k.Surface();
    if (!ConvertSurfaceToONSurface(surface, out.m_s)) return false;
    out.m_c3 = IsoSpaceCurve(*nurbs, *surface);
    return true;
}

int ConvertONBrepEdgeToCurveOnSurface(const ON_BrepEdge& e, KAM_CurveOnSurface_ptr& out, bool remap) {
    for (int i = 0; i < e.TrimCount(); ++i) {
        const ON_BrepTrim* trim = e.Trim(i);
        const ON_BrepFace* face = trim ? trim->Face() : nullptr;
        if (!face) continue;
        KAM_NurbsCurve2d_ptr curve = ConvertParameterCurve(trim->TrimCurveOf(), *trim);
        if (!curve) continue;
        KAM_Surface_ptr surface;
        const ON_Surface* own = face->SurfaceOf();
        if (!own || !ConvertONSurfaceToSurface(*own, surface, false)) {
            std::unique_ptr<ON_NurbsSurface> form(face->NurbsSurface());
            auto kernel = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface());
            if (!form || !form->IsValid() || !ConvertONNurbsSurfaceToNurbsSurface(*form, *kernel)) continue;
            if (remap && face->HasNurbForm() == 2 && !MapIntoNurbsForm(*face, *curve)) continue;
            surface = KAM_Surface_ptr(kernel);
        }
        if (!out.Attach(new KAM_CurveOnSurface(KAM_Curve2d_ptr(curve), surface, true, true))) continue;
        return e.TrimCount();
    }
    return 0;
}

int GetEdgeAdjacency(const ON_BrepEdge& e, KAM_CurveDerivatives2d out[2]) {
    out[0].order = -1;
    out[1].order = -1;
    const ON_Brep* brep = e.Brep();
    if (!brep) return 0;
    auto curve_of = [&](const ON_BrepTrim& t) -> const ON_Curve* {
        return t.m_c2i >= 0 && t.m_c2i < brep->m_C2.Count() ? brep->m_C2[t.m_c2i] : nullptr;
    };
    bool found[2] = {false, false};
    for (int i = 0; i < e.TrimCount(); ++i) {
        const ON_BrepTrim* trim = e.Trim(i);
        const ON_BrepLoop* loop = trim ? trim->Loop() : nullptr;
        const ON_Curve* c = trim ? curve_of(*trim) : nullptr;
        if (!loop || !c) continue;
        const ON_3dPoint ends[2] = {c->PointAtStart(), c->PointAtEnd()};
        for (int k = 0; k < loop->TrimCount() && !(found[0] && found[1]); ++k) {
            const ON_BrepTrim* other = loop->Trim(k);
            const ON_Curve* q = other && other != trim ? curve_of(*other) : nullptr;
            if (!q) continue;
            const ON_Interval d = q->Domain();
            const ON_3dPoint q_ends[2] = {q->PointAtStart(), q->PointAtEnd()};
            for (int side = 0; side < 2; ++side) {
                for (int end = 0; end < 2 && !found[side]; ++end) {
                    if (q_ends[end].DistanceTo(ends[side]) >= kAdjacencyDistance) continue;
                    double v[3 * (kAdjacencyOrder + 1)];
                    if (!q->Evaluate(d[end], kAdjacencyOrder, 3, v, end == 0 ? 1 : -1)) continue;
                    KAM_Point2d points[kAdjacencyOrder + 1];
                    for (int j = 0; j <= kAdjacencyOrder; ++j) points[j] = KAM_Point2d(v[3 * j], v[3 * j + 1]);
                    out[side].order = kAdjacencyOrder;
                    out[side].Set(points);
                    found[side] = true;
                }
            }
        }
        if (found[0]) break;
        if (found[1]) return 0;
    }
    return found[0] && found[1] ? e.TrimCount() : 0;
}

int GetEdgeCurveOnSurfaceView(const ON_BrepEdge& e, ON_CurveOnSurface& view) {
    for (int i = 0; i < e.TrimCount(); ++i) {
        ON_BrepTrim* trim = e.Trim(i);
        ON_BrepFace* face = trim ? trim->Face() : nullptr;
        if (!face) continue;
        FillView(e, *trim, *face, view);
        return e.TrimCount();
    }
    return 0;
}

bool GetEdgeCurveOnSurfaceViews(const ON_BrepEdge& e, ON_CurveOnSurface& view_a, ON_CurveOnSurface& view_b) {
    if (e.TrimCount() != 2) return false;
    ON_CurveOnSurface* views[2] = {&view_a, &view_b};
    for (int i = 0; i < 2; ++i) {
        ON_BrepTrim* trim = e.Trim(i);
        ON_BrepFace* face = trim ? trim->Face() : nullptr;
        if (!face) return false;
        FillView(e, *trim, *face, *views[i]);
    }
    return true;
}

int GetEdgeCurveOnSurface(const ON_BrepEdge& e, ON_CurveOnSurface& out) {
    for (int i = 0; i < e.TrimCount(); ++i) {
        const ON_BrepTrim* trim = e.Trim(i);
        const ON_BrepFace* face = trim ? trim->Face() : nullptr;
        if (!face) continue;
        out = KAM_ON_CurveOnSurface(trim, &e, face);
        return e.TrimCount();
    }
    return 0;
}

void CollectBrepTrimCurvesOnSurface(const ON_Brep& b, ON_SimpleArray<ON_Curve*>& out) {
    for (int i = 0; i < b.m_T.Count(); ++i) {
        const ON_BrepTrim* trim = b.Trim(i);
        if (!trim || trim->m_type != ON_BrepTrim::boundary) continue;
        const ON_BrepLoop* loop = trim->Loop();
        const ON_BrepFace* face = loop ? loop->Face() : nullptr;
        const ON_BrepEdge* edge = trim->Edge();
        if (!face || !edge) continue;
        out.Append(new ON_CurveOnSurface(new ON_CurveProxy(trim), new ON_CurveProxy(edge), new ON_SurfaceProxy(face)));
    }
}
