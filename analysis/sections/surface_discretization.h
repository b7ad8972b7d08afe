// Parameter grids of a surface: the abstract grid and the equidistant one of the plane sections.
#pragma once

#include "core/object_array.h"
#include "kernel/base/interval.h"
#include "kernel/base/point2d.h"

class KAM_Surface;

// A grid of parameter points of a surface: CountU x CountV points, (i, j) the i-th in u and j-th in v.
class KAM_AbstractSurfaceDiscretization {
public:
    virtual ~KAM_AbstractSurfaceDiscretization() = default;
    virtual bool IsValid() const = 0;
    virtual int CountU() const = 0;
    virtual int CountV() const = 0;
    // The gridded interval of direction 0 (u) or 1 (v).
    virtual bool Interval(int direction, double& start, double& end) const = 0;
    // False when i or j lies outside the grid.
    virtual bool GridPoint(int i, int j, KAM_Point2d& point) const = 0;
    // The two ends of the grid edge from (i, j) along the direction.
    virtual bool EdgePoints(int i, int j, int direction, KAM_Point2d& first, KAM_Point2d& second) const = 0;
    // Every grid point of line k running along the direction, k counted in the other direction.
    virtual bool GridLine(int k, int direction, KAM_ObjectArray<KAM_Point2d>& points) const = 0;
};

// Equally spaced grid lines over a u and a v interval, the last line exactly on the interval's end.
class KAM_EquidistantSurfaceDiscretization : public KAM_AbstractSurfaceDiscretization {
public:
    KAM_EquidistantSurfaceDiscretization() = default;
    KAM_EquidistantSurfaceDiscretization(const KAM_Surface& surface, int nu, int nv, const KAM_Interval& u,
                                         const KAM_Interval& v) {
        Init(surface, nu, nv, u, v);
    }

    // Valid when the surface is and both intervals lie in its domain (either orientation, ends
    // included). The grid is laid out whatever the flag says: its callers grid a box partly outside
    // the domain all the same. Counts below 2 are taken as 2.
    void Init(const KAM_Surface& surface, int nu, int nv, const KAM_Interval& u, const KAM_Interval& v);

    bool IsValid() const override { return m_valid; }
    int CountU() const override { return m_nu; }
    int CountV() const override { return m_nv; }
    bool Interval(int direction, double& start, double& end) const override;
    bool GridPoint(int i, int j, KAM_Point2d& point) const override;
    // For direction 0 the second point is (i + 1, j), for 1 (i, j + 1); false when that lies beyond the
    // grid, and for direction -1; any other direction gives the first point twice.
    bool EdgePoints(int i, int j, int direction, KAM_Point2d& first, KAM_Point2d& second) const override;
    bool GridLine(int k, int direction, KAM_ObjectArray<KAM_Point2d>& points) const override;

    // The grid values of one direction, without range checks.
    double U(int i) const { return i == m_nu - 1 ? m_umax : m_umin + i * m_du; }
    double V(int j) const { return j == m_nv - 1 ? m_vmax : m_vmin + j * m_dv; }

private:
    bool m_valid = false;
    int m_nu = 0, m_nv = 0;
    double m_du = 0.0, m_dv = 0.0;
    double m_umin = 0.0, m_vmin = 0.0;
    double m_umax = 0.0, m_vmax = 0.0;
};
