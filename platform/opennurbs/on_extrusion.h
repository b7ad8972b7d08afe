// An extrusion: a profile curve swept along a straight path. Parameter s runs along the profile, t along
// the path's own domain.
#pragma once

#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_sum_surface.h"

class KAM_PLATFORM_API ON_Extrusion : public ON_Surface {
    ON_OBJECT_DECLARE(ON_Extrusion);

public:
    ON_Extrusion() = default;

    // Copies the profile and sweeps it by the path's vector: S(s, t) = profile(s) + path(t) - path.from.
    // False, and unchanged, when the profile is not valid or the path has no length.
    bool Create(const ON_Curve& profile, const ON_Line& path);
    const ON_Curve* Profile() const { return m_sum.m_curve[0]; }
    // Caps close both ends with planar faces in the brep form; only a closed planar profile takes them.
    bool SetCapped(bool capped);
    bool IsCapped() const { return m_bCapped; }
    // The side face, and the caps as planar faces sharing the end edges when capped (on_brep_form.cpp).
    ON_Brep* BrepForm(ON_Brep* brep = nullptr) const override;

    ON::object_type ObjectType() const override { return ON::extrusion_object; }
    bool IsValid() const override { return m_sum.IsValid(); }
    int Dimension() const override { return 3; }
    ON_Interval Domain(int dir) const override { return m_sum.Domain(dir); }
    bool SetDomain(int dir, double t0, double t1) override { return m_sum.SetDomain(dir, t0, t1); }
    int SpanCount(int dir) const override { return m_sum.SpanCount(dir); }
    bool GetSpanVector(int dir, double* span_vector) const override { return m_sum.GetSpanVector(dir, span_vector); }
    int Degree(int dir) const override { return m_sum.Degree(dir); }
    bool Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant = 0,
                  int* hint = nullptr) const override {
        return m_sum.Evaluate(s, t, der_count, v_stride, v, quadrant, hint);
    }
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override {
        return m_sum.GetBBox(box_min, box_max, grow);
    }
    bool Transform(const ON_Xform& xform) override { return m_sum.Transform(xform); }
    int HasNurbForm() const override { return m_sum.HasNurbForm(); }
    int GetNurbForm(ON_NurbsSurface& nurbs, double tolerance = 0.0) const override {
        return m_sum.GetNurbForm(nurbs, tolerance);
    }
    // The payload of the same sum surface, then whether capped; reading refuses a path that is not a
    // line, and caps on a profile that cannot take them.
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

private:
    ON_SumSurface m_sum;
    bool m_bCapped = false;
};
