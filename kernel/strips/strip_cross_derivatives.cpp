// KAM_Strip::BuildCrossFunctions, CrossDerivatives and SurfaceDerivatives (the rest is in strip.cpp).
#include "kernel/strips/strip_cross_derivatives.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/numeric_functions.h"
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

KAM_Point2d& DerivativeOf(KAM_CurveDerivatives2d& r, int k) {
    return k == 1 ? r.d1 : (k == 2 ? r.d2 : (k == 3 ? r.d3 : r.d4));
}

void ClearHigher(KAM_CurveDerivatives2d& r) { r.d2 = r.d3 = r.d4 = KAM_Point2d(0, 0); }

// Scale by lambda = normaliser / across, when that is a usable number.
double NormalisingFactor(const KAM_CurveDerivatives2d& r, double normaliser) {
    const double lambda = normaliser / r.d1.x;
    return std::isfinite(lambda) && lambda != 0.0 ? lambda : 1.0;
}

void Snap(KAM_CurveDerivatives2d& r, int order, double normaliser) {
    const double limit = std::fabs(normaliser) * KAM_STRIP_ALONG_SNAP;
    for (int k = 1; k <= order && k <= 4; ++k)
        if (std::fabs(DerivativeOf(r, k).y) < limit) DerivativeOf(r, k).y = 0.0;
}

bool IsAligned(const KAM_CurveDerivatives2d& r) { return r.d1.x == 0.0 || r.d1.y == 0.0; }

// Every record written into the functions has its four values, order or not.
KAM_CurveDerivatives2d Widened(const KAM_CurveDerivatives2d& r) {
    KAM_CurveDerivatives2d w = r;
    w.order = 4;
    return w;
}

// The entries of the function knots before the samples join: the domain ends and the interior knots
// whose continuity is below the order, unless both frames agree there.
KAM_Array<Entry> BreakEntries(const KAM_Strip& strip, int order, double start, double end) {
    KAM_Array<Entry> list;
    list.Append({start, -1});
    const KAM_KnotVector knots = strip.GetKnotVector();
    const int degree = knots.Degree(), count = knots.Count();
    if (knots.KnotCount() > 0) {
        const double* knotValues = knots.Knots();
        for (int i = degree; i <= count - 2; ++i) {
            if (!(knotValues[i] < knotValues[i + 1])) continue;
            int multiplicity = 0;
            for (int j = i; j >= degree && knotValues[j] == knotValues[i]; --j) ++multiplicity;
            if (!(degree - multiplicity < order)) continue;
            const double breakpoint = knotValues[i];
            if (!(breakpoint > list[list.GetCount() - 1].t) || !(breakpoint < end)) continue;
            if (degree - knots.MultiplicityAt(breakpoint) >= 1 &&
                strip.StripDerivativesAt(breakpoint, order, 0) == strip.StripDerivativesAt(breakpoint, order, 1))
                continue;
            list.Append({breakpoint, -1});
        }
    }
    list.Append({end, -1});
    return list;
}

// Samples join the entry they match within `match`, or are inserted in order.
void AttachSamples(KAM_Array<Entry>& list, const KAM_Array<double>& parameters, double start, double end,
                   double match) {
    int cursor = 0;
    for (int sample = 0; sample < parameters.GetCount(); ++sample) {
        const double t = parameters[sample];
        int found = -1;
        for (int j = cursor; j < list.GetCount(); ++j)
            if (std::fabs(list[j].t - t) <= match) {
                found = j;
                break;
            }
        if (found >= 0) {
            list[found].sample = sample;
            cursor = found + 1;
            continue;
        }
        if (!(t >= start && t <= end) || cursor >= list.GetCount()) continue;
        int at = cursor;
        while (at < list.GetCount() && !(list[at].t > t)) ++at;
        // Keep the entries strictly increasing whatever order the samples came in.
        if (at == 0 || at >= list.GetCount() || !(list[at - 1].t < t)) continue;
        list.Insert(at, {t, sample});
        cursor = at + 1;
    }
}

// A closed strip has one sample at its seam.
void ShareSeamSample(KAM_Array<Entry>& list) {
    const int last = list.GetCount() - 1;
    if (list[0].sample < 0)
        list[0].sample = list[last].sample;
    else
        list[last].sample = list[0].sample;
}

// The four degree-1 functions, with a jump allowed at every interior entry; false when they
// cannot be made.
bool MakeFunctions(const KAM_Array<Entry>& list, KAM_NurbsCurve2d_ptr functions[4]) {
    const int entries = list.GetCount();
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    for (int j = 0; j < entries; ++j) {
        values.Append(list[j].t);
        multiplicities.Append(j == 0 || j == entries - 1 ? 1 : 2);
    }
    const KAM_KnotVector functionKnots(1, values, multiplicities);
    if (!functionKnots.IsValid(false)) return false;
    for (int k = 0; k < 4; ++k) {
        functions[k] = new KAM_NurbsCurve2d(functionKnots);
        if (!functions[k] || functions[k]->Count() != 2 * entries - 2) return false;
    }
    return true;
}

// The one-sided record at parameter t: the sample's cross curve when it has a usable direction,
// else the frame's default across direction.
SideRecord SideRecordAt(const KAM_Strip& strip, double t, int side, int sample, int order) {
    SideRecord record;
    record.frame = strip.StripDerivativesAt(t, order, side);
    record.frame.ComputeNormal();
    record.normal = record.frame.normal;
    record.frame.ComputeDualBasis();
    record.tangent = strip.DerivativeAt(t, side);
    const double du = DotProduct3d(record.frame.dualU, record.tangent);
    const double dv = DotProduct3d(record.frame.dualV, record.tangent);
    const KAM_CurveDerivatives* wanted = sample >= 0 ? &strip.Samples()[sample] : nullptr;
    if (wanted && wanted->order >= 1 && !AreParallel3d(wanted->d1, record.tangent, KAM_STRIP_TANGENTIAL_SAMPLE_ANGLE)) {
        record.rec = Widened(StripParameterCurve(record.frame, *wanted));
        if (dv * record.rec.d1.x - du * record.rec.d1.y < 0.0) {
            record.rec.d1 = -record.rec.d1;
            record.rec.d3 = -record.rec.d3;
        }
    } else {
        record.rec.order = 4;
        record.rec.point = KAM_Point2d(0, 0);
        // Where the curve collapses to a point its tangent says nothing; the frame's across
        // partial is the direction that leaves the point.
        const bool collapsed = !(record.tangent.SquaredLength() >= KAM_ZERO_TOLERANCE);
        record.rec.d1 = collapsed ? KAM_Point2d(1, 0) : KAM_Point2d(dv, -du);
        ClearHigher(record.rec);
    }
    return record;
}

// The end record of an open strip, normalised and snapped.
KAM_CurveDerivatives2d EndRecord(const KAM_Strip& strip, const Entry& entry, int side, int order, double normaliser) {
    SideRecord end = SideRecordAt(strip, entry.t, side, entry.sample, order);
    end.rec.Scale(NormalisingFactor(end.rec, normaliser));
    Snap(end.rec, order, normaliser);
    return end.rec;
}

// Makes the two sides of a join agree: along the crease line at a crease, else the aligned side's
// cross curve, else the average of both; the pair is normalised by the left side.
void JoinSides(SideRecord& left, SideRecord& right, int order, double normaliser) {
    Snap(left.rec, order, normaliser);
    Snap(right.rec, order, normaliser);
    left.aligned = IsAligned(left.rec);
    right.aligned = IsAligned(right.rec);

    const bool normalsSet = left.normal.IsSet() && right.normal.IsSet();
    if (normalsSet && DotProduct3d(left.normal, right.normal) < KAM_STRIP_CREASE_COSINE) {
        // Both sides leave along the crease line with one speed in space.
        KAM_Point3d crease = CrossProduct3d(left.normal, right.normal);
        if (DotProduct3d(CrossProduct3d(left.tangent, left.normal), crease) < 0.0) crease = -crease;
        left.rec.d1 = KAM_Point2d(DotProduct3d(left.frame.dualU, crease), DotProduct3d(left.frame.dualV, crease));
        ClearHigher(left.rec);
        const double lambda = NormalisingFactor(left.rec, normaliser);
        left.rec.Scale(lambda);
        right.rec.d1 =
            lambda * KAM_Point2d(DotProduct3d(right.frame.dualU, crease), DotProduct3d(right.frame.dualV, crease));
        ClearHigher(right.rec);
    } else if (!left.aligned && right.aligned) {
        left.rec = Widened(StripParameterCurve(left.frame, StripCurveOnFrame(right.frame, right.rec)));
        const double lambda = NormalisingFactor(left.rec, normaliser);
        left.rec.Scale(lambda);
        right.rec.Scale(lambda);
    } else if (left.aligned && !right.aligned) {
        left.rec.Scale(NormalisingFactor(left.rec, normaliser));
        right.rec = Widened(StripParameterCurve(right.frame, StripCurveOnFrame(left.frame, left.rec)));
    } else {
        KAM_CurveDerivatives inLeft = StripCurveOnFrame(left.frame, left.rec);
        KAM_CurveDerivatives inRight = StripCurveOnFrame(right.frame, right.rec);
        inLeft.ComputeTangentDirection();
        inRight.ComputeTangentDirection();
        KAM_Point3d direction;
        if (inLeft.tangent.IsSet()) direction += inLeft.tangent;
        if (inRight.tangent.IsSet()) direction += inRight.tangent;
        const KAM_CurveDerivatives average = AverageCurveDerivatives(StripDirectionalCurve(left.frame, direction),
                                                                     StripDirectionalCurve(right.frame, direction), 1);
        if (average.order >= 1) {
            left.rec = Widened(StripParameterCurve(left.frame, average));
            right.rec = Widened(StripParameterCurve(right.frame, average));
        }
        const double lambda = NormalisingFactor(left.rec, normaliser);
        left.rec.Scale(lambda);
        right.rec.Scale(lambda);
    }
    Snap(left.rec, order, normaliser);
    Snap(right.rec, order, normaliser);
}

// The records of the 2 m - 2 control points, m the entry count: two per interior entry (below and
// above it), one per end; a closed strip's seam takes the place of both ends. The across part of
// each join's right side normalises the records that follow.
void ControlRecords(const KAM_Strip& strip, const KAM_Array<Entry>& list, int order, bool closed,
                    KAM_ObjectArray<KAM_CurveDerivatives2d>& control) {
    const int entries = list.GetCount();
    const int points = 2 * entries - 2;
    control.SetCount(points);
    double normaliser = 1.0;
    if (!closed) {
        control[0] = EndRecord(strip, list[0], 1, order, normaliser);
    } else {
        KAM_CurveDerivatives2d unset;
        unset.order = 4;
        unset.d1 = unset.d2 = unset.d3 = unset.d4 = KAM_UNSET_POINT2D;
        control[0] = unset;
    }
    for (int j = 1; j < entries; ++j) {
        const bool last = j == entries - 1;
        if (last && !closed) {
            control[points - 1] = EndRecord(strip, list[j], 0, order, normaliser);
            break;
        }
        SideRecord left = SideRecordAt(strip, list[j].t, 0, list[j].sample, order);
        SideRecord right = last ? SideRecordAt(strip, list[0].t, 1, list[0].sample, order)
                                : SideRecordAt(strip, list[j].t, 1, list[j].sample, order);
        JoinSides(left, right, order, normaliser);
        control[last ? points - 1 : 2 * j - 1] = left.rec;
        control[last ? 0 : 2 * j] = right.rec;
        if (std::isfinite(right.rec.d1.x) && right.rec.d1.x != 0.0) normaliser = right.rec.d1.x;
    }
}

// Control point i of f_k is D_k of its record; an unusable value falls back to the default.
void WriteControlPoints(KAM_ObjectArray<KAM_CurveDerivatives2d>& control, KAM_NurbsCurve2d_ptr functions[4]) {
    for (int i = 0; i < control.GetCount(); ++i) {
        KAM_CurveDerivatives2d& record = control[i];
        for (int k = 1; k <= 4; ++k) {
            const KAM_Point2d value = DerivativeOf(record, k);
            const KAM_Point2d fallback = k == 1 ? KAM_Point2d(1, 0) : KAM_Point2d(0, 0);
            const bool usable = KAM_IsNumber(value.x) && KAM_IsNumber(value.y);
            (void)functions[k - 1]->SetCV(i, usable ? value : fallback);  // i is within every function's count
        }
    }
}

}  // namespace

bool KAM_Strip::MakeCrossFunctions(KAM_NurbsCurve2d_ptr functions[4]) const {
    const int order = std::clamp(m_order, 0, kMaxOrder);
    const KAM_Interval domain = Domain();
    const double start = domain.Min(), end = domain.Max();
    if (!domain.IsSet() || !std::isfinite(start) || !std::isfinite(end) || !(start < end)) return false;

    KAM_Array<Entry> list = BreakEntries(*this, order, start, end);
    AttachSamples(list, m_parameters, start, end, KAM_STRIP_PARAMETER_MATCH * domain.Length());
    const bool closed = IsClosed(kClosedTolerance);
    if (closed) ShareSeamSample(list);

    if (!MakeFunctions(list, functions)) return false;
    KAM_ObjectArray<KAM_CurveDerivatives2d> control(2 * list.GetCount() - 2);
    ControlRecords(*this, list, order, closed, control);
    WriteControlPoints(control, functions);
    return true;
}

void KAM_Strip::BuildCrossFunctions() {
    ResetCache();
    KAM_NurbsCurve2d_ptr functions[4];
    if (!MakeCrossFunctions(functions)) return;
    for (int k = 0; k < 4; ++k) m_cross[k] = functions[k];
    m_crossBuilt.store(true, std::memory_order_release);
}

const KAM_NurbsCurve2d_ptr* KAM_Strip::CrossFunctions() const {
    static const KAM_NurbsCurve2d_ptr none[4];
    if (m_crossBuilt.load(std::memory_order_acquire)) return m_cross;
    std::lock_guard<std::mutex> lock(m_crossMutex);
    if (m_crossBuilt.load(std::memory_order_relaxed)) return m_cross;  // another thread came first
    KAM_NurbsCurve2d_ptr functions[4];
    // Functions that cannot be made are made again on the next call, as the data may allow them.
    if (!MakeCrossFunctions(functions)) return none;
    for (int k = 0; k < 4; ++k) m_cross[k] = functions[k];
    m_crossBuilt.store(true, std::memory_order_release);
    return m_cross;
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
    const KAM_NurbsCurve2d_ptr* cross = CrossFunctions();
    n = std::min(n, kMaxOrder);
    KAM_CurveDerivatives2d pc;
    pc.order = n;
    pc.point = KAM_Point2d(0, 0);
    pc.d1 = FunctionRecord(cross[0], 1, t, 0, side).point;
    if (n > 1) pc.d2 = FunctionRecord(cross[1], 2, t, 0, side).point;
    if (n > 2) pc.d3 = FunctionRecord(cross[2], 3, t, 0, side).point;
    if (n > 3) pc.d4 = FunctionRecord(cross[3], 4, t, 0, side).point;
    return StripCurveOnFrame(frame, pc);
}

bool KAM_Strip::FrameTurnAt(double, int, int, const KAM_SurfaceDerivatives&, const KAM_CurveDerivatives2d&,
                            KAM_StripFrameTurn&) const {
    return false;
}

KAM_SurfaceDerivatives KAM_Strip::SurfaceDerivatives(double t, int n, int side) const {
    if (n < 0) n = m_order;
    if (n < 0) return KAM_SurfaceDerivatives();
    n = std::min(n, kMaxOrder);
    KAM_SurfaceDerivatives frame = StripDerivativesAt(t, n, side);
    if (n == 0 || frame.order < 1) return KAM_SurfaceDerivatives(frame.point);
    const KAM_NurbsCurve2d_ptr* cross = CrossFunctions();

    // The strip curve in the frame's plane, and the cross functions with their derivatives.
    const KAM_CurveDerivatives2d c = StripParameterCurve(frame, DerivativesAt(t, n, side));
    KAM_CurveDerivatives2d f[4];
    for (int k = 0; k < 4; ++k) f[k] = FunctionRecord(cross[k], k + 1, t, std::max(n - k - 1, 0), side);

    // The cross functions live in the frame at s, which the turn G(s) carries into the frame at t:
    // phi(r, s) = c(s) + G(s) (r f1(s) + r^2/2 f2(s) + r^3/6 f3(s) + r^4/24 f4(s)). The i-th r and
    // j-th s derivative at r = 0 is the j-th derivative of G f_i, by Leibniz (of c for i = 0).
    KAM_StripFrameTurn turn;
    const bool turns = FrameTurnAt(t, n, side, frame, c, turn);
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
            if (i == 0 || !turns) {
                map.phi[i][j] = i == 0 ? derivative(c, j) : derivative(f[i - 1], j);
                continue;
            }
            KAM_Point2d sum(0, 0);
            for (int l = 0; l <= j; ++l) {
                const KAM_Point2d v = derivative(f[i - 1], j - l);
                sum = sum + BinomialCoefficient(j, l) * (v.x * turn.across[l] + v.y * turn.along[l]);
            }
            map.phi[i][j] = sum;
        }
    StripComposeWithMap(frame, map, n);
    return frame;
}
