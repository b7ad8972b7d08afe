// KAM_Polyline2d: a chain of parameter-plane points without parameters (trim loops, outlines).
#pragma once

#include "core/array_holder.h"
#include "kernel/base/geometry.h"
#include "kernel/base/point2d.h"

class KAM_String;

// A chain of points in a surface's parameter plane, without parameters: trim loops, foot-point
// chains, outlines. Tolerances follow the polyline tolerance rule (NormalizePolylineTolerance), and
// every tested distance must exceed the tolerance. Owners read and write the vertices directly
// through Points().
KAM_DECLARE_BUILDER(KAM_Polyline2d);
class KAM_Polyline2d : public KAM_Geometry2d {
    KAM_DECLARE_KIND(KAM_Polyline2d, "KAM_Geometry2d", "KAM_Geometry", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_Polyline2d, 106, 1)
public:
    // Construction: an empty point array of capacity 10 and grow step 10; a copy then takes the
    // other's points.
    KAM_Polyline2d();
    KAM_Polyline2d(const KAM_Polyline2d& other);
    KAM_Polyline2d& operator=(const KAM_Polyline2d& other);

    // Binary body: int count n, then n points of two doubles. Write gives 4 + 16 n; Read gives the
    // bytes read; else kNotRegistered or a code. A failed read leaves the polyline unchanged.
    static constexpr int kCountFailed = -2;  // Read: also n <= 0
    static constexpr int kCoordinateFailed = -3;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // Validity with the tolerance 2^-23.
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    // The box of the points, skipping unset coordinates; the empty box for no points. Always true.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox2d& box) const override;
    // Every point through the affine part of the matrix; always true.
    [[nodiscard]] bool Transform(const KAM_Matrix3x3& map) override;
    // "Number of Vertices of Polyline = n" and one line per point; the text is emptied first unless
    // append is set.
    virtual void Dump(KAM_String& text, bool append) const;

    // Queries
    // At least 2 points; with 2 or 3 the ends more than the tolerance apart, with more every pair
    // of consecutive points.
    bool IsValid(double tolerance) const;
    // At least 4 points, the ends within the tolerance.
    bool IsClosed(double tolerance) const;
    // Valid (a negative tolerance taken as the zero tolerance), and the turning angles, one by one and
    // summed, within the angle tolerance (radians; negative means 1e-4, clamped to [2^-52, 0.1]).
    bool IsLinear(double tolerance, double angleTolerance) const;
    int PointCount() const { return m_points.GetCount(); }
    const KAM_ObjectArray<KAM_Point2d>& Points() const { return *m_points; }

    // Edits
    KAM_ObjectArray<KAM_Point2d>& Points() { return *m_points; }
    // Appends the other's points from start on (a start outside 0 .. count - 1 counts as 0); their
    // number, or 0 (and no change) when the other is not valid.
    int Append(const KAM_Polyline2d& other, int start);
    // Removes every point not farther than the tolerance from its predecessor as the points stood
    // before the call; the first point always stays. The number removed.
    int RemoveShortSegments(double tolerance);
    // Reverses the point order; false, without change, when the polyline is not valid.
    [[nodiscard]] bool Reverse();

private:
    KAM_ArrayHolder<KAM_Point2d> m_points;
};
KAM_DECLARE_PTR(KAM_Polyline2d);
