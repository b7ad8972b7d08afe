// The surface of revolution of a profile curve (owned) about an axis. Unless transposed, the first
// parameter turns about the axis (m_t maps linearly onto the angles m_angle) and the second runs
// along the profile. The NURBS form's angles follow the rational arc's parameters (HasNurbForm 2).
#pragma once

#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_surface.h"

class KAM_PLATFORM_API ON_RevSurface : public ON_Surface {
    ON_OBJECT_DECLARE(ON_RevSurface);

public:
    ON_RevSurface() = default;
    ON_RevSurface(const ON_RevSurface& other);
    ON_RevSurface& operator=(const ON_RevSurface& other);
    ~ON_RevSurface() override;
    // A copy of the profile, turned through the angles (radians, increasing, at most a turn).
    bool Create(const ON_Curve& profile, const ON_Line& axis, const ON_Interval& angles);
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
    int HasNurbForm() const override { return 2; }
    int GetNurbForm(ON_NurbsSurface& nurbs, double tolerance = 0.0) const override;
    bool GetNurbFormParameterFromSurfaceParameter(double s, double t, double* nurbs_s, double* nurbs_t) const override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_Curve* m_curve = nullptr;
    ON_Line m_axis;
    ON_Interval m_angle{0.0, 2.0 * ON_PI};
    ON_Interval m_t{0.0, 2.0 * ON_PI};
    bool m_bTransposed = false;

private:
    // The NURBS arc parameter of an angle parameter.
    double ArcParameter(double angle_parameter) const;
};
