// KAM_SurfaceSpanEvaluator: a caller-owned evaluator of one NURBS surface that keeps the polynomial
// of the patch it evaluated last.
#pragma once

#include <memory>

class KAM_NurbsSurface;

// Evaluates a surface as KAM_NurbsSurface::Evaluate does, equal to rounding, from the Taylor
// polynomial of the current patch about its centre: parameters that arrive in order (grids,
// tessellation, section curves) pay a span search, a check and a Horner step each. The patch's
// control points and knots are kept with it and compared on every call, so any edit of the surface
// reaches the evaluator. It only reads the surface, which several threads may share each with its
// own evaluator; one evaluator serves one thread. The surface must outlive the evaluator or be
// unbound first.
class KAM_SurfaceSpanEvaluator {
public:
    KAM_SurfaceSpanEvaluator() = default;
    explicit KAM_SurfaceSpanEvaluator(const KAM_NurbsSurface* surface) { Bind(surface); }
    KAM_SurfaceSpanEvaluator(const KAM_SurfaceSpanEvaluator&) = delete;
    KAM_SurfaceSpanEvaluator& operator=(const KAM_SurfaceSpanEvaluator&) = delete;

    // A null surface leaves an evaluator that answers false.
    void Bind(const KAM_NurbsSurface* surface);
    const KAM_NurbsSurface* Surface() const { return m_surface; }

    // The partials up to total order n in the surface evaluation layout; false where the surface's
    // Evaluate fails, and when memory for the patch runs out.
    [[nodiscard]] bool Evaluate(double u, double v, double* out, int n, int sideU, int sideV);

private:
    // True when the kept patch is the surface's patch (spanU, spanV) as it is now.
    bool Holds(int spanU, int spanV) const;
    [[nodiscard]] bool Load(int spanU, int spanV);
    // Homogeneous partials up to order n at (x, y) from the patch centre, stride doubles each.
    void Partials(double x, double y, int n, double* out) const;
    [[nodiscard]] bool Grow(int n);

    const KAM_NurbsSurface* m_surface = nullptr;
    bool m_loaded = false;
    int m_span[2] = {0, 0};
    int m_degree[2] = {0, 0};
    int m_stride = 0;
    bool m_rational = false;
    const double* m_net = nullptr;
    double m_centre[2] = {0.0, 0.0};
    // Taylor coefficients (a, b) at (a (dv + 1) + b) stride, then the patch's control points row by
    // row, its knots in u and in v, and working space.
    int m_capacity = 0;
    std::unique_ptr<double[]> m_buffer;
    // Homogeneous partials of orders above those kept on the stack.
    int m_highCapacity = 0;
    std::unique_ptr<double[]> m_high;
};
