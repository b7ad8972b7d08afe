// Relaxation of interior control points of curves, surfaces and triangular Bezier patches.
#include "kernel/strips/control_point_relaxation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"

namespace {

// Knots of the relaxed curve that the input has and it lacks are found and inserted at this
// tolerance: they are copies of the input's own values.
constexpr double kKnotMergeTolerance = KAM_DOUBLE_EPSILON;

std::size_t At(int i, int width) { return std::size_t(i) * std::size_t(width); }

bool AllFinite(const double* values, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

// Inner points of a single Bezier span between cv[c - 1] and cv[n - b], c, b >= 1.
void RelaxBezierSpan(double* cv, int width, int n, int c, int b) {
    const int gaps = n - b - c + 1;
    const double* p0 = cv + At(c - 1, width);
    const double* p1 = cv + At(n - b, width);
    std::vector<double> t0(static_cast<std::size_t>(width), 0.0), t1(static_cast<std::size_t>(width), 0.0);
    for (int k = 0; k < width; ++k) {
        if (c >= 2) t0[std::size_t(k)] = p0[k] + gaps * (p0[k] - cv[At(c - 2, width) + std::size_t(k)]);
        if (b >= 2) t1[std::size_t(k)] = p1[k] + gaps * (p1[k] - cv[At(n - b + 1, width) + std::size_t(k)]);
    }
    if (c == 1) t0 = t1;
    if (b == 1) t1 = t0;
    const bool straight = c == 1 && b == 1;
    for (int i = 1; i < gaps; ++i) {
        const double s = double(i) / gaps;
        double* q = cv + At(c - 1 + i, width);
        for (int k = 0; k < width; ++k) {
            const double line = (1 - s) * p0[k] + s * p1[k];
            if (straight) {
                q[k] = line;
                continue;
            }
            const double arc =
                (1 - s) * (1 - s) * p0[k] + s * (1 - s) * (t0[std::size_t(k)] + t1[std::size_t(k)]) + s * s * p1[k];
            q[k] = 0.25 * arc + 0.75 * line;
        }
    }
}

// The first `count` control points q of a curve of degree d clamped at k[0] (knots without
// phantom ends) whose derivatives there are deriv[0 .. count - 1]; each is solved from the
// derivative control points, the one of order r being linear in q[0 .. r].
bool SolveStartPoints(const double* k, int d, int width, int count, const double* deriv, double* q) {
    std::vector<double> r(std::size_t(count) * std::size_t(count) * std::size_t(width));
    auto R = [&](int order, int i) {
        return &r[(std::size_t(order) * std::size_t(count) + std::size_t(i)) * std::size_t(width)];
    };
    for (int n = 0; n < count; ++n) {
        // With q[n] = 0 the derivative control point of order n at the start holds the part of
        // the derivative that q[0 .. n - 1] give; q[n] enters it with the factor `lead`.
        std::fill(q + At(n, width), q + At(n + 1, width), 0.0);
        for (int i = 0; i <= n; ++i) std::copy(q + At(i, width), q + At(i + 1, width), R(0, i));
        double lead = 1;
        for (int s = 1; s <= n; ++s) {
            for (int i = 0; i <= n - s; ++i) {
                const double h = k[i + d] - k[i + s - 1];
                if (!(h > 0)) return false;
                const double f = (d - s + 1) / h;
                for (int x = 0; x < width; ++x) R(s, i)[x] = f * (R(s - 1, i + 1)[x] - R(s - 1, i)[x]);
            }
            lead *= (d - s + 1) / (k[n - s + d] - k[n - 1]);
        }
        double* out = q + At(n, width);
        for (int x = 0; x < width; ++x) out[x] = (deriv[At(n, width) + std::size_t(x)] - R(n, 0)[x]) / lead;
    }
    return AllFinite(q, At(count, width));
}

// Knots of the relaxed curve: the input's distinct values lose `remove` copies, each time the
// interior value of lowest multiplicity, then the one with the closest neighbours, then the first.
bool ReducedKnots(const KAM_KnotVector& knots, int remove, KAM_KnotVector& out) {
    KAM_Array<double> values;
    KAM_Array<int> mult;
    if (!knots.GetDistinctKnots(values, mult)) return false;
    for (int r = 0; r < remove; ++r) {
        int best = -1;
        for (int i = 1; i + 1 < values.GetCount(); ++i) {
            if (best < 0 || mult[i] < mult[best] ||
                (mult[i] == mult[best] && values[i + 1] - values[i - 1] < values[best + 1] - values[best - 1]))
                best = i;
        }
        if (best < 0) return false;
        if (--mult[best] == 0) {
            values.Remove(best);
            mult.Remove(best);
        }
    }
    out = KAM_KnotVector(knots.Degree(), values, mult);
    return out.IsValid(false);
}

// The curve rule on one engine of any dimension, in place; see RelaxInteriorControlPoints.
bool RelaxEngine(KAM_NurbsCurveBase& e, int c, int b) {
    if (c < 0 || b < 0) return false;
    const int n = e.Count(), d = e.Degree(), w = e.Stride(), dim = e.Dimension();
    if (int64_t(c) + b >= n) return true;
    if (!e.IsValid() || !e.Values() || !e.Knots().IsClamped(-1) || !AllFinite(e.Values(), At(n, w))) return false;
    const KAM_KnotVector& knots = e.Knots();
    if (knots.SpanCount() == 1 && c >= 1 && b >= 1) {
        RelaxBezierSpan(e.Values(), w, n, c, b);
        e.InvalidateCache();
        return true;
    }

    const int m = std::max(std::min(c, d), 1), o = std::max(std::min(b, d), 1);
    const KAM_Interval domain = e.Domain();
    const double t0 = domain.t0, t1 = domain.t1;
    std::vector<double> d0(At(m, w)), d1(At(o, w));
    if (!e.EvaluateHomogeneous(t0, d0.data(), m - 1, 1) || !e.EvaluateHomogeneous(t1, d1.data(), o - 1, 0))
        return false;

    const int count = m + o;
    KAM_NurbsCurveBase q(dim, std::min(count - 1, d), count, e.IsRational());
    if (!q.Values()) return false;
    if (count - 1 <= d) {
        const int deg = count - 1;
        if (!q.Knots().SetUniformKnots(domain)) return false;
        const double h = std::fabs(t1 - t0);
        double* cv = q.Values();
        for (int j = 0; j < m; ++j) {
            double* out = cv + At(j, w);
            std::fill(out, out + w, 0.0);
            double scale = 1;  // h^l (deg - l)! / deg!
            for (int l = 0; l <= j; ++l) {
                const double f = BinomialCoefficient(j, l) * scale;
                for (int x = 0; x < w; ++x) out[x] += f * d0[At(l, w) + std::size_t(x)];
                scale *= h / (deg - l);
            }
        }
        for (int j = 0; j < o; ++j) {
            double* out = cv + At(deg - j, w);
            std::fill(out, out + w, 0.0);
            double scale = 1;
            for (int l = 0; l <= j; ++l) {
                const double f = BinomialCoefficient(j, l) * scale;
                for (int x = 0; x < w; ++x) out[x] += f * d1[At(l, w) + std::size_t(x)];
                scale *= -h / (deg - l);
            }
        }
        q.InvalidateCache();
        if (deg < d && !q.IncreaseDegree(d)) return false;
    } else {
        KAM_KnotVector reduced;
        if (!ReducedKnots(knots, n - count, reduced) || reduced.Count() != count) return false;
        q.Knots() = reduced;
        const int kc = q.Knots().KnotCount();
        std::vector<double> k(static_cast<std::size_t>(kc), 0.0), mirrored(static_cast<std::size_t>(kc), 0.0);
        for (int i = 0; i < kc; ++i) k[std::size_t(i)] = q.Knots().Knot(i);
        for (int i = 0; i < kc; ++i) mirrored[std::size_t(i)] = -k[std::size_t(kc - 1 - i)];
        // The end is the start of the reversed curve, whose derivative r changes sign with r.
        for (int r = 1; r < o; r += 2)
            for (int x = 0; x < w; ++x) d1[At(r, w) + std::size_t(x)] = -d1[At(r, w) + std::size_t(x)];
        std::vector<double> end(At(o, w));
        if (!SolveStartPoints(k.data(), d, w, m, d0.data(), q.Values()) ||
            !SolveStartPoints(mirrored.data(), d, w, o, d1.data(), end.data()))
            return false;
        for (int r = 0; r < o; ++r) std::copy(&end[At(r, w)], &end[At(r + 1, w)], q.Values() + At(count - 1 - r, w));
        q.InvalidateCache();
    }

    if (knots.SpanCount() > 1) {
        KAM_Array<double> missing;
        if (!knots.GetMissingKnots(q.Knots(), missing, kKnotMergeTolerance)) return false;
        if (!InsertKnotsAt(q, missing, kKnotMergeTolerance)) return false;
    }
    if (q.Count() != n || q.Degree() != d || !AllFinite(q.Values(), At(n, w))) return false;
    // The relaxed curve's first m and last o points equal the input's, as they carry the same end
    // derivatives on the same knots; they are put back so that they stay bit for bit.
    std::copy(e.Values(), e.Values() + At(m, w), q.Values());
    std::copy(e.Values() + At(n - o, w), e.Values() + At(n, w), q.Values() + At(n - o, w));
    q.Knots() = knots;
    q.SetTolerance(e.Tolerance());
    e = q;
    e.InvalidateCache();
    return true;
}

// A homogeneous copy of a surface's net: point (i, j) at (i nv + j) width.
struct Net {
    int nu = 0, nv = 0, width = 0;
    std::vector<double> values;
    double* P(int i, int j) {
        return &values[(std::size_t(i) * std::size_t(nv) + std::size_t(j)) * std::size_t(width)];
    }
};

bool ReadNet(const KAM_NurbsSurface& s, Net& net) {
    net.nu = s.Count(0);
    net.nv = s.Count(1);
    net.width = s.Stride();
    if (!s.Net() || net.width != (s.IsRational() ? 4 : 3)) return false;
    const std::size_t n = std::size_t(net.nu) * std::size_t(net.nv) * std::size_t(net.width);
    net.values.assign(s.Net(), s.Net() + n);
    return AllFinite(net.values.data(), n);
}

// Writes the net back through the direction curve along u, whose values are the net row by row.
bool WriteNet(KAM_NurbsSurface& s, const Net& net) {
    KAM_NurbsCurveBase rows(net.nv * net.width, s.Degree(0), net.nu, false);
    if (!s.ToDirectionCurve(0, rows)) return false;
    std::copy(net.values.begin(), net.values.end(), rows.Values());
    rows.InvalidateCache();
    return s.FromDirectionCurve(0, rows);
}

// Relaxes the control lines along `direction` (0: fixed j, running in i), all of them or the
// single line `only`, as one engine whose control point k holds the k-th point of every line.
bool RelaxNetLines(Net& net, int direction, const KAM_KnotVector& knots, int c, int b, int only) {
    const int n = direction == 0 ? net.nu : net.nv;
    const int lines = direction == 0 ? net.nv : net.nu;
    const int first = only >= 0 ? only : 0, used = only >= 0 ? 1 : lines;
    const int w = net.width;
    KAM_NurbsCurveBase e(used * w, knots.Degree(), n, false);
    if (!e.Values() || knots.Count() != n) return false;
    e.Knots() = knots;
    auto point = [&](int k, int line) { return direction == 0 ? net.P(k, line) : net.P(line, k); };
    for (int k = 0; k < n; ++k)
        for (int l = 0; l < used; ++l)
            std::copy(point(k, first + l), point(k, first + l) + w, e.Values() + At(k * used + l, w));
    e.InvalidateCache();
    if (!RelaxEngine(e, c, b) || e.Count() != n) return false;
    for (int k = 0; k < n; ++k)
        for (int l = 0; l < used; ++l) {
            const double* v = e.Values() + At(k * used + l, w);
            std::copy(v, v + w, point(k, first + l));
        }
    return true;
}

bool SurfaceUsable(const KAM_NurbsSurface_ptr& surface) { return surface && surface->IsValid(); }

}  // namespace

bool RelaxInteriorControlPoints(const KAM_NurbsCurve3d_ptr& curve, int startCount, int endCount) {
    if (!curve) return false;
    return RelaxEngine(curve->Engine(), startCount, endCount);
}

bool RelaxControlNetInDirection(int direction, const KAM_NurbsSurface_ptr& surface, int startCount, int endCount) {
    if ((direction != 0 && direction != 1) || startCount < 0 || endCount < 0 || !SurfaceUsable(surface)) return false;
    KAM_NurbsSurface& s = *surface;
    const int n = s.Count(direction), d = s.Degree(direction);
    if (int64_t(startCount) + endCount >= n) return true;
    if (!s.Knots(direction).IsClamped(-1)) return false;
    const int first = std::max(std::min(startCount, d), 1), last = std::max(std::min(endCount, d), 1);
    Net net;
    if (!ReadNet(s, net)) return false;
    Net relaxed = net;
    if (!RelaxNetLines(relaxed, direction, s.Knots(direction), first, last, -1)) return false;
    const int lines = s.Count(1 - direction);
    for (int k = first; k <= n - last - 1; ++k)
        for (int l = 0; l < lines; ++l) {
            const double* from = direction == 0 ? relaxed.P(k, l) : relaxed.P(l, k);
            double* to = direction == 0 ? net.P(k, l) : net.P(l, k);
            std::copy(from, from + net.width, to);
        }
    return WriteNet(s, net);
}

bool RelaxInteriorControlNet(const KAM_NurbsSurface_ptr& surface, int uStart, int uEnd, int vStart, int vEnd) {
    if (uStart < 0 || uEnd < 0 || vStart < 0 || vEnd < 0 || !SurfaceUsable(surface)) return false;
    KAM_NurbsSurface& s = *surface;
    const int nu = s.Count(0), nv = s.Count(1);
    if (int64_t(uStart) + uEnd >= nu || int64_t(vStart) + vEnd >= nv) return true;
    if (!s.Knots(0).IsClamped(-1) || !s.Knots(1).IsClamped(-1)) return false;
    const int us = std::max(uStart, 1), ue = std::max(uEnd, 1), vs = std::max(vStart, 1), ve = std::max(vEnd, 1);
    const KAM_KnotVector &ku = s.Knots(0), &kv = s.Knots(1);
    Net net;
    if (!ReadNet(s, net)) return false;

    // Free edges first: each is relaxed along itself.
    if (uStart == 0 && !RelaxNetLines(net, 1, kv, vs, ve, 0)) return false;
    if (uEnd == 0 && !RelaxNetLines(net, 1, kv, vs, ve, nu - 1)) return false;
    if (vStart == 0 && !RelaxNetLines(net, 0, ku, us, ue, 0)) return false;
    if (vEnd == 0 && !RelaxNetLines(net, 0, ku, us, ue, nv - 1)) return false;

    Net pv = net, pu = net;
    if (!RelaxNetLines(pv, 1, kv, vs, ve, -1) || !RelaxNetLines(pu, 0, ku, us, ue, -1)) return false;
    Net puv = pu;
    for (int i = 0; i < nu; ++i) {
        if (i >= us && i < nu - ue) continue;
        for (int j = vs; j < nv - ve; ++j) std::copy(pv.P(i, j), pv.P(i, j) + net.width, puv.P(i, j));
    }
    if (!RelaxNetLines(puv, 1, kv, vs, ve, -1)) return false;
    for (int i = us; i < nu - ue; ++i)
        for (int j = vs; j < nv - ve; ++j)
            for (int x = 0; x < net.width; ++x) net.P(i, j)[x] = pv.P(i, j)[x] + pu.P(i, j)[x] - puv.P(i, j)[x];
    if (!AllFinite(net.values.data(), net.values.size())) return false;
    return WriteNet(s, net);
}

namespace {

// The homogeneous values of a triangular patch, point (a, b, c) at PointIndex(a, b).
struct TriangleNet {
    int n = 0, width = 0;
    std::vector<double> values;
    double* P(int a, int b) {
        return &values[std::size_t(KAM_TriangleBezierSurface::PointIndex(a, b)) * std::size_t(width)];
    }
};

// Point t of line `index` of the family parallel to side 0 (A: a = index), 1 (B) or 2 (C).
double* LinePoint(TriangleNet& net, int side, int index, int t) {
    const int n = net.n;
    switch (side) {
        case 0: return net.P(index, n - index - t);
        case 1: return net.P(t, index);
        default: return net.P(n - index - t, t);
    }
}

// Relaxes one line as a Bezier curve over [0, 1] with the curve rule. startFrom and endFrom, when
// given, supply the first c and last b points.
bool RelaxTriangleLine(TriangleNet& net, int side, int index, int c, int b, TriangleNet* startFrom = nullptr,
                       TriangleNet* endFrom = nullptr) {
    const int count = net.n - index + 1, w = net.width;
    if (count < 2) return true;
    KAM_NurbsCurveBase e(3, count - 1, count, w == 4);
    if (!e.Values() || !e.Knots().SetUniformKnots(KAM_Interval(0, 1))) return false;
    for (int t = 0; t < count; ++t) {
        TriangleNet* from = &net;
        if (startFrom && t < c) from = startFrom;
        if (endFrom && t >= count - b) from = endFrom;
        const double* p = LinePoint(*from, side, index, t);
        std::copy(p, p + w, e.Values() + At(t, w));
    }
    e.InvalidateCache();
    if (!RelaxEngine(e, c, b) || e.Count() != count) return false;
    for (int t = 0; t < count; ++t) {
        const double* v = e.Values() + At(t, w);
        std::copy(v, v + w, LinePoint(net, side, index, t));
    }
    return true;
}

}  // namespace

bool RelaxTriangleBezierNet(const KAM_TriangleBezierSurface_ptr& patch, int countA, int countB, int countC) {
    if (!patch || countA < 0 || countB < 0 || countC < 0 || !patch->IsValid()) return false;
    KAM_TriangleBezierSurface& surface = *patch;
    const int n = surface.Degree();
    if (int64_t(countA) + countB >= n + 1 || int64_t(countA) + countC >= n + 1 || int64_t(countB) + countC >= n + 1)
        return true;
    TriangleNet net;
    net.n = n;
    net.width = surface.Stride();
    if (net.width != (surface.IsRational() ? 4 : 3)) return false;
    net.values.resize(std::size_t(surface.PointCount()) * std::size_t(net.width));
    for (int a = 0; a <= n; ++a)
        for (int b = 0; a + b <= n; ++b) {
            const double* p = surface.CV(a, b, n - a - b);
            if (!p) return false;
            std::copy(p, p + net.width, net.P(a, b));
        }
    if (!AllFinite(net.values.data(), net.values.size())) return false;
    const int ca = std::max(countA, 1), cb = std::max(countB, 1), cc = std::max(countC, 1);
    // Start and end counts of each family: A-lines run from side C to side B, B-lines from A to C,
    // C-lines from B to A.
    const int starts[3] = {cc, ca, cb}, ends[3] = {cb, cc, ca};

    if (countA == 0 && !RelaxTriangleLine(net, 0, 0, starts[0], ends[0])) return false;
    if (countB == 0 && !RelaxTriangleLine(net, 1, 0, starts[1], ends[1])) return false;
    if (countC == 0 && !RelaxTriangleLine(net, 2, 0, starts[2], ends[2])) return false;

    TriangleNet p[3] = {net, net, net};
    for (int side = 0; side < 3; ++side)
        for (int i = 0; i <= n - starts[side] - ends[side]; ++i)
            if (!RelaxTriangleLine(p[side], side, i, starts[side], ends[side])) return false;
    TriangleNet p4 = p[0];
    for (int i = 0; i <= n - cb - cc; ++i)
        if (!RelaxTriangleLine(p4, 0, i, cc, cb, &p[2], &p[1])) return false;

    for (int a = countA; a <= n; ++a)
        for (int b = countB; a + b <= n - countC; ++b)
            for (int x = 0; x < net.width; ++x)
                net.P(a, b)[x] = 0.5 * (p[0].P(a, b)[x] + p[1].P(a, b)[x] + p[2].P(a, b)[x] - p4.P(a, b)[x]);
    if (!AllFinite(net.values.data(), net.values.size())) return false;
    for (int a = 0; a <= n; ++a)
        for (int b = 0; a + b <= n; ++b) std::copy(net.P(a, b), net.P(a, b) + net.width, surface.CV(a, b, n - a - b));
    return true;
}

bool CopyEndControlPoints(const KAM_NurbsCurve3d_ptr& source, const KAM_NurbsCurve3d_ptr& target, int startCount,
                          int endCount) {
    if (!source || !target || startCount < 0 || endCount < 0) return false;
    const KAM_NurbsCurveBase& from = source->Engine();
    KAM_NurbsCurveBase& to = target->Engine();
    if (from.Dimension() != to.Dimension() || from.IsRational() != to.IsRational() || from.Count() != to.Count() ||
        !from.Values() || !to.Values())
        return false;
    const int n = from.Count(), w = from.Stride();
    if (startCount + endCount == 0) return true;
    if (int64_t(startCount) + endCount >= n) {
        std::copy(from.Values(), from.Values() + At(n, w), to.Values());
    } else {
        std::copy(from.Values(), from.Values() + At(startCount, w), to.Values());
        std::copy(from.Values() + At(n - endCount, w), from.Values() + At(n, w), to.Values() + At(n - endCount, w));
    }
    to.InvalidateCache();
    return true;
}

bool CopyEdgeControlRows(const KAM_NurbsSurface_ptr& source, const KAM_NurbsSurface_ptr& target, int uStart, int uEnd,
                         int vStart, int vEnd) {
    if (!source || !target || uStart < 0 || uEnd < 0 || vStart < 0 || vEnd < 0) return false;
    const int nu = source->Count(0), nv = source->Count(1);
    if (source->IsRational() != target->IsRational() || target->Count(0) != nu || target->Count(1) != nv) return false;
    Net from, to;
    if (!source->Net() || !target->Net() || !ReadNet(*source, from)) return false;
    if (uStart + uEnd + vStart + vEnd == 0) return true;
    to.nu = nu;
    to.nv = nv;
    to.width = target->Stride();
    to.values.assign(target->Net(), target->Net() + std::size_t(nu) * std::size_t(nv) * std::size_t(to.width));
    const bool all = int64_t(uStart) + uEnd >= nu || int64_t(vStart) + vEnd >= nv;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            if (all || i < uStart || i >= nu - uEnd || j < vStart || j >= nv - vEnd)
                std::copy(from.P(i, j), from.P(i, j) + from.width, to.P(i, j));
    return WriteNet(*target, to);
}
