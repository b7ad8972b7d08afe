// The surface interface: evaluation by quadrant, spans, closure, NURBS form, iso-curves, normals and
// the closest point that every surface gets from its evaluation (on_surface.cpp).
#pragma once

#include "platform/opennurbs/on_curve.h"

class ON_Mesh;
class ON_MeshParameters;
class ON_NurbsSurface;
class ON_BrepTrim;
class ON_SSX_EVENT;

class KAM_PLATFORM_API ON_Surface : public ON_Geometry {
    ON_VIRTUAL_OBJECT_DECLARE(ON_Surface);

public:
    ON::object_type ObjectType() const override { return ON::surface_object; }
    ON_Surface* DuplicateSurface() const;  // null when the class cannot copy

    // Domain and spans; dir 0 is the first parameter (s), 1 the second (t).
    virtual ON_Interval Domain(int dir) const = 0;
    virtual bool SetDomain(int dir, double t0, double t1) = 0;
    virtual int SpanCount(int dir) const = 0;
    virtual bool GetSpanVector(int dir, double* span_vector) const = 0;
    virtual int Degree(int dir) const = 0;

    // Evaluation: v receives the partials up to total order der_count in the order P, Ds, Dt, Dss, Dst,
    // Dtt, ..., Dimension() values each at v_stride. At span ends the quadrant picks the spans: 0 or 1
    // (+s, +t), 2 (-s, +t), 3 (-s, -t), 4 (+s, -t).
    virtual bool Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant = 0,
                          int* hint = nullptr) const = 0;
    // The point helpers: false also when a value is not usable (ON_IsValid), the outputs then
    // unchanged. Virtual so that a kind can give its common cases without the round trip through v.
    virtual bool EvPoint(double s, double t, ON_3dPoint& point, int quadrant = 0, int* hint = nullptr) const;
    virtual bool Ev1Der(double s, double t, ON_3dPoint& point, ON_3dVector& ds, ON_3dVector& dt, int quadrant = 0,
                        int* hint = nullptr) const;
    bool Ev2Der(double s, double t, ON_3dPoint& point, ON_3dVector& ds, ON_3dVector& dt, ON_3dVector& dss,
                ON_3dVector& dst, ON_3dVector& dtt, int quadrant = 0, int* hint = nullptr) const;
    // The unit normal Ds x Dt; false where it vanishes.
    bool EvNormal(double s, double t, ON_3dPoint& point, ON_3dVector& normal, int quadrant = 0,
                  int* hint = nullptr) const;
    bool EvNormal(double s, double t, ON_3dVector& normal, int quadrant = 0, int* hint = nullptr) const;
    ON_3dPoint PointAt(double s, double t) const;    // the unset point when evaluation fails
    ON_3dVector NormalAt(double s, double t) const;  // zero where there is none

    // Shape
    virtual bool IsClosed(int dir) const;  // the opposite sides agree (within the zero tolerance)
    virtual bool IsPeriodic(int dir) const {
        (void)dir;
        return false;
    }
    // A new curve along dir (0: s varies at t = c; 1: t varies at s = c); null outside the domain.
    virtual ON_Curve* IsoCurve(int dir, double c) const;
    // Widens the domain in dir to include the interval, continuing the end spans; false (unchanged)
    // for a kind that cannot. Only NURBS surfaces can here.
    virtual bool Extend(int dir, const ON_Interval& interval);

    // NURBS form: 0 none, 1 the same parameterisation, 2 another one.
    virtual int HasNurbForm() const { return 1; }
    virtual int GetNurbForm(ON_NurbsSurface& nurbs, double tolerance = 0.0) const = 0;
    ON_NurbsSurface* NurbsSurface(ON_NurbsSurface* nurbs = nullptr, double tolerance = 0.0) const;
    // The NURBS form's parameters of a surface parameter; the same ones unless HasNurbForm is 2.
    virtual bool GetNurbFormParameterFromSurfaceParameter(double s, double t, double* nurbs_s, double* nurbs_t) const;

    // Iso kinds of a curve in the parameter plane, x the first parameter and y the second: constant x
    // (on the domain's first or last x: west or east), constant y (first or last y: south or north).
    enum ISO : int { not_iso = 0, x_iso = 1, y_iso = 2, W_iso = 3, S_iso = 4, E_iso = 5, N_iso = 6 };
    // A curve keeps a parameter constant when its box spans at most this fraction of the domain's
    // length in it, and lies on a side when that close to the side; rounding of exact iso-lines stays
    // far below it, fitted curves that only come near a side stay above it.
    static constexpr double kIsoTolerance = ON_ZERO_TOLERANCE;
    // By the box of the curve over the increasing sub-domain or the whole one (on_surface_iso.cpp).
    // not_iso also for a curve that keeps both parameters (a point), an invalid curve or domain.
    ISO IsIsoparametric(const ON_Curve& curve, const ON_Interval* curve_domain = nullptr) const;
    ISO IsIsoparametric(const ON_BoundingBox& bbox) const;
    // The trim's curve over its own domain.
    ISO IsIsoparametric(const ON_BrepTrim& trim) const;

    // The parameters of the closest point; false when none lies within maximum_distance (0: no limit).
    virtual bool GetClosestPoint(const ON_3dPoint& point, double* s, double* t, double maximum_distance = 0.0) const;

    // Where this surface (A) meets surfaceB, over the given increasing sub-domains or the whole ones
    // (on_intersect_surfaces.cpp): seeds from the two surfaces' triangulations, each refined onto both
    // by Newton, then curves marched with steps that keep the chord within the fitting tolerance,
    // ending at a sub-domain's side, where the surfaces turn tangent, or back at their start (closed).
    // Appends one ssx_transverse event per curve: polyline curves in space and in both parameter planes
    // (on a closed side the parameter curves run on past the seam by whole periods). Tangent contact
    // and coincident regions give no event. Tolerances of 0 or less mean
    // ON_X_EVENT::kDefaultIntersectionTolerance, the fitting tolerance then the intersection one.
    // Answers the number appended; 0 also for a surface that does not evaluate.
    int IntersectSurface(const ON_Surface* surfaceB, ON_SimpleArray<ON_SSX_EVENT>& x,
                         double intersection_tolerance = 0.0, double overlap_tolerance = 0.0,
                         double fitting_tolerance = 0.0, const ON_Interval* surfaceA_udomain = nullptr,
                         const ON_Interval* surfaceA_vdomain = nullptr, const ON_Interval* surfaceB_udomain = nullptr,
                         const ON_Interval* surfaceB_vdomain = nullptr) const;
    // A mesh of the whole domain (on_mesher.cpp), into mesh when given (replacing what it held), else a
    // new one the caller owns; null, with mesh unchanged, when the surface cannot be meshed.
    virtual ON_Mesh* CreateMesh(const ON_MeshParameters& parameters, ON_Mesh* mesh = nullptr) const;

    // One face over the whole domain (ON_BrepFromSurface, on_brep_form.cpp).
    bool HasBrepForm() const override { return true; }
    ON_Brep* BrepForm(ON_Brep* brep = nullptr) const override;
};
