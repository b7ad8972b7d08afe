// A chain of curves: segment i covers [m_t[i], m_t[i + 1]] of the chain's domain, mapped linearly onto
// the segment curve's own domain.
#pragma once

#include "platform/opennurbs/on_curve.h"

class KAM_PLATFORM_API ON_PolyCurve : public ON_Curve {
    ON_OBJECT_DECLARE(ON_PolyCurve);

public:
    ON_PolyCurve() = default;
    ON_PolyCurve(const ON_PolyCurve& other);  // copies the segments
    ON_PolyCurve& operator=(const ON_PolyCurve& other);
    ~ON_PolyCurve() override = default;

    int Count() const { return m_segment.Count(); }
    ON_Curve* SegmentCurve(int i) const { return i >= 0 && i < Count() ? m_segment[i] : nullptr; }
    ON_Interval SegmentDomain(int i) const;  // empty when i is out of range
    // Takes ownership; the new segment's parameters continue the chain by the length of its own domain.
    // False, and the curve not taken, when it is null, already a segment, or has no increasing domain.
    bool Append(ON_Curve* curve);
    // Deletes the last segment; false when there is none.
    bool Remove();
    bool Remove(int i);  // deletes segment i; later segments keep their parameters shifted back
    void Destroy();

    // Segments valid, of one dimension, parameters increasing, each end meeting the next start within
    // the zero tolerance.
    bool IsValid() const override;
    int Dimension() const override;
    ON_Interval Domain() const override;
    bool SetDomain(double t0, double t1) override;
    int SpanCount() const override;
    bool GetSpanVector(double* span_vector) const override;
    int Degree() const override;  // the highest of the segments
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0, int* hint = nullptr) const override;
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool Reverse() override;
    // The nearest of every segment's own closest point over its part of the (sub-)domain (of equal
    // ones, the first); the sampled search of ON_Curve when a segment's search fails.
    bool GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance = 0.0,
                         const ON_Interval* sub_domain = nullptr) const override;
    // The segments' forms joined at the chain's parameters (a knot of full multiplicity at each joint),
    // raised to the highest degree: 1 when every segment's form keeps its parameters, 2 when one does
    // not, 0 when one has none.
    int HasNurbForm() const override;
    int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance = 0.0,
                    const ON_Interval* sub_domain = nullptr) const override;
    bool Trim(const ON_Interval& interval) override;
    // Grows the first and last segments in their own parameters; false, and unchanged, when one cannot.
    bool Extend(const ON_Interval& interval) override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

private:
    int SegmentIndex(double t, int side) const;
    // The segment's own parameter for chain parameter t.
    double SegmentParameter(int i, double t) const;

    ON_CurveArray m_segment;
    ON_SimpleArray<double> m_t;  // Count() + 1 parameters once there is a segment
};
