// Edge surfaces as Coons patches: S = Lc + Ld - B, each term written in the common NURBS basis. A term
// linear in one direction has as coefficients the linear interpolation at the basis's Greville
// abscissae, which B-splines reproduce exactly; rational curves are summed in homogeneous coordinates.
#include "platform/rhino/rhino_edge_surface.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

double LoopTolerance() {
    const CRhinoDoc* doc = RhinoApp().ActiveDoc();
    const double t = doc ? doc->Properties().GetCurrentSettings().m_ModelAbsoluteTolerance : ON_UNSET_VALUE;
    return ON_IsValid(t) && t > 0.0 ? t : ON_Brep::kToleranceFloor;
}

// A copy in three dimensions over [0, 1], clamped; false when it cannot be one of the patch's sides.
bool Side(const ON_NurbsCurve& in, ON_NurbsCurve& out) {
    out = in;
    if (!out.IsValid() || !out.ChangeDimension(3) || !out.SetDomain(0.0, 1.0) || !out.ClampEnd(2)) return false;
    if (out.IsRational() && (out.Weight(0) != 1.0 || out.Weight(out.CVCount() - 1) != 1.0)) return false;
    // Zero length: every control point at the first.
    ON_3dPoint p0, p;
    (void)out.GetCV(0, p0);
    for (int i = 1; i < out.CVCount(); ++i)
        if (out.GetCV(i, p) && p.DistanceTo(p0) > 0.0) return true;
    return false;
}

std::vector<double> Greville(const ON_NurbsSurface& s, int dir) {
    const int p = s.Order(dir) - 1;
    std::vector<double> g(static_cast<size_t>(s.CVCount(dir)));
    for (int i = 0; i < s.CVCount(dir); ++i) {
        double sum = 0.0;
        for (int k = i; k < i + p; ++k) sum += s.Knot(dir, k);
        g[static_cast<size_t>(i)] = p > 0 ? sum / p : 0.0;
    }
    return g;
}

ON_4dPoint Mix(const ON_4dPoint& a, const ON_4dPoint& b, double t) {
    return ON_4dPoint((1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z,
                      (1 - t) * a.w + t * b.w);
}

// The Coons patch of south c0(u), north c2(u), west d0(v), east d1(v), all running with increasing
// parameters; a null north is the point where the west and east sides end.
bool Coons(const ON_NurbsCurve& c0, const ON_NurbsCurve* c2, const ON_NurbsCurve& d0, const ON_NurbsCurve& d1,
           ON_NurbsSurface& out) {
    ON_NurbsSurface lc, ld;
    if (!c2) {
        const ON_3dPoint apex = d1.PointAtEnd();
        // Ruled by hand: the apex row shares c0's knots.
        if (!lc.Create(3, c0.IsRational(), c0.Order(), 2, c0.CVCount(), 2)) return false;
        for (int k = 0; k < c0.KnotCount(); ++k) (void)lc.SetKnot(0, k, c0.Knot(k));
        (void)lc.SetKnot(1, 0, 0.0), (void)lc.SetKnot(1, 1, 1.0);
        for (int i = 0; i < c0.CVCount(); ++i) {
            ON_4dPoint p;
            (void)c0.GetCV(i, p);
            (void)lc.SetCV(i, 0, p);
            (void)lc.SetCV(i, 1, ON_4dPoint(apex.x, apex.y, apex.z, 1.0));
        }
    } else if (!lc.CreateRuledSurface(c0, *c2)) {
        return false;
    }
    if (!ld.CreateRuledSurface(d0, d1)) return false;  // along v, across u: its first direction is v
    const int nu = lc.CVCount(0), nv = ld.CVCount(0);
    const bool rational = lc.IsRational() || ld.IsRational();
    if (!out.Create(3, rational, lc.Order(0), ld.Order(0), nu, nv)) return false;
    for (int k = 0; k < lc.KnotCount(0); ++k) (void)out.SetKnot(0, k, lc.Knot(0, k));
    for (int k = 0; k < ld.KnotCount(0); ++k) (void)out.SetKnot(1, k, ld.Knot(0, k));
    const std::vector<double> xi = Greville(out, 0), eta = Greville(out, 1);
    ON_4dPoint corner[2][2];  // [u end][v end]
    (void)lc.GetCV(0, 0, corner[0][0]);
    (void)lc.GetCV(nu - 1, 0, corner[1][0]);
    (void)lc.GetCV(0, 1, corner[0][1]);
    (void)lc.GetCV(nu - 1, 1, corner[1][1]);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            ON_4dPoint s0, s1, w0, w1;
            (void)lc.GetCV(i, 0, s0), (void)lc.GetCV(i, 1, s1), (void)ld.GetCV(j, 0, w0), (void)ld.GetCV(j, 1, w1);
            const double u = xi[static_cast<size_t>(i)], v = eta[static_cast<size_t>(j)];
            const ON_4dPoint a = Mix(s0, s1, v), b = Mix(w0, w1, u);
            const ON_4dPoint c = Mix(Mix(corner[0][0], corner[1][0], u), Mix(corner[0][1], corner[1][1], u), v);
            const ON_4dPoint q(a.x + b.x - c.x, a.y + b.y - c.y, a.z + b.z - c.z, a.w + b.w - c.w);
            if (!(q.w > 0.0)) return false;
            if (!out.SetCV(i, j, rational ? q : ON_4dPoint(q.x / q.w, q.y / q.w, q.z / q.w, 1.0))) return false;
        }
    return out.IsValid();
}

}  // namespace

ON_Brep* RhinoCreateEdgeSrf(int curve_count, const ON_NurbsCurve* curves, ON_Brep* brep) {
    if (!curves || curve_count < 2 || curve_count > 4) return nullptr;
    std::vector<ON_NurbsCurve> c(static_cast<size_t>(curve_count));
    for (int i = 0; i < curve_count; ++i)
        if (!Side(curves[i], c[static_cast<size_t>(i)])) return nullptr;
    const double tol = LoopTolerance();
    ON_NurbsSurface surface;
    if (curve_count == 2) {
        // Ruled: the second turned to run the first's way.
        ON_NurbsCurve& b = c[1];
        const ON_3dPoint a0 = c[0].PointAtStart(), a1 = c[0].PointAtEnd();
        if (a0.DistanceTo(b.PointAtEnd()) + a1.DistanceTo(b.PointAtStart()) <
            a0.DistanceTo(b.PointAtStart()) + a1.DistanceTo(b.PointAtEnd()))
            (void)b.Reverse(), (void)b.SetDomain(0.0, 1.0);
        if (!surface.CreateRuledSurface(c[0], b)) return nullptr;
    } else {
        // The loop from the first curve on, each next curve turned to start where the one before ends.
        std::vector<ON_NurbsCurve*> loop = {&c[0]};
        std::vector<bool> used(c.size(), false);
        used[0] = true;
        for (size_t k = 1; k < c.size(); ++k) {
            const ON_3dPoint end = loop.back()->PointAtEnd();
            ON_NurbsCurve* next = nullptr;
            for (size_t i = 0; i < c.size() && !next; ++i) {
                if (used[i]) continue;
                if (c[i].PointAtStart().DistanceTo(end) <= tol)
                    next = &c[i];
                else if (c[i].PointAtEnd().DistanceTo(end) <= tol)
                    next = &c[i], (void)c[i].Reverse(), (void)c[i].SetDomain(0.0, 1.0);
                if (next) used[i] = true;
            }
            if (!next) return nullptr;
            loop.push_back(next);
        }
        if (loop.back()->PointAtEnd().DistanceTo(loop[0]->PointAtStart()) > tol) return nullptr;
        // South runs along the loop, east up; north and west run back in the loop, so they turn round.
        ON_NurbsCurve& east = *loop[1];
        ON_NurbsCurve west = *loop.back();
        (void)west.Reverse(), (void)west.SetDomain(0.0, 1.0);
        std::unique_ptr<ON_NurbsCurve> north;
        if (curve_count == 4) {
            north = std::make_unique<ON_NurbsCurve>(*loop[2]);
            (void)north->Reverse(), (void)north->SetDomain(0.0, 1.0);
        }
        if (!Coons(*loop[0], north.get(), west, east, surface)) return nullptr;
    }
    return ON_BrepFromSurface(surface, brep);
}
