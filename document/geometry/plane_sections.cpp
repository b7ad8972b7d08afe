// Plane sections and surface intersections on host geometry.
#include "document/geometry/plane_sections.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "document/conversions/on_curve_on_surface.h"
#include "document/geometry/face_iso_lines.h"
#include "document/geometry/host_geometry_utilities.h"
#include "document/geometry/polyline_cleaning.h"
#include "document/wrappers/curve_sampling.h"
#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_intersect_meshes.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_ssx_event.h"
#include "platform/opennurbs/on_surface.h"

namespace {

// Crossings of a chain closer than this many tolerances to the last one are not added.
constexpr double kChainSpacing = 0.02;
// The crossing search's precision, and the clipping tolerance, in tolerances.
constexpr double kCrossingPrecision = 0.01;
// Mesh cuts: polylines resampled at five times their point count, kept points at least this apart.
constexpr int kResampleFactor = 5;
constexpr double kResampleSpacing = 1.0;
constexpr double kMeshCutTolerance = 0x1p-32;
constexpr int kIntersectionSamples = 100;
// The plane mesh reaches this fraction of the box's diagonal past every side.
constexpr double kPlaneMeshMargin = 0.02;

ON_3dPoint BoxCorner(const ON_BoundingBox& box, int i) {
    return ON_3dPoint(i & 1 ? box.m_max.x : box.m_min.x, i & 2 ? box.m_max.y : box.m_min.y,
                      i & 4 ? box.m_max.z : box.m_min.z);
}

bool SignedBoxDistances(const ON_Plane& plane, const ON_BoundingBox& box, double& lo, double& hi) {
    if (!box.IsValid()) return false;
    lo = std::numeric_limits<double>::max();
    hi = -lo;
    for (int i = 0; i < 8; ++i) {
        const double d = plane.DistanceTo(BoxCorner(box, i));
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return std::isfinite(lo) && std::isfinite(hi);
}

// The plane passes through the box, not only along it or past it.
bool PlaneCutsBox(const ON_Plane& plane, const ON_BoundingBox& box) {
    double lo = 0.0, hi = 0.0;
    if (!SignedBoxDistances(plane, box, lo, hi)) return false;
    if (std::fabs(lo) < kSectionBoxTolerance && std::fabs(hi) < kSectionBoxTolerance) return false;
    return !(lo > 0.0 && hi > 0.0) && !(lo < 0.0 && hi < 0.0);
}

double Length(const ON_Surface& s, double u0, double v0, double u1, double v1) {
    return s.PointAt(u0, v0).DistanceTo(s.PointAt(u1, v1));
}

bool Near(double au, double av, double bu, double bv) { return std::hypot(au - bu, av - bv) <= kSectionBarTolerance; }

struct Chain {
    ON_3dPointArray uv;
    ON_3dPointArray xyz;
};

// Adds the bar's crossing unless it lies too close to the chain's last point.
void AddCrossing(const ON_Surface& s, const KAM_SRF_BAR& bar, const ON_Plane& plane, double tolerance, Chain& chain) {
    ON_3dPoint p;
    double u = 0.0, v = 0.0;
    FindSectionCrossing(s, bar, plane, kCrossingPrecision * tolerance, p, u, v);
    if (chain.xyz.Count() > 0 && p.DistanceTo(chain.xyz[chain.xyz.Count() - 1]) < kChainSpacing * tolerance) return;
    chain.uv.Append(ON_3dPoint(u, v, 0.0));
    chain.xyz.Append(p);
}

// Takes bar i out of the array and gives it back.
KAM_SRF_BAR TakeBar(ON_SimpleArray<KAM_SRF_BAR>& bars, int i) {
    const KAM_SRF_BAR bar = bars[i];
    bars.Remove(i);
    return bar;
}

void FinishChain(const ON_Surface& s, const Chain& chain, ON_SimpleArray<ON_Curve*>& out) {
    auto c2 = std::make_unique<ON_PolylineCurve>(chain.uv);
    (void)c2->ChangeDimension(2);  // points of the parameter plane
    auto c3 = std::make_unique<ON_PolylineCurve>(chain.xyz);
    if (!c2->IsValid()) (void)CleanPolylineCurve(*c2);
    if (!c3->IsValid()) (void)CleanPolylineCurve(*c3);
    out.Append(KAM_ON_CurveOnSurface::Owning(c2.release(), c3.release(), &s));
}

void DeleteCurves(ON_SimpleArray<ON_Curve*>& curves) {
    for (int i = 0; i < curves.Count(); ++i) delete curves[i];
    curves.SetCount(0);
}

}  // namespace

std::pair<int, int> GetSectionGridSize(const ON_Surface* s, const ON_Interval& u, const ON_Interval& v,
                                       double& tolerance) {
    if (!s) return {kSectionMinSteps, kSectionMinSteps};
    const double us = u[0], ue = u[1], vs = v[0], ve = v[1];
    const double um = 0.5 * (us + ue), vm = 0.5 * (vs + ve);
    auto steps = [&](double length) {
        if (100.0 * tolerance >= length) tolerance *= 0.01;
        const double n = length / tolerance;
        return static_cast<int>(
            std::clamp(std::isfinite(n) ? std::trunc(n) : 0.0, double(kSectionMinSteps), double(kSectionCurveSteps)));
    };
    const double lu = Length(*s, us, vs, um, vs) + Length(*s, um, vs, ue, vs) + Length(*s, us, ve, um, ve) +
                      Length(*s, um, ve, ue, ve);
    const int nu = steps(lu);
    const double lv = Length(*s, us, vs, us, vm) + Length(*s, us, vm, us, ve) + Length(*s, ue, vs, ue, vm) +
                      Length(*s, ue, vm, ue, ve);
    const int nv = steps(lv);
    const int d = std::min(std::max(nu, 5 * s->SpanCount(1)), kSectionMaxSteps);
    const int m = std::min(std::max(nv, 5 * s->SpanCount(0)), kSectionMaxSteps);
    return {d, m};
}

void FindSectionCrossing(const ON_Surface& s, const KAM_SRF_BAR& bar, const ON_Plane& plane, double precision,
                         ON_3dPoint& point, double& u, double& v) {
    double cu = bar.m_start_u, cv = bar.m_start_v;
    double du = (bar.m_end_u - bar.m_start_u) / 5.0, dv = (bar.m_end_v - bar.m_start_v) / 5.0;
    const double length = Length(s, bar.m_start_u, bar.m_start_v, bar.m_end_u, bar.m_end_v);
    if (length < 200.0 * precision) precision = 0.01 * length;
    ON_3dPoint a, b;
    double au = cu, av = cv, bu = cu, bv = cv;
    for (int round = 0; round < kSectionCrossingRounds; ++round) {
        au = cu;
        av = cv;
        a = s.PointAt(au, av);
        cu += du;
        cv += dv;
        bu = cu;
        bv = cv;
        b = s.PointAt(bu, bv);
        const double da = plane.DistanceTo(a), db = plane.DistanceTo(b);
        if (std::fabs(da) <= precision) {
            point = a;
            u = au;
            v = av;
            return;
        }
        if (std::fabs(db) <= precision) {
            point = b;
            u = bu;
            v = bv;
            return;
        }
        if ((da > 0.0) != (db > 0.0) || (da < 0.0) != (db < 0.0)) {
            cu = au;
            cv = av;
            du /= 5.0;
            dv /= 5.0;
        }
    }
    const bool a_nearer = std::fabs(plane.DistanceTo(a)) <= std::fabs(plane.DistanceTo(b));
    point = a_nearer ? a : b;
    u = a_nearer ? au : bu;
    v = a_nearer ? av : bv;
}

int FindFirstBoundaryBar(const ON_SimpleArray<KAM_SRF_BAR>& bars) {
    for (int i = 0; i < bars.Count(); ++i)
        if (bars[i].m_boundary) return i;
    return -1;
}

int FindAdjacentBar(const ON_SimpleArray<KAM_SRF_BAR>& bars, const KAM_SRF_BAR& c) {
    for (int i = 0; i < bars.Count(); ++i) {
        const KAM_SRF_BAR& b = bars[i];
        if (b.m_kind == c.m_kind) continue;
        if (Near(c.m_start_u, c.m_start_v, b.m_start_u, b.m_start_v) ||
            Near(c.m_end_u, c.m_end_v, b.m_start_u, b.m_start_v) ||
            Near(c.m_start_u, c.m_start_v, b.m_end_u, b.m_end_v) || Near(c.m_end_u, c.m_end_v, b.m_end_u, b.m_end_v))
            return i;
    }
    for (int i = 0; i < bars.Count(); ++i) {
        const KAM_SRF_BAR& b = bars[i];
        if (b.m_kind != c.m_kind || std::abs(b.m_index - c.m_index) != 1) continue;
        if (std::fabs(b.m_start_u - c.m_start_u) <= kSectionBarTolerance ||
            std::fabs(b.m_start_v - c.m_start_v) <= kSectionBarTolerance)
            return i;
    }
    return -1;
}

bool IntersectPlaneWithFace(const ON_Surface* s, const ON_Plane* given, ON_SimpleArray<ON_Curve*>& out) {
    if (!s || !given) return false;
    const ON_BoundingBox box = s->BoundingBox();
    if (!box.IsValid() || box.IsDegenerate(kSectionBoxTolerance) >= 2 || !PlaneCutsBox(*given, box)) return false;
    // A node on the plane counts as below it, so that a plane along the box's upper side would see
    // no bar cross it: turned over, the surface lies above it, and the nodes on it end bars there.
    ON_Plane turned = *given;
    double lo = 0.0, hi = 0.0;
    if (SignedBoxDistances(*given, box, lo, hi) && std::fabs(hi) < kSectionBoxTolerance) turned.Flip();
    const ON_Plane* plane = &turned;

    // The parameter rectangle: the domain, or for a face the outer loop's box.
    ON_Interval ur = s->Domain(0), vr = s->Domain(1);
    const ON_BrepFace* face = ON_BrepFace::Cast(s);
    bool trimmed = false;
    if (face) {
        ON_BoundingBox loop_box;
        if (face->LoopCount() == 1 && GetFaceOuterLoopCorners(*face, loop_box)) {
            ur = ON_Interval(loop_box.m_min.x, loop_box.m_max.x);
            vr = ON_Interval(loop_box.m_min.y, loop_box.m_max.y);
        } else {
            trimmed = true;
            if (face->SurfaceOf() && GetFaceOuterLoopBox(*face, loop_box, 0.0, nullptr) && loop_box.IsValid()) {
                ur = ON_Interval(loop_box.m_min.x, loop_box.m_max.x);
                vr = ON_Interval(loop_box.m_min.y, loop_box.m_max.y);
            }
        }
    }
    double tolerance = kSectionStartTolerance;
    const std::pair<int, int> steps = GetSectionGridSize(s, ur, vr, tolerance);
    const int d = steps.first, m = steps.second;
    const double du = ur.Length() / d, dv = vr.Length() / m;
    auto u_at = [&](int i) { return i == d ? ur[1] : ur[0] + i * du; };
    auto v_at = [&](int j) { return j == m ? vr[1] : vr[0] + j * dv; };

    // The plane's signed distance at every grid node, then the bars whose ends lie on either side.
    std::vector<double> dist(static_cast<size_t>((d + 1) * (m + 1)));
    for (int i = 0; i <= d; ++i)
        for (int j = 0; j <= m; ++j)
            dist[static_cast<size_t>(i * (m + 1) + j)] = plane->DistanceTo(s->PointAt(u_at(i), v_at(j)));
    auto at = [&](int i, int j) { return dist[static_cast<size_t>(i * (m + 1) + j)]; };
    auto crosses = [](double s0, double s1) { return (s0 > 0.0 && s1 <= 0.0) || (s0 <= 0.0 && s1 > 0.0); };
    ON_SimpleArray<KAM_SRF_BAR> bars;
    int boundary_bars = 0;
    for (int i = 0; i <= d; ++i)
        for (int j = 0; j < m; ++j)
            if (crosses(at(i, j), at(i, j + 1))) {
                const KAM_SRF_BAR bar{0, i, u_at(i), v_at(j), u_at(i), v_at(j + 1), i == 0 || i == d};
                bars.Append(bar);
                boundary_bars += bar.m_boundary;
            }
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j < d; ++j)
            if (crosses(at(j, i), at(j + 1, i))) {
                const KAM_SRF_BAR bar{1, i, u_at(j), v_at(i), u_at(j + 1), v_at(i), i == 0 || i == m};
                bars.Append(bar);
                boundary_bars += bar.m_boundary;
            }

    ON_SimpleArray<ON_Curve*> chains;
    // Open chains, from boundary to boundary.
    while (boundary_bars > 1) {
        const int first = FindFirstBoundaryBar(bars);
        if (first < 0) break;
        Chain chain;
        KAM_SRF_BAR current = TakeBar(bars, first);
        AddCrossing(*s, current, *plane, tolerance, chain);
        int next = FindAdjacentBar(bars, current);
        if (next < 0) break;  // a dead end at the start leaves the rest to the closed loops
        bool finished = false;
        while (next >= 0) {
            current = TakeBar(bars, next);
            AddCrossing(*s, current, *plane, tolerance, chain);
            if (current.m_boundary) {
                finished = true;
                break;
            }
            next = FindAdjacentBar(bars, current);
        }
        if (finished) {
            FinishChain(*s, chain, chains);
            boundary_bars -= 2;
        } else {
            boundary_bars -= 1;
        }
    }
    // Closed loops.
    while (bars.Count() > 1) {
        Chain chain;
        KAM_SRF_BAR current = TakeBar(bars, 0);
        AddCrossing(*s, current, *plane, tolerance, chain);
        for (int next = FindAdjacentBar(bars, current); next >= 0; next = FindAdjacentBar(bars, current)) {
            current = TakeBar(bars, next);
            AddCrossing(*s, current, *plane, tolerance, chain);
        }
        chain.uv.Append(chain.uv[0]);
        chain.xyz.Append(chain.xyz[0]);
        FinishChain(*s, chain, chains);
    }

    if (!trimmed) {
        out.Append(chains.Count(), chains.Array());
        return true;
    }
    for (int i = 0; i < chains.Count(); ++i) {
        const ON_CurveOnSurface* chain = ON_CurveOnSurface::Cast(chains[i]);
        if (!chain) continue;
        ON_SimpleArray<ON_Curve*> pieces = BuildFaceIsoLineMeshes(*chain, s, kCrossingPrecision * tolerance);
        out.Append(pieces.Count(), pieces.Array());
    }
    DeleteCurves(chains);
    return true;
}

bool IntersectPlaneWithBrep(const ON_Brep& brep, const ON_Plane* plane, ON_SimpleArray<ON_Curve*>& out) {
    out.SetCount(0);
    for (int i = 0; i < brep.m_F.Count(); ++i)
        (void)IntersectPlaneWithFace(brep.Face(i), plane, out);  // faces the plane misses add nothing
    return out.Count() > 0;
}

bool GetBoxExtentsInPlane(const ON_Plane& plane, const ON_BoundingBox& box, ON_Interval& x, ON_Interval& y) {
    if (!box.IsValid()) return false;
    for (int i = 0; i < 8; ++i) {
        double s = 0.0, t = 0.0;
        if (!plane.ClosestPointTo(BoxCorner(box, i), &s, &t)) return false;
        x = ON_Interval(std::min(x[0], s), std::max(x[1], s));
        y = ON_Interval(std::min(y[0], t), std::max(y[1], t));
    }
    return true;
}

ON_Mesh* CreatePlaneMesh(const ON_Plane& plane, const ON_BoundingBox& box) {
    if (!box.IsValid() || box.IsDegenerate(kSectionBoxTolerance) >= 2) return nullptr;
    double lo = 0.0, hi = 0.0;
    if (!SignedBoxDistances(plane, box, lo, hi)) return nullptr;
    if (std::fabs(lo) < kSectionBoxTolerance && std::fabs(hi) < kSectionBoxTolerance) return nullptr;
    if (!(lo < 0.0 && hi > 0.0)) return nullptr;
    ON_BoundingBox grown = box;
    const double margin = kPlaneMeshMargin * box.Diagonal().Length();
    (void)grown.Expand(ON_3dVector(margin, margin, margin));  // a valid box grows
    constexpr double kBig = std::numeric_limits<double>::max();
    ON_Interval x(kBig, -kBig), y(kBig, -kBig);
    if (!GetBoxExtentsInPlane(plane, grown, x, y)) return nullptr;
    auto mesh = std::make_unique<ON_Mesh>();
    const ON_3dPoint corners[4] = {plane.PointAt(x[0], y[0]), plane.PointAt(x[1], y[0]), plane.PointAt(x[1], y[1]),
                                   plane.PointAt(x[0], y[1])};
    for (int i = 0; i < 4; ++i) {
        if (!mesh->SetVertex(i, corners[i]) || !mesh->SetVertexNormal(i, plane.Normal())) return nullptr;
    }
    if (!mesh->SetQuad(0, 0, 1, 2, 3) || !mesh->IsValid()) return nullptr;
    return mesh.release();
}

bool IntersectPlaneWithMesh(const ON_Mesh* mesh, const ON_Mesh* cutting, ON_SimpleArray<ON_Curve*>& out) {
    if (!mesh || !cutting || mesh->BoundingBox().IsDisjoint(cutting->BoundingBox())) return false;
    ON_ClassArray<ON_Polyline> cuts, overlaps;
    (void)ON_MeshMeshIntersect(mesh, cutting, cuts, overlaps, kMeshCutTolerance,
                               kMeshCutTolerance);  // lists stay empty on failure
    for (const ON_ClassArray<ON_Polyline>* list : {&cuts, &overlaps}) {
        for (int i = 0; i < list->Count(); ++i) {
            const ON_Polyline& p = (*list)[i];
            if (p.Count() == 0) continue;
            auto curve = std::make_unique<ON_PolylineCurve>(p);
            if (curve->PointCount() < 2) continue;
            (void)CleanPolylineCurve(*curve);
            if (out.Count() > 0) {
                const ON_PolylineCurve* last = ON_PolylineCurve::Cast(out[out.Count() - 1]);
                if (last && IsSamePolyline(*curve, *last)) continue;
            }
            out.Append(curve.release());
        }
    }
    return out.Count() > 0;
}

bool IntersectPlaneWithGeometry(const ON_Surface* s, const ON_Plane* plane, ON_SimpleArray<ON_Curve*>& out) {
    if (!s || !plane) return false;
    ON_MeshParameters parameters = ON_MeshParameters::QualityRenderMesh;
    std::unique_ptr<ON_Mesh> mesh(s->CreateMesh(parameters));
    if (!mesh) return false;
    std::unique_ptr<ON_Mesh> cutting(CreatePlaneMesh(*plane, mesh->BoundingBox()));
    ON_SimpleArray<ON_Curve*> polylines;
    const bool found = cutting && IntersectPlaneWithMesh(mesh.get(), cutting.get(), polylines);
    for (int i = 0; i < polylines.Count(); ++i) {
        const ON_PolylineCurve* polyline = ON_PolylineCurve::Cast(polylines[i]);
        std::unique_ptr<ON_PolylineCurve> samples(
            polyline ? SampleCurveThinned(polyline, kResampleFactor * polyline->PointCount(), kResampleSpacing)
                     : nullptr);
        if (!samples) continue;
        ON_3dPointArray uv;
        for (int k = 0; k < samples->PointCount(); ++k) {
            double u = 0.0, v = 0.0;
            if (s->GetClosestPoint(samples->m_pline[k], &u, &v)) uv.Append(ON_3dPoint(u, v, 0.0));
        }
        auto c2 = std::make_unique<ON_PolylineCurve>(uv);
        (void)CleanPolylineCurve(*c2);
        (void)c2->ChangeDimension(2);  // points of the parameter plane
        std::unique_ptr<KAM_ON_CurveOnSurface> c(KAM_ON_CurveOnSurface::Owning(c2.release(), nullptr, s));
        if (c->IsValid()) out.Append(c.release());
    }
    DeleteCurves(polylines);
    return found;
}

bool IntersectSurfaces(const ON_Surface* a, const ON_Surface* b, ON_SimpleArray<ON_Curve*>& out) {
    if (!a || !b || a->BoundingBox().IsDisjoint(b->BoundingBox())) return false;
    ON_SimpleArray<ON_SSX_EVENT> events;
    (void)a->IntersectSurface(b, events);  // the events say what was found
    for (int i = 0; i < events.Count(); ++i) {
        if (!events[i].IsCurveEvent() || !events[i].m_curve3d) continue;
        if (ON_PolylineCurve* p = SampleCurveToPolyline(events[i].m_curve3d, kIntersectionSamples)) out.Append(p);
    }
    return out.Count() > 0;
}
