// KAM_NurbsSurface: the tensor-product NURBS surface (code in nurbs_surface*.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/array.h"
#include "core/array_holder.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/matrix.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"

class KAM_String;
class KAM_TypedArchive;

class KAM_NurbsCurveBase;

// The tensor-product NURBS surface: a knot vector and a degree per direction, and a row-major net of
// count u x count v control points, point (i, j) at (i count v + j) stride. Rational points are stored
// homogeneous (w x, w y, w z, w). Const calls only read the surface (high degrees and orders work in
// the thread's scratch, the data kept for evaluation is filled once per edit under a lock), so
// several threads may evaluate one.
KAM_DECLARE_BUILDER(KAM_NurbsSurface);
class KAM_NurbsSurface : public KAM_Surface {
    KAM_DECLARE_KIND(KAM_NurbsSurface, "KAM_Surface", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_NurbsSurface, 201, 1)
public:
    static constexpr double kDefaultTolerance = KAM_PARAMETER_TOLERANCE;
    static constexpr double kMinTolerance = KAM_DEFAULT_TOLERANCE_RULE.smallest;
    static constexpr double kMaxTolerance = KAM_DEFAULT_TOLERANCE_RULE.largest;

    // Construction. The sized forms allocate storage; when that fails the surface stays invalid.
    KAM_NurbsSurface();
    KAM_NurbsSurface(int degreeU, int degreeV, int countU, int countV, bool rational);
    KAM_NurbsSurface(const KAM_KnotVector& u, const KAM_KnotVector& v, bool rational);
    // Rational exactly when weights are given. Point (i, j) and then weight (i, j) from the tables,
    // row after row over the indices both the table and the net have, each list stopping at its first
    // refused entry (weights must be positive).
    KAM_NurbsSurface(const KAM_KnotVector& u, const KAM_KnotVector& v, const KAM_Matrix<KAM_Point3d>* points,
                     const KAM_Matrix<double>* weights);
    KAM_NurbsSurface(const KAM_NurbsSurface& other);
    KAM_NurbsSurface& operator=(const KAM_NurbsSurface& other);
    ~KAM_NurbsSurface() override;
    KAM_Geometry_ptr Duplicate() const override;

    // Storage
    // False, nothing changed, unless 1 <= degree <= 32 and degree < count in both directions.
    [[nodiscard]] bool SetDegreesAndCounts(int degreeU, int degreeV, int countU, int countV);
    // Sizes the net and both knot vectors, keeping what they hold; on failure both knot vectors are
    // emptied.
    [[nodiscard]] bool AllocateStorage();
    // Grows the net to n doubles; new weight cells read 1.0, the others unset.
    [[nodiscard]] bool ReserveCVs(int n);
    // Grows evaluation buffer k (0, 1 or 2) to n doubles.
    [[nodiscard]] bool ReserveCache(int k, int n);
    void FreeStorage();

    // Fields
    int Degree(int direction) const { return m_degree[Dir(direction)]; }
    int Count(int direction) const { return m_count[Dir(direction)]; }
    bool IsRational() const { return m_rational; }
    int Stride() const { return m_stride; }
    int Capacity() const { return m_capacity; }
    double Tolerance(int direction) const { return m_tolerance[Dir(direction)]; }
    // Negative: the default; positive: clamped to [2^-52, 0.001]; 0 stays 0.
    void SetTolerance(int direction, double t);
    const KAM_KnotVector& Knots(int direction) const { return m_knots[Dir(direction)]; }
    // Whoever edits the knots keeps their degree and count as they are. Taking the knots for editing
    // counts as an edit; a vector taken before an evaluation is to be taken again to edit after it.
    KAM_KnotVector& Knots(int direction) {
        Edited();
        return m_knots[Dir(direction)];
    }
    // Grows with every edit, so that caller-side evaluators know when what they keep is stale.
    uint64_t Generation() const { return m_generation.load(std::memory_order_relaxed); }
    const double* Net() const { return m_net.get(); }

    // Control net. Indices are checked; false without change for a bad index, no net, a needed
    // Euclidean point that does not exist (weight 0) or a coordinate that is not finite.
    [[nodiscard]] bool GetCV(int i, int j, KAM_Point3d& p) const;
    bool SetCV(int i, int j, const KAM_Point3d& p);
    double Weight(int i, int j) const;  // 1 when not rational; unset for a bad index or no net
    // Keeps the Euclidean point; needs a rational surface, w > 0 and an existing weight other than 0.
    [[nodiscard]] bool SetWeight(int i, int j, double w);
    // Converts the net in place; false when the reservation fails or a weight is 0.
    [[nodiscard]] bool SetRational(bool rational);
    // The Euclidean net as a count u x count v table, row after row, stopping at the first failure.
    [[nodiscard]] bool GetCVs(KAM_Matrix<KAM_Point3d>& points) const;
    // Needs a table of exactly count u x count v; stops at the first refused point.
    [[nodiscard]] bool SetCVs(const KAM_Matrix<KAM_Point3d>& points);
    // The Euclidean points running along `direction` with the other index at k: (i, k) for
    // direction 0, (k, j) for direction 1.
    [[nodiscard]] bool GetCVRow(int direction, int k, KAM_ArrayHolder<KAM_Point3d>& out) const;
    // The weights as a count u x count v table, 1.0 each when not rational.
    [[nodiscard]] bool GetWeights(KAM_Matrix<double>& weights) const;

    // Geometry
    bool IsValid() const override;
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;  // the box of the control net
    bool Transform(const KAM_Xform& xform) override;
    // Same rational flag, exactly equal knots and every stored value within the tolerance.
    bool IsEqual(const KAM_NurbsSurface& other, double tolerance) const;
    bool IsSameSurface(const KAM_Surface& other, double tolerance) const override {
        const KAM_NurbsSurface* b = KAM_SameKindAs(*this, other);
        return b && IsEqual(*b, tolerance);
    }
    // Each direction's creases; unset outside the domain (nurbs_spans.cpp).
    void SpanAtParameter(double u, double v, KAM_Interval box[2]) const override;
    // On each direction's knots (sampling.cpp).
    void GetSampleParameters(int direction, KAM_Array<double>& out, const KAM_Interval* interval, int minimum,
                             int perSpan, int maximum) const override;

    // Binary body: knots u, knots v, the rational flag, the value count, the values and both
    // tolerances. Write and Read give the bytes, kNotRegistered or the code of the failing step;
    // Write checks knots and net before anything is written. A failed read leaves the surface as it
    // was.
    static constexpr int kUKnotsFailed = -2;
    static constexpr int kVKnotsFailed = -3;
    static constexpr int kFlagFailed = -4;
    static constexpr int kValueCountFailed = -5;
    static constexpr int kValuesFailed = -6;  // Write: also no net
    static constexpr int kTolerancesFailed = -7;
    static constexpr int kUnusableSize = -11;   // Read: degrees or counts, or no memory
    static constexpr int kCountMismatch = -12;  // Read: a count that disagrees with knots and flag
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;
    // Host archive form: both knot vectors, the flag, the value count and the values (no
    // tolerances). Write is false for an invalid surface; Read changes the surface only when the whole
    // form was read and answers IsValid().
    [[nodiscard]] bool WriteArchive(KAM_TypedArchive& archive) const override;
    bool ReadArchive(KAM_TypedArchive& archive) override;

    // Surface interface
    KAM_Interval Domain(int direction) const override;
    [[nodiscard]] bool SetDomain(int direction, const KAM_Interval& domain) override;
    // Partials of total order up to n in the surface layout. Parameters within a direction's
    // tolerance of a domain end or an interior knot are evaluated there; farther outside the domain,
    // for an unset or NaN parameter, unusable data or a zero weight the answer is false.
    [[nodiscard]] bool Evaluate(double u, double v, double* values, int n, int sideU, int sideV) const override;
    bool Reverse(int direction) override;
    [[nodiscard]] bool Trim(int direction, const KAM_Interval& domain, double tolerance) override;
    bool Transpose() override;

    // Direction queries (false, -1 or unset for an invalid surface). IsClosed: periodic, or every
    // row along the direction starts and ends within the tolerance. IsPeriodic: periodic knots and
    // every row repeating its first degree points at its end.
    bool IsClosed(int direction, double tolerance) const override;
    bool IsPeriodic(int direction) const override;
    // The continuity r >= 0 of a periodic seam whose rows repeat their first r + 1 points, else
    // KAM_KnotVector::kNotPeriodic.
    int PeriodicContinuity(int direction) const;
    // KAM_KnotVector::IsClamped of the direction; direction -1 asks both.
    bool IsClamped(int direction, int side) const;
    // The nearest knot strictly below (above) t across which the surface is not tangent-continuous
    // in the direction, else the domain end on that side.
    double PreviousDiscontinuity(int direction, double t) const;
    double NextDiscontinuity(int direction, double t) const;
    double NeighbourDiscontinuity(int direction, double t, bool upwards) const;
    // Stretches the knots above each kink of the direction so that the speed across it matches on
    // both sides; the point set is kept. The lists (filled only when both are given) receive the
    // domain start, the kinks and the domain end before and after.
    [[nodiscard]] bool MatchSpeedAtKinks(int direction, KAM_Array<double>* oldParameters,
                                         KAM_Array<double>* newParameters);

    // Curves. The output's previous curve is replaced on success and kept on failure.
    // The exact iso curve with the parameter of `direction` fixed (snapped to a knot within the
    // tolerance, then inside the closed domain), over the knots of the other direction.
    bool IsoCurveAsNurbs(int direction, double parameter, KAM_NurbsCurve3d_ptr& out) const;
    bool IsoCurve(int direction, double parameter, KAM_Curve3d_ptr& out) const override;
    // The control row k steps in from the edge of a side, as a curve along that edge.
    [[nodiscard]] bool EdgeRowCurve(int side, int k, KAM_NurbsCurve3d_ptr& out) const;
    // The edge row where the knots across the side are clamped there, else the iso curve at the
    // domain end. Side -1 fails; other values outside 0 .. 3 act as side 2.
    [[nodiscard]] bool BoundaryCurveAsNurbs(int side, KAM_NurbsCurve3d_ptr& out) const;
    bool BoundaryCurve(int side, KAM_Curve3d_ptr& out) const override;

    // Appends the description of fields, derived properties, knots and control points; the text is
    // emptied first unless append.
    virtual void Dump(KAM_String& text, bool append) const;

    // Editing by parameter direction (nurbs_surface_editing.cpp)
    // Every edit keeps the surface as a point set and answers false, the surface unchanged, for a
    // direction other than 0 or 1, an invalid surface, unset or NaN parameters and parameters
    // outside the domain. Reverse, Trim and Transpose above belong to this family.
    //
    // The direction curve of `direction` is the net seen as one non-rational curve along it: its
    // control point i is the whole row of net points with index i along `direction`, the stored
    // (homogeneous) values one point after the other, so the engine's polynomial edits give exactly
    // the homogeneous net of a rational surface.
    [[nodiscard]] bool ToDirectionCurve(int direction, KAM_NurbsCurveBase& curve) const;
    // The inverse: the degree, count and knots of `direction` and the net from such a curve; the
    // other direction keeps its knots. False, nothing changed, unless the curve is a valid
    // non-rational engine whose dimension is a whole row of this net.
    [[nodiscard]] bool FromDirectionCurve(int direction, const KAM_NurbsCurveBase& curve);

    // Degree elevation; newDegree not above the current degree answers true without change.
    [[nodiscard]] bool IncreaseDegreeByOne(int direction);
    bool IncreaseDegree(int direction, int newDegree);
    // Degree reduction by a faired least-squares refit; a higher degree answers false.
    [[nodiscard]] bool Refit(int direction, int newDegree, double bendingWeight, double jerkWeight,
                             double globalWeight);
    // One knot at t, snapped to an existing knot within the tolerance; t receives the value used.
    [[nodiscard]] bool InsertKnotAt(int direction, double& t, double tolerance);
    // Equal consecutive values insert that knot as often as they repeat.
    [[nodiscard]] bool InsertKnotsAt(int direction, const KAM_Array<double>& values, double tolerance);
    // side 0 the start, 1 the end, -1 both; direction -1 clamps u, then v.
    [[nodiscard]] bool ClampEnds(int direction, int side);
    // Lowers the seam continuity of a periodic direction to `order`.
    [[nodiscard]] bool SetPeriodicContinuity(int direction, int order);
    // Closed directions only: knot shift + degree - 1 becomes the domain start, rows rotating along.
    [[nodiscard]] bool RotateSeam(int direction, int shift);
    // Closed directions only: moves the seam to the knot nearest t, inserting t first unless
    // toNearestKnot or t lies within `fraction` of its span's length from a knot.
    [[nodiscard]] bool ChangeSeam(int direction, double t, bool toNearestKnot, double fraction);
    // Continues the end spans polynomially to a range that contains the domain; not for closed
    // directions.
    [[nodiscard]] bool Extend(int direction, const KAM_Interval& range);
    // The parts below and above t, strictly inside the domain; this surface is unchanged. The
    // outputs keep their own tolerances.
    [[nodiscard]] bool Split(int direction, double t, KAM_NurbsSurface& first, KAM_NurbsSurface& second,
                             double tolerance) const;
    // Rational surfaces clamped along the boundary `side` (0 v start, 1 u end, 2 v end, 3 u start):
    // the boundary's corner weights become firstWeight and lastWeight by a linear fractional change
    // of the parameter along it; the points stay. factor, when given, receives the change's
    // constant (1 when nothing changed or on failure).
    [[nodiscard]] bool ChangeEndWeights(int side, double firstWeight, double lastWeight, double* factor);

private:
    friend class KAM_SurfaceSpanEvaluator;  // shares the snapping and the data check
    static int Dir(int direction) { return direction == 0 ? 0 : 1; }
    // Atomic: readers of a shared surface may take the knots through the non-const accessor, which
    // counts as an edit, while others compare the counter.
    void Edited() {
        m_generation.fetch_add(1, std::memory_order_relaxed);
        m_spanDataFilled.store(false, std::memory_order_relaxed);
    }
    // Stored values of row k along direction d: its first point and the step between points.
    const double* RowStart(int d, int k) const { return d == 0 ? CV(0, k) : CV(k, 0); }
    int64_t RowStep(int d) const { return d == 0 ? int64_t(m_count[1]) * m_stride : m_stride; }
    bool RowsRepeat(int d, int points) const;
    // One-sided continuity test across knot value `knot` of direction d at the other direction's
    // samples.
    bool IsTangentContinuousAt(int d, double knot, const KAM_Array<double>& samples) const;
    bool CrossSamples(int d, KAM_Array<double>& samples) const;
    bool HasEvaluationData() const;
    // Fills what FillSpanData keeps unless it is current; true once it is (its flag set).
    [[nodiscard]] bool SpanDataReady() const {
        return m_spanDataFilled.load(std::memory_order_acquire) || FillSpanData();
    }
    [[nodiscard]] bool FillSpanData() const;
    // The knot vectors as the kept data saw them: a vector taken for editing and changed without
    // a new edit since must not be read with what was kept.
    bool KnotsAsKept() const {
        for (int d = 0; d < 2; ++d)
            if (m_knots[d].Knots() != m_keptKnots[d] || m_knots[d].Degree() != m_keptKnotSize[d][0] ||
                m_knots[d].Count() != m_keptKnotSize[d][1])
                return false;
        return true;
    }
    // Snaps p to a domain end or an interior knot within the tolerance and finds the span, whose
    // right knot is span, evaluated there from the given side; false outside the window.
    [[nodiscard]] bool Snap(int direction, double& p, int side, int& span) const;
    // stride values per partial into out, (n + 1)(n + 2) / 2 partials, in the spans found by Snap.
    [[nodiscard]] bool EvaluatePolynomial(double u, double v, double* out, int n, int spanU, int spanV) const;
    bool EvaluateRational(double u, double v, double* out, int n, int spanU, int spanV) const;
    double* CV(int i, int j) { return m_net.get() + (int64_t(i) * m_count[1] + j) * m_stride; }
    const double* CV(int i, int j) const { return m_net.get() + (int64_t(i) * m_count[1] + j) * m_stride; }
    bool IndexOk(int i, int j) const {
        return m_net && i >= 0 && j >= 0 && i < m_count[0] && j < m_count[1] &&
               (int64_t(i) * m_count[1] + j + 1) * m_stride <= m_capacity;
    }

    std::atomic<uint64_t> m_generation{0};
    double m_tolerance[2] = {kDefaultTolerance, kDefaultTolerance};
    int m_degree[2] = {0, 0};
    int m_count[2] = {0, 0};
    bool m_rational = false;
    int m_stride = 0;
    int m_capacity = 0;
    std::unique_ptr<double[]> m_net;
    KAM_KnotVector m_knots[2];
    // Buffers reserved by ReserveCache: [0] basis table of u, [1] of v, [2] homogeneous partials.
    // Evaluation does not use them, so that threads sharing the surface write nothing of it.
    int m_cacheCapacity[3] = {0, 0, 0};
    std::unique_ptr<double[]> m_cache[3];
    [[nodiscard]] bool GrowCache(int k, int n);
    // Kept from the data after each edit, once, for evaluation: whether HasEvaluationData holds, the
    // knot counts it saw, and for polynomial space bicubics the basis reciprocals of every span of
    // each direction (6 a span, kam_bspline::BasisReciprocals), so that a point divides nothing.
    // Set (release) once filled, cleared by every edit. A refill writes only values that differ, so
    // threads evaluating with what is kept are not disturbed by another taking the knots to read.
    mutable std::atomic<bool> m_spanDataFilled{false};
    mutable std::mutex m_spanDataMutex;
    mutable bool m_evaluable = false;
    mutable bool m_fastBicubic = false;
    mutable const double* m_keptKnots[2] = {nullptr, nullptr};
    mutable int m_keptKnotSize[2][2] = {{0, 0}, {0, 0}};  // degree and count of each knot vector
    mutable int m_reciprocalCapacity[2] = {0, 0};
    mutable std::unique_ptr<double[]> m_reciprocals[2];
    // For the bicubic point, with the reciprocals: per direction the open window (lo, hi) of the
    // parameters that Snap's end tests find inside the domain and off both ends (NaN, an empty
    // window, where the knots or tolerance leave none), u's ends then v's; and the interior knots of
    // both directions in pairs, u's then v's, +inf past each direction's last (rows + 1 pairs), then
    // as many pairs of their search bounds (rows, 0 where the search halves), so that one counted
    // search finds both spans.
    mutable double m_plainWindow[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
    mutable int m_knotPairRows = 0;
    mutable int m_knotPairCapacity = 0;
    mutable std::unique_ptr<double[]> m_knotPairs;
    [[nodiscard]] bool FillBicubicSearch() const;
    [[nodiscard]] bool EvaluateBicubic(double u, double v, double* out, int n, int sideU, int sideV) const;
    // Evaluate past its bicubic point path: every order, degree and kind of surface.
    [[nodiscard]] bool EvaluateOffBicubicPoint(double u, double v, double* values, int n, int sideU, int sideV) const;
    // The same for parameters Snap has moved, in the spans it found.
    void EvaluateBicubicInSpans(double u, double v, double* out, int n, int spanU, int spanV) const;
    // Their shared body, inline for EvaluateBicubic.
    void BicubicInSpans(double u, double v, double* out, int n, int64_t spanU, int64_t spanV) const;
};
KAM_DECLARE_PTR(KAM_NurbsSurface);
