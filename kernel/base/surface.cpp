// KAM_Surface: shared evaluators, normal, records, boundary curves; spans and samples.
#include "kernel/base/surface.h"

#include <vector>

#include "kernel/base/bspline_rules.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/sample_parameters.h"

namespace {

// Orders up to this one evaluate into a stack array; higher ones are rare and use the heap.
constexpr int kStackOrder = 8;
constexpr int kStackVectors = kam_bspline::PartialCount(kStackOrder);

using kam_bspline::PartialIndex;

KAM_Point3d VectorAt(const double* values, int index) {
    const double* p = values + 3 * index;
    return {p[0], p[1], p[2]};
}

}  // namespace

void KAM_Surface::ParameterBox(KAM_Point2d& lower, KAM_Point2d& upper) const {
    const KAM_Interval u = Domain(0), v = Domain(1);
    lower = KAM_Point2d(u.Min(), v.Min());
    upper = KAM_Point2d(u.Max(), v.Max());
}

bool KAM_Surface::EvPoint(double u, double v, KAM_Point3d& s, int sideU, int sideV) const {
    double values[3];
    if (!Evaluate(u, v, values, 0, sideU, sideV)) {
        s = KAM_UNSET_POINT;
        return false;
    }
    s = VectorAt(values, 0);
    return true;
}

bool KAM_Surface::Ev1Der(double u, double v, KAM_Point3d& s, KAM_Point3d& su, KAM_Point3d& sv, int sideU,
                         int sideV) const {
    double values[9];
    if (!Evaluate(u, v, values, 1, sideU, sideV)) {
        s = su = sv = KAM_UNSET_POINT;
        return false;
    }
    s = VectorAt(values, 0);
    su = VectorAt(values, 1);
    sv = VectorAt(values, 2);
    return true;
}

bool KAM_Surface::Ev2Der(double u, double v, KAM_Point3d& s, KAM_Point3d& su, KAM_Point3d& sv, KAM_Point3d& suu,
                         KAM_Point3d& suv, KAM_Point3d& svv, int sideU, int sideV) const {
    double values[18];
    if (!Evaluate(u, v, values, 2, sideU, sideV)) {
        s = su = sv = suu = suv = svv = KAM_UNSET_POINT;
        return false;
    }
    s = VectorAt(values, 0);
    su = VectorAt(values, 1);
    sv = VectorAt(values, 2);
    suu = VectorAt(values, 3);
    suv = VectorAt(values, 4);
    svv = VectorAt(values, 5);
    return true;
}

KAM_Point3d KAM_Surface::PointAt(double u, double v, int sideU, int sideV) const {
    KAM_Point3d p(0, 0, 0);
    (void)EvPoint(u, v, p, sideU, sideV);  // a failed evaluation leaves p unset, the answer promised
    return p;
}

KAM_Point3d KAM_Surface::NormalAt(double u, double v, int sideU, int sideV) const {
    KAM_Point3d s(0, 0, 0), su(0, 0, 0), sv(0, 0, 0);
    Ev1Der(u, v, s, su, sv, sideU, sideV);
    KAM_Point3d n = CrossProduct3d(su, sv);
    n.Normalize();
    return n;
}

KAM_SurfaceDerivatives KAM_Surface::DerivativesAt(double u, double v, int n, int sideU, int sideV) const {
    if (n < 0) return KAM_SurfaceDerivatives();
    if (n <= kStackOrder) {
        double values[3 * kStackVectors];
        if (!Evaluate(u, v, values, n, sideU, sideV)) return KAM_SurfaceDerivatives();
        KAM_SurfaceDerivatives record(n);
        record.Set(values);
        return record;
    }
    std::vector<double> values(static_cast<std::size_t>(3) * kam_bspline::PartialCount(n));
    if (!Evaluate(u, v, values.data(), n, sideU, sideV)) return KAM_SurfaceDerivatives();
    KAM_SurfaceDerivatives record(n);
    record.Set(values.data());
    return record;
}

bool KAM_Surface::BoundarySide(int side, int& direction, double& parameter) const {
    if (side == -1) return false;
    direction = (side == 1 || side == 3) ? 0 : 1;
    const KAM_Interval d = Domain(direction);
    parameter = (side == 0 || side == 3) ? d.t0 : d.t1;
    return true;
}

bool KAM_Surface::BoundaryCurve(int side, KAM_Curve3d_ptr& out) const {
    int direction = 0;
    double parameter = 0;
    if (!BoundarySide(side, direction, parameter)) return false;
    return IsoCurve(direction, parameter, out);
}

bool SurfaceNormalDerivatives(const double* S, double* N, int n) {
    if (n < 0) return true;
    const KAM_Point3d su = VectorAt(S, 1), sv = VectorAt(S, 2);
    const double g11 = DotProduct3d(su, su), g22 = DotProduct3d(sv, sv), g12 = DotProduct3d(su, sv);
    const double det = g11 * g22 - g12 * g12;
    if (!(det > KAM_ZERO_TOLERANCE)) return false;
    KAM_Point3d n0 = CrossProduct3d(su, sv);
    n0.Normalize();
    N[0] = n0.x;
    N[1] = n0.y;
    N[2] = n0.z;
    if (n == 0) return true;
    const KAM_Point3d duU = (g22 * su - g12 * sv) * (1.0 / det);
    const KAM_Point3d duV = (g11 * sv - g12 * su) * (1.0 / det);

    for (int total = 1; total <= n; ++total) {
        for (int b = 0; b <= total; ++b) {
            const int a = total - b;
            double A = 0, B = 0, Q = 0;
            for (int k = 0; k <= a; ++k) {
                const double ca = BinomialCoefficient(a, k);
                for (int l = 0; l <= b; ++l) {
                    if (k == a && l == b) continue;
                    const double c = ca * BinomialCoefficient(b, l);
                    const KAM_Point3d nkl = VectorAt(N, PartialIndex(k, l));
                    A += c * DotProduct3d(nkl, VectorAt(S, PartialIndex(a - k + 1, b - l)));
                    B += c * DotProduct3d(nkl, VectorAt(S, PartialIndex(a - k, b - l + 1)));
                    if (k != 0 || l != 0) Q += c * DotProduct3d(nkl, VectorAt(N, PartialIndex(a - k, b - l)));
                }
            }
            const KAM_Point3d r = -1.0 * (A * duU + B * duV + (0.5 * Q) * n0);
            double* out = N + 3 * PartialIndex(a, b);
            out[0] = r.x;
            out[1] = r.y;
            out[2] = r.z;
        }
    }
    return true;
}

bool KAM_Surface::IsSameSurface(const KAM_Surface&, double) const { return false; }

const KAM_Curve3d* KAM_Surface::CarrierCurve(int) const { return nullptr; }

void KAM_Surface::SpanAtParameter(double u, double v, KAM_Interval box[2]) const {
    box[0] = Domain(0);
    box[1] = Domain(1);
    for (int d = 0; d < 2; ++d)
        if (const KAM_Curve3d* c = CarrierCurve(d)) c->SpanAtParameter(d == 0 ? u : v, box[d]);
}

void KAM_Surface::GetSampleParameters(int direction, KAM_Array<double>& out, const KAM_Interval* interval, int minimum,
                                      int perSpan, int maximum) const {
    if (const KAM_Curve3d* c = CarrierCurve(direction)) {
        if (c->IsValid()) c->GetSampleParameters(out, interval, minimum, perSpan, maximum);
        return;
    }
    DivideInterval(interval ? *interval : Domain(direction), out, minimum, perSpan, maximum);
}

bool KAM_Surface::IsoCurveDegrees(int&, int&) const { return false; }

bool KAM_Surface::IsoCurveKnots(int, KAM_KnotVector&) const { return false; }

bool KAM_Surface::HasNurbsIsoCurves(int) const { return false; }
