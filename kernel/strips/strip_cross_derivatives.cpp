#include "kernel/strips/strip_cross_derivatives.h"

#include <algorithm>
#include <cmath>

#include "kernel/strips/strip_calculus.h"

namespace {

// The strips count as closed for their cross functions when their ends lie this close.
constexpr double kClosedTolerance = 0.001;

// One entry of the function knots: a parameter and the sample attached to it (-1: none).
struct Entry {
    double t;
    int sample;
};

// A one-sided record of the four cross values with the frame it was expressed in.
struct SideRecord {
    KAM_CurveDerivatives2d rec;
    KAM_SurfaceDerivatives frame;
    KAM_Point3d normal;
    KAM_Point3d tangent;
    bool aligned = false;
};

KAM_Point2d& D(KAM_CurveDerivatives2d& r, int k) {
    return k == 1 ? r.d1 : (k == 2 ? r.d2 : (k == 3 ? r.d3 : r.d4));
}

void ClearHigher(KAM_CurveDerivatives2d& r) { r.d2 = r.d3 = r.d4 = KAM_Point2d(0, 0); }

// Scale by lambda = u / across, when that is a usable number.
double NormalisingFactor(const KAM_CurveDerivatives2d& r, double u) {
    const double lambda = u / r.d1.x;
    return std::isfinite(lambda) && lambda != 0.0 ? lambda : 1.0;
}

void Snap(KAM_CurveDerivatives2d& r, int order, double u) {
    const double limit = std::fabs(u) * KAM_STRIP_ALONG_SNAP;
    for (int k = 1; k <= order && k <= 4; ++k)
        if (std::fabs(D(r, k).y) < limit) D(r, k).y = 0.0;
}

bool IsAligned(const KAM_CurveDerivatives2d& r) { return r.d1.x == 0.0 || r.d1.y == 0.0; }

// Every record written into the functions has its four values, order or not.
KAM_CurveDerivatives2d Widened(const KAM_CurveDerivatives2d& r) {
    KAM_CurveDerivatives2d w = r;
    w.order = 4;
    return w;
}

}  // namespace

void KAM_Strip::BuildCrossFunctions() const {
    ResetCache();
    const int p = std::clamp(m_order, 0, kMaxOrder);
    const KAM_Interval domain = Domain();
    const double d0 = domain.Min(), d1 = domain.Max();
    const double length = domain.Length();
    if (!domain.IsSet() || !std::isfinite(d0) || !std::isfinite(d1) || !(d0 < d1)) return;
    const double tau = KAM_STRIP_PARAMETER_MATCH * length;

    // 1, 2. Interior knots whose continuity is below the order, unless both frames agree there.
    KAM_Array<Entry> list;
    list.Append({d0, -1});
    const KAM_KnotVector knots = GetKnotVector();
    const int q = knots.Degree(), count = knots.Count();
    if (knots.KnotCount() > 0) {
        const double* k = knots.Knots();
        for (int i = q; i <= count - 2; ++i) {
            if (!(k[i] < k[i + 1])) continue;
            int m = 0;
            for (int j = i; j >= q && k[j] == k[i]; --j) ++m;
            if (!(q - m < p)) continue;
            const double b = k[i];
            if (!(b > list[list.GetCount() - 1].t) || !(b < d1)) continue;
            if (q - knots.MultiplicityAt(b) >= 1 && StripDerivativesAt(b, p, 0) == StripDerivativesAt(b, p, 1))
                continue;
            list.Append({b, -1});
        }
    }
    list.Append({d1, -1});

    // 4. Samples join the entry they match, or are inserted in order.
    int cursor = 0;
    for (int s = 0; s < m_parameters.GetCount(); ++s) {
        const double t = m_parameters[s];
        int found = -1;
        for (int j = cursor; j < list.GetCount(); ++j)
            if (std::fabs(list[j].t - t) <= tau) {
                found = j;
                break;
            }
        if (found >= 0) {
            list[found].sample = s;
            cursor = found + 1;
            continue;
        }
        if (!(t >= d0 && t <= d1) || cursor >= list.GetCount()) continue;
        int at = cursor;
        while (at < list.GetCount() && !(list[at].t > t)) ++at;
        // Keep the entries strictly increasing whatever order the samples came in.
        if (at == 0 || at >= list.GetCount() || !(list[at - 1].t < t)) continue;
        list.Insert(at, {t, s});
        cursor = at + 1;
    }

    // 5. A closed strip has one sample at its seam.
    const bool closed = IsClosed(kClosedTolerance);
    const int m = list.GetCount();
    if (closed) {
        if (list[0].sample < 0)
            list[0].sample = list[m - 1].sample;
        else
            list[m - 1].sample = list[0].sample;
    }

    // 6. The four degree-1 functions, with a jump allowed at every interior entry.
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    for (int j = 0; j < m; ++j) {
        values.Append(list[j].t);
        multiplicities.Append(j == 0 || j == m - 1 ? 1 : 2);
    }
    const KAM_KnotVector functionKnots(1, values, multiplicities);
    if (!functionKnots.IsValid(false)) return;
    const int points = 2 * m - 2;
    KAM_NurbsCurve2d_ptr functions[4];
    for (auto& f : functions) {
        f = new KAM_NurbsCurve2d(functionKnots);
        if (!f || f->Count() != points) return;
    }

    // 7. The one-sided record at an entry.
    double u = 1.0;
    auto sideRecord = [&](double w, int side, int sample) {
        SideRecord r;
        r.frame = StripDerivativesAt(w, p, side);
        r.frame.ComputeNormal();
        r.normal = r.frame.normal;
        r.frame.ComputeDualBasis();
        r.tangent = DerivativeAt(w, side);
        const double du = DotProduct3d(r.frame.dualU, r.tangent);
        const double dv = DotProduct3d(r.frame.dualV, r.tangent);
        const KAM_CurveDerivatives* wanted = sample >= 0 ? &m_samples[sample] : nullptr;
        if (wanted && wanted->order >= 1 && !AreParallel3d(wanted->d1, r.tangent, KAM_STRIP_TANGENTIAL_SAMPLE_ANGLE)) {
            r.rec = Widened(StripParameterCurve(r.frame, *wanted));
            if (dv * r.rec.d1.x - du * r.rec.d1.y < 0.0) {
                r.rec.d1 = -r.rec.d1;
                r.rec.d3 = -r.rec.d3;
            }
        } else {
            r.rec.order = 4;
            r.rec.point = KAM_Point2d(0, 0);
            // Where the curve collapses to a point its tangent says nothing; the frame's across
            // partial is the direction that leaves the point.
            const bool collapsed = !(r.tangent.SquaredLength() >= KAM_ZERO_TOLERANCE);
            r.rec.d1 = collapsed ? KAM_Point2d(1, 0) : KAM_Point2d(dv, -du);
            ClearHigher(r.rec);
        }
        return r;
    };
    auto normalise = [&](KAM_CurveDerivatives2d& r) { r.Scale(NormalisingFactor(r, u)); };

    KAM_ObjectArray<KAM_CurveDerivatives2d> control(points);
    control.SetCount(points);

    if (!closed) {
        SideRecord first = sideRecord(list[0].t, 1, list[0].sample);
        normalise(first.rec);
        Snap(first.rec, p, u);
        control[0] = first.rec;
    } else {
        KAM_CurveDerivatives2d unset;
        unset.order = 4;
        unset.d1 = unset.d2 = unset.d3 = unset.d4 = KAM_UNSET_POINT2D;
        control[0] = unset;
    }

    // 8. The joins of two sides.
    for (int j = 1; j < m; ++j) {
        const bool last = j == m - 1;
        if (last && !closed) {
            SideRecord end = sideRecord(list[j].t, 0, list[j].sample);
            normalise(end.rec);
            Snap(end.rec, p, u);
            control[points - 1] = end.rec;
            break;
        }
        SideRecord left = sideRecord(list[j].t, 0, list[j].sample);
        SideRecord right = last ? sideRecord(list[0].t, 1, list[0].sample) : sideRecord(list[j].t, 1, list[j].sample);
        Snap(left.rec, p, u);
        Snap(right.rec, p, u);
        left.aligned = IsAligned(left.rec);
        right.aligned = IsAligned(right.rec);

        const bool normalsSet = left.normal.IsSet() && right.normal.IsSet();
        if (normalsSet && DotProduct3d(left.normal, right.normal) < KAM_STRIP_CREASE_COSINE) {
            // Both sides leave along the crease line with one speed in space.
            KAM_Point3d crease = CrossProduct3d(left.normal, right.normal);
            if (DotProduct3d(CrossProduct3d(left.tangent, left.normal), crease) < 0.0) crease = -crease;
            left.rec.d1 = KAM_Point2d(DotProduct3d(left.frame.dualU, crease), DotProduct3d(left.frame.dualV, crease));
            ClearHigher(left.rec);
            const double lambda = NormalisingFactor(left.rec, u);
            left.rec.Scale(lambda);
            right.rec.d1 = lambda * KAM_Point2d(DotProduct3d(right.frame.dualU, crease),
                                                DotProduct3d(right.frame.dualV, crease));
            ClearHigher(right.rec);
        } else if (!left.aligned && right.aligned) {
            left.rec = Widened(StripParameterCurve(left.frame, StripCurveOnFrame(right.frame, right.rec)));
            const double lambda = NormalisingFactor(left.rec, u);
            left.rec.Scale(lambda);
            right.rec.Scale(lambda);
        } else if (left.aligned && !right.aligned) {
            normalise(left.rec);
            right.rec = Widened(StripParameterCurve(right.frame, StripCurveOnFrame(left.frame, left.rec)));
        } else {
            KAM_CurveDerivatives inLeft = StripCurveOnFrame(left.frame, left.rec);
            KAM_CurveDerivatives inRight = StripCurveOnFrame(right.frame, right.rec);
            inLeft.ComputeTangentDirection();
            inRight.ComputeTangentDirection();
            KAM_Point3d direction;
            if (inLeft.tangent.IsSet()) direction += inLeft.tangent;
            if (inRight.tangent.IsSet()) direction += inRight.tangent;
            const KAM_CurveDerivatives average = AverageCurveDerivatives(
                StripDirectionalCurve(left.frame, direction), StripDirectionalCurve(right.frame, direction), 1);
            if (average.order >= 1) {
                left.rec = Widened(StripParameterCurve(left.frame, average));
                right.rec = Widened(StripParameterCurve(right.frame, average));
            }
            const double lambda = NormalisingFactor(left.rec, u);
            left.rec.Scale(lambda);
            right.rec.Scale(lambda);
        }
        Snap(left.rec, p, u);
        Snap(right.rec, p, u);
        control[last ? points - 1 : 2 * j - 1] = left.rec;
        control[last ? 0 : 2 * j] = right.rec;
        if (std::isfinite(right.rec.d1.x) && right.rec.d1.x != 0.0) u = right.rec.d1.x;
    }

    // 9. Control point i of f_k is D_k of its record; an unusable value falls back to the default.
    for (int i = 0; i < points; ++i) {
        KAM_CurveDerivatives2d& r = control[i];
        for (int k = 1; k <= 4; ++k) {
            const KAM_Point2d value = D(r, k);
            const KAM_Point2d fallback = k == 1 ? KAM_Point2d(1, 0) : KAM_Point2d(0, 0);
            const bool usable = std::isfinite(value.x) && std::isfinite(value.y) && value.IsSet();
            (void)functions[k - 1]->SetCV(i, usable ? value : fallback);  // i is within every function's count
        }
    }
    for (int k = 0; k < 4; ++k) m_cross[k] = functions[k];
}

namespace {

// The value and derivatives of a cross function at t, or the default when it cannot be evaluated.
KAM_CurveDerivatives2d FunctionRecord(const KAM_NurbsCurve2d_ptr& f, int k, double t, int n, int side) {
    KAM_CurveDerivatives2d r;
    if (f && n >= 0) r = f->DerivativesAt(t, n, side);
    if (r.order < 0) {
        r.order = std::max(n, 0);
        r.point = k == 1 ? KAM_Point2d(1, 0) : KAM_Point2d(0, 0);
        r.d1 = KAM_Point2d(0, 0);
    }
    return r;
}

}  // namespace

KAM_CurveDerivatives KAM_Strip::CrossDerivatives(double t, int n, int side) const {
    if (n < 0) n = m_order;
    if (n < 0) return KAM_CurveDerivatives();
    const KAM_SurfaceDerivatives frame = StripDerivativesAt(t, n, side);
    if (n == 0) return KAM_CurveDerivatives(frame.point);
    if (!m_cross[0] || !m_cross[1] || !m_cross[2] || !m_cross[3]) BuildCrossFunctions();
    n = std::min(n, kMaxOrder);
    KAM_CurveDerivatives2d pc;
    pc.order = n;
    pc.point = KAM_Point2d(0, 0);
    pc.d1 = FunctionRecord(m_cross[0], 1, t, 0, side).point;
    if (n > 1) pc.d2 = FunctionRecord(m_cross[1], 2, t, 0, side).point;
    if (n > 2) pc.d3 = FunctionRecord(m_cross[2], 3, t, 0, side).point;
    if (n > 3) pc.d4 = FunctionRecord(m_cross[3], 4, t, 0, side).point;
    return StripCurveOnFrame(frame, pc);
}

KAM_SurfaceDerivatives KAM_Strip::SurfaceDerivatives(double t, int n, int side) const {
    if (n < 0) n = m_order;
    if (n < 0) return KAM_SurfaceDerivatives();
    n = std::min(n, kMaxOrder);
    KAM_SurfaceDerivatives frame = StripDerivativesAt(t, n, side);
    if (n == 0 || frame.order < 1) return KAM_SurfaceDerivatives(frame.point);
    if (!m_cross[0] || !m_cross[1] || !m_cross[2] || !m_cross[3]) BuildCrossFunctions();

    // The strip curve in the frame's plane, and the cross functions with their derivatives.
    const KAM_CurveDerivatives2d c = StripParameterCurve(frame, DerivativesAt(t, n, side));
    KAM_CurveDerivatives2d f[4];
    for (int k = 0; k < 4; ++k) f[k] = FunctionRecord(m_cross[k], k + 1, t, std::max(n - k - 1, 0), side);

    // phi(r, s) = c(s) + r f1(s) + r^2/2 f2(s) + r^3/6 f3(s) + r^4/24 f4(s): the i-th r and j-th s
    // derivative at r = 0 is the j-th derivative of f_i (of c for i = 0).
    KAM_StripPlaneMap map;
    auto derivative = [](const KAM_CurveDerivatives2d& r, int j) -> KAM_Point2d {
        if (j > r.order) return KAM_Point2d(0, 0);
        switch (j) {
            case 0: return r.point;
            case 1: return r.d1;
            case 2: return r.d2;
            case 3: return r.d3;
            default: return r.d4;
        }
    };
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; i + j <= 4; ++j) {
            if (i + j == 0) continue;
            if (i + j > n) {
                map.phi[i][j] = KAM_Point2d(0, 0);
                continue;
            }
            map.phi[i][j] = i == 0 ? derivative(c, j) : derivative(f[i - 1], j);
        }
    StripComposeWithMap(frame, map, n);
    return frame;
}
