// A curve that shows part of another curve (not owned), possibly reversed, over a domain of its own.
#pragma once

#include <vector>

#include "platform/opennurbs/on_curve.h"

class KAM_PLATFORM_API ON_CurveProxy : public ON_Curve {
    ON_OBJECT_DECLARE(ON_CurveProxy);

public:
    ON_CurveProxy() = default;
    explicit ON_CurveProxy(const ON_Curve* curve);
    ON_CurveProxy(const ON_Curve* curve, const ON_Interval& sub_domain);

    // The whole curve, or the part over an increasing sub-domain of it; the own domain becomes the
    // shown part's. False, and nothing shown, otherwise.
    bool SetProxyCurve(const ON_Curve* curve);
    bool SetProxyCurve(const ON_Curve* curve, const ON_Interval& sub_domain);
    const ON_Curve* ProxyCurve() const { return m_real_curve; }
    ON_Interval ProxyCurveDomain() const { return m_real_curve_domain; }
    bool ProxyCurveIsReversed() const { return m_bReversed; }
    // The shown curve's parameter at an own parameter.
    double RealCurveParameter(double t) const;

    bool IsValid() const override;
    int Dimension() const override { return m_real_curve ? m_real_curve->Dimension() : 0; }
    ON_Interval Domain() const override { return m_this_domain; }
    bool SetDomain(double t0, double t1) override;
    int SpanCount() const override;
    bool GetSpanVector(double* span_vector) const override;
    int Degree() const override { return m_real_curve ? m_real_curve->Degree() : 0; }
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0, int* hint = nullptr) const override;
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    // The shown curve's own search over the shown part, mapped back.
    bool GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance = 0.0,
                         const ON_Interval* sub_domain = nullptr) const override;
    bool Transform(const ON_Xform& xform) override;  // false: the shown curve is not ours to move
    bool Reverse() override;
    // The shown curve's vertices inside the shown part (its ends added), in this curve's parameters
    // and direction; 0 when the shown curve is not a polyline.
    int IsPolyline(ON_SimpleArray<ON_3dPoint>* points = nullptr,
                   ON_SimpleArray<double>* parameters = nullptr) const override;
    int HasNurbForm() const override { return m_real_curve ? m_real_curve->HasNurbForm() : 0; }
    int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance = 0.0,
                    const ON_Interval* sub_domain = nullptr) const override;
    bool Trim(const ON_Interval& interval) override;
    // A proxy holds no geometry of its own to store.
    bool Write(ON_BinaryArchive&) const override { return false; }

private:
    const ON_Curve* m_real_curve = nullptr;
    ON_Interval m_real_curve_domain;
    ON_Interval m_this_domain;
    bool m_bReversed = false;
    // The shown curve's span ends inside the shown part, to which mapped parameters snap: a knot
    // mapped there and back must land on the knot, or the side would not choose the span.
    std::vector<double> m_real_knots;
    void CacheKnots();
};
