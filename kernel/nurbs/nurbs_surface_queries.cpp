// Direction queries, iso and boundary curves and the text dump of the NURBS surface.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/string.h"
#include "kernel/base/compose_derivatives.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/thread_scratch.h"

namespace {

// Squared speeds at or below this are too small to compare across a kink.
constexpr double kSpeedFloor = 1e-12;
// Speed ratios this close to 1 need no reparametrisation.
constexpr double kSpeedRatioTolerance = 1e-12;

constexpr int kMaxBasisRow = KAM_KnotVector::kMaxDegree + 1;

void AppendNumber(KAM_String& text, double value) { text += KAM_String(value); }
void AppendInt(KAM_String& text, int value) { text += KAM_String(value); }
void AppendFlag(KAM_String& text, bool value) { text += value ? "true" : "false"; }

void AppendInterval(KAM_String& text, const KAM_Interval& interval) {
    text += "[ ";
    AppendNumber(text, interval.Min());
    text += ", ";
    AppendNumber(text, interval.Max());
    text += " ]";
}

// "( " v0 ", " v1 ... " ) " of n values divided by the divisor.
void AppendPoint(KAM_String& text, const double* values, int n, double divisor) {
    text += "( ";
    for (int i = 0; i < n; ++i) {
        if (i > 0) text += ", ";
        AppendNumber(text, values[i] / divisor);
    }
    text += " ) ";
}

}  // namespace

bool KAM_NurbsSurface::RowsRepeat(int d, int points) const {
    const int o = 1 - d, c = m_count[d];
    if (points < 0 || points > c) return false;
    const int64_t step = RowStep(d);
    for (int k = 0; k < m_count[o]; ++k) {
        const double* row = RowStart(d, k);
        for (int q = 0; q < points; ++q) {
            const double* a = row + q * step;
            const double* b = row + (c - points + q) * step;
            for (int x = 0; x < m_stride; ++x)
                if (!(std::fabs(a[x] - b[x]) < KAM_ZERO_TOLERANCE)) return false;
        }
    }
    return true;
}

bool KAM_NurbsSurface::IsPeriodic(int direction) const {
    if ((direction != 0 && direction != 1) || !IsValid() || !m_knots[direction].IsPeriodic()) return false;
    return RowsRepeat(direction, m_degree[direction]);
}

int KAM_NurbsSurface::PeriodicContinuity(int direction) const {
    if ((direction != 0 && direction != 1) || !IsValid()) return KAM_KnotVector::kNotPeriodic;
    const int r = m_knots[direction].PeriodicContinuity();
    if (r < 0) return r;
    return RowsRepeat(direction, r + 1) ? r : KAM_KnotVector::kNotPeriodic;
}

bool KAM_NurbsSurface::IsClosed(int direction, double tolerance) const {
    if ((direction != 0 && direction != 1) || !IsValid()) return false;
    if (PeriodicContinuity(direction) >= 0) return true;
    const int other = 1 - direction, deg = m_degree[direction], width = deg + 1;
    double* table = kam_scratch::ThreadScratch(3, int64_t(width) * width);  // apart from the evaluation's slots
    if (!table) return false;
    const KAM_Interval domain = Domain(direction);
    // The basis row of each end: row 0 of the table.
    double first[kMaxBasisRow], last[kMaxBasisRow];
    int firstSpan = 0, lastSpan = 0;
    if (!m_knots[direction].EvaluateBasis(domain.t0, firstSpan, table, 1) || firstSpan < deg) return false;
    std::copy(table, table + width, first);
    if (!m_knots[direction].EvaluateBasis(domain.t1, lastSpan, table, 0) || lastSpan < deg) return false;
    std::copy(table, table + width, last);
    const int64_t step = RowStep(direction);
    const double squared = tolerance * tolerance;
    for (int k = 0; k < m_count[other]; ++k) {
        const double* row = RowStart(direction, k);
        double atStart[4] = {0, 0, 0, 0}, atEnd[4] = {0, 0, 0, 0};
        for (int i = 0; i < width; ++i) {
            const double* startCV = row + (firstSpan - deg + i) * step;
            const double* endCV = row + (lastSpan - deg + i) * step;
            for (int x = 0; x < m_stride; ++x) {
                atStart[x] += first[i] * startCV[x];
                atEnd[x] += last[i] * endCV[x];
            }
        }
        double startWeight = 1.0, endWeight = 1.0;
        if (m_rational) {
            if (atStart[3] == 0 || atEnd[3] == 0) return false;
            startWeight = atStart[3];
            endWeight = atEnd[3];
        }
        double distance = 0;
        for (int x = 0; x < 3; ++x) {
            const double difference = atStart[x] / startWeight - atEnd[x] / endWeight;
            distance += difference * difference;
        }
        if (!(distance <= squared)) return false;
    }
    return true;
}

bool KAM_NurbsSurface::IsClamped(int direction, int side) const {
    if (direction == -1) return m_knots[0].IsClamped(side) && m_knots[1].IsClamped(side);
    return m_knots[Dir(direction)].IsClamped(side);
}

bool KAM_NurbsSurface::CrossSamples(int d, KAM_Array<double>& samples) const {
    samples.SetCount(0);
    const int o = 1 - d;
    const KAM_Interval domain = Domain(o);
    KAM_Array<double> greville;
    if (KAM_IsUnset(domain.t0) || KAM_IsUnset(domain.t1) || !m_knots[o].GetGrevilleAbscissae(greville)) return false;
    const double lo = domain.Min(), hi = domain.Max();
    for (int i = 0; i < greville.GetCount(); ++i)
        if (greville[i] >= lo && greville[i] <= hi) samples.Append(greville[i]);
    return true;
}

bool KAM_NurbsSurface::IsTangentContinuousAt(int d, double knot, const KAM_Array<double>& samples) const {
    for (int i = 0; i < samples.GetCount(); ++i) {
        const double u = d == 0 ? knot : samples[i], v = d == 0 ? samples[i] : knot;
        double below[9], above[9];
        if (!Evaluate(u, v, below, 1, 0, 0) || !Evaluate(u, v, above, 1, d == 0 ? 1 : 0, d == 1 ? 1 : 0)) return false;
        for (int x = 0; x < 3; ++x)
            if (!(std::fabs(below[x] - above[x]) < KAM_ZERO_TOLERANCE)) return false;
        // Point and first derivative in the direction, from below and from above.
        const int at = d == 0 ? 3 : 6;
        const double a[6] = {below[0], below[1], below[2], below[at], below[at + 1], below[at + 2]};
        const double b[6] = {above[0], above[1], above[2], above[at], above[at + 1], above[at + 2]};
        double composed[6];
        if (!ComposeDerivatives(3, 1, a, b, composed)) return false;
        for (int x = 0; x < 3; ++x)
            if (!(std::fabs(composed[3 + x] - a[3 + x]) < KAM_ZERO_TOLERANCE)) return false;
    }
    return true;
}

double KAM_NurbsSurface::PreviousDiscontinuity(int direction, double t) const {
    return NeighbourDiscontinuity(direction, t, false);
}

double KAM_NurbsSurface::NextDiscontinuity(int direction, double t) const {
    return NeighbourDiscontinuity(direction, t, true);
}

double KAM_NurbsSurface::NeighbourDiscontinuity(int direction, double t, bool upwards) const {
    if ((direction != 0 && direction != 1) || !IsValid()) return KAM_UNSET_VALUE;
    const int d = direction, deg = m_degree[d], c = m_count[d];
    const KAM_Interval domain = Domain(d);
    const double end = upwards ? domain.Max() : domain.Min();
    KAM_Array<double> samples;
    CrossSamples(d, samples);
    const double* k = m_knots[d].Knots();
    int i = m_knots[d].FindSpanFrom(t, upwards);
    if (i == KAM_KnotVector::kOutside) return end;
    // Only interior knots, deg .. c - 2: the domain ends are no crease.
    const int step = upwards ? 1 : -1;
    const int first = deg, last = c - 2;
    i = upwards ? std::max(i, first) : std::min(i, last);
    // Going up, a run of equal knots is counted up to the last interior knot; going down, down to
    // the first knot of all.
    auto notPast = [&](int j, int bound) { return upwards ? j <= bound : j >= bound; };
    const int runBound = upwards ? last : 0;
    while (notPast(i, upwards ? last : first)) {
        const double knot = k[i];
        int m = 0;
        while (notPast(i, runBound) && k[i] == knot) {
            ++m;
            i += step;
        }
        if (deg - m >= 1) continue;  // the knots alone keep the surface tangent-continuous
        if (!IsTangentContinuousAt(d, knot, samples)) return knot;
    }
    return end;
}

bool KAM_NurbsSurface::MatchSpeedAtKinks(int direction, KAM_Array<double>* oldParameters,
                                         KAM_Array<double>* newParameters) {
    Edited();
    if (oldParameters) oldParameters->SetCount(0);
    if (newParameters) newParameters->SetCount(0);
    const bool lists = oldParameters && newParameters;
    if ((direction != 0 && direction != 1) || !IsValid() || PeriodicContinuity(direction) >= 1) return false;
    const int d = direction, deg = m_degree[d];
    const KAM_Interval before = Domain(d);
    if (lists) {
        oldParameters->Append(before.t0);
        newParameters->Append(before.t0);
    }
    KAM_Array<double> kinks, samples;
    (void)m_knots[d].GetKnotsBelowContinuity(kinks, 1);  // an unusable vector gives an empty list
    CrossSamples(d, samples);

    KAM_Array<double> keptValues, ratios;
    bool lastMeasured = false;
    const int at = d == 0 ? 3 : 6;
    for (int q = 0; q < kinks.GetCount(); ++q) {
        const double kink = kinks[q];
        double below = 0, above = 0;
        for (int i = 0; i < samples.GetCount(); ++i) {
            const double u = d == 0 ? kink : samples[i], v = d == 0 ? samples[i] : kink;
            double lower[9], upper[9];
            if (!Evaluate(u, v, lower, 1, 0, 0) || !Evaluate(u, v, upper, 1, d == 0 ? 1 : 0, d == 1 ? 1 : 0)) continue;
            below += lower[at] * lower[at] + lower[at + 1] * lower[at + 1] + lower[at + 2] * lower[at + 2];
            above += upper[at] * upper[at] + upper[at + 1] * upper[at + 1] + upper[at + 2] * upper[at + 2];
        }
        lastMeasured = below > kSpeedFloor && above > kSpeedFloor;
        if (!lastMeasured) continue;
        const double ratio = std::sqrt(above / below);
        if (std::fabs(ratio - 1) < kSpeedRatioTolerance) continue;
        keptValues.Append(kink);
        ratios.Append(ratio);
    }

    bool stored = false;
    if (keptValues.GetCount() > 0) {
        KAM_Array<double> knots;
        m_knots[d].GetKnots(knots);
        const int n = knots.GetCount();
        KAM_Array<int> indices;
        int from = deg;
        for (int q = 0; q < keptValues.GetCount(); ++q) {
            int index = from;
            while (index < n && knots[index] != keptValues[q]) ++index;
            indices.Append(index);
            from = index + deg;
            if (lists) oldParameters->Append(keptValues[q]);
        }
        for (int q = 0; q < indices.GetCount(); ++q) {
            if (indices[q] >= n) continue;
            const double kink = knots[indices[q]];
            for (int i = indices[q] + deg; i < n; ++i) knots[i] = kink + ratios[q] * (knots[i] - kink);
            if (lists) newParameters->Append(kink);
        }
        // The speeds above were evaluated after this edit began and kept data from the old knots.
        Edited();
        stored = m_knots[d].SetKnots(knots);
    }
    if (lists) {
        oldParameters->Append(before.t1);
        newParameters->Append(Domain(d).t1);
    }
    if (kinks.GetCount() == 0) return true;
    return keptValues.GetCount() > 0 ? stored : lastMeasured;
}

bool KAM_NurbsSurface::IsoCurveAsNurbs(int direction, double parameter, KAM_NurbsCurve3d_ptr& out) const {
    if ((direction != 0 && direction != 1) || !IsValid()) return false;
    const int d = direction, o = 1 - d, deg = m_degree[d], w = deg + 1;
    const double* k = m_knots[d].Knots();
    double t = parameter;
    for (int i = deg - 1; i <= m_count[d] - 1; ++i) {
        if (std::fabs(t - k[i]) <= m_tolerance[d]) {
            t = k[i];
            break;
        }
        if (k[i] > t) break;
    }
    if (!(t >= k[deg - 1] && t <= k[m_count[d] - 1])) return false;
    double* basis = kam_scratch::ThreadScratch(3, int64_t(w) * w);  // apart from the evaluation's slots
    if (!basis) return false;
    int span = 0;
    if (!m_knots[d].EvaluateBasis(t, span, basis, 0) || span < deg || span > m_count[d] - 1) return false;

    KAM_NurbsCurve3d_ptr curve = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(m_knots[o], m_rational));
    KAM_NurbsCurveBase& engine = curve->Engine();
    if (engine.Count() != m_count[o] || engine.Stride() != m_stride || !engine.Values()) return false;
    double* values = engine.Values();
    const int64_t step = RowStep(d);
    for (int i = 0; i < m_count[o]; ++i) {
        double* point = values + int64_t(i) * m_stride;
        std::fill(point, point + m_stride, 0.0);
        const double* row = RowStart(d, i) + (span - deg) * step;
        for (int a = 0; a < w; ++a, row += step)
            for (int x = 0; x < m_stride; ++x) point[x] += basis[a] * row[x];
    }
    engine.SetTolerance(m_tolerance[o]);
    engine.InvalidateCache();
    out = curve;
    return true;
}

bool KAM_NurbsSurface::IsoCurve(int direction, double parameter, KAM_Curve3d_ptr& out) const {
    KAM_NurbsCurve3d_ptr curve;
    if (!IsoCurveAsNurbs(direction, parameter, curve)) return false;
    out = curve;
    return true;
}

bool KAM_NurbsSurface::EdgeRowCurve(int side, int k, KAM_NurbsCurve3d_ptr& out) const {
    if (side < 0 || side > 3 || !IsValid()) return false;
    // The edge runs along direction d; k counts rows in from it across the other direction.
    const int d = (side == 0 || side == 2) ? 0 : 1, o = 1 - d;
    if (k < 0 || k >= m_count[o]) return false;
    const int row = (side == 0 || side == 3) ? k : m_count[o] - 1 - k;
    KAM_NurbsCurve3d_ptr curve = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(m_knots[d], m_rational));
    KAM_NurbsCurveBase& engine = curve->Engine();
    if (engine.Count() != m_count[d] || engine.Stride() != m_stride || !engine.Values()) return false;
    double* values = engine.Values();
    const int64_t step = RowStep(d);
    const double* p = RowStart(d, row);
    for (int i = 0; i < m_count[d]; ++i, p += step) std::copy(p, p + m_stride, values + int64_t(i) * m_stride);
    engine.SetTolerance(m_tolerance[d]);
    engine.InvalidateCache();
    out = curve;
    return true;
}

bool KAM_NurbsSurface::BoundaryCurveAsNurbs(int side, KAM_NurbsCurve3d_ptr& out) const {
    if (side == -1) return false;
    if (side < 0 || side > 3) side = 2;
    // The knots across the side, and which of their ends the side lies on.
    const int across = (side == 0 || side == 2) ? 1 : 0;
    const int end = (side == 0 || side == 3) ? 0 : 1;
    if (m_knots[across].IsClamped(end)) return EdgeRowCurve(side, 0, out);
    const KAM_Interval domain = Domain(across);
    return IsoCurveAsNurbs(across, end == 0 ? domain.t0 : domain.t1, out);
}

bool KAM_NurbsSurface::BoundaryCurve(int side, KAM_Curve3d_ptr& out) const {
    KAM_NurbsCurve3d_ptr curve;
    if (!BoundaryCurveAsNurbs(side, curve)) return false;
    out = curve;
    return true;
}

void KAM_NurbsSurface::Dump(KAM_String& text, bool append) const {
    if (!append) text = "";
    static const char* const kDirection[2] = {"U parameter direction:\n", "V parameter direction:\n"};
    text += "\n";
    text += "General Properties:\n";
    text += "-------------------\n";
    text += "                   Dimension: 3\n";
    text += "                 is Rational: ";
    AppendFlag(text, m_rational);
    text += "\n";
    for (int d = 0; d < 2; ++d) {
        text += kDirection[d];
        text += "                      Degree: ";
        AppendInt(text, m_degree[d]);
        text += "\n";
        text += "    Number of Control Points: ";
        AppendInt(text, m_count[d]);
        text += "\n";
    }

    text += "\n";
    text += "Derived Properties:\n";
    text += "-------------------\n";
    text += "               Valid Surface: ";
    AppendFlag(text, IsValid());
    text += "\n";
    for (int d = 0; d < 2; ++d) {
        const KAM_KnotVector& kv = m_knots[d];
        const int knotCount = kv.KnotCount();
        text += kDirection[d];
        text += "       Length of Knot Vector: ";
        AppendInt(text, knotCount);
        text += "\n";
        text += "              Support Domain: ";
        AppendInterval(text, kv.Domain());
        text += "\n";
        const int spans = kv.SpanCount();
        text += "  Number of Spans / Segments: ";
        AppendInt(text, spans);
        text += "\n";
        text += "        Set of Support Spans: { ";
        AppendInterval(text, kv.SpanInterval(0));
        for (int i = 1; i < spans; ++i) {
            text += "; ";
            AppendInterval(text, kv.SpanInterval(i));
        }
        text += " }\n";
        text += "                 Knot Vector: ( ";
        const double* k = kv.Knots();
        for (int i = 0; i < knotCount; ++i) {
            if (i > 0) text += ", ";
            AppendNumber(text, k[i]);
        }
        text += " )\n";
    }

    text += "\n";
    text += "Control points:\n";
    text += "---------------\n";
    // Rows only when the net holds every point the counts promise.
    const bool sized = m_net && m_count[0] > 0 && m_count[1] > 0 && m_stride == 3 + (m_rational ? 1 : 0) &&
                       int64_t(m_count[0]) * m_count[1] * m_stride <= m_capacity;
    const int rows = sized ? m_count[0] : 0;
    auto appendRows = [&](bool homogeneous) {
        text += "  {\n";
        for (int i = 0; i < rows; ++i) {
            text += "    u = ";
            AppendInt(text, i);
            text += ": { ";
            for (int j = 0; j < m_count[1]; ++j) {
                const double* p = CV(i, j);
                if (homogeneous || !m_rational)
                    AppendPoint(text, p, m_stride, 1.0);
                else
                    AppendPoint(text, p, 3, p[3]);
            }
            text += " }\n";
        }
        text += "  }\n";
    };
    if (m_rational) {
        text += "  Homogeneous form:\n";
        appendRows(true);
        text += "  Canonical form:\n";
        appendRows(false);
    } else {
        appendRows(false);
    }
}
