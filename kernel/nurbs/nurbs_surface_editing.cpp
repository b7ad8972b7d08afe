// KAM_NurbsSurface edits: degree, knots, seam, reverse, trim, extend, split (rest in nurbs_surface*.cpp).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "kernel/base/numeric_functions.h"
#include "kernel/nurbs/nurbs_curve_base.h"
#include "kernel/nurbs/nurbs_surface.h"

// Editing by parameter direction. The knot and degree edits run the curve engine once on the
// direction curve, whose control points are whole rows of the net, and write the result back only
// when the engine succeeded, so a failed edit leaves the surface as it was. Reversal,
// transposition and the end weights work on the net itself.

namespace {

bool DirectionOk(int direction) { return direction == 0 || direction == 1; }

bool SizesOk(int degree, int count) { return degree >= 1 && degree <= KAM_KnotVector::kMaxDegree && degree < count; }

// Closedness of a seam demanded of a direction that is not periodic.
constexpr double kSeamTolerance = 0.001;

bool InClosedDomain(const KAM_KnotVector& knots, double t) {
    const KAM_Interval d = knots.Domain();
    return KAM_IsNumber(t) && d.IsSet() && d.Min() <= t && t <= d.Max();
}

// Clamped at both ends with every row's first and last point within the tolerance: at clamped
// ends these points are the surface's, so this is the closedness test of such a direction.
bool ClampedAndClosed(const KAM_NurbsSurface& s, int direction, double tolerance) {
    if (!s.Knots(direction).IsClamped(-1)) return false;
    const int o = 1 - direction, last = s.Count(direction) - 1;
    KAM_Point3d a, b;
    for (int k = 0; k < s.Count(o); ++k) {
        const bool ok =
            direction == 0 ? s.GetCV(0, k, a) && s.GetCV(last, k, b) : s.GetCV(k, 0, a) && s.GetCV(k, last, b);
        if (!ok || !((a - b).SquaredLength() <= tolerance * tolerance)) return false;
    }
    return true;
}

// The direction curve of a surface, sized for it; an unusable surface gives an engine that
// ToDirectionCurve then refuses.
struct DirectionCurve {
    KAM_NurbsCurveBase curve;
    DirectionCurve(const KAM_NurbsSurface& s, int direction)
        : curve(int(std::min<int64_t>(int64_t(s.Count(1 - direction)) * s.Stride(), INT32_MAX)), s.Degree(direction),
                s.Count(direction), false) {}
};

// Builds the direction curve, lets `edit` change it and writes it back.
template <class Edit>
bool EditDirection(KAM_NurbsSurface& surface, int direction, Edit&& edit) {
    if (!DirectionOk(direction)) return false;
    DirectionCurve d(surface, direction);
    if (!surface.ToDirectionCurve(direction, d.curve) || !edit(d.curve)) return false;
    return surface.FromDirectionCurve(direction, d.curve);
}

}  // namespace

bool KAM_NurbsSurface::ToDirectionCurve(int direction, KAM_NurbsCurveBase& curve) const {
    if (!DirectionOk(direction) || !HasEvaluationData()) return false;
    const int o = 1 - direction;
    const int64_t dimension = int64_t(m_count[o]) * m_stride;
    const int degree = m_degree[direction], count = m_count[direction];
    if (dimension <= 0 || dimension * count > INT32_MAX || !SizesOk(degree, count)) return false;
    if (curve.Dimension() != dimension || curve.Degree() != degree || curve.Count() != count || curve.IsRational() ||
        !curve.Values() || int64_t(curve.Capacity()) < dimension * count)
        curve = KAM_NurbsCurveBase(int(dimension), degree, count, false);
    if (curve.Dimension() != dimension || !curve.Values() || int64_t(curve.Capacity()) < dimension * count)
        return false;
    curve.Knots() = m_knots[direction];
    if (curve.Knots().KnotCount() != degree + count - 1) return false;
    curve.SetTolerance(m_tolerance[direction]);
    const double* net = m_net.get();
    double* values = curve.Values();
    const int s = m_stride, cu = m_count[0], cv = m_count[1];
    if (direction == 0) {
        // Rows of constant u index are already contiguous.
        std::copy(net, net + int64_t(cu) * cv * s, values);
    } else {
        for (int j = 0; j < cv; ++j)
            for (int i = 0; i < cu; ++i) {
                const double* p = net + (int64_t(i) * cv + j) * s;
                std::copy(p, p + s, values + (int64_t(j) * cu + i) * s);
            }
    }
    curve.InvalidateCache();
    return true;
}

bool KAM_NurbsSurface::FromDirectionCurve(int direction, const KAM_NurbsCurveBase& curve) {
    Edited();
    if (!DirectionOk(direction) || !curve.IsValid() || curve.IsRational()) return false;
    const int o = 1 - direction;
    if (!SizesOk(m_degree[o], m_count[o]) || m_stride != 3 + (m_rational ? 1 : 0)) return false;
    if (int64_t(curve.Dimension()) != int64_t(m_count[o]) * m_stride) return false;
    const KAM_KnotVector& knots = curve.Knots();
    if (!SizesOk(curve.Degree(), curve.Count()) || knots.Degree() != curve.Degree() || knots.Count() != curve.Count())
        return false;
    const int count = curve.Count();
    const int64_t n = int64_t(count) * curve.Dimension();
    if (n > INT32_MAX) return false;
    // The new net and knots are complete before anything of the surface changes.
    std::unique_ptr<double[]> net(new (std::nothrow) double[static_cast<std::size_t>(n)]);
    if (!net) return false;
    KAM_KnotVector newKnots(knots);
    if (newKnots.KnotCount() != curve.Degree() + count - 1) return false;
    const double* values = curve.Values();
    const int s = m_stride;
    const int cu = direction == 0 ? count : m_count[0];
    const int cv = direction == 1 ? count : m_count[1];
    if (direction == 0) {
        std::copy(values, values + n, net.get());
    } else {
        for (int j = 0; j < cv; ++j)
            for (int i = 0; i < cu; ++i) {
                const double* p = values + (int64_t(j) * cu + i) * s;
                std::copy(p, p + s, net.get() + (int64_t(i) * cv + j) * s);
            }
    }
    m_net = std::move(net);
    m_capacity = int(n);
    m_degree[direction] = curve.Degree();
    m_count[direction] = count;
    m_knots[direction] = newKnots;
    return true;
}

bool KAM_NurbsSurface::ClampEnds(int direction, int side) {
    Edited();
    if (direction == -1) return ClampEnds(0, side) && ClampEnds(1, side);
    if (!DirectionOk(direction) || !IsValid()) return false;
    // Already clamped ends (and sides the engine ignores) need no copy of the net.
    if (m_knots[direction].IsClamped(side)) return true;
    return EditDirection(*this, direction, [side](KAM_NurbsCurveBase& c) { return c.ClampEnd(side); });
}

bool KAM_NurbsSurface::IncreaseDegreeByOne(int direction) {
    Edited();
    if (!DirectionOk(direction) || !IsValid() || m_degree[direction] >= KAM_KnotVector::kMaxDegree) return false;
    return EditDirection(*this, direction, [](KAM_NurbsCurveBase& c) { return c.IncreaseDegreeByOne(); });
}

bool KAM_NurbsSurface::IncreaseDegree(int direction, int newDegree) {
    Edited();
    // Compared unsigned so that a negative degree fails too.
    if (!DirectionOk(direction) || !IsValid() || unsigned(newDegree) > unsigned(KAM_KnotVector::kMaxDegree))
        return false;
    if (newDegree <= m_degree[direction]) return true;
    return EditDirection(*this, direction, [newDegree](KAM_NurbsCurveBase& c) { return c.IncreaseDegree(newDegree); });
}

bool KAM_NurbsSurface::Refit(int direction, int newDegree, double bendingWeight, double jerkWeight,
                             double globalWeight) {
    Edited();
    if (!DirectionOk(direction) || !IsValid() || newDegree <= 0 || newDegree > m_degree[direction]) return false;
    if (newDegree == m_degree[direction]) return true;
    return EditDirection(*this, direction, [&](KAM_NurbsCurveBase& c) {
        return c.Refit(newDegree, bendingWeight, jerkWeight, globalWeight);
    });
}

bool KAM_NurbsSurface::InsertKnotAt(int direction, double& t, double tolerance) {
    Edited();
    if (!DirectionOk(direction) || !IsValid() || !InClosedDomain(m_knots[direction], t) || std::isnan(tolerance))
        return false;
    // The caller's t changes only when the insertion succeeded.
    double x = t;
    if (!EditDirection(*this, direction, [&](KAM_NurbsCurveBase& c) { return c.InsertKnotAt(x, 1, tolerance, false); }))
        return false;
    t = x;
    return true;
}

bool KAM_NurbsSurface::InsertKnotsAt(int direction, const KAM_Array<double>& values, double tolerance) {
    Edited();
    if (!DirectionOk(direction) || !IsValid() || std::isnan(tolerance)) return false;
    for (int i = 0; i < values.GetCount(); ++i)
        if (!InClosedDomain(m_knots[direction], values[i])) return false;
    if (values.GetCount() == 0) return true;
    KAM_Array<double> copy(values);
    return EditDirection(*this, direction, [&](KAM_NurbsCurveBase& c) { return ::InsertKnotsAt(c, copy, tolerance); });
}

bool KAM_NurbsSurface::SetPeriodicContinuity(int direction, int order) {
    Edited();
    if (!DirectionOk(direction) || !IsValid() || order < 0) return false;
    DirectionCurve d(*this, direction);
    if (!ToDirectionCurve(direction, d.curve)) return false;
    // The direction curve repeats rows exactly when the surface does.
    const int r = d.curve.PeriodicContinuity();
    if (r < order) return false;
    if (r == order || r == 0) return true;
    return d.curve.SetPeriodicContinuity(order) && FromDirectionCurve(direction, d.curve);
}

bool KAM_NurbsSurface::Reverse(int direction) {
    Edited();
    if (!DirectionOk(direction) || !IsValid()) return false;
    if (!m_knots[direction].Reverse()) return false;
    const int s = m_stride, cu = m_count[0], cv = m_count[1];
    double* net = m_net.get();
    auto point = [&](int i, int j) { return net + (int64_t(i) * cv + j) * s; };
    if (direction == 0) {
        for (int a = 0, b = cu - 1; a < b; ++a, --b) std::swap_ranges(point(a, 0), point(a + 1, 0), point(b, 0));
    } else {
        for (int i = 0; i < cu; ++i)
            for (int a = 0, b = cv - 1; a < b; ++a, --b) std::swap_ranges(point(i, a), point(i, a) + s, point(i, b));
    }
    return true;
}

bool KAM_NurbsSurface::Transpose() {
    Edited();
    if (!IsValid()) return false;
    const int s = m_stride, cu = m_count[0], cv = m_count[1];
    const int64_t n = int64_t(cu) * cv * s;
    std::unique_ptr<double[]> net(new (std::nothrow) double[static_cast<std::size_t>(n)]);
    if (!net) return false;
    const double* old = m_net.get();
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            const double* p = old + (int64_t(i) * cv + j) * s;
            std::copy(p, p + s, net.get() + (int64_t(j) * cu + i) * s);
        }
    m_net = std::move(net);
    m_capacity = int(n);
    std::swap(m_knots[0], m_knots[1]);
    for (int d = 0; d < 2; ++d) {
        m_degree[d] = m_knots[d].Degree();
        m_count[d] = m_knots[d].Count();
    }
    return true;
}

bool KAM_NurbsSurface::ChangeEndWeights(int side, double firstWeight, double lastWeight, double* factor) {
    Edited();
    if (factor) *factor = 1.0;
    if (side < 0 || side > 3 || !m_rational || !IsValid() || !(firstWeight > 0) || !(lastWeight > 0) ||
        !KAM_IsNumber(firstWeight) || !KAM_IsNumber(lastWeight))
        return false;
    const int dir = side % 2;
    const KAM_KnotVector& knots = m_knots[dir];
    if (!knots.IsClamped(-1)) return false;
    const int cu = m_count[0], cv = m_count[1], count = m_count[dir];
    const int64_t points = int64_t(cu) * cv;
    for (int64_t k = 0; k < points; ++k)
        if (!(m_net[4 * k + 3] > 0) || !std::isfinite(m_net[4 * k + 3])) return false;
    // The boundary's fixed index across it.
    const int across = side == 0 || side == 3 ? 0 : (side == 1 ? cu - 1 : cv - 1);
    auto weight = [&](int alongIndex) {
        return dir == 0 ? m_net[(int64_t(alongIndex) * cv + across) * 4 + 3]
                        : m_net[(int64_t(across) * cv + alongIndex) * 4 + 3];
    };
    if (weight(0) == firstWeight && weight(count - 1) == lastWeight) return true;
    // The boundary's weights as a scalar rational curve: the engine finds the new knots and
    // weights, and every other row along the direction takes the same weight ratios.
    KAM_NurbsCurveBase row(1, m_degree[dir], count, true);
    row.Knots() = knots;
    if (!row.Values() || row.Knots().KnotCount() != knots.KnotCount()) return false;
    double* values = row.Values();
    for (int i = 0; i < count; ++i) {
        values[2 * i] = 0.0;
        values[2 * i + 1] = weight(i);
    }
    row.InvalidateCache();
    double rowFactor = 1.0;
    if (!row.ChangeEndWeights(firstWeight, lastWeight, rowFactor)) return false;
    std::unique_ptr<double[]> ratio(new (std::nothrow) double[static_cast<std::size_t>(count)]);
    if (!ratio) return false;
    for (int i = 0; i < count; ++i) {
        ratio[i] = row.Weight(i) / weight(i);
        if (!(ratio[i] > 0) || !std::isfinite(ratio[i])) return false;
    }
    KAM_KnotVector newKnots(row.Knots());
    if (newKnots.KnotCount() != knots.KnotCount()) return false;
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            const double scale = ratio[dir == 0 ? i : j];
            double* point = m_net.get() + (int64_t(i) * cv + j) * 4;
            for (int x = 0; x < 4; ++x) point[x] *= scale;
        }
    // The quotients above may miss the asked corner weights by a rounding; set them exactly.
    const double corner[2] = {firstWeight, lastWeight};
    for (int end = 0; end < 2; ++end) {
        const int i = end == 0 ? 0 : count - 1;
        double* point = m_net.get() + (dir == 0 ? int64_t(i) * cv + across : int64_t(across) * cv + i) * 4;
        const double scale = corner[end] / point[3];
        for (int x = 0; x < 3; ++x) point[x] *= scale;
        point[3] = corner[end];
    }
    m_knots[dir] = newKnots;
    if (factor) *factor = rowFactor;
    return true;
}

bool KAM_NurbsSurface::RotateSeam(int direction, int shift) {
    Edited();
    if (!DirectionOk(direction) || !IsValid()) return false;
    if (shift == 0) return true;
    DirectionCurve d(*this, direction);
    if (!ToDirectionCurve(direction, d.curve)) return false;
    if (d.curve.PeriodicContinuity() < 0 && !ClampedAndClosed(*this, direction, kSeamTolerance)) return false;
    return d.curve.RotateSeam(shift) && FromDirectionCurve(direction, d.curve);
}

bool KAM_NurbsSurface::ChangeSeam(int direction, double t, bool toNearestKnot, double fraction) {
    Edited();
    if (!DirectionOk(direction) || !IsValid() || !InClosedDomain(m_knots[direction], t) || std::isnan(fraction))
        return false;
    const KAM_Interval domain = Domain(direction);
    if (KAM_IsExactly(t, domain.t0) || KAM_IsExactly(t, domain.t1)) return true;
    DirectionCurve d(*this, direction);
    if (!ToDirectionCurve(direction, d.curve)) return false;
    if (d.curve.PeriodicContinuity() < 0 && !ClampedAndClosed(*this, direction, kSeamTolerance)) return false;
    KAM_NurbsCurveBase& curve = d.curve;
    const KAM_KnotVector& knots = curve.Knots();
    const int below = knots.FindSpanFromBelow(t), above = knots.FindSpanFromAbove(t);
    bool inserted = false;
    if (!toNearestKnot && below != KAM_KnotVector::kOutside && above == below + 1) {
        // Inside a span: t becomes a knot unless it lies within `fraction` of the span of an end.
        const double a = knots.Knot(below), b = knots.Knot(above);
        const double g = (t - a) / (b - a);
        if (fraction < g && g < 1 - fraction) {
            if (!curve.InsertKnotAt(t, 1, KAM_PARAMETER_TOLERANCE, false)) return false;
            inserted = true;
        }
    }
    const int g = curve.Knots().NearestKnotIndex(t);
    const int degree = curve.Degree();
    if (g != KAM_KnotVector::kOutside && degree - 1 < g && g < curve.Count() - 1) {
        if (!curve.RotateSeam(g - degree + 1)) return false;
    } else if (!inserted) {
        return true;
    }
    return FromDirectionCurve(direction, curve);
}

bool KAM_NurbsSurface::Trim(int direction, const KAM_Interval& range, double tolerance) {
    Edited();
    if (!DirectionOk(direction) || !IsValid() || std::isnan(tolerance)) return false;
    if (!KAM_IsNumber(range.t0) || !KAM_IsNumber(range.t1) || range.t0 == range.t1) return false;
    const KAM_Interval domain = Domain(direction);
    if (!domain.IsSet()) return false;
    if (!InClosedDomain(m_knots[direction], range.t0) || !InClosedDomain(m_knots[direction], range.t1)) return false;
    if (range == domain) return true;
    return EditDirection(*this, direction, [&](KAM_NurbsCurveBase& c) { return c.Trim(range, tolerance); });
}

bool KAM_NurbsSurface::Extend(int direction, const KAM_Interval& range) {
    Edited();
    if (!DirectionOk(direction) || !IsValid()) return false;
    if (!KAM_IsNumber(range.t0) || !KAM_IsNumber(range.t1) || range.t0 == range.t1) return false;
    const KAM_Interval domain = Domain(direction);
    if (!domain.IsSet()) return false;
    const double lo = std::min(range.t0, range.t1), hi = std::max(range.t0, range.t1);
    if (!(lo <= domain.Min() && domain.Max() <= hi)) return false;
    if (IsClosed(direction, KAM_ZERO_TOLERANCE)) return false;
    if (range == domain) return true;
    const KAM_Interval increasing(lo, hi);
    return EditDirection(*this, direction, [&](KAM_NurbsCurveBase& c) { return c.Extend(increasing); });
}

bool KAM_NurbsSurface::Split(int direction, double t, KAM_NurbsSurface& first, KAM_NurbsSurface& second,
                             double tolerance) const {
    if (!DirectionOk(direction) || !IsValid() || &first == &second || !KAM_IsNumber(t) || std::isnan(tolerance))
        return false;
    const KAM_Interval domain = Domain(direction);
    if (!domain.IsSet() || !(domain.Min() < t && t < domain.Max())) return false;
    DirectionCurve d(*this, direction);
    if (!ToDirectionCurve(direction, d.curve)) return false;
    KAM_NurbsCurveBase lower(d.curve.Dimension(), 1, 2, false), upper(d.curve.Dimension(), 1, 2, false);
    if (!KAM_NurbsCurveBase::Split(d.curve, t, lower, upper, tolerance)) return false;
    const int o = 1 - direction;
    if (!SizesOk(lower.Degree(), lower.Count()) || !SizesOk(upper.Degree(), upper.Count())) return false;
    // Copied first: either output may be this surface.
    const KAM_KnotVector across(m_knots[o]);
    const int degree = m_degree[o], count = m_count[o];
    const bool rational = m_rational;
    for (int k = 0; k < 2; ++k) {
        KAM_NurbsSurface& out = k == 0 ? first : second;
        const KAM_NurbsCurveBase& part = k == 0 ? lower : upper;
        if (!out.SetRational(rational)) {
            // A net that cannot convert is replaced anyway.
            out.m_rational = rational;
        }
        int degrees[2], counts[2];
        degrees[direction] = part.Degree();
        counts[direction] = part.Count();
        degrees[o] = degree;
        counts[o] = count;
        if (!out.SetDegreesAndCounts(degrees[0], degrees[1], counts[0], counts[1])) return false;
        out.m_knots[o] = across;
        if (!out.FromDirectionCurve(direction, part)) return false;
    }
    return true;
}
