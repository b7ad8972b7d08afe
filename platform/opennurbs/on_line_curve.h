// A line segment as a curve over a domain.
#pragma once

#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_line.h"

class KAM_PLATFORM_API ON_LineCurve : public ON_Curve {
    ON_OBJECT_DECLARE(ON_LineCurve);

public:
    ON_LineCurve() = default;
    ON_LineCurve(const ON_3dPoint& from, const ON_3dPoint& to) : m_line(from, to), m_t(0.0, from.DistanceTo(to)) {}
    ON_LineCurve(const ON_Line& line) : m_line(line), m_t(0.0, line.Length()) {}
    ON_LineCurve(const ON_Line& line, double t0, double t1) : m_line(line), m_t(t0, t1) {}

    bool IsValid() const override;  // a valid line over an increasing domain
    int Dimension() const override { return m_dim; }
    bool ChangeDimension(int desired_dimension) override;
    ON_Interval Domain() const override { return m_t; }
    bool SetDomain(double t0, double t1) override;
    int SpanCount() const override { return 1; }
    bool GetSpanVector(double* span_vector) const override;
    int Degree() const override { return 1; }
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0, int* hint = nullptr) const override;
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool IsLinear(double tolerance = ON_ZERO_TOLERANCE) const override;
    int IsPolyline(ON_SimpleArray<ON_3dPoint>* points = nullptr,
                   ON_SimpleArray<double>* parameters = nullptr) const override;
    bool Reverse() override;
    int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance = 0.0,
                    const ON_Interval* sub_domain = nullptr) const override;
    bool GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance = 0.0,
                         const ON_Interval* sub_domain = nullptr) const override;
    bool Trim(const ON_Interval& interval) override;
    bool Extend(const ON_Interval& interval) override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_Line m_line;
    ON_Interval m_t{0.0, 1.0};
    int m_dim = 3;
};
