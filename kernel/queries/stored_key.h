// kam_query::StoredKey: reads back, in order, the data a cache recorded of the object it was built
// from, so that any edit of the object is seen as a mismatch.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "kernel/nurbs/nurbs_curve_base.h"

namespace kam_query {

class StoredKey {
public:
    explicit StoredKey(const std::vector<double>& data) : m_at(data.data()), m_end(data.data() + data.size()) {}

    // Whether the next n recorded values equal `values` bit for bit; moves past them when they do.
    [[nodiscard]] bool Same(const double* values, std::size_t n) {
        if (std::size_t(m_end - m_at) < n || (n && std::memcmp(values, m_at, n * sizeof(double)) != 0)) return false;
        m_at += n;
        return true;
    }
    // Whether the next recorded values are the engine's, as AppendEngineKey lays them out.
    [[nodiscard]] bool SameEngine(const KAM_NurbsCurveBase& e);
    // Whether everything recorded has been matched.
    [[nodiscard]] bool AtEnd() const { return m_at == m_end; }

private:
    const double* m_at;
    const double* m_end;
};

// Everything that decides the shape of a NURBS engine, laid out flat for comparison.
inline void AppendEngineKey(const KAM_NurbsCurveBase& e, std::vector<double>& out) {
    const KAM_Interval domain = e.Domain();
    out.insert(out.end(), {double(e.Dimension()), double(e.Degree()), double(e.Count()), e.IsRational() ? 1.0 : 0.0,
                           double(e.Stride()), domain.t0, domain.t1});
    const KAM_KnotVector& k = e.Knots();
    if (k.Knots()) out.insert(out.end(), k.Knots(), k.Knots() + k.KnotCount());
    if (e.Values()) out.insert(out.end(), e.Values(), e.Values() + std::size_t(e.Count()) * std::size_t(e.Stride()));
}

inline bool StoredKey::SameEngine(const KAM_NurbsCurveBase& e) {
    const KAM_Interval domain = e.Domain();
    const double head[7] = {double(e.Dimension()), double(e.Degree()), double(e.Count()), e.IsRational() ? 1.0 : 0.0,
                            double(e.Stride()),    domain.t0,          domain.t1};
    if (!Same(head, 7)) return false;
    const KAM_KnotVector& k = e.Knots();
    if (k.Knots() && !Same(k.Knots(), std::size_t(k.KnotCount()))) return false;
    return !e.Values() || Same(e.Values(), std::size_t(e.Count()) * std::size_t(e.Stride()));
}

}  // namespace kam_query
