// Blend curves: the general construction from end records and factors, and the two cubic tangent forms.
#include "kernel/nurbs/blend_curve.h"

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

constexpr int kMaxBlendOrder = 4;

// One Bezier span on [0, 1] through the control points, handed out through result.
bool StoreBezier(const KAM_Point3d* points, int count, KAM_Curve3d_ptr& result) {
    const KAM_KnotVector knots(count - 1, KAM_Interval(0.0, 1.0));
    KAM_NurbsCurve3d_ptr curve = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(knots, false));
    for (int i = 0; i < count; ++i)
        if (!curve->SetCV(i, points[i])) return false;
    if (!curve->IsValid()) return false;
    result = curve;
    return true;
}

// The reparametrisation coefficient x with |w + x d1| = target, taking the root on the side of the
// first leg's sense; the minimiser of the length when no root exists.
double LegCoefficient(const KAM_Point3d& w, const KAM_Point3d& d1, double f1, double target, double scale) {
    const double s = DotProduct3d(d1, w) / f1;
    const double disc = s * s - (w.SquaredLength() - target * target) / f1;
    if (disc < KAM_ZERO_TOLERANCE) return -s;
    return scale > 0.0 ? -s + std::sqrt(disc) : -s - std::sqrt(disc);
}

// Fills the control points at one end: out[k] is control point k counted from that end.
void BuildBlendEnd(const KAM_CurveDerivatives& r, const KAM_Array<double>& f, int n, const KAM_Point3d& chord,
                   double chordLength, KAM_Point3d* out) {
    const int m = r.order;
    out[0] = r.point;
    if (m < 1) return;
    double f1 = r.d1.SquaredLength();
    // A vanishing first derivative is measured as unit length rather than failing.
    if (f1 < KAM_ZERO_TOLERANCE) f1 = 1.0;
    const double root = std::sqrt(f1);
    const double alpha = (2.0 - DotProduct3d(r.d1, chord) / (root * chordLength)) * f[0] * chordLength / root;
    const KAM_Point3d l1 = (alpha / n) * r.d1;
    out[1] = out[0] + l1;
    if (m < 2) return;
    const double h2 = double(n) * (n - 1);
    KAM_Point3d w = alpha * alpha * r.d2 + h2 * l1;
    const double beta = LegCoefficient(w, r.d1, f1, h2 * f[1] * std::sqrt(l1.SquaredLength()), f[0]);
    const KAM_Point3d l2 = (1.0 / h2) * (w + beta * r.d1);
    out[2] = out[1] + l2;
    if (m < 3) return;
    const double h3 = h2 * (n - 2);
    w = alpha * alpha * alpha * r.d3 + (3.0 * alpha * beta) * r.d2 + h3 * (2.0 * l2 - l1);
    const double gamma = LegCoefficient(w, r.d1, f1, h3 * f[2] * std::sqrt(l2.SquaredLength()), f[0]);
    const KAM_Point3d l3 = (1.0 / h3) * (w + gamma * r.d1);
    out[3] = out[2] + l3;
    if (m < 4) return;
    const double h4 = h3 * (n - 3);
    const double a2 = alpha * alpha;
    w = a2 * a2 * r.d4 + (6.0 * a2 * beta) * r.d3 + (4.0 * alpha * gamma + 3.0 * beta * beta) * r.d2 +
        h4 * (3.0 * l3 - 3.0 * l2 + l1);
    const double delta = LegCoefficient(w, r.d1, f1, h4 * f[3] * std::sqrt(l3.SquaredLength()), f[0]);
    out[4] = out[3] + (1.0 / h4) * (w + delta * r.d1);
}

// Leg lengths (start, end) of the cubic tangent forms; false when the configuration has none.
bool TangentFormLegs(const KAM_CurveDerivatives& start, const KAM_CurveDerivatives& end, bool secondMode,
                     double& startLeg, double& endLeg) {
    const KAM_Point3d t0 = start.tangent;
    const KAM_Point3d t1n = -end.tangent;
    const KAM_Point3d c = end.point - start.point;
    const double w = c.SquaredLength();
    const double m = DotProduct3d(t0, c);
    const double l = DotProduct3d(t1n, c);
    const double q = DotProduct3d(t0, t1n);
    double a = 0.0, d = 0.0;
    if (std::fabs(1.0 - q) > KAM_ZERO_TOLERANCE) {
        const double e = q + 0.5;
        if (std::fabs(e) > KAM_ZERO_TOLERANCE) {
            double ww, aa, bb;
            if (!secondMode) {
                const double v = e / (1.0 - q), f = v + 1.0;
                ww = (l * l + m * m) * 0.25 * f * f + (1.0 - v * v) * (0.5 * m * l) - v * w;
                aa = ((1.0 - v) * m + f * l) * 0.5;
                bb = ((1.0 - v) * l + f * m) * 0.5;
            } else {
                const double f = e / (1.0 - q), j = f + 1.0, h = (l - m) / (1.0 - q);
                ww = (l * l + m * m) * 0.25 * j * j + (1.0 - 2.0 * f - f * f) * (0.5 * m * l) - 0.5 * e * w -
                     0.5 * e * h * h;
                aa = ((1.0 - f) * m + j * l) * 0.5;
                bb = ((1.0 - f) * l + j * m) * 0.5;
            }
            if (std::fabs(ww) > KAM_ZERO_TOLERANCE) {
                if (!(ww > 0.0)) return false;
                const double s = std::sqrt(ww);
                if (s < bb && s < aa) {
                    aa -= s;
                    bb -= s;
                } else {
                    aa += s;
                    bb += s;
                }
            }
            a = aa / e;
            d = bb / e;
        } else {
            // Tangents at 120 degrees: the quadratic degenerates to a linear equation.
            if (!(std::fabs(l + m) > KAM_ZERO_TOLERANCE)) return false;
            a = (w - m * m) * (2.0 / 3.0) / (l + m);
            d = (w - l * l) * (2.0 / 3.0) / (l + m);
        }
    } else {
        if (!AreParallel3d(t0, c, KAM_ANGLE_TOLERANCE) || !(m > 0.0)) return false;
        a = d = std::sqrt(w) / 3.0;
    }
    if (KAM_IsUnset(a) || KAM_IsUnset(d) || !(a > KAM_ZERO_TOLERANCE) || !(d > KAM_ZERO_TOLERANCE)) return false;
    startLeg = d;
    endLeg = a;
    return true;
}

bool CreateTangentForm(KAM_CurveDerivatives& start, KAM_CurveDerivatives& end, KAM_Curve3d_ptr& result,
                       bool secondMode) {
    if (start.order < 1 || end.order < 1) return false;
    start.ComputeTangentDirection();
    end.ComputeTangentDirection();
    if (!start.tangent.IsSet() || !end.tangent.IsSet()) return false;
    double startLeg = 0.0, endLeg = 0.0;
    if (!TangentFormLegs(start, end, secondMode, startLeg, endLeg)) return false;
    const KAM_Point3d points[4] = {start.point, start.point + startLeg * start.tangent,
                                   end.point + endLeg * end.tangent, end.point};
    return StoreBezier(points, 4, result);
}

}  // namespace

bool CreateBlendCurve(const KAM_CurveDerivatives& start, const KAM_CurveDerivatives& end,
                      const KAM_Array<double>& startFactors, const KAM_Array<double>& endFactors,
                      KAM_Curve3d_ptr& result, bool projectChord) {
    const int d = start.order, e = end.order;
    if (d < 0 || e < 0 || d > kMaxBlendOrder || e > kMaxBlendOrder) return false;
    if (startFactors.GetCount() < d || endFactors.GetCount() < e) return false;
    const int n = d + e + 1;
    KAM_Point3d chord = end.point - start.point;
    if (projectChord && d > 0 && e > 0) {
        const KAM_Point3d normal = CrossProduct3d(start.d1, end.d1);
        const double nn = normal.SquaredLength();
        if (nn > KAM_ZERO_TOLERANCE) chord -= (DotProduct3d(normal, chord) / nn) * normal;
    }
    double length = std::sqrt(chord.SquaredLength());
    // A vanishing chord is measured as unit length, so that coinciding ends still give a curve.
    if (!(chord.SquaredLength() > 0.0) || length < KAM_ZERO_TOLERANCE) length = 1.0;
    KAM_Point3d points[2 * kMaxBlendOrder + 2];
    KAM_Point3d fromEnd[kMaxBlendOrder + 1];
    BuildBlendEnd(start, startFactors, n, chord, length, points);
    BuildBlendEnd(end, endFactors, n, -chord, length, fromEnd);
    for (int k = 0; k <= e; ++k) points[n - k] = fromEnd[k];
    return StoreBezier(points, n + 1, result);
}

bool CreateBlendCurveMode1(KAM_CurveDerivatives& start, KAM_CurveDerivatives& end, KAM_Curve3d_ptr& result) {
    return CreateTangentForm(start, end, result, false);
}

bool CreateBlendCurveMode2(KAM_CurveDerivatives& start, KAM_CurveDerivatives& end, KAM_Curve3d_ptr& result) {
    return CreateTangentForm(start, end, result, true);
}
