// Control-point editing of host NURBS surfaces.
#include "document/geometry/surface_cv_editing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "document/conversions/surface_conversions.h"
#include "document/geometry/host_geometry_utilities.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/surface_extension.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {

constexpr double kPointTolerance = 1e-5;

struct Closedness {
    int dir = -1;  // the direction treated as closed, -1 for none
    int overlap = -1;
    bool Closed(int d) const { return dir == d; }
    int Overlap(int d) const { return dir == d ? overlap : -1; }
};

Closedness ClosednessOf(const ON_NurbsSurface& s) {
    Closedness c;
    c.dir = ClosedEditDirection(s, &c.overlap);
    return c;
}

void SyncClosed(ON_NurbsSurface& s, const Closedness& c, bool start_is_master) {
    if (c.dir >= 0) SyncSurfaceSeamRows(s, start_is_master, c.dir, c.overlap);
}

// Start-is-master of a CV edit: the moved CV's side of the closed direction.
bool CVMaster(const ON_NurbsSurface& s, const Closedness& c, KAM_IndexPair cv) {
    if (c.dir == 0) return cv.first < s.CVCount(0) / 2;
    if (c.dir == 1) return cv.second < s.CVCount(1) / 2;
    return false;
}

bool RowMaster(const ON_NurbsSurface& s, const Closedness& c, int dir, int r) {
    return c.dir == dir && r < s.CVCount(dir) / 2;
}

bool InRange(const ON_NurbsSurface& s, KAM_IndexPair cv) {
    return cv.first >= 0 && cv.second >= 0 && cv.first < s.CVCount(0) && cv.second < s.CVCount(1);
}

// CV at position k of row (dir, r).
bool RowCV(const ON_NurbsSurface& s, int dir, int r, int k, ON_3dPoint& p) {
    return dir == 0 ? s.GetCV(r, k, p) : s.GetCV(k, r, p);
}
bool SetRowCV(ON_NurbsSurface& s, int dir, int r, int k, const ON_3dPoint& p) {
    return dir == 0 ? SetSurfaceCVWeighted(s, p, r, k) : SetSurfaceCVWeighted(s, p, k, r);
}

std::vector<ON_3dPoint> ReadRow(const ON_NurbsSurface& s, int dir, int r) {
    std::vector<ON_3dPoint> out;
    std::unique_ptr<ON_Polyline> row(GetControlPolygonPolylines(s, dir, r));
    if (row)
        for (int k = 0; k < row->Count(); ++k) out.push_back((*row)[k]);
    return out;
}

}  // namespace

bool IsSurfaceClosedInDirection(const ON_NurbsSurface& surface, int dir) {
    if (dir != 0 && dir != 1) return false;
    const ON_Interval u = surface.Domain(0), v = surface.Domain(1);
    for (int k = 0; k < 3; ++k) {
        ON_3dPoint a, b;
        if (dir == 0) {
            const double t = k == 0 ? v[0] : k == 1 ? v.Mid() : v[1];
            if (!surface.EvPoint(u[0], t, a) || !surface.EvPoint(u[1], t, b)) return false;
        } else {
            const double t = k == 0 ? u[0] : k == 1 ? u.Mid() : u[1];
            if (!surface.EvPoint(t, v[0], a) || !surface.EvPoint(t, v[1], b)) return false;
        }
        if (a.DistanceTo(b) > kPointTolerance) return false;
    }
    return true;
}

bool GetSurfaceSeamOverlap(const ON_NurbsSurface& surface, int dir, int& overlap) {
    if (dir != 0 && dir != 1) return false;
    if (surface.IsPeriodic(dir)) {
        overlap = surface.Degree(dir);
        return true;
    }
    const int n = surface.CVCount(dir);
    auto line = [&](int k, ON_3dPoint& p) { return dir == 0 ? surface.GetCV(k, 0, p) : surface.GetCV(0, k, p); };
    ON_3dPoint last, before_last;
    if (n < 2 || !line(n - 1, last)) return false;
    const bool has_before = line(n - 2, before_last);
    for (int k = 0; k < n - 1; ++k) {
        ON_3dPoint p;
        if (!line(k, p) || p.DistanceTo(last) > kPointTolerance) continue;
        if (k == 0) {
            overlap = 1;
            return true;
        }
        ON_3dPoint prev;
        if (has_before && line(k - 1, prev) && prev.DistanceTo(before_last) <= kPointTolerance) {
            overlap = k + 1;
            return true;
        }
    }
    return false;
}

int ClosedEditDirection(const ON_NurbsSurface& surface, int* overlap) {
    int dir = -1;
    if (IsSurfaceClosedInDirection(surface, 0)) dir = 0;
    if (IsSurfaceClosedInDirection(surface, 1)) dir = 1;  // the second direction wins when both close
    int o = -1;
    if (dir >= 0 && !GetSurfaceSeamOverlap(surface, dir, o)) o = -1;
    if (overlap) *overlap = o;
    return dir;
}

void SyncSurfaceSeamRows(ON_NurbsSurface& surface, bool start_is_master, int dir, int overlap) {
    if (dir != 0 && dir != 1) return;
    const int n = surface.CVCount(dir);
    if (n < 3 || surface.Degree(dir) <= 0 || overlap <= 0 || overlap > n) return;
    for (int m = 0; m < overlap; ++m) {
        const int r = n - overlap + m;
        const int from = start_is_master ? m : r, to = start_is_master ? r : m;
        const std::vector<ON_3dPoint> row = ReadRow(surface, dir, from);
        for (size_t k = 0; k < row.size(); ++k) (void)SetRowCV(surface, dir, to, static_cast<int>(k), row[k]);
    }
    if (overlap > 1 && surface.IsPeriodic(dir)) (void)surface.MakePeriodicUniformKnotVector(dir, 1.0);  // counts fit
}

ON_3dVector GetCVNormal(const ON_NurbsSurface& surface, int i, int j) {
    const ON_3dVector up(0, 0, 1);
    ON_3dPoint cv;
    double s = 0, t = 0;
    if (i < 0 || j < 0 || !surface.GetCV(i, j, cv) || !surface.GetClosestPoint(cv, &s, &t)) return up;
    const ON_3dVector n = surface.NormalAt(s, t);
    return n.Length() > 0 ? n : up;
}

void MoveSurfaceCVs(ON_NurbsSurface& surface, KAM_IndexPair cv, const ON_3dPoint& target, int law) {
    if (!InRange(surface, cv)) return;
    const Closedness c = ClosednessOf(surface);
    const int nu = surface.CVCount(0), nv = surface.CVCount(1);
    ON_3dPoint p;
    if (!surface.GetCV(cv.first, cv.second, p)) return;
    const ON_3dVector move = target - p;
    std::vector<double> wu(static_cast<size_t>(nu)), wv(static_cast<size_t>(nv));
    for (int a = 0; a < nu; ++a)
        wu[static_cast<size_t>(a)] = ComputeBlendWeight(law, c.Closed(0), c.Overlap(0), cv.first, a, nu);
    for (int b = 0; b < nv; ++b)
        wv[static_cast<size_t>(b)] = ComputeBlendWeight(law, c.Closed(1), c.Overlap(1), cv.second, b, nv);
    for (int a = 0; a < nu; ++a)
        for (int b = 0; b < nv; ++b) {
            ON_3dPoint q;
            if ((a == cv.first && b == cv.second) || !surface.GetCV(a, b, q)) continue;
            const double x = wu[static_cast<size_t>(a)], y = wv[static_cast<size_t>(b)];
            const double w = std::min(1.0, x * y * (x + y) / 2.0);
            (void)SetSurfaceCVWeighted(surface, q + move * w, a, b);
        }
    (void)SetSurfaceCVWeighted(surface, target, cv.first, cv.second);
    SyncClosed(surface, c, CVMaster(surface, c, cv));
}

ON_NurbsSurface* MoveSurfaceCV(const ON_NurbsSurface& surface, const ON_NurbsSurface* reference, KAM_IndexPair cv,
                               const KAM_CVEditConstraints& flags, bool blend, int law, const ON_3dVector& delta) {
    ON_3dPoint p;
    if (!reference || !InRange(surface, cv) || !surface.GetCV(cv.first, cv.second, p)) return nullptr;
    auto out = std::make_unique<ON_NurbsSurface>(surface);
    ON_3dPoint target = p + delta;
    if (flags.normal)
        target = ProjectPointToLine(target, p, GetCVNormal(*reference, cv.first, cv.second));
    else
        ApplyCVLocks(flags, p, target);
    if (blend) {
        MoveSurfaceCVs(*out, cv, target, law);
    } else {
        (void)SetSurfaceCVWeighted(*out, target, cv.first, cv.second);
        const Closedness c = ClosednessOf(surface);
        SyncClosed(*out, c, CVMaster(surface, c, cv));
    }
    return out.release();
}

ON_NurbsSurface* MoveSurfaceCVTangent(const ON_NurbsSurface& surface, const ON_NurbsSurface* reference,
                                      KAM_IndexPair cv, KAM_IndexPair row, int s, bool blend, int law,
                                      const ON_3dVector& delta) {
    ON_3dPoint p;
    if (!reference || !InRange(surface, cv) || row.first < 0 || row.second < 0 || s < 0 ||
        !surface.GetCV(cv.first, cv.second, p))
        return nullptr;
    auto out = std::make_unique<ON_NurbsSurface>(surface);
    const Closedness c = ClosednessOf(surface);
    const std::vector<ON_3dPoint> legs = ReadRow(*reference, row.first, row.second);
    if (!legs.empty() && s <= static_cast<int>(legs.size()) - 2) {
        const ON_3dPoint target =
            ProjectPointToLine(p + delta, p, legs[static_cast<size_t>(s) + 1] - legs[static_cast<size_t>(s)]);
        if (blend)
            MoveSurfaceCVs(*out, cv, target, law);
        else
            (void)SetSurfaceCVWeighted(*out, target, cv.first, cv.second);
    }
    SyncClosed(*out, c, CVMaster(surface, c, cv));
    return out.release();
}

void SetSurfaceCVRowBlended(ON_NurbsSurface& surface, const ON_3dPointArray* points, int dir, int r, int law) {
    if (!points || (dir != 0 && dir != 1) || r < 0 || r >= surface.CVCount(dir)) return;
    const std::vector<ON_3dPoint> row = ReadRow(surface, dir, r);
    if (static_cast<int>(row.size()) != points->Count() || row.size() != static_cast<size_t>(surface.CVCount(1 - dir)))
        return;
    const Closedness c = ClosednessOf(surface);
    const int count = surface.CVCount(dir);
    for (int m = 0; m < count; ++m) {
        const double w = ComputeBlendWeight(law, c.Closed(dir), c.Overlap(dir), r, m, count);
        const std::vector<ON_3dPoint> here = ReadRow(surface, dir, m);
        for (size_t k = 0; k < here.size() && k < row.size(); ++k)
            (void)SetRowCV(surface, dir, m, static_cast<int>(k),
                           here[k] + ((*points)[static_cast<int>(k)] - row[k]) * w);
    }
    SyncClosed(surface, c, RowMaster(surface, c, dir, r));
}

double GetRowSpacingRatio(const ON_NurbsSurface* surface, int dir, int r, int p, int q) {
    if (p == q || !surface || (dir != 0 && dir != 1) || r < 0 || r >= surface->CVCount(dir)) return 1.0;
    auto spacing = [&](int k, double& out) {
        ON_3dPoint it, prev, next;
        if (!RowCV(*surface, dir, r, k, it)) return false;
        if (r == 0)
            prev = it;
        else if (!RowCV(*surface, dir, r - 1, k, prev))
            return false;
        if (!RowCV(*surface, dir, r + 1, k, next)) return false;
        out = prev.DistanceTo(it) + it.DistanceTo(next);
        return true;
    };
    double sp = 0, sq = 0;
    if (!spacing(p, sp) || !spacing(q, sq)) return 1.0;
    return sp > kPointTolerance ? sq / sp : 1.0;
}

ON_NurbsSurface* MoveSurfaceRow(const ON_NurbsSurface& surface, const ON_NurbsSurface* reference, KAM_IndexPair cv,
                                int dir, int r, int side, const KAM_CVEditConstraints& flags, bool blend, int law,
                                const ON_3dVector& delta) {
    if (!reference || (dir != 0 && dir != 1) || r < 0 || r >= surface.CVCount(dir)) return nullptr;
    auto out = std::make_unique<ON_NurbsSurface>(surface);
    const Closedness c = ClosednessOf(surface);
    const int rows = surface.CVCount(dir);
    const int across = surface.CVCount(1 - dir);
    ON_3dPoint p;
    const bool have_p = surface.GetCV(cv.first, cv.second, p);
    auto weight = [&](int m) { return ComputeBlendWeight(law, c.Closed(dir), c.Overlap(dir), r, m, rows); };
    if (flags.tangent) {
        const std::vector<ON_3dPoint> a = ReadRow(*reference, dir, r);
        const std::vector<ON_3dPoint> b = ReadRow(*reference, dir, side < r ? r - 1 : r + 1);
        if (!a.empty() && a.size() == b.size()) {
            ON_3dVector mean(0, 0, 0);
            double sigma = 0;
            for (size_t k = 0; k < a.size(); ++k) {
                mean = mean + (a[k] - b[k]);
                sigma += a[k].DistanceTo(b[k]);
            }
            mean = mean * (1.0 / a.size());
            sigma /= a.size();
            const ON_3dVector g = ProjectVectorOnDirection(delta, mean);
            double h = sigma > kPointTolerance ? g.Length() / sigma : 0.0;
            ON_3dVector ud = delta, ua = mean;
            if (ud.Unitize() && ua.Unitize() && ud * ua < 0.0) h = -h;
            for (size_t k = 0; k < a.size(); ++k)
                (void)SetRowCV(*out, dir, r, static_cast<int>(k), a[k] + (a[k] - b[k]) * h);
            if (blend)
                for (int m = 0; m < rows; ++m) {
                    if (m == r) continue;
                    const std::vector<ON_3dPoint> ref = ReadRow(*reference, dir, m);
                    const ON_3dVector shift = mean * (weight(m) * h);
                    for (size_t k = 0; k < ref.size(); ++k)
                        (void)SetRowCV(*out, dir, m, static_cast<int>(k), ref[k] + shift);
                }
        }
    } else if (flags.normal) {
        if (!have_p) return nullptr;
        const ON_3dVector n0 = GetCVNormal(*reference, cv.first, cv.second);
        const double m = SignedDistanceAlong(p, ProjectPointToLine(p + delta, p, n0), n0);
        const int pos = dir == 0 ? cv.second : cv.first;
        for (int row = 0; row < rows; ++row) {
            if (!blend && row != r) continue;
            const double w = weight(row);
            for (int k = 0; k < across; ++k) {
                const int i = dir == 0 ? row : k, j = dir == 0 ? k : row;
                ON_3dPoint base;
                if (!reference->GetCV(i, j, base)) continue;
                const double h = GetRowSpacingRatio(reference, dir, r, pos, k);
                (void)SetRowCV(*out, dir, row, k, base + GetCVNormal(*reference, i, j) * (m * w * h));
            }
        }
    } else {
        for (int row = 0; row < rows; ++row) {
            if (!blend && row != r) continue;
            const double w = weight(row);
            for (int k = 0; k < across; ++k) {
                ON_3dPoint q;
                if (!RowCV(*out, dir, row, k, q)) continue;
                ON_3dPoint target = q + delta * w;
                ApplyCVLocks(flags, q, target);
                (void)SetRowCV(*out, dir, row, k, target);
            }
        }
    }
    SyncClosed(*out, c, RowMaster(surface, c, dir, r));
    return out.release();
}

ON_NurbsSurface* MoveAllSurfaceCVs(const ON_NurbsSurface& surface, const ON_NurbsSurface* reference, KAM_IndexPair cv,
                                   const KAM_CVEditConstraints& flags, const ON_3dVector& delta) {
    if (!reference) return nullptr;
    auto out = std::make_unique<ON_NurbsSurface>(surface);
    double m = 0;
    if (flags.normal) {
        ON_3dPoint p;
        if (!surface.GetCV(cv.first, cv.second, p)) return nullptr;
        const ON_3dVector n0 = GetCVNormal(*reference, cv.first, cv.second);
        m = SignedDistanceAlong(p, ProjectPointToLine(p + delta, p, n0), n0);
    }
    for (int a = 0; a < surface.CVCount(0); ++a)
        for (int b = 0; b < surface.CVCount(1); ++b) {
            ON_3dPoint q;
            if (!surface.GetCV(a, b, q)) continue;
            ON_3dPoint target = q + delta;
            if (flags.normal)
                target = q + GetCVNormal(*reference, a, b) * m;
            else
                ApplyCVLocks(flags, q, target);
            (void)SetSurfaceCVWeighted(*out, target, a, b);
        }
    return out.release();
}

bool ExtrapolateSurfaceRow(ON_NurbsSurface& surface, const ON_3dPoint& target, int dir, int r) {
    if (dir < 0 || dir > 1 || !surface.IsValid()) return false;
    KAM_NurbsSurface_ptr kernel = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface);
    if (!ConvertONNurbsSurfaceToNurbsSurface(surface, *kernel)) return false;
    if (!ExtendSurfaceToPoint(kernel, dir, r == 0 ? 0 : 1, KAM_Point3d(target.x, target.y, target.z)) ||
        !kernel->IsValid())
        return false;
    ON_NurbsSurface result;
    if (!ConvertNurbsSurfaceToONNurbsSurface(*kernel, result)) return false;
    surface = result;
    return true;
}

bool ExtrapolateSurfaceBoundary(ON_NurbsSurface& surface, KAM_IndexPair row, bool at_start, const ON_3dPoint& target,
                                int law) {
    const int dir = row.first, r = row.second;
    if ((dir != 0 && dir != 1) || !surface.IsValid()) return false;
    const int code = dir == 0 ? (r == 0 ? kBoundaryUStart : kBoundaryUEnd) : (r == 0 ? kBoundaryVStart : kBoundaryVEnd);
    std::unique_ptr<ON_NurbsCurve> boundary(GetSurfaceBoundaryNurbsCurve(&surface, code));
    if (!boundary || !boundary->IsValid()) return false;
    const bool ok = ExtrapolateCurveEnd(*boundary, at_start, target);
    if (ok) {
        const ON_Polyline polygon = GetCurveControlPolygon(boundary.get());
        SetSurfaceCVRowBlended(surface, &polygon, dir, r, law);
    }
    return ok;
}

bool GetMeshAverageNormal(ON_Mesh& mesh, ON_3dVector& normal) {
    return ComputeMeshFaceNormal(mesh, normal, mesh.FaceCount());
}
