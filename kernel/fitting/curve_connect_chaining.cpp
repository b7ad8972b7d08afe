// KAM_CurveConnectOperator: the greedy chaining of curves and strips and the joins of each chain.
#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/point3d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/law.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/composite_strip.h"

namespace {

// Carries the joint parameters through the break map of a reparametrization, when it changed any.
void UpdateJoints(const KAM_Array<double>& before, const KAM_Array<double>& after, KAM_Array<double>& joints) {
    const int n = before.GetCount();
    if (n < 2 || n != after.GetCount()) return;
    bool differs = false;
    for (int i = 0; i < n && !differs; ++i) differs = !KAM_IsExactly(before[i], after[i]);
    if (!differs) return;
    KAM_Curve1d_ptr law;
    if (!InterpolateLawCurve(before, after, law) || !law || !law->IsValid()) return;
    for (double& t : joints) t = law->PointAt(t, 0);
}

// Gives every member the domain of its piece: [previous joint, joint k].
template <class Member>
void SetMemberDomains(const KAM_ObjectArray<Member>& chain, int used, const KAM_Interval& joinedDomain,
                      KAM_Array<double>& joints) {
    joints.Append(joinedDomain.Max());
    double previous = joinedDomain.Min();
    for (int k = 0; k < used; ++k) {
        const KAM_Interval piece(previous, joints[k]);
        // A member that refuses keeps its own domain; the joined result is not affected.
        if (chain[k]->Domain() != piece) (void)chain[k]->SetDomain(piece);
        previous = joints[k];
    }
}

}  // namespace

void KAM_CurveConnectOperator::WorkLists::Add(const KAM_Curve3d_ptr& curve) {
    KAM_Point3d p0 = KAM_UNSET_POINT, d0 = KAM_UNSET_POINT, p1 = KAM_UNSET_POINT, d1 = KAM_UNSET_POINT;
    if (curve) {
        const KAM_Interval domain = curve->Domain();
        // An end that cannot be evaluated stays unset and so meets nothing.
        if (!curve->Ev1Der(domain.Min(), p0, d0, 1)) p0 = d0 = KAM_UNSET_POINT;
        if (!curve->Ev1Der(domain.Max(), p1, d1, 0)) p1 = d1 = KAM_UNSET_POINT;
    }
    curves.Append(curve);
    starts.Append(p0);
    startDerivatives.Append(d0);
    ends.Append(p1);
    endDerivatives.Append(d1);
}

void KAM_CurveConnectOperator::WorkLists::Remove(int i) {
    curves.RemoveAt(i);
    starts.Remove(i);
    ends.Remove(i);
    startDerivatives.Remove(i);
    endDerivatives.Remove(i);
}

void KAM_CurveConnectOperator::BuildChain(WorkLists& work, KAM_ObjectArray<KAM_Curve3d_ptr>& chain) const {
    chain.Clear();
    if (work.Count() == 0) return;
    const double g2 = m_gapTolerance * m_gapTolerance, a = m_chainAngleTolerance;
    int used = work.Count() - 1;
    chain.Append(work.curves[used]);
    KAM_Point3d s = work.starts[used], ts = work.startDerivatives[used];
    KAM_Point3d e = work.ends[used], te = work.endDerivatives[used];
    auto squared = [](const KAM_Point3d& p, const KAM_Point3d& q) { return (p - q).SquaredLength(); };
    for (;;) {
        work.Remove(used);
        // Written so that unset or NaN ends never close a chain.
        if (squared(s, e) <= g2 || work.Count() == 0) return;
        double best = g2;
        int chosen = -1, way = -1;
        for (int j = 0; j < work.Count(); ++j) {
            const double d[4] = {squared(s, work.ends[j]), squared(s, work.starts[j]), squared(e, work.starts[j]),
                                 squared(e, work.ends[j])};
            const bool angle[4] = {AngleBetween3d(ts, work.endDerivatives[j]) <= a,
                                   AngleBetween3d(ts, work.startDerivatives[j]) >= KAM_PI - a,
                                   AngleBetween3d(te, work.startDerivatives[j]) <= a,
                                   AngleBetween3d(te, work.endDerivatives[j]) >= KAM_PI - a};
            for (int w = 0; w < 4; ++w) {
                if (!(d[w] <= best) || !angle[w]) continue;
                best = d[w];
                chosen = j;
                way = w;
            }
        }
        if (chosen < 0) return;
        const KAM_Curve3d_ptr curve = work.curves[chosen];
        const bool reversed = way == 1 || way == 3;
        // A member that cannot be reversed is not taken: the chain would run against it.
        if (reversed && !curve->Reverse()) return;
        if (way < 2) {
            s = reversed ? work.ends[chosen] : work.starts[chosen];
            ts = reversed ? -work.endDerivatives[chosen] : work.startDerivatives[chosen];
            chain.Insert(0, curve);
        } else {
            e = reversed ? work.starts[chosen] : work.ends[chosen];
            te = reversed ? -work.startDerivatives[chosen] : work.endDerivatives[chosen];
            chain.Append(curve);
        }
        used = chosen;
    }
}

int KAM_CurveConnectOperator::JoinCurves(const KAM_ObjectArray<KAM_Curve3d_ptr>& chain, KAM_Curve3d_ptr& joined) const {
    const int m = chain.GetCount();
    bool nurbs = true, polylines = true;
    for (const KAM_Curve3d_ptr& member : chain) {
        nurbs = nurbs && KAM_KindCast<KAM_NurbsCurve3d>(member);
        polylines = polylines && KAM_KindCast<KAM_PolylineCurve3d>(member);
    }
    if (m == 1) {
        if (nurbs) {
            KAM_NurbsCurve3d* member = KAM_KindCast<KAM_NurbsCurve3d>(chain[0]);
            // Each step keeps the curve's shape; one that cannot apply leaves the parameters.
            (void)KAM_NurbsCurveBase::MatchSpeedAtKinks(member->Engine(), nullptr, nullptr);
            (void)member->Engine().RemoveRedundantKnots();
            if (m_unitizeKinkSpans) (void)member->ReparametrizeAtKinks(m_kinkAngleTolerance, nullptr, nullptr);
        }
        joined = chain[0]->Duplicate();
        return 1;
    }
    KAM_Array<double> joints, before, after;
    int used = 1;
    if (nurbs) {
        KAM_NurbsCurve3d_ptr curve = CopyNurbsCurve3d(*KAM_KindCast<KAM_NurbsCurve3d>(chain[0]));
        for (; used < m; ++used) {
            // A failed join spoils the engine, so each join is tried on a copy.
            KAM_NurbsCurve3d_ptr trial = CopyNurbsCurve3d(*curve);
            const KAM_NurbsCurve3d* member = KAM_KindCast<KAM_NurbsCurve3d>(chain[used]);
            if (!trial->Engine().Append(member->Engine(), false, m_gapTolerance)) break;
            joints.Append(curve->Domain().Max());
            curve = trial;
        }
        if (KAM_NurbsCurveBase::MatchSpeedAtKinks(curve->Engine(), &before, &after)) UpdateJoints(before, after, joints);
        (void)curve->Engine().RemoveRedundantKnots();  // keeps the shape; nothing to undo when it cannot
        if (m_unitizeKinkSpans && curve->ReparametrizeAtKinks(m_kinkAngleTolerance, &before, &after))
            UpdateJoints(before, after, joints);
        joined = curve;
    } else if (polylines) {
        const KAM_Ptr<KAM_PolylineCurve3d> curve =
            KAM_Ptr<KAM_PolylineCurve3d>::Adopt(new KAM_PolylineCurve3d(*KAM_KindCast<KAM_PolylineCurve3d>(chain[0])));
        for (; used < m; ++used) {
            const double end = curve->Domain().Max();
            if (curve->Append(*KAM_KindCast<KAM_PolylineCurve3d>(chain[used])) <= 0) break;
            joints.Append(end);
        }
        joined = curve;
    } else {
        const KAM_Ptr<KAM_CompositeCurve3d> curve = KAM_Ptr<KAM_CompositeCurve3d>::Adopt(new KAM_CompositeCurve3d());
        if (!curve->Append(chain[0]->Duplicate(), 0)) {
            joined = chain[0]->Duplicate();
            return 1;
        }
        for (; used < m; ++used) {
            const double end = curve->Domain().Max();
            if (!curve->Append(chain[used]->Duplicate(), curve->SegmentCount())) break;
            joints.Append(end);
        }
        if (curve->MatchSpeedAtKinks(&before, &after)) UpdateJoints(before, after, joints);
        joined = curve->SegmentCount() == 1 ? curve->Segment(0) : KAM_Curve3d_ptr(curve);
    }
    SetMemberDomains(chain, used, joined->Domain(), joints);
    return used;
}

int KAM_CurveConnectOperator::JoinStrips(const KAM_ObjectArray<KAM_Strip_ptr>& chain, KAM_Strip_ptr& joined) const {
    const int m = chain.GetCount();
    if (m == 1) {
        // Preparation of a single strip: what cannot apply leaves it as it is.
        (void)chain[0]->MatchSpeedAtKinks(nullptr, nullptr);
        (void)chain[0]->Prepare();
        joined = chain[0]->Duplicate();
        return 1;
    }
    const KAM_CompositeStrip_ptr composite =
        KAM_CompositeStrip_ptr::Adopt(new KAM_CompositeStrip(KAM_Strip_ptr(chain[0]->Duplicate())));
    KAM_Array<double> joints, before, after;
    int used = 1;
    for (; used < m; ++used) {
        const double end = composite->Domain().Max();
        if (!composite->AddStrips(KAM_Strip_ptr(chain[used]->Duplicate()), false, m_gapTolerance)) break;
        joints.Append(end);
    }
    if (m_convertCurveEnds) (void)composite->ConvertCurveEnds();  // false: nothing to convert
    composite->UnifyCrossDirections();
    if (composite->MatchSpeedAtKinks(&before, &after)) UpdateJoints(before, after, joints);
    // An unprepared chain still evaluates; its users prepare again before they need the caches.
    (void)composite->Prepare();
    joined = composite->MemberCount() == 1 ? composite->FirstStrip() : KAM_Strip_ptr(composite);
    SetMemberDomains(chain, used, joined->Domain(), joints);
    return used;
}

void KAM_CurveConnectOperator::ConnectCurves() {
    WorkLists work;
    // Empty slots take part in no chain.
    for (const KAM_Curve3d_ptr& curve : m_inputCurves)
        if (curve) work.Add(curve);
    KAM_ObjectArray<KAM_Curve3d_ptr> chain;
    while (work.Count() > 0) {
        BuildChain(work, chain);
        // A chain whose join stops early goes on as a chain of its remaining members.
        while (!chain.IsEmpty()) {
            KAM_ArrayHolder<KAM_Curve3d_ptr> piece;
            int used = chain.GetCount();
            if (m_joinChains) {
                KAM_Curve3d_ptr joined;
                used = JoinCurves(chain, joined);
                if (joined) m_connectedCurves.Append(joined);
            }
            for (int k = 0; k < used; ++k) piece.Append(chain[k]);
            m_curveChains.Append(piece);
            for (int k = 0; k < used; ++k) chain.RemoveAt(0);
        }
    }
}

void KAM_CurveConnectOperator::ConnectStrips() {
    WorkLists work;
    for (const KAM_Strip_ptr& strip : m_inputStrips)
        if (strip) work.Add(KAM_Curve3d_ptr(strip));
    KAM_ObjectArray<KAM_Curve3d_ptr> curves;
    KAM_ObjectArray<KAM_Strip_ptr> chain;
    while (work.Count() > 0) {
        BuildChain(work, curves);
        chain.Clear();
        for (const KAM_Curve3d_ptr& curve : curves) {
            const KAM_Strip_ptr strip(curve);
            if (strip) chain.Append(strip);
        }
        while (!chain.IsEmpty()) {
            KAM_ArrayHolder<KAM_Strip_ptr> piece;
            int used = chain.GetCount();
            if (m_joinChains) {
                KAM_Strip_ptr joined;
                used = JoinStrips(chain, joined);
                if (joined) m_connectedStrips.Append(joined);
            }
            for (int k = 0; k < used; ++k) piece.Append(chain[k]);
            m_stripChains.Append(piece);
            for (int k = 0; k < used; ++k) chain.RemoveAt(0);
        }
    }
}
