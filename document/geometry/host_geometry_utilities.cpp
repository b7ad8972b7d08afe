// Face, trim, boundary and mesh utilities on host geometry.
#include "document/geometry/host_geometry_utilities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "document/wrappers/curve_sampling.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_merge_curves.h"

namespace {

// Interval ends agree within this.
constexpr double kIntervalTolerance = 1e-5;
constexpr double kLengthFraction = 1e-8;
// Extensions shorter than this fraction of the domain are no extension.
constexpr double kMinimumFraction = 1e-5;
// Samples of a boundary against a curve and against a surface, over 11 and 21 equal parts.
constexpr int kCurveSamples = 10;
constexpr int kSurfaceSamples = 20;
constexpr int kIsoPolylineSamples = 30;
constexpr double kMergeTolerance = 0.1;
// The far point of a direction projected into a plane.
constexpr double kDirectionLength = 1000.0;

bool IsInsideClosed(const ON_Interval& d, double t) { return t >= d.Min() && t <= d.Max(); }

// The points of a 2D curve's parameter pairs on the surface; outside the domain on the tangent plane
// at the clamped pair when extrapolate is set.
bool PairToSurface(const ON_Surface& s, double u, double v, bool extrapolate, ON_3dPoint& out) {
    const ON_Interval du = s.Domain(0), dv = s.Domain(1);
    if (!extrapolate || (IsInsideClosed(du, u) && IsInsideClosed(dv, v))) return s.EvPoint(u, v, out);
    const double cu = std::clamp(u, du.Min(), du.Max()), cv = std::clamp(v, dv.Min(), dv.Max());
    ON_3dPoint p;
    ON_3dVector su, sv;
    if (!s.Ev1Der(cu, cv, p, su, sv)) return false;
    out = p + su * (u - cu) + sv * (v - cv);
    return true;
}

double SumOfClosestDistances(const ON_Curve& boundary, int samples, double parts, const ON_Curve* curve,
                             const ON_Surface* surface, bool& ok) {
    const ON_Interval d = boundary.Domain();
    double sum = 0.0;
    for (int k = 0; k < samples; ++k) {
        const ON_3dPoint p = boundary.PointAt(d[0] + k * (d[1] - d[0]) / parts);
        ON_3dPoint q;
        if (curve) {
            double t = 0;
            if (!curve->GetClosestPoint(p, &t)) {
                ok = false;
                return 0;
            }
            q = curve->PointAt(t);
        } else {
            double s = 0, t = 0;
            if (!surface->GetClosestPoint(p, &s, &t)) {
                ok = false;
                return 0;
            }
            q = surface->PointAt(s, t);
        }
        sum += p.DistanceTo(q);
    }
    return sum;
}

int FindBoundaryClosest(const ON_Surface* s, const ON_Curve* curve, const ON_Surface* other) {
    if (!s || (!curve && !other)) return -1;
    const int samples = curve ? kCurveSamples : kSurfaceSamples;
    const double parts = samples + 1;
    int best = -1;
    double best_sum = std::numeric_limits<double>::max();
    for (int code = kBoundaryUStart; code <= kBoundaryVStart; ++code) {
        std::unique_ptr<ON_Curve> iso(GetSurfaceIsoCurve(s, code));
        if (!iso) continue;
        bool ok = true;
        const double sum = SumOfClosestDistances(*iso, samples, parts, curve, other, ok);
        if (ok && sum <= best_sum) {
            best_sum = sum;
            best = code;
        }
    }
    return best;
}

}  // namespace

namespace {

bool TrimPointsOnSurface(const ON_BrepTrim& trim, ON_3dPointArray& points, bool control_points) {
    points.Empty();
    const ON_Surface* s = trim.SurfaceOf();
    if (!s || !trim.TrimCurveOf()) return false;
    ON_NurbsCurve nurbs;
    if (!trim.GetNurbForm(nurbs)) return false;
    if (control_points) {
        for (int i = 0; i < nurbs.CVCount(); ++i) {
            ON_3dPoint uv, p;
            if (!nurbs.GetCV(i, uv) || !PairToSurface(*s, uv.x, uv.y, true, p)) return false;
            points.Append(p);
        }
        return true;
    }
    std::vector<double> knots(static_cast<size_t>(nurbs.SpanCount()) + 1);
    if (!nurbs.GetSpanVector(knots.data())) return false;
    for (double t : knots) {
        ON_3dPoint uv, p;
        if (!nurbs.EvPoint(t, uv) || !PairToSurface(*s, uv.x, uv.y, false, p)) return false;
        points.Append(p);
    }
    return true;
}

}  // namespace

bool GetTrimControlPointsOnSurface(const ON_BrepTrim& trim, ON_3dPointArray& points) {
    return TrimPointsOnSurface(trim, points, true);
}

bool GetTrimSpanPointsOnSurface(const ON_BrepTrim& trim, ON_3dPointArray& points) {
    return TrimPointsOnSurface(trim, points, false);
}

ON_Curve* ExtendCurveByFraction(const ON_Curve* curve, double fraction) {
    if (!curve) return nullptr;
    std::unique_ptr<ON_Curve> copy(curve->DuplicateCurve());
    if (!copy) return nullptr;
    const ON_Interval d = copy->Domain();
    const double e = fraction * std::abs(d[1] - d[0]);
    if (!copy->Extend(ON_Interval(d[0] - e, d[1] + e))) return nullptr;
    return copy.release();
}

ON_Surface* ExtendSurfaceByFraction(const ON_Surface* surface, double fraction) {
    if (!surface) return nullptr;
    std::unique_ptr<ON_Surface> copy(surface->DuplicateSurface());
    if (!copy) return nullptr;
    for (int dir = 0; dir < 2; ++dir) {
        const ON_Interval d = copy->Domain(dir);
        const double e = fraction * std::abs(d[1] - d[0]);
        if (!copy->Extend(dir, ON_Interval(d[0] - e, d[1] + e))) return nullptr;
    }
    return copy.release();
}

ON_Surface* ExtendSurfaceSide(const ON_Surface* surface, int dir, int side, double fraction) {
    if (!surface || fraction <= kMinimumFraction || (dir != 0 && dir != 1)) return nullptr;
    std::unique_ptr<ON_Surface> copy(surface->DuplicateSurface());
    if (!copy) return nullptr;
    const ON_Interval d = copy->Domain(dir);
    const double e = fraction * std::abs(d[1] - d[0]);
    const ON_Interval wide = side != 0 ? ON_Interval(d[0], d[1] + e) : ON_Interval(d[0] - e, d[1]);
    if (!copy->Extend(dir, wide)) return nullptr;
    return copy.release();
}

ON_Curve* ExtractSubCurve(const ON_Curve* curve, const ON_Interval& interval) {
    if (!curve || !interval.IsInterval()) return nullptr;
    const ON_Interval d = curve->Domain();
    const double t0 = interval.Min(), t1 = interval.Max();
    const bool at_start = std::abs(t0 - d.Min()) <= kIntervalTolerance;
    const bool at_end = std::abs(t1 - d.Max()) <= kIntervalTolerance;
    std::unique_ptr<ON_Curve> piece(curve->DuplicateCurve());
    if (!piece || (at_start && at_end)) return piece.release();
    // An end that is the domain's own needs no cut (the host splits only strictly inside).
    if (!at_start) {
        ON_Curve *left = nullptr, *right = nullptr;
        if (!piece->Split(t0, left, right)) return nullptr;
        delete left;
        piece.reset(right);
    }
    if (!at_end) {
        ON_Curve *left = nullptr, *right = nullptr;
        if (!piece->Split(t1, left, right)) return nullptr;
        delete right;
        piece.reset(left);
    }
    return piece.release();
}

int CompareCurveSplitLengths(const ON_Curve* curve, double t) {
    if (!curve) return -1;
    const ON_Interval d = curve->Domain();
    if (!(t >= d.Min() && t <= d.Max())) return -1;
    const ON_Interval before(d.Min(), t), after(t, d.Max());
    double l1 = 0, l2 = 0;
    if (!curve->GetLength(&l1, kLengthFraction, &before) || !curve->GetLength(&l2, kLengthFraction, &after)) return -1;
    return l1 > l2 ? 1 : 2;
}

ON_Curve* GetSurfaceIsoCurve(const ON_Surface* surface, int code) {
    if (!surface || !surface->IsValid() || code < kBoundaryUStart || code > kBoundaryVStart) return nullptr;
    const ON_Interval du = surface->Domain(0), dv = surface->Domain(1);
    switch (code) {
        case kBoundaryUStart: return surface->IsoCurve(1, du[0]);
        case kBoundaryUEnd: return surface->IsoCurve(1, du[1]);
        case kBoundaryVEnd: return surface->IsoCurve(0, dv[1]);
        default: return surface->IsoCurve(0, dv[0]);
    }
}

ON_NurbsCurve* GetSurfaceBoundaryNurbsCurve(const ON_NurbsSurface* surface, int code) {
    if (!surface || !surface->IsValid() || code < kBoundaryUStart || code > kBoundaryVStart) return nullptr;
    auto* out = new ON_NurbsCurve();
    std::unique_ptr<ON_Curve> iso(GetSurfaceIsoCurve(surface, code));
    if (iso && !iso->GetNurbForm(*out)) *out = ON_NurbsCurve();
    return out;
}

int FindBoundaryClosestToCurve(const ON_Surface* surface, const ON_Curve* curve) {
    return curve ? FindBoundaryClosest(surface, curve, nullptr) : -1;
}

int FindBoundaryClosestToSurface(const ON_Surface* surface, const ON_Surface* other) {
    return other ? FindBoundaryClosest(surface, nullptr, other) : -1;
}

ON_SimpleArray<ON_PolylineCurve*> GetKnotIsoPolylines(const ON_Surface* surface, int dir) {
    ON_SimpleArray<ON_PolylineCurve*> out;
    if (!surface || (dir != 0 && dir != 1)) return out;
    const int spans = surface->SpanCount(dir);
    if (spans < 2) return out;
    std::vector<double> knots(static_cast<size_t>(spans) + 1);
    if (!surface->GetSpanVector(dir, knots.data())) return out;
    for (int k = 1; k < spans; ++k) {
        // Constant in dir: the iso-curve runs along the other direction.
        std::unique_ptr<ON_Curve> iso(surface->IsoCurve(1 - dir, knots[static_cast<size_t>(k)]));
        if (!iso) continue;
        if (ON_PolylineCurve* p = SampleCurveToPolyline(iso.get(), kIsoPolylineSamples)) out.Append(p);
    }
    return out;
}

ON_3dPoint GetSurfaceCVPoint(const ON_NurbsSurface& surface, int i, int j) {
    ON_3dPoint cv;
    double s = 0, t = 0;
    if (!surface.GetCV(i, j, cv) || !surface.GetClosestPoint(cv, &s, &t)) return ON_3dPoint::UnsetPoint;
    return surface.PointAt(s, t);
}

void ProjectVectorToPlane(ON_3dVector& out, const ON_3dVector& vector, const ON_Plane* plane) {
    if (!plane) return;
    ON_3dVector unit = vector;
    if (!unit.Unitize()) return;
    const ON_3dPoint a = plane->ClosestPointTo(ON_3dPoint(0, 0, 0));
    const ON_3dPoint b = plane->ClosestPointTo(ON_3dPoint(0, 0, 0) + unit * kDirectionLength);
    out = b - a;
}

void ProjectPointToPlaneDirection(const ON_3dVector& direction, const ON_Plane* plane, ON_3dVector& out) {
    ON_3dVector v(0, 0, 0);
    ProjectVectorToPlane(v, direction, plane);
    if (v.Unitize()) out = v;
}

int FindClosestPolylineSegment(const ON_Line& line, const ON_PolylineCurve& polyline, double& distance,
                               ON_3dPoint& point) {
    // A vertex whose foot lies this little beyond an end of the segment still counts.
    constexpr double kFootSlack = 1e-5;
    distance = std::numeric_limits<double>::max();
    int best = -1;
    for (int i = 0; i < polyline.PointCount(); ++i) {
        const ON_3dPoint& p = polyline.m_pline[i];
        double t = 0.0;
        if (!line.ClosestPointTo(p, &t) || t < -kFootSlack || t > 1.0 + kFootSlack) continue;
        const ON_3dPoint foot = line.PointAt(t);
        const double d = p.DistanceTo(foot);
        if (d < distance) {
            distance = d;
            point = foot;
            best = i;
        }
    }
    return best;
}

bool BlendPolylines(const ON_Polyline& a, const ON_Polyline& b, double f, ON_3dPointArray& out) {
    if (f > 1.0 || !a.IsValid() || !b.IsValid() || a.Count() != b.Count()) return false;
    out.Empty();
    for (int i = 0; i < a.Count(); ++i) out.Append(b[i] * (1.0 - f) + a[i] * f);
    return true;
}

ON_Mesh* JoinMeshes(const ON_SimpleArray<const ON_Mesh*>& meshes) {
    if (meshes.Count() == 0) return nullptr;
    if (meshes.Count() == 1) return meshes[0] ? new ON_Mesh(*meshes[0]) : nullptr;
    auto out = std::make_unique<ON_Mesh>();
    for (int m = 0; m < meshes.Count(); ++m) {
        if (!meshes[m]) continue;
        const ON_MeshTopology& top = meshes[m]->Topology();
        for (int f = 0; f < top.TopFaceCount(); ++f) {
            int v[4];
            if (!top.GetTopFaceVertices(f, v)) continue;
            const int first = out->VertexCount();
            const int corners = v[2] == v[3] ? 3 : 4;
            for (int k = 0; k < corners; ++k) out->m_V.Append(top.TopVertexPoint(v[k]));
            ON_MeshFace face;
            for (int k = 0; k < 4; ++k) face.vi[k] = first + std::min(k, corners - 1);
            out->m_F.Append(face);
        }
    }
    (void)out->CombineIdenticalVertices(true, true);  // a mesh with nothing to combine stays as it is
    (void)out->Compact();
    if (!out->IsValid()) return nullptr;
    return out.release();
}

int GetMeshBoundaryPolylines(const ON_Mesh& mesh, ON_SimpleArray<ON_PolylineCurve*>& out) {
    const ON_MeshTopology& top = mesh.Topology();
    std::vector<std::unique_ptr<ON_LineCurve>> lines;
    ON_SimpleArray<const ON_Curve*> input;
    for (int e = 0; e < top.TopEdgeCount(); ++e) {
        const ON_MeshTopologyEdge& edge = top.m_tope[e];
        if (edge.m_topf_count != 1) continue;
        const ON_3fPoint a = top.TopVertexPoint(edge.m_topvi[0]), b = top.TopVertexPoint(edge.m_topvi[1]);
        lines.push_back(std::make_unique<ON_LineCurve>(ON_3dPoint(a.x, a.y, a.z), ON_3dPoint(b.x, b.y, b.z)));
        input.Append(lines.back().get());
    }
    if (input.Count() == 0) return -1;
    ON_CurveArray joined;
    if (!RhinoMergeCurves(input, joined, kMergeTolerance, false) || joined.Count() == 0) return -1;
    int best = -1, best_count = 0;
    for (int i = 0; i < joined.Count(); ++i) {
        ON_SimpleArray<ON_3dPoint> points;
        const int n = joined[i] ? joined[i]->IsPolyline(&points) : 0;
        if (n < 1) continue;
        ON_3dPointArray pl;
        pl.Append(points.Count(), points.Array());
        out.Append(new ON_PolylineCurve(pl));
        if (points.Count() > best_count) {
            best_count = points.Count();
            best = i;
        }
    }
    return best;
}

int GetMeshFaceNeighbours(const ON_Mesh& mesh, int f, ON_SimpleArray<int>& out) {
    if (f < 0 || f >= mesh.FaceCount()) return -1;
    const ON_MeshTopology& top = mesh.Topology();
    if (f >= top.TopFaceCount()) return -1;
    const ON_MeshTopologyFace& face = top.m_topf[f];
    const int edges = face.IsQuad() ? 4 : 3;
    int appended = 0;
    for (int k = 0; k < edges; ++k) {
        const int e = face.m_topei[k];
        if (e < 0 || e >= top.TopEdgeCount()) continue;
        const ON_MeshTopologyEdge& edge = top.m_tope[e];
        for (int i = 0; i < edge.m_topf_count; ++i) {
            if (edge.m_topfi[i] == f) continue;
            out.Append(edge.m_topfi[i]);
            ++appended;
        }
    }
    return appended;
}

int GetMeshFaceCorners(const ON_Mesh& mesh, int f, ON_3dPoint points[4]) {
    if (f < 0 || f >= mesh.FaceCount()) return -1;
    const ON_MeshTopology& top = mesh.Topology();
    int v[4];
    if (!top.GetTopFaceVertices(f, v)) return -1;
    for (int k = 0; k < 4; ++k) points[k] = ON_3dPoint(top.TopVertexPoint(v[k]));
    return v[2] == v[3] ? 3 : 4;
}

bool ComputeMeshFaceNormal(ON_Mesh& mesh, ON_3dVector& normal, int n) {
    if (mesh.FaceCount() == 0 || n < 1) return false;
    if (!mesh.HasFaceNormals() && !mesh.ComputeFaceNormals()) return false;
    const int count = std::min(n, mesh.FaceCount());
    ON_3dVector sum(0, 0, 0);
    for (int f = 0; f < count; ++f) sum = sum + ON_3dVector(mesh.m_FN[f].x, mesh.m_FN[f].y, mesh.m_FN[f].z);
    (void)sum.Unitize();  // opposite normals that cancel leave the zero vector
    normal = sum;
    return true;
}
