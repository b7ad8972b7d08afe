// A view of another surface, with its parameters; the surface is not owned and must outlive the view.
#pragma once

#include "platform/opennurbs/on_surface.h"

class KAM_PLATFORM_API ON_SurfaceProxy : public ON_Surface {
    ON_OBJECT_DECLARE(ON_SurfaceProxy);

public:
    ON_SurfaceProxy() = default;
    explicit ON_SurfaceProxy(const ON_Surface* surface) : m_surface(surface) {}

    const ON_Surface* ProxySurface() const { return m_surface; }
    void SetProxySurface(const ON_Surface* surface) { m_surface = surface == this ? nullptr : surface; }

    bool IsValid() const override { return m_surface && m_surface->IsValid(); }
    int Dimension() const override { return m_surface ? m_surface->Dimension() : 0; }
    ON_Interval Domain(int dir) const override { return m_surface ? m_surface->Domain(dir) : ON_Interval(); }
    bool SetDomain(int, double, double) override { return false; }  // the shown surface's parameters stay
    int SpanCount(int dir) const override { return m_surface ? m_surface->SpanCount(dir) : 0; }
    bool GetSpanVector(int dir, double* span_vector) const override;
    int Degree(int dir) const override { return m_surface ? m_surface->Degree(dir) : 0; }
    bool Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant = 0,
                  int* hint = nullptr) const override;
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    bool Transform(const ON_Xform&) override { return false; }  // the shown surface is not ours to move
    bool IsClosed(int dir) const override { return m_surface && m_surface->IsClosed(dir); }
    bool IsPeriodic(int dir) const override { return m_surface && m_surface->IsPeriodic(dir); }
    ON_Curve* IsoCurve(int dir, double c) const override { return m_surface ? m_surface->IsoCurve(dir, c) : nullptr; }
    int HasNurbForm() const override { return m_surface ? m_surface->HasNurbForm() : 0; }
    int GetNurbForm(ON_NurbsSurface& nurbs, double tolerance = 0.0) const override;
    bool GetNurbFormParameterFromSurfaceParameter(double s, double t, double* nurbs_s, double* nurbs_t) const override;
    // A view has no payload of its own.
    bool Write(ON_BinaryArchive&) const override { return false; }

private:
    const ON_Surface* m_surface = nullptr;
};
