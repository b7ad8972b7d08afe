// Closest points on surfaces and extended surfaces; KAM_SurfaceSampleCache.
#include "kernel/queries/surface_closest_point.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/queries/stored_key.h"
#include "kernel/queries/surface_refinement_util.h"

namespace {

constexpr int kGridSamples = 30;
// A cell's seed this near the answer, as a fraction of the cell, is taken to lie in its basin.
constexpr double kSameBasin = 0.25;
// The safety factor on the estimated bending of a cell.
constexpr double kSlackFactor = 1.0;
// How far beyond a side the extension reaches, relative to the seed's distance from it.
constexpr double kExtensionReach = 1.2;

const KAM_Point3d kUnsetPoint{KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};

void WriteUnset(KAM_Point3d& q, KAM_Point2d* uv, double* distance, int flags[2]) {
    q = kUnsetPoint;
    if (uv) *uv = KAM_Point2d{KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    if (distance) *distance = KAM_UNSET_VALUE;
    if (flags) flags[0] = flags[1] = KAM_NOT_DOMAIN_END;
}

const KAM_NurbsSurface* AsNurbs(const KAM_Surface& s) { return KAM_KindCast<KAM_NurbsSurface>(&s); }

bool FinitePoint(const KAM_Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

struct Frame {
    KAM_Point3d s, su, sv, suu, suv, svv;
};

bool Evaluate(const KAM_Surface& surface, double u, double v, const KAM_Interval box[2], Frame& f) {
    return surface.Ev2Der(u, v, f.s, f.su, f.sv, f.suu, f.suv, f.svv, WindowSide(box[0], u), WindowSide(box[1], v));
}

// Half the squared distance to p at an iterate, its gradient, its Hessian and the first
// fundamental form's diagonal, which scales the damping.
struct Model {
    double f, gu, gv, huu, huv, hvv, muu, mvv;
};

Model ModelAt(const KAM_Point3d& p, const Frame& at) {
    const KAM_Point3d r = at.s - p;
    Model m;
    m.f = 0.5 * r.SquaredLength();
    m.gu = DotProduct3d(r, at.su);
    m.gv = DotProduct3d(r, at.sv);
    m.muu = DotProduct3d(at.su, at.su);
    m.mvv = DotProduct3d(at.sv, at.sv);
    m.huu = m.muu + DotProduct3d(r, at.suu);
    m.huv = DotProduct3d(at.su, at.sv) + DotProduct3d(r, at.suv);
    m.hvv = m.mvv + DotProduct3d(r, at.svv);
    return m;
}

constexpr int kMinimiseSteps = 60;
constexpr int kDampingTries = 40;
// A step that moves the point by less than this fraction of the box's extent ends the iteration.
constexpr double kMotionFraction = 1e-11;

// Minimises the distance to p over the box from (u, v): Newton steps on the directions not held at
// a box end, damped Levenberg-Marquardt fashion until the damped Hessian is positive definite and the
// projected step lowers the distance. Every accepted step lowers it, so (u, v) and `frame` always
// hold the best point seen. A direction is held while it sits on a box end and the distance falls
// outward there; a box of zero length holds its direction throughout. A step moves the point about
// radius at most; the radius doubles after each step that uses most of it.
// A known minimum: a minimisation that comes within (du, dv) of (u, v) while still farther than
// it has joined its basin, and stops.
struct Known {
    double u, v, du, dv, f;
};

bool Minimise(const KAM_Point3d& p, const KAM_Surface& surface, const KAM_Interval box[2], double& u, double& v,
              Frame& frame, double radius = HUGE_VAL, const Known* known = nullptr) {
    if (!(radius > 0.0)) radius = HUGE_VAL;
    if (!Evaluate(surface, u, v, box, frame)) return false;
    Model m = ModelAt(p, frame);
    const double lu = std::fabs(box[0].Length()), lv = std::fabs(box[1].Length());
    const double extent = std::sqrt(m.muu) * lu + std::sqrt(m.mvv) * lv;
    double lambda = 0.0;
    for (int step = 0; step < kMinimiseSteps; ++step) {
        const bool holdU = lu <= 0.0 || (u <= box[0].Min() && m.gu > 0.0) || (u >= box[0].Max() && m.gu < 0.0);
        const bool holdV = lv <= 0.0 || (v <= box[1].Min() && m.gv > 0.0) || (v >= box[1].Max() && m.gv < 0.0);
        if (holdU && holdV) return true;
        const double least = 1e-14 * (m.muu + m.mvv) + 1e-300;
        const double du0 = std::max(m.muu, least), dv0 = std::max(m.mvv, least);
        bool accepted = false;
        double motion = 0.0;
        for (int attempt = 0; attempt < kDampingTries && !accepted; ++attempt) {
            const double a = m.huu + lambda * du0, b = m.huv, c = m.hvv + lambda * dv0;
            double du = 0.0, dv = 0.0;
            bool definite;
            if (holdU) {
                definite = c > 0.0;
                if (definite) dv = -m.gv / c;
            } else if (holdV) {
                definite = a > 0.0;
                if (definite) du = -m.gu / a;
            } else {
                const double det = a * c - b * b;
                definite = a > 0.0 && det > 0.0;
                if (definite) du = (b * m.gv - c * m.gu) / det, dv = (b * m.gu - a * m.gv) / det;
            }
            // The model's decrease for the step is within rounding of the distance: a minimum.
            if (definite && -0.5 * (m.gu * du + m.gv * dv) <= 1e-15 * m.f) return true;
            // Longer than the trust radius: damp further, so a seed does not leap into another basin.
            if (definite && m.muu * du * du + m.mvv * dv * dv > radius * radius) definite = false;
            if (definite) {
                double nu = u + du, nv = v + dv;
                box[0].Clamp(nu);
                box[1].Clamp(nv);
                if (!std::isfinite(nu) || !std::isfinite(nv)) return true;
                if (nu == u && nv == v) return true;  // the step vanished: nothing left to gain
                Frame to;
                if (Evaluate(surface, nu, nv, box, to)) {
                    const Model next = ModelAt(p, to);
                    if (next.f < m.f) {
                        motion = (to.s - frame.s).Length();
                        if (motion >= 0.5 * radius) radius *= 2.0;
                        u = nu;
                        v = nv;
                        frame = to;
                        m = next;
                        accepted = true;
                        lambda = lambda < 1e-6 ? 0.0 : 0.25 * lambda;
                        if (known && m.f > known->f && std::fabs(u - known->u) <= known->du &&
                            std::fabs(v - known->v) <= known->dv)
                            return true;
                        break;
                    }
                }
            }
            lambda = lambda == 0.0 ? 1e-4 : 8.0 * lambda;
        }
        // No damping lowers the distance: the iterate is a minimum to rounding.
        if (!accepted) return true;
        if (lambda == 0.0 && motion <= kMotionFraction * extent) return true;
    }
    return true;
}

void WriteResult(const KAM_Point3d& p, const KAM_Surface& surface, double u, double v, const Frame& frame,
                 KAM_Point3d& q, KAM_Point2d* uv, double* distance, int flags[2]) {
    q = frame.s;
    if (uv) *uv = KAM_Point2d{u, v};
    if (distance) *distance = (p - frame.s).Length();
    if (flags) {
        flags[0] = DomainEndFlag(surface.Domain(0), u);
        flags[1] = DomainEndFlag(surface.Domain(1), v);
    }
}

// The refinement on a settled box.
void Refine(const KAM_Point3d& p, const KAM_Surface& surface, double u, double v, KAM_Interval box[2], KAM_Point3d& q,
            KAM_Point2d* uv, double* distance, int flags[2]) {
    Frame frame;
    if (!Minimise(p, surface, box, u, v, frame)) {
        WriteUnset(q, uv, distance, flags);
        return;
    }
    WriteResult(p, surface, u, v, frame, q, uv, distance, flags);
}

bool SurfaceUsable(const KAM_Surface_ptr& surface) { return surface && surface->IsValid(); }

// The squared distance from p to the box from low to high; 0 inside.
double BoxGap(const KAM_Point3d& p, const KAM_Point3d& low, const KAM_Point3d& high) {
    const double x = std::max({low.x - p.x, 0.0, p.x - high.x});
    const double y = std::max({low.y - p.y, 0.0, p.y - high.y});
    const double z = std::max({low.z - p.z, 0.0, p.z - high.z});
    return x * x + y * y + z * z;
}

double BoxGap(const KAM_Point3d& p, const KAM_SurfaceSampleCache::CellBounds& b) {
    const double x = std::max({double(b.low[0]) - p.x, 0.0, p.x - double(b.high[0])});
    const double y = std::max({double(b.low[1]) - p.y, 0.0, p.y - double(b.high[1])});
    const double z = std::max({double(b.low[2]) - p.z, 0.0, p.z - double(b.high[2])});
    return x * x + y * y + z * z;
}

}  // namespace

// Sample cache

void KAM_SurfaceSampleCache::Clear() {
    m_surface = KAM_Surface_ptr();
    m_reusable = false;
    m_reach = 0.0;
    m_sampleRowBoxes.clear();
    m_cells.clear();
    m_cellRows.clear();
    m_cellBlocks.clear();
    m_data.clear();
}

namespace {

void Widen(KAM_Point3d& low, KAM_Point3d& high, const KAM_Point3d& p) {
    low = KAM_Point3d(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = KAM_Point3d(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
}

// A float at or below x, and one at or above it: moved out by more than the float's rounding
// (relative 2^-24, absolute 2^-150), without branches.
float FloatDown(double x) { return float(x - (std::fabs(x) * 0x1p-20 + 0x1p-126)); }
float FloatUp(double x) { return float(x + (std::fabs(x) * 0x1p-20 + 0x1p-126)); }

}  // namespace

namespace {

// The length of a + c - 2 b, the second difference of three samples.
inline double SecondDifference(const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c) {
    const double x = a.x + c.x - 2.0 * b.x, y = a.y + c.y - 2.0 * b.y, z = a.z + c.z - 2.0 * b.z;
    return std::sqrt(x * x + y * y + z * z);
}

inline void Include(KAM_SurfaceSampleCache::CellBounds& box, const KAM_SurfaceSampleCache::CellBounds& cell) {
    for (int k = 0; k < 3; ++k) {
        box.low[k] = std::min(box.low[k], cell.low[k]);
        box.high[k] = std::max(box.high[k], cell.high[k]);
    }
}

}  // namespace

// Every uncached query pays for this pass, so it works on local pointers into storage sized
// beforehand (stores into the member vectors would otherwise make the compiler reload the grid),
// and takes the reach and the sample rows' boxes from the cells' corners as it goes.
void KAM_SurfaceSampleCache::MeasureCells() {
    const int rows = m_grid.Rows(), columns = m_grid.Columns();
    const KAM_Point3d* const g = m_grid.Row(0);
    const size_t nc = size_t(columns);
    m_sampleRowBoxes.resize(2 * size_t(rows));
    KAM_Point3d* const rowBoxes = m_sampleRowBoxes.data();
    if (rows < 2 || columns < 2) {
        // A single row or column: its samples in sequence.
        const int n = rows * columns;
        KAM_Point3d low = g[0], high = low;
        double reachSquared = 0.0;
        for (int k = 0; k < n; ++k) {
            Widen(low, high, g[k]);
            if (k + 1 < n) reachSquared = std::max(reachSquared, (g[k + 1] - g[k]).SquaredLength());
            if (columns == 1) rowBoxes[2 * size_t(k)] = rowBoxes[2 * size_t(k) + 1] = g[k];
        }
        if (rows == 1) rowBoxes[0] = low, rowBoxes[1] = high;
        m_reach = std::sqrt(reachSquared);
        return;
    }
    // The second differences at each sample, taken at the nearest sample that has both neighbours.
    auto at = [g, nc](int i, int j) -> const KAM_Point3d& { return g[size_t(i) * nc + size_t(j)]; };
    m_bends.resize(size_t(rows) * nc);
    double* const bends = m_bends.data();
    for (int i = 0; i < rows; ++i) {
        const int ci = std::clamp(i, 1, std::max(rows - 2, 1));
        for (int j = 0; j < columns; ++j) {
            const int cj = std::clamp(j, 1, std::max(columns - 2, 1));
            const double along = rows >= 3 ? SecondDifference(at(ci - 1, j), at(ci, j), at(ci + 1, j)) : 0.0;
            const double across = columns >= 3 ? SecondDifference(at(i, cj - 1), at(i, cj), at(i, cj + 1)) : 0.0;
            bends[size_t(i) * nc + size_t(j)] = along + across;
        }
    }
    const int cellColumns = columns - 1;
    const int blocksPerRow = (cellColumns + kCellBlock - 1) / kCellBlock;
    m_cells.resize(size_t(rows - 1) * size_t(cellColumns));
    m_cellBlocks.resize(size_t(rows - 1) * size_t(blocksPerRow));
    m_cellRows.resize(size_t(rows - 1));
    CellBounds* const cells = m_cells.data();
    CellBounds* const blocks = m_cellBlocks.data();
    CellBounds* const cellRows = m_cellRows.data();
    // Each neighbouring pair of samples once: along the row (c00, c01), down (c00, c10), both
    // diagonals (c00, c11) and (c01, c10); the last column's down pairs and the last row's pairs
    // along it close the count.
    double reachSquared = 0.0;
    for (int i = 0; i + 1 < rows; ++i) {
        CellBounds row{{HUGE_VALF, HUGE_VALF, HUGE_VALF}, {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF}, 0.0f};
        const KAM_Point3d* r0 = g + size_t(i) * nc;
        const KAM_Point3d* r1 = r0 + nc;
        const double* b0 = bends + size_t(i) * nc;
        const double* b1 = b0 + nc;
        CellBounds* cellRow = cells + size_t(i) * size_t(cellColumns);
        CellBounds* blockRow = blocks + size_t(i) * size_t(blocksPerRow);
        const bool lastRow = i + 2 == rows;
        KAM_Point3d topLow = r0[0], topHigh = topLow, bottomLow = r1[0], bottomHigh = bottomLow;
        for (int j = 0; j < cellColumns; ++j) {
            const KAM_Point3d& c00 = r0[j];
            const KAM_Point3d& c01 = r0[j + 1];
            const KAM_Point3d& c10 = r1[j];
            const KAM_Point3d& c11 = r1[j + 1];
            reachSquared = std::max(std::max(reachSquared, (c01 - c00).SquaredLength()),
                                    std::max((c10 - c00).SquaredLength(),
                                             std::max((c11 - c00).SquaredLength(), (c10 - c01).SquaredLength())));
            Widen(topLow, topHigh, c01);
            if (lastRow) {
                reachSquared = std::max(reachSquared, (c11 - c10).SquaredLength());
                Widen(bottomLow, bottomHigh, c11);
            }
            // A bilinear patch strays from the surface by about an eighth of the second differences,
            // and the four triangles from the bilinear patch by a quarter of the twist.
            const double bending = std::max(std::max(b0[j], b0[j + 1]), std::max(b1[j], b1[j + 1]));
            const double twist = std::sqrt((c11 - c10 - c01 + c00).SquaredLength());
            const double slack = kSlackFactor * (0.125 * bending + 0.25 * twist);
            KAM_Point3d low = c00, high = c00;
            Widen(low, high, c01);
            Widen(low, high, c10);
            Widen(low, high, c11);
            const KAM_Point3d widen(slack, slack, slack);
            low = low - widen;
            high = high + widen;
            const CellBounds cell{{FloatDown(low.x), FloatDown(low.y), FloatDown(low.z)},
                                  {FloatUp(high.x), FloatUp(high.y), FloatUp(high.z)},
                                  FloatUp(slack)};
            cellRow[j] = cell;
            CellBounds& block = blockRow[j / kCellBlock];
            if (j % kCellBlock == 0)
                block = cell;
            else
                Include(block, cell);
            Include(row, cell);
        }
        reachSquared = std::max(reachSquared, (r1[cellColumns] - r0[cellColumns]).SquaredLength());
        cellRows[i] = row;
        rowBoxes[2 * size_t(i)] = topLow;
        rowBoxes[2 * size_t(i) + 1] = topHigh;
        if (lastRow) {
            rowBoxes[2 * size_t(i) + 2] = bottomLow;
            rowBoxes[2 * size_t(i) + 3] = bottomHigh;
        }
    }
    m_reach = std::sqrt(reachSquared);
}

namespace {

// Everything that decides the shape of a NURBS surface, laid out flat for comparison.
void Describe(const KAM_NurbsSurface& s, std::vector<double>& out) {
    out.clear();
    out.push_back(s.Degree(0));
    out.push_back(s.Degree(1));
    out.push_back(s.Count(0));
    out.push_back(s.Count(1));
    out.push_back(s.IsRational() ? 1 : 0);
    out.push_back(s.Stride());
    for (int d = 0; d < 2; ++d) {
        const KAM_Interval domain = s.Domain(d);
        out.push_back(domain.t0);
        out.push_back(domain.t1);
        const KAM_KnotVector& k = s.Knots(d);
        const double* knots = k.Knots();
        if (knots) out.insert(out.end(), knots, knots + k.KnotCount());
    }
    const double* net = s.Net();
    if (net) out.insert(out.end(), net, net + size_t(s.Count(0)) * size_t(s.Count(1)) * size_t(s.Stride()));
}

}  // namespace

bool KAM_SurfaceSampleCache::Matches(const KAM_Surface_ptr& surface) const {
    if (!m_reusable || m_surface.Get() != surface.Get()) return false;
    const KAM_NurbsSurface* nurbs = AsNurbs(*surface);
    if (!nurbs) return false;
    // Compared in place, in the order Describe lays the data out.
    kam_query::StoredKey stored(m_data);
    const double head[6] = {double(nurbs->Degree(0)), double(nurbs->Degree(1)),        double(nurbs->Count(0)),
                            double(nurbs->Count(1)),  nurbs->IsRational() ? 1.0 : 0.0, double(nurbs->Stride())};
    if (!stored.Same(head, 6)) return false;
    for (int d = 0; d < 2; ++d) {
        const KAM_Interval domain = nurbs->Domain(d);
        const double ends[2] = {domain.t0, domain.t1};
        if (!stored.Same(ends, 2)) return false;
        const KAM_KnotVector& k = nurbs->Knots(d);
        if (k.Knots() && !stored.Same(k.Knots(), size_t(k.KnotCount()))) return false;
    }
    const double* net = nurbs->Net();
    if (net && !stored.Same(net, size_t(nurbs->Count(0)) * size_t(nurbs->Count(1)) * size_t(nurbs->Stride())))
        return false;
    return stored.AtEnd();
}

void KAM_SurfaceSampleCache::Remember(const KAM_Surface_ptr& surface) {
    m_surface = surface;
    const KAM_NurbsSurface* nurbs = AsNurbs(*surface);
    m_reusable = nurbs != nullptr;
    if (nurbs) Describe(*nurbs, m_data);
}

bool KAM_SurfaceSampleCache::Update(const KAM_Surface_ptr& surface) {
    if (!SurfaceUsable(surface)) return false;
    if (Matches(surface)) return true;
    m_us.SetCount(0);
    m_vs.SetCount(0);
    (void)m_grid.SetSize(0, 0);  // emptying needs no storage
    ++m_generation;
    SampleSurface(surface, m_us, m_vs, m_grid, nullptr, nullptr, kGridSamples, kGridSamples, 0, 0, 0, 0);
    const bool ok = m_grid.Rows() >= 1 && m_grid.Columns() >= 1 && m_grid.Rows() == m_us.GetCount() &&
                    m_grid.Columns() == m_vs.GetCount();
    m_reach = 0.0;
    m_sampleRowBoxes.clear();
    m_cells.clear();
    m_cellRows.clear();
    m_cellBlocks.clear();
    if (ok) MeasureCells();
    if (ok)
        Remember(surface);
    else
        Clear();
    return ok;
}

// Queries

namespace {

// The nearest sample (rows whose box lies beyond the nearest so far passed over), then the nearest
// point of the cells around it; position receives (row position, column position).
void SeedOnGrid(const KAM_Point3d& p, const KAM_SurfaceSampleCache& samples, double position[2]) {
    const KAM_Matrix<KAM_Point3d>& grid = samples.Grid();
    const int rows = grid.Rows(), columns = grid.Columns();
    if (rows < 2 || columns < 2) {
        KAM_Point3d seed;
        ClosestPointOnSampleGrid(p, grid, seed, position, nullptr);
        return;
    }
    int nearestRow = 0, nearestColumn = 0;
    double nearest = (p - grid(0, 0)).SquaredLength();
    for (int i = 0; i < rows; ++i) {
        if (BoxGap(p, samples.RowLow(i), samples.RowHigh(i)) >= nearest) continue;
        const KAM_Point3d* row = grid.Row(i);
        for (int j = 0; j < columns; ++j) {
            const double squared = (p - row[j]).SquaredLength();
            if (squared < nearest) nearest = squared, nearestRow = i, nearestColumn = j;
        }
    }
    position[0] = nearestRow, position[1] = nearestColumn;
    double bestCell = HUGE_VAL;
    for (int i = std::max(nearestRow - 1, 0); i <= std::min(nearestRow, rows - 2); ++i)
        for (int j = std::max(nearestColumn - 1, 0); j <= std::min(nearestColumn, columns - 2); ++j) {
            KAM_Point3d foot;
            double st[2], d = 0.0;
            ClosestPointOnGridCell(p, grid(i, j), grid(i, j + 1), grid(i + 1, j), grid(i + 1, j + 1), foot, st, &d);
            if (d < bestCell) bestCell = d, position[0] = i + st[0], position[1] = j + st[1];
        }
}

}  // namespace

void RefineClosestPointOnSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, double u, double v,
                                 KAM_Interval box[2], KAM_Point3d& q, KAM_Point2d* uv, double* distance, int flags[2]) {
    if (!SurfaceUsable(surface) || !FinitePoint(p) || !kam_refine::SettleBox(surface, u, v, box)) {
        WriteUnset(q, uv, distance, flags);
        return;
    }
    Refine(p, *surface, u, v, box, q, uv, distance, flags);
}

void ClosestPointOnSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, KAM_Point3d& q, KAM_Point2d* uv,
                           double* distance, int flags[2], KAM_SurfaceSampleCache* cache) {
    WriteUnset(q, uv, distance, flags);
    if (!SurfaceUsable(surface) || !FinitePoint(p)) return;
    KAM_SurfaceSampleCache local;
    KAM_SurfaceSampleCache& samples = cache ? *cache : local;
    if (!samples.Update(surface)) return;
    const KAM_Matrix<KAM_Point3d>& grid = samples.Grid();
    double position[2];
    SeedOnGrid(p, samples, position);
    double u, v;
    KAM_Interval window[2];
    if (!kam_refine::SampleSeed(samples.Us(), position[0], u, window[0]) ||
        !kam_refine::SampleSeed(samples.Vs(), position[1], v, window[1]))
        return;
    // The whole domain is the box: a minimum beyond the seed's cells, or along a side or past a
    // corner, is reached by the bounded minimisation itself.
    const KAM_Interval box[2] = {surface->Domain(0), surface->Domain(1)};
    Frame best;
    if (!Minimise(p, *surface, box, u, v, best, samples.Reach())) return;
    // Other basins: every cell that may hold a point nearer than the answer so far seeds a
    // minimisation of its own at the nearest point of its triangles; the nearest result wins.
    const int rows = grid.Rows(), columns = grid.Columns();
    const KAM_Array<double>& us = samples.Us();
    const KAM_Array<double>& vs = samples.Vs();
    const double reach = samples.Reach();
    double bestDistance = (p - best.s).Length();
    for (int i = 0; i + 1 < rows; ++i) {
        if (BoxGap(p, samples.CellRow(i)) >= bestDistance * bestDistance) continue;
        for (int j = 0; j + 1 < columns; ++j) {
            // A block beyond the answer: none of its cells can hold a nearer point.
            if (j % KAM_SurfaceSampleCache::kCellBlock == 0 &&
                BoxGap(p, samples.CellBlock(i, j)) >= bestDistance * bestDistance) {
                j += KAM_SurfaceSampleCache::kCellBlock - 1;
                continue;
            }
            const KAM_SurfaceSampleCache::CellBounds& cell = samples.Cell(i, j);
            if (BoxGap(p, cell) >= bestDistance * bestDistance) continue;
            KAM_Point3d foot;
            double st[2], cellDistance = 0.0;
            ClosestPointOnGridCell(p, grid(i, j), grid(i, j + 1), grid(i + 1, j), grid(i + 1, j + 1), foot, st,
                                   &cellDistance);
            if (cellDistance - double(cell.slack) >= bestDistance) continue;
            const double hu = us[i + 1] - us[i], hv = vs[j + 1] - vs[j];
            double su = us[i] + st[0] * hu, sv = vs[j] + st[1] * hv;
            // A seed within a quarter of the cell of the answer lies in the answer's basin.
            if (std::fabs(su - u) <= kSameBasin * hu && std::fabs(sv - v) <= kSameBasin * hv) continue;
            Frame other;
            const Known answer{u, v, kSameBasin * hu, kSameBasin * hv, 0.5 * bestDistance * bestDistance};
            if (!Minimise(p, *surface, box, su, sv, other, reach, &answer)) continue;
            const double found = (p - other.s).Length();
            if (found < bestDistance) bestDistance = found, best = other, u = su, v = sv;
        }
    }
    WriteResult(p, *surface, u, v, best, q, uv, distance, flags);
}

void RefineClosestPointOnExtendedSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, double u, double v,
                                         KAM_Interval box[2], KAM_Point3d& q, KAM_Point2d* uv) {
    if (!SurfaceUsable(surface) || !FinitePoint(p) || !KAM_IsNumber(u) || !KAM_IsNumber(v)) {
        WriteUnset(q, uv, nullptr, nullptr);
        return;
    }
    const KAM_Interval domain[2] = {surface->Domain(0), surface->Domain(1)};
    const double seed[2] = {u, v};
    if (domain[0].Includes(u, false) && domain[1].Includes(v, false)) {
        RefineClosestPointOnSurface(p, surface, u, v, box, q, uv, nullptr, nullptr);
        return;
    }
    const KAM_NurbsSurface* nurbs = AsNurbs(*surface);
    if (!nurbs) {
        WriteUnset(q, uv, nullptr, nullptr);
        return;
    }
    KAM_NurbsSurface_ptr extended = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(*nurbs));
    for (int d = 0; d < 2; ++d) {
        const double a = domain[d].Min(), b = domain[d].Max(), s = seed[d];
        KAM_Interval range(a, b);
        if (s < a) {
            range = KAM_Interval(a + kExtensionReach * (s - a), b);
            box[d] = KAM_Interval(range.t0, a);
        } else if (s > b) {
            range = KAM_Interval(a, b + kExtensionReach * (s - b));
            box[d] = KAM_Interval(b, range.t1);
        } else {
            box[d] = range;
            continue;
        }
        if (!extended->Extend(d, range)) {
            WriteUnset(q, uv, nullptr, nullptr);
            return;
        }
    }
    RefineClosestPointOnSurface(p, KAM_Surface_ptr(extended.Get()), u, v, box, q, uv, nullptr, nullptr);
}

void ProjectPointOnSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, KAM_Point3d& q, KAM_Point2d* uv,
                           KAM_SurfaceSampleCache* cache) {
    KAM_Point2d at;
    int flags[2];
    ClosestPointOnSurface(p, surface, q, &at, nullptr, flags, cache);
    if (!q.IsSet() || (flags[0] == KAM_NOT_DOMAIN_END && flags[1] == KAM_NOT_DOMAIN_END)) {
        if (uv) *uv = q.IsSet() ? at : KAM_Point2d{KAM_UNSET_VALUE, KAM_UNSET_VALUE};
        return;
    }
    // First-order step from the boundary foot point into the extension.
    KAM_SurfaceDerivatives record = surface->DerivativesAt(at.x, at.y, 1, 0, 0);
    record.ComputeDualBasis();
    const KAM_Point3d w = p - record.point;
    const double u = at.x + DotProduct3d(record.dualU, w), v = at.y + DotProduct3d(record.dualV, w);
    KAM_Interval box[2];
    RefineClosestPointOnExtendedSurface(p, surface, u, v, box, q, uv);
}
