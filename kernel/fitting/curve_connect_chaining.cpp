// KAM_CurveConnectOperator: the greedy chaining of curves and strips and the joins of each chain.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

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

// The end points of the inputs in cells a little wider than the gap tolerance, so that a step of a
// chain looks at the inputs near its ends instead of at all of them. Points that do not fit the cells
// (unset, not finite, very far out) are looked at by every query, and a query point that does not
// fit looks at everything; a gap tolerance that gives no usable cell leaves every query to all inputs.
class EndGrid {
public:
    EndGrid(const KAM_Array<KAM_Point3d>& points, double gap) : m_points(points) {
        const double h = std::sqrt(gap);
        m_cell = 1.0625 * h;  // wider than the gap: a rounded distance within it never skips a cell
        m_usable = h > 0.0 && std::isfinite(m_cell) && std::isfinite(1.0 / m_cell);
        const int n = points.GetCount();
        for (int i = 0; i < n; ++i) {
            Key key;
            if (m_usable && CellOf(points[i], key))
                m_entries.push_back({key, i});
            else
                m_odd.push_back(i);
        }
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return a.key < b.key || (a.key == b.key && a.index < b.index);
        });
    }
    // f(i) for every input whose point may lie within the gap of q: at least all that do.
    template <class F>
    void ForNear(const KAM_Point3d& q, F&& f) const {
        Key key;
        if (!m_usable || !CellOf(q, key)) {
            for (int i = 0; i < m_points.GetCount(); ++i) f(i);
            return;
        }
        for (int i : m_odd) f(i);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const Key low{key[0] + dx, key[1] + dy, key[2] - 1}, high{key[0] + dx, key[1] + dy, key[2] + 1};
                auto it = std::lower_bound(m_entries.begin(), m_entries.end(), low,
                                           [](const Entry& e, const Key& k) { return e.key < k; });
                for (; it != m_entries.end() && !(high < it->key); ++it) f(it->index);
            }
    }

private:
    using Key = std::array<int64_t, 3>;
    struct Entry {
        Key key;
        int index;
    };
    // Cells within 2^40 of the origin: the quotients keep a 2^-12 resolution, far below a cell.
    bool CellOf(const KAM_Point3d& p, Key& key) const {
        constexpr double kLimit = 1099511627776.0;
        for (int c = 0; c < 3; ++c) {
            const double x = p[c] / m_cell;
            if (!(std::fabs(x) < kLimit)) return false;
            key[c] = int64_t(std::floor(x));
        }
        return true;
    }
    const KAM_Array<KAM_Point3d>& m_points;
    double m_cell = 0.0;
    bool m_usable = false;
    std::vector<Entry> m_entries;
    std::vector<int> m_odd;
};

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

// The lists grow by a fixed step: sized once, so that adding many inputs costs in proportion.
void KAM_CurveConnectOperator::WorkLists::Reserve(int n) {
    curves.Reserve(n);
    starts.Reserve(n);
    ends.Reserve(n);
    startDerivatives.Reserve(n);
    endDerivatives.Reserve(n);
}

struct KAM_CurveConnectOperator::ChainSearch {
    ChainSearch(const WorkLists& work, double g2)
        : startGrid(work.starts, g2),
          endGrid(work.ends, g2),
          taken(size_t(work.Count()), 0),
          remaining(work.Count()),
          top(work.Count() - 1) {}
    EndGrid startGrid, endGrid;
    std::vector<char> taken;
    int remaining, top;
    // (input, way): way 0 puts an input's end at the chain's start, 1 its start (reversed), 2 its start
    // at the chain's end, 3 its end (reversed). Kept from chain to chain for their storage.
    std::vector<std::pair<int, int>> candidates;
    std::vector<int> front, back;
};

void KAM_CurveConnectOperator::BuildChains(const WorkLists& work,
                                           std::vector<KAM_ObjectArray<KAM_Curve3d_ptr>>& chains) const {
    chains.clear();
    if (work.Count() == 0) return;
    ChainSearch search(work, m_gapTolerance * m_gapTolerance);
    while (search.remaining > 0) {
        KAM_ObjectArray<KAM_Curve3d_ptr> chain;
        BuildChain(work, search, chain);
        chains.push_back(std::move(chain));
    }
}

void KAM_CurveConnectOperator::BuildChain(const WorkLists& work, ChainSearch& search,
                                          KAM_ObjectArray<KAM_Curve3d_ptr>& chain) const {
    chain.SetCount(0);
    if (search.remaining == 0) return;
    const double g2 = m_gapTolerance * m_gapTolerance, a = m_chainAngleTolerance;
    auto squared = [](const KAM_Point3d& p, const KAM_Point3d& q) { return (p - q).SquaredLength(); };
    std::vector<char>& taken = search.taken;
    std::vector<std::pair<int, int>>& candidates = search.candidates;
    std::vector<int>& front = search.front;
    std::vector<int>& back = search.back;
    while (taken[size_t(search.top)]) --search.top;
    int used = search.top;
    front.clear();
    back.clear();
    KAM_Point3d s = work.starts[used], ts = work.startDerivatives[used];
    KAM_Point3d e = work.ends[used], te = work.endDerivatives[used];
    const int first = used;
    for (;;) {
        taken[size_t(used)] = 1;
        --search.remaining;
        // Written so that unset or NaN ends never close a chain.
        if (squared(s, e) <= g2 || search.remaining == 0) break;
        candidates.clear();
        search.endGrid.ForNear(s, [&](int j) { candidates.emplace_back(j, 0); });
        search.startGrid.ForNear(s, [&](int j) { candidates.emplace_back(j, 1); });
        search.startGrid.ForNear(e, [&](int j) { candidates.emplace_back(j, 2); });
        search.endGrid.ForNear(e, [&](int j) { candidates.emplace_back(j, 3); });
        std::sort(candidates.begin(), candidates.end());
        double best = g2;
        int chosen = -1, way = -1;
        for (const auto& [j, w] : candidates) {
            if (taken[size_t(j)]) continue;
            const double d = w == 0   ? squared(s, work.ends[j])
                             : w == 1 ? squared(s, work.starts[j])
                             : w == 2 ? squared(e, work.starts[j])
                                      : squared(e, work.ends[j]);
            if (!(d <= best)) continue;
            const bool angle = w == 0   ? AngleBetween3d(ts, work.endDerivatives[j]) <= a
                               : w == 1 ? AngleBetween3d(ts, work.startDerivatives[j]) >= KAM_PI - a
                               : w == 2 ? AngleBetween3d(te, work.startDerivatives[j]) <= a
                                        : AngleBetween3d(te, work.endDerivatives[j]) >= KAM_PI - a;
            if (!angle) continue;
            best = d;
            chosen = j;
            way = w;
        }
        if (chosen < 0) break;
        const KAM_Curve3d_ptr& curve = work.curves[chosen];
        const bool reversed = way == 1 || way == 3;
        // A member that cannot be reversed is not taken: the chain would run against it.
        if (reversed && !curve->Reverse()) break;
        if (way < 2) {
            s = reversed ? work.ends[chosen] : work.starts[chosen];
            ts = reversed ? -work.endDerivatives[chosen] : work.startDerivatives[chosen];
            front.push_back(chosen);
        } else {
            e = reversed ? work.starts[chosen] : work.ends[chosen];
            te = reversed ? -work.startDerivatives[chosen] : work.endDerivatives[chosen];
            back.push_back(chosen);
        }
        used = chosen;
    }
    chain.Reserve(int(front.size() + back.size()) + 1);
    for (auto it = front.rbegin(); it != front.rend(); ++it) chain.Append(work.curves[*it]);
    chain.Append(work.curves[first]);
    for (int j : back) chain.Append(work.curves[j]);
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
    KAM_Array<double> joints(m + 1), before, after;
    int used = 1;
    if (nurbs) {
        KAM_NurbsCurve3d_ptr curve = CopyNurbsCurve3d(*KAM_KindCast<KAM_NurbsCurve3d>(chain[0]));
        // One pass over the whole chain: joining member by member would rebuild the growing curve
        // each time.
        std::vector<const KAM_NurbsCurveBase*> members;
        members.reserve(size_t(m - 1));
        for (int k = 1; k < m; ++k) members.push_back(&KAM_KindCast<KAM_NurbsCurve3d>(chain[k])->Engine());
        used += curve->Engine().AppendAll(members.data(), m - 1, m_gapTolerance, &joints);
        if (KAM_NurbsCurveBase::MatchSpeedAtKinks(curve->Engine(), &before, &after))
            UpdateJoints(before, after, joints);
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
    work.Reserve(m_inputCurves.GetCount());
    // Empty slots take part in no chain.
    for (const KAM_Curve3d_ptr& curve : m_inputCurves)
        if (curve) work.Add(curve);
    std::vector<KAM_ObjectArray<KAM_Curve3d_ptr>> chains;
    BuildChains(work, chains);
    for (KAM_ObjectArray<KAM_Curve3d_ptr>& chain : chains) {
        // A chain whose join stops early goes on as a chain of its remaining members.
        while (!chain.IsEmpty()) {
            KAM_ArrayHolder<KAM_Curve3d_ptr> piece(chain.GetCount());
            int used = chain.GetCount();
            if (m_joinChains) {
                KAM_Curve3d_ptr joined;
                used = JoinCurves(chain, joined);
                if (joined) m_connectedCurves.Append(joined);
            }
            for (int k = 0; k < used; ++k) piece.Append(chain[k]);
            m_curveChains.Append(piece);
            KAM_ObjectArray<KAM_Curve3d_ptr> rest(chain.GetCount() - used);
            for (int k = used; k < chain.GetCount(); ++k) rest.Append(chain[k]);
            chain = std::move(rest);
        }
    }
}

void KAM_CurveConnectOperator::ConnectStrips() {
    WorkLists work;
    work.Reserve(m_inputStrips.GetCount());
    for (const KAM_Strip_ptr& strip : m_inputStrips)
        if (strip) work.Add(KAM_Curve3d_ptr(strip));
    std::vector<KAM_ObjectArray<KAM_Curve3d_ptr>> chains;
    BuildChains(work, chains);
    KAM_ObjectArray<KAM_Strip_ptr> chain;
    for (const KAM_ObjectArray<KAM_Curve3d_ptr>& curves : chains) {
        chain.Clear();
        for (const KAM_Curve3d_ptr& curve : curves) {
            const KAM_Strip_ptr strip(curve);
            if (strip) chain.Append(strip);
        }
        while (!chain.IsEmpty()) {
            KAM_ArrayHolder<KAM_Strip_ptr> piece(chain.GetCount());
            int used = chain.GetCount();
            if (m_joinChains) {
                KAM_Strip_ptr joined;
                used = JoinStrips(chain, joined);
                if (joined) m_connectedStrips.Append(joined);
            }
            for (int k = 0; k < used; ++k) piece.Append(chain[k]);
            m_stripChains.Append(piece);
            KAM_ObjectArray<KAM_Strip_ptr> rest(chain.GetCount() - used);
            for (int k = used; k < chain.GetCount(); ++k) rest.Append(chain[k]);
            chain = std::move(rest);
        }
    }
}
