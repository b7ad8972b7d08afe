// Surface edge alignment steps of orders 0 to 4: row counts, row curves at the samples, the per-order
// rules for strip and plane targets, corners and the write-back.
#include "kernel/fitting/surface_edge_align.h"

#include <algorithm>
#include <cmath>

#include "core/array_holder.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/fitting/alignment_rows.h"
#include "kernel/nurbs/curve_fit.h"
#include "kernel/nurbs/fit_system.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"

namespace {

// Squared lengths at or below this count as zero vectors (the double epsilon of the design).
constexpr double kSquaredZero = 2.220446049250313e-16;
// End weight of an open row fit, against 1 for the inner samples.
constexpr double kEndSampleWeight = 10.0;
// A derivative record that is not usable is taken again this fraction of the strip range inside.
constexpr double kRetryFraction = 0.001;
// Two end values of u' within this fraction of their mean count as equal when ends are combined.
constexpr double kEqualSpeedFraction = 0.01;
constexpr int kMaxOrder = 4;
// Fits of a transferred row's part along the edge: samples per sample interval, the weight of the
// part across the target's tangent plane against 1 for the rest, and the highest degree along.
constexpr int kDenseSamples = 8;
constexpr double kNormalWeight = 1000.0;
constexpr int kMaxDegreeAlong = 32;
// The strip's cross partial must be the target's own times a factor to this relative accuracy.
constexpr double kParallelTolerance = 1e-9;
// Weight ratios that agree to this relative accuracy count as equal.
constexpr double kWeightRatioTolerance = 1e-12;
// Trim tolerance of the target copies cut to the edge's range.
constexpr double kTrimTolerance = 1.0 / 8388608.0;  // 2^-23

int CountIn(const KAM_Matrix<KAM_Point3d>& grid, int direction) {
    return direction == 0 ? grid.Rows() : grid.Columns();
}
bool AtEnd(int edge) { return edge == 1 || edge == 2; }

// A row curve evaluated at the samples of its direction: the basis of every sample once per step.
struct SampleBasis {
    int degree = 0;
    KAM_Array<int> spans;
    KAM_Array<double> values;  // (degree + 1) per sample; empty span marks a missing sample
    bool Build(const KAM_KnotVector& knots, const KAM_Array<double>& params) {
        degree = knots.Degree();
        const int n = params.GetCount(), w = degree + 1;
        spans.SetCount(n);
        values.SetCount(n * w);
        KAM_Array<double> table(w * w);
        table.SetCount(w * w);
        for (int j = 0; j < n; ++j) {
            int span = -1;
            const double t = params[j];
            const int side = 2 * j < n ? 1 : -1;
            if (KAM_IsUnset(t) || !std::isfinite(t) || !knots.EvaluateBasis(t, span, table.GetData(), side) ||
                span < degree) {
                spans[j] = -1;
                continue;
            }
            spans[j] = span;
            for (int c = 0; c <= degree; ++c) values[j * w + c] = table[c];
        }
        return true;
    }
    // The rational row point and its weight function at sample j.
    void Evaluate(int j, const KAM_ObjectArray<KAM_Point3d>& points, const KAM_Array<double>& weights,
                  KAM_Point3d& point, double& weight) const {
        const int w = degree + 1, first = spans[j] - degree;
        KAM_Point3d sum{0, 0, 0};
        double wsum = 0;
        for (int c = 0; c <= degree; ++c) {
            const int i = (first + c) % points.GetCount();
            const double b = values[j * w + c] * weights[i];
            sum += b * points[i];
            wsum += b;
        }
        point = (1.0 / wsum) * sum;
        weight = wsum;
    }
};

// Coefficients q[m][l] (l = 1 .. m) of the cross derivatives D_m = sum q[m][l] (C_l - C_0) at an end,
// for m = 1 .. order, from the degree across, the end knot factors and the weights of rows 0 .. order.
struct CrossCoefficients {
    double q[kMaxOrder + 1][kMaxOrder + 1] = {};
    void Compute(int order, int degree, const double* f, const double* w) {
        q[1][1] = degree * f[0] * w[1] / w[0];
        double out[kMaxOrder];
        if (order >= 2) {
            (void)SecondDerivativeEndCoefficients(degree, f, w, out);
            for (int l = 0; l < 2; ++l) q[2][l + 1] = out[l];
        }
        if (order >= 3) {
            (void)ThirdDerivativeEndCoefficients(degree, f, w, out);
            for (int l = 0; l < 3; ++l) q[3][l + 1] = out[l];
        }
        if (order >= 4) {
            (void)FourthDerivativeEndCoefficients(degree, f, w, out);
            for (int l = 0; l < 4; ++l) q[4][l + 1] = out[l];
        }
    }
    KAM_Point3d Derivative(int m, const KAM_Point3d* c) const {
        KAM_Point3d d{0, 0, 0};
        for (int l = 1; l <= m; ++l) d += q[m][l] * (c[l] - c[0]);
        return d;
    }
};

KAM_Point3d& DerivativeOf(KAM_CurveDerivatives& r, int m) {
    return m == 1 ? r.d1 : m == 2 ? r.d2 : m == 3 ? r.d3 : r.d4;
}
const KAM_Point3d& DerivativeOf(const KAM_CurveDerivatives& r, int m) {
    return m == 1 ? r.d1 : m == 2 ? r.d2 : m == 3 ? r.d3 : r.d4;
}
KAM_Point2d& DerivativeOf(KAM_CurveDerivatives2d& r, int m) {
    return m == 1 ? r.d1 : m == 2 ? r.d2 : m == 3 ? r.d3 : r.d4;
}
const KAM_Point2d& DerivativeOf(const KAM_CurveDerivatives2d& r, int m) {
    return m == 1 ? r.d1 : m == 2 ? r.d2 : m == 3 ? r.d3 : r.d4;
}

class EdgeStep {
public:
    EdgeStep(const KAM_SurfaceEdgeAlignInputs& in, int order) : m_in(in), m_k(order) {}
    bool Run();

private:
    struct Edge {
        int a = 0, c = 1;  // along and across directions
        int degree = 0;    // degree across
        double f[kMaxOrder] = {};
        KAM_Array<double> w[kMaxOrder + 1];
        int samples = 0;
    };

    bool Prepare();
    void ReadRows();
    // Row curves 0 .. order at sample j: points, weights and the cross coefficients there.
    void RowsAt(int e, int j, int order, KAM_Point3d* c, double* w, CrossCoefficients& q) const;
    KAM_CurveDerivatives CurrentRecord(int e, int j, int order, KAM_Point3d* c, double* w, CrossCoefficients& q) const;
    int Side(int e, int j) const;
    double Retry(int e, int j) const;
    void AlignPlane(int e);
    void AlignStripOrder0(int e);
    void AlignStripOrder1(int e);
    void AlignStripHigher(int e);
    bool TargetFromDerivativeMode1(int e, KAM_ArrayHolder<KAM_Point3d>& targets);
    bool TransferRow0(int e);
    bool TransferRow1(int e, const double* alpha, const double* beta);
    bool TransferRowHigher(int e, const KAM_CurveDerivatives2d* ends);
    bool CrossDerivatives(int e, const KAM_CurveDerivatives2d* ends, const KAM_NurbsSurface& target, int side,
                          KAM_ObjectArray<KAM_Point3d>& Dk) const;
    bool SlideDerivatives(int e, const KAM_CurveDerivatives2d* ends, const KAM_NurbsSurface& target, int side,
                          KAM_ObjectArray<KAM_Point3d>& Dk) const;
    bool PrepareTargetSurface(int e, int order, KAM_NurbsSurface_ptr& target, int& side) const;
    void DerivativeModeHigher(int e, KAM_ArrayHolder<KAM_Point3d>& targets);
    void DirectionModeHigher(int e, KAM_ArrayHolder<KAM_Point3d>& targets);
    void FitRow(int e, const KAM_ArrayHolder<KAM_Point3d>& targets, double bending);
    void Corners();

    const KAM_SurfaceEdgeAlignInputs& m_in;
    const int m_k;
    int m_rowCount[4] = {0, 0, 0, 0};
    Edge m_edge[4];
    SampleBasis m_basis[2];
    KAM_EdgeRowLevel m_rows[kMaxOrder + 1];
};

bool EdgeStep::Prepare() {
    const KAM_Matrix<KAM_Point3d>& grid = *m_in.grid;
    for (int e = 0; e < 4; ++e) {
        Edge& edge = m_edge[e];
        edge.a = e % 2;
        edge.c = 1 - edge.a;
        edge.degree = m_in.knots[edge.c]->Degree();
        const KAM_Array<double>& samples = *m_in.sampleParams[edge.a];
        int base = 0;
        if (m_in.closedContinuity[edge.c] >= 0)
            base = 0;
        else if (m_in.planes[e])
            base = m_k == kMaxOrder ? 0 : m_k + 1;
        else if (m_in.strips[e] && m_in.strips[e]->IsValid() && m_in.stripParams[e] &&
                 m_in.stripParams[e]->GetCount() == samples.GetCount() && samples.GetCount() >= 2)
            base = m_in.strips[e]->ActiveOrder() + 1;
        int count = std::min({base, m_k + 1, CountIn(grid, edge.c)});
        if (m_k >= 1) count = std::min(count, edge.degree + 1);
        m_rowCount[e] = std::max(count, 0);
        edge.samples = samples.GetCount();
    }
    if (m_k >= 1) {
        for (int e = 0; e < 2; ++e) {
            const int across = CountIn(grid, m_edge[e].c);
            while (m_rowCount[e] + m_rowCount[e + 2] > across) {
                m_rowCount[e] = std::max(m_rowCount[e] - 1, 0);
                m_rowCount[e + 2] = std::max(m_rowCount[e + 2] - 1, 0);
            }
        }
    }
    bool needBasis[2] = {false, false};
    for (int e = 0; e < 4; ++e) {
        if (m_rowCount[e] == m_k + 1 && !m_in.planes[e]) needBasis[m_edge[e].a] = true;
        if (m_rowCount[e] > 0 && m_k >= 1 &&
            !EndKnotFactors(AtEnd(e) ? 1 : 0, *m_in.knots[m_edge[e].c], m_rowCount[e] - 1 > 0 ? m_rowCount[e] - 1 : 1,
                            m_edge[e].f))
            m_rowCount[e] = 0;
    }
    for (int a = 0; a < 2; ++a)
        if (needBasis[a] && !m_basis[a].Build(*m_in.knots[a], *m_in.sampleParams[a])) return false;
    return true;
}

void EdgeStep::ReadRows() {
    for (int e = 0; e < 4; ++e)
        for (int d = 0; d < m_rowCount[e]; ++d) {
            if (!GetEdgeControlRow(e, d, *m_in.grid, m_rows[d][e]) ||
                !GetEdgeWeightRow(e, d, *m_in.weights, m_edge[e].w[d]))
                m_rowCount[e] = d;
        }
}

void EdgeStep::RowsAt(int e, int j, int order, KAM_Point3d* c, double* w, CrossCoefficients& q) const {
    const Edge& edge = m_edge[e];
    for (int d = 0; d <= order; ++d) m_basis[edge.a].Evaluate(j, m_rows[d][e], edge.w[d], c[d], w[d]);
    if (order >= 1) q.Compute(order, edge.degree, edge.f, w);
}

KAM_CurveDerivatives EdgeStep::CurrentRecord(int e, int j, int order, KAM_Point3d* c, double* w,
                                             CrossCoefficients& q) const {
    RowsAt(e, j, order, c, w, q);
    KAM_CurveDerivatives r(c[0]);
    r.order = order;
    for (int m = 1; m <= order; ++m) DerivativeOf(r, m) = q.Derivative(m, c);
    return r;
}

// The evaluation side that looks into the strip range from sample j.
int EdgeStep::Side(int e, int j) const {
    const KAM_Array<double>& s = *m_in.stripParams[e];
    const bool increasing = s[s.GetCount() - 1] >= s[0];
    const bool firstHalf = 2 * j < s.GetCount();
    return (firstHalf == increasing) ? 1 : -1;
}

// The parameter of sample j moved inside the strip range by the retry step.
double EdgeStep::Retry(int e, int j) const {
    const KAM_Array<double>& s = *m_in.stripParams[e];
    const double delta = kRetryFraction * (s[s.GetCount() - 1] - s[0]);
    return 2 * j < s.GetCount() ? s[j] + delta : s[j] - delta;
}

bool IsUsable(double v) { return KAM_IsSet(v) && std::isfinite(v); }

void EdgeStep::FitRow(int e, const KAM_ArrayHolder<KAM_Point3d>& targets, double bending) {
    const Edge& edge = m_edge[e];
    const KAM_Array<double>& t = *m_in.sampleParams[edge.a];
    KAM_ArrayHolder<KAM_Point3d> points(targets.GetCount());
    KAM_Array<double> params(targets.GetCount());
    const int n = targets.GetCount();
    for (int j = 0; j < n; ++j) {
        const KAM_Point3d& p = targets[j];
        if (!IsUsable(p.x) || !IsUsable(p.y) || !IsUsable(p.z) || !IsUsable(t[j])) continue;
        points.Append(p);
        params.Append(t[j]);
    }
    const KAM_ArrayHolder<KAM_Point3d> noDerivatives(1);
    const KAM_Array<double> noParams(1);
    KAM_ArrayHolder<KAM_Point3d> out(m_rows[m_k][e].GetCount());
    if (points.GetCount() < 2) return;
    if (FitCurvePoints(points, params, noDerivatives, noParams, *m_in.knots[edge.a], m_in.closedContinuity[edge.a],
                       &edge.w[m_k], out, bending, 0.0, 0.0, kEndSampleWeight, 1.0, 1.0, 0.1) &&
        out.GetCount() == m_rows[m_k][e].GetCount()) {
        for (int i = 0; i < out.GetCount(); ++i) m_rows[m_k][e][i] = out[i];
    }
}

void EdgeStep::AlignPlane(int e) {
    const KAM_Plane& plane = *m_in.planes[e];
    const KAM_Point3d& n = plane.zAxis;
    KAM_ObjectArray<KAM_Point3d>& row = m_rows[m_k][e];
    const int count = row.GetCount();
    if (m_k == 0) {
        for (int i = 0; i < count; ++i) {
            KAM_Point3d q;
            if (plane.ClosestPointTo(row[i], q)) row[i] = q;
        }
        return;
    }
    if (m_k == 1) {
        const double sign = m_in.flipCrossDirection[e] ? -1.0 : 1.0;
        for (int i = 0; i < count; ++i) {
            const KAM_Point3d& p0 = m_rows[0][e][i];
            row[i] = p0 + sign * DotProduct3d(n, row[i] - p0) * n;
        }
        return;
    }
    // Orders 2 and 3 work on the control points: coefficients with the weights of control point i.
    const Edge& edge = m_edge[e];
    auto coefficientsAt = [&](int i, KAM_Point3d* p, CrossCoefficients& q) {
        double w[kMaxOrder + 1];
        for (int d = 0; d <= m_k; ++d) {
            p[d] = m_rows[d][e][i];
            w[d] = edge.w[d][i];
        }
        q.Compute(m_k, edge.degree, edge.f, w);
    };
    if (m_k == 2) {
        // lambda: the mean ratio of the normal parts of D2 and D1; points with no normal part in D1
        // give no ratio.
        double sum = 0;
        int used = 0;
        for (int i = 0; i < count; ++i) {
            KAM_Point3d p[kMaxOrder + 1];
            CrossCoefficients q;
            coefficientsAt(i, p, q);
            const double d1n = DotProduct3d(q.Derivative(1, p), n);
            if (std::fabs(d1n) <= KAM_ZERO_TOLERANCE) continue;
            sum += DotProduct3d(q.Derivative(2, p), n) / d1n;
            ++used;
        }
        const double lambda = used ? sum / used : 0.0;
        for (int i = 0; i < count; ++i) {
            KAM_Point3d p[kMaxOrder + 1];
            CrossCoefficients q;
            coefficientsAt(i, p, q);
            const KAM_Point3d d1 = q.Derivative(1, p), d2 = q.Derivative(2, p);
            const double err = DotProduct3d(d2, n) - lambda * DotProduct3d(d1, n);
            row[i] = p[0] + (1.0 / q.q[2][2]) * (d2 - err * n - q.q[2][1] * (p[1] - p[0]));
        }
        return;
    }
    // Order 3: the mirror image continues the surface to third order when the part of D3 across
    // the plane's normal is 3 lambda times that of D2, lambda = (D1 . D2) / |D1|^2 (constant along
    // the edge after order 2). Kept linear in the control points, so that it holds between them; it
    // gives D3 . K = 3 (D1 . D2) |K|^2 at every control point.
    for (int i = 0; i < count; ++i) {
        KAM_Point3d p[kMaxOrder + 1];
        CrossCoefficients q;
        coefficientsAt(i, p, q);
        const KAM_Point3d d1 = q.Derivative(1, p), d2 = q.Derivative(2, p), d3 = q.Derivative(3, p);
        if (d1.SquaredLength() <= kSquaredZero) continue;
        const double lambda = DotProduct3d(d1, d2) / d1.SquaredLength();
        const KAM_Point3d wanted = DotProduct3d(d3, n) * n + 3 * lambda * (d2 - DotProduct3d(d2, n) * n);
        row[i] = p[0] + (1.0 / q.q[3][3]) * (wanted - q.q[3][1] * (p[1] - p[0]) - q.q[3][2] * (p[2] - p[0]));
    }
}

// Whether a target's knots along the edge, moved onto the edge's domain, are the edge's own.
bool KnotsMatch(const KAM_KnotVector& target, const KAM_KnotVector& own) {
    const KAM_Interval d = own.Domain();
    if (!d.IsSet() || target.Degree() < 1) return false;
    KAM_KnotVector copy(target);
    if (copy.Domain() != d && !copy.SetDomainInterval(d)) return false;
    return own.IsEqual(copy, std::fabs(d.Length()) * KAM_ZERO_TOLERANCE);
}

// The first and last strip parameters of an edge as an increasing interval; reversed when they run
// backwards (a copy of the target reversed then runs on the negated values). False unless the strip
// parameters follow the samples linearly: only then does the target's own parameter run with the
// edge's, so that its rows can stand for the edge's without a change of parameter.
bool TargetCut(const KAM_Array<double>& s, const KAM_Array<double>& t, KAM_Interval& cut, bool& reversed) {
    const int n = s.GetCount();
    if (n < 2 || t.GetCount() != n || !IsUsable(s[0]) || !IsUsable(s[n - 1]) || s[0] == s[n - 1] || t[0] == t[n - 1])
        return false;
    const double scale = (s[n - 1] - s[0]) / (t[n - 1] - t[0]);
    const double tolerance = std::fabs(s[n - 1] - s[0]) * KAM_ZERO_TOLERANCE;
    for (int j = 1; j + 1 < n; ++j)
        if (!IsUsable(s[j]) || !(std::fabs(s[0] + (t[j] - t[0]) * scale - s[j]) <= tolerance)) return false;
    reversed = s[n - 1] < s[0];
    cut = reversed ? KAM_Interval(-s[0], -s[n - 1]) : KAM_Interval(s[0], s[n - 1]);
    return true;
}

// The strip's own NURBS curve becomes the boundary row when, cut to the edge's range and running
// with it, it has the edge's knots and, with its end weights moved onto the row's, the row's weights.
bool EdgeStep::TransferRow0(int e) {
    const KAM_Strip& strip = *m_in.strips[e];
    KAM_Interval cut;
    bool reversed = false;
    if (m_in.edgeTransferOrder[e] < 0 ||
        !TargetCut(*m_in.stripParams[e], *m_in.sampleParams[m_edge[e].a], cut, reversed) || !strip.HasNurbsForm())
        return false;
    const KAM_NurbsCurve3d_ptr source = strip.GetNurbsCurve();
    if (!source) return false;
    KAM_NurbsCurve3d curve(*source);
    if (reversed && !curve.Reverse()) return false;
    if (curve.Domain() != cut && !curve.Trim(cut, kTrimTolerance)) return false;
    KAM_NurbsCurveBase& engine = curve.Engine();
    if (!KnotsMatch(engine.Knots(), *m_in.knots[m_edge[e].a])) return false;
    const KAM_Array<double>& w = m_edge[e].w[0];
    KAM_ObjectArray<KAM_Point3d>& row = m_rows[0][e];
    const int m = row.GetCount();
    if (engine.Count() != m || w.GetCount() != m) return false;
    double q = 1.0;
    if (!engine.IsRational()) (void)engine.SetRational(true);  // a polynomial curve always can
    if (!engine.ChangeEndWeights(w[0], w[m - 1], q)) return false;
    for (int i = 0; i < m; ++i)
        if (engine.Weight(i) != w[i]) return false;  // exact: adoption gave the row these very weights
    KAM_ObjectArray<KAM_Point3d> points(m);
    points.SetCount(m);
    for (int i = 0; i < m; ++i)
        if (!curve.GetCV(i, points[i])) return false;
    row = points;
    return true;
}

// Indices of control point i of the row d rows inside side `side` of a surface's net.
void SideRowIndex(const KAM_NurbsSurface& s, int side, int d, int i, int& iu, int& jv) {
    const int along = side % 2, r = AtEnd(side) ? s.Count(1 - along) - 1 - d : d;
    iu = along == 0 ? i : r;
    jv = along == 0 ? r : i;
}

// Whether the weights of rows 0 .. k of both sides allow an exact transfer: on each side every
// row's weights are the boundary row's times one factor, and the two boundary rows agree up to a
// factor. Then every cross derivative is a combination of rows sharing the boundary's weights
// along the edge, on both sides alike.
bool WeightsMatch(const KAM_Array<double>* rowWeights, const KAM_NurbsSurface& target, int side, int k, int m) {
    auto proportional = [](double a, double b, double c, double d) {  // a / b == c / d
        return std::fabs(a * d - b * c) <= kWeightRatioTolerance * std::fabs(b * d);
    };
    auto targetWeight = [&](int d, int i) {
        int iu, jv;
        SideRowIndex(target, side, d, i, iu, jv);
        return target.Weight(iu, jv);
    };
    for (int i = 1; i < m; ++i) {
        if (!proportional(rowWeights[0][i], targetWeight(0, i), rowWeights[0][0], targetWeight(0, 0))) return false;
        for (int d = 1; d <= k; ++d)
            if (!proportional(rowWeights[d][i], rowWeights[0][i], rowWeights[d][0], rowWeights[0][0]) ||
                !proportional(targetWeight(d, i), targetWeight(0, i), targetWeight(d, 0), targetWeight(0, 0)))
                return false;
    }
    return true;
}

// The surface of an on-surface target strip along one of its boundary sides, cut to the edge's
// range, running with the edge and of at least `order` degree across; false unless its knots along
// are the edge's.
bool EdgeStep::PrepareTargetSurface(int e, int order, KAM_NurbsSurface_ptr& target, int& side) const {
    const KAM_CurveOnSurfaceStrip* strip = KAM_KindCast<KAM_CurveOnSurfaceStrip>(m_in.strips[e]);
    KAM_Interval cut;
    bool reversed = false;
    if (!strip || !strip->HasNurbsForm() ||
        !TargetCut(*m_in.stripParams[e], *m_in.sampleParams[m_edge[e].a], cut, reversed))
        return false;
    side = strip->BoundarySide();
    if (side < 0 || side > 3) return false;
    target = strip->NurbsSurface();
    if (!target) return false;
    const int along = side % 2, across = 1 - along;
    if (reversed && !target->Reverse(along)) return false;
    if (target->Domain(along) != cut && !target->Trim(along, cut, kTrimTolerance)) return false;
    if (!KnotsMatch(target->Knots(along), *m_in.knots[m_edge[e].a])) return false;
    if (target->Degree(across) < order && !target->IncreaseDegree(across, order)) return false;
    return target->Count(across) > order && target->IsClamped(across, AtEnd(side) ? 1 : 0);
}

// Exact transfer of order 1: the new cross derivative alpha Su + beta Sv built on the target's own
// rows at every control point, so that no fit stands between the target and the row.
bool EdgeStep::TransferRow1(int e, const double* alpha, const double* beta) {
    KAM_NurbsSurface_ptr target;
    int side = -1;
    if (!PrepareTargetSurface(e, 1, target, side)) return false;
    KAM_NurbsCurve3d_ptr R[2];
    for (int d = 0; d < 2; ++d)
        if (!target->EdgeRowCurve(side, d, R[d]) || !R[d]) return false;
    const Edge& edge = m_edge[e];
    const KAM_ObjectArray<KAM_Point3d>& row0 = m_rows[0][e];
    // Built apart and taken only when complete: on failure the caller fits the row instead.
    const int m = m_rows[1][e].GetCount();
    KAM_ObjectArray<KAM_Point3d> row1(m);
    row1.SetCount(m);
    if (R[0]->Count() != m || R[1]->Count() != m || row0.GetCount() != m) return false;
    if (edge.w[0].GetCount() != m || edge.w[1].GetCount() != m || !WeightsMatch(edge.w, *target, side, 1, m))
        return false;
    const int across = 1 - side % 2;
    double ft = 0.0;
    if (!EndKnotFactors(AtEnd(side) ? 1 : 0, target->Knots(across), 1, &ft)) return false;
    const double speed = target->Degree(across) * ft;
    KAM_ObjectArray<KAM_Point3d> p0(m), p1(m);
    p0.SetCount(m);
    p1.SetCount(m);
    for (int i = 0; i < m; ++i)
        if (!R[0]->GetCV(i, p0[i]) || !R[1]->GetCV(i, p1[i])) return false;
    auto cross = [&](int i) { return (speed * R[1]->Engine().Weight(i) / R[0]->Engine().Weight(i)) * (p1[i] - p0[i]); };
    // The strip's cross partial continues the target out of its side: the rows run the other way
    // or the same way, told by the first control point, where both are the end derivative.
    const KAM_Array<double>& s = *m_in.stripParams[e];
    const KAM_SurfaceDerivatives start = m_in.strips[e]->SurfaceDerivatives(s[0], 1, Side(e, 0));
    const double orientation = DotProduct3d(start.su, cross(0));
    if (!std::isfinite(orientation) || orientation == 0.0) return false;
    const double sign = orientation < 0 ? -1.0 : 1.0;
    const KAM_KnotVector& along = *m_in.knots[edge.a];
    const KAM_Array<double>& t = *m_in.sampleParams[edge.a];
    const double t0 = t[0], t1 = t[t.GetCount() - 1];
    const KAM_Interval domain = along.Domain(), rowDomain = R[0]->Domain();
    if (!domain.IsSet() || !rowDomain.IsSet() || t0 == t1) return false;
    const bool simple = !target->IsRational() && along.Count() == along.Degree() + 1 && along.IsClamped(-1);
    const int pa = along.Degree();
    const double L = rowDomain.Length();
    const bool alongFit = !simple && (beta[0] != 0.0 || beta[1] != 0.0);
    if (alongFit && (m_in.closedContinuity[edge.a] >= 0 || pa > kMaxDegreeAlong)) return false;
    for (int i = 0; i < m; ++i) {
        const double g = along.GrevilleAbscissa(i);
        if (!IsUsable(g)) return false;
        const double x = (g - t0) / (t1 - t0);
        const double a = (1 - x) * alpha[0] + x * alpha[1];
        KAM_Point3d v = (sign * a) * cross(i);
        if (simple) {
            if (i < pa) v += ((pa - i) * beta[0] / L) * (p0[i + 1] - p0[i]);
            if (i > 0) v += (i * beta[1] / L) * (p0[i] - p0[i - 1]);
        }
        row1[i] = row0[i] + (edge.w[0][i] / (edge.w[1][i] * edge.degree * edge.f[0])) * v;
    }
    if (!alongFit) {
        m_rows[1][e] = row1;
        return true;
    }
    // beta Sv has no exact form on the rows of a multi-span or rational edge (the Greville product
    // leaves the tangent plane by some 1e-3 rad): it is fitted densely, its part along the target's
    // normal weighted far above the rest, so that the error goes into the slide along the edge.
    const int n = t.GetCount();
    KAM_Array<double> at(kDenseSamples * (n - 1) + 1);
    for (int j = 0; j + 1 < n; ++j)
        for (int k = 0; k < kDenseSamples; ++k) at.Append(t[j] + (t[j + 1] - t[j]) * k / double(kDenseSamples));
    at.Append(t[n - 1]);
    const int pa1 = pa + 1, size = 3 * m;
    KAM_Matrix<double> normal(size, size), rhs(size, 1);
    KAM_Array<double> table(pa1 * pa1);
    table.SetCount(pa1 * pa1);
    int columns[3 * (kMaxDegreeAlong + 1)];
    double entries[3 * (kMaxDegreeAlong + 1)];
    for (int j = 0; j < at.GetCount(); ++j) {
        const double tt = at[j];
        int span = -1;
        const int towards = 2 * j < at.GetCount() ? 1 : -1;
        if (!along.EvaluateBasis(tt, span, table.GetData(), towards) || span < pa) return false;
        // Rational basis of row 1 and the weight functions of rows 0 and 1 at tt.
        double w0 = 0, w1 = 0;
        for (int c = 0; c <= pa; ++c) {
            const int i = span - pa + c;
            w0 += table[c] * edge.w[0][i];
            w1 += table[c] * edge.w[1][i];
        }
        const double x = (tt - t0) / (t1 - t0);
        const double b = (1 - x) * beta[0] + x * beta[1];
        const double r = rowDomain.ParameterAt(domain.NormalizedParameterAt(tt));
        const KAM_CurveDerivatives d0 = R[0]->DerivativesAt(r, 1, towards);
        KAM_Point3d nrm = CrossProduct3d(R[1]->PointAt(r, towards) - d0.point, d0.d1);
        if (nrm.SquaredLength() <= kSquaredZero) continue;
        nrm.Normalize();
        const KAM_Point3d goal = (b * w0 / (w1 * edge.degree * edge.f[0])) * d0.d1;
        for (int axis = 0; axis < 4; ++axis) {
            int count = 0;
            for (int c = 0; c <= pa; ++c) {
                const int i = span - pa + c;
                const double basis = table[c] * edge.w[1][i] / w1;
                if (axis < 3) {
                    columns[count] = 3 * i + axis;
                    entries[count++] = basis;
                } else {
                    for (int q = 0; q < 3; ++q) {
                        columns[count] = 3 * i + q;
                        entries[count++] = kNormalWeight * basis * nrm[q];
                    }
                }
            }
            const double value = axis < 3 ? goal[axis] : kNormalWeight * DotProduct3d(goal, nrm);
            kam_fit::AddRow(columns, entries, count, &value, normal, rhs);
        }
    }
    if (!kam_fit::SolveNormalEquations(normal, rhs)) return false;
    for (int i = 0; i < m; ++i) row1[i] += KAM_Point3d(rhs(3 * i, 0), rhs(3 * i + 1, 0), rhs(3 * i + 2, 0));
    m_rows[1][e] = row1;
    return true;
}

// Exact transfer of orders 2 to 4. Without a part along the edge: at every control point the k-th
// derivative of the curve tau -> N(u(tau), v) on the target N, with the parameter derivatives of
// `ends` made linear along the edge, expanded on the target's own rows 0 .. k (Faa di Bruno in the
// cross parameter, each cross partial the target's end combination of its rows). With a part
// along the edge, only on one polynomial span (target and surface rows of weights constant along
// the edge): the k-th derivative of the curve on the target is then a polynomial of the edge's
// degree along, and its Bernstein coefficients are those of its values. On more spans that part has no exact form
// on the rows, and the row is fitted. Row k is solved from the k-th derivative with the surface's
// own end coefficients, so that the ratio of the knot spans across enters exactly.
bool EdgeStep::TransferRowHigher(int e, const KAM_CurveDerivatives2d* ends) {
    const int k = m_k;
    bool slide = false;
    for (int i = 0; i < 2; ++i) {
        if (ends[i].order < k) return false;
        for (int m = 1; m <= k; ++m)
            if (DerivativeOf(ends[i], m).y != 0.0) slide = true;
    }
    KAM_NurbsSurface_ptr target;
    int side = -1;
    if (!PrepareTargetSurface(e, k, target, side)) return false;
    const Edge& edge = m_edge[e];
    const int m = m_rows[k][e].GetCount();
    if (target->Count(side % 2) != m) return false;
    for (int d = 0; d <= k; ++d)
        if (m_rows[d][e].GetCount() != m || edge.w[d].GetCount() != m) return false;
    if (!WeightsMatch(edge.w, *target, side, k, m)) return false;
    const KAM_Array<double>& t = *m_in.sampleParams[edge.a];
    if (t[0] == t[t.GetCount() - 1]) return false;
    // Built apart and taken only when complete: on failure the caller fits the row instead.
    KAM_ObjectArray<KAM_Point3d> Dk(m);
    Dk.SetCount(m);
    if (slide) {
        if (!SlideDerivatives(e, ends, *target, side, Dk)) return false;
    } else if (!CrossDerivatives(e, ends, *target, side, Dk)) {
        return false;
    }
    KAM_ObjectArray<KAM_Point3d> row(m);
    row.SetCount(m);
    for (int i = 0; i < m; ++i) {
        KAM_Point3d P[kMaxOrder + 1];
        double w[kMaxOrder + 1];
        for (int d = 0; d <= k; ++d) {
            P[d] = m_rows[d][e][i];
            w[d] = edge.w[d][i];
        }
        CrossCoefficients q;
        q.Compute(k, edge.degree, edge.f, w);
        if (!std::isfinite(q.q[k][k]) || q.q[k][k] == 0.0) return false;
        KAM_Point3d lower{0, 0, 0};
        for (int l = 1; l < k; ++l) lower += q.q[k][l] * (P[l] - P[0]);
        row[i] = P[0] + (1.0 / q.q[k][k]) * (Dk[i] - lower);
        if (!IsUsable(row[i].x) || !IsUsable(row[i].y) || !IsUsable(row[i].z)) return false;
    }
    m_rows[k][e] = row;
    return true;
}

// The k-th cross derivative per control point from the target's rows, without a part along.
bool EdgeStep::CrossDerivatives(int e, const KAM_CurveDerivatives2d* ends, const KAM_NurbsSurface& target, int side,
                                KAM_ObjectArray<KAM_Point3d>& Dk) const {
    const int k = m_k, m = Dk.GetCount();
    const int across = 1 - side % 2;
    double ft[kMaxOrder] = {};
    if (!EndKnotFactors(AtEnd(side) ? 1 : 0, target.Knots(across), k, ft)) return false;
    const int pt = target.Degree(across);
    // Control point i of the target's row d from its side, with its weight.
    auto targetPoint = [&](int d, int i, KAM_Point3d& p, double& w) {
        int iu, jv;
        SideRowIndex(target, side, d, i, iu, jv);
        w = target.Weight(iu, jv);
        return target.GetCV(iu, jv, p) && IsUsable(w) && w != 0.0;
    };
    // The target's cross partials X_1 .. X_k at control point i, into the target.
    auto partials = [&](int i, KAM_Point3d* X) {
        KAM_Point3d R[kMaxOrder + 1];
        double w[kMaxOrder + 1];
        for (int d = 0; d <= k; ++d)
            if (!targetPoint(d, i, R[d], w[d])) return false;
        CrossCoefficients q;
        q.Compute(k, pt, ft, w);
        for (int j = 1; j <= k; ++j) X[j] = q.Derivative(j, R);
        return true;
    };
    // The strip's cross partial is the target's into its side times a factor (a sign, as built on
    // a side): told at the corner, where the end combination is the derivative itself.
    const KAM_Array<double>& s = *m_in.stripParams[e];
    KAM_Point3d X[kMaxOrder + 1];
    if (!partials(0, X) || X[1].SquaredLength() <= kSquaredZero) return false;
    const KAM_SurfaceDerivatives start = m_in.strips[e]->SurfaceDerivatives(s[0], 1, Side(e, 0));
    const double factor = DotProduct3d(start.su, X[1]) / X[1].SquaredLength();
    if (!std::isfinite(factor) || factor == 0.0 ||
        (start.su - factor * X[1]).Length() > kParallelTolerance * start.su.Length())
        return false;
    const KAM_KnotVector& knotsAlong = *m_in.knots[m_edge[e].a];
    const KAM_Array<double>& t = *m_in.sampleParams[m_edge[e].a];
    const double t0 = t[0], t1 = t[t.GetCount() - 1];
    for (int i = 0; i < m; ++i) {
        const double g = knotsAlong.GrevilleAbscissa(i);
        if (!IsUsable(g) || !partials(i, X)) return false;
        const double x = (g - t0) / (t1 - t0);
        double c[kMaxOrder + 1] = {};
        for (int r = 1; r <= k; ++r)
            c[r] = factor * ((1 - x) * DerivativeOf(ends[0], r).x + x * DerivativeOf(ends[1], r).x);
        // Bell polynomials: the k-th derivative of N(c(tau)) from the partials X_j.
        if (k == 2)
            Dk[i] = c[2] * X[1] + (c[1] * c[1]) * X[2];
        else if (k == 3)
            Dk[i] = c[3] * X[1] + (3 * c[1] * c[2]) * X[2] + (c[1] * c[1] * c[1]) * X[3];
        else
            Dk[i] = c[4] * X[1] + (4 * c[1] * c[3] + 3 * c[2] * c[2]) * X[2] + (6 * c[1] * c[1] * c[2]) * X[3] +
                    (c[1] * c[1] * c[1] * c[1]) * X[4];
    }
    return true;
}

// The k-th cross derivative per control point with a part along the edge, on one polynomial span:
// the derivative of the curve on the strip at the edge's degree + 1 stations and more, made into
// the Bernstein coefficients that carry these values (without fairing: they are those of a
// polynomial of that degree).
bool EdgeStep::SlideDerivatives(int e, const KAM_CurveDerivatives2d* ends, const KAM_NurbsSurface& target, int side,
                                KAM_ObjectArray<KAM_Point3d>& Dk) const {
    const Edge& edge = m_edge[e];
    const KAM_KnotVector& knotsAlong = *m_in.knots[edge.a];
    const int k = m_k, m = Dk.GetCount(), pa = knotsAlong.Degree();
    if (knotsAlong.Count() != pa + 1 || !knotsAlong.IsClamped(-1) || m_in.closedContinuity[edge.a] >= 0) return false;
    // Weights that vary along the rows would make the derivatives rational along the edge.
    int iu, jv;
    SideRowIndex(target, side, 0, 0, iu, jv);
    const double w0 = target.Weight(iu, jv);
    for (int i = 1; i < m; ++i) {
        SideRowIndex(target, side, 0, i, iu, jv);
        if (edge.w[0][i] != edge.w[0][0] || target.Weight(iu, jv) != w0) return false;
    }
    const KAM_Strip& strip = *m_in.strips[e];
    const KAM_Array<double>& s = *m_in.stripParams[e];
    const KAM_Array<double>& t = *m_in.sampleParams[edge.a];
    const int n = t.GetCount();
    const double t0 = t[0], t1 = t[n - 1], s0 = s[0], s1 = s[n - 1];
    const int stations = 2 * (pa + 1);
    KAM_ArrayHolder<KAM_Point3d> values(stations);
    KAM_Array<double> at(stations);
    for (int j = 0; j < stations; ++j) {
        const double x = double(j) / (stations - 1);
        const bool firstHalf = 2 * j < stations;
        const int towards = (firstHalf == (s1 >= s0)) ? 1 : -1;
        const KAM_SurfaceDerivatives rec = strip.SurfaceDerivatives((1 - x) * s0 + x * s1, k, towards);
        KAM_CurveDerivatives2d pc;
        pc.order = k;
        for (int r = 1; r <= k; ++r)
            DerivativeOf(pc, r) = (1 - x) * DerivativeOf(ends[0], r) + x * DerivativeOf(ends[1], r);
        const KAM_CurveDerivatives on = rec.CurveOnSurfaceDerivatives(pc);
        if (on.order < k) return false;
        const KAM_Point3d& d = DerivativeOf(on, k);
        if (!IsUsable(d.x) || !IsUsable(d.y) || !IsUsable(d.z)) return false;
        values.Append(d);
        at.Append((1 - x) * t0 + x * t1);
    }
    const KAM_ArrayHolder<KAM_Point3d> noDerivatives(1);
    const KAM_Array<double> noParams(1);
    KAM_ArrayHolder<KAM_Point3d> out(m);
    if (!FitCurvePoints(values, at, noDerivatives, noParams, knotsAlong, -1, nullptr, out, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0,
                        0.1) ||
        out.GetCount() != m)
        return false;
    for (int i = 0; i < m; ++i) Dk[i] = out[i];
    return true;
}

void EdgeStep::AlignStripOrder0(int e) {
    if (TransferRow0(e)) return;
    const KAM_Strip& strip = *m_in.strips[e];
    const KAM_Array<double>& s = *m_in.stripParams[e];
    KAM_ArrayHolder<KAM_Point3d> targets(s.GetCount());
    for (int j = 0; j < s.GetCount(); ++j)
        targets.Append(IsUsable(s[j]) ? strip.PointAt(s[j], Side(e, j)) : KAM_UNSET_POINT);
    FitRow(e, targets, 0.0);
}

// Linear blend of two end values at sample j of n.
template <class T>
T Blend(const T& start, const T& end, int j, int n) {
    return ((n - 1 - j) / double(n - 1)) * start + (j / double(n - 1)) * end;
}

void EdgeStep::AlignStripOrder1(int e) {
    const KAM_Strip& strip = *m_in.strips[e];
    const KAM_Array<double>& s = *m_in.stripParams[e];
    const int n = s.GetCount();
    KAM_ArrayHolder<KAM_Point3d> targets(n);
    if (m_in.transferOrder[e] >= 1) {
        if (TargetFromDerivativeMode1(e, targets)) FitRow(e, targets, m_in.smoothingWeights[e]);
        return;
    }
    if (!IsUsable(s[0]) || !IsUsable(s[n - 1])) return;
    const bool closedAlong = m_in.closedContinuity[m_edge[e].a] >= 0;
    const int(&endCont)[2] = m_in.endContinuity[e];
    double length[2] = {0, 0}, mEnd[2] = {0, 0};
    KAM_Point3d c[kMaxOrder + 1];
    double w[kMaxOrder + 1];
    CrossCoefficients q;
    for (int i = 0; i < 2; ++i) {
        const int j = i == 0 ? 0 : n - 1;
        double sj = s[j];
        KAM_SurfaceDerivatives rec = strip.SurfaceDerivativesAt(sj, 1, Side(e, j));
        if (!rec.IsRegular()) {
            sj = Retry(e, j);
            rec = strip.SurfaceDerivativesAt(sj, 1, Side(e, j));
        }
        const KAM_Point3d T = strip.TangentAt(sj, Side(e, j));
        rec.ComputeNormal();
        RowsAt(e, j, 1, c, w, q);
        const KAM_Point3d d = c[1] - c[0];
        mEnd[i] = DotProduct3d(CrossProduct3d(T, rec.normal), d);
        const double factor = m_in.scaleFactors[e][i];
        if (factor != 0.0) {
            length[i] = factor * d.Length();
            mEnd[i] *= factor;
        }
    }
    if (closedAlong) {
        if (length[0] == 0.0 || length[1] == 0.0) {
            length[0] = length[1] = length[0] == 0.0 ? length[1] : length[0];
        } else {
            double P = length[0] * length[1] > 0
                           ? 0.5 * (length[0] + length[1])
                           : (std::fabs(length[0]) > std::fabs(length[1]) ? length[0] : length[1]);
            if (std::fabs(P) > std::fabs(1.5 * length[0])) P = 1.5 * length[0];
            if (std::fabs(P) > std::fabs(1.5 * length[1])) P = 1.5 * length[1];
            length[0] = length[1] = P;
        }
        mEnd[0] = mEnd[1] = std::fabs(mEnd[0]) > std::fabs(mEnd[1]) ? mEnd[0] : mEnd[1];
    }
    if (m_in.flipCrossDirection[e]) {
        for (int i = 0; i < 2; ++i) {
            length[i] = -length[i];
            mEnd[i] = -mEnd[i];
        }
    }
    const bool anyA = endCont[0] >= 1 || endCont[1] >= 1, anyB = endCont[0] < 1 || endCont[1] < 1;
    for (int j = 0; j < n; ++j) {
        if (!IsUsable(s[j]) || m_basis[m_edge[e].a].spans[j] < 0) {
            targets.Append(KAM_UNSET_POINT);
            continue;
        }
        RowsAt(e, j, 1, c, w, q);
        const KAM_Point3d dj = c[1] - c[0];
        KAM_Point3d A = c[1], B = c[1], T{0, 0, 0}, N{0, 0, 1};
        if (anyA) {
            KAM_SurfaceDerivatives rec = strip.SurfaceDerivatives(s[j], 1, Side(e, j));
            if (!rec.IsRegular()) rec = strip.SurfaceDerivatives(Retry(e, j), 1, Side(e, j));
            KAM_Point3d u = rec.su;
            u.Normalize();
            A = c[0] + DotProduct3d(u, dj) * u;
            T = rec.sv;
            rec.ComputeNormal();
            N = rec.normal;
        }
        if (anyB) {
            double sj = s[j];
            KAM_SurfaceDerivatives rec = strip.SurfaceDerivativesAt(sj, 1, Side(e, j));
            if (!rec.IsRegular()) {
                sj = Retry(e, j);
                rec = strip.SurfaceDerivativesAt(sj, 1, Side(e, j));
            }
            T = strip.TangentAt(sj, Side(e, j));
            rec.ComputeNormal();
            N = rec.normal;
            B = c[1] - DotProduct3d(N, dj) * N;
        }
        KAM_Point3d point;
        if (endCont[0] < 1 && endCont[1] < 1)
            point = B;
        else if (endCont[0] < 1)
            point = Blend(B, A, j, n);
        else if (endCont[1] < 1)
            point = Blend(A, B, j, n);
        else
            point = A;
        KAM_Point3d D = point - c[0];
        if ((length[0] != 0.0 || length[1] != 0.0) && D.SquaredLength() > kSquaredZero) {
            const double L0 = length[0] != 0.0 ? length[0] : D.Length();
            const double L1 = length[1] != 0.0 ? length[1] : D.Length();
            const double wanted = Blend(L0, L1, j, n);
            point = c[0] + (wanted / D.Length()) * D;
            D = point - c[0];
        }
        if (DotProduct3d(CrossProduct3d(T, N), D) * Blend(mEnd[0], mEnd[1], j, n) < 0) point = c[0] - D;
        targets.Append(point);
    }
    FitRow(e, targets, m_in.smoothingWeights[e]);
}

// Derivative mode of order 1: the new cross derivative alpha Su + beta Sv of the strip's partials,
// alpha and beta linear along the edge. False when there is nothing to fit: the ends are missing,
// or the row was transferred exactly from the target's own rows.
bool EdgeStep::TargetFromDerivativeMode1(int e, KAM_ArrayHolder<KAM_Point3d>& targets) {
    const KAM_Strip& strip = *m_in.strips[e];
    const KAM_Array<double>& s = *m_in.stripParams[e];
    const KAM_Array<double>& t = *m_in.sampleParams[m_edge[e].a];
    const int n = s.GetCount();
    if (!IsUsable(s[0]) || !IsUsable(s[n - 1]) || m_basis[m_edge[e].a].spans[0] < 0 ||
        m_basis[m_edge[e].a].spans[n - 1] < 0)
        return false;
    const bool closedAlong = m_in.closedContinuity[m_edge[e].a] >= 0;
    double alpha[2], beta[2];
    const double* factor = m_in.scaleFactors[e];
    KAM_Point3d c[kMaxOrder + 1];
    double w[kMaxOrder + 1];
    CrossCoefficients q;
    for (int i = 0; i < 2; ++i) {
        const int j = i == 0 ? 0 : n - 1;
        const KAM_CurveDerivatives cur = CurrentRecord(e, j, 1, c, w, q);
        const KAM_Point3d& Dv = cur.d1;
        KAM_SurfaceDerivatives rec = strip.SurfaceDerivatives(s[j], 1, Side(e, j));
        alpha[i] = 1.0;
        beta[i] = 0.0;
        if (Dv.SquaredLength() <= kSquaredZero) continue;
        const KAM_CurveDerivatives2d pc = rec.ParameterCurveDerivatives(cur);
        alpha[i] = pc.d1.x;
        beta[i] = pc.d1.y;
        const double ci = factor[i] != 0.0 ? factor[i] : 1.0;
        if (std::fabs(alpha[i]) <= KAM_ZERO_TOLERANCE) {
            beta[i] = 0.0;
            alpha[i] =
                rec.su.SquaredLength() / Dv.SquaredLength() <= kSquaredZero ? 1.0 : ci * Dv.Length() / rec.su.Length();
            continue;
        }
        if (m_in.endContinuity[e][i] >= 1 || (closedAlong && m_in.endContinuity[e][1 - i] >= 1) ||
            std::fabs(beta[i]) < KAM_ZERO_TOLERANCE)
            beta[i] = 0.0;
        if (factor[i] != 0.0) {
            const double len = (alpha[i] * rec.su + beta[i] * rec.sv).Length();
            if (len > 0) {
                const double scale = factor[i] * Dv.Length() / len;
                alpha[i] *= scale;
                beta[i] *= scale;
            }
        }
    }
    if ((factor[0] == 0.0 && factor[1] == 0.0) || closedAlong) {
        double P = alpha[0] * alpha[1] > 0 ? 0.5 * (alpha[0] + alpha[1])
                                           : (std::fabs(alpha[0]) > std::fabs(alpha[1]) ? alpha[0] : alpha[1]);
        if (std::fabs(P) > std::fabs(1.5 * alpha[0])) P = std::copysign(std::fabs(1.5 * alpha[0]), P);
        if (std::fabs(P) > std::fabs(1.5 * alpha[1])) P = std::copysign(std::fabs(1.5 * alpha[1]), P);
        for (int i = 0; i < 2; ++i) {
            if (std::fabs(alpha[i]) > KAM_ZERO_TOLERANCE) beta[i] *= P / alpha[i];
            alpha[i] = P;
        }
    } else if (factor[0] == 0.0) {
        if (std::fabs(alpha[0]) > KAM_ZERO_TOLERANCE) beta[0] *= alpha[1] / alpha[0];
        alpha[0] = alpha[1];
    } else if (factor[1] == 0.0) {
        if (std::fabs(alpha[1]) > KAM_ZERO_TOLERANCE) beta[1] *= alpha[0] / alpha[1];
        alpha[1] = alpha[0];
    } else if (alpha[0] * alpha[1] < 0) {
        const int i = std::fabs(alpha[0] / factor[0]) < std::fabs(alpha[1] / factor[1]) ? 0 : 1;
        alpha[i] = -alpha[i];
        beta[i] = -beta[i];
    }
    if (m_in.flipCrossDirection[e]) {
        for (int i = 0; i < 2; ++i) {
            alpha[i] = -alpha[i];
            beta[i] = -beta[i];
        }
    }
    if (m_in.edgeTransferOrder[e] >= 1 && TransferRow1(e, alpha, beta)) return false;
    const double t0 = t[0], t1 = t[n - 1];
    for (int j = 0; j < n; ++j) {
        if (!IsUsable(s[j]) || m_basis[m_edge[e].a].spans[j] < 0) {
            targets.Append(KAM_UNSET_POINT);
            continue;
        }
        const double x = t1 != t0 ? (t[j] - t0) / (t1 - t0) : 0.0;
        const KAM_SurfaceDerivatives rec = strip.SurfaceDerivatives(s[j], 1, Side(e, j));
        const double aj = (1 - x) * alpha[0] + x * alpha[1], bj = (1 - x) * beta[0] + x * beta[1];
        RowsAt(e, j, 1, c, w, q);
        targets.Append(c[0] + (1.0 / q.q[1][1]) * (aj * rec.su + bj * rec.sv));
    }
    return true;
}

void EdgeStep::DirectionModeHigher(int e, KAM_ArrayHolder<KAM_Point3d>& targets) {
    const KAM_Strip& strip = *m_in.strips[e];
    const KAM_Array<double>& s = *m_in.stripParams[e];
    const int n = s.GetCount(), k = m_k;
    const int(&endCont)[2] = m_in.endContinuity[e];
    const bool anyA = endCont[0] >= k || endCont[1] >= k, anyB = endCont[0] < k || endCont[1] < k;
    KAM_Point3d c[kMaxOrder + 1];
    double w[kMaxOrder + 1];
    CrossCoefficients q;
    for (int j = 0; j < n; ++j) {
        if (!IsUsable(s[j]) || m_basis[m_edge[e].a].spans[j] < 0) {
            targets.Append(KAM_UNSET_POINT);
            continue;
        }
        const KAM_CurveDerivatives cur = CurrentRecord(e, j, k, c, w, q);
        const KAM_Point3d& Dk = DerivativeOf(cur, k);
        const double qkk = q.q[k][k];
        KAM_Point3d A = c[k], B = c[k];
        if (anyA) {
            KAM_CurveDerivatives cross = strip.CrossDerivatives(s[j], k, Side(e, j));
            if (cross.d1.SquaredLength() < KAM_ZERO_TOLERANCE)
                cross = strip.CrossDerivatives(Retry(e, j), k, Side(e, j));
            KAM_CurveDerivatives like = cross.ReparametrizedLike(cur);
            A = c[k] + (1.0 / qkk) * (DerivativeOf(like, k) - Dk);
        }
        if (anyB) {
            KAM_SurfaceDerivatives rec = strip.SurfaceDerivativesAt(s[j], k, Side(e, j));
            if (!rec.IsRegular()) rec = strip.SurfaceDerivativesAt(Retry(e, j), k, Side(e, j));
            KAM_CurveDerivatives projected = rec.ProjectCurveDerivatives(cur);
            if (projected.order >= k) B = c[k] + (1.0 / qkk) * (DerivativeOf(projected, k) - Dk);
        }
        if (endCont[0] < k && endCont[1] < k)
            targets.Append(B);
        else if (endCont[0] < k)
            targets.Append(Blend(B, A, j, n));
        else if (endCont[1] < k)
            targets.Append(Blend(A, B, j, n));
        else
            targets.Append(A);
    }
}

// Derivative mode of orders 2 to 4: the parameter-plane derivatives of the current cross curve in
// the strip's virtual surface at both ends, made linear along the edge; the new k-th derivative is
// that of the curve on the strip surface with those derivatives.
void EdgeStep::DerivativeModeHigher(int e, KAM_ArrayHolder<KAM_Point3d>& targets) {
    const KAM_Strip& strip = *m_in.strips[e];
    const KAM_Array<double>& s = *m_in.stripParams[e];
    const KAM_Array<double>& t = *m_in.sampleParams[m_edge[e].a];
    const int n = s.GetCount(), k = m_k;
    if (!IsUsable(s[0]) || !IsUsable(s[n - 1]) || m_basis[m_edge[e].a].spans[0] < 0 ||
        m_basis[m_edge[e].a].spans[n - 1] < 0)
        return;
    const bool closedAlong = m_in.closedContinuity[m_edge[e].a] >= 0;
    const double* factor = m_in.scaleFactors[e];
    KAM_CurveDerivatives2d ends[2];
    KAM_Point3d c[kMaxOrder + 1];
    double w[kMaxOrder + 1];
    CrossCoefficients q;
    for (int i = 0; i < 2; ++i) {
        const int j = i == 0 ? 0 : n - 1;
        const KAM_CurveDerivatives cur = CurrentRecord(e, j, k, c, w, q);
        KAM_SurfaceDerivatives rec = strip.SurfaceDerivatives(s[j], k, Side(e, j));
        KAM_CurveDerivatives2d pc = rec.ParameterCurveDerivatives(cur);
        if (pc.order < k) return;
        for (int m = 1; m <= k; ++m) {
            KAM_Point2d& dm = DerivativeOf(pc, m);
            if (m_in.endContinuity[e][i] >= m || (closedAlong && m_in.endContinuity[e][1 - i] >= m) ||
                std::fabs(dm.y) < KAM_ZERO_TOLERANCE)
                dm.y = 0.0;
        }
        if (factor[i] != 0.0) {
            const KAM_Point3d Dk = DerivativeOf(cur, k);
            const KAM_Point3d rest = Dk - rec.ChainTerm(k, pc);
            KAM_Point2d& dk = DerivativeOf(pc, k);
            const KAM_Point3d R = dk.x * rec.su + dk.y * rec.sv;
            if (rest.SquaredLength() > kSquaredZero && R.SquaredLength() / rest.SquaredLength() > kSquaredZero) {
                const double scale = factor[i] * rest.Length() / R.Length();
                dk.x *= scale;
                dk.y *= scale;
            }
        }
        ends[i] = pc;
    }
    double& uk0 = DerivativeOf(ends[0], k).x;
    double& uk1 = DerivativeOf(ends[1], k).x;
    if (closedAlong) {
        uk0 = uk1 = 0.5 * (uk0 + uk1);
    } else if (factor[0] == 0.0 && factor[1] == 0.0) {
        if (std::fabs(ends[1].d1.x - ends[0].d1.x) <
            kEqualSpeedFraction * std::fabs(0.5 * (ends[0].d1.x + ends[1].d1.x)))
            uk0 = uk1 = 0.5 * (uk0 + uk1);
    } else if (factor[0] == 0.0) {
        uk0 = uk1;
    } else if (factor[1] == 0.0) {
        uk1 = uk0;
    }
    // Taken over exactly: no target points, so nothing is fitted.
    if (m_in.edgeTransferOrder[e] >= k && TransferRowHigher(e, ends)) return;
    const double t0 = t[0], t1 = t[n - 1];
    for (int j = 0; j < n; ++j) {
        if (!IsUsable(s[j]) || m_basis[m_edge[e].a].spans[j] < 0) {
            targets.Append(KAM_UNSET_POINT);
            continue;
        }
        const double x = t1 != t0 ? (t[j] - t0) / (t1 - t0) : 0.0;
        KAM_CurveDerivatives2d pc;
        pc.order = k;
        for (int m = 1; m <= k; ++m)
            DerivativeOf(pc, m) = (1 - x) * DerivativeOf(ends[0], m) + x * DerivativeOf(ends[1], m);
        const KAM_CurveDerivatives cur = CurrentRecord(e, j, k, c, w, q);
        const KAM_SurfaceDerivatives rec = strip.SurfaceDerivatives(s[j], k, Side(e, j));
        KAM_CurveDerivatives on = rec.CurveOnSurfaceDerivatives(pc);
        if (on.order < k) {
            targets.Append(KAM_UNSET_POINT);
            continue;
        }
        const KAM_Point3d Dk = DerivativeOf(cur, k);
        targets.Append(c[k] + (1.0 / q.q[k][k]) * (DerivativeOf(on, k) - Dk));
    }
}

void EdgeStep::AlignStripHigher(int e) {
    KAM_ArrayHolder<KAM_Point3d> targets(m_in.stripParams[e]->GetCount());
    if (m_in.transferOrder[e] >= m_k)
        DerivativeModeHigher(e, targets);
    else
        DirectionModeHigher(e, targets);
    if (targets.GetCount() == m_in.stripParams[e]->GetCount()) FitRow(e, targets, m_in.smoothingWeights[e]);
}

void EdgeStep::Corners() {
    for (int e = 0; e < 4; ++e) {
        const int p = (e + 3) % 4;
        if (m_k == 0) {
            if (m_rowCount[p] > 0 && m_rowCount[e] > 0) (void)AverageEdgeRowCorner(e, 0, p, 0, m_rows);  // neighbours
            continue;
        }
        const int k = m_k;
        if (m_rowCount[p] > k && m_rowCount[e] > k) (void)AverageEdgeRowCorner(e, k, p, k, m_rows);  // neighbours
        for (int d = 0; d < k; ++d)
            if (m_rowCount[p] > d && m_rowCount[e] > k) (void)CopyEdgeRowCorner(p, d, e, k, m_rows);  // neighbours
        for (int d = 0; d < k; ++d)
            if (m_rowCount[e] > d && m_rowCount[p] > k) (void)CopyEdgeRowCorner(e, d, p, k, m_rows);  // neighbours
    }
}

bool EdgeStep::Run() {
    if (!m_in.grid || !m_in.weights || !m_in.knots[0] || !m_in.knots[1] || !m_in.sampleParams[0] ||
        !m_in.sampleParams[1])
        return false;
    const KAM_Matrix<KAM_Point3d>& grid = *m_in.grid;
    if (m_in.weights->Rows() != grid.Rows() || m_in.weights->Columns() != grid.Columns() ||
        m_in.knots[0]->Count() != grid.Rows() || m_in.knots[1]->Count() != grid.Columns())
        return false;
    if (!Prepare()) return false;
    ReadRows();
    for (int e = 0; e < 4; ++e) {
        if (m_rowCount[e] != m_k + 1) continue;
        if (m_in.planes[e])
            AlignPlane(e);
        else if (m_k == 0)
            AlignStripOrder0(e);
        else if (m_k == 1)
            AlignStripOrder1(e);
        else
            AlignStripHigher(e);
    }
    Corners();
    return ApplyEdgeRows(m_rowCount, m_rows, *m_in.grid, *m_in.knots[0], *m_in.knots[1], m_in.blendFactor);
}

}  // namespace

bool AlignSurfaceEdgeOrder0(const KAM_SurfaceEdgeAlignInputs& in) { return EdgeStep(in, 0).Run(); }
bool AlignSurfaceEdgeOrder1(const KAM_SurfaceEdgeAlignInputs& in) { return EdgeStep(in, 1).Run(); }
bool AlignSurfaceEdgeOrder2(const KAM_SurfaceEdgeAlignInputs& in) { return EdgeStep(in, 2).Run(); }
bool AlignSurfaceEdgeOrder3(const KAM_SurfaceEdgeAlignInputs& in) { return EdgeStep(in, 3).Run(); }
bool AlignSurfaceEdgeOrder4(const KAM_SurfaceEdgeAlignInputs& in) { return EdgeStep(in, 4).Run(); }
