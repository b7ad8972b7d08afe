// KAM_NurbsCurve2d: the NURBS curve of a parameter plane, one engine of dimension 2.
#pragma once

#include <memory>

#include "core/array.h"
#include "kernel/nurbs/curve2d.h"
#include "kernel/nurbs/nurbs_curve_base.h"

class KAM_String;

// The NURBS curve of a surface's parameter plane: one engine of dimension 2 behind the plane-curve
// interface.
KAM_DECLARE_BUILDER(KAM_NurbsCurve2d);
class KAM_NurbsCurve2d : public KAM_Curve2d {
    KAM_DECLARE_KIND(KAM_NurbsCurve2d, "KAM_Curve2d", "KAM_Geometry2d", "KAM_Geometry", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_NurbsCurve2d, 102, 1)
public:
    // Construction
    // An empty engine (degree and count 0); what the builder creates before Read.
    KAM_NurbsCurve2d();
    // Storage for count control points, unset (weights 1.0); invalid when degree or count don't fit.
    KAM_NurbsCurve2d(int degree, int count, bool rational);
    // The knot vector's degree, count and knots, non-rational; control points unset.
    explicit KAM_NurbsCurve2d(const KAM_KnotVector& knots);
    // As above, rational when weights are given; then as many points and weights as both lists
    // and the count allow, stopping at the first refused one.
    KAM_NurbsCurve2d(const KAM_KnotVector& knots, const KAM_Array<KAM_Point2d>* points,
                     const KAM_Array<double>* weights);
    KAM_NurbsCurve2d(const KAM_NurbsCurve2d& other);
    KAM_NurbsCurve2d& operator=(const KAM_NurbsCurve2d& other);
    ~KAM_NurbsCurve2d() override;

    // Element body: the engine's binary form.
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // Geometry
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    // The box of the control points; false for an invalid curve or a zero weight.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox2d& box) const override;
    bool Transform(const KAM_Matrix3x3& map) override;

    // Curve
    bool IsClosed(double tolerance) const override;
    bool IsPeriodic() const override;
    // True when the control polygon is straight within the tolerances.
    bool IsLinear(double distanceTolerance, double angleTolerance) const override;
    KAM_Interval Domain() const override;
    [[nodiscard]] bool SetDomain(const KAM_Interval& domain) override;
    bool Evaluate(double t, double* values, int n, int side) const override;
    [[nodiscard]] bool Reverse() override;
    bool Trim(const KAM_Interval& domain, double tolerance) override;
    // A deep copy.
    KAM_NurbsCurve2d_ptr ToNurbsCurve() const override;
    virtual void Dump(KAM_String& text, bool append) const;

    // The engine, for the operations the curve interface does not offer.
    KAM_NurbsCurveBase& Engine() { return *m_engine; }
    const KAM_NurbsCurveBase& Engine() const { return *m_engine; }
    int Degree() const { return m_engine->Degree(); }
    int Count() const { return m_engine->Count(); }
    bool IsRational() const { return m_engine->IsRational(); }

    // Control points, Euclidean. GetCV: false for i out of range, no values or a zero weight (the
    // point untouched). GetCVs sizes the list to the count and stops at the first failure.
    [[nodiscard]] bool GetCV(int i, KAM_Point2d& point) const;
    bool GetCVs(KAM_Array<KAM_Point2d>& points) const;
    [[nodiscard]] bool SetCV(int i, const KAM_Point2d& point);
    // Newton refinement of a crossing with other from (t, s), both clamped into their domains: true
    // when the gap fell below pointTolerance or the steps below parameterTolerance at a regular
    // crossing; (tOut, sOut) are the last parameters in any case (kernel/strips/curve2d_intersection.cpp).
    [[nodiscard]] bool RefineIntersection(const KAM_NurbsCurve2d& other, double t, double s, double& tOut, double& sOut,
                                          double pointTolerance, double parameterTolerance) const;
    // 1.0 when not rational or without values; unset for i out of range.
    double Weight(int i) const { return m_engine->Weight(i); }
    KAM_Interval SpanInterval(int i) const { return m_engine->SpanInterval(i); }

    // Makes this curve the degree-1 segment from p0 to p1 over the domain. Refused, with the curve
    // unchanged, when |p1 - p0|^2 is below the tolerance (negative: the zero tolerance, at most
    // 0.1), or the domain has an unset or no extent.
    [[nodiscard]] bool MakeLineSegment(const KAM_Point2d& p0, const KAM_Point2d& p1, const KAM_Interval& domain,
                                       double tolerance);

private:
    std::unique_ptr<KAM_NurbsCurveBase> m_engine;
};
KAM_DECLARE_PTR(KAM_NurbsCurve2d);
