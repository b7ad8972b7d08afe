// One untrimmed NURBS surface fitted to an open mesh region; see surface_from_mesh.h.
#include "analysis/geometry/surface_from_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "analysis/geometry/analysis_values.h"
#include "analysis/geometry/fitting.h"
#include "analysis/geometry/polyline_utilities.h"
#include "analysis/geometry/projections.h"
#include "analysis/geometry/surface_deviation.h"
#include "analysis/geometry/surface_projection.h"
#include "document/geometry/host_geometry_utilities.h"
#include "document/geometry/surface_cv_editing.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kQuarterTurn45 = 0.7853981633974483;

struct FitMeasure {
    double maximum;
    double sum;
};

// 10 x 10 iso-lines along the surface normals onto the mesh.
FitMeasure Measure(const ON_NurbsSurface& s, const ON_Mesh& mesh) {
    KAM_SurfaceDeviation d;
    d.OverlapMode = true;
    if (!d.ComputeSurfaceToGeometry(&s, 10, 10, &mesh)) return {kAnalysisUnsetValue, kLargest};
    const bool kept = d.Valid && d.MaxLine >= 0 && d.MaxLine < d.LineCount;
    return {kept ? d.MaxDeviation : kAnalysisUnsetValue, d.DeviationSum};
}

// The vertex of the polyline nearest p (the first of equal ones) and its distance; -1 and the
// largest double without a vertex.
int NearestVertex(const ON_PolylineCurve* L, const ON_3dPoint& p, double& distance) {
    distance = kLargest;
    int best = -1;
    if (!L) return best;
    for (int k = 0; k < L->m_pline.Count(); ++k) {
        const double d = p.DistanceTo(L->m_pline[k]);
        if (d < distance) {
            distance = d;
            best = k;
        }
    }
    return best;
}

double NearestVertexDistance(const ON_PolylineCurve* L, const ON_3dPoint& p) {
    double d;
    (void)NearestVertex(L, p, d);
    return d;
}

ON_3dPoint CV(const ON_NurbsSurface& s, int i, int j) {
    ON_3dPoint p = ON_3dPoint::UnsetPoint;
    (void)s.GetCV(i, j, p);
    return p;
}

bool IsCornerCV(const ON_NurbsSurface& s, int i, int j) {
    return (i == 0 || i == s.CVCount(0) - 1) && (j == 0 || j == s.CVCount(1) - 1);
}

double SumOf(const ON_NurbsSurface& s, const ON_Mesh* mesh) { return mesh ? Measure(s, *mesh).sum : 0.0; }

void DeletePolylines(ON_SimpleArray<ON_PolylineCurve*>& polylines) { DeleteArrayObjects(polylines); }

}  // namespace

double QuadrilateralArea(const ON_3dPoint& P0, const ON_3dPoint& P1, const ON_3dPoint& P2, const ON_3dPoint& P3) {
    if (!P1.IsValid() || !P2.IsValid() || !P3.IsValid()) return 0.0;
    const ON_Line d02(P0, P2), d13(P1, P3);
    const double a1 = 0.5 * P0.DistanceTo(P2) * (d02.DistanceTo(P1) + d02.DistanceTo(P3));
    const double a2 = 0.5 * P1.DistanceTo(P3) * (d13.DistanceTo(P0) + d13.DistanceTo(P2));
    return std::min(a1, a2);
}

ON_SimpleArray<int> FindPatchCorners(int thin_axis, const ON_BoundingBox& box, const ON_PolylineCurve* L,
                                     double mesh_area) {
    ON_SimpleArray<int> result;
    if (!L || !box.IsValid()) return result;
    const ON_3dPoint& lo = box.m_min;
    const ON_3dPoint& hi = box.m_max;
    // The face at the minimum of the thin axis, then the opposite one, each in the corner order.
    std::vector<ON_3dPoint> candidates;
    for (int face = 0; face < 2; ++face) {
        const double t = face ? 1.0 : 0.0;
        auto at = [&](double a, double b) {
            if (thin_axis == 0)
                return ON_3dPoint(lo.x + a * (hi.x - lo.x), lo.y + b * (hi.y - lo.y), lo.z + t * (hi.z - lo.z));
            if (thin_axis == 1)
                return ON_3dPoint(lo.x + a * (hi.x - lo.x), lo.y + t * (hi.y - lo.y), lo.z + b * (hi.z - lo.z));
            return ON_3dPoint(lo.x + t * (hi.x - lo.x), lo.y + a * (hi.y - lo.y), lo.z + b * (hi.z - lo.z));
        };
        for (const auto& [a, b] : {std::pair{0.0, 0.0}, std::pair{1.0, 0.0}, std::pair{1.0, 1.0}, std::pair{0.0, 1.0}})
            candidates.push_back(at(a, b));
    }
    const ON_3dPointArray& V = L->m_pline;
    int slot[4] = {-1, -1, -1, -1};
    double slot_distance[4] = {0, 0, 0, 0};
    std::vector<int> chosen;
    ON_3dPoint P[4] = {ON_3dPoint::UnsetPoint, ON_3dPoint::UnsetPoint, ON_3dPoint::UnsetPoint, ON_3dPoint::UnsetPoint};
    double a = 0.0, t = -kLargest;
    auto largest_slot_distance = [&] {
        double m = -kLargest;
        for (int k = 0; k < 4; ++k)
            if (slot[k] >= 0) m = std::max(m, slot_distance[k]);
        return m;
    };
    auto area_of = [&](const ON_3dPoint* Q) {
        return Q[0].IsValid() ? QuadrilateralArea(Q[0], Q[1], Q[2], Q[3]) : 0.0;
    };
    for (const ON_3dPoint& c : candidates) {
        double d;
        const int i = NearestVertex(L, c, d);
        if (i < 0) continue;
        if (chosen.size() < 4) {
            const auto at = std::lower_bound(chosen.begin(), chosen.end(), i);
            if (at == chosen.end() || *at != i) {
                chosen.insert(at, i);
                for (int k = 0; k < 4; ++k)
                    if (slot[k] < 0) {
                        slot[k] = i;
                        slot_distance[k] = d;
                        break;
                    }
            } else {
                for (int k = 0; k < 4; ++k)
                    if (slot[k] == i) slot_distance[k] = std::min(slot_distance[k], d);
                t = largest_slot_distance();
            }
            t = std::max(t, d);
            if (chosen.size() == 4) {
                for (int k = 0; k < 4; ++k) {
                    slot[k] = chosen[k];
                    P[k] = V[chosen[k]];
                }
                a = area_of(P);
            }
        } else if (d < t) {
            for (int k = 0; k < 4; ++k) {
                ON_3dPoint trial[4] = {P[0], P[1], P[2], P[3]};
                trial[k] = V[i];
                const double area = area_of(trial);
                if (area > a) {
                    P[k] = V[i];
                    slot[k] = i;
                    slot_distance[k] = d;
                    a = area;
                }
            }
            t = largest_slot_distance();
        }
    }
    std::vector<int> r;
    for (int k = 0; k < 4; ++k)
        if (slot[k] >= 0) r.push_back(slot[k]);
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    // Fewer than four distinct corners: the shorter list as it is.
    if (r.size() == 4) {
        for (int k = 0; k < 4; ++k) P[k] = V[r[k]];
        a = area_of(P);
        const int n = V.Count();
        if (a < 0.8 * mesh_area && n > 0) {
            const int K = n / 8;
            auto wrap = [n](int v) { return v < 0 ? v + n : v >= n ? v - n : v; };
            for (int k = 0; k < 4; ++k) {
                int start = r[k] - K;
                if (k >= 1) {
                    if (r[k] < r[k - 1]) start = 0;
                    if (start <= r[k - 1]) start = r[k - 1] + 1;
                }
                int end = r[k] + K;
                if (k < 3 && end >= r[k + 1]) end = r[k + 1] - 1;
                int best_index = r[k];
                double best = a;
                for (int v = start; v < end; ++v) {
                    const int w = wrap(v);
                    if (w < 0 || w >= n) continue;
                    ON_3dPoint trial[4] = {P[0], P[1], P[2], P[3]};
                    trial[k] = V[w];
                    const double area = area_of(trial);
                    if (area > best) {
                        best = area;
                        best_index = w;
                    }
                }
                r[k] = best_index;
                P[k] = V[best_index];
                a = best;
            }
            std::sort(r.begin(), r.end());
            r.erase(std::unique(r.begin(), r.end()), r.end());
        }
    }
    for (int v : r) result.Append(v);
    return result;
}

void TryCornerOffset(int kind, double offset, const ON_3dPoint& P, const ON_Mesh* mesh, const ON_PolylineCurve* L,
                     double& sum, double& distance, int i, int j, ON_NurbsSurface* S) {
    if (!S) return;
    const ON_3dVector dir = kind == 0   ? ON_3dVector(0, 0, 1)
                            : kind == 1 ? ON_3dVector(0, 1, 0)
                            : kind == 2 ? ON_3dVector(1, 0, 0)
                                        : GetCVNormal(*S, i, j);
    const ON_3dPoint Q = P + dir * offset;
    if (!S->SetCV(i, j, Q)) return;
    const double s1 = SumOf(*S, mesh);
    const double q = NearestVertexDistance(L, Q);
    if (s1 <= sum && q <= 1.3 * distance) {
        sum = s1;
        distance = q;
    } else {
        (void)S->SetCV(i, j, P);
    }
}

void SearchCornerAlongNormal(const ON_Mesh* mesh, const ON_PolylineCurve* L, double& sum, int i, int j,
                             ON_NurbsSurface* S) {
    if (!S || i < 0 || j < 0 || i >= S->CVCount(0) || j >= S->CVCount(1) || S->CVCount(0) < 2 || S->CVCount(1) < 2)
        return;
    const double D1 = CV(*S, 0, 0).DistanceTo(CV(*S, 1, 1)), D2 = CV(*S, 1, 0).DistanceTo(CV(*S, 0, 1));
    double h = 0.05 * (D1 + D2) / 2;
    ON_3dPoint E = CV(*S, i, j);
    if (!E.IsValid() || !(h > 0.0)) return;
    const int nu = S->CVCount(0), nv = S->CVCount(1);
    const bool border = i == 0 || j == 0 || i == nu - 1 || j == nv - 1;
    double g0 = kLargest;
    if (IsCornerCV(*S, i, j) && L) {
        double d;
        const int k = NearestVertex(L, E, d);
        if (k >= 0 && d <= 1e-5) {
            MoveSurfaceCVs(*S, {i, j}, L->m_pline[k], kBlendStrong);
            return;
        }
        g0 = d;
    }
    auto boundary_distance = [&](const ON_3dPoint& p) { return border && L ? NearestVertexDistance(L, p) : g0; };
    int credit = kCornerSearchCredit;
    for (int step = 0; step < kCornerSearchSteps; ++step) {
        const ON_3dVector N = GetCVNormal(*S, i, j);
        const double l = boundary_distance(E);
        bool accepted = false;
        for (const double sign : {1.0, -1.0}) {
            const ON_3dPoint F = E + N * (sign * h);
            MoveSurfaceCVs(*S, {i, j}, F, kBlendStrong);
            const double s1 = SumOf(*S, mesh);
            if (s1 <= sum && boundary_distance(F) <= l) {
                sum = s1;
                E = F;
                if (sign < 0) credit -= 1;
                accepted = true;
                break;
            }
            MoveSurfaceCVs(*S, {i, j}, E, kBlendStrong);
        }
        if (!accepted) credit -= 2;
        if (credit < 1) break;
        h /= 2;
    }
}

void FitSurfaceControlPointsToMesh(double& e, double& s, const ON_Mesh* mesh, const ON_PolylineCurve* L,
                                   bool extrapolate, ON_NurbsSurface& S) {
    if (!mesh) return;
    const int nu = S.CVCount(0), nv = S.CVCount(1);
    const bool searchable = nu > 2 || nv > 2;
    ON_NurbsSurface W(S);
    bool ended = false;
    for (int pass = 0; pass < kMeshFitPassLimit && e > kMeshFitTarget; ++pass) {
        double reference = s;
        if (extrapolate && searchable)
            for (const auto& [ci, cj] :
                 {std::pair{0, 0}, std::pair{0, nv - 1}, std::pair{nu - 1, nv - 1}, std::pair{nu - 1, 0}})
                SearchCornerAlongNormal(mesh, L, reference, ci, cj, &W);
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                ON_3dPoint P = CV(W, i, j);
                if (!P.IsValid()) continue;
                const bool corner = IsCornerCV(W, i, j);
                ON_3dPoint F = P;
                double f = 1.0;
                if (!corner) {
                    double u, v;
                    if (!W.GetClosestPoint(P, &u, &v)) continue;
                    F = S.PointAt(u, v);  // the surface as it stood at the start of the pass
                    f = 2.0;
                    if (!F.IsValid()) continue;
                }
                const ON_3dVector N = GetCVNormal(S, i, j);
                const bool hit = ProjectPointsToMeshAlongVector(F, false, N, mesh).Count() > 0;
                ON_MESH_POINT mp;
                if (!mesh->GetClosestPoint(F, &mp)) continue;
                const ON_3dPoint M = mp.m_P;
                ON_3dVector up = F - M;
                const double angle = up.Unitize() ? std::acos(std::clamp(N * up, -1.0, 1.0)) : 0.0;
                const bool border = i == 0 || j == 0 || j == nv - 1 || i == nu - 1;
                if (border && !(extrapolate && corner)) {
                    if (!hit) {
                        double d;
                        const int k = NearestVertex(L, F, d);
                        if (k >= 0) (void)W.SetCV(i, j, P + (L->m_pline[k] - F) * f);
                    } else {
                        (void)W.SetCV(i, j, P + (M - F) * f);
                    }
                    continue;
                }
                if (!border && (hit || angle * 57.29577951308232 <= 5.0)) {
                    (void)W.SetCV(i, j, P + (M - F) * f);
                } else if (searchable) {
                    SearchCornerAlongNormal(mesh, L, reference, i, j, &W);
                }
            }
        const FitMeasure m = Measure(W, *mesh);
        const bool stop = std::fabs(e - m.maximum) < 1e-5 || m.sum > s;
        e = m.maximum;
        s = m.sum;
        S = W;
        if (stop) {
            ended = true;
            break;
        }
    }
    if (ended) return;
    if (std::unique_ptr<ON_NurbsSurface> smoothed{SmoothSurface(&S, false, 0.01)}) S = *smoothed;
}

ON_NurbsSurface* FitPatchToMesh(const ON_3dPoint& A, const ON_3dPoint& B, const ON_3dPoint& C, const ON_3dPoint& D,
                                bool extrapolate, const ON_Mesh* mesh, int m) {
    if (m < 1 || m > kMaxFitDegree) return nullptr;
    auto S = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    (void)S->MakeClampedUniformKnotVector(0, 1.0);
    (void)S->MakeClampedUniformKnotVector(1, 1.0);
    auto place = [&](const ON_3dPoint& p) {
        ON_MESH_POINT mp;
        if (extrapolate || !mesh || !mesh->GetClosestPoint(p, &mp)) return p;
        return mp.m_P;
    };
    (void)S->SetCV(0, 0, place(A));
    (void)S->SetCV(1, 0, place(B));
    (void)S->SetCV(1, 1, place(C));
    (void)S->SetCV(0, 1, place(D));
    if (!mesh) return S.release();
    FitMeasure fm = Measure(*S, *mesh);
    ON_SimpleArray<ON_PolylineCurve*> polylines;
    const int longest = GetMeshBoundaryPolylines(*mesh, polylines);
    const ON_PolylineCurve* L = longest >= 0 && longest < polylines.Count() ? polylines[longest] : nullptr;
    if (fm.maximum > kMeshFitTarget) {
        int d = 1;
        do {
            if (d >= m) break;
            ++d;
            if (!S->IncreaseDegree(0, d) || !S->IncreaseDegree(1, d)) break;
            FitSurfaceControlPointsToMesh(fm.maximum, fm.sum, mesh, L, extrapolate, *S);
        } while (fm.maximum > kMeshFitTarget);
    }
    DeletePolylines(polylines);
    return S.release();
}

ON_Surface* CreateSurfaceFromMesh(const ON_Mesh* mesh, int m, bool extrapolate, double w) {
    if (!mesh || m < 1 || m > kMaxFitDegree || mesh->FaceCount() == 0) return nullptr;
    auto work = std::make_unique<ON_Mesh>(*mesh);
    ON_3dVector N;
    if (!GetMeshAverageNormal(*work, N)) return nullptr;
    const double ax = std::fabs(N.x), ay = std::fabs(N.y), az = std::fabs(N.z);
    if (ax < 0.7 * ay && ax < 0.7 * az)
        N.x = 0;
    else if (ay < 0.7 * ax && ay < 0.7 * az)
        N.y = 0;
    else if (az < 0.7 * ax && az < 0.7 * ay)
        N.z = 0;
    ON_BoundingBox input_box;
    if (!mesh->GetBoundingBox(input_box)) return nullptr;
    ON_Xform R1;
    (void)R1.Rotation(N, ON_3dVector(0, 0, 1), input_box.Center());  // a zero normal leaves the identity
    if (!work->Transform(R1)) return nullptr;
    ON_BoundingBox box;
    if (!work->GetBoundingBox(box) || box.IsDegenerate(1e-5) >= 2) return nullptr;
    const double V0 = box.Volume();
    ON_Xform R2;
    R2.Rotation(kQuarterTurn45, ON_3dVector(0, 0, 1), box.Center());
    ON_Xform R2_inverse = R2;
    (void)R2_inverse.Invert();
    bool rotated45 = false;
    (void)work->Transform(R2);
    ON_BoundingBox turned;
    if (work->GetBoundingBox(turned) && turned.IsDegenerate(1e-5) == 0 && turned.Volume() < V0) {
        rotated45 = true;
        box = turned;
    } else {
        (void)work->Transform(R2_inverse);
        (void)work->GetBoundingBox(box);
    }
    const ON_3dVector ext = box.Diagonal();
    const double x0 = box.m_min.x, y0 = box.m_min.y, z0 = box.m_min.z, dx = ext.x, dy = ext.y, dz = ext.z;
    const int thin = dz <= dx && dz <= dy ? 0 : dy <= dx && dy <= dz ? 1 : 2;
    ON_3dPoint A(x0, y0, z0), B, C, D;
    if (thin == 0) {
        B = ON_3dPoint(x0 + dx, y0, z0), C = ON_3dPoint(x0 + dx, y0 + dy, z0), D = ON_3dPoint(x0, y0 + dy, z0);
    } else if (thin == 1) {
        B = ON_3dPoint(x0 + dx, y0, z0), C = ON_3dPoint(x0 + dx, y0, z0 + dz), D = ON_3dPoint(x0, y0, z0 + dz);
    } else {
        B = ON_3dPoint(x0, y0 + dy, z0), C = ON_3dPoint(x0, y0 + dy, z0 + dz), D = ON_3dPoint(x0, y0, z0 + dz);
    }
    std::unique_ptr<ON_NurbsSurface> F(MakeFourPointSurface(A, B, C, D, 1, 1));
    if (!F) return nullptr;
    double S = Measure(*F, *work).sum;
    ON_SimpleArray<ON_PolylineCurve*> polylines;
    const int longest = GetMeshBoundaryPolylines(*work, polylines);
    if (longest < 0 || longest >= polylines.Count()) {
        DeletePolylines(polylines);
        return nullptr;  // closed
    }
    const ON_PolylineCurve* L = polylines[longest];
    if (extrapolate) {
        const double thin_extent = thin == 0 ? dz : thin == 1 ? dy : dx;
        for (const auto& [ci, cj] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}}) {
            const ON_3dPoint P = CV(*F, ci, cj);
            double r = NearestVertexDistance(L, P);
            TryCornerOffset(thin, thin_extent, P, work.get(), L, S, r, ci, cj, F.get());
        }
        A = CV(*F, 0, 0), B = CV(*F, 1, 0), C = CV(*F, 1, 1), D = CV(*F, 0, 1);
    }
    ON_3dPoint rect[4] = {A, B, C, D};
    const ON_SimpleArray<int> corners = FindPatchCorners(thin, box, L, mesh->Area());
    if (corners.Count() >= 4 && corners[3] != -1) {
        A = L->m_pline[corners[0]], B = L->m_pline[corners[1]], C = L->m_pline[corners[2]], D = L->m_pline[corners[3]];
    }
    DeletePolylines(polylines);
    F.reset();
    std::unique_ptr<ON_NurbsSurface> G(FitPatchToMesh(A, B, C, D, extrapolate, work.get(), m));
    if (G && extrapolate) {
        if (std::unique_ptr<ON_NurbsSurface> smoothed{SmoothSurface(G.get(), false, w)}) G = std::move(smoothed);
        std::unique_ptr<ON_Surface> J(ExtendSurfaceByFraction(G.get(), 0.7));
        G.reset();
        if (J) {
            if (thin == 0) {
                rect[0] = ON_3dPoint(x0, y0, z0), rect[1] = ON_3dPoint(x0 + dx, y0, z0);
                rect[2] = ON_3dPoint(x0 + dx, y0 + dy, z0), rect[3] = ON_3dPoint(x0, y0 + dy, z0);
                for (ON_3dPoint& p : rect) {
                    const ON_SimpleArray<ON_3dPoint> hits =
                        ProjectPointsToSurfaceAlongVector(p, false, ON_3dVector(0, 0, 1), J.get());
                    if (hits.Count() > 0) p = hits[0];
                }
            }
            std::unique_ptr<ON_NurbsSurface> H(MakeFourPointSurface(rect[0], rect[1], rect[2], rect[3], m, m));
            if (H)
                G.reset(ProjectSurfaceToSurfaceAlongVector(H.get(), thin != 0, ON_3dVector(0, 0, 1), J.get(), m, 1.0));
        }
    }
    if (!G) return nullptr;
    if (rotated45) (void)G->Transform(R2_inverse);
    ON_Xform R1_inverse = R1;
    (void)R1_inverse.Invert();
    (void)G->Transform(R1_inverse);
    if (std::unique_ptr<ON_NurbsSurface> smoothed{SmoothSurface(G.get(), false, w)}) G = std::move(smoothed);
    return G.release();
}
