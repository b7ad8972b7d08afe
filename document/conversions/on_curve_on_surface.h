// KAM_ON_CurveOnSurface: a host curve on a surface evaluated through the chain rule to the fourth
// derivative, with closest points through its space curve and a seam correction on closed surfaces.
#pragma once

#include <memory>
#include <mutex>

#include "platform/opennurbs/on_curve_on_surface.h"

class KAM_ON_CurveOnSurface : public ON_CurveOnSurface {
    ON_OBJECT_DECLARE(KAM_ON_CurveOnSurface);

public:
    // Construction: each given object (any may be null) is shown through a new proxy that this object
    // owns; the objects themselves stay the caller's and must outlive it.
    KAM_ON_CurveOnSurface() = default;
    KAM_ON_CurveOnSurface(const ON_Curve* curve_2d, const ON_Curve* curve_3d, const ON_Surface* surface);
    KAM_ON_CurveOnSurface(const KAM_ON_CurveOnSurface& other) = default;
    KAM_ON_CurveOnSurface& operator=(const KAM_ON_CurveOnSurface& other) = default;
    ~KAM_ON_CurveOnSurface() override = default;

    // A new curve on surface that owns the two curves (either may be null) and shows the surface,
    // which must outlive it, through a proxy.
    static KAM_ON_CurveOnSurface* Owning(ON_Curve* curve_2d, ON_Curve* curve_3d, const ON_Surface* surface);

    // The class record's copy: assigns source to destination when both are of this class.
    static bool Copy(const ON_Object* source, ON_Object* destination);

    // The point and der_count derivatives of the parameter curve mapped through the surface, each with
    // Dimension() values at v_stride. False without a parameter curve or a surface, when either fails
    // to evaluate, and above the fourth derivative (those orders are written as zeros). A hint holds
    // the parameter curve's hint in its low 16 bits and the surface's two in the high bytes.
    bool Evaluate(double t, int der_count, int v_stride, double* v, int side = 0, int* hint = nullptr) const override;
    // Through the space curve: its closest point, that point's surface parameters, then the parameter
    // curve's closest point to them within sub_domain; on a closed surface a foot on one side of the
    // seam is tried on the other as well. False without a space curve.
    bool GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance = 0.0,
                         const ON_Interval* sub_domain = nullptr) const override;
    // The space curve's length; false without one.
    bool GetLength(double* length, double fractional_tolerance = 1.0e-8,
                   const ON_Interval* sub_domain = nullptr) const override;

    // The highest derivative order evaluated.
    static constexpr int kMaxDerivative = 4;
    // A surface parameter this close to a knot of the surface's NURBS form is evaluated at the knot.
    static constexpr double kKnotSnapTolerance = 1e-5;
    // A curve parameter this close to the end of the parameter curve's domain evaluates the surface
    // from the side the curve comes from.
    static constexpr double kEndTolerance = 1e-5;
    // The knots of the surface's NURBS form, which the parameter snap reads, are kept between
    // evaluations when the surface is not a NURBS surface (one is read in place). They are taken
    // again whenever m_s, or a proxy on the way to the surface it shows, is another object or shows
    // another surface, or the shown surface's class, domains, degrees, span counts or span vectors
    // differ from those they were taken with. An edit in place
    // that changes the NURBS form's knots but none of those (a profile arc of a surface of revolution
    // turned further within the same domain, say) must be followed by InvalidateSurfaceKnots().
    // Copies start without kept knots.
    void InvalidateSurfaceKnots() const;

    // A surface foot this close to a seam side is tried on the other side too.
    static constexpr double kSeamTolerance = 1e-5;
    // The squared distance between foot and curve in the parameter plane above which the other side
    // of the seam is tried.
    static constexpr double kSeamRetrySquared = 0.001;

private:
    struct SurfaceKnots;
    // The knots of the surface last evaluated and what they were taken from; several threads may
    // evaluate one object.
    class SurfaceKnotCache {
    public:
        SurfaceKnotCache() = default;
        SurfaceKnotCache(const SurfaceKnotCache&) {}
        SurfaceKnotCache& operator=(const SurfaceKnotCache&) {
            Reset();
            return *this;
        }
        std::shared_ptr<const SurfaceKnots> Get() const;
        void Set(std::shared_ptr<const SurfaceKnots> knots);
        void Reset() { Set(nullptr); }

    private:
        mutable std::mutex m_lock;
        std::shared_ptr<const SurfaceKnots> m_knots;
    };
    // The kept surface knots (for a NURBS surface only where to read them), taken again when they no
    // longer fit; never null.
    const SurfaceKnots* KnotsForSnap(std::shared_ptr<const SurfaceKnots>& held) const;

    mutable SurfaceKnotCache m_surface_knots;
};
