// KAM_CurveSpanEvaluator: a caller-owned evaluator of one NURBS curve engine that keeps the
// polynomial of the span it evaluated last.
#pragma once

#include <cstdint>
#include <memory>

class KAM_CubicSpanTable;
class KAM_NurbsCurveBase;

// Evaluates a curve engine as KAM_NurbsCurveBase::Evaluate does, equal to rounding, from the Taylor
// polynomial of the current span about its midpoint: parameters that arrive in order (sampling,
// tessellation, quadrature) pay one Horner step each and a span change costs about two plain
// evaluations. It only reads the engine, which may therefore be shared by several threads each with
// its own evaluator; one evaluator serves one thread. Every edit of the engine (its Generation)
// drops the kept span. The engine must outlive the evaluator or be unbound first.
class KAM_CurveSpanEvaluator {
public:
    KAM_CurveSpanEvaluator() = default;
    explicit KAM_CurveSpanEvaluator(const KAM_NurbsCurveBase* engine) { Bind(engine); }
    KAM_CurveSpanEvaluator(const KAM_CurveSpanEvaluator&) = delete;
    KAM_CurveSpanEvaluator& operator=(const KAM_CurveSpanEvaluator&) = delete;

    // A null engine leaves an evaluator that answers false.
    void Bind(const KAM_NurbsCurveBase* engine);
    const KAM_NurbsCurveBase* Engine() const { return m_engine; }

    // out receives the point and derivatives 1 .. n, as the engine's Evaluate; false where it
    // fails, and when memory for the span runs out.
    [[nodiscard]] bool Evaluate(double t, double* out, int n, int side);
    // The length of the first derivative from the side; false as Evaluate.
    [[nodiscard]] bool Speed(double t, int side, double& speed);

private:
    // Makes span the current one; false when memory runs out or the basis has no data.
    [[nodiscard]] bool Load(int span);
    // Homogeneous derivatives from .. n at x from the span's centre, stride doubles each at i stride.
    void Horner(double x, int from, int n, double* out) const;
    [[nodiscard]] bool Grow(int n);
    // Snaps t and makes its span the current one.
    [[nodiscard]] bool Prepare(double& t, int side);
    // Room for values doubles: local when they fit, else after the coefficients; null when memory runs out.
    double* Scratch(int values, double* local);
    // Point and derivatives 1 .. n at t in the kept span from the engine's table.
    void FromTable(double t, int n, double* out) const;

    const KAM_NurbsCurveBase* m_engine = nullptr;
    uint64_t m_generation = 0;
    int m_span = -1;  // none kept
    // The engine's span table when it has one: a span change then needs no rebuild, and the values
    // are the engine's own.
    const KAM_CubicSpanTable* m_table = nullptr;
    double m_centre = 0.0;
    // The kept span's knots moved in by the engine's tolerance: t strictly between them needs neither
    // snapping nor a span search, on either side.
    double m_inner_low = 0.0;
    double m_inner_high = -1.0;
    double m_tolerance = 0.0;  // the engine's when loaded; a new one changes the snapping
    int m_degree = 0;
    int m_stride = 0;
    int m_dimension = 0;
    bool m_rational = false;
    // The polynomials of derivatives 0 .. degree about the centre, stride doubles a coefficient, then
    // working space.
    int m_capacity = 0;
    std::unique_ptr<double[]> m_buffer;
};
