// A test strip that reports a lower order than the strip it wraps and evaluates as that strip.
#pragma once

#include <gtest/gtest.h>

#include <limits>

#include "kernel/base/bounding_box.h"
#include "kernel/strips/strip.h"

// A strip that reports a lower order than the strip it wraps and evaluates as that strip.
class OrderedStrip : public KAM_Strip {
    KAM_DECLARE_KIND(OrderedStrip, "KAM_Strip", "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    OrderedStrip(const KAM_Strip_ptr& inner, int order) : KAM_Strip(order), m_inner(inner) {}
    OrderedStrip(const OrderedStrip& o) : KAM_Strip(o), m_inner(o.m_inner) {}
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new OrderedStrip(*this)); }
    bool GetBoundingBox(KAM_BoundingBox& box) const override { return m_inner->GetBoundingBox(box); }
    KAM_Interval Domain() const override { return m_inner->Domain(); }
    bool Evaluate(double t, double* out, int n, int side) const override { return m_inner->Evaluate(t, out, n, side); }
    bool MatchSpeedAtKinks(KAM_Array<double>*, KAM_Array<double>*) override { return false; }
    KAM_KnotVector GetKnotVector() const override { return m_inner->GetKnotVector(); }
    KAM_SurfaceDerivatives SurfaceDerivativesAt(double t, int n, int side) const override {
        return m_inner->SurfaceDerivativesAt(t, n, side);
    }
    KAM_SurfaceDerivatives StripDerivativesAt(double t, int n, int side) const override {
        return m_inner->StripDerivativesAt(t, n, side);
    }

private:
    KAM_Strip_ptr m_inner;
};

inline KAM_Strip_ptr WithOrder(const KAM_Strip_ptr& strip, int order) {
    if (order >= strip->Order()) return strip;
    KAM_Strip_ptr s = KAM_Strip_ptr::Adopt(new OrderedStrip(strip, order));
    EXPECT_TRUE(s->Prepare());
    return s;
}

KAM_DECLARE_PTR(OrderedStrip);

// A strip that evaluates as another on a domain of its own, or with unset values.
class BrokenStrip : public OrderedStrip {
public:
    BrokenStrip(const KAM_Strip_ptr& inner, int order, KAM_Interval domain, bool nan)
        : OrderedStrip(inner, order), m_domain(domain), m_nan(nan) {}
    KAM_Interval Domain() const override { return m_domain; }
    bool Evaluate(double t, double* out, int n, int side) const override {
        if (!OrderedStrip::Evaluate(t, out, n, side)) return false;
        if (m_nan) out[0] = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    KAM_SurfaceDerivatives StripDerivativesAt(double t, int n, int side) const override {
        KAM_SurfaceDerivatives s = OrderedStrip::StripDerivativesAt(t, n, side);
        if (m_nan) s.point.x = std::numeric_limits<double>::quiet_NaN();
        return s;
    }

private:
    KAM_Interval m_domain;
    bool m_nan;
};
