// KAM_PolylineCurve2d: a parameter-plane curve linear between vertices, each with its parameter.
#pragma once

#include "core/array.h"
#include "kernel/base/polyline2d.h"
#include "kernel/nurbs/curve2d.h"

class KAM_String;

// A piecewise-linear curve of a parameter plane: every vertex carries a parameter, the curve runs
// linearly between neighbouring vertices. A parameter within the snap tolerance of a vertex's parameter evaluates as
// that parameter, and the editing operations keep consecutive parameters more than twice the snap
// tolerance apart (the spacing rule).
KAM_DECLARE_BUILDER(KAM_PolylineCurve2d);
class KAM_PolylineCurve2d : public KAM_Curve2d {
    KAM_DECLARE_KIND(KAM_PolylineCurve2d, "KAM_Curve2d", "KAM_Geometry2d", "KAM_Geometry", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_PolylineCurve2d, 104, 2)
public:
    static constexpr double kDefaultSnapTolerance = 1e-5;
    // FindSegment's answer for a parameter outside [p(0), p(n-1)).
    static constexpr int kNoSegment = 2147483646;

    // Construction: no vertices, or the points with parameters 0, 1, ..., n - 1, or the points with
    // the given parameters (replaced by 0, 1, ..., n - 1 when their count differs or a step is not
    // more than twice the snap tolerance: the spacing rule). The snap tolerance is 1e-5, or the given
    // one when it is neither negative, NaN nor infinite; a copy takes the other's.
    KAM_PolylineCurve2d();
    explicit KAM_PolylineCurve2d(const KAM_ObjectArray<KAM_Point2d>& points);
    KAM_PolylineCurve2d(const KAM_ObjectArray<KAM_Point2d>& points, const KAM_Array<double>& parameters);
    KAM_PolylineCurve2d(const KAM_ObjectArray<KAM_Point2d>& points, const KAM_Array<double>& parameters,
                        double snapTolerance);
    // A snap tolerance under which the parameters keep the spacing rule: 1e-5 when they allow it,
    // else a quarter of their smallest step; 1e-5 when they do not strictly increase.
    static double SnapToleranceFor(const KAM_Array<double>& parameters);
    KAM_PolylineCurve2d(const KAM_PolylineCurve2d& other);
    KAM_PolylineCurve2d& operator=(const KAM_PolylineCurve2d& other);

    // Binary body: the polyline body, the snap tolerance, then one parameter per vertex. The bytes,
    // kNotRegistered, the polyline's code (Write) or one of these codes.
    static constexpr int kSnapToleranceFailed = -2;
    static constexpr int kPolylineFailed = -2;   // Read: the polyline body
    static constexpr int kParameterFailed = -4;  // Write: also a vertex without a set parameter
    static constexpr int kBadParameters = -12;   // Read: they break the spacing rule
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // The polyline is valid (tolerance 2^-23, distances above it), one parameter per vertex,
    // strictly increasing.
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox2d& box) const override;
    // Vertices move, parameters stay.
    [[nodiscard]] bool Transform(const KAM_Matrix3x3& map) override;

    bool IsClosed(double tolerance) const override;
    bool IsPeriodic() const override { return false; }
    bool IsLinear(double distanceTolerance, double angleTolerance) const override;
    // [p(0), p(n-1)]; unset with fewer than two parameters.
    KAM_Interval Domain() const override;
    // Linear remap of the parameters; refused when a gap would end below twice the snap tolerance.
    [[nodiscard]] bool SetDomain(const KAM_Interval& domain) override;
    // At a vertex the point is the vertex; the side flag picks the segment of the derivative (the
    // first vertex always takes the segment above, the last the one below). Derivatives of order 2 on
    // are zero.
    [[nodiscard]] bool Evaluate(double t, double* values, int n, int side) const override;
    // p(i) becomes -p(n-1-i) and the vertex order is reversed.
    [[nodiscard]] bool Reverse() override;
    // Keeps the part over [a, b] (a < b, both inside the domain); an end within the tolerance of a
    // vertex parameter snaps to that vertex, which keeps its point and takes the end as parameter.
    // The spacing rule holds for the new ends: an inner vertex not more than twice the snap tolerance
    // from one is dropped, and an interval not longer than that is refused.
    [[nodiscard]] bool Trim(const KAM_Interval& domain, double tolerance) override;
    // The degree-1 NURBS curve through the vertices with the parameters as knots; empty when the
    // curve is not valid.
    KAM_NurbsCurve2d_ptr ToNurbsCurve() const override;
    virtual void Dump(KAM_String& text, bool append) const;

    // Index of the first parameter above t; kNoSegment when t < p(0) or t >= p(n-1).
    int FindSegment(double t) const;
    // Copies the parameters; false, with out emptied, with fewer than two.
    [[nodiscard]] bool GetParameters(KAM_Array<double>& out) const;
    // Replaces the parameters when their count is the vertex count and each step is more than twice
    // the snap tolerance; otherwise false and nothing changes.
    [[nodiscard]] bool SetParameters(const KAM_Array<double>& parameters);

    int PointCount() const { return m_polyline.PointCount(); }
    const KAM_Polyline2d& Polyline() const { return m_polyline; }
    const KAM_Array<double>& Parameters() const { return m_parameters; }
    double SnapTolerance() const { return m_snapTolerance; }
    // False, and nothing changes, for a negative, NaN or infinite tolerance, or one under which the
    // parameters break the spacing rule.
    [[nodiscard]] bool SetSnapTolerance(double tolerance);

    // Edits keeping the spacing rule
    // Appends the vertex with the parameter 0, p(0) + 1 or the last step repeated. True.
    [[nodiscard]] bool AppendPoint(const KAM_Point2d& point);
    // False, without change, when t is not more than twice the snap tolerance above the last parameter.
    [[nodiscard]] bool Append(double t, const KAM_Point2d& point);
    // Inserts at slot b (0 for a negative index, at most the vertex count); false when t is not more
    // than twice the snap tolerance from the neighbouring parameters.
    [[nodiscard]] bool Insert(int index, double t, const KAM_Point2d& point);
    // Removes vertex i and its parameter; false for an index out of range.
    bool Remove(int index);
    // Empties vertices and parameters.
    void Empty();

    // Building and clean-up (polyline_curve2d_editing.cpp), as for space polyline curves; joining
    // takes the other's vertices from `start` on (an index outside its vertices counts as 0).
    [[nodiscard]] bool SetPoints(const KAM_ObjectArray<KAM_Point2d>& points);
    int Append(const KAM_PolylineCurve2d& other, int start);
    int RemoveShortSegments(double tolerance);
    int Simplify(double tolerance);

private:
    [[nodiscard]] bool ParametersIncrease() const;

    KAM_Polyline2d m_polyline;
    KAM_Array<double> m_parameters;
    double m_snapTolerance = kDefaultSnapTolerance;
};
KAM_DECLARE_PTR(KAM_PolylineCurve2d);
