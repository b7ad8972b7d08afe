// NURBS curves: CVs stored homogeneous when rational (weight last), knots without the end knots.
// Evaluation is de Boor's, with the knot side honoured; edits are in on_nurbs_curve_edit.cpp.
#pragma once

#include <vector>

#include "platform/opennurbs/on_curve.h"

class KAM_PLATFORM_API ON_NurbsCurve : public ON_Curve {
    ON_OBJECT_DECLARE(ON_NurbsCurve);

public:
    ON_NurbsCurve() = default;
    // Knots are zero and CVs are the origin (weight 1) until set.
    ON_NurbsCurve(int dimension, bool is_rational, int order, int cv_count);
    // False, and an empty curve, for a dimension outside 1..8, an order outside 2..33 or fewer CVs
    // than the order.
    bool Create(int dimension, bool is_rational, int order, int cv_count);
    void Destroy();

    // Queries
    bool IsValid() const override;
    int Dimension() const override { return m_dim; }
    int Order() const { return m_order; }
    int Degree() const override { return m_order - 1; }
    int CVCount() const { return m_cv_count; }
    int KnotCount() const { return m_order > 1 ? m_order + m_cv_count - 2 : 0; }
    int CVSize() const { return m_is_rat ? m_dim + 1 : m_dim; }
    bool IsRational() const { return m_is_rat; }
    double Knot(int i) const;  // the unset value outside 0..KnotCount()-1
    int KnotMultiplicity(int i) const;
    const double* Knots() const { return m_knot.data(); }
    double* CV(int i);  // null outside the range
    const double* CV(int i) const;
    bool GetCV(int i, ON_3dPoint& point) const;  // Euclidean
    bool GetCV(int i, ON_4dPoint& point) const;  // homogeneous (weight 1 when not rational)
    double Weight(int i) const;                  // 1 for a non-rational curve
    bool IsPeriodic() const override;
    bool IsClamped(int end = 2) const;  // end 0 start, 1 end, 2 both
    ON_Interval Domain() const override;
    int SpanCount() const override;
    bool GetSpanVector(double* span_vector) const override;
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0, int* hint = nullptr) const override;
    bool EvPoint(double t, ON_3dPoint& point, int side = 0, int* hint = nullptr) const override;
    bool Ev1Der(double t, ON_3dPoint& point, ON_3dVector& d1, int side = 0, int* hint = nullptr) const override;
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    int IsPolyline(ON_SimpleArray<ON_3dPoint>* points = nullptr,
                   ON_SimpleArray<double>* parameters = nullptr) const override;
    int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance = 0.0,
                    const ON_Interval* sub_domain = nullptr) const override;
    // By Bezier spans, nearest first, skipping those whose control points' box lies beyond the best
    // distance so far (on_nurbs_curve_closest_point.cpp); the generic search beyond order 8 or
    // dimension 3.
    bool GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance = 0.0,
                         const ON_Interval* sub_domain = nullptr) const override;

    // Edits of values
    bool SetKnot(int i, double value);
    bool SetCV(int i, const ON_3dPoint& point);  // a rational curve gets weight 1
    bool SetCV(int i, const ON_4dPoint& point);  // homogeneous; a non-rational curve takes x/w
    bool SetWeight(int i, double weight);        // keeps the Euclidean point; false unless weight > 0
    bool MakeRational();
    bool MakeNonRational();  // only when every weight is the same
    bool ChangeDimension(int desired_dimension) override;
    // Knots 0 .. (CVCount - Order + 1) * delta with Order - 1 repeats at each end.
    bool MakeClampedUniformKnotVector(double delta = 1.0);
    // Evenly spaced knots, (i - Order + 2) * delta; the caller wraps the first Degree CVs.
    bool MakePeriodicUniformKnotVector(double delta = 1.0);
    bool SetDomain(double t0, double t1) override;
    bool Transform(const ON_Xform& xform) override;
    bool Reverse() override;

    // Edits of shape (on_nurbs_curve_edit.cpp); each keeps the curve's points.
    // Raises the multiplicity of t (inside the domain, ends included) to the given one, 1..Degree.
    bool InsertKnot(double t, int multiplicity);
    // Raises the degree; every distinct knot gains one repeat, so the continuity stays.
    bool IncreaseDegree(int desired_degree);
    bool Trim(const ON_Interval& interval) override;
    bool Extend(const ON_Interval& interval) override;
    // Makes the ends' knots repeat Degree times (the start when end is 0, the end when 1, both when 2).
    bool ClampEnd(int end);
    // Joins c at this curve's end: both raised to the higher degree and clamped, c reparametrized to
    // begin where this ends (its length kept) and its first CV moved onto this curve's last, which
    // leaves a full-multiplicity knot at the joint. False, and this curve unchanged, for a curve of
    // another dimension or an invalid one.
    bool Append(const ON_NurbsCurve& c);

    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    int m_dim = 0;
    bool m_is_rat = false;
    int m_order = 0;
    int m_cv_count = 0;
    int m_cv_stride = 0;
    std::vector<double> m_knot;
    std::vector<double> m_cv;
};
