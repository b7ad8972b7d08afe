// The sum surface S(s, t) = m_curve[0](s) + m_curve[1](t) + m_basepoint; it owns its two curves.
#pragma once

#include "platform/opennurbs/on_surface.h"

class KAM_PLATFORM_API ON_SumSurface : public ON_Surface {
    ON_OBJECT_DECLARE(ON_SumSurface);

public:
    ON_SumSurface() = default;
    ON_SumSurface(const ON_SumSurface& other);
    ON_SumSurface& operator=(const ON_SumSurface& other);
    ~ON_SumSurface() override;
    // Copies of both curves, with the base point minus b's start: a swept along b.
    bool Create(const ON_Curve& a, const ON_Curve& b);
    void Destroy();

    bool IsValid() const override;
    int Dimension() const override { return 3; }
    ON_Interval Domain(int dir) const override;
    bool SetDomain(int dir, double t0, double t1) override;
    int SpanCount(int dir) const override;
    bool GetSpanVector(int dir, double* span_vector) const override;
    int Degree(int dir) const override;
    bool Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant = 0,
                  int* hint = nullptr) const override;
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    bool Transform(const ON_Xform& xform) override;
    // 2 when either curve's NURBS form is reparameterised, 0 when either has none.
    int HasNurbForm() const override;
    int GetNurbForm(ON_NurbsSurface& nurbs, double tolerance = 0.0) const override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_Curve* m_curve[2] = {nullptr, nullptr};
    ON_3dVector m_basepoint;
    ON_BoundingBox m_bbox;
};
