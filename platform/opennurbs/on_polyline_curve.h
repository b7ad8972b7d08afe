// A polyline as a curve: vertex i sits at parameter m_t[i].
#pragma once

#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_polyline.h"

class KAM_PLATFORM_API ON_PolylineCurve : public ON_Curve {
    ON_OBJECT_DECLARE(ON_PolylineCurve);

public:
    ON_PolylineCurve() = default;
    // Vertex i gets parameter i.
    ON_PolylineCurve(const ON_3dPointArray& points);
    ON_PolylineCurve& operator=(const ON_3dPointArray& points);

    int PointCount() const { return m_pline.Count(); }
    // At least two points, as many parameters, increasing, and no two consecutive points equal.
    bool IsValid() const override;
    int Dimension() const override { return m_dim; }
    bool ChangeDimension(int desired_dimension) override;
    ON_Interval Domain() const override;
    bool SetDomain(double t0, double t1) override;
    int SpanCount() const override { return m_pline.Count() > 1 ? m_pline.Count() - 1 : 0; }
    bool GetSpanVector(double* span_vector) const override;
    int Degree() const override { return 1; }
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0, int* hint = nullptr) const override;
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    bool Transform(const ON_Xform& xform) override;
    int IsPolyline(ON_SimpleArray<ON_3dPoint>* points = nullptr,
                   ON_SimpleArray<double>* parameters = nullptr) const override;
    bool Reverse() override;
    // Exact: the nearest of every segment's own nearest point (of equal ones, the first).
    bool GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance = 0.0,
                         const ON_Interval* sub_domain = nullptr) const override;
    // Appends the other's points, its first one left out when it equals this curve's last point; the
    // new parameters go on from this curve's last one with the other's steps (a step of 1 to a first
    // point that is not shared). False, and nothing appended, when the other has no points.
    bool Append(const ON_PolylineCurve& other);
    // Removes every point within the tolerance of the previous kept one; the last point stays and the
    // kept one before it goes instead. True when any point was removed.
    bool RemoveShortSegments(double tolerance);
    int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance = 0.0,
                    const ON_Interval* sub_domain = nullptr) const override;
    bool Trim(const ON_Interval& interval) override;
    bool Extend(const ON_Interval& interval) override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_Polyline m_pline;
    ON_SimpleArray<double> m_t;
    int m_dim = 3;

private:
    int Segment(double t, int side) const;
};
