// KAM_TriangularPointNet: construction, copying and destruction of the row-stored net.
#include "kernel/base/triangular_point_net.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

KAM_TriangularPointNet::KAM_TriangularPointNet(int rows) {
    const int64_t count = int64_t{rows} * (rows + 1) / 2;
    if (rows <= 0 || count > INT_MAX) return;
    m_rows = rows;
    m_count = static_cast<int>(count);
    m_points = new KAM_Point3d[m_count]();
}

KAM_TriangularPointNet::KAM_TriangularPointNet(const KAM_TriangularPointNet& other)
    : m_rows(other.m_rows), m_count(other.m_count) {
    if (m_count > 0) {
        m_points = new KAM_Point3d[m_count];
        std::copy_n(other.m_points, m_count, m_points);
    }
}

KAM_TriangularPointNet::KAM_TriangularPointNet(KAM_TriangularPointNet&& other) noexcept
    : m_rows(std::exchange(other.m_rows, 0)),
      m_count(std::exchange(other.m_count, 0)),
      m_points(std::exchange(other.m_points, nullptr)) {}

KAM_TriangularPointNet& KAM_TriangularPointNet::operator=(const KAM_TriangularPointNet& other) {
    if (this != &other) *this = KAM_TriangularPointNet(other);
    return *this;
}

KAM_TriangularPointNet& KAM_TriangularPointNet::operator=(KAM_TriangularPointNet&& other) noexcept {
    if (this != &other) {
        delete[] m_points;
        m_rows = std::exchange(other.m_rows, 0);
        m_count = std::exchange(other.m_count, 0);
        m_points = std::exchange(other.m_points, nullptr);
    }
    return *this;
}

KAM_TriangularPointNet::~KAM_TriangularPointNet() { delete[] m_points; }
