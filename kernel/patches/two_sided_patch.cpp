// The two-sided patch: corner fields, boundary rows and results (the star stage is in
// two_sided_patch_star.cpp).
#include "kernel/patches/two_sided_patch.h"

#include <algorithm>
#include <cmath>

#include "core/array.h"
#include "kernel/base/interval.h"
#include "kernel/base/matrix.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/point2d.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/nurbs/curve_fit.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/patch_corner_data.h"
#include "kernel/patches/patch_measure.h"
#include "kernel/patches/two_sided_patch_star.h"
#include "kernel/strips/control_point_relaxation.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;
// Fairing of the row fits once the degree is high enough for the rows to wave between samples.
constexpr double kFairingWeight = 0.01;
constexpr int kFairingFreeDegree = 5;
constexpr int kFairingAlwaysDegree = 8;
// Weights of the row fits: end points, interior points, end and interior derivatives.
constexpr double kEndPointWeight = 10.0;
constexpr double kInteriorPointWeight = 1.0;
constexpr double kEndDerivativeWeight = 1.0;
constexpr double kInteriorDerivativeWeight = 0.1;
// Parameters beyond one per control point in each row fit.
constexpr int kExtraSamples = 2;

// Degrees of the scalar field functions along a corner third: the simple component is linear,
// the adjusted one of degree c + 1; 0 means the function is not used.
struct FieldDegrees {
    int du1 = 0, dv1 = 0, du2 = 0, dv2 = 0;
};

FieldDegrees CornerFieldDegrees(int c, bool crossVariation) {
    FieldDegrees d;
    if (c < 1) return d;
    const int simple = 1, adjusted = c + 1;
    d.du1 = crossVariation ? adjusted : simple;
    d.dv1 = crossVariation ? simple : adjusted;
    if (c >= 2) {
        d.du2 = d.du1;
        d.dv2 = d.dv1;
    }
    return d;
}

// The direction fields F (first order) and G (second order) of one strip: values at a, at b and at
// the thirds, and derivatives at the ends in the parameter of the corner third running to that end.
struct StripField {
    KAM_Point2d X, Y, A1, B1, FS[4], FE[4];
    KAM_Point2d Z, W, A2, B2, GS[4], GE[4];
};

double& Coord(KAM_Point2d& q, int i) { return i == 0 ? q.x : q.y; }
double Coord(const KAM_Point2d& q, int i) { return i == 0 ? q.x : q.y; }

const KAM_Point3d& FirstPartial(const KAM_SurfaceDerivatives& r, int dir) { return dir == 0 ? r.su : r.sv; }

KAM_Point3d D2(const KAM_SurfaceDerivatives& r, const KAM_Point2d& a, const KAM_Point2d& b) {
    return r.order >= 2 ? r.SecondDerivativeInDirections(a, b) : KAM_Point3d();
}

bool IsNumberPoint(const KAM_Point3d& q) { return KAM_IsNumber(q.x) && KAM_IsNumber(q.y) && KAM_IsNumber(q.z); }
bool IsNumberPoint(const KAM_Point2d& q) { return KAM_IsNumber(q.x) && KAM_IsNumber(q.y); }

bool FieldIsNumber(const StripField& f) {
    const KAM_Point2d values[] = {f.X, f.Y, f.A1, f.B1, f.Z, f.W, f.A2, f.B2};
    for (const KAM_Point2d& v : values)
        if (!IsNumberPoint(v)) return false;
    for (int i = 0; i < 4; ++i)
        if (!IsNumberPoint(f.FS[i]) || !IsNumberPoint(f.FE[i]) || !IsNumberPoint(f.GS[i]) || !IsNumberPoint(f.GE[i]))
            return false;
    return true;
}

// The four scalar functions of one third, on [0, 1]; a degree-0 function stays empty.
struct ThirdFunctions {
    KAM_NurbsCurve1d fu, fv, gu, gv;
};

KAM_NurbsCurve1d MakeFunction(int degree) {
    if (degree < 1) return KAM_NurbsCurve1d();
    return KAM_NurbsCurve1d(KAM_KnotVector(degree, KAM_Interval(0.0, 1.0)), false);
}

void SetFunctions(KAM_NurbsCurve1d& fu, KAM_NurbsCurve1d& fv, const KAM_Point2d& start, const KAM_Point2d& end,
                  const KAM_Point2d* derivatives) {
    SetBezierFunctionFromEndDerivatives(0, fu, start, end, derivatives[1], derivatives[2], derivatives[3]);
    SetBezierFunctionFromEndDerivatives(1, fv, start, end, derivatives[1], derivatives[2], derivatives[3]);
}

double Value(const KAM_NurbsCurve1d& f, double s) {
    double v = KAM_UNSET_VALUE;
    if (f.Degree() < 1 || !f.Evaluate(s, &v, 0, 0)) return KAM_UNSET_VALUE;
    return v;
}

// One boundary third of a strip: its parameter map t(s) = (1 - s) from + s to, its blending angle
// theta(s) = (theta0 + s dtheta) pi/2 and its field functions.
struct Third {
    double from = 0, to = 0, theta0 = 0, dtheta = 0;
    ThirdFunctions f;
};

// Everything the thirds of one strip read.
struct StripInput {
    const KAM_Strip* strip = nullptr;
    int own = 0;  // own order, a missing one counted as 0
    double weight = 0;
    const KAM_SurfaceDerivatives* lower = nullptr;  // corner records at a and b
    const KAM_SurfaceDerivatives* upper = nullptr;
};

// The strip record at t, completed up to order c from the strip's curve and the corner records
// where the strip's own order falls short.
KAM_SurfaceDerivatives SampleRecord(const StripInput& in, int c, double t, double theta) {
    if (in.own >= c) return in.strip->SurfaceDerivatives(t, c, 0);
    KAM_SurfaceDerivatives r = in.strip->SurfaceDerivatives(t, in.own, 0);
    r.order = std::min(c, 4);
    const double cc = std::cos(theta), ss = std::sin(theta);
    const double w0 = cc * cc, w1 = ss * ss;
    if (in.own < 1) {
        r.sv = in.strip->DerivativeAt(t, 0);
        r.su = w0 * in.lower->su + w1 * in.upper->su;
    }
    if (in.own < 2 && c >= 2) {
        r.svv = in.strip->SecondDerivativeAt(t, 0);
        r.suu = w0 * in.lower->suu + w1 * in.upper->suu;
        r.suv = w0 * in.lower->suv + w1 * in.upper->suv;
    }
    return r;
}

// The c + 1 rows next to the boundary along one third, each fitted on the Bezier knots.
bool FitThirdRows(const StripInput& in, const Third& third, int p, int c, const KAM_KnotVector& K,
                  const KAM_Array<double>& s, KAM_ArrayHolder<KAM_Point3d>* rows) {
    const int m = s.GetCount();
    KAM_ArrayHolder<KAM_Point3d> points[3];
    for (int i = 0; i <= c; ++i) points[i].SetCount(m);
    const double dp = p, dpp = p * (p - 1.0);
    for (int j = 0; j < m; ++j) {
        const double t = (1.0 - s[j]) * third.from + s[j] * third.to;
        const double theta = (third.theta0 + s[j] * third.dtheta) * kHalfPi;
        const KAM_SurfaceDerivatives r = SampleRecord(in, c, t, theta);
        (*points[0])[j] = r.point;
        if (c >= 1) {
            const double a = Value(third.f.fu, s[j]), b = Value(third.f.fv, s[j]);
            const KAM_Point3d d1 = a * r.su + b * r.sv;
            (*points[1])[j] = r.point - (1.0 / dp) * d1;
            if (c >= 2) {
                const double e = Value(third.f.gu, s[j]), f = Value(third.f.gv, s[j]);
                const KAM_Point3d d2 = e * r.su + f * r.sv + (a * a) * r.suu + (2.0 * a * b) * r.suv + (b * b) * r.svv;
                (*points[2])[j] = r.point - (2.0 / dp) * d1 + (1.0 / dpp) * d2;
            }
        }
    }
    const KAM_ArrayHolder<KAM_Point3d> noDerivatives;
    const KAM_Array<double> noParameters;
    for (int i = 0; i <= c; ++i) {
        for (int j = 0; j < m; ++j)
            if (!IsNumberPoint((*points[i])[j])) return false;
        if (!FitCurvePoints(points[i], s, noDerivatives, noParameters, K, -1, nullptr, rows[i], in.weight, 0.0, 0.0,
                            kEndPointWeight, kInteriorPointWeight, kEndDerivativeWeight, kInteriorDerivativeWeight))
            return false;
        if (rows[i].GetCount() != p + 1) return false;
    }
    return true;
}

double FairingWeight(int p, const KAM_Strip& strip) {
    if (p <= kFairingFreeDegree) return 0.0;
    if (p >= kFairingAlwaysDegree) return kFairingWeight;
    if (strip.HasNurbsForm()) {
        const KAM_KnotVector kv = strip.GetKnotVector();
        if (kv.SpanCount() == 1 && kv.Degree() <= p) return 0.0;
    }
    return kFairingWeight;
}

// What the stages share: the strips, the working order and degree, the corner records, the
// strips' direction fields, the fitting set-up, the boundary rows and the four nets.
struct TwoSidedBuild {
    explicit TwoSidedBuild(const KAM_ArrayHolder<KAM_Strip_ptr>& chain) : strips(chain) {}

    const KAM_ArrayHolder<KAM_Strip_ptr>& strips;
    const KAM_Strip* strip[2] = {nullptr, nullptr};
    bool crossVariation = false;
    // Order and degree
    int e[2] = {0, 0};
    int c = 0;
    FieldDegrees fd;
    int p = 0;
    // Intervals, handles at the thirds and the corner table
    double a[2] = {0, 0}, b[2] = {0, 0}, L[2] = {0, 0};
    KAM_ArrayHolder<KAM_Interval> intervals;
    KAM_Array<int> orders;
    KAM_Point2d P[2], Q[2];
    KAM_Matrix<KAM_SurfaceDerivatives> R;
    // Fields; sg the simple component, o the adjusted one
    StripField F[2];
    int sg = 0, o = 1;
    // Fitting: the Bezier knots, the sample parameters, the strips' inputs; rows [k][0] middle,
    // [k][1] last, [k][2] first third of strip k
    KAM_KnotVector K;
    KAM_Array<double> s;
    StripInput input[2];
    KAM_ArrayHolder<KAM_Point3d> rows[2][3][3];
    KAM_ObjectArray<KAM_Matrix<KAM_Point3d>> nets = KAM_ObjectArray<KAM_Matrix<KAM_Point3d>>(4);
    KAM_Point3d inner[2];
};

// 1. Order and degree.
bool ChooseOrderAndDegree(TwoSidedBuild& t, int degree, int raise) {
    t.e[0] = t.strip[0]->ActiveOrder();
    t.e[1] = t.strip[1]->ActiveOrder();
    const int c = t.c = std::min(std::max(t.e[0], t.e[1]), 2);
    if (c < 0) return false;
    const FieldDegrees fd = t.fd = CornerFieldDegrees(c, t.crossVariation);
    int q = degree;
    if (q == 0) {
        const int increment = c == 0   ? 0
                              : c == 1 ? std::max(fd.dv1 - 1, fd.du1)
                                       : std::max(std::max(fd.dv2, fd.dv1) - 1, std::max(fd.du2, fd.du1));
        q = std::max(t.strip[0]->GetKnotVector().Degree(), t.strip[1]->GetKnotVector().Degree()) + increment + raise;
    }
    t.p = std::max({3, c + 2, q});
    return t.p <= KAM_KnotVector::kMaxDegree;
}

// 2. Intervals, handles and the corner table.
bool SampleCorners(TwoSidedBuild& t) {
    for (int k = 0; k < 2; ++k) {
        const KAM_Interval I = t.strip[k]->Domain();
        t.a[k] = I.Min();
        t.b[k] = I.Max();
        // An unset or degenerate domain leaves no thirds to sample.
        if (!KAM_IsNumber(t.a[k]) || !KAM_IsNumber(t.b[k]) || !(t.b[k] > t.a[k])) return false;
        t.L[k] = t.b[k] - t.a[k];
        t.intervals.Append(KAM_Interval(t.a[k], t.b[k]));
        t.orders.Append(t.e[k]);
    }
    // A loop whose strips continue each other smoothly (or turn back) at a corner has no corner
    // there for a corner patch to fill.
    for (int k = 0; k < 2; ++k) {
        const KAM_Point3d arriving = t.strip[1 - k]->DerivativeAt(t.b[1 - k], 0);
        const KAM_Point3d leaving = t.strip[k]->DerivativeAt(t.a[k], 0);
        if (!IsNumberPoint(arriving) || !IsNumberPoint(leaving) ||
            AreParallel3d(arriving, leaving, KAM_ANGLE_TOLERANCE) || !(arriving.SquaredLength() > 0.0) ||
            !(leaving.SquaredLength() > 0.0))
            return false;
    }
    for (int k = 0; k < 2; ++k) {
        t.P[k] = {0.0, -t.L[k] / 3.0};
        t.Q[k] = {0.0, t.L[k] / 3.0};
    }
    SampleQuadBoundaryDerivatives(t.c, t.strips, t.intervals, t.orders, t.R);
    return t.R.Rows() == 2 && t.R.Columns() == 2;
}

// The corner values of the fields: each strip's neighbour tangent (and second derivative) in the
// strip's parameter directions.
void SetCornerFields(TwoSidedBuild& t) {
    const int c = t.c;
    KAM_Matrix<KAM_SurfaceDerivatives>& R = t.R;  // ParameterDirection is not const
    StripField* F = t.F;
    const KAM_Point2d *P = t.P, *Q = t.Q;
    if (c >= 1) {
        for (int k = 0; k < 2; ++k) {
            const int kp = 1 - k;
            F[k].X = R(k, 0).ParameterDirection(R(kp, 1).TangentVector(Q[kp]));
            F[kp].Y = R(kp, 1).ParameterDirection(R(k, 0).TangentVector(P[k]));
        }
    }
    if (c >= 2) {
        for (int k = 0; k < 2; ++k) {
            const int kp = 1 - k;
            F[k].Z = R(k, 0).ParameterDirection(D2(R(kp, 1), Q[kp], Q[kp]) - D2(R(k, 0), F[k].X, F[k].X));
            F[kp].W = R(kp, 1).ParameterDirection(D2(R(k, 0), P[k], P[k]) - D2(R(kp, 1), F[kp].Y, F[kp].Y));
        }
    }
}

// 3. First pass on the simple component.
void SimpleComponentPass(TwoSidedBuild& t) {
    const int c = t.c, sg = t.sg;
    if (c < 1) return;
    for (StripField& f : t.F) {
        Coord(f.A1, sg) = (3.0 * Coord(f.X, sg) + Coord(f.Y, sg)) / 8.0;
        Coord(f.B1, sg) = (3.0 * Coord(f.Y, sg) + Coord(f.X, sg)) / 8.0;
        Coord(f.FS[1], sg) = Coord(f.X, sg) - Coord(f.A1, sg);
        Coord(f.FE[1], sg) = Coord(f.Y, sg) - Coord(f.B1, sg);
        if (c >= 2) {
            Coord(f.A2, sg) = (4.0 * Coord(f.Z, sg) + Coord(f.W, sg)) / 15.0;
            Coord(f.B2, sg) = (4.0 * Coord(f.W, sg) + Coord(f.Z, sg)) / 15.0;
            Coord(f.GS[1], sg) = Coord(f.Z, sg) - Coord(f.A2, sg);
            Coord(f.GE[1], sg) = Coord(f.W, sg) - Coord(f.B2, sg);
        }
    }
}

// 4. Corner compatibility on the adjusted component: at corner k the mixed partials that strip
// k' (arriving, at b) and strip k (leaving, at a) give the corner patch must agree.
void CornerCompatibility(TwoSidedBuild& t) {
    const int c = t.c, sg = t.sg, o = t.o;
    const KAM_Matrix<KAM_SurfaceDerivatives>& R = t.R;
    StripField* F = t.F;
    const KAM_Point2d *P = t.P, *Q = t.Q;
    auto sigmaPart = [&](const KAM_SurfaceDerivatives& r, const KAM_Point2d& v) {
        return Coord(v, sg) * FirstPartial(r, sg);
    };
    auto solve = [&](int k, const KAM_Point3d& V, double& atUpper, double& atLower) {
        const int kp = 1 - k;
        KAM_SurfaceDerivatives H(KAM_Point3d(), FirstPartial(R(kp, 1), o), FirstPartial(R(k, 0), o));
        const KAM_Point2d r = H.ParameterDirection(V);
        atUpper = -r.x;
        atLower = r.y;
    };
    auto T3 = [](const KAM_SurfaceDerivatives& r, int i, int j, const KAM_Point2d& fv, const KAM_Point2d& h,
                 const KAM_Point2d& gv,
                 const KAM_Point2d& fd1) { return r.MixedChainTerm3(i, j, fv, h, gv, fd1, KAM_Point2d()); };
    auto U4 = [](const KAM_SurfaceDerivatives& r, const KAM_Point2d& fv, const KAM_Point2d& h, const KAM_Point2d& gv,
                 const KAM_Point2d& fd1, const KAM_Point2d& gd1, const KAM_Point2d& fd2) {
        const KAM_Point2d zero;
        return r.MixedChainTerm4(2, 2, fv, h, gv, fd1, zero, zero, gd1, fd2, zero);
    };
    if (c >= 1) {
        for (int k = 0; k < 2; ++k) {
            const int kp = 1 - k;
            const KAM_SurfaceDerivatives &Ru = R(kp, 1), &Rl = R(k, 0);
            const KAM_Point3d V =
                D2(Ru, F[kp].Y, Q[kp]) - D2(Rl, F[k].X, P[k]) + sigmaPart(Ru, F[kp].FE[1]) - sigmaPart(Rl, F[k].FS[1]);
            solve(k, V, Coord(F[kp].FE[1], o), Coord(F[k].FS[1], o));
        }
    }
    if (c >= 2) {
        for (int k = 0; k < 2; ++k) {
            const int kp = 1 - k;
            const KAM_SurfaceDerivatives &Ru = R(kp, 1), &Rl = R(k, 0);
            const StripField &fu = F[kp], &fl = F[k];
            const KAM_Point3d V1 = T3(Ru, 2, 1, fu.Y, Q[kp], fu.W, fu.FE[1]) -
                                   T3(Rl, 1, 2, fl.X, P[k], fl.Z, fl.FS[1]) + sigmaPart(Ru, fu.GE[1]) -
                                   sigmaPart(Rl, fl.FS[2]);
            solve(k, V1, Coord(F[kp].GE[1], o), Coord(F[k].FS[2], o));
            const KAM_Point3d V2 = T3(Ru, 1, 2, fu.Y, Q[kp], fu.W, fu.FE[1]) -
                                   T3(Rl, 2, 1, fl.X, P[k], fl.Z, fl.FS[1]) + sigmaPart(Ru, fu.FE[2]) -
                                   sigmaPart(Rl, fl.GS[1]);
            solve(k, V2, Coord(F[kp].FE[2], o), Coord(F[k].GS[1], o));
        }
        for (int k = 0; k < 2; ++k) {
            const int kp = 1 - k;
            const KAM_SurfaceDerivatives &Ru = R(kp, 1), &Rl = R(k, 0);
            const StripField &fu = F[kp], &fl = F[k];
            const KAM_Point3d V = U4(Ru, fu.Y, Q[kp], fu.W, fu.FE[1], fu.GE[1], fu.FE[2]) -
                                  U4(Rl, fl.X, P[k], fl.Z, fl.FS[1], fl.GS[1], fl.FS[2]) + sigmaPart(Ru, fu.GE[2]) -
                                  sigmaPart(Rl, fl.GS[2]);
            solve(k, V, Coord(F[kp].GE[2], o), Coord(F[k].GS[2], o));
        }
    }
}

// 5. Values at the thirds on the adjusted component; false when a field is not a number.
bool AdjustedComponentValues(TwoSidedBuild& t) {
    const int c = t.c, o = t.o;
    for (StripField& f : t.F) {
        if (c == 1) {
            const double d0 = Coord(f.X, o) - Coord(f.FS[1], o) / 2.0;
            const double d1 = Coord(f.Y, o) - Coord(f.FE[1], o) / 2.0;
            Coord(f.A1, o) = (4.0 * d0 + d1) * (2.0 / 15.0);
            Coord(f.B1, o) = (4.0 * d1 + d0) * (2.0 / 15.0);
        } else if (c == 2) {
            const double d0 = Coord(f.X, o) - (2.0 / 3.0) * Coord(f.FS[1], o) + Coord(f.FS[2], o) / 6.0;
            const double d1 = Coord(f.Y, o) - (2.0 / 3.0) * Coord(f.FE[1], o) + Coord(f.FE[2], o) / 6.0;
            Coord(f.A1, o) = (5.0 * d0 + d1) / 8.0;
            Coord(f.B1, o) = (5.0 * d1 + d0) / 8.0;
            const double e0 = Coord(f.Z, o) - (2.0 / 3.0) * Coord(f.GS[1], o) + Coord(f.GS[2], o) / 6.0;
            const double e1 = Coord(f.W, o) - (2.0 / 3.0) * Coord(f.GE[1], o) + Coord(f.GE[2], o) / 6.0;
            Coord(f.A2, o) = (6.0 * e0 + e1) * (3.0 / 35.0);
            Coord(f.B2, o) = (6.0 * e1 + e0) * (3.0 / 35.0);
        }
        // Degenerate corner records (a strip tangent to its neighbour) leave no usable field.
        if (!FieldIsNumber(f)) return false;
    }
    return true;
}

// 6. Fitting set-up.
bool SetUpFitting(TwoSidedBuild& t) {
    const int p = t.p;
    t.K.SetDegree(p);
    t.K.SetCount(p + 1);
    if (!t.K.Allocate() || !t.K.SetUniformKnots(KAM_Interval(0.0, 1.0))) return false;
    (void)t.K.GetSpanParameters(t.s, -1, kExtraSamples);  // no parameter can fall outside [0, 1]
    if (t.s.GetCount() != p + 1 + kExtraSamples) return false;
    for (int k = 0; k < 2; ++k) {
        t.input[k].strip = t.strip[k];
        t.input[k].own = std::max(t.e[k], 0);
        t.input[k].weight = FairingWeight(p, *t.strip[k]);
        t.input[k].lower = &t.R(k, 0);
        t.input[k].upper = &t.R(k, 1);
    }
    t.nets.SetCount(4);
    for (int i = 0; i < 4; ++i)
        if (!t.nets[i].SetSize(p + 1, p + 1)) return false;
    return true;
}

// 7. Boundary rows of every third.
bool FitBoundaryRows(TwoSidedBuild& t) {
    const int c = t.c;
    const FieldDegrees md{1, 1, 1, 1};
    for (int k = 0; k < 2; ++k) {
        const StripField& f = t.F[k];
        const double t1 = (2.0 / 3.0) * t.a[k] + (1.0 / 3.0) * t.b[k];
        const double t2 = (1.0 / 3.0) * t.a[k] + (2.0 / 3.0) * t.b[k];
        Third thirds[3];
        thirds[0] = {t1, t2, 1.0 / 3.0, 1.0 / 3.0, {}};
        thirds[1] = {t2, t.b[k], 2.0 / 3.0, 1.0 / 3.0, {}};
        thirds[2] = {t1, t.a[k], 1.0 / 3.0, -1.0 / 3.0, {}};
        const FieldDegrees* degrees[3] = {&md, &t.fd, &t.fd};
        for (int th = 0; th < 3; ++th) {
            Third& third = thirds[th];
            if (c >= 1) {
                third.f.fu = MakeFunction(degrees[th]->du1);
                third.f.fv = MakeFunction(degrees[th]->dv1);
            }
            if (c >= 2) {
                third.f.gu = MakeFunction(degrees[th]->du2);
                third.f.gv = MakeFunction(degrees[th]->dv2);
            }
        }
        const KAM_Point2d none[4];
        if (c >= 1) {
            SetFunctions(thirds[0].f.fu, thirds[0].f.fv, f.A1, f.B1, none);
            SetFunctions(thirds[1].f.fu, thirds[1].f.fv, f.B1, f.Y, f.FE);
            SetFunctions(thirds[2].f.fu, thirds[2].f.fv, f.A1, f.X, f.FS);
        }
        if (c >= 2) {
            SetFunctions(thirds[0].f.gu, thirds[0].f.gv, f.A2, f.B2, none);
            SetFunctions(thirds[1].f.gu, thirds[1].f.gv, f.B2, f.W, f.GE);
            SetFunctions(thirds[2].f.gu, thirds[2].f.gv, f.A2, f.Z, f.GS);
        }
        for (int th = 0; th < 3; ++th)
            if (!FitThirdRows(t.input[k], thirds[th], t.p, c, t.K, t.s, t.rows[k][th])) return false;
    }
    return true;
}

// 8. Boundary rows into the nets, and the inner points.
void PlaceBoundaryRows(TwoSidedBuild& t, double shapeFactor) {
    const int c = t.c, p = t.p;
    const double *a = t.a, *b = t.b;
    for (int k = 1; k >= 0; --k) {
        const int kp = 1 - k;
        KAM_Matrix<KAM_Point3d>& mid = t.nets[k == 0 ? 3 : 2];
        for (int i = 0; i <= c; ++i)
            for (int j = 0; j <= p; ++j) mid(p - i, j) = t.rows[k][0][i][j];
        KAM_Matrix<KAM_Point3d>& cn = t.nets[k];
        for (int i = 0; i <= c; ++i) {
            const KAM_ArrayHolder<KAM_Point3d>& last = t.rows[k][1][i];
            const KAM_ArrayHolder<KAM_Point3d>& first = t.rows[kp][2][i];
            for (int j = 0; j < p - i; ++j) {
                cn(p - i, j) = last[j];
                cn(j, p - i) = first[j];
            }
            // Where the two thirds meet, the row of the strip with the higher own order holds.
            const KAM_Point3d& l = last[p - i];
            const KAM_Point3d& fp = first[p - i];
            KAM_Point3d meet = 0.5 * (l + fp);
            if (i > 0 && t.e[k] < t.e[kp]) meet = fp;
            if (i > 0 && t.e[k] > t.e[kp]) meet = l;
            cn(p - i, p - i) = meet;
        }
        if (c >= 1) {
            const double tm =
                0.5 * ((2.0 / 3.0) * a[k] + (1.0 / 3.0) * b[k]) + 0.5 * ((1.0 / 3.0) * a[k] + (2.0 / 3.0) * b[k]);
            KAM_SurfaceDerivatives r;
            if (t.input[k].own < 1) {
                r = KAM_SurfaceDerivatives(t.strip[k]->PointAt(tm, 0), 0.5 * (t.R(k, 0).su + t.R(k, 1).su),
                                           t.strip[k]->DerivativeAt(tm, 0));
            } else {
                r = t.strip[k]->SurfaceDerivatives(tm, 1, 0);
            }
            const StripField& f = t.F[k];
            const KAM_Point3d d = (0.5 * (f.A1.x + f.B1.x)) * r.su + (0.5 * (f.A1.y + f.B1.y)) * r.sv;
            t.inner[k] = r.point - ((2.0 / 3.0) * shapeFactor) * d;
        }
    }
}

// 10. Results; none unless all four are made.
bool MakeResults(TwoSidedBuild& t, KAM_ArrayHolder<KAM_Surface_ptr>& results) {
    const int c = t.c, p = t.p;
    KAM_ArrayHolder<KAM_Surface_ptr> made;
    for (int i = 0; i < 4; ++i) {
        for (int r = 0; r <= p; ++r)
            for (int j = 0; j <= p; ++j)
                if (!IsNumberPoint(t.nets[i](r, j))) return false;
        KAM_NurbsSurface_ptr surface = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(t.K, t.K, false));
        if (!surface->SetCVs(t.nets[i])) return false;
        if (!RelaxInteriorControlNet(surface, 2, c + 1, 2, i < 2 ? c + 1 : 2)) return false;
        made.Append(KAM_Surface_ptr(surface));
    }
    results.Swap(made);
    return true;
}

}  // namespace

bool BuildTwoSidedPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_Point3d starPositions[2],
                        const KAM_Point3d starNormals[2], const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                        KAM_ArrayHolder<KAM_Surface_ptr>& results, int degree, bool crossVariation, double shapeFactor,
                        int raise) {
    results.Empty();
    if (strips.GetCount() != 2) return false;
    TwoSidedBuild t(strips);
    t.strip[0] = strips[0].Get();
    t.strip[1] = strips[1].Get();
    for (const KAM_Strip* s : t.strip)
        if (!s || !s->IsValid()) return false;
    t.crossVariation = crossVariation;
    t.sg = crossVariation ? 1 : 0;
    t.o = 1 - t.sg;
    if (!ChooseOrderAndDegree(t, degree, raise) || !SampleCorners(t)) return false;
    SetCornerFields(t);
    SimpleComponentPass(t);
    CornerCompatibility(t);
    if (!AdjustedComponentValues(t) || !SetUpFitting(t) || !FitBoundaryRows(t)) return false;
    PlaceBoundaryRows(t, shapeFactor);
    // 9. Star points and inner edges.
    if (!SetTwoSidedStarPointsAndInnerEdges(t.p, t.c, t.nets, t.inner, starPositions, starNormals, references))
        return false;
    return MakeResults(t, results);
}

bool CreateTwoSidedPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_Point3d starPositions[2],
                         const KAM_Point3d starNormals[2], const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                         KAM_ArrayHolder<KAM_Surface_ptr>& results, int degree, bool crossVariation,
                         double shapeFactor) {
    results.Empty();
    if (strips.GetCount() != 2) return false;
    // An automatic degree rises until the boundary and the inner edges are met as asked; a fill
    // that misses them is no fill.
    const KAM_Array<int> orders = patch_measure::ActiveOrders(*strips, 2);
    const patch_measure::Tolerances tolerances;
    patch_measure::DegreeRaise progress;
    for (int raise = 0; raise <= (degree == 0 ? kPatchAutomaticDegreeRaise : 0); ++raise) {
        KAM_ArrayHolder<KAM_Surface_ptr> made;
        if (!BuildTwoSidedPatch(strips, starPositions, starNormals, references, made, degree, crossVariation,
                                shapeFactor, raise))
            return false;
        const patch_measure::Figures figures = patch_measure::MeasureHole(
            *strips, orders, *made, 1,
            progress.ToMeasure(tolerances, raise == (degree == 0 ? kPatchAutomaticDegreeRaise : 0)));
        if (figures.Meet(tolerances)) {
            results.Swap(made);
            return true;
        }
        if (!progress.WorthRaising(figures, tolerances)) break;
    }
    return false;
}
