// NURBS surfaces: CV (i, j) at i along the first parameter, j along the second; homogeneous when
// rational. Evaluation shares the curve's rules (on_nurbs_math.h).
#pragma once

#include <vector>

#include "platform/opennurbs/on_surface.h"

class ON_NurbsCurve;

class KAM_PLATFORM_API ON_NurbsSurface : public ON_Surface {
    ON_OBJECT_DECLARE(ON_NurbsSurface);

public:
    ON_NurbsSurface() = default;
    ON_NurbsSurface(int dimension, bool is_rational, int order0, int order1, int cv_count0, int cv_count1);
    // False, and an empty surface, for a dimension outside 1..8, an order outside 2..33, fewer CVs
    // than the order, or more than 2^24 CVs.
    bool Create(int dimension, bool is_rational, int order0, int order1, int cv_count0, int cv_count1);
    void Destroy();
    // The ruled surface between two curves (s along the curves, t from a to b); false when either
    // has no NURBS form.
    bool CreateRuledSurface(const ON_Curve& a, const ON_Curve& b);

    // Queries
    bool IsValid() const override;
    int Dimension() const override { return m_dim; }
    bool IsRational() const { return m_is_rat; }
    int Order(int dir) const { return dir ? m_order[1] : m_order[0]; }
    int Degree(int dir) const override { return Order(dir) - 1; }
    int CVCount(int dir) const { return dir ? m_cv_count[1] : m_cv_count[0]; }
    int CVCount() const { return m_cv_count[0] * m_cv_count[1]; }
    int KnotCount(int dir) const { return Order(dir) > 1 ? Order(dir) + CVCount(dir) - 2 : 0; }
    int CVSize() const { return m_is_rat ? m_dim + 1 : m_dim; }
    double Knot(int dir, int i) const;  // the unset value outside the range
    const double* Knots(int dir) const { return m_knot[dir ? 1 : 0].data(); }
    double* CV(int i, int j);  // null outside the range
    const double* CV(int i, int j) const;
    bool GetCV(int i, int j, ON_3dPoint& point) const;
    bool GetCV(int i, int j, ON_4dPoint& point) const;
    double Weight(int i, int j) const;
    bool IsPeriodic(int dir) const override;
    ON_Interval Domain(int dir) const override;
    int SpanCount(int dir) const override;
    bool GetSpanVector(int dir, double* span_vector) const override;
    bool Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant = 0,
                  int* hint = nullptr) const override;
    bool EvPoint(double s, double t, ON_3dPoint& point, int quadrant = 0, int* hint = nullptr) const override;
    bool Ev1Der(double s, double t, ON_3dPoint& point, ON_3dVector& ds, ON_3dVector& dt, int quadrant = 0,
                int* hint = nullptr) const override;
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    ON_Curve* IsoCurve(int dir, double c) const override;
    int GetNurbForm(ON_NurbsSurface& nurbs, double tolerance = 0.0) const override;

    // Edits
    bool SetKnot(int dir, int i, double value);
    bool SetCV(int i, int j, const ON_3dPoint& point);  // a rational surface gets weight 1
    bool SetCV(int i, int j, const ON_4dPoint& point);  // homogeneous; a non-rational one takes x/w
    bool MakeRational();
    bool MakeClampedUniformKnotVector(int dir, double delta = 1.0);
    bool MakePeriodicUniformKnotVector(int dir, double delta = 1.0);
    bool SetDomain(int dir, double t0, double t1) override;
    bool Transform(const ON_Xform& xform) override;
    // Raise the multiplicity of a knot, or the degree, along one direction; the shape is kept.
    bool InsertKnot(int dir, double t, int multiplicity);
    bool IncreaseDegree(int dir, int desired_degree);
    bool Extend(int dir, const ON_Interval& interval) override;  // each line across dir as a curve's Extend

    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    int m_dim = 0;
    bool m_is_rat = false;
    int m_order[2] = {0, 0};
    int m_cv_count[2] = {0, 0};
    std::vector<double> m_knot[2];
    std::vector<double> m_cv;  // CV (i, j) at (i * cv_count1 + j) * CVSize()

private:
    template <int kOrd, int kDer>
    bool EvaluateUpTo(double s, double t, int der_count, int v_stride, double* v, int quadrant, int* hint) const;
    // Row (dir 1: CVs (i, *)) or column (dir 0: CVs (*, j)) as a curve of homogeneous CVs.
    bool Line(int dir, int index, ON_NurbsCurve& curve) const;
    // Applies the same shape-keeping curve edit to every line along dir.
    template <class Edit>
    bool EditLines(int dir, Edit edit);
};
