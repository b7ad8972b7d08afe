// KAM_IsoLineEvaluator: the partials of a NURBS surface along one of its iso lines, from the net
// contracted once with the basis across the line.
#pragma once

#include <vector>

#include "kernel/base/surface_derivatives.h"

class KAM_NurbsSurface;

// Evaluates a surface along the iso line where the parameter across (direction 1 - along) is fixed,
// as KAM_NurbsSurface::Evaluate does there, equal to rounding. Binding contracts the net with the
// across basis and its derivatives up to the bound order, one row of control points per derivative;
// each evaluation then costs one basis along the line and a sum over one span of each row, instead
// of a span of the whole net. A parameter within the surface's tolerance of a knot or an end, or off
// the domain, goes to the surface's own evaluation. It only reads the surface, which must outlive it
// and stay unedited while it is bound.
class KAM_IsoLineEvaluator {
public:
    KAM_IsoLineEvaluator() = default;

    // The line of direction `along` (0: u runs, v fixed) at `across`, evaluated from `side` across
    // (0 from below, 1 from above, as the surface takes it), for orders up to `order` (at most 4);
    // false, leaving the evaluator unbound, when the surface does not evaluate there.
    [[nodiscard]] bool Bind(const KAM_NurbsSurface& surface, int along, double across, int side, int order);
    bool IsBound() const { return m_surface != nullptr; }
    int Along() const { return m_along; }
    double Across() const { return m_across; }
    int Side() const { return m_side; }
    // Whether a line at `across` from `side` is the bound one once the surface snaps it.
    bool Serves(double across, int side) const;

    // Partials of total order up to n (at most the bound order) at t along the line, in the surface
    // layout, as the surface's Evaluate(u, v, values, n, sideU, sideV) with the bound side across.
    [[nodiscard]] bool Evaluate(double t, double* values, int n, int side) const;
    // The record at t; order -1 when the evaluation fails.
    KAM_SurfaceDerivatives DerivativesAt(double t, int n, int side) const;

private:
    static constexpr int kMaxOrder = 4;
    const KAM_NurbsSurface* m_surface = nullptr;
    int m_along = 0, m_side = 0, m_order = -1, m_stride = 3, m_span = 0;
    double m_across = 0.0;
    // Row m holds count-along points of stride doubles: the m-th derivative across of the net.
    std::vector<double> m_rows;
};
