// KAM_NurbsCurve3d: the NURBS space curve, one engine of dimension 3.
#pragma once

#include <memory>

#include "core/array.h"
#include "kernel/base/curve3d.h"
#include "kernel/nurbs/nurbs_curve_base.h"

class KAM_String;

// The NURBS space curve: one engine of dimension 3 behind the space curve interface.
KAM_DECLARE_BUILDER(KAM_NurbsCurve3d);
class KAM_NurbsCurve3d : public KAM_Curve3d {
    KAM_DECLARE_KIND(KAM_NurbsCurve3d, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_NurbsCurve3d, 103, 1)
public:
    // Construction
    // An empty engine (degree and count 0); what the builder creates before Read.
    KAM_NurbsCurve3d();
    // Storage for count control points, unset (weights 1.0); invalid when degree or count don't fit.
    KAM_NurbsCurve3d(int degree, int count, bool rational);
    // The knot vector's degree, count and knots; control points unset.
    KAM_NurbsCurve3d(const KAM_KnotVector& knots, bool rational);
    // As above, rational when weights are given; then as many points and weights as both lists
    // and the count allow, stopping at the first refused one.
    KAM_NurbsCurve3d(const KAM_KnotVector& knots, const KAM_Array<KAM_Point3d>* points,
                     const KAM_Array<double>* weights);
    KAM_NurbsCurve3d(const KAM_NurbsCurve3d& other);
    KAM_NurbsCurve3d& operator=(const KAM_NurbsCurve3d& other);
    ~KAM_NurbsCurve3d() override;

    // Element body: the engine's binary form.
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // Geometry
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    // The engine's spans (nurbs_spans.cpp) and knot samples (sampling.cpp).
    void SpanAtParameter(double t, KAM_Interval& window) const override;
    void GetSampleParameters(KAM_Array<double>& out, const KAM_Interval* interval, int minimum, int perSpan,
                             int maximum) const override;
    // The box of the control points; false for an invalid curve or a zero weight.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    bool Transform(const KAM_Xform& xform) override;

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
    virtual void Dump(KAM_String& text, bool append) const;

    // The engine, for the operations the curve interface does not offer.
    KAM_NurbsCurveBase& Engine() { return *m_engine; }
    const KAM_NurbsCurveBase& Engine() const { return *m_engine; }
    int Degree() const { return m_engine->Degree(); }
    int Count() const { return m_engine->Count(); }
    bool IsRational() const { return m_engine->IsRational(); }

    // Control points, Euclidean. GetCV: false for i out of range, no values or a zero weight (the
    // point untouched). GetCVs sizes the list to the count and stops at the first failure.
    [[nodiscard]] bool GetCV(int i, KAM_Point3d& point) const;
    bool GetCVs(KAM_Array<KAM_Point3d>& points) const;
    [[nodiscard]] bool SetCV(int i, const KAM_Point3d& point);
    // Nothing happens unless the list holds exactly count points; stops at the first refused one.
    void SetCVs(const KAM_Array<KAM_Point3d>& points);

    // Rescales the knots so that each smooth piece between kinks (interior knots of full
    // multiplicity whose one-sided tangents differ by more than the angle) spans one unit from the
    // domain start. The lists, filled only when both are given, receive the domain start, the kinks
    // and the domain end before and after.
    [[nodiscard]] bool ReparametrizeAtKinks(double angleTolerance, KAM_Array<double>* oldParameters,
                                            KAM_Array<double>* newParameters);

private:
    std::unique_ptr<KAM_NurbsCurveBase> m_engine;
};
KAM_DECLARE_PTR(KAM_NurbsCurve3d);

// A new curve holding a deep copy of the given one.
KAM_NurbsCurve3d_ptr CopyNurbsCurve3d(const KAM_NurbsCurve3d& curve);
