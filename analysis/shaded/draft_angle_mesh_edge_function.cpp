// The draft angle's border equation along a parameter segment.
#include "analysis/shaded/draft_angle_mesh_edge_function.h"

#include <cmath>

#include "platform/opennurbs/on_surface.h"

namespace {

constexpr double kDegenerate = 1.1920928955078125e-07;  // 2^-23

double Dot(const ON_3dVector& a, const ON_3dVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

KAM_DraftAngleMeshEdgeFunction::KAM_DraftAngleMeshEdgeFunction(const ON_Surface* surface, bool reversed,
                                                               const ON_2dPoint& start, const ON_2dPoint& end,
                                                               const ON_3dVector& draft, double target)
    : m_surface(surface),
      m_reversed(reversed),
      m_start(start),
      m_delta(end.x - start.x, end.y - start.y),
      m_draft(draft),
      m_target(target) {
    IntervalMin = 0.0;
    IntervalMax = 1.0;
}

bool KAM_DraftAngleMeshEdgeFunction::EvaluateAt(double h) {
    m_valid = false;
    if (!m_surface) return false;
    const double u = m_start.x + h * m_delta.x, v = m_start.y + h * m_delta.y;
    if (!m_surface->Ev2Der(u, v, m_point, m_su, m_sv, m_suu, m_suv, m_svv)) return false;
    m_E = Dot(m_su, m_su);
    m_F = Dot(m_su, m_sv);
    m_G = Dot(m_sv, m_sv);
    m_det = m_E * m_G - m_F * m_F;
    m_normal = m_surface->NormalAt(u, v);
    if (m_reversed) m_normal = -m_normal;
    m_L = Dot(m_normal, m_suu);
    m_M = Dot(m_normal, m_suv);
    m_N = Dot(m_normal, m_svv);
    m_valid = std::fabs(m_det) >= kDegenerate;
    return m_valid;
}

void KAM_DraftAngleMeshEdgeFunction::Cache(double h, int index) {
    if (index < 0 || index != m_cachedIndex) (void)EvaluateAt(h);
    m_cachedIndex = index;
}

double KAM_DraftAngleMeshEdgeFunction::Value(double h, int index) {
    Cache(h, index);
    if (!m_valid) return KAM_EQUATION_UNDEFINED;
    return Dot(m_normal, m_draft) - m_target;
}

double KAM_DraftAngleMeshEdgeFunction::Derivative(double h, int index) {
    Cache(h, index);
    if (!m_valid) return KAM_EQUATION_UNDEFINED;
    const double du = m_delta.x, dv = m_delta.y;
    const double alpha = ((m_N * m_F - m_G * m_M) * dv + (m_F * m_M - m_G * m_L) * du) / m_det;
    const double beta = ((m_L * m_F - m_E * m_M) * du + (m_F * m_M - m_E * m_N) * dv) / m_det;
    return Dot(alpha * m_su + beta * m_sv, m_draft);
}
