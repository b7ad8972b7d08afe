// Common parameter intervals of a curve with a reference curve, surface or mesh.
#include "analysis/geometry/common_intervals.h"

#include <cmath>
#include <memory>

#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_surface.h"

namespace {

// The most samples a march takes from one end.
constexpr int kMaxSteps = 200;
// A parameter this close (relative to the domain's length) to a domain end is at that end.
constexpr double kParameterTolerance = 1.0 / 8388608.0;  // 2^-23
// Point and derivative tolerances of the G1 tests: far below any model length.
constexpr double kContinuityTolerance = 1.0 / 4294967296.0;  // 2^-32
constexpr double kOneDegreeCosine = 0.9998476951563913;
constexpr double kOneDegreeSine = 0.01745240643728351;
constexpr double kCurvatureTolerance = 1.490116119385e-8;
// A corner of the reference this close (relative to its domain) to the foot is the foot's own.
constexpr double kCornerNearFoot = 1e-4;
// The mean-distance weights of a crossing are this small: take the middle.
constexpr double kCrossingWeightFloor = 1e-6;

bool IsG1At(const ON_Curve& curve, double t) {
    return curve.IsContinuous(ON::G1_continuous, t, nullptr, kContinuityTolerance, kContinuityTolerance,
                              kContinuityTolerance, kOneDegreeCosine, kCurvatureTolerance);
}

bool NextG1Corner(const ON_Curve& curve, double from, double to, double* t) {
    return curve.GetNextDiscontinuity(ON::G1_continuous, from, to, t, nullptr, nullptr, kOneDegreeCosine,
                                      kCurvatureTolerance);
}

bool IsProper(const ON_Interval& I) { return ON_IsValid(I[0]) && ON_IsValid(I[1]) && I[0] != I[1]; }

// w lies beyond the end `other` of a march that goes in the sign of `direction`.
bool Passes(double w, double other, double direction) { return (w - other) * direction > 0.0; }

bool Between(double t, double a, double b) { return (t - a) * (t - b) <= 0.0; }

// The step count and step of the Get routines over the curve's domain.
bool SamplingStep(const ON_Curve& C, double tol, ON_Interval& I, int& count, double& step) {
    I = C.Domain();
    if (!I.IsValid()) return false;
    const double L = std::fabs(I[1] - I[0]);
    if (!(L > 0.0) || !(tol >= 0.0) || tol > L) return false;
    if (tol < L / (kMaxSteps - 1)) {
        count = kMaxSteps;
    } else {
        count = static_cast<int>(std::floor(L / tol)) + 1;
    }
    if (count < 2) return false;
    step = (I[1] - I[0]) / (count - 1);
    return true;
}

void CollapseToMidpoint(ON_Interval& I) {
    const double mid = I.Mid();
    I.Set(mid, mid);
}

// The parameter of C where the overlap with R begins, once the foot moved from s0 (at the last sample
// e) beyond tol to s at the sample w.
double OverlapStart(const ON_Curve& C, const ON_Curve& R, double e, double w, double s0, double s, double tol) {
    const ON_Interval rd = R.Domain();
    const double end_tolerance = std::fabs(rd.Length()) * kParameterTolerance;
    const bool at_end = std::fabs(s0 - rd[0]) <= end_tolerance || std::fabs(s0 - rd[1]) <= end_tolerance;
    bool smooth_run = false;
    // The foot sat on the reference's end or on a corner of it: the overlap starts where C passes
    // that point; a foot on a smooth stretch moves to the next corner of R, if any.
    if (!at_end && IsG1At(R, s0)) {
        double corner = 0.0;
        if (NextG1Corner(R, s0, s, &corner)) {
            s0 = corner;
        } else {
            smooth_run = true;
        }
    }
    if (!smooth_run) {
        const ON_3dPoint foot = R.PointAt(s0);
        double tC = 0.0;
        if (foot.IsValid() && C.GetClosestPoint(foot, &tC)) {
            if (C.IsClosed()) {
                const ON_Interval cd = C.Domain();
                const bool tc_start = std::fabs(tC - cd[0]) <= tol, tc_end = std::fabs(tC - cd[1]) <= tol;
                const bool e_start = std::fabs(e - cd[0]) <= tol, e_end = std::fabs(e - cd[1]) <= tol;
                if ((tc_start && e_end) || (tc_end && e_start)) tC = e;
            }
            if (Between(tC, e, w)) return tC;
        }
    }
    const ON_3dVector gap = C.PointAt(e) - R.PointAt(s0);
    if (gap.IsTiny(kParameterTolerance)) return e;
    ON_3dVector tangent = R.TangentAt(s0);
    const double g = gap.Length();
    if (tangent.Length() > 0.0 && std::fabs(gap * tangent) <= kOneDegreeSine * g * tangent.Length()) return e;
    return w;
}

}  // namespace

bool TrimToCurveOverlap(const ON_Curve& C, const ON_Curve& R, ON_Interval& I, bool fromStart, int count, double step,
                        double tol, bool stopOnGrowingDistance) {
    const double t0 = I[0], t1 = I[1];
    double e = fromStart ? t0 : t1;
    const ON_3dPoint start_point = C.PointAt(e);
    double s0 = 0.0;
    if (!start_point.IsValid() || !R.GetClosestPoint(start_point, &s0)) return false;
    double l = start_point.DistanceTo(R.PointAt(s0));
    bool stopped = false;
    double u = e;
    for (int i = 1; i < count; ++i) {
        const double w = fromStart ? t0 + i * step : t1 - i * step;
        if (fromStart ? Passes(w, t1, step) : Passes(t0, w, step)) break;
        const ON_3dPoint p = C.PointAt(w);
        double s = 0.0;
        if (!p.IsValid() || !R.GetClosestPoint(p, &s)) return false;
        if (std::fabs(s - s0) > tol) {
            u = OverlapStart(C, R, e, w, s0, s, tol);
            stopped = true;
            break;
        }
        if (stopOnGrowingDistance) {
            const double v = p.DistanceTo(R.PointAt(s));
            if (v > l) {
                u = e;
                stopped = true;
                break;
            }
            l = v;
        }
        s0 = s;
        e = w;
    }
    if (!stopped) {
        CollapseToMidpoint(I);
        return true;
    }
    // A corner of C next to u is where the overlap really starts.
    std::unique_ptr<ON_NurbsCurve> nurbs(C.NurbsCurve());
    if (nurbs) {
        const double lo = std::fmax(std::fmin(t0, t1), u - std::fabs(step));
        const double hi = std::fmin(std::fmax(t0, t1), u + std::fabs(step));
        double corner = 0.0;
        if (lo < hi && NextG1Corner(*nurbs, lo, hi, &corner)) u = corner;
    }
    I[fromStart ? 0 : 1] = u;
    return true;
}

bool FindOverlapPiece(const ON_Curve& C, const ON_Curve& R, double step, const ON_Interval& scan, ON_Interval& P,
                      double& average, double tol) {
    if (!ON_IsValid(step) || step == 0.0 || !ON_IsValid(scan[0]) || !ON_IsValid(scan[1])) return false;
    const double t0 = scan[0];
    double stop = scan[1];
    double corner = 0.0;
    if (C.Degree() >= 2 && C.IsPolyline() == 0 && NextG1Corner(C, scan[0], scan[1], &corner)) stop = corner;

    ON_3dPoint p = C.PointAt(t0);
    double s = 0.0;
    if (!p.IsValid() || !R.GetClosestPoint(p, &s)) return false;
    double sum = p.DistanceTo(R.PointAt(s));
    int f = 1;
    P = scan;

    const ON_Interval rd = R.Domain();
    const double r_length = std::fabs(rd.Length());
    const bool r_closed = R.IsClosed();
    const bool r_corners = R.Degree() >= 2 && R.IsPolyline() == 0;
    int direction = 0;
    double r_corner = ON_UNSET_VALUE;
    double previous = t0;
    for (int k = 1;; ++k) {
        double t = t0 + k * step;
        bool last = false;
        if ((t - stop) * step >= 0.0) {
            t = stop;
            last = true;
        }
        p = C.PointAt(t);
        double s_next = 0.0;
        if (!p.IsValid() || !R.GetClosestPoint(p, &s_next)) return false;
        sum += p.DistanceTo(R.PointAt(s_next));
        ++f;
        double B = s_next - s;
        if (r_closed && std::fabs(B) > 0.5 * r_length) B -= B > 0.0 ? r_length : -r_length;
        bool stop_on_foot = false;
        if (std::fabs(B) > tol) {
            const int moving = B < 0.0 ? -1 : 1;
            if (direction == 0) {
                direction = moving;
                if (r_corners) {
                    const double end = moving > 0 ? rd[1] : rd[0];
                    double from = s, c = 0.0;
                    // A corner at the foot itself is the one the foot leaves: look past it.
                    while (NextG1Corner(R, from, end, &c)) {
                        r_corner = c;
                        if (std::fabs(c - s) > r_length * kCornerNearFoot) break;
                        r_corner = ON_UNSET_VALUE;
                        from = c;
                    }
                }
            } else if (moving != direction) {
                stop_on_foot = true;
            } else if (r_corner != ON_UNSET_VALUE && (moving > 0 ? s_next > r_corner : s_next < r_corner)) {
                stop_on_foot = true;
            }
        }
        if (stop_on_foot) {
            P.Set(t0, previous);
            break;
        }
        s = s_next;
        previous = t;
        if (last) {
            P.Set(t0, stop);
            break;
        }
    }
    average = sum / f;
    return true;
}

bool GetCommonParameterInterval(const ON_Curve* C, const ON_Curve* R, ON_Interval& I, bool refine, double tol) {
    if (!C || !R) return false;
    int count = 0;
    double step = 0.0;
    if (!SamplingStep(*C, tol, I, count, step)) return false;
    if (!TrimToCurveOverlap(*C, *R, I, true, count, step, tol, true) || !IsProper(I)) return false;
    const bool trimmed = TrimToCurveOverlap(*C, *R, I, false, count, step, tol, true);
    if (!trimmed || !refine) return trimmed;

    ON_Interval scan = I;
    double best = ON_UNSET_VALUE;
    auto longer_than_step = [&](const ON_Interval& J) { return J[0] < J[1] ? J[0] + step < J[1] : J[0] + step > J[1]; };
    while (IsProper(scan) && longer_than_step(scan)) {
        ON_Interval piece;
        double mean = 0.0;
        if (!FindOverlapPiece(*C, *R, step, scan, piece, mean, tol)) return false;
        if (mean < best && IsProper(piece)) {
            I = piece;
            best = mean;
        }
        const double before = scan[0];
        scan[0] = piece[1];
        if (!TrimToCurveOverlap(*C, *R, scan, true, count, step, tol, false)) return false;
        // A piece that ends where it began, and a gap skipped back to it, would scan the same place
        // for ever: go on one step further.
        if (IsProper(scan) && !((scan[0] - before) * step > 0.0)) scan[0] = before + step;
    }
    return TrimToCurveOverlap(*C, *R, I, false, count, step, tol, false);
}

bool IsPerpendicularFoot(const ON_3dPoint& p, const ON_Surface& S, double u, double v, double tol) {
    ON_3dPoint foot;
    ON_3dVector normal;
    if (!S.EvNormal(u, v, foot, normal)) return false;
    const ON_3dVector gap = p - foot;
    if (gap.IsTiny(tol)) return true;
    const double g = gap.Length(), n = normal.Length();
    return n > 0.0 && std::fabs(gap * normal) >= kOneDegreeCosine * g * n;
}

bool TrimToSurfaceOverlap(const ON_Curve& C, const ON_Surface& S, ON_Interval& I, bool fromStart, int count,
                          double step, double tol) {
    const double t0 = I[0], t1 = I[1];
    double d = fromStart ? t0 : t1;
    ON_3dPoint p = C.PointAt(d);
    double u = 0.0, v = 0.0;
    if (!p.IsValid() || !S.GetClosestPoint(p, &u, &v)) return false;
    if (IsPerpendicularFoot(p, S, u, v, tol)) return true;
    for (int i = 1; i < count; ++i) {
        const double w = fromStart ? t0 + i * step : t1 - i * step;
        if (fromStart ? Passes(w, t1, step) : Passes(t0, w, step)) break;
        const ON_3dPoint q = C.PointAt(w);
        double u2 = 0.0, v2 = 0.0;
        if (!q.IsValid() || !S.GetClosestPoint(q, &u2, &v2)) return false;
        if (IsPerpendicularFoot(q, S, u2, v2, tol)) {
            // Between the last sample off the normal and this one, weighted by their offsets across
            // the normal at the earlier foot.
            ON_3dPoint F;
            ON_3dVector N;
            double end = 0.5 * (d + w);
            if (S.EvNormal(u, v, F, N)) {
                const double a = ON_CrossProduct(p - F, N).Length(), b = ON_CrossProduct(q - F, N).Length();
                if (a + b > kCrossingWeightFloor) end = (a * w + b * d) / (a + b);
            }
            I[fromStart ? 0 : 1] = end;
            return true;
        }
        d = w;
        p = q;
        u = u2;
        v = v2;
    }
    CollapseToMidpoint(I);
    return true;
}

bool IsInteriorTopologyVertex(const ON_MeshTopology& topology, int topvi) {
    if (topvi < 0 || topvi >= topology.TopVertexCount()) return false;
    const ON_MeshTopologyVertex& vertex = topology.m_topv[topvi];
    for (int k = 0; k < vertex.m_tope_count; ++k) {
        const int e = vertex.m_topei[k];
        if (e < 0 || e >= topology.TopEdgeCount() || topology.m_tope[e].m_topf_count <= 1) return false;
    }
    return true;
}

bool IsInteriorMeshPoint(const ON_MESH_POINT& point) {
    const ON_Mesh* mesh = point.m_mesh;
    if (!mesh || point.m_face_index < 0 || point.m_face_index >= mesh->FaceCount()) return false;
    const ON_MeshFace& face = mesh->m_F[point.m_face_index];
    const int corners = face.IsTriangle() ? 3 : 4;
    int used[4] = {-1, -1, -1, -1};
    int n = 0;
    // The closest-point search writes exact zeros for the corners a side or vertex point leaves out.
    for (int k = 0; k < corners; ++k)
        if (point.m_t[k] != 0.0) used[n++] = k;
    if (n > 2) return true;
    const ON_MeshTopology& topology = mesh->Topology();
    auto top_vertex = [&](int corner) {
        const int vi = face.vi[corner];
        return vi >= 0 && vi < topology.m_topv_map.Count() ? topology.m_topv_map[vi] : -1;
    };
    if (n == 1) return IsInteriorTopologyVertex(topology, top_vertex(used[0]));
    if (n == 2) {
        const bool neighbours = used[1] == used[0] + 1 || (used[0] == 0 && used[1] == corners - 1);
        if (!neighbours) return true;  // across a quad's diagonal
        const int e = topology.TopEdge(top_vertex(used[0]), top_vertex(used[1]));
        return e >= 0 && topology.m_tope[e].m_topf_count > 1;
    }
    return false;
}

bool TrimToMeshOverlap(const ON_Curve& C, const ON_Mesh& M, ON_Interval& I, bool fromStart, int count, double step) {
    const double t0 = I[0], t1 = I[1];
    const bool closed = M.IsClosed();
    auto inside_at = [&](double t, bool& inside) {
        const ON_3dPoint p = C.PointAt(t);
        ON_MESH_POINT mp;
        if (!p.IsValid() || !M.GetClosestPoint(p, &mp)) return false;
        inside = closed || IsInteriorMeshPoint(mp);
        return true;
    };
    bool inside = false;
    if (!inside_at(fromStart ? t0 : t1, inside)) return false;
    if (inside) return true;
    double previous = fromStart ? t0 : t1;
    for (int i = 1; i < count; ++i) {
        const double w = fromStart ? t0 + i * step : t1 - i * step;
        if (fromStart ? Passes(w, t1, step) : Passes(t0, w, step)) break;
        if (!inside_at(w, inside)) return false;
        if (inside) {
            I[fromStart ? 0 : 1] = previous;
            return true;
        }
        previous = w;
    }
    CollapseToMidpoint(I);
    return true;
}

bool GetCommonParameterIntervalWithSurface(const ON_Curve* C, const ON_Surface* S, ON_Interval& I, double tol) {
    if (!C || !S) return false;
    int count = 0;
    double step = 0.0;
    if (!SamplingStep(*C, tol, I, count, step)) return false;
    if (!TrimToSurfaceOverlap(*C, *S, I, true, count, step, tol) || !IsProper(I)) return false;
    return TrimToSurfaceOverlap(*C, *S, I, false, count, step, tol);
}

bool GetCommonParameterIntervalWithMesh(const ON_Curve* C, const ON_Mesh* M, ON_Interval& I, double tol) {
    if (!C || !M || M->FaceCount() == 0) return false;
    int count = 0;
    double step = 0.0;
    if (!SamplingStep(*C, tol, I, count, step)) return false;
    if (!TrimToMeshOverlap(*C, *M, I, true, count, step) || !IsProper(I)) return false;
    return TrimToMeshOverlap(*C, *M, I, false, count, step);
}
