// KAM_CurveConnectOperator: the dispatch of Connect and the joint read-outs.
#include "kernel/fitting/curve_connect_operator.h"

#include "kernel/base/point3d.h"
#include "kernel/fitting/curve_network_loops.h"
#include "kernel/nurbs/nurbs_curve3d.h"

KAM_CurveConnectOperator::KAM_CurveConnectOperator() = default;

KAM_CurveConnectOperator::~KAM_CurveConnectOperator() = default;

bool KAM_CurveConnectOperator::Connect() {
    m_connectedCurves.Clear();
    m_connectedStrips.Clear();
    m_curveChains.Clear();
    m_stripChains.Clear();
    m_curveLoops.Clear();
    m_stripLoops.Clear();

    if (m_inputCurves.GetCount() == 1) {
        const KAM_Curve3d_ptr& curve = m_inputCurves[0];
        if (m_joinChains && curve) {
            if (KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curve)) {
                // Each step keeps the curve's shape; one that cannot apply leaves the parameters.
                (void)KAM_NurbsCurveBase::MatchSpeedAtKinks(nurbs->Engine(), nullptr, nullptr);
                (void)nurbs->Engine().RemoveRedundantKnots();
                if (m_unitizeKinkSpans) (void)nurbs->ReparametrizeAtKinks(m_kinkAngleTolerance, nullptr, nullptr);
            }
        }
        const KAM_Curve3d_ptr copy = curve ? KAM_Curve3d_ptr(curve->Duplicate()) : KAM_Curve3d_ptr();
        if (copy) m_connectedCurves.Append(copy);
        KAM_ArrayHolder<KAM_Curve3d_ptr> chain;
        *chain = m_inputCurves;
        m_curveChains.Append(chain);
        if (m_findLoops) {
            KAM_ArrayHolder<KAM_Curve3d_ptr> loop;
            *loop = m_connectedCurves;
            m_curveLoops.Append(loop);
            SplitCurveLoopAtKinks(*this, m_curveLoops[m_curveLoops.GetCount() - 1]);
        }
    } else if (m_inputCurves.IsEmpty()) {
        if (m_inputStrips.GetCount() == 1) {
            const KAM_Strip_ptr& strip = m_inputStrips[0];
            if (m_joinChains && strip) {
                // Preparation of a single strip: what cannot apply leaves it as it is.
                (void)strip->MatchSpeedAtKinks(nullptr, nullptr);
                (void)strip->Prepare();
            }
            const KAM_Strip_ptr copy = strip ? KAM_Strip_ptr(strip->Duplicate()) : KAM_Strip_ptr();
            if (copy) m_connectedStrips.Append(copy);
            KAM_ArrayHolder<KAM_Strip_ptr> chain;
            *chain = m_inputStrips;
            m_stripChains.Append(chain);
            if (m_findLoops) {
                KAM_ArrayHolder<KAM_Strip_ptr> loop;
                *loop = m_connectedStrips;
                m_stripLoops.Append(loop);
                SplitStripLoopAtKinks(*this, m_stripLoops[m_stripLoops.GetCount() - 1]);
            }
        } else if (m_inputStrips.GetCount() > 1) {
            ConnectStrips();
            if (m_findLoops && !m_connectedStrips.IsEmpty()) FindStripLoops(*this);
        }
    } else {
        ConnectCurves();
        if (m_findLoops && !m_connectedCurves.IsEmpty()) FindCurveLoops(*this);
    }
    return !m_curveChains.IsEmpty() || !m_stripChains.IsEmpty();
}

KAM_Curve3d_ptr KAM_CurveConnectOperator::ConnectedCurve() const {
    return m_connectedCurves.IsEmpty() ? KAM_Curve3d_ptr() : m_connectedCurves[0];
}

KAM_Strip_ptr KAM_CurveConnectOperator::Strip(int i) const {
    return i >= 0 && i < m_connectedStrips.GetCount() ? m_connectedStrips[i] : KAM_Strip_ptr();
}

bool KAM_CurveConnectOperator::FirstStripChain(int& members, int& joints) const {
    members = joints = 0;
    if (m_stripChains.IsEmpty()) return false;
    const KAM_ObjectArray<KAM_Strip_ptr>& chain = *m_stripChains[0];
    members = chain.GetCount();
    if (members == 0) return true;
    for (const KAM_Strip_ptr& member : chain)
        if (!member) return false;
    const KAM_Point3d end = chain[members - 1]->PointAtEnd(), start = chain[0]->PointAtStart();
    const bool closed = (end - start).SquaredLength() <= m_gapTolerance * m_gapTolerance;
    joints = closed ? members : members - 1;
    return true;
}

int KAM_CurveConnectOperator::GetJointPoints(KAM_ArrayHolder<KAM_Point3d>& points) const {
    points->Clear();
    int n = 0, joints = 0;
    if (!FirstStripChain(n, joints)) return kNoStripChain;
    const KAM_ObjectArray<KAM_Strip_ptr>& chain = *m_stripChains[0];
    for (int k = 0; k < joints; ++k) points->Append(chain[k]->PointAtEnd());
    return joints;
}

int KAM_CurveConnectOperator::GetJointAngles(KAM_Array<double>& angles) const {
    angles.SetCount(0);
    int n = 0, joints = 0;
    if (!FirstStripChain(n, joints)) return kNoStripChain;
    const KAM_ObjectArray<KAM_Strip_ptr>& chain = *m_stripChains[0];
    for (int k = 0; k + 1 < n; ++k) {
        const KAM_Point3d after = chain[k + 1]->TangentAt(chain[k + 1]->Domain().Min(), 0);
        const KAM_Point3d before = chain[k]->TangentAt(chain[k]->Domain().Max(), 0);
        angles.Append(AngleBetween3d(after, before));
    }
    if (joints == n && n > 0) {
        const KAM_Point3d after = chain[0]->TangentAt(chain[0]->Domain().Min(), 0);
        const KAM_Point3d before = chain[n - 1]->TangentAt(chain[n - 1]->Domain().Max(), 0);
        angles.Append(AngleBetween3d(after, before));
    }
    return joints;
}

int KAM_CurveConnectOperator::GetJointParameters(KAM_Array<double>& parameters) const {
    parameters.SetCount(0);
    int n = 0, joints = 0;
    if (m_connectedStrips.IsEmpty() || !FirstStripChain(n, joints)) return kNoStripChain;
    const KAM_ObjectArray<KAM_Strip_ptr>& chain = *m_stripChains[0];
    for (int k = 0; k < joints; ++k) parameters.Append(chain[k]->Domain().Max());
    return joints;
}
