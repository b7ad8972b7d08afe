// KAM_TriangularPointNet: the control net of a triangular Bezier patch, stored row after row.
#pragma once

#include "kernel/base/point3d.h"

// The control net of a triangular Bezier patch: rows 0 (the apex) to RowCount() - 1, row r holding
// r + 1 points, stored row after row, so that point j of row r is number r (r + 1) / 2 + j.
class KAM_TriangularPointNet {
public:
    // Construction: zero points; none for 0 rows or fewer, or for a net too large to count in an int.
    explicit KAM_TriangularPointNet(int rows = 0);
    KAM_TriangularPointNet(const KAM_TriangularPointNet& other);
    KAM_TriangularPointNet(KAM_TriangularPointNet&& other) noexcept;
    KAM_TriangularPointNet& operator=(const KAM_TriangularPointNet& other);
    KAM_TriangularPointNet& operator=(KAM_TriangularPointNet&& other) noexcept;
    ~KAM_TriangularPointNet();

    // Queries; Point takes 0 <= j <= r < RowCount().
    int RowCount() const { return m_rows; }
    int PointCount() const { return m_count; }
    static int Index(int r, int j) { return r * (r + 1) / 2 + j; }
    const KAM_Point3d& Point(int r, int j) const { return m_points[Index(r, j)]; }
    KAM_Point3d& Point(int r, int j) { return m_points[Index(r, j)]; }
    const KAM_Point3d* Points() const { return m_points; }
    KAM_Point3d* Points() { return m_points; }

private:
    int m_rows = 0;
    int m_count = 0;
    KAM_Point3d* m_points = nullptr;
};
