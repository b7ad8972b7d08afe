// KAM_NurbsCurve1d: the scalar NURBS function, one engine of dimension 1.
#pragma once

#include <memory>

#include "core/array.h"
#include "kernel/nurbs/curve1d.h"
#include "kernel/nurbs/nurbs_curve_base.h"

class KAM_String;

// The scalar NURBS function: one engine of dimension 1 behind the scalar curve interface.
KAM_DECLARE_BUILDER(KAM_NurbsCurve1d);
class KAM_NurbsCurve1d : public KAM_Curve1d {
    KAM_DECLARE_KIND(KAM_NurbsCurve1d, "KAM_Curve1d", "KAM_Geometry1d", "KAM_Geometry", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_NurbsCurve1d, 101, 1)
public:
    // Construction
    // An empty engine (degree and count 0); what the builder creates before Read.
    KAM_NurbsCurve1d();
    // The knot vector's degree, count and knots; values unset (weights 1.0).
    KAM_NurbsCurve1d(const KAM_KnotVector& knots, bool rational);
    // Non-rational, with as many values as the list and the count allow, stopping at the first
    // refused one.
    KAM_NurbsCurve1d(const KAM_KnotVector& knots, const KAM_Array<double>& values);
    KAM_NurbsCurve1d(const KAM_NurbsCurve1d& other);
    KAM_NurbsCurve1d& operator=(const KAM_NurbsCurve1d& other);
    ~KAM_NurbsCurve1d() override;

    // Element body: the engine's binary form.
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // Geometry
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;

    // Curve
    bool IsClosed(double tolerance) const override;
    bool IsPeriodic() const override;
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

    // Control values divided by their weights; sizes the list to the count and stops at the first
    // failure (a zero weight).
    [[nodiscard]] bool GetValues(KAM_Array<double>& values) const;
    bool SetValue(int i, double value) { return m_engine->SetCV(i, &value); }

private:
    std::unique_ptr<KAM_NurbsCurveBase> m_engine;
};
KAM_DECLARE_PTR(KAM_NurbsCurve1d);
