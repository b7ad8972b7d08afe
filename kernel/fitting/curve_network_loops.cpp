// Loops of a curve network: the walk along the crossings and the corner splitting.
#include "kernel/fitting/curve_network_loops.h"

#include <cmath>

#include "core/array.h"
#include "kernel/base/interval.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_points_between_curves.h"
#include "kernel/strips/composite_strip.h"

namespace {

// Crossings move onto a knot at most this far away (squared, so 0.001 in length).
constexpr double kMaxKnotSnapSquared = 1e-6;

// The crossings of all pairs, in parallel lists.
struct Crossings {
    KAM_Array<int> a, b;
    KAM_Array<double> ta, tb;
    KAM_ObjectArray<KAM_Point3d> pa, pb;
    int Count() const { return a.GetCount(); }
    void Remove(int i) {
        a.Remove(i);
        b.Remove(i);
        ta.Remove(i);
        tb.Remove(i);
        pa.Remove(i);
        pb.Remove(i);
    }
};

// The nearest knot to t on the curve when t lies strictly between two knot values and the knot's
// point is within the snap distance of p: (knot, point); false otherwise.
bool KnotCandidate(const KAM_Curve3d& curve, const KAM_KnotVector& knots, double t, const KAM_Point3d& p,
                   double snapSquared, double& knot, KAM_Point3d& point) {
    const int below = knots.FindSpanFromBelow(t);
    const int above = knots.FindSpanFromAbove(t);
    if (below == KAM_KnotVector::kOutside || above != below + 1) return false;
    const double kb = knots.Knot(below);
    const double ke = knots.Knot(above);
    const KAM_Point3d pb = KAM_IsSet(kb) ? curve.PointAt(kb, 0) : KAM_UNSET_POINT;
    const KAM_Point3d pe = KAM_IsSet(ke) ? curve.PointAt(ke, 0) : KAM_UNSET_POINT;
    const double db = pb.IsSet() ? (pb - p).SquaredLength() : KAM_UNSET_VALUE;
    const double de = pe.IsSet() ? (pe - p).SquaredLength() : KAM_UNSET_VALUE;
    if (db <= snapSquared && db <= de) {
        knot = kb;
        point = pb;
        return true;
    }
    if (de <= snapSquared && de <= db) {
        knot = ke;
        point = pe;
        return true;
    }
    return false;
}

void SnapToKnots(const KAM_ObjectArray<KAM_Curve3d_ptr>& curves, const KAM_ObjectArray<KAM_KnotVector>& knots,
                 const KAM_Array<bool>& hasKnots, double s, Crossings& x) {
    for (int r = 0; r < x.Count(); ++r) {
        const int ia = x.a[r], ib = x.b[r];
        double ka = 0.0, kb = 0.0;
        KAM_Point3d qa, qb;
        const bool onA = hasKnots[ia] && KnotCandidate(*curves[ia], knots[ia], x.ta[r], x.pa[r], s, ka, qa);
        const bool onB = hasKnots[ib] && KnotCandidate(*curves[ib], knots[ib], x.tb[r], x.pb[r], s, kb, qb);
        if (onA && onB && (qa - qb).SquaredLength() <= s) {
            x.ta[r] = ka;
            x.pa[r] = qa;
            x.tb[r] = kb;
            x.pb[r] = qb;
        } else if (onA && (qa - x.pb[r]).SquaredLength() <= s) {
            x.ta[r] = ka;
            x.pa[r] = qa;
        } else if (onB && (qb - x.pa[r]).SquaredLength() <= s) {
            x.tb[r] = kb;
            x.pb[r] = qb;
        }
    }
}

// The remaining crossing on curve c whose parameter there is nearest r (the earliest on ties), or -1.
int NearestCrossing(const Crossings& x, int c, double r) {
    int best = -1;
    double bestGap = 0.0;
    for (int i = 0; i < x.Count(); ++i) {
        if (x.a[i] != c && x.b[i] != c) continue;
        const double gap = std::fabs((x.a[i] == c ? x.ta[i] : x.tb[i]) - r);
        if (best < 0 || gap < bestGap) {
            best = i;
            bestGap = gap;
        }
    }
    return best;
}

// The piece of the curve over (t0, t1), reversed when asked; empty when the trim fails. The whole
// curve in its own direction is the curve itself; a reversed whole curve is a reversed copy, since
// the curve may stand in another loop or list in its own direction.
KAM_Curve3d_ptr MakePiece(const KAM_Curve3d_ptr& curve, double t0, double t1, bool reversed) {
    const KAM_Interval domain = curve->Domain();
    const bool whole = KAM_IsExactly(t0, domain.t0) && KAM_IsExactly(t1, domain.t1);
    if (whole && !reversed) return curve;
    KAM_Curve3d_ptr piece = curve->Duplicate();
    if (!piece) return piece;
    if (!whole && !piece->Trim(KAM_Interval(t0, t1), KAM_PARAMETER_TOLERANCE)) return KAM_Curve3d_ptr();
    if (reversed && !piece->Reverse()) return KAM_Curve3d_ptr();
    return piece;
}

void AppendPiece(KAM_ArrayHolder<KAM_Curve3d_ptr>& loop, const KAM_ObjectArray<KAM_Curve3d_ptr>& curves,
                 KAM_Array<bool>& used, int c, double t0, double t1, bool reversed) {
    const KAM_Curve3d_ptr piece = MakePiece(curves[c], t0, t1, reversed);
    if (!piece) return;
    loop->Append(piece);
    used[c] = true;
}

// The interior knot values of multiplicity at least the degree, increasing.
void C0Knots(const KAM_KnotVector& knots, KAM_Array<double>& out) {
    out.SetCount(0);
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    if (!knots.GetDistinctKnots(values, multiplicities)) return;
    const KAM_Interval domain = knots.Domain();
    for (int i = 0; i < values.GetCount(); ++i)
        if (values[i] > domain.t0 && values[i] < domain.t1 && multiplicities[i] >= knots.Degree())
            out.Append(values[i]);
}

// Splits member i of the loop at its corners: pieces above each corner are inserted after it in
// increasing order, and the member itself is replaced by a copy trimmed below the first corner.
template <class T>
void SplitMemberAtCorners(KAM_ObjectArray<T>& loop, int i, const KAM_KnotVector& knots, double angle) {
    const T member = loop[i];
    KAM_Array<double> candidates, corners;
    C0Knots(knots, candidates);
    for (double t : candidates)
        if (AngleBetween3d(member->DerivativeAt(t, 0), member->DerivativeAt(t, 1)) > angle) corners.Append(t);
    if (corners.IsEmpty()) return;
    const KAM_Interval domain = knots.Domain();
    double upper = domain.t1;
    for (int m = corners.GetCount() - 1; m >= 0; --m) {
        T piece = member->Duplicate();
        if (piece && piece->Trim(KAM_Interval(corners[m], upper), KAM_PARAMETER_TOLERANCE)) loop.Insert(i + 1, piece);
        upper = corners[m];
    }
    T first = member->Duplicate();
    if (first && first->Trim(KAM_Interval(domain.t0, corners[0]), KAM_PARAMETER_TOLERANCE)) loop[i] = first;
}

// The last member ends where the first starts and with the same tangent.
template <class T>
bool ClosesSmoothly(const KAM_CurveConnectOperator& op, const KAM_ObjectArray<T>& loop) {
    if (loop.GetCount() < 2) return false;
    const T& first = loop[0];
    const T& last = loop[loop.GetCount() - 1];
    if (!first || !last) return false;
    const double g = op.m_gapTolerance;
    if ((last->PointAtEnd() - first->PointAtStart()).SquaredLength() > g * g) return false;
    const KAM_Point3d d0 = first->DerivativeAt(first->Domain().Min(), 1);
    const KAM_Point3d d1 = last->DerivativeAt(last->Domain().Max(), 0);
    return AngleBetween3d(d0, d1) <= op.m_chainAngleTolerance;
}

}  // namespace

void ExtractNetworkLoops(const KAM_CurveConnectOperator& op, const KAM_ObjectArray<KAM_Curve3d_ptr>& curves,
                         KAM_ObjectArray<KAM_ArrayHolder<KAM_Curve3d_ptr>>& loops) {
    loops.Clear();
    const double g = op.m_gapTolerance;
    const int n = curves.GetCount();
    KAM_Array<bool> used(n), closed(n);
    used.SetCount(n);
    closed.SetCount(n);
    for (int i = 0; i < n; ++i) {
        used[i] = false;
        closed[i] = curves[i] && curves[i]->IsClosed(g);
        if (closed[i]) {
            KAM_ArrayHolder<KAM_Curve3d_ptr> loop;
            loop->Append(curves[i]);
            loops.Append(loop);
            used[i] = true;
        }
    }

    Crossings x;
    KAM_Array<double> distances, params0, params1;
    KAM_ObjectArray<KAM_Point3d> points0, points1;
    for (int i = 0; i < n; ++i) {
        if (!curves[i] || closed[i]) continue;
        for (int j = i + 1; j < n; ++j) {
            if (!curves[j] || closed[j]) continue;
            const int found =
                IntersectCurves3d(curves[i], curves[j], distances, &points0, &points1, &params0, &params1);
            for (int k = 0; k < found; ++k) {
                if (!(distances[k] <= g)) continue;
                x.a.Append(i);
                x.b.Append(j);
                x.ta.Append(params0[k]);
                x.tb.Append(params1[k]);
                x.pa.Append(points0[k]);
                x.pb.Append(points1[k]);
            }
        }
    }

    KAM_ObjectArray<KAM_KnotVector> knots(n);
    KAM_Array<bool> hasKnots(n);
    knots.SetCount(n);
    hasKnots.SetCount(n);
    for (int i = 0; i < n; ++i) {
        hasKnots[i] = false;
        if (const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curves[i])) {
            knots[i] = nurbs->Engine().Knots();
            hasKnots[i] = true;
        } else if (const KAM_Strip* strip = KAM_KindCast<KAM_Strip>(curves[i])) {
            knots[i] = strip->GetKnotVector();
            hasKnots[i] = true;
        }
    }
    const double s = g * g < kMaxKnotSnapSquared ? g * g : kMaxKnotSnapSquared;
    SnapToKnots(curves, knots, hasKnots, s, x);

    KAM_Array<int> left, entered;
    KAM_Array<double> leaveT, enterT;
    while (x.Count() > 0) {
        const int last = x.Count() - 1;
        left.SetCount(0);
        entered.SetCount(0);
        leaveT.SetCount(0);
        enterT.SetCount(0);
        left.Append(x.a[last]);
        leaveT.Append(x.ta[last]);
        entered.Append(x.b[last]);
        enterT.Append(x.tb[last]);
        x.Remove(last);
        for (;;) {
            const int c = entered[entered.GetCount() - 1];
            const int r = NearestCrossing(x, c, enterT[enterT.GetCount() - 1]);
            if (r < 0) break;
            const bool cIsA = x.a[r] == c;
            left.Append(c);
            leaveT.Append(cIsA ? x.ta[r] : x.tb[r]);
            entered.Append(cIsA ? x.b[r] : x.a[r]);
            enterT.Append(cIsA ? x.tb[r] : x.ta[r]);
            x.Remove(r);
        }
        for (;;) {
            const int c = left[0];
            const int r = NearestCrossing(x, c, leaveT[0]);
            if (r < 0) break;
            const bool cIsA = x.a[r] == c;
            left.Insert(0, cIsA ? x.b[r] : x.a[r]);
            leaveT.Insert(0, cIsA ? x.tb[r] : x.ta[r]);
            entered.Insert(0, c);
            enterT.Insert(0, cIsA ? x.ta[r] : x.tb[r]);
            x.Remove(r);
        }
        const int steps = left.GetCount();
        const bool isClosed = left[0] == entered[steps - 1];
        KAM_ArrayHolder<KAM_Curve3d_ptr> loop;
        if (!isClosed) {
            const int c = left[0];
            const double t = leaveT[0];
            const KAM_Interval d = curves[c]->Domain();
            if (d.t1 - t > t - d.t0)
                AppendPiece(loop, curves, used, c, t, d.t1, true);
            else
                AppendPiece(loop, curves, used, c, d.t0, t, false);
        }
        const int inner = isClosed ? steps : steps - 1;
        for (int k = 0; k < inner; ++k) {
            const int c = entered[k];
            const double u = enterT[k];
            const double v = leaveT[(k + 1) % steps];
            if (KAM_IsSet(u) && KAM_IsSet(v) && u > v)
                AppendPiece(loop, curves, used, c, v, u, true);
            else
                AppendPiece(loop, curves, used, c, u, v, false);
        }
        if (!isClosed) {
            const int c = entered[steps - 1];
            const double t = enterT[steps - 1];
            const KAM_Interval d = curves[c]->Domain();
            if (d.t1 - t > t - d.t0)
                AppendPiece(loop, curves, used, c, t, d.t1, false);
            else
                AppendPiece(loop, curves, used, c, d.t0, t, true);
        }
        loops.Append(loop);
    }

    for (int i = 0; i < n; ++i) {
        if (used[i] || !curves[i]) continue;
        KAM_ArrayHolder<KAM_Curve3d_ptr> loop;
        loop->Append(curves[i]);
        loops.Append(loop);
    }
}

void SplitCurveLoopAtKinks(const KAM_CurveConnectOperator& op, KAM_ArrayHolder<KAM_Curve3d_ptr>& loop) {
    KAM_ObjectArray<KAM_Curve3d_ptr>& members = *loop;
    for (int i = 0; i < members.GetCount(); ++i) {
        const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(members[i]);
        if (nurbs) SplitMemberAtCorners(members, i, nurbs->Engine().Knots(), op.m_chainAngleTolerance);
    }
    if (!ClosesSmoothly(op, members)) return;
    const int lastIndex = members.GetCount() - 1;
    const KAM_NurbsCurve3d* first = KAM_KindCast<KAM_NurbsCurve3d>(members[0]);
    if (!first || !KAM_KindCast<KAM_NurbsCurve3d>(members[lastIndex])) return;
    KAM_NurbsCurve3d_ptr merged = members[lastIndex]->Duplicate();
    if (!merged || !merged->Engine().Append(first->Engine(), false, op.m_gapTolerance)) return;
    // Both steps keep the shape; one that cannot apply leaves the parameters as they are.
    (void)KAM_NurbsCurveBase::MatchSpeedAtKinks(merged->Engine(), nullptr, nullptr);
    (void)merged->Engine().RemoveRedundantKnots();
    members[lastIndex] = KAM_Curve3d_ptr(merged);
    members.RemoveAt(0);
}

void SplitStripLoopAtKinks(const KAM_CurveConnectOperator& op, KAM_ArrayHolder<KAM_Strip_ptr>& loop) {
    KAM_ObjectArray<KAM_Strip_ptr>& members = *loop;
    for (int i = 0; i < members.GetCount(); ++i)
        if (members[i]) SplitMemberAtCorners(members, i, members[i]->GetKnotVector(), op.m_chainAngleTolerance);
    if (!ClosesSmoothly(op, members)) return;
    const int lastIndex = members.GetCount() - 1;
    const double g = op.m_gapTolerance;
    KAM_Strip_ptr merged;
    int removed = -1, kept = -1;
    if (KAM_KindCast<KAM_CompositeStrip>(members[0])) {
        KAM_CompositeStrip_ptr composite = members[0]->Duplicate();
        if (composite && composite->IsValid() && composite->AddStrips(members[lastIndex], true, g)) {
            merged = KAM_Strip_ptr(composite);
            kept = 0;
            removed = lastIndex;
        }
    } else if (KAM_KindCast<KAM_CompositeStrip>(members[lastIndex])) {
        KAM_CompositeStrip_ptr composite = members[lastIndex]->Duplicate();
        if (composite && composite->IsValid() && composite->AddStrips(members[0], false, g)) {
            merged = KAM_Strip_ptr(composite);
            kept = lastIndex;
            removed = 0;
        }
    } else {
        KAM_CompositeStrip_ptr composite =
            KAM_CompositeStrip_ptr::Adopt(new KAM_CompositeStrip(KAM_Strip_ptr(members[lastIndex]->Duplicate())));
        if (composite->IsValid() && composite->AddStrips(members[0], false, g)) {
            merged = KAM_Strip_ptr(composite);
            kept = 0;
            removed = lastIndex;
        }
    }
    if (!merged) return;
    // Both steps keep the shape; one that cannot apply leaves the strip as it is.
    (void)merged->MatchSpeedAtKinks(nullptr, nullptr);
    (void)merged->Prepare();
    members[kept] = merged;
    members.RemoveAt(removed);
}

void FindCurveLoops(KAM_CurveConnectOperator& op) {
    KAM_ObjectArray<KAM_ArrayHolder<KAM_Curve3d_ptr>> loops;
    ExtractNetworkLoops(op, op.m_connectedCurves, loops);
    op.m_curveLoops.Clear();
    for (int i = 0; i < loops.GetCount(); ++i) op.m_curveLoops.Append(loops[i]);
    for (int i = 0; i < op.m_curveLoops.GetCount(); ++i) SplitCurveLoopAtKinks(op, op.m_curveLoops[i]);
}

void FindStripLoops(KAM_CurveConnectOperator& op) {
    KAM_ObjectArray<KAM_Curve3d_ptr> curves;
    for (const KAM_Strip_ptr& strip : op.m_connectedStrips) curves.Append(KAM_Curve3d_ptr(strip));
    KAM_ObjectArray<KAM_ArrayHolder<KAM_Curve3d_ptr>> loops;
    ExtractNetworkLoops(op, curves, loops);
    op.m_stripLoops.Clear();
    for (const KAM_ArrayHolder<KAM_Curve3d_ptr>& loop : loops) {
        KAM_ArrayHolder<KAM_Strip_ptr> strips;
        for (const KAM_Curve3d_ptr& member : *loop) strips->Append(KAM_Strip_ptr(member));
        op.m_stripLoops.Append(strips);
    }
    for (int i = 0; i < op.m_stripLoops.GetCount(); ++i) SplitStripLoopAtKinks(op, op.m_stripLoops[i]);
}
