// A curve in a surface's parameter plane with the surface, and optionally the matching space curve.
#pragma once

#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_surface.h"

class KAM_PLATFORM_API ON_CurveOnSurface : public ON_Curve {
    ON_OBJECT_DECLARE(ON_CurveOnSurface);

public:
    ON_CurveOnSurface() = default;
    // Takes ownership of all three; the space curve may be null.
    ON_CurveOnSurface(ON_Curve* curve_2d, ON_Curve* curve_3d, ON_Surface* surface);
    ON_CurveOnSurface(const ON_CurveOnSurface& other);  // copies the parts
    ON_CurveOnSurface& operator=(const ON_CurveOnSurface& other);
    ~ON_CurveOnSurface() override;

    // A valid parameter curve of dimension 2, a valid surface, and a space curve absent or valid.
    bool IsValid() const override;
    int Dimension() const override { return 3; }
    // The parameter curve's; a space curve is mapped linearly onto it.
    ON_Interval Domain() const override;
    bool SetDomain(double t0, double t1) override;
    int SpanCount() const override;
    bool GetSpanVector(double* span_vector) const override;
    int Degree() const override;
    // The space curve when present; else the surface at the parameter curve, to the second derivative.
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0, int* hint = nullptr) const override;
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    // The space curve's answer when present; else the surface along the parameter curve searched
    // over its pieces nearest bound first (NURBS forms of the parts, orders up to 12), the generic
    // sampled search only for parts without an exact NURBS form.
    bool GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance = 0.0,
                         const ON_Interval* sub_domain = nullptr) const override;
    // Moves the space curve and the surface; the parameter curve stays.
    bool Transform(const ON_Xform& xform) override;
    bool Reverse() override;
    // The space curve's form over this domain; none without a space curve.
    int HasNurbForm() const override;
    int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance = 0.0,
                    const ON_Interval* sub_domain = nullptr) const override;
    bool Trim(const ON_Interval& interval) override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_Curve* m_c2 = nullptr;
    ON_Curve* m_c3 = nullptr;
    ON_Surface* m_s = nullptr;

private:
    void Destroy();
    double SpaceParameter(double t) const;
};
