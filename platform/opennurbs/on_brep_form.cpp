// Brep forms: one face over a surface's domain, and extrusions with their caps.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {
// A side whose samples all lie this close to its first corner collapses to a point.
constexpr double kSingularTolerance = ON_ZERO_TOLERANCE;
constexpr int kSideSamples = 9;
// Fits of sides that have no iso curve stay within this fraction of the surface's size.
constexpr double kSideFitTolerance = 1.0e-9;
// Samples of a new edge against its trim, for the edge's tolerance.
constexpr int kToleranceSamples = 16;

ON_NurbsCurve* Line2d(const ON_2dPoint& a, const ON_2dPoint& b, const ON_Interval& domain) {
    auto* c = new ON_NurbsCurve(2, false, 2, 2);
    c->SetKnot(0, domain[0]);
    c->SetKnot(1, domain[1]);
    double* p = c->CV(0);
    p[0] = a.x, p[1] = a.y;
    p = c->CV(1);
    p[0] = b.x, p[1] = b.y;
    return c;
}

// Sides in loop order: 0 south, 1 east, 2 north, 3 west; side k runs from corner k to corner k + 1.
const ON_BrepTrim::ISO kSideIso[4] = {ON_BrepTrim::S_iso, ON_BrepTrim::E_iso, ON_BrepTrim::N_iso, ON_BrepTrim::W_iso};

int Find(int* parent, int i) {
    while (parent[i] != i) i = parent[i];
    return i;
}
void Join(int* parent, int a, int b) { parent[Find(parent, a)] = Find(parent, b); }

// The greatest distance of the trim on the surface from the edge, at samples.
double Deviation(const ON_BrepEdge& edge, const ON_BrepTrim& trim, const ON_Surface& surface) {
    double worst = 0.0;
    const ON_Interval dom = trim.Domain(), edom = edge.Domain();
    for (int i = 0; i <= kToleranceSamples; ++i) {
        const double s = static_cast<double>(i) / kToleranceSamples;
        const ON_3dPoint uv = trim.PointAt(dom.ParameterAt(s));
        ON_3dPoint p;
        if (!surface.EvPoint(uv.x, uv.y, p)) return ON_UNSET_VALUE;
        double d = edge.PointAt(edom.ParameterAt(trim.m_bRev3d ? 1.0 - s : s)).DistanceTo(p);
        double t = 0.0;
        if (d > ON_ZERO_TOLERANCE && edge.GetClosestPoint(p, &t)) d = std::min(d, edge.PointAt(t).DistanceTo(p));
        worst = std::max(worst, d);
    }
    return worst;
}
ON_Brep* Fail(ON_Brep* given) {
    if (given) given->Destroy();
    return nullptr;
}
}  // namespace

ON_Brep* ON_BrepFromSurface(const ON_Surface& surface_in, ON_Brep* brep_in) {
    // A view shows another surface: the form takes a copy of that one.
    const ON_Surface* real = &surface_in;
    for (int guard = 0; guard < 8; ++guard) {
        const ON_SurfaceProxy* proxy = ON_SurfaceProxy::Cast(real);
        if (!proxy || !proxy->ProxySurface()) break;
        real = proxy->ProxySurface();
    }
    if (!real->IsValid()) return Fail(brep_in);
    std::unique_ptr<ON_Surface> copy(real->DuplicateSurface());
    if (!copy) return Fail(brep_in);
    const ON_Interval ud = copy->Domain(0), vd = copy->Domain(1);
    if (!ud.IsIncreasing() || !vd.IsIncreasing()) return Fail(brep_in);
    const ON_2dPoint uv[4] = {{ud[0], vd[0]}, {ud[1], vd[0]}, {ud[1], vd[1]}, {ud[0], vd[1]}};
    ON_3dPoint corner[4];
    for (int k = 0; k < 4; ++k)
        if (!copy->EvPoint(uv[k].x, uv[k].y, corner[k])) return Fail(brep_in);
    bool singular[4];
    for (int k = 0; k < 4; ++k) {
        singular[k] = true;
        const ON_2dPoint a = uv[k], b = uv[(k + 1) % 4];
        for (int i = 1; i <= kSideSamples && singular[k]; ++i) {
            const double s = static_cast<double>(i) / kSideSamples;
            ON_3dPoint p;
            if (!copy->EvPoint(a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), p)) return Fail(brep_in);
            singular[k] = p.DistanceTo(corner[k]) <= kSingularTolerance;
        }
    }
    if ((singular[0] || singular[2]) && (singular[1] || singular[3])) return Fail(brep_in);  // a point or a curve
    // A closed direction makes its two sides one seam edge, unless they collapse.
    const bool seam_u = copy->IsClosed(0) && !singular[1] && !singular[3];
    const bool seam_v = copy->IsClosed(1) && !singular[0] && !singular[2];
    int parent[4] = {0, 1, 2, 3};
    if (seam_u) Join(parent, 0, 1), Join(parent, 3, 2);
    if (seam_v) Join(parent, 0, 3), Join(parent, 1, 2);
    for (int k = 0; k < 4; ++k)
        if (singular[k]) Join(parent, k, (k + 1) % 4);

    ON_Brep* brep = brep_in ? brep_in : new ON_Brep();
    brep->Destroy();
    const int si = brep->AddSurface(copy.release());
    const ON_Surface& surface = *brep->m_S[si];
    int vertex_of[4] = {-1, -1, -1, -1};
    for (int k = 0; k < 4; ++k) {
        const int root = Find(parent, k);
        if (vertex_of[root] < 0) {
            double spread = 0.0;
            for (int j = 0; j < 4; ++j)
                if (Find(parent, j) == root) spread = std::max(spread, corner[j].DistanceTo(corner[root]));
            vertex_of[root] = brep->NewVertex(corner[root], spread).m_vertex_index;
        }
        vertex_of[k] = vertex_of[root];
    }
    ON_BrepFace& face = brep->NewFace(si);
    const int li = brep->NewLoop(ON_BrepLoop::outer, face).m_loop_index;
    // The edge of each side: along increasing parameters, from the iso curve at the side.
    int edge_of[4] = {-1, -1, -1, -1};
    for (int k = 0; k < 4; ++k) {
        if (singular[k]) continue;
        if ((seam_u && k == 3) || (seam_v && k == 2)) continue;  // the partner of side 1 or 0
        const bool along_u = k % 2 == 0;
        const double c = k == 0 ? vd[0] : k == 1 ? ud[1] : k == 2 ? vd[1] : ud[0];
        // Without an iso curve the edge is fitted once its trim exists.
        ON_Curve* iso = surface.IsoCurve(along_u ? 0 : 1, c);
        const int c3i = iso ? brep->AddEdgeCurve(iso) : -1;
        // Corners at the iso curve's start and end.
        const int from = k == 0 ? 0 : k == 1 ? 1 : k == 2 ? 3 : 0;
        const int to = k == 0 ? 1 : k == 1 ? 2 : k == 2 ? 2 : 3;
        edge_of[k] =
            brep->NewEdge(brep->m_V[vertex_of[from]], brep->m_V[vertex_of[to]], c3i, nullptr, 0.0).m_edge_index;
    }
    if (seam_u) edge_of[3] = edge_of[1];
    if (seam_v) edge_of[2] = edge_of[0];
    for (int k = 0; k < 4; ++k) {
        const bool along_u = k % 2 == 0;
        const int c2i = brep->AddTrimCurve(Line2d(uv[k], uv[(k + 1) % 4], along_u ? ud : vd));
        ON_BrepTrim* trim;
        if (singular[k]) {
            trim = &brep->NewSingularTrim(brep->m_V[vertex_of[k]], brep->m_L[li], kSideIso[k], c2i);
        } else {
            // North and west run against increasing parameters.
            trim = &brep->NewTrim(brep->m_E[edge_of[k]], k >= 2, brep->m_L[li], c2i);
            trim->m_iso = kSideIso[k];
            const bool seam = (seam_u && k % 2 == 1) || (seam_v && k % 2 == 0);
            trim->m_type = seam ? ON_BrepTrim::seam : ON_BrepTrim::boundary;
        }
        trim->m_tolerance[0] = trim->m_tolerance[1] = 0.0;
    }
    const double fit_tolerance = kSideFitTolerance * (1.0 + surface.BoundingBox().Diagonal().Length());
    for (int i = 0; i < brep->m_E.Count(); ++i) {
        ON_BrepEdge& edge = brep->m_E[i];
        if (edge.m_c3i < 0 && !brep->FitEdge(edge, *edge.Trim(0), surface, fit_tolerance)) {
            if (brep_in)
                brep->Destroy();
            else
                delete brep;
            return Fail(brep_in);
        }
    }
    for (int i = 0; i < brep->m_E.Count(); ++i) {
        ON_BrepEdge& edge = brep->m_E[i];
        double tol = 0.0;
        for (int j = 0; j < edge.TrimCount(); ++j) {
            const double d = Deviation(edge, *edge.Trim(j), surface);
            if (!ON_IsValid(d)) tol = ON_UNSET_VALUE;
            if (ON_IsValid(tol)) tol = std::max(tol, d);
        }
        edge.m_tolerance = tol;
    }
    return brep;
}

ON_Brep* ON_Surface::BrepForm(ON_Brep* brep) const { return ON_BrepFromSurface(*this, brep); }

namespace {
// A planar cap over the box of the profile's points in the plane, with the profile as its trim: the
// cap's parameters are the plane's coordinates.
bool AddCap(ON_Brep& brep, const ON_NurbsCurve& profile, const ON_Plane& plane, const ON_3dVector& shift,
            int edge_index, bool outward_along_plane_normal) {
    ON_NurbsCurve trim_curve(2, profile.IsRational(), profile.Order(), profile.CVCount());
    for (int i = 0; i < profile.KnotCount(); ++i) trim_curve.SetKnot(i, profile.Knot(i));
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int i = 0; i < profile.CVCount(); ++i) {
        ON_3dPoint p;
        if (!profile.GetCV(i, p)) return false;
        double x = 0.0, y = 0.0;
        if (!plane.ClosestPointTo(p, &x, &y)) return false;
        const double w = profile.Weight(i);
        double* cv = trim_curve.CV(i);
        cv[0] = x * (profile.IsRational() ? w : 1.0);
        cv[1] = y * (profile.IsRational() ? w : 1.0);
        if (profile.IsRational()) cv[2] = w;
        if (i == 0) x0 = x1 = x, y0 = y1 = y;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // A margin keeps the trim off the cap's sides.
    const double margin = 0.01 * std::max(x1 - x0, y1 - y0) + ON_ZERO_TOLERANCE;
    x0 -= margin, x1 += margin, y0 -= margin, y1 += margin;
    auto* cap = new ON_NurbsSurface(3, false, 2, 2, 2, 2);
    cap->SetKnot(0, 0, x0), cap->SetKnot(0, 1, x1), cap->SetKnot(1, 0, y0), cap->SetKnot(1, 1, y1);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) cap->SetCV(i, j, plane.PointAt(i ? x1 : x0, j ? y1 : y0) + shift);
    // Signed area of the trim in the plane: the outer loop must turn counter-clockwise.
    double area = 0.0;
    const ON_Interval dom = trim_curve.Domain();
    const int n = 32 * std::max(1, trim_curve.SpanCount());
    ON_3dPoint a = trim_curve.PointAt(dom[0]);
    for (int i = 1; i <= n; ++i) {
        const ON_3dPoint b = trim_curve.PointAt(dom.ParameterAt(static_cast<double>(i) / n));
        area += a.x * b.y - b.x * a.y;
        a = b;
    }
    const bool reversed = area < 0.0;
    if (reversed && !trim_curve.Reverse()) {
        delete cap;
        return false;
    }
    const int si = brep.AddSurface(cap);
    const int c2i = brep.AddTrimCurve(trim_curve.DuplicateCurve());
    ON_BrepFace& face = brep.NewFace(si);
    face.m_bRev = !outward_along_plane_normal;
    ON_BrepLoop& loop = brep.NewLoop(ON_BrepLoop::outer, face);
    ON_BrepTrim& trim = brep.NewTrim(brep.m_E[edge_index], reversed, loop, c2i);
    trim.m_iso = ON_BrepTrim::not_iso;
    trim.m_tolerance[0] = trim.m_tolerance[1] = 0.0;
    return true;
}
}  // namespace

ON_Brep* ON_Extrusion::BrepForm(ON_Brep* brep_in) const {
    ON_Brep* brep = ON_BrepFromSurface(*this, brep_in);
    if (!brep || !m_bCapped) return brep;
    const auto fail = [&]() -> ON_Brep* {
        if (brep_in) {
            brep->Destroy();
            return nullptr;
        }
        delete brep;
        return nullptr;
    };
    ON_NurbsCurve profile;
    ON_Plane plane;
    if (!Profile() || Profile()->GetNurbForm(profile) <= 0 || !Profile()->IsPlanar(&plane)) return fail();
    // The side's south and north edges are the ends of the path.
    int south = -1, north = -1;
    for (int i = 0; i < brep->m_T.Count(); ++i) {
        if (brep->m_T[i].m_iso == ON_BrepTrim::S_iso) south = brep->m_T[i].m_ei;
        if (brep->m_T[i].m_iso == ON_BrepTrim::N_iso) north = brep->m_T[i].m_ei;
    }
    const ON_Line path(m_sum.m_curve[1]->PointAtStart(), m_sum.m_curve[1]->PointAtEnd());
    const ON_3dVector d = path.to - path.from;
    const ON_3dVector start_shift = m_sum.m_curve[1]->PointAt(Domain(1)[0]) - path.from;
    const ON_3dVector end_shift = m_sum.m_curve[1]->PointAt(Domain(1)[1]) - path.from;
    if (south < 0 || north < 0 || south == north) return fail();
    const bool along = plane.zaxis * d > 0.0;
    if (!AddCap(*brep, profile, plane, start_shift, south, !along) ||
        !AddCap(*brep, profile, plane, end_shift, north, along))
        return fail();
    // The side faces out when the profile turns counter-clockwise about the path.
    const ON_BrepLoop& bottom = brep->m_L[brep->m_L.Count() - 2];
    const bool ccw_in_plane = !brep->m_T[bottom.m_ti[0]].m_bRev3d;
    brep->m_F[0].m_bRev = ccw_in_plane != along;
    return brep;
}
