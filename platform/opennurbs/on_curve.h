// The curve interface: evaluation with the knot side, spans, shape tests, NURBS form, and the length,
// closest point, split and trim that every curve gets from its evaluation (on_curve.cpp).
#pragma once

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_object.h"
#include "platform/opennurbs/on_x_event.h"

class ON_NurbsCurve;
class ON_Surface;

class KAM_PLATFORM_API ON_Curve : public ON_Geometry {
    ON_VIRTUAL_OBJECT_DECLARE(ON_Curve);

public:
    ON::object_type ObjectType() const override { return ON::curve_object; }
    ON_Curve* DuplicateCurve() const;  // null when the class cannot copy

    // Domain and spans
    virtual ON_Interval Domain() const = 0;
    bool GetDomain(double* t0, double* t1) const;
    // False, and unchanged, unless t0 < t1.
    virtual bool SetDomain(double t0, double t1) = 0;
    virtual bool ChangeDimension(int desired_dimension);  // only 2 and 3 for points of space
    virtual int SpanCount() const = 0;
    // SpanCount() + 1 increasing values.
    virtual bool GetSpanVector(double* span_vector) const = 0;
    virtual int Degree() const = 0;

    // Evaluation: v receives the point and der_count derivatives, each Dimension() values at v_stride.
    // side < 0 evaluates from the left at a span end (the span that ends there), else from the right.
    // Parameters outside the domain extrapolate the end spans.
    virtual bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0,
                          int* hint = nullptr) const = 0;
    // The point helpers: false also when a value is not usable (ON_IsValid), the outputs then
    // unchanged. Virtual so that a kind can give its common cases without the round trip through v.
    virtual bool EvPoint(double t, ON_3dPoint& point, int side = 0, int* hint = nullptr) const;
    virtual bool Ev1Der(double t, ON_3dPoint& point, ON_3dVector& d1, int side = 0, int* hint = nullptr) const;
    bool Ev2Der(double t, ON_3dPoint& point, ON_3dVector& d1, ON_3dVector& d2, int side = 0, int* hint = nullptr) const;
    // Unit tangent; false where the first derivative vanishes and the next ones give no direction.
    bool EvTangent(double t, ON_3dPoint& point, ON_3dVector& tangent, int side = 0, int* hint = nullptr) const;
    bool EvCurvature(double t, ON_3dPoint& point, ON_3dVector& tangent, ON_3dVector& kappa, int side = 0,
                     int* hint = nullptr) const;
    ON_3dPoint PointAt(double t) const;  // the unset point when evaluation fails
    ON_3dPoint PointAtStart() const;
    ON_3dPoint PointAtEnd() const;
    ON_3dVector DerivativeAt(double t) const;
    ON_3dVector TangentAt(double t) const;
    ON_3dVector CurvatureAt(double t) const;

    // Shape
    virtual bool IsClosed()
        const;  // start and end within the zero tolerance, and the curve is not a point or a segment
    virtual bool IsPeriodic() const { return false; }
    virtual bool IsLinear(double tolerance = ON_ZERO_TOLERANCE) const;
    virtual bool IsPlanar(ON_Plane* plane = nullptr, double tolerance = ON_ZERO_TOLERANCE) const;
    virtual bool IsArc(const ON_Plane* plane = nullptr, ON_Arc* arc = nullptr,
                       double tolerance = ON_ZERO_TOLERANCE) const;
    // The vertices (and their parameters) when the curve is a polyline; answers their count, 0 when
    // it is not one.
    virtual int IsPolyline(ON_SimpleArray<ON_3dPoint>* points = nullptr,
                           ON_SimpleArray<double>* parameters = nullptr) const;
    virtual bool Reverse() = 0;  // the domain becomes [-t1, -t0]
    // Whether the curve is continuous of the kind at t, comparing the evaluations from both sides;
    // true at or outside the domain's ends. G1 compares the unit tangents by the cosine, G2 also the
    // curvature vectors within the curvature tolerance.
    bool IsContinuous(ON::continuity c, double t, int* hint = nullptr, double point_tolerance = ON_ZERO_TOLERANCE,
                      double d1_tolerance = ON_ZERO_TOLERANCE, double d2_tolerance = ON_ZERO_TOLERANCE,
                      double cos_angle_tolerance = ON_DEFAULT_ANGLE_TOLERANCE_COSINE,
                      double curvature_tolerance = ON_SQRT_EPSILON) const;
    // The first span end strictly between t0 and t1, going from t0 toward t1 (either order), where the
    // curve is not continuous of the kind (point and derivative tolerances ON_ZERO_TOLERANCE); false
    // when there is none.
    bool GetNextDiscontinuity(ON::continuity c, double t0, double t1, double* t, int* hint = nullptr,
                              int* dtype = nullptr, double cos_angle_tolerance = ON_DEFAULT_ANGLE_TOLERANCE_COSINE,
                              double curvature_tolerance = ON_SQRT_EPSILON) const;

    // NURBS form: 0 none, 1 the same parameterisation, 2 another one.
    virtual int HasNurbForm() const { return 1; }
    // The NURBS form, over the sub-domain when given: 0 on failure, else HasNurbForm's value.
    virtual int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance = 0.0,
                            const ON_Interval* sub_domain = nullptr) const = 0;
    // A new NURBS form, or the one given filled in; null on failure (a given curve is then unchanged
    // only in its pointer: its contents are undefined).
    ON_NurbsCurve* NurbsCurve(ON_NurbsCurve* nurbs = nullptr, double tolerance = 0.0,
                              const ON_Interval* sub_domain = nullptr) const;

    // Measures and queries
    virtual bool GetLength(double* length, double fractional_tolerance = 1.0e-8,
                           const ON_Interval* sub_domain = nullptr) const;
    // The parameter of the closest point; false when none lies within maximum_distance (0: no limit).
    virtual bool GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance = 0.0,
                                 const ON_Interval* sub_domain = nullptr) const;
    // Where this curve meets curveB (dimensions 1 to 3; a missing coordinate is 0), over the given
    // increasing sub-domains or the whole ones (on_curve_intersect.cpp). Events are appended in
    // increasing order of m_a: a point event at each nearest approach within the intersection
    // tolerance (a crossing, or a tangent contact), an overlap event where the curves stay within
    // the overlap tolerance between two such places more than the intersection tolerance apart (so
    // also two crossings that close). A tolerance of 0 or less means
    // ON_X_EVENT::kDefaultIntersectionTolerance, an overlap tolerance of 0 or less the intersection
    // tolerance. Answers the number appended: 0 also when a curve has no NURBS form, a domain does
    // not increase or a weight is not positive.
    int IntersectCurve(const ON_Curve* curveB, ON_SimpleArray<ON_X_EVENT>& x, double intersection_tolerance = 0.0,
                       double overlap_tolerance = 0.0, const ON_Interval* curveA_domain = nullptr,
                       const ON_Interval* curveB_domain = nullptr) const;
    // Where this curve meets the surface, over the given increasing sub-domains or the whole ones
    // (on_intersect_curve_surface.cpp): seeds from the sampled curve against a triangulation of the
    // surface, refined by Newton onto both. Events are appended in increasing order of m_a: a csx_point
    // event where the curve comes within the intersection tolerance of the surface, a csx_overlap event
    // where it stays within the overlap tolerance between two such places. Tolerances of 0 or less as
    // in IntersectCurve. Answers the number appended: 0 also for a curve or surface that does not
    // evaluate or a domain that does not increase.
    int IntersectSurface(const ON_Surface* surfaceB, ON_SimpleArray<ON_X_EVENT>& x, double intersection_tolerance = 0.0,
                         double overlap_tolerance = 0.0, const ON_Interval* curveA_domain = nullptr,
                         const ON_Interval* surfaceB_udomain = nullptr,
                         const ON_Interval* surfaceB_vdomain = nullptr) const;
    // Parameters of the points at the given fractions (0..1) of the arc length.
    bool GetNormalizedArcLengthPoints(int count, const double* s, double* t, double absolute_tolerance = 0.0,
                                      double fractional_tolerance = 1.0e-8,
                                      const ON_Interval* sub_domain = nullptr) const;

    // Edits
    // New curves for the parts before and after t (strictly inside the domain); both pointers must be
    // null on entry, and stay null on failure.
    virtual bool Split(double t, ON_Curve*& left, ON_Curve*& right) const;
    // Keeps the part over the interval, an increasing sub-interval of the domain.
    virtual bool Trim(const ON_Interval& interval) = 0;
    // Grows the domain to hold the interval, continuing the end spans' shape.
    virtual bool Extend(const ON_Interval& interval);

protected:
    // Increasing parameters at which a polyline through the curve's points shows its shape.
    void SampleParameters(const ON_Interval& domain, int per_span, ON_SimpleArray<double>& out) const;
};

// Owns its curves: they are deleted with the array or by Destroy.
class KAM_PLATFORM_API ON_CurveArray : public ON_SimpleArray<ON_Curve*> {
public:
    ON_CurveArray() = default;
    ON_CurveArray(const ON_CurveArray&) = delete;
    ON_CurveArray& operator=(const ON_CurveArray&) = delete;
    ~ON_CurveArray() override;
    void Destroy();
};
