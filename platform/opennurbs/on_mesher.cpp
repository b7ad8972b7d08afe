// The mesher: a parameter grid over the spans, split until the mesh parameters hold, evaluated into
// quads; on trimmed faces each grid cell crossed by a loop is clipped by the loops and triangulated by
// GLU's tessellator (odd winding), and vertices at one parameter point are one vertex.
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_brep_faces.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_surface.h"

namespace {
// Bounds that keep every mesh finite whatever the parameters ask.
constexpr int kMaxGridCells = 1 << 20;
constexpr int kMaxSpanSplit = 1024;
constexpr int kMaxTrimSamples = 4096;
constexpr int kMaxLoopPoints = 1 << 18;
// Probes along a span and across it when measuring how it turns and how long it is.
constexpr int kProbesAlong = 8;
constexpr int kMaxProbeLines = 17;
// A boundary sample this close to the chord of its neighbours (as a fraction of the chord) is dropped.
constexpr double kStraightFraction = 0.01;
// Parameter points closer than this fraction of the domain are one vertex.
constexpr double kWeldFraction = 1e-11;
// A row of grid points closer together than this fraction of the surface's size is one point (a
// singular side).
constexpr double kCollapseFraction = 1e-12;

bool Finite(double x) { return std::isfinite(x); }

bool ParametersUsable(const ON_MeshParameters& mp) {
    const double values[] = {mp.m_tolerance, mp.m_relative_tolerance, mp.m_refine_angle, mp.m_max_edge_length,
                             mp.m_min_edge_length};
    for (double x : values)
        if (!Finite(x) || x < 0.0) return false;
    return mp.m_grid_min_count >= 0 && mp.m_grid_max_count >= 0;
}

// The span breaks of a direction, strictly increasing and finite; the domain's ends when the
// surface gives none.
bool SpanBreaks(const ON_Surface& s, int dir, std::vector<double>& breaks) {
    const ON_Interval d = s.Domain(dir);
    if (!d.IsIncreasing() || !Finite(d[0]) || !Finite(d[1])) return false;
    breaks.clear();
    const int n = s.SpanCount(dir);
    if (n >= 1 && n <= (1 << 16)) {
        std::vector<double> sv(static_cast<size_t>(n) + 1);
        if (s.GetSpanVector(dir, sv.data())) {
            for (double x : sv) {
                if (!Finite(x)) return false;
                const double c = std::clamp(x, d[0], d[1]);
                if (breaks.empty() || c > breaks.back()) breaks.push_back(c);
            }
        }
    }
    if (breaks.empty() || breaks.front() != d[0]) breaks.insert(breaks.begin(), d[0]);
    if (breaks.back() != d[1]) breaks.push_back(d[1]);
    return breaks.size() >= 2;
}

double Angle(const ON_3dVector& a, const ON_3dVector& b) {
    const double la = a.Length(), lb = b.Length();
    if (!(la > 0.0) || !(lb > 0.0)) return 0.0;
    return std::atan2(ON_CrossProduct(a, b).Length(), a * b);
}

struct SpanMeasure {
    double length = 0.0;  // the span's length along its fastest probe step
    double turn = 0.0;    // its turning (normal or tangent) at its fastest-turning probe step
};

// Probes the spans of dir along lines of constant other parameter.
bool MeasureSpans(const ON_Surface& s, int dir, const std::vector<double>& breaks, const std::vector<double>& cross,
                  std::vector<SpanMeasure>& out) {
    std::vector<double> lines;
    // The cross breaks and their midpoints, thinned to at most kMaxProbeLines.
    std::vector<double> all;
    for (size_t k = 0; k < cross.size(); ++k) {
        all.push_back(cross[k]);
        if (k + 1 < cross.size()) all.push_back(0.5 * (cross[k] + cross[k + 1]));
    }
    const size_t step = (all.size() + kMaxProbeLines - 1) / kMaxProbeLines;
    for (size_t k = 0; k < all.size(); k += std::max<size_t>(step, 1)) lines.push_back(all[k]);
    if (lines.back() != all.back()) lines.push_back(all.back());
    out.assign(breaks.size() - 1, SpanMeasure());
    double v[18];
    for (size_t i = 0; i + 1 < breaks.size(); ++i) {
        SpanMeasure& m = out[i];
        for (double c : lines) {
            // The largest step times the step count: a span evenly split meets the limits in its
            // fastest-turning and fastest-moving part too.
            double length = 0.0, normal_turn = 0.0, tangent_turn = 0.0;
            ON_3dPoint prev_p;
            ON_3dVector prev_n, prev_t;
            int hint[2] = {0, 0};
            for (int k = 0; k <= kProbesAlong; ++k) {
                const double a = breaks[i] + (breaks[i + 1] - breaks[i]) * k / kProbesAlong;
                const double u = dir == 0 ? a : c, w = dir == 0 ? c : a;
                if (!s.Evaluate(u, w, 1, 3, v, 0, hint)) return false;
                const ON_3dPoint p(v[0], v[1], v[2]);
                if (!p.IsValid()) return false;
                const ON_3dVector su(v[3], v[4], v[5]), sw(v[6], v[7], v[8]);
                const ON_3dVector n = ON_CrossProduct(su, sw);
                const ON_3dVector t = dir == 0 ? su : sw;
                if (k > 0) {
                    length = std::max(length, kProbesAlong * p.DistanceTo(prev_p));
                    normal_turn = std::max(normal_turn, kProbesAlong * Angle(prev_n, n));
                    tangent_turn = std::max(tangent_turn, kProbesAlong * Angle(prev_t, t));
                }
                prev_p = p;
                prev_n = n;
                prev_t = t;
            }
            m.length = std::max(m.length, length);
            m.turn = std::max({m.turn, normal_turn, tangent_turn});
        }
    }
    return true;
}

// Cells a span needs for the angle, the edge length and the chord tolerance.
int SpanCells(const SpanMeasure& m, const ON_MeshParameters& mp) {
    double n = 1.0;
    if (mp.m_refine && mp.m_refine_angle > 0.0) n = std::max(n, std::ceil(m.turn / mp.m_refine_angle));
    if (mp.m_max_edge_length > 0.0) n = std::max(n, std::ceil(m.length / mp.m_max_edge_length));
    if (mp.m_refine && mp.m_tolerance > 0.0 && m.turn > 0.0 && m.length > 0.0) {
        // An arc of radius length / turn: a chord of angle phi sags r (1 - cos(phi / 2)).
        const double r = m.length / m.turn;
        const double c = 1.0 - mp.m_tolerance / r;
        const double phi = c <= -1.0 ? ON_PI : 2.0 * std::acos(std::max(c, -1.0));
        if (phi > 0.0) n = std::max(n, std::ceil(m.turn / phi));
    }
    return static_cast<int>(std::min<double>(n, kMaxSpanSplit));
}

struct Grid {
    std::vector<double> u, v;  // cell boundaries
};

// The grid: each span split evenly into its count; counts grow where cells are longest until the
// minimum count holds, and shrink where they are shortest beyond the maximum count.
bool MakeGrid(const ON_Surface& s, const ON_MeshParameters& mp, Grid& grid) {
    std::vector<double> breaks[2];
    if (!SpanBreaks(s, 0, breaks[0]) || !SpanBreaks(s, 1, breaks[1])) return false;
    std::vector<SpanMeasure> measure[2];
    if (!MeasureSpans(s, 0, breaks[0], breaks[1], measure[0]) || !MeasureSpans(s, 1, breaks[1], breaks[0], measure[1]))
        return false;
    std::vector<int> count[2];
    long long total[2] = {0, 0};
    double size_scale = 0.0;
    for (int d = 0; d < 2; ++d) {
        for (const SpanMeasure& m : measure[d]) {
            count[d].push_back(SpanCells(m, mp));
            total[d] += count[d].back();
            size_scale = std::max(size_scale, m.length);
        }
    }
    // The weight of a cell: its length, or its parameter length where the surface collapses.
    auto cell_size = [&](int d, size_t i) {
        const double param = (breaks[d][i + 1] - breaks[d][i]) / (breaks[d].back() - breaks[d].front());
        return (measure[d][i].length + 1e-9 * size_scale * param + 1e-300 * param) / count[d][i];
    };
    const long long min_cells = std::min<long long>(mp.m_grid_min_count, kMaxGridCells);
    long long max_cells = kMaxGridCells;
    if (mp.m_grid_max_count > 0) max_cells = std::min<long long>(max_cells, mp.m_grid_max_count);
    for (int guard = 0; total[0] * total[1] < min_cells && guard < kMaxGridCells; ++guard) {
        int best_d = -1;
        size_t best_i = 0;
        double best = -1.0;
        for (int d = 0; d < 2; ++d)
            for (size_t i = 0; i < count[d].size(); ++i)
                if (count[d][i] < kMaxSpanSplit && cell_size(d, i) > best) {
                    best = cell_size(d, i);
                    best_d = d;
                    best_i = i;
                }
        if (best_d < 0) break;
        ++count[best_d][best_i];
        ++total[best_d];
    }
    for (int guard = 0; total[0] * total[1] > max_cells && guard < 4 * kMaxGridCells; ++guard) {
        int best_d = -1;
        size_t best_i = 0;
        double best = 0.0;
        for (int d = 0; d < 2; ++d)
            for (size_t i = 0; i < count[d].size(); ++i)
                if (count[d][i] > 1 && (best_d < 0 || cell_size(d, i) < best)) {
                    best = cell_size(d, i);
                    best_d = d;
                    best_i = i;
                }
        if (best_d < 0) break;
        --count[best_d][best_i];
        --total[best_d];
    }
    std::vector<double>* out[2] = {&grid.u, &grid.v};
    for (int d = 0; d < 2; ++d) {
        out[d]->clear();
        out[d]->push_back(breaks[d].front());
        for (size_t i = 0; i + 1 < breaks[d].size(); ++i) {
            for (int k = 1; k < count[d][i]; ++k)
                out[d]->push_back(breaks[d][i] + (breaks[d][i + 1] - breaks[d][i]) * k / count[d][i]);
            out[d]->push_back(breaks[d][i + 1]);
        }
    }
    return true;
}

// Builds the mesh: vertices by parameter point, welded within a small parameter distance.
class MeshBuilder {
public:
    MeshBuilder(const ON_Surface& s, bool reversed, ON_Mesh& mesh) : m_s(s), m_rev(reversed), m_mesh(mesh) {
        const ON_Interval du = s.Domain(0), dv = s.Domain(1);
        m_u0 = du[0];
        m_v0 = dv[0];
        m_weld = kWeldFraction * std::max(du.Length(), dv.Length());
        m_center_u = du.Mid();
        m_center_v = dv.Mid();
        m_step_u = 1e-7 * du.Length();
        m_step_v = 1e-7 * dv.Length();
    }

    bool ok() const { return m_ok; }

    // The vertex of a parameter point; -1 when the surface cannot be evaluated there.
    int Vertex(double u, double v) {
        const int64_t ku = static_cast<int64_t>(std::floor((u - m_u0) / m_weld));
        const int64_t kv = static_cast<int64_t>(std::floor((v - m_v0) / m_weld));
        for (int64_t a = ku - 1; a <= ku + 1; ++a)
            for (int64_t b = kv - 1; b <= kv + 1; ++b) {
                auto it = m_buckets.find(Key(a, b));
                if (it == m_buckets.end()) continue;
                for (int idx : it->second) {
                    const ON_2dPoint& q = m_mesh.m_S[idx];
                    if (std::fabs(q.x - u) <= m_weld && std::fabs(q.y - v) <= m_weld) return idx;
                }
            }
        ON_3dPoint p;
        ON_3dVector n;
        if (!Evaluate(u, v, p, n)) {
            m_ok = false;
            return -1;
        }
        const int idx = m_mesh.m_V.Count();
        m_mesh.m_V.Append(ON_3fPoint(p));
        m_mesh.m_N.Append(ON_3fVector(n));
        m_mesh.m_S.Append(ON_2dPoint(u, v));
        m_buckets[Key(ku, kv)].push_back(idx);
        return idx;
    }

    // A face by its corners counter-clockwise in the parameter plane; corners at one place collapse
    // (a quad to a triangle), and fewer than three distinct places make none.
    void Face(const int* corners, int count) {
        int c[4], m = 0;
        for (int k = 0; k < count; ++k) {
            if (corners[k] < 0) return;
            bool repeated = false;
            for (int j = 0; j < m; ++j) repeated = repeated || SamePlace(c[j], corners[k]);
            if (!repeated) c[m++] = corners[k];
        }
        if (m < 3) return;
        if (m_rev) std::reverse(c, c + m);
        ON_MeshFace f;
        f.vi[0] = c[0];
        f.vi[1] = c[1];
        f.vi[2] = c[2];
        f.vi[3] = m == 4 ? c[3] : c[2];
        m_mesh.m_F.Append(f);
    }

private:
    static uint64_t Key(int64_t a, int64_t b) {
        return (static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(b);
    }
    bool SamePlace(int a, int b) const { return a == b || m_mesh.m_V[a] == m_mesh.m_V[b]; }

    bool Evaluate(double u, double v, ON_3dPoint& p, ON_3dVector& n) {
        double w[9];
        if (!m_s.Evaluate(u, v, 1, 3, w, 0, m_hint)) return false;
        p = ON_3dPoint(w[0], w[1], w[2]);
        if (!p.IsValid()) return false;
        n = ON_CrossProduct(ON_3dVector(w[3], w[4], w[5]), ON_3dVector(w[6], w[7], w[8]));
        // On a singular side the normal is the limit from inside the domain.
        for (int k = 1; k <= 4 && !n.Unitize(); ++k) {
            const double su = u + (u < m_center_u ? 1.0 : -1.0) * m_step_u * k * k;
            const double sv = v + (v < m_center_v ? 1.0 : -1.0) * m_step_v * k * k;
            ON_3dVector ds, dt;
            ON_3dPoint q;
            if (m_s.Ev1Der(su, sv, q, ds, dt)) n = ON_CrossProduct(ds, dt);
        }
        if (!n.IsValid()) n = ON_3dVector::ZeroVector;
        if (m_rev) n = -n;
        return true;
    }

    const ON_Surface& m_s;
    bool m_rev;
    ON_Mesh& m_mesh;
    double m_u0 = 0.0, m_v0 = 0.0, m_weld = 0.0;
    double m_center_u = 0.0, m_center_v = 0.0, m_step_u = 0.0, m_step_v = 0.0;
    int m_hint[2] = {0, 0};
    bool m_ok = true;
    std::unordered_map<uint64_t, std::vector<int>> m_buckets;
};

// Grid points of a collapsed row or column take one location; the last row or column of a closed
// direction takes the first one's, so that the topology sees the surface closed.
void SnapGridPoints(const ON_Surface& s, const Grid& g, std::vector<int>& index, ON_Mesh& mesh) {
    const int nu = static_cast<int>(g.u.size()), nv = static_cast<int>(g.v.size());
    auto at = [&](int i, int j) -> ON_3fPoint& { return mesh.m_V[index[static_cast<size_t>(j * nu + i)]]; };
    ON_BoundingBox box;
    for (int k = 0; k < mesh.m_V.Count(); ++k) box.Union(ON_3dPoint(mesh.m_V[k]));
    const double tiny = kCollapseFraction * std::max(1.0, box.Diagonal().Length());
    for (int j = 0; j < nv; ++j) {
        bool collapsed = true;
        for (int i = 1; i < nu && collapsed; ++i)
            collapsed = ON_3dPoint(at(i, j)).DistanceTo(ON_3dPoint(at(0, j))) <= tiny;
        if (collapsed)
            for (int i = 1; i < nu; ++i) at(i, j) = at(0, j);
    }
    for (int i = 0; i < nu; ++i) {
        bool collapsed = true;
        for (int j = 1; j < nv && collapsed; ++j)
            collapsed = ON_3dPoint(at(i, j)).DistanceTo(ON_3dPoint(at(i, 0))) <= tiny;
        if (collapsed)
            for (int j = 1; j < nv; ++j) at(i, j) = at(i, 0);
    }
    if (s.IsClosed(0))
        for (int j = 0; j < nv; ++j) at(nu - 1, j) = at(0, j);
    if (s.IsClosed(1))
        for (int i = 0; i < nu; ++i) at(i, nv - 1) = at(i, 0);
}

bool FinishMesh(ON_Mesh& mesh) {
    if (mesh.m_F.Count() == 0) return false;
    for (int i = 0; i < mesh.m_V.Count(); ++i) {
        const ON_3fPoint& p = mesh.m_V[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
    mesh.ComputeFaceNormals();
    return mesh.IsValid();
}

bool MeshUntrimmed(const ON_Surface& s, const Grid& g, bool reversed, ON_Mesh& mesh) {
    MeshBuilder b(s, reversed, mesh);
    const int nu = static_cast<int>(g.u.size()), nv = static_cast<int>(g.v.size());
    std::vector<int> index(static_cast<size_t>(nu) * nv);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            index[static_cast<size_t>(j * nu + i)] = b.Vertex(g.u[static_cast<size_t>(i)], g.v[static_cast<size_t>(j)]);
            if (!b.ok()) return false;
        }
    SnapGridPoints(s, g, index, mesh);
    mesh.m_F.Reserve((nu - 1) * (nv - 1));
    for (int j = 0; j + 1 < nv; ++j)
        for (int i = 0; i + 1 < nu; ++i) {
            const int c[4] = {index[static_cast<size_t>(j * nu + i)], index[static_cast<size_t>(j * nu + i + 1)],
                              index[static_cast<size_t>((j + 1) * nu + i + 1)],
                              index[static_cast<size_t>((j + 1) * nu + i)]};
            b.Face(c, 4);
        }
    return FinishMesh(mesh);
}

struct P2 {
    double x, y;
};

// A loop as a closed polygon in the parameter plane (the last point is not repeated).
using Polygon = std::vector<P2>;

// Samples of each trim: its spans, split further for its turning, its length on the surface, the
// grid's cell size, and the edge length; the loop must close within the gap.
bool LoopPolygon(const ON_BrepLoop& loop, const ON_Surface& s, const Grid& g, const ON_MeshParameters& mp, double gap,
                 Polygon& poly) {
    poly.clear();
    const double cell_u = (g.u.back() - g.u.front()) / static_cast<double>(g.u.size() - 1);
    const double cell_v = (g.v.back() - g.v.front()) / static_cast<double>(g.v.size() - 1);
    P2 first{0.0, 0.0}, last{0.0, 0.0};
    for (int k = 0; k < loop.TrimCount(); ++k) {
        const ON_BrepTrim* trim = loop.Trim(k);
        if (!trim) return false;
        const ON_Interval d = trim->Domain();
        if (!d.IsIncreasing()) return false;
        const int spans = std::clamp(trim->SpanCount(), 1, kMaxTrimSamples);
        std::vector<double> sv(static_cast<size_t>(spans) + 1);
        if (!trim->GetSpanVector(sv.data())) {
            for (int i = 0; i <= spans; ++i) sv[static_cast<size_t>(i)] = d.ParameterAt(static_cast<double>(i) / spans);
        }
        // Probe each span to decide its count.
        std::vector<double> ts;
        for (int i = 0; i < spans; ++i) {
            const double a = std::clamp(sv[static_cast<size_t>(i)], d[0], d[1]);
            const double b = std::clamp(sv[static_cast<size_t>(i) + 1], d[0], d[1]);
            if (!(b > a)) continue;
            double turn = 0.0, length = 0.0, cells = 0.0;
            ON_3dPoint prev2, prev3;
            ON_3dVector prev_tan;
            for (int j = 0; j <= kProbesAlong; ++j) {
                const double t = a + (b - a) * j / kProbesAlong;
                ON_3dPoint q;
                ON_3dVector tan;
                if (!trim->Ev1Der(t, q, tan)) return false;
                if (!q.IsValid()) return false;
                const ON_3dPoint p3 = s.PointAt(q.x, q.y);
                if (!p3.IsValid()) return false;
                if (j > 0) {
                    // As for the grid: the fastest step stands for the span.
                    turn = std::max(turn, kProbesAlong * Angle(prev_tan, tan));
                    length = std::max(length, kProbesAlong * p3.DistanceTo(prev3));
                    cells = std::max(
                        cells, kProbesAlong * (std::fabs(q.x - prev2.x) / cell_u + std::fabs(q.y - prev2.y) / cell_v));
                }
                prev2 = q;
                prev3 = p3;
                prev_tan = tan;
            }
            double n = std::max(1.0, std::ceil(cells));
            if (trim->Degree() > 1 || !trim->IsLinear()) {
                if (mp.m_refine_angle > 0.0) n = std::max(n, std::ceil(turn / mp.m_refine_angle));
                n = std::max(n, 2.0);
            }
            if (mp.m_max_edge_length > 0.0) n = std::max(n, std::ceil(length / mp.m_max_edge_length));
            n = std::min<double>(n, kMaxTrimSamples);
            for (int j = 0; j < static_cast<int>(n); ++j) ts.push_back(a + (b - a) * j / n);
        }
        ts.push_back(d[1]);
        if (poly.size() + ts.size() > static_cast<size_t>(kMaxLoopPoints)) return false;
        for (size_t j = 0; j < ts.size(); ++j) {
            const ON_3dPoint q = trim->PointAt(ts[j]);
            if (!q.IsValid()) return false;
            const P2 p{q.x, q.y};
            if (j == 0) {
                if (k == 0)
                    first = p;
                else if (std::hypot(p.x - last.x, p.y - last.y) > gap)
                    return false;
                else
                    continue;  // the previous trim's end stands for it
            }
            if (j + 1 == ts.size()) {
                last = p;
                if (k + 1 == loop.TrimCount()) break;  // the first point stands for the loop's end
            }
            poly.push_back(p);
        }
    }
    if (loop.TrimCount() == 0 || std::hypot(first.x - last.x, first.y - last.y) > gap) return false;
    // Repeated points go.
    Polygon clean;
    for (const P2& p : poly)
        if (clean.empty() || p.x != clean.back().x || p.y != clean.back().y) clean.push_back(p);
    while (clean.size() > 1 && clean.front().x == clean.back().x && clean.front().y == clean.back().y) clean.pop_back();
    // A sample that lies within kStraightFraction of its neighbours' chord goes (while that chord
    // stays within a cell): three nearly collinear boundary points would give the tessellator slivers
    // whose normals follow the surface's bending rather than the face.
    Polygon thin;
    const size_t n = clean.size();
    for (size_t k = 0; k < n; ++k) {
        const P2& a = thin.empty() ? clean[n - 1] : thin.back();
        const P2& p = clean[k];
        const P2& b = clean[(k + 1) % n];
        const double cx = b.x - a.x, cy = b.y - a.y;
        const double chord = std::hypot(cx, cy);
        const double off = std::fabs(cx * (p.y - a.y) - cy * (p.x - a.x));
        const bool within_cell = std::fabs(cx) <= cell_u && std::fabs(cy) <= cell_v;
        const bool between = (p.x - a.x) * cx + (p.y - a.y) * cy > 0.0 && (b.x - p.x) * cx + (b.y - p.y) * cy > 0.0;
        if (k > 0 && chord > 0.0 && within_cell && between && off <= kStraightFraction * chord * chord) continue;
        thin.push_back(p);
    }
    poly.swap(thin);
    return poly.size() >= 3;
}

// A polygon vertex while clipping: seg is the loop edge the side from it lies on, -1 along the cell.
struct ClipPoint {
    P2 p;
    int seg;
};

// The point of a loop edge at x = c (axis 0) or y = c (axis 1), from the edge's ends taken in one
// order, so that two cells that share the line get the same point.
P2 EdgeAt(const Polygon& poly, int seg, int axis, double c) {
    P2 a = poly[static_cast<size_t>(seg)];
    P2 b = poly[(static_cast<size_t>(seg) + 1) % poly.size()];
    if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
    if (axis == 0) {
        const double t = (c - a.x) / (b.x - a.x);
        return {c, a.y + (b.y - a.y) * t};
    }
    const double t = (c - a.y) / (b.y - a.y);
    return {a.x + (b.x - a.x) * t, c};
}

// Sutherland-Hodgman against the four sides of the cell [x0, x1] x [y0, y1].
void ClipToCell(const Polygon& poly, double x0, double x1, double y0, double y1, std::vector<P2>& out) {
    std::vector<ClipPoint> cur, next;
    cur.reserve(poly.size());
    for (size_t k = 0; k < poly.size(); ++k) cur.push_back({poly[k], static_cast<int>(k)});
    struct Side {
        int axis;
        double c;
        bool keep_above;
    };
    const Side sides[4] = {{0, x0, true}, {0, x1, false}, {1, y0, true}, {1, y1, false}};
    for (const Side& side : sides) {
        next.clear();
        const size_t n = cur.size();
        if (n == 0) break;
        auto inside = [&](const P2& p) {
            const double x = side.axis == 0 ? p.x : p.y;
            return side.keep_above ? x >= side.c : x <= side.c;
        };
        for (size_t k = 0; k < n; ++k) {
            const ClipPoint& a = cur[k];
            const ClipPoint& b = cur[(k + 1) % n];
            const bool ia = inside(a.p), ib = inside(b.p);
            auto crossing = [&]() -> P2 {
                if (a.seg >= 0) return EdgeAt(poly, a.seg, side.axis, side.c);
                // Along a side of the cell: the crossing is a corner.
                return side.axis == 0 ? P2{side.c, a.p.y} : P2{a.p.x, side.c};
            };
            if (ia && ib) {
                next.push_back(b);
            } else if (ia && !ib) {
                next.push_back({crossing(), -1});
            } else if (!ia && ib) {
                next.push_back({crossing(), a.seg});
                next.push_back(b);
            }
        }
        cur.swap(next);
    }
    out.clear();
    for (const ClipPoint& c : cur)
        if (out.empty() || c.p.x != out.back().x || c.p.y != out.back().y) out.push_back(c.p);
    while (out.size() > 1 && out.front().x == out.back().x && out.front().y == out.back().y) out.pop_back();
}

// GLU's tessellator for one cell at a time; the edge-flag callback makes it give triangles only.
struct TessVertex {
    double xyz[3];
};

struct TessState {
    std::deque<TessVertex> vertices;  // stable addresses for GLU
    std::vector<const TessVertex*> triangle_corners;
    bool failed = false;
};

extern "C" {
static void TessBegin(GLenum, void*) {}
static void TessEdgeFlag(GLboolean, void*) {}
static void TessVertexCb(void* vertex, void* data) {
    static_cast<TessState*>(data)->triangle_corners.push_back(static_cast<const TessVertex*>(vertex));
}
static void TessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    TessState* state = static_cast<TessState*>(data);
    state->vertices.push_back({{coords[0], coords[1], 0.0}});
    *out = &state->vertices.back();
}
static void TessError(GLenum, void* data) { static_cast<TessState*>(data)->failed = true; }
}

class CellTessellator {
public:
    CellTessellator() : m_tess(gluNewTess()) {
        if (!m_tess) return;
        gluTessProperty(m_tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
        gluTessNormal(m_tess, 0.0, 0.0, 1.0);
        gluTessCallback(m_tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&TessBegin));
        gluTessCallback(m_tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&TessEdgeFlag));
        gluTessCallback(m_tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&TessVertexCb));
        gluTessCallback(m_tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&TessCombine));
        gluTessCallback(m_tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&TessError));
    }
    ~CellTessellator() {
        if (m_tess) gluDeleteTess(m_tess);
    }
    CellTessellator(const CellTessellator&) = delete;
    CellTessellator& operator=(const CellTessellator&) = delete;
    bool ok() const { return m_tess != nullptr; }

    // Triangles (as parameter points, three a triangle) of the odd-winding region of the contours.
    bool Run(const std::vector<std::vector<P2>>& contours, std::vector<P2>& triangles) {
        TessState state;
        for (const std::vector<P2>& c : contours)
            for (const P2& p : c) state.vertices.push_back({{p.x, p.y, 0.0}});
        gluTessBeginPolygon(m_tess, &state);
        size_t next = 0;
        for (const std::vector<P2>& c : contours) {
            gluTessBeginContour(m_tess);
            for (size_t k = 0; k < c.size(); ++k, ++next)
                gluTessVertex(m_tess, state.vertices[next].xyz, &state.vertices[next]);
            gluTessEndContour(m_tess);
        }
        gluTessEndPolygon(m_tess);
        if (state.failed || state.triangle_corners.size() % 3 != 0) return false;
        triangles.clear();
        for (const TessVertex* v : state.triangle_corners) triangles.push_back({v->xyz[0], v->xyz[1]});
        return true;
    }

private:
    GLUtesselator* m_tess;
};

// Which cells the loops' edges reach, and the crossings of each row's middle line.
struct LoopIndex {
    std::vector<std::pair<int, int>> cell_loop;                      // (cell, loop), sorted, unique
    std::vector<std::vector<std::pair<double, int>>> row_crossings;  // (u, loop), sorted by u
};

int CellOf(const std::vector<double>& lines, double x) {
    const auto it = std::upper_bound(lines.begin(), lines.end(), x);
    int i = static_cast<int>(it - lines.begin()) - 1;
    return std::clamp(i, 0, static_cast<int>(lines.size()) - 2);
}

void IndexLoops(const std::vector<Polygon>& loops, const Grid& g, LoopIndex& index) {
    const int nu = static_cast<int>(g.u.size()) - 1, nv = static_cast<int>(g.v.size()) - 1;
    index.row_crossings.assign(static_cast<size_t>(nv), {});
    for (size_t l = 0; l < loops.size(); ++l) {
        const Polygon& poly = loops[l];
        for (size_t k = 0; k < poly.size(); ++k) {
            const P2& a = poly[k];
            const P2& b = poly[(k + 1) % poly.size()];
            // Every cell the edge's box touches, sides included.
            const int i0 = CellOf(g.u, std::min(a.x, b.x)), i1 = CellOf(g.u, std::max(a.x, b.x));
            const int j0 = CellOf(g.v, std::min(a.y, b.y)), j1 = CellOf(g.v, std::max(a.y, b.y));
            for (int j = std::max(j0 - 1, 0); j <= std::min(j1 + 1, nv - 1); ++j)
                for (int i = std::max(i0 - 1, 0); i <= std::min(i1 + 1, nu - 1); ++i) {
                    const double cx0 = g.u[static_cast<size_t>(i)], cx1 = g.u[static_cast<size_t>(i) + 1];
                    const double cy0 = g.v[static_cast<size_t>(j)], cy1 = g.v[static_cast<size_t>(j) + 1];
                    if (std::max(a.x, b.x) < cx0 || std::min(a.x, b.x) > cx1 || std::max(a.y, b.y) < cy0 ||
                        std::min(a.y, b.y) > cy1)
                        continue;
                    index.cell_loop.emplace_back(j * nu + i, static_cast<int>(l));
                }
            for (int j = j0; j <= j1; ++j) {
                const double ym = 0.5 * (g.v[static_cast<size_t>(j)] + g.v[static_cast<size_t>(j) + 1]);
                if ((a.y <= ym) != (b.y <= ym)) {
                    const double x = a.x + (b.x - a.x) * (ym - a.y) / (b.y - a.y);
                    index.row_crossings[static_cast<size_t>(j)].emplace_back(x, static_cast<int>(l));
                }
            }
        }
    }
    std::sort(index.cell_loop.begin(), index.cell_loop.end());
    index.cell_loop.erase(std::unique(index.cell_loop.begin(), index.cell_loop.end()), index.cell_loop.end());
    for (auto& row : index.row_crossings) std::sort(row.begin(), row.end());
}

bool MeshTrimmed(const ON_BrepFace& face, const ON_Surface& s, const Grid& g, const ON_MeshParameters& mp,
                 ON_Mesh& mesh) {
    const ON_Interval du = s.Domain(0), dv = s.Domain(1);
    double gap = 1e-6 * std::max(du.Length(), dv.Length());
    std::vector<Polygon> loops;
    for (int l = 0; l < face.LoopCount(); ++l) {
        const ON_BrepLoop* loop = face.Loop(l);
        if (!loop) return false;
        double loop_gap = gap;
        for (int k = 0; k < loop->TrimCount(); ++k) {
            const ON_BrepTrim* t = loop->Trim(k);
            if (t && Finite(t->m_tolerance[0]) && Finite(t->m_tolerance[1]) && t->m_tolerance[0] != ON_UNSET_VALUE)
                loop_gap = std::max({loop_gap, 2.0 * t->m_tolerance[0], 2.0 * t->m_tolerance[1]});
        }
        loops.emplace_back();
        if (!LoopPolygon(*loop, s, g, mp, loop_gap, loops.back())) return false;
    }
    if (loops.empty()) return false;
    LoopIndex index;
    IndexLoops(loops, g, index);
    const int nu = static_cast<int>(g.u.size()) - 1, nv = static_cast<int>(g.v.size()) - 1;
    MeshBuilder b(s, face.m_bRev, mesh);
    CellTessellator tess;
    if (!tess.ok()) return false;
    std::vector<std::vector<P2>> contours;
    std::vector<P2> clipped, triangles;
    std::vector<int> touching;
    size_t next_touch = 0;
    for (int j = 0; j < nv; ++j) {
        const auto& row = index.row_crossings[static_cast<size_t>(j)];
        for (int i = 0; i < nu; ++i) {
            const int cell = j * nu + i;
            const double x0 = g.u[static_cast<size_t>(i)], x1 = g.u[static_cast<size_t>(i) + 1];
            const double y0 = g.v[static_cast<size_t>(j)], y1 = g.v[static_cast<size_t>(j) + 1];
            const double xm = 0.5 * (x0 + x1);
            touching.clear();
            while (next_touch < index.cell_loop.size() && index.cell_loop[next_touch].first == cell)
                touching.push_back(index.cell_loop[next_touch++].second);
            // The parity of the middle point for the loops that do not reach the cell.
            int parity = 0;
            for (auto it = row.begin(); it != row.end() && it->first < xm; ++it)
                if (std::find(touching.begin(), touching.end(), it->second) == touching.end()) parity ^= 1;
            if (touching.empty()) {
                if (!parity) continue;
                const int c[4] = {b.Vertex(x0, y0), b.Vertex(x1, y0), b.Vertex(x1, y1), b.Vertex(x0, y1)};
                if (!b.ok()) return false;
                b.Face(c, 4);
                continue;
            }
            contours.clear();
            if (parity) contours.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
            for (int l : touching) {
                ClipToCell(loops[static_cast<size_t>(l)], x0, x1, y0, y1, clipped);
                if (clipped.size() >= 3) contours.push_back(clipped);
            }
            if (contours.empty()) continue;
            if (!tess.Run(contours, triangles)) return false;
            for (size_t k = 0; k + 2 < triangles.size(); k += 3) {
                const P2& p0 = triangles[k];
                const P2& p1 = triangles[k + 1];
                const P2& p2 = triangles[k + 2];
                const double area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
                if (area == 0.0) continue;
                int c[3] = {b.Vertex(p0.x, p0.y), b.Vertex(p1.x, p1.y), b.Vertex(p2.x, p2.y)};
                if (!b.ok()) return false;
                if (area < 0.0) std::swap(c[1], c[2]);
                b.Face(c, 3);
            }
        }
    }
    return FinishMesh(mesh);
}

ON_Mesh* MeshSurface(const ON_Surface& s, const ON_BrepFace* face, const ON_MeshParameters& mp, ON_Mesh* mesh) {
    if (!ParametersUsable(mp)) return nullptr;
    Grid grid;
    if (!MakeGrid(s, mp, grid)) return nullptr;
    std::unique_ptr<ON_Mesh> made;
    ON_Mesh* out = mesh;
    if (!out) {
        made = std::make_unique<ON_Mesh>();
        out = made.get();
    }
    ON_Mesh fresh;
    const bool reversed = face && face->m_bRev;
    const bool ok = face && !on_brep::IsUntrimmedFace(*face) ? MeshTrimmed(*face, s, grid, mp, fresh)
                                                             : MeshUntrimmed(s, grid, reversed, fresh);
    if (!ok) return nullptr;
    *out = std::move(fresh);
    (void)made.release();
    return out;
}
}  // namespace

const ON_MeshParameters ON_MeshParameters::QualityRenderMesh = [] {
    ON_MeshParameters mp;
    mp.m_refine_angle = 10.0 * ON_PI / 180.0;
    mp.m_grid_min_count = 256;
    return mp;
}();

const ON_MeshParameters ON_MeshParameters::DefaultAnalysisMeshParameters = [] {
    ON_MeshParameters mp;
    mp.m_refine_angle = 15.0 * ON_PI / 180.0;
    mp.m_grid_min_count = 1024;
    return mp;
}();

ON_Mesh* ON_Surface::CreateMesh(const ON_MeshParameters& parameters, ON_Mesh* mesh) const {
    if (!IsValid()) return nullptr;
    return MeshSurface(*this, nullptr, parameters, mesh);
}

ON_Mesh* ON_BrepFace::CreateMesh(const ON_MeshParameters& parameters, ON_Mesh* mesh) const {
    const ON_Surface* surface = SurfaceOf();
    if (!surface || !surface->IsValid()) return nullptr;
    return MeshSurface(*this, this, parameters, mesh);
}

int ON_Brep::CreateMesh(const ON_MeshParameters& parameters, ON_SimpleArray<ON_Mesh*>& meshes) const {
    int made = 0;
    for (int f = 0; f < m_F.Count(); ++f) {
        ON_Mesh* mesh = m_F[f].CreateMesh(parameters);
        if (!mesh) continue;
        meshes.Append(mesh);
        ++made;
    }
    return made;
}
