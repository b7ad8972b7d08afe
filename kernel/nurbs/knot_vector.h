// KAM_KnotVector: the knot sequence of one direction, without the two phantom end knots.
#pragma once

#include <cstdint>
#include <memory>

#include "core/array.h"
#include "core/object_array.h"
#include "core/serializable.h"
#include "kernel/base/interval.h"
#include "kernel/base/kernel_constants.h"

class KAM_TypedArchive;
class KAM_NurbsCurve3d;

// Knot sequence of one parameter direction: degree d, control point count c and the d + c - 1
// knots k[0] .. k[n-1] without the two phantom end knots of the textbook form. The domain runs from
// k[d-1] to k[c-1]; control point i has its basis function on k[i-1] .. k[i+d].
KAM_DECLARE_BUILDER(KAM_KnotVector);
class KAM_KnotVector : public KAM_Serializable {
    KAM_DECLARE_KIND(KAM_KnotVector, "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_KnotVector, 4, 1)
public:
    // Answer of the span searches and multiplicity queries outside the knot range.
    static constexpr int kOutside = 2147483646;
    static constexpr int kMaxDegree = 32;

    // Construction
    KAM_KnotVector();
    // One clamped span over the domain (count = degree + 1).
    KAM_KnotVector(int degree, const KAM_Interval& domain);
    // Value j written multiplicities[j] times; count = (sum of the multiplicities) - degree + 1.
    // Inconsistent lists leave unset knots, which IsValid reports.
    KAM_KnotVector(int degree, const KAM_Array<double>& values, const KAM_Array<int>& multiplicities);
    // Break points as the domain knots, both ends clamped or, when periodic, the knot spacings
    // wrapped around the domain (the periodic form of continuity degree - 1). Fewer than two break
    // points leave the vector empty.
    KAM_KnotVector(int degree, const KAM_Array<double>& breakPoints, bool periodic);
    // Fitting constructors (fitting_knot_vectors.cpp): knots for interpolating data taken at increasing
    // parameters q over a domain. Fewer than two parameters leave the vector empty.
    struct LinearFit {};
    struct BezierFit {};
    struct QuadraticFit {};
    struct CubicFit {};
    struct EndDerivativeBezierFit {};
    // Degree 1 through q, completed by one domain end when q misses it.
    KAM_KnotVector(LinearFit, const KAM_Interval& domain, const KAM_Array<double>& parameters);
    // One span of degree min(m - 1, 32) for m parameters.
    KAM_KnotVector(BezierFit, const KAM_Interval& domain, int parameterCount);
    // Degree 2, knots between the parameters; closure > 0 asks for a periodic vector and becomes 1.
    // Two parameters give degree 1 and closure -1.
    KAM_KnotVector(QuadraticFit, const KAM_Interval& domain, const KAM_Array<double>& parameters, int& closure);
    // Degree 3 with a double knot at each derivative parameter (values of q where a tangent is
    // prescribed); without any, the quadratic fit. closure > 0 asks for a periodic vector and becomes
    // the seam continuity built, 1 or 2; two parameters give one span and closure -1.
    KAM_KnotVector(CubicFit, const KAM_Interval& domain, const KAM_Array<double>& parameters,
                   const KAM_Array<double>& derivativeParameters, int& closure);
    // One uniform span of degree 1, raised by one for a tangent at each domain end.
    KAM_KnotVector(EndDerivativeBezierFit, const KAM_Interval& domain, const KAM_Array<double>& derivativeParameters);
    // Common knots of several inputs (kernel/nurbs/knot_vectors_for_fitting.cpp). Each builds, on the
    // domain [0, 1], a clamped vector and the merged set behind it: distinct normalised values with
    // their multiplicities, and per input the parameter of its own domain at every merged value. No
    // input gives the empty vector; a failed step an empty or invalid one.
    // Union of the knot sets at the given degree (0: the largest input degree). A value that lies
    // within mergeFraction (at most 0.499) of the shorter neighbouring span of a merged value snaps to
    // it; with lengthTolerance > 0 the knotLengths (cumulative arc length per distinct knot of each
    // input) widen the snapping to that length. maxMergeDistance, when given, receives the largest
    // snap distance.
    KAM_KnotVector(const KAM_ObjectArray<KAM_KnotVector>& vectors,
                   const KAM_ObjectArray<KAM_Array<double>>& knotLengths, int periodicContinuity,
                   KAM_Array<double>& mergedValues, KAM_Array<int>& mergedMultiplicities,
                   KAM_ObjectArray<KAM_Array<double>>& parameterMaps, double* maxMergeDistance, double mergeFraction,
                   double lengthTolerance, int degree);
    // The union for the knot vectors of curves, with their arc lengths when lengthTolerance > 0.
    KAM_KnotVector(const KAM_ObjectArray<KAM_Ptr<KAM_NurbsCurve3d>>& curves, int periodicContinuity,
                   KAM_Array<double>& mergedValues, KAM_Array<int>& mergedMultiplicities,
                   KAM_ObjectArray<KAM_Array<double>>& parameterMaps, double* maxMergeDistance, double mergeFraction,
                   double lengthTolerance);
    // The knots every input shares within mergeFraction of the neighbouring spans, at the smallest
    // input degree.
    KAM_KnotVector(const KAM_ObjectArray<KAM_KnotVector>& vectors, int periodicContinuity,
                   KAM_Array<double>& mergedValues, KAM_Array<int>& mergedMultiplicities,
                   KAM_ObjectArray<KAM_Array<double>>& parameterMaps, double mergeFraction);
    KAM_KnotVector(const KAM_KnotVector& other);
    KAM_KnotVector& operator=(const KAM_KnotVector& other);
    ~KAM_KnotVector() override;

    // Storage. Allocate needs 1 <= degree <= 32 and count > degree; on failure the knots are freed.
    [[nodiscard]] bool Allocate();
    bool Reserve(int n);
    // The reciprocal knot differences of the derivative recurrence live on each evaluation's stack,
    // room for the largest degree, so that threads sharing a vector write nothing of it: whether
    // that room holds n of them (it never grows; false for n < 0 or n > kBasisCacheCapacity).
    static constexpr int kBasisCacheCapacity = kMaxDegree * (kMaxDegree + 1) / 2;
    static bool ReserveBasisCache(int n) { return n >= 0 && n <= kBasisCacheCapacity; }

    int Degree() const { return m_degree; }
    int Count() const { return m_count; }
    // Plain setters; Allocate sizes the storage afterwards.
    void SetDegree(int degree) { m_degree = degree; }
    void SetCount(int count) { m_count = count; }

    // Knots: the unset value, a null pointer or false outside [0, KnotCount).
    // 0 unless degree and count are usable and the storage holds the knots.
    int KnotCount() const { return Usable() ? m_degree + m_count - 1 : 0; }
    double Knot(int i) const;
    double* KnotPtr(int i);
    const double* KnotPtr(int i) const;
    // False, and nothing changes, when t is not finite or would break the order with a set neighbour.
    [[nodiscard]] bool SetKnot(int i, double t);
    // Exactly KnotCount values, finite and non-decreasing, no end run above d, no interior run
    // above d + 1; false and the knots unchanged otherwise.
    [[nodiscard]] bool SetKnots(const double* values, int count);
    bool SetKnots(const KAM_Array<double>& values) { return SetKnots(values.GetData(), values.GetCount()); }
    // The lists below are emptied first; false unless degree, count and storage are usable.
    bool GetKnots(KAM_Array<double>& out) const;
    bool GetBreakpoints(KAM_Array<double>& out) const;  // domain start, then each end of a non-empty span
    bool GetDistinctKnots(KAM_Array<double>& values, KAM_Array<int>& multiplicities) const;
    // Interior knot values k[d] .. k[c-2] whose run length m there gives degree - m < order.
    [[nodiscard]] bool GetKnotsBelowContinuity(KAM_Array<double>& out, int order) const;
    bool GetGrevilleAbscissae(KAM_Array<double>& out) const;

    // Domain and spans
    KAM_Interval Domain() const;  // unset unless usable
    [[nodiscard]] bool SetDomain(double t0, double t1);
    bool SetDomainInterval(const KAM_Interval& domain);
    [[nodiscard]] bool SetUniformKnots(const KAM_Interval& domain);
    int SpanCount() const;           // non-empty domain spans
    int SpanNumber(double t) const;  // kOutside outside the domain
    KAM_Interval SpanInterval(int i) const;

    // Multiplicities and searches
    int KnotMultiplicity(int i) const;      // kOutside for i outside the knots
    int MultiplicityAt(double t) const;     // kOutside unless valid; 0 when t is no knot
    int FindSpanFromBelow(double t) const;  // largest i with k[i] < t; kOutside unless k[0] < t <= k[n-1]
    int FindSpanFromAbove(double t) const;  // smallest j with k[j] > t; kOutside unless k[0] <= t < k[n-1]
    // FindSpanFromAbove when upwards, else FindSpanFromBelow.
    int FindSpanFrom(double t, bool upwards) const;
    int NearestKnotIndex(double t) const;  // kOutside unless t lies strictly inside the domain

    // Validity and shape
    bool IsValid(bool allowEmptyEndSpans) const;
    bool IsClamped(int side) const;  // side 0 start, 1 end, -1 both
    bool IsPeriodic() const;
    // The seam continuity the knots allow; kNotPeriodic when they allow no closure. The curves,
    // surfaces and strips answer their own closure with the same value.
    static constexpr int kNotPeriodic = -1;
    int PeriodicContinuity() const;
    // The same for the knots of a vector known to be valid, without the validity test.
    static int PeriodicContinuityOfValid(const double* knots, int degree, int count);
    // Whether the n knots of the given degree pass the tests of IsValid(false) and SetKnots, when the
    // first `from` of them are those of a vector that passed them (at least degree + 1).
    static bool ExtensionIsValid(const double* knots, int n, int degree, int from);
    bool IsSymmetric(double tolerance) const;
    bool IsBezierSpan(int i) const;
    bool IsPiecewiseBezier() const;
    double GrevilleAbscissa(int i) const;  // unset unless usable and 0 <= i < count
    double KnotForGrevilleAbscissa(double t) const;
    // Sample parameters of a fit on these knots (fitting_knot_vectors.cpp): one per control point, e more on a
    // single clamped span with more than two points; with a seam continuity c >= 0 that the knots
    // allow, only those of one period. Answers how many leading parameters fell outside the domain.
    int GetSpanParameters(KAM_Array<double>& out, int seamContinuity, int extraCount) const;
    // Sample parameters for evaluation (kernel/nurbs/sampling.cpp): the Greville abscissae, clamped
    // ends exactly at the domain ends, clipped to the interval (none: the domain) and closed at its
    // ends, then subdivided with the limits (minimum count, values per span, maximum count). Nothing
    // changes unless the vector is valid.
    void GetSampleParameters(KAM_Array<double>& out, const KAM_Interval* interval, int minimum, int perSpan,
                             int maximum) const;

    // Basis functions. The table has (d+1) x (d+1) doubles; row d-j holds the degree j functions in
    // columns d-j .. d, column col belonging to control point span - d + col.
    [[nodiscard]] bool EvaluateBasis(double t, int& span, double* table, int side) const;
    // The span EvaluateBasis takes for t: d .. c-1 inside the closed domain, kOffDomain outside it,
    // kNoSpan for NaN, an unusable vector or knots out of order.
    static constexpr int kOffDomain = 0;
    static constexpr int kNoSpan = -1;
    int BasisSpan(double t, int side) const;
    // The same in a span found by the caller (knot span-1 <= t <= knot span, d <= span <= c-1);
    // writes only the triangle of non-zero entries, not the zeros below it.
    [[nodiscard]] bool EvaluateBasisInSpan(double t, int span, double* table) const;
    // Turns such a table into derivatives: row i (1 <= i <= order) gets the i-th derivatives of the
    // degree d functions in columns 0 .. d.
    [[nodiscard]] bool EvaluateBasisDerivatives(int order, int span, double* table) const;

    // Comparison and edits
    bool IsEqual(const KAM_KnotVector& other, double tolerance) const;
    bool Compare(const KAM_KnotVector& other) const;  // exact
    [[nodiscard]] bool Reverse();

    // Editing. Each rebuilds the knot list and keeps the vector as it was whenever it answers
    // false (or -1, or 0 for MergeCloseKnots). Operations on strictly valid vectors only unless said
    // otherwise; insertion and removal keep the seam: the periodic continuity measured before is
    // restored, and a vector with no seam (-1) comes out clamped at both ends.
    //
    // Caller tolerances: negative gives 2^-23, positive is held in [2^-52, 0.01], 0 stays 0.
    static double NormalizeTolerance(double tolerance);
    // The periodic form of the given continuity (held in [0, degree - 1]); 0 clamps both ends. Needs
    // only degree < count, storage and set domain ends.
    [[nodiscard]] bool MakePeriodic(int continuity);
    // m copies (0 .. degree + 1) of a t strictly inside the domain that is no knot yet.
    [[nodiscard]] bool InsertKnot(double t, int multiplicity);
    // Every copy of a knot value strictly inside the domain.
    [[nodiscard]] bool RemoveKnot(double t);
    // Sets the multiplicity (0 .. degree + 1) of a stored knot value, up or down, as long as more
    // control points than the degree remain.
    [[nodiscard]] bool InsertKnotToMultiplicity(double t, int multiplicity);
    // Inserts one knot so that a new control point gets a Greville abscissa at or near t, moving it
    // away from existing knots by the gap (negative 1e-4, positive held in [1e-6, 0.1]) and the
    // fraction (held in [0.001, 0.25]) of the span. Answers the nearest knot index of the new knot
    // (-kOutside when it has none), or kNotInserted.
    static constexpr int kNotInserted = -1;
    int InsertKnotForParameter(double t, double gap, double fraction);
    // Inserts one simple knot at t, strictly inside the domain: a t closer than the gap to a knot of
    // its span moves to the fraction (held in [0.001, 0.25]) of the span from that knot, a span
    // shorter than twice the gap takes none, and t on a knot takes none. Answers the index of the
    // new knot, or kNotInserted.
    int InsertKnotAwayFromKnots(double t, double gap, double fraction);
    // Each distinct value gains newDegree - degree copies; the domain keeps its ends. degree < newDegree < 32.
    [[nodiscard]] bool IncreaseDegree(int newDegree);
    // Clamped result with interior multiplicities lowered by the degree change (at least 1), values
    // outside the domain dropped, then the old seam continuity where the new degree allows it.
    [[nodiscard]] bool DecreaseDegree(int newDegree);
    // Restricts the knots to an increasing interval within the domain (by the tolerance), the new
    // ends clamped and snapped to existing knots within the tolerance.
    [[nodiscard]] bool Trim(const KAM_Interval& interval, double tolerance);
    // Drops the first r knots and r control points (no reallocation); unless the caller already
    // moved the values, the later knots move down. Needs at least 2 degree knots to remain.
    [[nodiscard]] bool RemoveLeadingKnots(int r, bool valuesAlreadyShifted);
    // On a vector clamped at both ends, merges distinct values closer than the tolerance; the domain
    // ends survive, else the value of lower multiplicity goes. Answers the number of values removed.
    int MergeCloseKnots(double tolerance);
    // Interior multiplicities capped at degree - 1 (at least C1 everywhere); needs degree >= 2.
    [[nodiscard]] bool CapInteriorMultiplicity();
    // This vector being the finer one: the interior knots that `other` lacks, in order. False, with
    // out empty, when the two differ in degree, domain or seam, or other has a knot this one lacks.
    [[nodiscard]] bool GetMissingKnots(const KAM_KnotVector& other, KAM_Array<double>& out, double tolerance) const;
    // The pieces between interior knots of multiplicity exactly degree, each clamped; a vector with
    // one span or an unclamped end gives one copy of itself.
    [[nodiscard]] bool SplitAtBreakpoints(KAM_ObjectArray<KAM_KnotVector>& out) const;

    // Persistence: 8 + 8n bytes, kNotRegistered, or the code of the failing step. The vector read
    // changes only when the whole body was read. The knots read are not checked.
    static constexpr int kNotStrictlyValid = -2;  // Write: IsValid(false) fails
    static constexpr int kUnusableSize = -2;      // Read: unusable degree and count, or no memory
    static constexpr int kDegreeFailed = -3;
    static constexpr int kCountFailed = -4;
    static constexpr int kKnotsFailed = -5;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;
    // Degree, knot count n and the n knots; false unless strictly valid.
    [[nodiscard]] virtual bool WriteArchive(KAM_TypedArchive& archive) const;
    // The answer is whether the vector is strictly valid afterwards.
    [[nodiscard]] virtual bool ReadArchive(KAM_TypedArchive& archive);

    // The usable knot range without checks, for hot loops of the owners.
    const double* Knots() const { return m_knots.get(); }

private:
    bool Usable() const {
        return m_degree >= 1 && m_count > m_degree && m_knots && int64_t(m_degree) + m_count - 1 <= m_knotCapacity;
    }
    int RunLength(int i) const;
    void FreeStorage();
    void WrapPeriodicEnds();
    // Degree and list of the result of an edit: the count follows from the list's length. False,
    // and the vector unchanged, when the degree or count is unusable, memory fails or the list is
    // refused by SetKnots.
    [[nodiscard]] bool Rebuild(int degree, const double* knots, int length);
    bool RebuildKeepingSeam(const double* knots, int length, int continuity);

    int m_degree = 0;
    int m_count = 0;
    int m_knotCapacity = 0;
    std::unique_ptr<double[]> m_knots;
};
KAM_DECLARE_PTR(KAM_KnotVector);
