// KAM_CompositeStrip: strips joined end to end that behave as one strip.
#pragma once

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/strips/strip.h"

// A chain of strips joined end to end, evaluated, trimmed, re-seamed and converted as one strip.
// Member k's domain ends where member k + 1's begins. A member's flip flag says that its cross
// direction (and so its normal) runs against the chain's: its strip records are returned with the
// cross direction reversed, its surface records with u and v exchanged. Members are shared with
// the strips they came from (the copy constructor and Duplicate duplicate them); edits of the chain
// edit the member objects. At a joint side 0 evaluates the member before it, any other side the
// member after it. Not serialisable.
class KAM_CompositeStrip : public KAM_Strip {
    KAM_DECLARE_KIND(KAM_CompositeStrip, "KAM_Strip", "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry",
                     "KAM_Serializable")
public:
    static constexpr double kDefaultJoiningTolerance = 0.001;

    // Construction: the strip part copied from the strip; a composite hands over its members, flip
    // flags and joining tolerance, any other valid strip becomes the only member. An invalid strip
    // or an empty pointer gives an empty, invalid chain.
    explicit KAM_CompositeStrip(const KAM_Strip_ptr& strip);
    // The strip part, tolerance and flags copied, every member duplicated.
    KAM_CompositeStrip(const KAM_CompositeStrip& other);
    ~KAM_CompositeStrip() override;

    // Members
    int MemberCount() const { return m_members.GetCount(); }
    // Further references; empty out of range.
    KAM_Strip_ptr Member(int i) const;
    KAM_Strip_ptr FirstStrip() const { return Member(0); }
    bool IsFlipped(int i) const { return i >= 0 && i < m_flips.GetCount() && m_flips[i] != 0; }
    double JoiningTolerance() const { return m_tolerance; }

    // Chain building
    // Joins a valid strip (a composite: its members) after the end or before the start, its domain
    // placed next to the chain's. False, members unchanged, for an empty or invalid strip or ends
    // farther apart than the joining tolerance, raised first to the given tolerance. A cross
    // direction opposite to the chain's sets the flip flag; normals turned about the tangent by more
    // than a degree drop the chain's order to 0.
    [[nodiscard]] bool AddStrips(const KAM_Strip_ptr& strip, bool atStart, double tolerance);
    // Where members with and without a cross direction of their own meet in one chain, every member
    // that can is switched to the cross direction perpendicular to the tangent in its tangent plane.
    void UnifyCrossDirections();
    // An order-0 chain of two or more members: the plain curve strips before the first and after the
    // last other member become cylinder strips continuing that member's cross derivative. True when
    // any was converted.
    [[nodiscard]] bool ConvertCurveEnds();

    // Geometry: order not negative and at least one member.
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    // Samples, then members, stopping at the first failure; the joining tolerance is scaled by the
    // transformation's largest stretch whatever the result.
    [[nodiscard]] bool Transform(const KAM_Xform& xform) override;

    // Curve
    bool IsPeriodic() const override;
    bool IsLinear(double, double) const override { return false; }
    KAM_Interval Domain() const override;
    [[nodiscard]] bool SetDomain(const KAM_Interval& domain) override;
    // (0, 0, 0) when no member holds t.
    KAM_Point3d PointAt(double t, int side) const override;
    [[nodiscard]] bool Evaluate(double t, double* values, int n, int side) const override;
    [[nodiscard]] bool Reverse() override;
    [[nodiscard]] bool Trim(const KAM_Interval& domain, double tolerance) override;

    // Strip
    [[nodiscard]] bool SetClosedContinuity(int order) override;
    // Moves the start of a closed chain to t, splitting the member that holds it unless t is (or
    // snaps to) a joint.
    [[nodiscard]] bool ChangeSeam(double t, bool toNearestKnot, double fraction) override;
    [[nodiscard]] bool MatchSpeedAtKinks(KAM_Array<double>* oldKinks, KAM_Array<double>* newKinks) override;
    // Prepares the members, then joins an order-0 chain of NURBS members into one curve strip and
    // merges neighbours of the same kind.
    [[nodiscard]] bool Prepare() override;
    [[nodiscard]] bool Extend(const KAM_Interval& interval) override;
    // The members' knots at the largest member degree, joints keeping the earlier member's
    // multiplicity; empty on failure.
    KAM_KnotVector GetKnotVector() const override;
    bool HasNurbsForm() const override;
    // The members' NURBS curves joined; empty when a member has none or a join fails.
    KAM_NurbsCurve3d_ptr GetNurbsCurve() const override;
    KAM_SurfaceDerivatives SurfaceDerivativesAt(double t, int n, int side) const override;
    KAM_SurfaceDerivatives StripDerivativesAt(double t, int n, int side) const override;
    // The turn of the member at t, seen through its flip.
    bool FrameTurnAt(double t, int n, int side, const KAM_SurfaceDerivatives& frame, const KAM_CurveDerivatives2d& c,
                     KAM_StripFrameTurn& turn) const override;

private:
    // The member holding t within the zero tolerance: side 0 the first such member, any other side
    // the last; -1 when none.
    int FindMember(double t, int side) const;

    double m_tolerance = kDefaultJoiningTolerance;
    KAM_ObjectArray<KAM_Strip_ptr> m_members;
    KAM_Array<char> m_flips;
};
KAM_DECLARE_PTR(KAM_CompositeStrip);
