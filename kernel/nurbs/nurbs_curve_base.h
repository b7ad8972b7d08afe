// KAM_NurbsCurveBase: the dimension-independent NURBS curve engine behind the 1D, 2D and 3D curves.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/array.h"
#include "kernel/base/interval.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/derivative_net_cache.h"
#include "kernel/nurbs/knot_vector.h"

// The dimension-independent NURBS curve engine: degree, control point count, control values of
// stride doubles each (homogeneous (w x1, .., w xd, w) when rational) and the knot vector.
// Evaluation and the read-only queries write nothing of the curve but its derivative cache, which
// the first evaluation after an edit fills under a lock and later ones only read; their work lies
// on the stack or in buffers of the calling thread, so threads may share a curve that nobody edits.
// Edits use the scratch buffers and are the owner's alone.
class KAM_BinaryReader;
class KAM_BinaryWriter;
class KAM_String;
struct KAM_Matrix3x3;
struct KAM_Xform;

// Final: the 1D, 2D and 3D curves hold one, so that their calls into it are direct.
class KAM_NurbsCurveBase final {
public:
    // Parameter tolerance after construction, 2^-23.
    static constexpr double kDefaultTolerance = KAM_PARAMETER_TOLERANCE;

    // Construction
    KAM_NurbsCurveBase(int dimension, int degree, int count, bool rational);
    KAM_NurbsCurveBase(const KAM_NurbsCurveBase& other);
    KAM_NurbsCurveBase& operator=(const KAM_NurbsCurveBase& other);
    virtual ~KAM_NurbsCurveBase();

    // Storage
    void FreeStorage();
    // Needs 1 <= degree <= 32 and degree < count; sizes values and knots. False, with an empty knot
    // vector, otherwise.
    [[nodiscard]] bool AllocateStorage();
    bool ReserveControlValues(int n);

    // Fields
    int Dimension() const { return m_dimension; }
    int Degree() const { return m_degree; }
    int Count() const { return m_count; }
    bool IsRational() const { return m_rational; }
    int Stride() const { return m_stride; }
    int Capacity() const { return m_capacity; }
    double Tolerance() const { return m_tolerance; }
    void SetTolerance(double tolerance) { m_tolerance = tolerance; }
    // Raw control values; whoever writes through them calls InvalidateCache.
    double* Values() { return m_values.get(); }
    const double* Values() const { return m_values.get(); }
    // Write access to the knots counts as an edit: the derivative nets depend on them.
    KAM_KnotVector& Knots() {
        InvalidateCache();
        return m_knots;
    }
    const KAM_KnotVector& Knots() const { return m_knots; }
    void InvalidateCache();
    // Grows with every edit, so that caller-side evaluators know when what they keep is stale.
    uint64_t Generation() const { return m_generation; }
    const KAM_DerivativeNetCache* DerivativeCache() const { return m_cache.get(); }
    bool IsValid() const;

    // Control points and weights
    // False when i is out of range, there are no values or a coordinate is not a finite number.
    [[nodiscard]] bool SetCV(int i, const double* point);
    // The Euclidean point; false when i is out of range, there are no values or the weight is 0.
    [[nodiscard]] bool GetCV(int i, double* point) const;
    double Weight(int i) const;  // unset when i is out of range
    // count weights, 1.0 each when not rational.
    void GetWeights(KAM_Array<double>& weights) const;
    [[nodiscard]] bool SetWeight(int i, double w);
    bool SetRational(bool rational);

    // Domain and knots
    KAM_Interval Domain() const;
    KAM_Interval SpanInterval(int i) const;
    static constexpr int kOutsideDomain = -1;
    int KnotMultiplicityAt(double t) const;  // kOutsideDomain outside the closed domain

    // Transformations: homogeneous for dimension 3, planar affine for dimension 2; false otherwise
    // or for an invalid engine.
    [[nodiscard]] bool Transform(const KAM_Xform& xform);
    bool Transform2d(const KAM_Matrix3x3& matrix);

    // Comparison
    bool IsEqual(const KAM_NurbsCurveBase& other, double tolerance) const;

    // Evaluation: out receives the point and derivatives 1 .. n, n + 1 vectors of Dimension()
    // doubles. side 1 takes the limit from above, any other value from below. False outside the
    // domain by more than the tolerance, for unset or NaN input and for a zero weight.
    [[nodiscard]] virtual bool Evaluate(double t, double* out, int n, int side);
    // The span Evaluate uses for t (the index of its right knot), with t snapped to the domain end
    // or knot within the tolerance; kOutsideDomain where Evaluate fails.
    int LocateSpan(double& t, int side) const;
    // The span Taylor table of a polynomial cubic of dimension 2 or 3 with the row of span (the
    // index of its right knot) filled; null for other curves, very long ones, a span out of range
    // and an engine without usable data. Read-only: threads may share it until the next edit,
    // after which it must not be used.
    const KAM_CubicSpanTable* SpanTable(int span) const;
    // The same with the size of out checked: false when it holds fewer than (n + 1) * Dimension().
    [[nodiscard]] bool EvaluateInto(double t, double* out, int outSize, int n, int side);
    double WeightAt(double t);
    // n + 1 vectors of Stride() doubles of the stored (homogeneous) values.
    [[nodiscard]] bool EvaluateHomogeneous(double t, double* out, int n, int side);
    bool EvaluateRational(double t, double* out, int n, int side);

    // One polynomial segment of degree + 1 points of stride doubles over an interval. work holds
    // 2 (degree + 1) stride doubles, or is null to be allocated for the call.
    [[nodiscard]] static bool EvaluateBezierSegment(const double* points, int stride, int degree,
                                                    const KAM_Interval& interval, double t, int n, double* out,
                                                    double tolerance, double* work);
    // The same for homogeneous points of dimension + 1 doubles; homogeneous holds (n + 1)(dimension + 1).
    [[nodiscard]] static bool EvaluateRationalBezierSegment(const double* points, int dimension, int degree,
                                                            const KAM_Interval& interval, double t, int n, double* out,
                                                            double tolerance, double* homogeneous, double* work);
    // Euclidean point and derivatives from homogeneous ones; false for a zero weight. out may not
    // overlap homogeneous.
    [[nodiscard]] static bool ApplyQuotientRule(int dimension, int n, const double* homogeneous, double* out);

    // Knot edits that keep the curve's point set. ComputeKnotInsertion writes the degree + k - 1
    // points that replace control points span - degree + 1 .. span - 1 when t is inserted k times
    // at knot index span: k = min(r, degree - multiplicity), 0 for r <= 0, or a code; the engine
    // stays as it is.
    static constexpr int kNoUsableData = -1;  // also an unusable t, or no memory
    static constexpr int kNoPoints = -2;
    int ComputeKnotInsertion(double t, int r, int& span, double* points) const;
    // Control points first .. last become newCount points; the surplus inserts knotValue at
    // knotIndex. False, and nothing changes, for indices out of range, fewer points than replaced,
    // or a knot that would break the order or exceed multiplicity degree.
    [[nodiscard]] bool ReplaceControlPoints(int first, int last, int newCount, const double* points, int knotIndex,
                                            double knotValue);
    // Inserts knot knotIndex's value `copies` more times; needs copies < degree and the run not to
    // exceed the degree.
    [[nodiscard]] bool RaiseKnotMultiplicity(int knotIndex, int copies, bool relaxed);
    bool ClampEnd(int side);  // 0 start, 1 end, -1 both; other sides change nothing
    bool IsSingleBezierSpan() const;
    [[nodiscard]] bool Reverse();  // knots mirrored and negated, control points reversed
    bool ReverseControlPoints();
    // De Boor's algorithm with one argument per step in span s: the polar form of the curve.
    [[nodiscard]] static bool EvaluateBlossom(const KAM_NurbsCurveBase& engine, const double* arguments, int span,
                                              double* out);
    // Rational curves clamped at both ends: new end weights by a Moebius change of parameter that
    // keeps the domain and the point set; factor receives its constant (1 when nothing changed).
    [[nodiscard]] bool ChangeEndWeights(double firstWeight, double lastWeight, double& factor);
    // Inserts t `copies` more times (addMode) or up to multiplicity `copies` (target mode); a t
    // within the tolerance (see KAM_KnotVector::NormalizeTolerance) of a span end snaps to that
    // knot and is written back. Asking for more than the degree allows inserts nothing and answers
    // true. Inserting at a domain end clamps it; a periodic curve keeps its wrapped control points
    // and knots.
    [[nodiscard]] bool InsertKnotAt(double& t, int copies, double tolerance, bool addMode);
    // Raises both knots of the non-empty span i to full multiplicity: a complete Bezier segment.
    [[nodiscard]] bool MakeSpanBezier(int span);
    // Degree elevation, one degree at a time, by blossoms; clamped end points stay bit-identical.
    // The knots allow degrees up to 31; a failed step leaves the curve unchanged.
    [[nodiscard]] bool IncreaseDegree(int newDegree);
    bool IncreaseDegreeByOne();
    // Degree reduction: a least-squares fit of the curve on the lowered knot vector, piece by
    // piece between full-multiplicity knots, with the three fairing weights. False, and the
    // curve unchanged, when a fit fails.
    [[nodiscard]] bool Refit(int newDegree, double bendingWeight, double jerkWeight, double globalWeight);
    // Lowers the closure continuity of a periodic curve to `order` without changing its points.
    [[nodiscard]] bool SetPeriodicContinuity(int order);
    // Removes the knot copies (up to order 3) where the curve is smoother than its knots say,
    // and raises the closure continuity where the curve is smooth across its seam.
    [[nodiscard]] bool RemoveRedundantKnots();

    // Extent, joins, seams and discontinuities. Tolerances of Trim and Split: negative gives 2^-23,
    // positive ones are held in [2^-52, 0.01]. A failure after knots were inserted may leave extra
    // knots (same points); after a failed Append or Split the engines are to be discarded.
    // Keeps the part over the interval (either order); ends within the tolerance of a knot snap to it.
    [[nodiscard]] bool Trim(const KAM_Interval& interval, double tolerance);
    // Continues the end spans polynomially to the interval, which must hold the domain; false for a
    // closed curve.
    [[nodiscard]] bool Extend(const KAM_Interval& interval);
    // The parts of source below and above t, with source's rational flag; false when t lies within
    // the tolerance of a domain end. left and right may be source itself.
    [[nodiscard]] static bool Split(const KAM_NurbsCurveBase& source, double t, KAM_NurbsCurveBase& left,
                                    KAM_NurbsCurveBase& right, double tolerance);
    // Joins other after the end (or before the start) of this curve, shifted in parameter so that
    // the domains abut; end points within the tolerance (negative: always) merge into one C0 joint,
    // otherwise the joint is a jump. False for closed curves.
    [[nodiscard]] bool Append(const KAM_NurbsCurveBase& other, bool atStart, double tolerance);
    // Appends members 0 .. n - 1 after the end in turn as Append does, in one pass over the data,
    // and stops at the first one Append would refuse; the engine then holds the join of the members
    // before it. The closure of the growing curve is judged from the start of this curve and the end
    // of the member last appended. joints, when given, receives the parameter of each joint made.
    // Returns the number of members appended.
    int AppendAll(const KAM_NurbsCurveBase* const* members, int n, double tolerance, KAM_Array<double>* joints);
    // Moves the start of a closed curve to t (or the knot nearest it); true without change at a
    // domain end.
    [[nodiscard]] bool ChangeSeam(double t, bool toNearestKnot, double fraction);
    // Makes knot shift + degree - 1 the domain start of a closed curve.
    [[nodiscard]] bool RotateSeam(int shift);
    // The nearest interior knot below (above) t where the curve is not tangent continuous; the
    // domain start (end) when there is none, the unset value for an invalid engine.
    double PreviousDiscontinuity(double t);
    double NextDiscontinuity(double t);
    double NeighbourDiscontinuity(double t, bool upwards);
    // The interior knots of full multiplicity; unless allBreaks, only those where the tangent turns.
    [[nodiscard]] bool GetKinkParameters(KAM_Array<double>& params, bool allBreaks);
    // Rescales the knots above each kink so that the speed above it equals the speed below. The
    // lists, filled only when both are given, receive the domain start, the kinks and the domain
    // end before and after. Control points stay. False for a curve with a smooth seam.
    [[nodiscard]] static bool MatchSpeedAtKinks(KAM_NurbsCurveBase& engine, KAM_Array<double>* oldParams,
                                                KAM_Array<double>* newParams);
    // params, increasing knots inside the domain, get the domain ends added around them; the knots
    // are then mapped piecewise linearly so that each piece between consecutive params spans one
    // unit from the domain start. The lists receive the params before and after.
    [[nodiscard]] static bool SetUnitSegmentLengths(KAM_NurbsCurveBase& engine, KAM_Array<double>& params,
                                                    KAM_Array<double>* oldParams, KAM_Array<double>* newParams);

    // Queries
    bool IsClosed(double tolerance);
    bool IsPeriodic() const;
    int PeriodicContinuity() const;  // KAM_KnotVector::kNotPeriodic unless closed as the knots allow

    // Binary form: the knot vector's body, dimension, rational flag, value count, the values and the
    // tolerance. Write and Read give the bytes, or the code of the failing step; Write checks knots,
    // dimension and values before anything is written. A failed read leaves the engine as it was.
    static constexpr int kKnotsFailed = -2;  // also knots that do not match degree and count
    static constexpr int kDimensionFailed = -3;
    static constexpr int kFlagFailed = -4;
    static constexpr int kValueCountFailed = -5;
    static constexpr int kValuesFailed = -6;
    static constexpr int kToleranceFailed = -7;
    static constexpr int kUnusableSize = -11;   // Read: dimension, degree or count, or no memory
    static constexpr int kCountMismatch = -12;  // Read: value count not stride x count
    virtual int Write(KAM_BinaryWriter& writer) const;
    virtual int Read(KAM_BinaryReader& reader);
    // Appends the multi-line description of fields, derived properties, knots and control points;
    // the text is emptied first unless append.
    void Dump(KAM_String& text, bool append) const;

private:
    // What evaluation needs to stay inside its arrays; the order of the knots is the setters' business.
    bool HasEvaluationData() const {
        return m_dimension > 0 && m_degree >= 1 && m_degree <= KAM_KnotVector::kMaxDegree && m_degree < m_count &&
               m_stride == m_dimension + (m_rational ? 1 : 0) && int64_t(m_capacity) >= int64_t(m_count) * m_stride &&
               m_values && m_knots.Degree() == m_degree && m_knots.Count() == m_count &&
               m_knots.KnotCount() == m_degree + m_count - 1;
    }
    [[nodiscard]] bool GrowScratch(int which, int n) {
        return (m_scratch[which] && m_scratchCapacity[which] >= n) || GrowScratchSlow(which, n);
    }
    [[nodiscard]] bool GrowScratchSlow(int which, int n);
    // Fills the derivative cache to the full degree once after an edit, so that it never changes
    // while another thread evaluates through it; false when it cannot be built.
    // Const: the cache is the curve's unchanged points in another form, filled under the lock.
    [[nodiscard]] bool FillCache() const;
    // Sizes the span Taylor table of a polynomial cubic of stride 2 or 3 within the span bound, no
    // row filled; the stride it holds, 0 for none.
    int BuildSpanTable() const;
    // Fills the table's row of span s under the cache lock unless another thread did.
    void FillSpanRow(int s) const;
    // Evaluate past its table point path: every order, stride and kind of curve.
    [[nodiscard]] bool EvaluateOffTablePoint(double t, double* out, int n, int side);
    // Basis-table evaluation in a known span (knot span-1 <= t <= knot span).
    [[nodiscard]] bool EvaluateHomogeneousInSpan(double t, int span, double* out, int n);
    // The same values from knots and control values given directly, with nothing cached or built:
    // span a valid span of the data, orders up to 3, strides up to 4 (false otherwise).
    [[nodiscard]] static bool EvaluateHomogeneousOnData(const double* knots, const double* values, int degree,
                                                        int stride, int span, double t, int n, double* out);
    bool EvaluateGeneral(double t, int span, double* out, int n);
    bool ControlPointsEqual(int a, int b) const;
    bool KeepRange(int from, int count, int knotFrom);
    // The body of Extend past its checks; may leave the curve half extended on failure.
    [[nodiscard]] bool ExtendEnds(double e0, double e1, const KAM_Interval& domain);
    bool IsDiscontinuityAt(double t);
    [[nodiscard]] bool RaiseToMultiplicity(double t, int target);
    bool SetControlData(int count, const double* values, const double* knots);
    [[nodiscard]] bool SetKnotsKeepingValidity(const double* knots);
    // Removes one copy of the knot value t (multiplicity s, last copy at knot index last) by
    // recomputing the control points it spanned; no test of the curve.
    [[nodiscard]] bool RemoveKnotCopy(int last, int s);
    // Copies the first `copies` control points over the last ones (toEnd) or back.
    void CopyWrappedControlPoints(int copies, bool toEnd);
    // Homogeneous derivatives up to order at t (from sideBelow) and at tAbove (from above) agree
    // within the zero tolerance.
    bool IsSmoothAt(double t, int order, int sideBelow, double tAbove);
    // One pass of RemoveRedundantKnots over the ascending candidates of an order on a curve without
    // wrapped control points: the same tests and removals, made as the pass moves along the curve.
    [[nodiscard]] bool RemoveRedundantCopies(const KAM_Array<double>& candidates, int order);
    // Closure continuity r to r + 1 on a curve smooth enough across its seam.
    [[nodiscard]] bool RaiseSeamContinuity(int r);

    double m_tolerance = kDefaultTolerance;
    int m_degree = 0;
    int m_count = 0;
    bool m_rational = false;
    int m_dimension = 0;
    int m_stride = 0;
    int m_capacity = 0;
    std::unique_ptr<double[]> m_values;
    mutable std::unique_ptr<KAM_DerivativeNetCache> m_cache;
    // Set once m_cache is filled (release), cleared by edits; guarded fills take m_cacheMutex.
    mutable std::atomic<bool> m_cacheFilled{false};
    // Written with m_cacheFilled: a polynomial space cubic whose nets and reciprocals are built,
    // so that its evaluation skips the general checks.
    mutable bool m_fastCubic = false;
    // Written with m_cacheFilled: the stride of the cache's span table, 0 when there is none.
    mutable int m_tableStride = 0;
    mutable std::mutex m_cacheMutex;
    // Each engine counts its edits from a base of its own, so that one built where an earlier one
    // lay never repeats a count kept for the earlier one.
    static uint64_t FreshGenerationBase();
    uint64_t m_generation = FreshGenerationBase();
    KAM_KnotVector m_knots;
    // [0] basis table, [1] homogeneous point and derivatives, [2] new control points of edits,
    // [3] de Casteljau work area.
    int m_scratchCapacity[4] = {0, 0, 0, 0};
    std::unique_ptr<double[]> m_scratch[4];
};

// Inserts runs of equal consecutive values, each run as that many copies (add mode); a snapped
// value is written over its run. Stops at the first failure; true for an empty list.
[[nodiscard]] bool InsertKnotsAt(KAM_NurbsCurveBase& engine, KAM_Array<double>& values, double tolerance);
