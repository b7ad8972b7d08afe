// KAM_Curve1d: the interface of scalar curves t -> f(t) (laws, parameter maps).
#pragma once

#include "kernel/base/geometry.h"
#include "kernel/base/interval.h"
#include "kernel/nurbs/curve_derivatives1d.h"

// The interface of scalar curves t -> f(t): laws and parameter maps. A kind supplies Domain,
// SetDomain, Evaluate, Reverse and Trim; the evaluation conveniences are shared, built on Evaluate.
// Side flag: 1 takes the limit from above, any other value from below. Evaluate writes the value
// and n derivatives as n + 1 doubles.
class KAM_Curve1d : public KAM_Geometry1d {
    KAM_DECLARE_KIND(KAM_Curve1d, "KAM_Geometry1d", "KAM_Geometry", "KAM_Serializable")
public:
    // Queries
    // The end values lie within the tolerance; false when an end cannot be evaluated.
    virtual bool IsClosed(double tolerance) const;
    virtual bool IsPeriodic() const { return false; }
    virtual KAM_Interval Domain() const = 0;
    [[nodiscard]] virtual bool SetDomain(const KAM_Interval& domain) = 0;

    // Evaluation: false, with every output the unset value, when the evaluation fails.
    [[nodiscard]] virtual bool EvPoint(double t, double& value, int side) const;
    virtual bool Ev1Der(double t, double& value, double& d1, int side) const;
    [[nodiscard]] virtual bool Ev2Der(double t, double& value, double& d1, double& d2, int side) const;
    // The unset value on failure.
    virtual double PointAt(double t, int side) const;
    // The smaller domain end from above, the larger from below.
    virtual double PointAtStart() const;
    virtual double PointAtEnd() const;
    // On failure the invalid record's values: 1.0, and 0 for the second derivative.
    virtual double DerivativeAt(double t, int side) const;
    // +1 or -1 by the sign of f'(t); unset where f'(t)^2 is below the zero tolerance; +1 on failure.
    virtual double TangentAt(double t, int side) const;
    virtual double SecondDerivativeAt(double t, int side) const;
    // The record of order min(n, 4); the invalid record for n < 0 or a failed evaluation.
    virtual KAM_CurveDerivatives1d DerivativesAt(double t, int n, int side) const;
    // Writes the value and derivatives 1 to n into values (n + 1 doubles); false on failure.
    [[nodiscard]] virtual bool Evaluate(double t, double* values, int n, int side) const = 0;

    // Edits
    [[nodiscard]] virtual bool Reverse() = 0;
    virtual bool Trim(const KAM_Interval& domain, double tolerance) = 0;
};
KAM_DECLARE_PTR(KAM_Curve1d);
