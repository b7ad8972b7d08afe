// KAM_SurfaceSpanEvaluator: a caller-owned evaluator of one NURBS surface that keeps the basis of
// the parameters it evaluated last.
#pragma once

#include <cstdint>
#include <vector>

class KAM_NurbsSurface;

// Evaluates a surface as KAM_NurbsSurface::Evaluate does, equal to rounding. Per direction it keeps
// the span, its knot reciprocals and the basis rows of the last parameter, and it keeps the net
// contracted with the u basis (and its derivatives) over the current v span. While u stays the same
// (grids walked row by row, tessellation, iso-curves) those rows are B-spline curves in v, kept as
// Taylor polynomials about both knots of the current v span: a point or its partials strictly
// inside the span cost Horner steps from the nearer knot. Knots, edges and parameters within the
// tolerance of them take the basis, as the surface does; at clamped corners the point is the corner
// control point exactly. A u that changes on two calls running (random parameters) goes to the
// surface's own evaluation. It only reads the surface, which may therefore be shared by several
// threads each with its own evaluator; one evaluator serves one thread. Every edit of the surface
// (its Generation) drops what it keeps; a knot vector taken for editing before an evaluation is to
// be taken again after it (one resized without that is never read beyond its end). Degrees above
// 5, orders above 2 and unusable data go to the surface's own Evaluate. The surface must outlive
// the evaluator or be unbound first.
class KAM_SurfaceSpanEvaluator {
public:
    static constexpr int kMaxDegree = 5;
    static constexpr int kMaxOrder = 2;

    KAM_SurfaceSpanEvaluator() = default;
    explicit KAM_SurfaceSpanEvaluator(const KAM_NurbsSurface* surface) { Bind(surface); }
    KAM_SurfaceSpanEvaluator(const KAM_SurfaceSpanEvaluator&) = delete;
    KAM_SurfaceSpanEvaluator& operator=(const KAM_SurfaceSpanEvaluator&) = delete;

    // A null surface leaves an evaluator that answers false.
    void Bind(const KAM_NurbsSurface* surface);
    const KAM_NurbsSurface* Surface() const { return m_surface; }

    // Partials of total order up to n in the surface layout, as the surface's Evaluate; false where
    // it fails.
    [[nodiscard]] bool Evaluate(double u, double v, double* values, int n, int sideU, int sideV);

private:
    static constexpr int kWidth = kMaxDegree + 1;
    // One direction's kept state: the parameter as given and as snapped, its span and the basis rows
    // (derivative r of function c at r kWidth + c) up to `order`.
    struct Direction {
        double given = 0.0;
        int side = -1;
        // The kept span's knots moved in by the tolerance: a parameter strictly between them needs
        // neither snapping nor a span search, from either side.
        double innerLow = 0.0, innerHigh = -1.0;
        double t = 0.0;
        int span = -1;
        int order = -1;
        double basis[(kMaxOrder + 1) * kWidth];
        // The knot reciprocals of every span (kam_bspline::BasisReciprocals), taken once an edit:
        // random parameters change span nearly every time, and the divisions cost more than the sums.
        std::vector<double> reciprocals;
    };
    void Forget();
    // Brings direction d to parameter t (side, order); false outside the domain.
    bool Locate(int d, double t, int side, int order);
    // Evaluation when the kept rows do not serve: the kept bases and contraction, or the surface.
    bool EvaluateKept(double u, double v, double* values, int n, int sideU, int sideV);
    // Partials up to n (<= m_rowServes) at v from the kept row polynomials; false for a zero weight.
    bool FromRows(double v, double* values, int n) const;
    // Makes the row polynomials those of the contracted rows over the located v span.
    void KeepRows(double u, int sideU);
    // Whether the knot vectors are those the kept reciprocals were taken from: a vector taken for
    // editing and resized without a new edit must not be read with them.
    bool KnotsAsSeen() const;

    const KAM_NurbsSurface* m_surface = nullptr;
    uint64_t m_generation = 0;
    bool m_fast = false;
    int m_degree[2] = {0, 0};
    int m_stride = 0;
    Direction m_direction[2];
    // The u of the last call and whether it differed from the one before: a u that changes on two
    // calls running (random parameters) goes to the surface's own evaluation, which forms both
    // bases together and keeps nothing.
    double m_lastU = 0.0;
    int m_lastSideU = -1;
    bool m_uMoved = true;
    // Incremented whenever the u basis changes, so that the contraction knows what it was made from.
    uint64_t m_uState = 0;
    // The net contracted with u basis rows 0 .. m_contractedOrder over v span m_contractedSpan:
    // row j, column b at (j kWidth + b) stride.
    uint64_t m_contractedState = ~uint64_t(0);
    int m_contractedSpan = -1;
    int m_contractedOrder = -1;
    double m_contracted[(kMaxOrder + 1) * kWidth * 4];
    // Per direction the domain moved in by the tolerance: parameters outside it snap to an edge.
    double m_inside[2][2] = {{0.0, -1.0}, {0.0, -1.0}};
    // The knot vectors as seen when the reciprocals were taken: storage, degree, count.
    const double* m_knotsSeen[2] = {nullptr, nullptr};
    int m_knotSizeSeen[2][2] = {{0, 0}, {0, 0}};
    // The contracted rows j = 0 .. m_rowOrder as polynomials in v - knot about the left (e = 0) and
    // right (1) knot of their span, coefficient i of coordinate x at m_row[e][(j kWidth + i) 4 + x].
    // They serve orders up to m_rowServes for u == m_rowU from side m_rowSideU and v strictly
    // between m_rowLow and m_rowHigh (the span's knots moved in by the tolerance; empty when
    // nothing is kept); v above m_rowMiddle takes the right knot, so that |v - knot| stays within
    // half the span and values near either knot keep their accuracy.
    double m_rowLow = 0.0, m_rowHigh = -1.0;
    double m_rowU = 0.0;
    int m_rowSideU = -1;
    int m_rowServes = -1;
    int m_rowOrder = -1;
    bool m_rowCubicSpace = false;  // cubic in v, not rational: the point takes the fixed Horner step
    // The contraction the row polynomials were made from (m_contractedState and m_contractedSpan).
    uint64_t m_rowState = ~uint64_t(0);
    int m_rowSpan = -1;
    double m_rowMiddle = 0.0;
    double m_rowKnot[2] = {0.0, 0.0};
    alignas(16) double m_row[2][(kMaxOrder + 1) * kWidth * 4];
    // Bicubic space surfaces (m_patchable) whose points come sorted by span pair but not by u (a
    // mesher, a section sweep, a bucketed analysis): the span pair of the last point that took the
    // random path, and once a third point running falls in it, the patch over that pair in power
    // form about its centre, coefficient (i 4 + j) 4 + x of (u - centre u)^i (v - centre v)^j (x = 3
    // a zero, so that each coefficient is two register pairs). It serves points strictly inside both
    // spans' inner intervals (empty when nothing is kept).
    bool m_patchable = false;
    int m_pairSpan[2] = {-1, -1};
    int m_pairRepeats = 0;  // points running in that pair after the first
    // Random points left to look at before the pairs are given up for kPairIdle points.
    static constexpr int kPairProbe = 8;
    static constexpr int kPairIdle = 56;
    int m_pairProbe = kPairProbe;
    int m_pairIdle = 0;
    double m_patchLow[2] = {0.0, 0.0}, m_patchHigh[2] = {-1.0, -1.0};
    double m_patchCentre[2] = {0.0, 0.0};
    alignas(16) double m_patch[4 * 4 * 4];
    // The point of a random parameter pair, through the patch when its span pair repeats.
    bool PairPoint(double u, double v, double* values, int sideU, int sideV);
    void KeepPatch(int spanU, int spanV);
    void PatchPoint(double u, double v, double* values) const;
    // Per v span, filled when first entered after an edit: for each knot e of the span the Taylor
    // coefficients of the basis there, coefficient i of column b at (e w + i) w + b, w = degree + 1.
    std::vector<double> m_spanTaylor;
    std::vector<unsigned char> m_spanTaylorFilled;
};
