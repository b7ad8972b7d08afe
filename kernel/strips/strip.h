// KAM_Strip: a space curve carrying a surface's cross-boundary derivatives up to order 4.
#pragma once

#include <atomic>
#include <mutex>

#include "core/array.h"
#include "core/array_holder.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/curve_derivatives.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/base/curve_derivatives2d.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/strips/strip_calculus.h"

class KAM_NurbsCurve3d;
KAM_DECLARE_PTR(KAM_NurbsCurve3d);
class KAM_Strip;
KAM_DECLARE_PTR(KAM_Strip);

// A space curve that also carries the cross-boundary derivatives, up to order 4, of a surface lying
// along it. Each kind supplies the curve, its knot vector (where the strip may be non-smooth) and two
// surface records at a strip parameter: the adjacent surface's own record (SurfaceDerivativesAt) and
// the strip frame (StripDerivativesAt), a local surface whose first parameter runs across the curve,
// towards T x N, and whose second runs along it.
//
// The cross data users ask for come from the frame and from four cached degree-1 plane functions
// f1 .. f4 (the derivatives, in the frame's parameter plane, of the curve that leaves the strip):
// CrossDerivatives gives the cross curve's derivatives, SurfaceDerivatives the partials of the
// virtual surface S(c(s) + r f1 + r^2/2 f2 + r^3/6 f3 + r^4/24 f4) that leaves the strip with them.
// Samples (space records of wanted cross curves at strip parameters) replace the frame's default
// cross direction near their parameters.
//
// Calling order: build, add samples, Prepare, then evaluate. The first evaluation after an edit
// builds the cross functions under the strip's lock and publishes them; every const call may then be
// made from several threads at once. Not serialisable.
class KAM_Strip : public KAM_Curve3d {
    KAM_DECLARE_KIND(KAM_Strip, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    static constexpr int kMaxOrder = 4;

    // Construction: the order is held at most 4; a negative order (kInvalidOrder) is kept and
    // makes the strip invalid. The active order starts as the order.
    static constexpr int kInvalidOrder = -1;
    explicit KAM_Strip(int order);
    // Copies orders, samples and parameters, and a duplicate of each cross function present.
    KAM_Strip(const KAM_Strip& other);
    KAM_Strip& operator=(const KAM_Strip&) = delete;
    ~KAM_Strip() override;

    // Orders
    int Order() const { return m_order; }
    // The continuity the strip is used with, set by its users.
    int ActiveOrder() const { return m_activeOrder; }
    void SetActiveOrder(int order) { m_activeOrder = order; }

    // Samples, in increasing parameter order.
    int SampleCount() const { return m_samples.GetCount(); }
    const KAM_ObjectArray<KAM_CurveDerivatives>& Samples() const { return m_samples; }
    const KAM_Array<double>& SampleParameters() const { return m_parameters; }
    // A sample given in space; ignored for an order below 1, a parameter outside the domain, or a
    // cross direction whose across part in the strip frame is at most a tenth of its length.
    void AddCrossDerivatives(const KAM_CurveDerivatives& record, double t);
    // A sample given as a curve in the adjacent surface's parameter plane; the same guards.
    void AddSurfaceDerivatives(const KAM_CurveDerivatives2d& record, double t);
    // Stores a sample: replaces one within 1e-4 of the domain length of t (keeping its parameter),
    // or the matching end sample of a closed strip, else inserts it in order.
    void SetSample(const KAM_CurveDerivatives& record, double t);
    // Removes the first sample within 1e-4 of the domain length of t; false when none.
    [[nodiscard]] bool RemoveSample(double t);
    // Every sample parameter inside `from` (ends included) mapped linearly onto `to`.
    void RemapSampleParameters(const KAM_Interval& from, const KAM_Interval& to);
    // Merge the samples of a strip that a join has put behind (in front of) this one; the other
    // strip's domain must already be the part of the joined domain it covers. Duplicates at the
    // junction, and at the seam of a closed result, are dropped.
    void AppendSamples(const KAM_Strip& other);
    void PrependSamples(const KAM_Strip& other);
    void JoinSamples(const KAM_Strip& other, bool behind);

    // Cross data. n < 0 means the strip's order. The invalid record only when that is negative too.
    KAM_CurveDerivatives CrossDerivatives(double t, int n, int side) const;
    // The partials, up to order n (at most 4), of the virtual surface leaving the strip at (0, t):
    // first parameter across, second along.
    KAM_SurfaceDerivatives SurfaceDerivatives(double t, int n, int side) const;
    // Builds the four cross functions again from the knots, samples and closure of the strip: an
    // edit, as is releasing them.
    void BuildCrossFunctions();
    void ResetCache();
    // The cached function k (1 .. 4), empty until built.
    KAM_NurbsCurve2d_ptr CrossFunction(int k) const;

    // Geometry
    bool IsValid() const override { return m_order >= 0; }
    // The samples (points and derivatives up to the strip's order); the cross functions live in
    // the frame's plane and stay. The kinds transform their curve after this.
    [[nodiscard]] bool Transform(const KAM_Xform& xform) override;
    bool IsPeriodic() const override { return false; }
    bool IsLinear(double, double) const override { return false; }
    // Maps the sample parameters inside the current domain onto the new one, and the cross
    // functions; the kinds call it before they change their curve's domain.
    [[nodiscard]] bool SetDomain(const KAM_Interval& domain) override;
    // Negates the sample parameters and reverses their order and the cross functions.
    [[nodiscard]] bool Reverse() override;
    // Keeps the samples inside the interval and adds records at its ends from the untrimmed strip;
    // the kinds trim their curve after this.
    [[nodiscard]] bool Trim(const KAM_Interval& domain, double tolerance) override;

    // Strip operations
    // Continuity order at the closure; KAM_KnotVector::kNotPeriodic when open or invalid.
    virtual int ClosedContinuity() const;
    // The interior knots whose continuity is below `order`, without those where the strip's two
    // one-sided evaluations agree to that order (unless knotsOnly). False when invalid.
    [[nodiscard]] virtual bool GetDiscontinuities(KAM_Array<double>& out, int order, bool knotsOnly,
                                                  bool geometric) const;
    // The nearest such knot below (above) t; the domain start (end) when none, unset when invalid.
    virtual double PreviousDiscontinuity(double t, int order, bool knotsOnly, bool geometric) const;
    virtual double NextDiscontinuity(double t, int order, bool knotsOnly, bool geometric) const;
    [[nodiscard]] virtual bool SetClosedContinuity(int order);
    // Base part: after the kind has moved its curve's seam, rotates the samples that fell outside the
    // new domain. True when toNearestKnot, or when a domain end lies within fraction of the domain
    // length of t.
    [[nodiscard]] virtual bool ChangeSeam(double t, bool toNearestKnot, double fraction);
    virtual bool MatchSpeedAtKinks(KAM_Array<double>* oldKinks, KAM_Array<double>* newKinks) = 0;
    // Drops the cross functions, then IsValid; the kinds also clean their curve.
    [[nodiscard]] virtual bool Prepare();
    // Extends the cross functions to an interval holding the domain; false for a closed strip.
    [[nodiscard]] virtual bool Extend(const KAM_Interval& interval);
    // Where the strip may be non-smooth; the empty knot vector when the kind cannot say.
    virtual KAM_KnotVector GetKnotVector() const = 0;
    bool HasNurbsForm() const override { return false; }
    KAM_NurbsCurve3d_ptr GetNurbsCurve() const override;
    virtual void ConvertCurveToNurbs() {}
    // A kind's own preparation before a command uses the strip; the base and every kind so far need none.
    virtual void PrepareForUse() {}
    // The curve interface's questions, answered from the knot vector (strip_curve_rules.cpp):
    // samples on it, 3 more per span without a NURBS form; the break knots are the knot vector.
    void GetSampleParameters(KAM_Array<double>& out, const KAM_Interval* interval, int minimum, int perSpan,
                             int maximum) const override;
    bool BreakKnots(KAM_KnotVector& out) const override;
    // The adjacent surface's own record at the strip point.
    virtual KAM_SurfaceDerivatives SurfaceDerivativesAt(double t, int n, int side) const = 0;
    // The strip frame record: first parameter across, second along.
    virtual KAM_SurfaceDerivatives StripDerivativesAt(double t, int n, int side) const = 0;
    // How the frame's parameter plane turns along the strip at t, up to derivative order n - 1, given
    // the frame record at t and the strip curve c in its plane (both of order n). False, turn
    // untouched, for a frame that moves by translation only (the base behaviour).
    virtual bool FrameTurnAt(double t, int n, int side, const KAM_SurfaceDerivatives& frame,
                             const KAM_CurveDerivatives2d& c, KAM_StripFrameTurn& turn) const;
    // Joins a strip of the same kind at the start or the end; the kinds that cannot be joined
    // answer false.
    [[nodiscard]] virtual bool Append(const KAM_Strip_ptr& other, bool atStart, double tolerance);

protected:
    // A join with a strip of lower order lowers this strip's order and active order to it.
    void LowerOrderForJoin(int otherOrder);
    // For kinds built over another strip: a copy of its strip part, or invalid without one.
    explicit KAM_Strip(const KAM_Strip* other);
    // For kinds whose members decide their order: both orders set, the order held at most 4.
    void SetOrders(int order, int activeOrder);
    void ClearSamples();
    // Maps every sample parameter through the piecewise linear map of the two lists.
    [[nodiscard]] bool MapSampleParameters(const KAM_Array<double>& oldParameters,
                                           const KAM_Array<double>& newParameters);
    // 1e-4 times the domain length (0 for an unset domain).
    double MatchingTolerance() const;

private:
    // The two one-sided evaluations at p agree to order n (positions and derivatives within the
    // zero tolerance; geometric: after matching the parametrisation).
    bool SidesAgree(double p, int n, bool geometric) const;
    double NeighbourDiscontinuity(double t, int order, bool knotsOnly, bool geometric, bool upwards) const;
    void RemoveSampleAt(int i);

    // The cross functions, built when first asked for (the built ones, or null ones when they cannot
    // be made); readers after the flag is set (release) take them without the lock.
    const KAM_NurbsCurve2d_ptr* CrossFunctions() const;
    // The four functions from the strip's data; false when they cannot be made.
    bool MakeCrossFunctions(KAM_NurbsCurve2d_ptr functions[4]) const;
    // The other's functions duplicated, read under its lock unless published.
    void CopyCrossFunctions(const KAM_Strip& other);

    int m_order;
    KAM_ObjectArray<KAM_CurveDerivatives> m_samples;
    KAM_Array<double> m_parameters;
    int m_activeOrder;
    mutable KAM_NurbsCurve2d_ptr m_cross[4];
    mutable std::atomic<bool> m_crossBuilt{false};
    mutable std::mutex m_crossMutex;
};

// Chains of strips.
using KAM_StripChain = KAM_ArrayHolder<KAM_Strip_ptr>;
