// The draft angle's defect curves: the class borders of every analysed input written into the
// document, on surfaces searched on the exact surface and refined until they follow it.
#include <cmath>

#include "analysis/shaded/draft_angle_analysis_definition_impl.h"
#include "analysis/shaded/draft_angle_mesh_edge_function.h"
#include "analysis/shaded/surface_foot.h"
#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kSeamTolerance = 1e-5;
constexpr double kShortSegment2 = 1e-5;
constexpr double kSolverTolerance = 1e-6;
constexpr int kSolverIterations = 10;
constexpr double kSamplingLimit = 1e-4;
constexpr double kCoordinateZero = 1.1920928955078125e-07;  // 2^-23
constexpr double kPointSpacing = 1.490116119385e-8;

bool IsSetValue(double v) { return v != KAM_UNSET_VALUE; }

double Squared2d(const ON_2dPoint& a, const ON_2dPoint& b) {
    const double du = b.x - a.x, dv = b.y - a.y;
    return du * du + dv * dv;
}

double Dot(const ON_3dVector& a, const ON_3dVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// |acos(N . D) - pi/2 + target|: the angle form the sampling and the refinement compare with.
double AngleDeviation(const ON_3dVector& n, const ON_3dVector& d, double target) {
    const double c = std::fmax(-1.0, std::fmin(1.0, Dot(n, d)));
    return std::fabs(std::acos(c) - kHalfPi + target);
}

bool Solve(KAM_DraftAngleMeshEdgeFunction& f, double start, double& root) {
    KAM_NewtonSolver solver;
    solver.Equation = &f;
    solver.Tolerance = kSolverTolerance;
    solver.IterationLimit = kSolverIterations;
    return solver.Solve(start, root) && root >= 0.0 && root <= 1.0;
}

}  // namespace

ON_3dVector KAM_DraftAngleAnalysisDefinitionImpl::DraftVector() const {
    const bool set = KAM_IsSet(m_draft[0]) && KAM_IsSet(m_draft[1]) && KAM_IsSet(m_draft[2]);
    return set ? ON_3dVector(m_draft[0], m_draft[1], m_draft[2]) : ON_3dVector(0, 0, 0);
}

bool KAM_DraftAngleAnalysisDefinitionImpl::GetLinkSegment(const KAM_ON_MeshRefinement* refinement,
                                                          const KAM_ON_VertexChainLink_ptr& link, ON_2dPoint segment[2],
                                                          double& fraction) {
    fraction = 0.0;
    if (!refinement || !link || !refinement->m_valueMesh || !refinement->m_valueMesh->m_mesh) return false;
    const ON_Mesh& mesh = *refinement->m_valueMesh->m_mesh;
    if (!mesh.HasSurfaceParameters()) return false;
    const ON_MeshTopology& top = mesh.Topology();
    const KAM_ON_RefinementKey& key = link->m_key;
    auto firstVertex = [&](int topologyVertex) {
        return topologyVertex >= 0 && topologyVertex < top.m_topv.Count() && top.m_topv[topologyVertex].m_v_count > 0
                   ? top.m_topv[topologyVertex].m_vi[0]
                   : -1;
    };
    if (key.m_kind == 0) {
        const int a = firstVertex(key.m_index);
        if (a < 0) return false;
        segment[0] = segment[1] = mesh.m_S[a];
        return true;
    }
    if (key.m_index < 0 || key.m_index >= top.m_tope.Count()) return false;
    const int a = firstVertex(top.m_tope[key.m_index].m_topvi[0]), b = firstVertex(top.m_tope[key.m_index].m_topvi[1]);
    const KAM_ON_EdgePoint* e = refinement->FindEdgePoint(key.EdgePointKey());
    if (a < 0 || b < 0 || !e) return false;
    const ON_3dPoint pa(mesh.m_V[a]), pb(mesh.m_V[b]), x(e->m_point);
    double sum = 0.0;
    int used = 0;
    for (int k = 0; k < 3; ++k) {
        const double span = pb[k] - pa[k];
        if (std::fabs(span) > kCoordinateZero) {
            sum += (x[k] - pa[k]) / span;
            ++used;
        }
    }
    const double t = used ? sum / used : 0.0;
    const ON_2dPoint s = mesh.m_S[a], end = mesh.m_S[b];
    if (t < 0.0) {
        segment[0] = segment[1] = s;
    } else if (t > 1.0) {
        segment[0] = segment[1] = end;
    } else {
        segment[0] = s;
        segment[1] = end;
        fraction = t;
    }
    return true;
}

void KAM_DraftAngleAnalysisDefinitionImpl::AppendLinkPoint(const ON_Surface* surface, const bool closed[2],
                                                           const ON_Interval domains[2], const double halfLengths[2],
                                                           bool reversed, double target,
                                                           const KAM_ON_MeshRefinement* refinement,
                                                           const KAM_ON_VertexChainLink_ptr& link,
                                                           ON_2dPointArray& polyline) const {
    ON_2dPoint segment[2];
    double t = 0.0;
    if (!GetLinkSegment(refinement, link, segment, t)) return;
    ON_2dPoint& S = segment[0];
    ON_2dPoint& E = segment[1];
    if (t == 0.0) {
        polyline.Append(S);
        return;
    }
    // A mesh edge across the seam of a closed surface runs the whole domain in its parameters: it is
    // cut at the seam and the side holding the edge point kept.
    for (int k = 0; k < 2; ++k) {
        if (!closed[k] || !(std::fabs(E[k] - S[k]) > halfLengths[k])) continue;
        const double m = domains[k][0], M = domains[k][1];
        if (S[k] - m < kSeamTolerance) {
            S[k] = M;
        } else if (M - S[k] < kSeamTolerance) {
            S[k] = m;
        } else if (E[k] - m < kSeamTolerance) {
            E[k] = M;
        } else if (M - E[k] < kSeamTolerance) {
            E[k] = m;
        } else {
            const bool startLow = S[k] - m < E[k] - m;
            const double sigmaS = startLow ? m : M, sigmaE = startLow ? M : m;
            const double w = std::fabs(sigmaS - S[k]) / (std::fabs(sigmaE - E[k]) + std::fabs(sigmaS - S[k]));
            const int o = 1 - k;
            const double c = w * E[o] + (1.0 - w) * S[o];
            ON_2dPoint A, B;
            A[k] = sigmaS;
            A[o] = c;
            B[k] = sigmaE;
            B[o] = c;
            if (t < w) {
                E = A;
                t = t / w;
            } else {
                S = B;
                t = (t - w) / (1.0 - w);
            }
            break;
        }
    }
    if (Squared2d(S, E) <= kShortSegment2) {
        polyline.Append(S);
        return;
    }
    const ON_3dVector D = DraftVector();
    KAM_DraftAngleMeshEdgeFunction f(surface, reversed, S, E, D, target);
    double h = 0.0;
    ON_2dPoint point;
    if (Solve(f, t, h)) {
        point = ON_2dPoint((1.0 - h) * S.x + h * E.x, (1.0 - h) * S.y + h * E.y);
    } else {
        double best = KAM_UNSET_VALUE, bestH = 0.0;
        for (int i = 0; i <= 8; ++i) {
            const double at = i * 0.125;
            f.m_cachedIndex = -1;
            if (!f.EvaluateAt(at)) continue;
            const double deviation = AngleDeviation(f.m_normal, D, target);
            if (deviation < best) {
                best = deviation;
                bestH = at;
            }
        }
        if (best > kSamplingLimit) {
            const KAM_ON_EdgePoint* e = refinement->FindEdgePoint(link->m_key.EdgePointKey());
            if (!e) return;
            point = e->m_surfaceParameter;
        } else {
            point = ON_2dPoint(S.x + bestH * (E.x - S.x), S.y + bestH * (E.y - S.y));
        }
    }
    if (polyline.Count() > 0 && Squared2d(polyline[polyline.Count() - 1], point) <= m_minimumSpacing2) return;
    polyline.Append(point);
}

bool KAM_DraftAngleAnalysisDefinitionImpl::BuildChainPolyline(const ON_Surface* surface, bool reversed, double target,
                                                              const KAM_ON_MeshRefinement* refinement,
                                                              const KAM_ON_VertexChainLink_ptr& head,
                                                              ON_2dPointArray& polyline) const {
    polyline.Empty();
    if (!refinement || !head || !surface) return false;
    const bool closedChain = static_cast<bool>(head->m_previous);
    const KAM_ON_VertexChainLink_ptr stop = closedChain ? head->m_next : KAM_ON_VertexChainLink_ptr();
    const bool closed[2] = {surface->IsClosed(0), surface->IsClosed(1)};
    const ON_Interval domains[2] = {surface->Domain(0), surface->Domain(1)};
    const double halfLengths[2] = {0.5 * domains[0].Length(), 0.5 * domains[1].Length()};
    KAM_ON_VertexChainLink_ptr link = head;
    if (closedChain) {
        AppendLinkPoint(surface, closed, domains, halfLengths, reversed, target, refinement, link, polyline);
        link = link->m_next;
    }
    // A closed chain passes its head twice, so that its polyline ends where it starts; every loop is
    // bounded by the chain's links.
    while (link) {
        AppendLinkPoint(surface, closed, domains, halfLengths, reversed, target, refinement, link, polyline);
        link = link->m_next;
        if (!link || (stop && link->m_key == stop->m_key)) break;
    }
    for (int n = polyline.Count() - 2; n >= (closedChain ? 1 : 0); --n)
        (void)RefineSegment(surface, reversed, target, n, polyline);
    return true;
}

bool KAM_DraftAngleAnalysisDefinitionImpl::NeedsRefinement(const ON_Surface* surface, bool reversed, double target,
                                                           const ON_2dPoint& p, const ON_2dPoint& q) const {
    const ON_3dPoint a = surface->PointAt(p.x, p.y), b = surface->PointAt(q.x, q.y);
    const double d2 = (b - a).x * (b - a).x + (b - a).y * (b - a).y + (b - a).z * (b - a).z;
    if (IsSetValue(m_minimumSpacing2) && d2 / 4.0 < m_minimumSpacing2) return false;
    if (IsSetValue(m_maxSegmentLength2) && d2 > m_maxSegmentLength2) return true;
    if (IsSetValue(m_defectTolerance)) {
        ON_3dVector n = surface->NormalAt(0.5 * (p.x + q.x), 0.5 * (p.y + q.y));
        if (reversed) n = -n;
        if (AngleDeviation(n, DraftVector(), target) > m_defectTolerance) return true;
    }
    if (!IsSetValue(m_positionTolerance)) return false;
    const ON_3dPoint c(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z));
    // Started from the parameters between the ends.
    double u = 0.5 * (p.x + q.x), v = 0.5 * (p.y + q.y);
    if (!SurfaceFootFrom(*surface, c, u, v)) return false;
    return c.DistanceTo(surface->PointAt(u, v)) > m_positionTolerance;
}

bool KAM_DraftAngleAnalysisDefinitionImpl::FindBoundaryPoint(const ON_Surface* surface, bool reversed, double target,
                                                             const ON_2dPoint& a, const ON_2dPoint& b,
                                                             ON_2dPoint& point) const {
    KAM_DraftAngleMeshEdgeFunction f(surface, reversed, a, b, DraftVector(), target);
    double h = 0.0;
    if (!Solve(f, 0.5, h)) {
        point = ON_2dPoint(KAM_UNSET_VALUE, KAM_UNSET_VALUE);
        return false;
    }
    point = ON_2dPoint((1.0 - h) * a.x + h * b.x, (1.0 - h) * a.y + h * b.y);
    return true;
}

int KAM_DraftAngleAnalysisDefinitionImpl::RefineSegment(const ON_Surface* surface, bool reversed, double target, int n,
                                                        ON_2dPointArray& polyline) const {
    if (n < 0 || n >= polyline.Count() - 1) return 0;
    const ON_2dPoint p = polyline[n], q = polyline[n + 1];
    if (!NeedsRefinement(surface, reversed, target, p, q)) return 0;
    const double mu = 0.5 * (p.x + q.x), mv = 0.5 * (p.y + q.y), du = q.x - p.x, dv = q.y - p.y;
    const ON_2dPoint a(mu + dv / 4.0, mv - du / 4.0), b(mu - dv / 4.0, mv + du / 4.0);
    const ON_Interval U = surface->Domain(0), V = surface->Domain(1);
    if (!U.Includes(a.x) || !U.Includes(b.x) || !V.Includes(a.y) || !V.Includes(b.y)) return 0;
    ON_2dPoint found;
    if (!FindBoundaryPoint(surface, reversed, target, a, b, found)) return 0;
    polyline.Insert(n + 1, found);
    // Each half is at most as long as the chord before it, so the recursion ends at the spacing
    // test.
    const int after = RefineSegment(surface, reversed, target, n + 1, polyline);
    return 1 + after + RefineSegment(surface, reversed, target, n, polyline);
}

bool KAM_DraftAngleAnalysisDefinitionImpl::AddPolylineCurve(const ON_Surface* surface, const ON_2dPointArray& polyline,
                                                            CRhinoDoc* document, bool add) {
    if (!add || !surface || !document) return false;
    ON_3dPointArray points;
    for (int i = 0; i < polyline.Count(); ++i) {
        ON_3dPoint p;
        if (!surface->EvPoint(polyline[i].x, polyline[i].y, p)) return false;
        if (points.Count() == 0 || p.DistanceTo(points[points.Count() - 1]) > kPointSpacing) points.Append(p);
    }
    if (points.Count() < 2) return false;
    const ON_PolylineCurve curve(points);
    return document->AddCurveObject(curve) != nullptr;
}

int KAM_DraftAngleAnalysisDefinitionImpl::CreateDefectCurves() {
    GetThresholds(m_angle, m_bothDirections, m_invertDirection, m_lower, m_upper);
    CRhinoDoc* document = RhinoApp().ActiveDoc();
    const unsigned int record = document ? document->BeginUndoRecord(L"Create Border Curves") : 0;
    int failures = 0, created = 0;
    ON_2dPointArray polyline(10);
    for (int j = 0; j < m_refinements.GetCount(); ++j) {
        const KAM_ON_MeshRefinement* refinement = m_refinements[j].Get();
        if (!refinement) continue;
        const ON_Surface* surface =
            j < static_cast<int>(m_surfaces.size()) ? m_surfaces[static_cast<size_t>(j)] : nullptr;
        const bool reversed = j < static_cast<int>(m_reversed.size()) && m_reversed[static_cast<size_t>(j)];
        if (surface) {
            struct Level {
                const KAM_ON_MeshRefinementBorderLine* line;
                double target;
            };
            for (const Level& level :
                 {Level{&refinement->m_lowerLine, m_lower}, Level{&refinement->m_upperLine, m_upper}}) {
                std::vector<KAM_ON_VertexChainLink_ptr> heads;
                for (const auto& [key, head] : level.line->m_heads) heads.push_back(head);
                for (const KAM_ON_VertexChainLink_ptr& head : heads) {
                    const bool built = BuildChainPolyline(surface, reversed, level.target, refinement, head, polyline);
                    if (built && document && AddPolylineCurve(surface, polyline, document, true))
                        ++created;
                    else
                        ++failures;
                }
            }
        } else {
            bool ok = true;
            for (const ON_SimpleArray<ON_Polyline*>* list :
                 {&refinement->m_lowerPolylines, &refinement->m_upperPolylines})
                for (int i = 0; ok && i < list->Count(); ++i) {
                    // The first polyline the document does not take ends the entry.
                    ok = document && (*list)[i] && document->AddCurveObject(ON_PolylineCurve(*(*list)[i])) != nullptr;
                }
        }
    }
    if (document) (void)document->EndUndoRecord(record);
    RebuildDisplay();
    return failures > 0 ? -failures : created;
}
