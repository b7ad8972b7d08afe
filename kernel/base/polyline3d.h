// KAM_Polyline3d: a chain of space points without parameters, and NormalizePolylineTolerance.
#pragma once

#include "core/array_holder.h"
#include "kernel/base/geometry.h"
#include "kernel/base/point3d.h"

class KAM_String;

// The polyline tolerance rule for distance tolerances: a negative value becomes 2^-23, a positive
// value below 2^-52 becomes 2^-52, a value above 0.001 becomes 0.001, zero stays zero.
double NormalizePolylineTolerance(double tolerance);

// An open or closed chain of points in space, without parameters. No invariant is enforced on the
// points: they may repeat, and a closed polyline repeats its first point at the end. Owners read
// and write the vertices directly through Points().
KAM_DECLARE_BUILDER(KAM_Polyline3d);
class KAM_Polyline3d : public KAM_Geometry3d {
    KAM_DECLARE_KIND(KAM_Polyline3d, "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_Polyline3d, 107, 1)
public:
    // Construction: an empty point array of capacity 10 and grow step 10; a copy then takes the
    // other's points.
    KAM_Polyline3d();
    KAM_Polyline3d(const KAM_Polyline3d& other);
    KAM_Polyline3d& operator=(const KAM_Polyline3d& other);

    // Binary body: int count n, then n points of three doubles. Write gives 4 + 24 n; Read gives the
    // bytes read; else kNotRegistered or a code. A failed read leaves the polyline unchanged.
    static constexpr int kCountFailed = -2;  // Read: also n <= 0
    static constexpr int kCoordinateFailed = -3;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // Validity with the tolerance 2^-23.
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    // The box of the points, skipping unset coordinates; the empty box for no points. Always true.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    // Every point through the transformation; always true.
    [[nodiscard]] bool Transform(const KAM_Xform& xform) override;
    // "Number of Vertices of Polyline = n" and one line per point; the text is emptied first unless
    // append is set.
    virtual void Dump(KAM_String& text, bool append) const;

    // Queries (tolerances by the polyline tolerance rule)
    // At least 2 points; with 2 or 3 the ends at least the tolerance apart, with more every pair of
    // consecutive points.
    bool IsValid(double tolerance) const;
    // At least 4 points, the ends within the tolerance.
    bool IsClosed(double tolerance) const;
    // Valid (a negative tolerance taken as the zero tolerance), and the turning angles, one by one and
    // summed, within the angle tolerance (radians; negative means 1e-4, clamped to [2^-52, 0.1]).
    bool IsLinear(double tolerance, double angleTolerance) const;
    int PointCount() const { return m_points.GetCount(); }
    const KAM_ObjectArray<KAM_Point3d>& Points() const { return *m_points; }

    // Edits
    KAM_ObjectArray<KAM_Point3d>& Points() { return *m_points; }
    bool AppendPoint(const KAM_Point3d& p);  // always true
    // Appends the other's points but its first, which is taken to coincide with this one's last;
    // their number, or 0 (and no change) when the other is not valid.
    int Append(const KAM_Polyline3d& other);
    // Removes every point not farther than the tolerance from its predecessor as the points stood
    // before the call, so that a run of close points collapses onto its first one; the first point
    // always stays. The number removed.
    int RemoveShortSegments(double tolerance);
    // Thins a chain whose pieces share their end points: every inner point closer than x to the last
    // point kept goes; then, when the last point is closer than x to the point kept before it, that
    // point goes (the end stays where it is). The number removed.
    int RemoveClosePoints(double x);
    // Reverses the point order; false, without change, when the polyline is not valid.
    [[nodiscard]] bool Reverse();

private:
    KAM_ArrayHolder<KAM_Point3d> m_points;
};
KAM_DECLARE_PTR(KAM_Polyline3d);
