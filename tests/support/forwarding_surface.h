// A surface class of the tests' own that shows another surface (not a proxy, so conversions see an
// unknown class) and counts its evaluations.
#pragma once

#include "platform/opennurbs/on_surface.h"

class ForwardingSurface : public ON_Surface {
public:
    explicit ForwardingSurface(const ON_Surface* s) : m_s(s) {}
    ON_Interval Domain(int dir) const override { return m_s->Domain(dir); }
    bool SetDomain(int, double, double) override { return false; }
    int SpanCount(int dir) const override { return m_s->SpanCount(dir); }
    bool GetSpanVector(int dir, double* v) const override { return m_s->GetSpanVector(dir, v); }
    int Degree(int dir) const override { return m_s->Degree(dir); }
    bool Evaluate(double s, double t, int d, int stride, double* v, int q = 0, int* h = nullptr) const override {
        ++evaluations;
        return m_s->Evaluate(s, t, d, stride, v, q, h);
    }
    int Dimension() const override { return 3; }
    bool GetBBox(double* a, double* b, bool grow = false) const override { return m_s->GetBBox(a, b, grow); }
    bool Transform(const ON_Xform&) override { return false; }
    bool IsValid() const override { return m_s->IsValid(); }
    int HasNurbForm() const override { return m_s->HasNurbForm(); }
    int GetNurbForm(ON_NurbsSurface& n, double tol = 0.0) const override { return m_s->GetNurbForm(n, tol); }
    bool GetNurbFormParameterFromSurfaceParameter(double s, double t, double* ns, double* nt) const override {
        return m_s->GetNurbFormParameterFromSurfaceParameter(s, t, ns, nt);
    }
    mutable int evaluations = 0;

private:
    const ON_Surface* m_s;
};
