// An arc as a curve: the domain maps linearly onto the arc's angles. Its NURBS form is the exact
// rational quadratic one, with another parameterisation.
#pragma once

#include "platform/opennurbs/on_curve.h"

class KAM_PLATFORM_API ON_ArcCurve : public ON_Curve {
    ON_OBJECT_DECLARE(ON_ArcCurve);

public:
    ON_ArcCurve() = default;
    ON_ArcCurve(const ON_Arc& arc);  // domain: the arc's angles
    ON_ArcCurve(const ON_Arc& arc, double t0, double t1) : m_arc(arc), m_t(t0, t1) {}
    ON_ArcCurve(const ON_Circle& circle);

    bool IsValid() const override;  // a valid arc over an increasing domain
    int Dimension() const override { return m_dim; }
    bool ChangeDimension(int desired_dimension) override;
    ON_Interval Domain() const override { return m_t; }
    bool SetDomain(double t0, double t1) override;
    int SpanCount() const override { return 1; }
    bool GetSpanVector(double* span_vector) const override;
    int Degree() const override { return 2; }
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0, int* hint = nullptr) const override;
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool IsClosed() const override { return IsValid() && m_arc.IsCircle(); }
    bool IsLinear(double) const override { return false; }
    bool IsArc(const ON_Plane* plane = nullptr, ON_Arc* arc = nullptr,
               double tolerance = ON_ZERO_TOLERANCE) const override;
    bool Reverse() override;
    // Exact: the foot of the point's projection on the arc's plane, or the nearer end of the
    // (sub-)domain when the foot's angle lies outside it; from a point on the axis, the start.
    bool GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance = 0.0,
                         const ON_Interval* sub_domain = nullptr) const override;
    int HasNurbForm() const override { return 2; }
    int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance = 0.0,
                    const ON_Interval* sub_domain = nullptr) const override;
    bool Trim(const ON_Interval& interval) override;
    bool Extend(const ON_Interval& interval) override;  // up to a whole circle
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_Arc m_arc;
    ON_Interval m_t{0.0, 2.0 * ON_PI};
    int m_dim = 3;
};
