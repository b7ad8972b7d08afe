// KAM_SurfacePlaneIntersection: the sections of one trimmed face with a series of planes; see
// surface_plane_intersection.h.
#include "analysis/sections/surface_plane_intersection.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/bounding_box.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/strips/curve2d_intersection.h"
#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"

namespace {

// A grid count from the two iso-line lengths: their average over the spacing, truncated, held in
// the grid's range (NaN, infinite and unset lengths give the largest grid).
int GridCount(double lengthSum, double spacing) {
    const double count = lengthSum / 2.0 / spacing;
    if (!(count < double(KAM_SurfacePlaneIntersection::kMaximumGridCount)))
        return KAM_SurfacePlaneIntersection::kMaximumGridCount;
    return std::max(KAM_SurfacePlaneIntersection::kMinimumGridCount, static_cast<int>(count));
}

double IsoLineLength(int fixedDirection, double value, const KAM_Surface_ptr& surface) {
    KAM_Curve3d_ptr iso = KAM_Curve3d_ptr::Adopt(new KAM_CurveOnSurface(fixedDirection, value, surface));
    const double length = CurveLength3d(iso);
    return KAM_IsSet(length) && std::isfinite(length) && length > 0.0 ? length : 0.0;
}

double ParameterDistance(const KAM_Point2d& a, const KAM_Point2d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The polyline's point at parameter t (vertex parameters 0 .. n - 1), held to the polyline's ends.
KAM_Point2d PolylinePoint(const KAM_ObjectArray<KAM_Point2d>& points, double t) {
    const int n = points.GetCount();
    if (t <= 0.0 || n == 1) return points[0];
    if (t >= n - 1) return points[n - 1];
    const int k = static_cast<int>(std::floor(t));
    const double f = t - k;
    return KAM_Point2d(points[k].x + f * (points[k + 1].x - points[k].x),
                       points[k].y + f * (points[k + 1].y - points[k].y));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Edges and their crossings

KAM_SurfacePlaneIntersection::EdgeGrid::EdgeGrid(int nu_, int nv_)
    : nu(nu_),
      nv(nv_),
      uEdges(static_cast<std::size_t>(std::max(0, nv_ * (nu_ - 1)))),
      vEdges(static_cast<std::size_t>(std::max(0, nu_ * (nv_ - 1)))) {}

void KAM_SurfacePlaneIntersection::EdgeGrid::NeighbourEdges(const GridEdge& edge, std::vector<GridEdge*>& out) {
    out.clear();
    const int i = edge.i, j = edge.j;
    if (edge.direction == 1) {
        if (i > 0) {
            out.push_back(&VEdge(i - 1, j));
            out.push_back(&UEdge(i - 1, j));
            out.push_back(&UEdge(i - 1, j + 1));
        }
        if (i + 1 < nu) {
            out.push_back(&VEdge(i + 1, j));
            out.push_back(&UEdge(i, j));
            out.push_back(&UEdge(i, j + 1));
        }
    } else {
        if (j > 0) {
            out.push_back(&UEdge(i, j - 1));
            out.push_back(&VEdge(i, j - 1));
            out.push_back(&VEdge(i + 1, j - 1));
        }
        if (j + 1 < nv) {
            out.push_back(&UEdge(i, j + 1));
            out.push_back(&VEdge(i, j));
            out.push_back(&VEdge(i + 1, j));
        }
    }
}

KAM_SurfacePlaneIntersection::SegmentIntersectionEquation::SegmentIntersectionEquation(const KAM_Surface& surface,
                                                                                       const KAM_Plane& sectionPlane,
                                                                                       const GridEdge& edge)
    : m_fixed(edge.direction == 0 ? edge.start.y : edge.start.x),
      m_direction(edge.direction),
      m_plane(sectionPlane),
      m_surface(surface) {
    IntervalMin = edge.direction == 0 ? edge.start.x : edge.start.y;
    IntervalMax = edge.direction == 0 ? edge.end.x : edge.end.y;
}

bool KAM_SurfacePlaneIntersection::SegmentIntersectionEquation::Evaluate(double t, int counter) {
    if (counter >= 0 && counter == m_lastCounter) return m_evaluated;
    m_lastCounter = counter;
    const double u = m_direction == 0 ? t : m_fixed, v = m_direction == 0 ? m_fixed : t;
    KAM_Point3d s, su, sv;
    m_evaluated = m_surface.Ev1Der(u, v, s, su, sv, 0, 0);
    const KAM_Point3d& along = m_direction == 0 ? su : sv;
    m_point[0] = s.x, m_point[1] = s.y, m_point[2] = s.z;
    m_derivative[0] = along.x, m_derivative[1] = along.y, m_derivative[2] = along.z;
    return m_evaluated;
}

double KAM_SurfacePlaneIntersection::SegmentIntersectionEquation::Value(double t, int counter) {
    if (!Evaluate(t, counter)) return KAM_EQUATION_UNDEFINED;
    const double d = m_plane.DistanceTo(KAM_Point3d(m_point[0], m_point[1], m_point[2]));
    return KAM_IsSet(d) ? d : KAM_EQUATION_UNDEFINED;
}

double KAM_SurfacePlaneIntersection::SegmentIntersectionEquation::Derivative(double t, int counter) {
    if (!Evaluate(t, counter)) return KAM_EQUATION_UNDEFINED;
    const KAM_Point3d& n = m_plane.zAxis;
    return n.x * m_derivative[0] + n.y * m_derivative[1] + n.z * m_derivative[2];
}

bool KAM_SurfacePlaneIntersection::GridEdge::SolveCrossing(const KAM_Surface& surface, const KAM_Plane& sectionPlane,
                                                           KAM_Point2d& point) const {
    SegmentIntersectionEquation equation(surface, sectionPlane, *this);
    KAM_NewtonSolver solver;
    solver.Equation = &equation;
    solver.Tolerance = kNewtonTolerance;
    solver.IterationLimit = kNewtonIterations;
    solver.Periodic = false;
    double t = KAM_UNSET_VALUE;
    if (!solver.Solve(0.5 * (equation.IntervalMin + equation.IntervalMax), t)) return false;
    point = direction == 0 ? KAM_Point2d(t, start.y) : KAM_Point2d(start.x, t);
    return true;
}

void MarkCrossingEdges(const KAM_Plane& plane, const KAM_Surface& surface,
                       const KAM_EquidistantSurfaceDiscretization& grid,
                       KAM_SurfacePlaneIntersection::DistanceCache& cache,
                       KAM_SurfacePlaneIntersection::EdgeGrid& edges) {
    const int nu = grid.CountU(), nv = grid.CountV();
    const std::size_t count = static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv);
    auto distanceAt = [&](const KAM_Plane& p, int i, int j) {
        KAM_Point3d s;
        if (!surface.EvPoint(grid.U(i), grid.V(j), s, 0, 0)) return KAM_UNSET_VALUE;
        return p.DistanceTo(s);
    };
    double offset = 0.0;
    bool reused = false;
    if (cache.plane && cache.distances.size() == count && cache.plane->zAxis.x == plane.zAxis.x &&
        cache.plane->zAxis.y == plane.zAxis.y && cache.plane->zAxis.z == plane.zAxis.z) {
        // A parallel plane: the grid's distances shift by the planes' offset, measured at one point.
        // An offset that cannot be measured (an unset constant) falls through to a full grid.
        const double now = distanceAt(plane, 0, 0), then = cache.distances[0];
        if (KAM_IsSet(now) && KAM_IsSet(then)) {
            offset = now - then;
            reused = true;
        }
    }
    if (!reused) {
        cache.plane = std::make_unique<KAM_Plane>(plane);
        cache.distances.assign(count, KAM_UNSET_VALUE);
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j)
                cache.distances[static_cast<std::size_t>(j + i * nv)] = distanceAt(plane, i, j);
    }
    // Zero counts as non-negative and an unset distance as far on the positive side; NaN never crosses.
    auto crosses = [&](int i0, int j0, int i1, int j1) {
        const double d0 = cache.distances[static_cast<std::size_t>(j0 + i0 * nv)];
        const double d1 = cache.distances[static_cast<std::size_t>(j1 + i1 * nv)];
        if (std::isnan(d0) || std::isnan(d1)) return false;
        const bool negative0 = KAM_IsSet(d0) && d0 + offset < 0.0;
        const bool negative1 = KAM_IsSet(d1) && d1 + offset < 0.0;
        return negative0 != negative1;
    };
    auto fill = [&](KAM_SurfacePlaneIntersection::GridEdge& e, int i, int j, int direction, bool boundary) {
        e.i = i;
        e.j = j;
        e.direction = direction;
        e.boundary = boundary;
        e.crossing = direction == 0 ? crosses(i, j, i + 1, j) : crosses(i, j, i, j + 1);
        e.done = !e.crossing;
        (void)grid.EdgePoints(i, j, direction, e.start, e.end);
    };
    for (int i = 0; i + 1 < nu; ++i)
        for (int j = 0; j < nv; ++j) fill(edges.UEdge(i, j), i, j, 0, j == 0 || j == nv - 1);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j + 1 < nv; ++j) fill(edges.VEdge(i, j), i, j, 1, i == 0 || i == nu - 1);
}

// ---------------------------------------------------------------------------------------------
// Binding a face

void KAM_SurfacePlaneIntersection::ComputeGridSize(const KAM_Surface_ptr& surface, const KAM_Interval& u,
                                                   const KAM_Interval& v, int& nu, int& nv) const {
    auto sum = [&](int fixedDirection, const KAM_Interval& interval) {
        if (!interval.IsSet()) return KAM_UNSET_VALUE;
        const double width = std::fabs(interval.t1 - interval.t0), start = interval.Min();
        return IsoLineLength(fixedDirection, start + width / 3.0, surface) +
               IsoLineLength(fixedDirection, start + 2.0 * width / 3.0, surface);
    };
    // Lines of fixed u run along v and set the v count; lines of fixed v set the u count.
    nv = GridCount(sum(0, u), spacing);
    nu = GridCount(sum(1, v), spacing);
}

void KAM_SurfacePlaneIntersection::SetFace(const KAM_Face_ptr& face) {
    m_face = face;
    m_surface = face ? face->Surface() : KAM_Surface_ptr();
    m_grid.reset();
    m_cache.plane.reset();
    m_cache.distances.clear();
    if (!m_surface) return;
    KAM_Interval u = m_surface->Domain(0), v = m_surface->Domain(1);
    if (!face->IsUntrimmedSingleLoop()) {
        KAM_FaceLoop_ptr outer = face->OuterLoop();
        KAM_BoundingBox2d box;
        if (outer && outer->GetBoundingBox(box) && !box.IsEmpty()) {
            u = KAM_Interval(std::max(u.Min(), box.m_min.x), std::min(u.Max(), box.m_max.x));
            v = KAM_Interval(std::max(v.Min(), box.m_min.y), std::min(v.Max(), box.m_max.y));
        }
    }
    int nu = 0, nv = 0;
    ComputeGridSize(m_surface, u, v, nu, nv);
    m_grid = std::make_unique<KAM_EquidistantSurfaceDiscretization>(*m_surface, nu, nv, u, v);
}

// ---------------------------------------------------------------------------------------------
// Contours

KAM_SurfacePlaneIntersection::GridEdge* KAM_SurfacePlaneIntersection::NextEdge(EdgeGrid& edges,
                                                                               const GridEdge& current) const {
    std::vector<GridEdge*> neighbours;
    edges.NeighbourEdges(current, neighbours);
    GridEdge* first = nullptr;
    for (GridEdge* e : neighbours) {
        if (e->done || !e->crossing) continue;
        // In a cell crossed four times, go straight through to the opposite edge.
        if (e->direction == current.direction) return e;
        if (!first) first = e;
    }
    return first;
}

KAM_CurveOnSurface_ptr KAM_SurfacePlaneIntersection::OnSurface(const KAM_ObjectArray<KAM_Point2d>& points) const {
    if (points.GetCount() < 2) return KAM_CurveOnSurface_ptr();
    KAM_PolylineCurve2d_ptr curve = KAM_PolylineCurve2d_ptr::Adopt(new KAM_PolylineCurve2d(points));
    if (!curve->IsValid()) curve->RemoveShortSegments(kShortSegment);
    if (!curve->IsValid()) return KAM_CurveOnSurface_ptr();
    return KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(KAM_Curve2d_ptr(curve), m_surface, false, false));
}

KAM_CurveOnSurface_ptr KAM_SurfacePlaneIntersection::TraceContour(EdgeGrid& edges, GridEdge& start) const {
    const bool startOnBoundary = start.boundary;
    KAM_ObjectArray<KAM_Point2d> points(64);
    GridEdge* current = &start;
    for (;;) {
        current->done = 1;
        KAM_Point2d point;
        if (current->SolveCrossing(*m_surface, plane, point)) points.Append(point);
        GridEdge* next = NextEdge(edges, *current);
        if (!next) break;
        current = next;
    }
    if (points.GetCount() == 0) return KAM_CurveOnSurface_ptr();
    if (!startOnBoundary && !current->boundary) points.Append(KAM_Point2d(points[0]));
    return OnSurface(points);
}

void KAM_SurfacePlaneIntersection::Intersect(KAM_ObjectArray<KAM_CurveOnSurface_ptr>& contours) {
    if (!m_grid || !m_surface) return;
    const int nu = m_grid->CountU(), nv = m_grid->CountV();
    EdgeGrid edges(nu, nv);
    MarkCrossingEdges(plane, *m_surface, *m_grid, m_cache, edges);
    KAM_ObjectArray<KAM_CurveOnSurface_ptr> found(10);
    for (int pass = 0; pass < 2; ++pass) {
        // Open contours start on the border; what is left afterwards is closed.
        auto start = [&](GridEdge& e) {
            if (e.done || !e.crossing || (pass == 0 && !e.boundary)) return;
            KAM_CurveOnSurface_ptr contour = TraceContour(edges, e);
            if (contour) found.Append(contour);
        };
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                if (i < nu - 1) start(edges.UEdge(i, j));
                if (j < nv - 1) start(edges.VEdge(i, j));
            }
    }
    const bool untrimmed = m_face->IsUntrimmedSingleLoop();
    for (int k = 0; k < found.GetCount(); ++k) {
        if (untrimmed)
            contours.Append(found[k]);
        else
            TrimContour(found[k], contours);
    }
}

// ---------------------------------------------------------------------------------------------
// Trimming

void KAM_SurfacePlaneIntersection::FindTrimCrossings(const KAM_PolylineCurve2d& contour,
                                                     std::vector<TrimCrossing>& out) const {
    out.clear();
    const KAM_ObjectArray<KAM_Point2d>& vertices = contour.Polyline().Points();
    const int n = vertices.GetCount();
    const KAM_Point2d p0 = vertices[0], pn = vertices[n - 1];
    // Ends pushed out a little along the end tangents, so that a crossing right at an end is found.
    KAM_ObjectArray<KAM_Point2d> extended(vertices);
    auto push = [](const KAM_Point2d& end, const KAM_Point2d& inner) {
        const double length = ParameterDistance(end, inner);
        if (!(length > 0.0)) return end;
        const double s = kEndExtension / length;
        return KAM_Point2d(end.x + s * (end.x - inner.x), end.y + s * (end.y - inner.y));
    };
    extended[0] = push(p0, vertices[1]);
    extended[n - 1] = push(pn, vertices[n - 2]);
    KAM_PolylineCurve2d extendedCurve(extended);
    KAM_NurbsCurve2d_ptr curve = extendedCurve.ToNurbsCurve();
    if (!curve) return;
    const double t0 = 0.0, t1 = n - 1;
    for (int l = 0; l < m_face->LoopCount(); ++l) {
        KAM_FaceLoop_ptr loop = m_face->Loop(l);
        if (!loop) continue;
        for (int k = 0; k < loop->TrimCount(); ++k) {
            KAM_FaceTrim_ptr trim = loop->Trim(k);
            KAM_NurbsCurve2d_ptr trimCurve = trim ? trim->ToNurbsCurve() : KAM_NurbsCurve2d_ptr();
            if (!trimCurve) continue;
            KAM_Array<KAM_Point2d> points;
            KAM_Array<double> onContour, onTrim;
            (void)IntersectNurbsCurves2d(*curve, *trimCurve, points, onContour, onTrim);
            for (int m = 0; m < points.GetCount() && m < onContour.GetCount(); ++m) {
                TrimCrossing c{onContour[m], points[m], true};
                if (ParameterDistance(c.point, p0) <= kEndSnap)
                    c = TrimCrossing{t0, p0, true};
                else if (ParameterDistance(c.point, pn) <= kEndSnap)
                    c = TrimCrossing{t1, pn, true};
                out.push_back(c);
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const TrimCrossing& a, const TrimCrossing& b) { return a.t < b.t; });
    std::vector<TrimCrossing> kept;
    for (const TrimCrossing& c : out)
        if (kept.empty() || std::fabs(c.t - kept.back().t) > kCrossingMerge) kept.push_back(c);
    out.swap(kept);
}

void KAM_SurfacePlaneIntersection::TrimContour(const KAM_CurveOnSurface_ptr& contour,
                                               KAM_ObjectArray<KAM_CurveOnSurface_ptr>& out) const {
    KAM_Curve2d_ptr curve2d = contour->Curve2d();
    const KAM_PolylineCurve2d* polyline = KAM_KindCast<KAM_PolylineCurve2d>(curve2d);
    if (!polyline || polyline->PointCount() < 2) return;
    const KAM_ObjectArray<KAM_Point2d>& vertices = polyline->Polyline().Points();
    const int n = vertices.GetCount();
    std::vector<TrimCrossing> entries;
    FindTrimCrossings(*polyline, entries);
    if (entries.size() < 2) {
        // Meeting the trims less than twice, the contour lies wholly on one side of them (a section
        // circle around a hole, or one outside the face): its midpoint tells which.
        if (m_face->IsPointInside(PolylinePoint(vertices, 0.5 * (n - 1)), kInsideTolerance)) out.Append(contour);
        return;
    }
    if (!(std::fabs(entries.front().t) <= KAM_DOUBLE_EPSILON))
        entries.insert(entries.begin(), TrimCrossing{0.0, KAM_Point2d(), false});
    entries.push_back(TrimCrossing{double(n), KAM_Point2d(), false});

    // The longest stretch decides the side of the first one; the sides alternate from there.
    std::size_t longest = 0;
    for (std::size_t k = 1; k + 1 < entries.size(); ++k)
        if (entries[k + 1].t - entries[k].t > entries[longest + 1].t - entries[longest].t) longest = k;
    const double middle = 0.5 * (entries[longest].t + entries[longest + 1].t);
    const bool inside = m_face->IsPointInside(PolylinePoint(vertices, middle), kInsideTolerance);
    bool in = inside == (longest % 2 == 0);
    entries.erase(entries.begin());

    KAM_ObjectArray<KAM_Point2d> piece(64);
    auto emit = [&] {
        KAM_CurveOnSurface_ptr c = OnSurface(piece);
        if (c) out.Append(c);
        piece.Empty();
    };
    std::size_t e = 0;
    for (int k = 0; k < n; ++k) {
        while (e < entries.size() && !(entries[e].t > k)) {
            if (in) {
                if (entries[e].pointSet) piece.Append(entries[e].point);
                emit();
                in = false;
            } else {
                piece.Empty();
                if (entries[e].pointSet) piece.Append(entries[e].point);
                in = true;
            }
            ++e;
        }
        if (in) piece.Append(vertices[k]);
    }
    if (piece.GetCount() > 1) emit();
}
