// The host's projection of points onto polysurfaces.
#include "platform/rhino/rhino_project_points.h"

#include <cmath>
#include <vector>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_intersection_cache.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_x_event.h"

namespace {

// Samples a trim takes in the winding test: enough for the stand-in's fixtures' curved trims.
constexpr int kTrimSamples = 64;

double SegmentDistance(const ON_2dPoint& p, const ON_2dPoint& a, const ON_2dPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Inside the face: an odd number of crossings of the ray to +u with all loops' sampled trims, or
// within the tolerance of a trim.
bool InsideFace(const ON_BrepFace& face, const ON_2dPoint& p, double tolerance) {
    int crossings = 0;
    for (int l = 0; l < face.LoopCount(); ++l) {
        const ON_BrepLoop* loop = face.Loop(l);
        if (!loop) continue;
        std::vector<ON_2dPoint> polygon;
        for (int i = 0; i < loop->TrimCount(); ++i) {
            const ON_BrepTrim* trim = loop->Trim(i);
            if (!trim) continue;
            const ON_Interval d = trim->Domain();
            for (int k = 0; k < kTrimSamples; ++k) {
                const ON_3dPoint q = trim->PointAt(d.ParameterAt(static_cast<double>(k) / kTrimSamples));
                polygon.emplace_back(q.x, q.y);
            }
        }
        const size_t n = polygon.size();
        for (size_t i = 0; i < n; ++i) {
            const ON_2dPoint& a = polygon[i];
            const ON_2dPoint& b = polygon[(i + 1) % n];
            if (SegmentDistance(p, a, b) <= tolerance) return true;
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) ++crossings;
        }
    }
    return face.LoopCount() == 0 || crossings % 2 == 1;
}

}  // namespace

bool RhinoProjectPointsToBreps(const ON_SimpleArray<const ON_Brep*>& breps, const ON_SimpleArray<ON_3dPoint>& points,
                               const ON_3dVector& dir, ON_SimpleArray<ON_3dPoint>& output, double tolerance,
                               ON_SimpleArray<int>* indices) {
    ON_3dVector d = dir;
    if (!d.Unitize()) return false;
    const int before = output.Count();
    const ON_IntersectionCacheScope seeds;  // each face triangulated once for all the points
    for (int i = 0; i < points.Count(); ++i) {
        const ON_3dPoint& p = points[i];
        if (!p.IsValid()) continue;
        for (int b = 0; b < breps.Count(); ++b) {
            const ON_Brep* brep = breps[b];
            if (!brep) continue;
            const ON_BoundingBox box = brep->BoundingBox();
            if (!box.IsValid()) continue;
            // Far enough to both sides to pass the whole brep.
            const double reach = box.m_min.DistanceTo(box.m_max) + p.DistanceTo(box.Center()) + 1.0;
            const ON_Line line(p - d * reach, p + d * reach);
            for (int f = 0; f < brep->m_F.Count(); ++f) {
                const ON_BrepFace& face = brep->m_F[f];
                const ON_Surface* s = face.SurfaceOf();
                if (!s) continue;
                ON_SimpleArray<ON_X_EVENT> x;
                (void)line.IntersectSurface(s, x);  // the count is in x
                for (int k = 0; k < x.Count(); ++k) {
                    if (!InsideFace(face, ON_2dPoint(x[k].m_b[0], x[k].m_b[1]), tolerance)) continue;
                    output.Append(x[k].m_B[0]);
                    if (indices) indices->Append(i);
                }
            }
        }
    }
    return output.Count() > before;
}

bool RhinoBrepClosestPoint(const ON_Brep& brep, const ON_3dPoint& p, ON_3dPoint& closest, int* face_index) {
    bool found = false;
    double best = 0.0;
    auto offer = [&](const ON_3dPoint& q, int fi) {
        if (!q.IsValid()) return;
        const double d = q.DistanceTo(p);
        if (found && !(d < best)) return;
        found = true;
        best = d;
        closest = q;
        if (face_index) *face_index = fi;
    };
    for (int fi = 0; fi < brep.m_F.Count(); ++fi) {
        const ON_BrepFace* face = brep.Face(fi);
        const ON_Surface* surface = face ? face->SurfaceOf() : nullptr;
        if (!surface) continue;
        double u = 0.0, v = 0.0;
        if (surface->GetClosestPoint(p, &u, &v) && InsideFace(*face, ON_2dPoint(u, v), 0.0)) {
            offer(surface->PointAt(u, v), fi);
            continue;
        }
        // Outside the trims the nearest point lies on the face's border.
        for (int l = 0; l < face->LoopCount(); ++l) {
            const ON_BrepLoop* loop = face->Loop(l);
            for (int i = 0; loop && i < loop->TrimCount(); ++i) {
                const ON_BrepTrim* trim = loop->Trim(i);
                const ON_BrepEdge* edge = trim ? trim->Edge() : nullptr;
                double t = 0.0;
                if (edge && edge->GetClosestPoint(p, &t)) offer(edge->PointAt(t), fi);
            }
        }
    }
    return found;
}
