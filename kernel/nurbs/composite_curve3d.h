// KAM_CompositeCurve3d: a chain of space curves of any kind joined end to end.
#pragma once

#include "core/array.h"
#include "core/array_holder.h"
#include "kernel/base/curve3d.h"

class KAM_NurbsCurve3d;
KAM_DECLARE_PTR(KAM_NurbsCurve3d);

// A chain of space curves of any kind joined end to end. Segment i covers the composite range
// [breakpoint i, breakpoint i + 1], onto which its own domain maps linearly. The chain stores nothing
// about continuity at the joints and never checks that the segments meet. Segments are shared by
// reference: Append takes the caller's curve, Segment hands it out, and edits of the chain (Reverse,
// Transform, MatchSpeedAtKinks) change the shared curves in place. Duplicate and the copy copy them.
KAM_DECLARE_BUILDER(KAM_CompositeCurve3d);
class KAM_CompositeCurve3d : public KAM_Curve3d {
    KAM_DECLARE_KIND(KAM_CompositeCurve3d, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_CompositeCurve3d, 109, 1)
public:
    // SegmentIndexAt's answers beside a segment index.
    static constexpr int kBelowDomain = -1;  // also NaN
    static constexpr int kAboveDomain = -2;
    static constexpr int kInvalidChain = -2147483646;

    // Construction: empty, or the curves in list order (stopping at the first one Append refuses),
    // or a copy holding a Duplicate of each segment.
    KAM_CompositeCurve3d();
    explicit KAM_CompositeCurve3d(const KAM_ObjectArray<KAM_Curve3d_ptr>& curves);
    KAM_CompositeCurve3d(const KAM_CompositeCurve3d& other);
    KAM_CompositeCurve3d& operator=(const KAM_CompositeCurve3d& other);

    // Binary body: int segment count n, n segment elements, int n + 1 and the breakpoints. The
    // bytes, kNotRegistered or the code of the failing step. A failed read changes nothing.
    static constexpr int kCountFailed = -2;            // Read: also not positive
    static constexpr int kSegmentFailed = -3;          // Write: also an empty slot
    static constexpr int kBreakpointsNotWritten = -4;  // Write
    static constexpr int kNotSpaceCurve = -4;          // Read: a segment element
    static constexpr int kBreakpointsUnreadable = -5;  // Read
    static constexpr int kCountsDisagree = -6;         // Read
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // At least one segment, every one present and valid, n + 1 set, strictly increasing breakpoints.
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    // The union of the segments' proper boxes; emptied and false when invalid or a segment fails.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    // Each segment in order; false at the first that fails (those before stay transformed).
    [[nodiscard]] bool Transform(const KAM_Xform& xform) override;

    // Tolerance: negative means the zero tolerance, positive is clamped to [1e-6, 0.1]. One segment
    // answers for itself; several must meet exactly at every joint.
    bool IsClosed(double tolerance) const override;
    // One segment that is periodic.
    bool IsPeriodic() const override;
    // One segment answers for itself; several must meet exactly, each be linear and turn at no joint
    // by more than the angle tolerance.
    bool IsLinear(double distanceTolerance, double angleTolerance) const override;
    // [first breakpoint, last breakpoint]; unset unless the chain has segments, matching breakpoints
    // and a positive extent. No validity test.
    KAM_Interval Domain() const override;
    // Maps the breakpoints linearly onto an increasing interval; the segments keep their domains.
    [[nodiscard]] bool SetDomain(const KAM_Interval& domain) override;
    // Through the segment that holds t (side 0 at a joint: the one ending there), with derivatives
    // scaled by the chain rule of the linear map from the composite range to the segment's domain.
    // False outside the domain and where the chain's breakpoints or that segment cannot evaluate.
    [[nodiscard]] bool Evaluate(double t, double* values, int n, int side) const override;
    // Segments and breakpoints in reverse order, each segment reversed: [a, b] becomes [-b, -a].
    [[nodiscard]] bool Reverse() override;
    // Keeps [u0, u1]; ends within the tolerance (negative: 2^-23, positive clamped to [1e-6, 0.1]) of
    // a joint cut there. The chain keeps its parametrisation: its domain becomes the interval. A
    // failure changes nothing.
    [[nodiscard]] bool Trim(const KAM_Interval& domain, double tolerance) override;

    // Speed matching: makes the parameter speed continuous across the joints and the NURBS
    // segments' inner kinks. The arrays (either may be null) receive the domain start, the kinks and
    // joints and the domain end before and after. False when invalid or a NURBS segment fails.
    [[nodiscard]] virtual bool MatchSpeedAtKinks(KAM_Array<double>* oldParameters, KAM_Array<double>* newParameters);

    // Chain edits
    // Inserts the curve as segment index (0 .. count; count appends). Refuses a null or invalid curve
    // and the chain itself; a chain is taken apart into its segments. Inserting at the front grows the
    // domain backwards; inserting inside shifts the later breakpoints by the curve's domain length.
    [[nodiscard]] bool Append(const KAM_Curve3d_ptr& curve, int index);
    // The chain keeps its start and the remaining ranges their lengths; false when empty.
    [[nodiscard]] bool RemoveFirstSegment();

    // Chain queries
    int SegmentCount() const { return m_segments.GetCount(); }
    // A further reference to the stored segment; empty for i out of range.
    KAM_Curve3d_ptr Segment(int i) const;
    const KAM_Array<double>& Breakpoints() const { return m_breakpoints; }
    // The first joint i (1 .. count - 1) where segment i - 1's end and segment i's start lie farther
    // apart than the tolerance (negative: 1e-5, positive clamped to [1e-6, 0.1]); kNoJointGap when none.
    static constexpr int kNoJointGap = -1;
    int FindJointGap(double tolerance) const;
    // The segment that evaluates t: kBelowDomain, kAboveDomain, kInvalidChain when invalid; at
    // an inner joint side 0 takes the segment that ends there, any other side the one that starts.
    int SegmentIndexAt(double t, int side) const;
    // The whole chain as one NURBS curve: NURBS, polyline curve and ellipse segments converted and
    // joined in order; empty when invalid, for any other kind or when a join fails.
    KAM_NurbsCurve3d_ptr ToNurbsCurve() const;

private:
    // SegmentIndexAt for evaluation: it tests only what the search and the map rely on (the
    // breakpoints around the segment and its presence), not the validity of every segment, so that
    // evaluation costs the same for long chains; kNoSegment when t cannot be evaluated.
    static constexpr int kNoSegment = -1;
    int LocateSegment(double t, int side) const;
    void RemoveSegment(int i);

    KAM_ArrayHolder<KAM_Curve3d_ptr> m_segments;
    KAM_Array<double> m_breakpoints;
};
KAM_DECLARE_PTR(KAM_CompositeCurve3d);
