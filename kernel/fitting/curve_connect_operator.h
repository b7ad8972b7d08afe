// KAM_CurveConnectOperator: picked curves or strips ordered into chains and joined (chaining in
// curve_connect_chaining.cpp).
#pragma once

#include <vector>

#include "core/array.h"
#include "core/array_holder.h"
#include "core/base_unknown.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/strips/strip.h"

// Turns an unordered set of curves or strips (the edges a user picked) into chains that meet end to
// end, each member oriented along its chain, and on request joins every chain into one curve or one
// composite strip. Fill the fields, run Connect once, read the outputs. Chains hold the caller's own
// objects: members are reversed in place when the chain needs it and take the domains of their
// pieces in the joined result. A member that cannot be joined to the members before it (a closed
// curve, ends too far apart for the join) starts a new chain instead of vanishing from the result.
// Curves are used when there are any; strips only when there are none.
class KAM_CurveConnectOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_CurveConnectOperator)
public:
    KAM_CurveConnectOperator();
    ~KAM_CurveConnectOperator() override;

    // Empties the six output lists, then chains and joins. True when a chain was produced.
    [[nodiscard]] bool Connect();

    // Read-outs. New references, empty when there is none.
    KAM_Curve3d_ptr ConnectedCurve() const;
    KAM_Strip_ptr Strip(int i) const;
    // Of the first strip chain, which counts as closed when its ends lie within the gap tolerance: the
    // number of joints (the closing one last), or kNoStripChain.
    static constexpr int kNoStripChain = -1;
    int GetJointPoints(KAM_ArrayHolder<KAM_Point3d>& points) const;
    // Radians, 0 to pi, between the tangents on the two sides of each joint.
    int GetJointAngles(KAM_Array<double>& angles) const;
    // The joints' parameters in the connected strip; kNoStripChain also without a connected strip.
    int GetJointParameters(KAM_Array<double>& parameters) const;

    // Tolerances and flags
    double m_gapTolerance = 0.01;                        // ends meet; chain closure; joins
    double m_chainAngleTolerance = 0.08726646259971647;  // 5 degrees between tangents at a joint
    double m_kinkAngleTolerance = 0.017453292519943295;  // 1 degree: a C0 knot that counts as a kink
    bool m_joinChains = true;
    // After joining, cut the connected curves or strips into closed loops at their crossings, each
    // loop split at its corners (curve_network_loops.h).
    bool m_findLoops = false;
    bool m_unitizeKinkSpans = false;
    bool m_convertCurveEnds = false;

    // Inputs and outputs. Output i of the connected lists is the join of chain i.
    KAM_ObjectArray<KAM_Curve3d_ptr> m_inputCurves;
    KAM_ObjectArray<KAM_Strip_ptr> m_inputStrips;
    KAM_ObjectArray<KAM_Curve3d_ptr> m_connectedCurves;
    KAM_ObjectArray<KAM_Strip_ptr> m_connectedStrips;
    KAM_ObjectArray<KAM_ArrayHolder<KAM_Curve3d_ptr>> m_curveChains;
    KAM_ObjectArray<KAM_ArrayHolder<KAM_Strip_ptr>> m_stripChains;
    KAM_ObjectArray<KAM_ArrayHolder<KAM_Curve3d_ptr>> m_curveLoops;
    KAM_ObjectArray<KAM_ArrayHolder<KAM_Strip_ptr>> m_stripLoops;

    // The inputs to chain, with their end points and end derivatives, kept in step.
    struct WorkLists {
        KAM_ObjectArray<KAM_Curve3d_ptr> curves;
        KAM_Array<KAM_Point3d> starts, ends, startDerivatives, endDerivatives;
        void Add(const KAM_Curve3d_ptr& curve);
        void Reserve(int n);
        int Count() const { return curves.GetCount(); }
    };

private:
    // What the chains of one run share: the inputs' ends sorted into cells, and the inputs taken.
    struct ChainSearch;
    // The chains, each grown by BuildChain until every input is taken (curve_connect_chaining.cpp).
    void BuildChains(const WorkLists& work, std::vector<KAM_ObjectArray<KAM_Curve3d_ptr>>& chains) const;
    // Grows one chain greedily from the last input not yet taken: at each end the nearest input end
    // within the gap and the angle, the last in input order among equally near ones, reversed where
    // it runs the other way; stops when the chain closes or nothing meets it. The members are taken.
    void BuildChain(const WorkLists& work, ChainSearch& search, KAM_ObjectArray<KAM_Curve3d_ptr>& chain) const;
    void ConnectCurves();
    void ConnectStrips();
    // Joins the longest leading run of the chain that joins, sets the members' domains to their
    // pieces and returns the run's length (at least 1); joined receives the result.
    int JoinCurves(const KAM_ObjectArray<KAM_Curve3d_ptr>& chain, KAM_Curve3d_ptr& joined) const;
    int JoinStrips(const KAM_ObjectArray<KAM_Strip_ptr>& chain, KAM_Strip_ptr& joined) const;
    // The first strip chain's member count and closure; false without one.
    bool FirstStripChain(int& members, int& joints) const;
};
KAM_DECLARE_PTR(KAM_CurveConnectOperator);
