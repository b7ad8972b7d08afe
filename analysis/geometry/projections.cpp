// Projection of points and polylines onto surfaces, polysurfaces and meshes.
#include "analysis/geometry/projections.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "document/conversions/face_queries.h"
#include "document/conversions/on_curve_on_surface.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_intersection_cache.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_mesh_tree.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_surface.h"
#include "platform/opennurbs/on_x_event.h"
#include "platform/rhino/rhino_project_points.h"

namespace {

// The cone around the normal below a point in which its closest point counts as its projection.
constexpr double kBelowAngleDegrees = 5.0;
constexpr double kDegreesPerRadian = 57.29577951308232;
// The host projection onto polysurfaces takes points this near a trim as inside.
constexpr double kBrepProjectionTolerance = 1e-5;
// The marching search of IntersectLineWithMesh: the ray's length in D, samples a pass, the sample
// budget, and the distance that counts as on the mesh.
constexpr double kMarchRayLength = 10.0;
constexpr int kMarchSamplesPerPass = 7;
constexpr int kMarchSampleBudget = 25;
constexpr double kMarchHitDistance = 0.1;
// The border searches: first step, refinement factor, iteration limit.
constexpr double kBorderFirstStep = 0.2;
constexpr double kBorderRefinement = 5.0;
constexpr int kBorderIterations = 50;

double BoxDiagonal(const ON_BoundingBox& box) { return box.IsValid() ? box.m_min.DistanceTo(box.m_max) : 0.0; }

// The face that counts as the trimmed face at (u, v), when S is one.
bool InsideTrimmedFace(const ON_BrepFace& face, double u, double v) {
    return face.IsValid() && IsPointInFace(face, ON_2dPoint(u, v), kFacePointTolerance);
}

// A surface to project onto, with its trimmed face's validity (when it is one) found once: a polyline
// projection asks at every vertex and border step, and checking a face checks its whole polysurface.
struct ProjectionTarget {
    explicit ProjectionTarget(const ON_Surface& s)
        : S(s), face(ON_BrepFace::Cast(&s)), valid_face(face && face->IsValid()) {}
    bool CountsOnSurface(double u, double v) const {
        return !face || (valid_face && IsPointInFace(*face, ON_2dPoint(u, v), kFacePointTolerance));
    }
    const ON_Surface& S;
    const ON_BrepFace* face;
    bool valid_face;
};

int NearestIndex(const ON_SimpleArray<ON_3dPoint>& points, const ON_3dPoint& p) {
    int best = -1;
    double d = 0.0;
    for (int i = 0; i < points.Count(); ++i) {
        const double e = points[i].DistanceTo(p);
        if (best < 0 || e < d) {
            best = i;
            d = e;
        }
    }
    return best;
}

using PointProjection = std::function<ON_SimpleArray<ON_3dPoint>(const ON_3dPoint&)>;
// The point between the two vertices where hitting starts or stops, when found.
using BorderSearch = std::function<bool(int i, ON_3dPoint& border)>;
// The projection of vertex i (its candidate nearest it), when there is one.
using VertexHit = std::function<bool(int i, ON_3dPoint& hit)>;

// The walk of the piecewise projections: runs of hitting vertices become pieces, each closed at both
// ends by the border points found between a hitting and a missing vertex.
std::vector<std::vector<ON_3dPoint>> WalkPieces(int n, const VertexHit& hit, const BorderSearch& border) {
    std::vector<std::vector<ON_3dPoint>> pieces;
    std::vector<ON_3dPoint> piece;
    bool previous_hit = false;
    for (int i = 0; i < n; ++i) {
        ON_3dPoint h, b;
        if (!hit(i, h)) {
            if (previous_hit && border(i, b)) piece.push_back(b);
            if (piece.size() > 1) {
                pieces.push_back(piece);
                piece.clear();
            }
            previous_hit = false;
            continue;
        }
        if (piece.empty() && i > 0 && border(i, b)) piece.push_back(b);
        piece.push_back(h);
        previous_hit = true;
    }
    if (piece.size() > 1) pieces.push_back(piece);
    return pieces;
}

ON_PolylineCurve* PolylineOf(const std::vector<ON_3dPoint>& points, int dimension = 3) {
    ON_3dPointArray a;
    for (const ON_3dPoint& p : points) a.Append(p);
    auto* c = new ON_PolylineCurve(a);
    if (dimension == 2) (void)c->ChangeDimension(2);  // 2 is always accepted
    return c;
}

ON_SimpleArray<ON_PolylineCurve*> ProjectPolylinePieces(
    const ON_PolylineCurve& C, bool join, const PointProjection& project,
    const std::function<bool(const ON_3dPoint&, const ON_3dPoint&, ON_3dPoint&)>& boundary) {
    const ON_Polyline& v = C.m_pline;
    auto hit = [&](int i, ON_3dPoint& h) {
        const ON_SimpleArray<ON_3dPoint> points = project(v[i]);
        const int k = NearestIndex(points, v[i]);
        if (k < 0) return false;
        h = points[k];
        return true;
    };
    auto border = [&](int i, ON_3dPoint& b) { return boundary(v[i - 1], v[i], b); };
    ON_SimpleArray<ON_PolylineCurve*> out;
    for (const std::vector<ON_3dPoint>& piece : WalkPieces(v.Count(), hit, border)) out.Append(PolylineOf(piece));
    if (join && out.Count() > 1) {
        auto joined = std::make_unique<ON_PolylineCurve>();
        for (int i = 0; i < out.Count(); ++i) (void)joined->Append(*out[i]);  // the pieces have points
        if (joined->PointCount() > 1) {
            for (int i = 0; i < out.Count(); ++i) delete out[i];
            out.Empty();
            out.Append(joined.release());
        }
    }
    return out;
}

bool FindProjectionBoundary(const ON_3dPoint& A, const ON_3dPoint& B, const ON_3dVector& D, double tolerance,
                            const PointProjection& project, ON_3dPoint& out) {
    if (!(tolerance >= 0.0) || !A.IsValid() || !B.IsValid() || !D.IsValid()) return false;
    double s = 0.0, f = kBorderFirstStep;
    for (int iteration = 0; iteration < kBorderIterations; ++iteration) {
        const ON_3dPoint q0 = A + (B - A) * s, q1 = A + (B - A) * (s + f);
        s += f;
        const ON_SimpleArray<ON_3dPoint> h0 = project(q0), h1 = project(q1);
        if (h0.Count() > 0) out = h0[0];
        if (h1.Count() > 0) out = h1[0];
        if ((h0.Count() > 0) != (h1.Count() > 0)) {
            if (q0.DistanceTo(q1) <= tolerance) return true;
            s -= f;
            f /= kBorderRefinement;
        }
        if (s > 1.0) return false;
    }
    return false;
}

ON_SimpleArray<ON_3dPoint> ProjectPointOntoTarget(const ON_3dPoint& P, bool normal_mode, const ON_3dVector& D,
                                                  const ProjectionTarget& target) {
    ON_SimpleArray<ON_3dPoint> out;
    const ON_Surface* S = &target.S;
    if (!D.IsValid() || !P.IsValid()) return out;
    ON_3dVector d = D;
    (void)d.Unitize();  // a zero direction leaves an invalid line below
    if (normal_mode) {
        double u = 0.0, v = 0.0;
        if (!S->GetClosestPoint(P, &u, &v)) return out;
        ON_3dPoint F;
        ON_3dVector normal;
        if (!S->EvNormal(u, v, F, normal)) return out;
        d = normal;
        if (target.CountsOnSurface(u, v)) {
            ON_3dVector to_foot = F - P, axis = d;
            bool below = false;
            if (to_foot.Unitize() && axis.Unitize()) {
                const double c = std::fmax(-1.0, std::fmin(1.0, to_foot * axis));
                below = std::acos(c) * kDegreesPerRadian <= kBelowAngleDegrees;
            }
            if (P.DistanceTo(F) <= kNearHitDistance || below) out.Append(F);
        }
    }
    const double reach = kProjectionReach * BoxDiagonal(S->BoundingBox());
    const ON_Line line(P - d * reach, P + d * reach);
    if (!line.IsValid()) return out;
    ON_SimpleArray<ON_X_EVENT> x;
    (void)line.IntersectSurface(S, x);  // the events are in x
    for (int k = 0; k < x.Count(); ++k)
        if (target.CountsOnSurface(x[k].m_b[0], x[k].m_b[1])) out.Append(x[k].m_B[0]);
    return out;
}

}  // namespace

ON_SimpleArray<ON_3dPoint> ProjectPointsToSurfaceAlongVector(const ON_3dPoint& P, bool normal_mode,
                                                             const ON_3dVector& D, const ON_Surface* S) {
    if (!S) return {};
    return ProjectPointOntoTarget(P, normal_mode, D, ProjectionTarget(*S));
}

ON_SimpleArray<ON_3dPoint> ProjectPointsToBrepAlongVector(const ON_3dPoint& P, bool normal_mode, const ON_3dVector& D,
                                                          const ON_Brep* B) {
    ON_SimpleArray<ON_3dPoint> out;
    if (!B || !P.IsValid() || !D.IsValid()) return out;
    if (normal_mode) {
        double best = std::numeric_limits<double>::infinity();
        ON_3dPoint nearest;
        for (int f = 0; f < B->m_F.Count(); ++f) {
            const ON_Surface* s = B->m_F[f].SurfaceOf();
            double u = 0.0, v = 0.0;
            if (!s || !s->GetClosestPoint(P, &u, &v)) continue;
            const ON_3dPoint q = s->PointAt(u, v);
            if (q.IsValid() && P.DistanceTo(q) < best) {
                best = P.DistanceTo(q);
                nearest = q;
            }
        }
        if (best < std::numeric_limits<double>::infinity()) out.Append(nearest);
        return out;
    }
    ON_3dVector d = D;
    if (!d.Unitize()) return out;
    ON_SimpleArray<const ON_Brep*> breps;
    breps.Append(B);
    ON_SimpleArray<ON_3dPoint> points;
    points.Append(P);
    (void)RhinoProjectPointsToBreps(breps, points, d, out, kBrepProjectionTolerance);  // the hits are in out
    return out;
}

bool IntersectLineWithMesh(const ON_3dPoint& P, const ON_3dVector& D, const ON_Mesh* M, ON_3dPoint& out) {
    if (!M || M->FaceCount() == 0 || !P.IsValid() || !D.IsValid()) return false;
    const ON_Line ray(P, P + D * kMarchRayLength);
    double t0 = 0.0, t1 = 0.0;
    // The tree keeps the mesh's box: a pass over every vertex per point otherwise.
    const ON_MeshTree* tree = M->MeshTree();
    if (!tree || !tree->m_vertex_bbox.Intersection(ray, &t0, &t1) || t1 < 0.0) return false;
    t0 = std::fmax(t0, 0.0);  // the ray, not the line behind P
    double best = std::numeric_limits<double>::max(), a = std::numeric_limits<double>::max();
    int samples = 0;
    ON_3dPoint last = ray.PointAt(t0);
    do {
        const double g = std::fabs(t1 - t0) / (kMarchSamplesPerPass - 1);
        double next0 = t0, next1 = t1;
        for (int k = 0; k < kMarchSamplesPerPass; ++k) {
            const double s = t0 + k * g;
            last = ray.PointAt(s);
            ++samples;
            ON_MESH_POINT mp;
            if (M->GetClosestPoint(last, &mp)) a = last.DistanceTo(mp.m_P);
            if (a <= best) {
                best = a;
                next0 = s - 0.5 * g;
                next1 = s + 0.5 * g;
                if (a <= kMarchHitDistance) {
                    out = last;
                    return true;
                }
            }
        }
        t0 = next0;
        t1 = next1;
    } while (best > kMarchHitDistance && samples < kMarchSampleBudget);
    ON_MESH_POINT mp;
    if (M->GetClosestPoint(last, &mp) && last.DistanceTo(mp.m_P) <= kMarchHitDistance) {
        out = mp.m_P;
        return true;
    }
    return false;
}

ON_SimpleArray<ON_3dPoint> ProjectPointsToMeshAlongVector(const ON_3dPoint& P, bool normal_mode, const ON_3dVector& D,
                                                          const ON_Mesh* M) {
    ON_SimpleArray<ON_3dPoint> out;
    if (!M || M->FaceCount() == 0 || !P.IsValid() || !D.IsValid()) return out;
    const ON_MeshTree* tree = M->MeshTree();
    if (!tree) return out;
    // The tree keeps the faces' box: the mesh's own would be a pass over every vertex per point.
    const double L = BoxDiagonal(tree->m_bbox);
    ON_3dVector d = D;
    (void)d.Unitize();  // a zero direction leaves an invalid line below
    if (normal_mode) {
        ON_MESH_POINT q;
        if (!tree->GetClosestPoint(P, &q)) return out;
        if (P.DistanceTo(q.m_P) < kOnMeshDistance) {
            out.Append(P);
            return out;
        }
        d = P - q.m_P;
        (void)d.Unitize();  // P is off the mesh here
    }
    const ON_Line line(P - d * (kProjectionReach * L), P + d * (kProjectionReach * L));
    if (line.IsValid()) {
        ON_SimpleArray<ON_CMX_EVENT> events;
        (void)tree->IntersectLine(line, events);  // the events are in the array
        for (int k = 0; k < events.Count(); ++k)
            out.Append(events[k].m_type == ON_CMX_EVENT::cmx_overlap ? events[k].m_M[1].m_P : events[k].m_M[0].m_P);
    }
    if (out.Count() == 0) {
        ON_3dPoint hit;
        if (IntersectLineWithMesh(P, D, M, hit)) out.Append(hit);
    }
    return out;
}

ON_PolylineCurve* ProjectPolylineToPlane(const ON_PolylineCurve* C, const ON_Plane& plane) {
    if (!C || !plane.IsValid()) return nullptr;
    auto* out = new ON_PolylineCurve(*C);
    for (int i = 0; i < out->PointCount(); ++i) out->m_pline[i] = plane.ClosestPointTo(C->m_pline[i]);
    return out;
}

bool FindProjectionBoundaryOnSurface(const ON_3dPoint& A, const ON_3dPoint& B, bool normal_mode, const ON_3dVector& D,
                                     const ON_Surface* S, double tolerance, ON_3dPoint& out) {
    if (!S) return false;
    const ProjectionTarget target(*S);
    return FindProjectionBoundary(
        A, B, D, tolerance, [&](const ON_3dPoint& q) { return ProjectPointOntoTarget(q, normal_mode, D, target); },
        out);
}

bool FindProjectionBoundaryOnMesh(const ON_3dPoint& A, const ON_3dPoint& B, bool normal_mode, const ON_3dVector& D,
                                  const ON_Mesh* M, double tolerance, ON_3dPoint& out) {
    if (!M) return false;
    return FindProjectionBoundary(
        A, B, D, tolerance, [&](const ON_3dPoint& q) { return ProjectPointsToMeshAlongVector(q, normal_mode, D, M); },
        out);
}

ON_SimpleArray<ON_PolylineCurve*> ProjectPolylineToSurfaceAlongVector(const ON_PolylineCurve* C, bool join,
                                                                      bool normal_mode, const ON_3dVector& D,
                                                                      const ON_Surface* S, double tolerance) {
    if (!C || !S || !D.IsValid() || !(tolerance >= 0.0)) return {};
    const ON_IntersectionCacheScope seeds;  // one triangulation of S for all the points
    const ProjectionTarget target(*S);
    const PointProjection project = [&](const ON_3dPoint& p) {
        return ProjectPointOntoTarget(p, normal_mode, D, target);
    };
    return ProjectPolylinePieces(*C, join, project, [&](const ON_3dPoint& a, const ON_3dPoint& b, ON_3dPoint& border) {
        return FindProjectionBoundary(a, b, D, 0.5 * tolerance, project, border);
    });
}

ON_SimpleArray<ON_PolylineCurve*> ProjectPolylineToMeshAlongVector(const ON_PolylineCurve* C, bool join,
                                                                   bool normal_mode, const ON_3dVector& D,
                                                                   const ON_Mesh* M, double tolerance) {
    if (!C || !M || !D.IsValid() || !(tolerance >= 0.0)) return {};
    return ProjectPolylinePieces(
        *C, join, [&](const ON_3dPoint& p) { return ProjectPointsToMeshAlongVector(p, normal_mode, D, M); },
        [&](const ON_3dPoint& a, const ON_3dPoint& b, ON_3dPoint& border) {
            return FindProjectionBoundaryOnMesh(a, b, normal_mode, D, M, 0.5 * tolerance, border);
        });
}

ON_PolylineCurve* ProjectPolylineToBrep(const ON_PolylineCurve* C, const ON_3dVector& D, const ON_Brep* B,
                                        double tolerance) {
    if (!C || !B || !D.IsValid() || !(tolerance >= 0.0)) return nullptr;
    ON_3dPointArray points;
    for (int i = 0; i < C->PointCount(); ++i) {
        const ON_SimpleArray<ON_3dPoint> hits = ProjectPointsToBrepAlongVector(C->m_pline[i], true, D, B);
        const int k = NearestIndex(hits, C->m_pline[i]);
        if (k >= 0) {
            points.Append(hits[k]);
        } else if (points.Count() > 0) {
            points.Append(*points.Last());
        }
    }
    if (points.Count() < 2) return nullptr;
    return new ON_PolylineCurve(points);
}

bool FindFaceBoundaryCrossing(double a, double b, double c, double d, const ON_BrepFace* face, double tolerance,
                              double& u, double& v) {
    if (!face || !(tolerance >= 0.0)) return false;
    double x = a, y = b, dx = (c - a) / kBorderRefinement, dy = (d - b) / kBorderRefinement;
    for (int iteration = 0; iteration < kBorderIterations; ++iteration) {
        const bool inside0 = InsideTrimmedFace(*face, x, y);
        const ON_3dPoint p0 = face->PointAt(x, y);
        x += dx;
        y += dy;
        const bool inside1 = InsideTrimmedFace(*face, x, y);
        if (inside0 == inside1) continue;
        const ON_3dPoint p1 = face->PointAt(x, y);
        if (p0.IsValid() && p1.IsValid() && p0.DistanceTo(p1) <= tolerance) {
            u = x;
            v = y;
            return true;
        }
        x -= dx;
        y -= dy;
        dx /= kBorderRefinement;
        dy /= kBorderRefinement;
    }
    return false;
}

ON_SimpleArray<ON_CurveOnSurface*> SplitCurveOnSurfaceByFace(const ON_CurveOnSurface* K, const ON_Surface* S,
                                                             double tolerance) {
    ON_SimpleArray<ON_CurveOnSurface*> out;
    if (!K || !(tolerance >= 0.0)) return out;
    const ON_BrepFace* face = S ? ON_BrepFace::Cast(S) : nullptr;
    if (!face) {
        if (ON_CurveOnSurface* copy = ON_CurveOnSurface::Cast(K->DuplicateObject())) out.Append(copy);
        return out;
    }
    ON_SimpleArray<ON_3dPoint> uv;
    ON_SimpleArray<double> parameters;
    if (!K->m_c2 || K->m_c2->IsPolyline(&uv, &parameters) < 2) return out;
    auto hit = [&](int i, ON_3dPoint& h) {
        if (!InsideTrimmedFace(*face, uv[i].x, uv[i].y)) return false;
        h = ON_3dPoint(uv[i].x, uv[i].y, 0.0);
        return true;
    };
    auto border = [&](int i, ON_3dPoint& b) {
        double u = 0.0, v = 0.0;
        if (!FindFaceBoundaryCrossing(uv[i - 1].x, uv[i - 1].y, uv[i].x, uv[i].y, face, 0.5 * tolerance, u, v))
            return false;
        b = ON_3dPoint(u, v, 0.0);
        return true;
    };
    for (const std::vector<ON_3dPoint>& piece : WalkPieces(uv.Count(), hit, border)) {
        std::vector<ON_3dPoint> space;
        for (const ON_3dPoint& p : piece) space.push_back(face->PointAt(p.x, p.y));
        // The curve on surface owns both polylines; the face must outlive it.
        out.Append(KAM_ON_CurveOnSurface::Owning(PolylineOf(piece, 2), PolylineOf(space), face));
    }
    return out;
}
