// Points of a surface nearest to a point in space; KAM_SurfaceSampleCache.
#pragma once

#include <memory>
#include <vector>

#include "core/array.h"
#include "kernel/base/interval.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"

// Points of a surface nearest to a point in space. The point output is required, the others may be
// null. Invalid input writes the unset point, an unset (u, v), an unset distance and flags (-1, -1).
// Side flags: per direction 0 when the result lies on the domain's minimum, 1 on its maximum, -1
// otherwise. The box is in-out: unset, or missing the seed, it becomes the smooth span at the seed.

// The sample grid that ClosestPointOnSurface seeds on, kept for one surface between calls. A NURBS
// surface is resampled when its degrees, knots, net or domain change; any other kind on every call.
// One cache serves one thread.
class KAM_SurfaceSampleCache {
public:
    // The samples of surface, taken anew when they may be stale; false when sampling fails.
    [[nodiscard]] bool Update(const KAM_Surface_ptr& surface);
    const KAM_Array<double>& Us() const { return m_us; }
    const KAM_Array<double>& Vs() const { return m_vs; }
    const KAM_Matrix<KAM_Point3d>& Grid() const { return m_grid; }
    // The longest distance between neighbouring samples, diagonal neighbours included.
    double Reach() const { return m_reach; }
    // Cell (i, j) has the samples (i, j) and (i + 1, j + 1) as opposite corners. Its slack estimates
    // how far the surface over the cell strays from the cell's four triangles (ClosestPointOnGridCell);
    // its box holds the corners widened by the slack, and a cell row's box holds the row's cells.
    // Kept in floats, rounded outward (the slack up), so they stay safe bounds.
    struct CellBounds {
        float low[3], high[3], slack;
    };
    const CellBounds& Cell(int i, int j) const { return m_cells[CellIndex(i, j)]; }
    const CellBounds& CellRow(int i) const { return m_cellRows[size_t(i)]; }
    // The box of cells (i, j) to (i, j + kCellBlock - 1) of a row, those beyond the grid left out.
    static constexpr int kCellBlock = 4;
    const CellBounds& CellBlock(int i, int j) const { return m_cellBlocks[BlockIndex(i, j)]; }
    // The bounding box of row i of the grid.
    const KAM_Point3d& RowLow(int i) const { return m_sampleRowBoxes[2 * size_t(i)]; }
    const KAM_Point3d& RowHigh(int i) const { return m_sampleRowBoxes[2 * size_t(i) + 1]; }
    // Counts the samplings: it changes whenever the samples were taken anew.
    unsigned Generation() const { return m_generation; }
    void Clear();

private:
    size_t CellIndex(int i, int j) const { return size_t(i) * size_t(m_grid.Columns() - 1) + size_t(j); }
    size_t BlockIndex(int i, int j) const {
        const size_t perRow = (size_t(m_grid.Columns() - 1) + kCellBlock - 1) / kCellBlock;
        return size_t(i) * perRow + size_t(j / kCellBlock);
    }
    void MeasureCells();
    bool Matches(const KAM_Surface_ptr& surface) const;
    void Remember(const KAM_Surface_ptr& surface);

    KAM_Surface_ptr m_surface;
    bool m_reusable = false;
    unsigned m_generation = 0;
    // What the samples were taken from (NURBS surfaces).
    std::vector<double> m_data;
    KAM_Array<double> m_us, m_vs;
    KAM_Matrix<KAM_Point3d> m_grid;
    double m_reach = 0.0;
    std::vector<KAM_Point3d> m_sampleRowBoxes;
    std::vector<CellBounds> m_cells, m_cellRows, m_cellBlocks;
    std::vector<double> m_bends;  // scratch of MeasureCells
};

// Minimises the distance over the box from (u, v): Newton steps on the directions not held at a box
// end, damped until they lower the distance, so the result is never farther than the seed.
void RefineClosestPointOnSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, double u, double v,
                                 KAM_Interval box[2], KAM_Point3d& q, KAM_Point2d* uv, double* distance, int flags[2]);
// Seeded on a sample grid of at least 30 x 30 (from the cache when one is given) and minimised over
// the whole domain; every other cell of the grid that may hold a nearer point (its triangles, less
// its slack, nearer than the answer so far) seeds a minimisation too, and the nearest result wins.
void ClosestPointOnSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, KAM_Point3d& q, KAM_Point2d* uv,
                           double* distance, int flags[2], KAM_SurfaceSampleCache* cache = nullptr);
// A seed outside the domain of a NURBS surface refines on a duplicate extended 1.2 times as far as
// the seed lies out, within the added strip; other kinds give unset outputs for such a seed.
void RefineClosestPointOnExtendedSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, double u, double v,
                                         KAM_Interval box[2], KAM_Point3d& q, KAM_Point2d* uv);
// The foot point of p, continued onto the surface's extension when it falls on the boundary. The
// cache, when given, serves the foot point's search as in ClosestPointOnSurface.
void ProjectPointOnSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, KAM_Point3d& q, KAM_Point2d* uv,
                           KAM_SurfaceSampleCache* cache = nullptr);
