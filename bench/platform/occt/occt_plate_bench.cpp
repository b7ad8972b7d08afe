// Hole filling beside OpenCASCADE's plate (Debian's packages): fifteen holes of three to six
// sides and circles cut from a unit sphere, a torus (R 6, r 2) and a wavy bicubic, filled with
// tangency asked by the kernel's patch routines and by GeomPlate_BuildPlateSurface with
// GeomPlate_MakeApprox (order-1 curve constraints on the same curves on the same surfaces).
// Each run times the fill and reports, by one measure for both (nearest points found here by a
// seeded grid and damped Newton steps on the exact partials): the boundary gap and normal angle
// (degrees) along the hole's boundary, and the interior's largest distance and normal angle from
// the surface the hole was cut from.
#include <benchmark/benchmark.h>

#include <Adaptor3d_CurveOnSurface.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomPlate_BuildPlateSurface.hxx>
#include <GeomPlate_CurveConstraint.hxx>
#include <GeomPlate_MakeApprox.hxx>
#include <GeomPlate_Surface.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/closed_loop_patch.h"
#include "kernel/patches/four_sided_patch.h"
#include "kernel/patches/multi_sided_patch.h"
#include "kernel/patches/three_sided_patch.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------
// Carriers, exact as NURBS

KAM_KnotVector Knots(int degree, const std::vector<double>& k) {
    KAM_KnotVector kv;
    kv.SetDegree(degree);
    kv.SetCount(int(k.size()) - degree + 1);
    (void)kv.Allocate();  // sizes that fit
    (void)kv.SetKnots(k.data(), int(k.size()));
    return kv;
}

KAM_NurbsSurface_ptr MakeSurface(int du, int dv, const std::vector<double>& ku, const std::vector<double>& kv,
                                 const std::function<KAM_Point3d(int, int)>& net,
                                 const std::function<double(int, int)>& weight) {
    const int cu = int(ku.size()) - du + 1, cv = int(kv.size()) - dv + 1;
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(du, dv, cu, cv, bool(weight)));
    (void)s->Knots(0).SetKnots(ku.data(), int(ku.size()));  // sizes that fit
    (void)s->Knots(1).SetKnots(kv.data(), int(kv.size()));
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            (void)s->SetCV(i, j, net(i, j));  // indices within the net
            if (weight) (void)s->SetWeight(i, j, weight(i, j));
        }
    return s;
}

// The surface of revolution about z of the arc of centre (rho0, 0), radius r between -a and a
// (u), swept through 0..90 degrees (v): rational biquadratic on [0, 1]^2.
KAM_NurbsSurface_ptr Revolved(double rho0, double r, double halfAngleDegrees) {
    const double a = halfAngleDegrees * kPi / 180.0, c = std::cos(a), h = std::sqrt(0.5);
    const double rho[3] = {rho0 + r * c, rho0 + r / c, rho0 + r * c};
    const double z[3] = {-r * std::sin(a), 0.0, r * std::sin(a)};
    const double w[3] = {1.0, c, 1.0}, cx[3] = {1.0, 1.0, 0.0}, cy[3] = {0.0, 1.0, 1.0}, ws[3] = {1.0, h, 1.0};
    return MakeSurface(
        2, 2, {0, 0, 1, 1}, {0, 0, 1, 1},
        [=](int i, int j) { return KAM_Point3d(rho[i] * cx[j], rho[i] * cy[j], z[i]); },
        [=](int i, int j) { return w[i] * ws[j]; });
}

KAM_NurbsSurface_ptr WavyBicubic() {
    const std::vector<double> k = {0, 0, 0, 1, 2, 3, 3, 3};
    const double scale = 3.0 / 5.0;
    return MakeSurface(
        3, 3, k, k,
        [=](int i, int j) { return KAM_Point3d(i * scale, j * scale, 0.4 * std::sin(1.1 * i) * std::cos(0.7 * j)); },
        nullptr);
}

// The same surface in OpenCASCADE's form: distinct knots with multiplicities, the end ones raised
// by the phantom knot our lists leave out.
void OcctKnots(const KAM_KnotVector& kv, TColStd_Array1OfReal*& knots, TColStd_Array1OfInteger*& mults) {
    std::vector<double> values;
    std::vector<int> counts;
    for (int i = 0; i < kv.KnotCount(); ++i) {
        const double k = kv.Knots()[i];
        if (!values.empty() && values.back() == k) {
            ++counts.back();
        } else {
            values.push_back(k);
            counts.push_back(1);
        }
    }
    ++counts.front();
    ++counts.back();
    const int n = int(values.size());
    knots = new TColStd_Array1OfReal(1, n);
    mults = new TColStd_Array1OfInteger(1, n);
    for (int i = 0; i < n; ++i) {
        knots->SetValue(i + 1, values[std::size_t(i)]);
        mults->SetValue(i + 1, counts[std::size_t(i)]);
    }
}

Handle(Geom_BSplineSurface) ToOcct(const KAM_NurbsSurface& s) {
    const int cu = s.Count(0), cv = s.Count(1);
    TColgp_Array2OfPnt poles(1, cu, 1, cv);
    TColStd_Array2OfReal weights(1, cu, 1, cv);
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            KAM_Point3d p;
            (void)s.GetCV(i, j, p);  // indices within the net
            poles.SetValue(i + 1, j + 1, gp_Pnt(p.x, p.y, p.z));
            weights.SetValue(i + 1, j + 1, s.IsRational() ? s.Weight(i, j) : 1.0);
        }
    TColStd_Array1OfReal *ku, *kv;
    TColStd_Array1OfInteger *mu, *mv;
    OcctKnots(s.Knots(0), ku, mu);
    OcctKnots(s.Knots(1), kv, mv);
    Handle(Geom_BSplineSurface) out =
        s.IsRational() ? new Geom_BSplineSurface(poles, weights, *ku, *kv, *mu, *mv, s.Degree(0), s.Degree(1))
                       : new Geom_BSplineSurface(poles, *ku, *kv, *mu, *mv, s.Degree(0), s.Degree(1));
    delete ku;
    delete kv;
    delete mu;
    delete mv;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Holes: boundary curves of the parameter plane, counter-clockwise

struct Curve2d {
    int degree = 1;
    std::vector<double> knots;  // our form, without the end phantoms
    std::vector<KAM_Point2d> points;
    std::vector<double> weights;  // empty: polynomial
};

struct Hole {
    std::string name;
    KAM_NurbsSurface_ptr carrier;
    std::vector<Curve2d> curves;
    KAM_Point2d centre;
    double radius = 0;
};

std::vector<Curve2d> Polygon(const KAM_Point2d& c, double r, int n) {
    std::vector<KAM_Point2d> corners;
    for (int k = 0; k < n; ++k) {
        const double a = 0.3 + 2.0 * kPi * k / n;
        const double rk = r * (1.0 + 0.08 * std::sin(2.0 * k + 1.0));  // slightly irregular
        corners.push_back({c.x + rk * std::cos(a), c.y + rk * std::sin(a)});
    }
    std::vector<Curve2d> sides;
    for (int k = 0; k < n; ++k) {
        Curve2d side;
        side.degree = 1;
        side.knots = {0, 1};
        side.points = {corners[std::size_t(k)], corners[std::size_t((k + 1) % n)]};
        sides.push_back(side);
    }
    return sides;
}

Curve2d Circle(const KAM_Point2d& c, double r) {
    const double h = std::sqrt(0.5);
    const double px[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, py[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    Curve2d circle;
    circle.degree = 2;
    circle.knots = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    for (int i = 0; i < 9; ++i) {
        circle.points.push_back({c.x + r * px[i], c.y + r * py[i]});
        circle.weights.push_back(i % 2 == 1 ? h : 1.0);
    }
    return circle;
}

std::vector<Hole> Holes() {
    struct Carrier {
        const char* name;
        KAM_NurbsSurface_ptr surface;
        KAM_Point2d centre;
        double radius;
    };
    const Carrier carriers[] = {{"sphere", Revolved(0.0, 1.0, 45.0), {0.5, 0.5}, 0.25},
                                {"torus", Revolved(6.0, 2.0, 60.0), {0.5, 0.5}, 0.25},
                                {"bicubic", WavyBicubic(), {1.5, 1.5}, 0.7}};
    std::vector<Hole> holes;
    for (const Carrier& c : carriers) {
        for (int n = 3; n <= 6; ++n)
            holes.push_back({std::string(c.name) + " " + std::to_string(n) + " sides", c.surface,
                             Polygon(c.centre, c.radius, n), c.centre, c.radius});
        holes.push_back({std::string(c.name) + " circle", c.surface, {Circle(c.centre, c.radius)}, c.centre, c.radius});
    }
    return holes;
}

KAM_Curve2d_ptr ToKernel(const Curve2d& c) {
    KAM_Array<KAM_Point2d> cvs;
    KAM_Array<double> w;
    for (const KAM_Point2d& p : c.points) cvs.Append(p);
    for (double x : c.weights) w.Append(x);
    return KAM_Curve2d_ptr::Adopt(
        new KAM_NurbsCurve2d(Knots(c.degree, c.knots), &cvs, c.weights.empty() ? nullptr : &w));
}

Handle(Geom2d_BSplineCurve) ToOcct(const Curve2d& c) {
    const int n = int(c.points.size());
    TColgp_Array1OfPnt2d poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i) {
        poles.SetValue(i + 1, gp_Pnt2d(c.points[std::size_t(i)].x, c.points[std::size_t(i)].y));
        weights.SetValue(i + 1, c.weights.empty() ? 1.0 : c.weights[std::size_t(i)]);
    }
    TColStd_Array1OfReal* knots;
    TColStd_Array1OfInteger* mults;
    OcctKnots(Knots(c.degree, c.knots), knots, mults);
    Handle(Geom2d_BSplineCurve) out = c.weights.empty()
                                          ? new Geom2d_BSplineCurve(poles, *knots, *mults, c.degree)
                                          : new Geom2d_BSplineCurve(poles, weights, *knots, *mults, c.degree);
    delete knots;
    delete mults;
    return out;
}

KAM_ArrayHolder<KAM_Strip_ptr> Strips(const Hole& hole) {
    KAM_ArrayHolder<KAM_Strip_ptr> strips;
    for (const Curve2d& c : hole.curves) {
        const KAM_CurveOnSurface_ptr cos = KAM_CurveOnSurface_ptr::Adopt(
            new KAM_CurveOnSurface(ToKernel(c), KAM_Surface_ptr(hole.carrier), false, false));
        const KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(cos));
        strip->SetActiveOrder(1);
        (void)strip->Prepare();  // fixture data the program builds itself
        strips.Append(strip);
    }
    return strips;
}

// ---------------------------------------------------------------------------------------------
// The fills

bool FillWithPatches(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, KAM_ObjectArray<KAM_Surface_ptr>& result) {
    const KAM_ArrayHolder<KAM_Geometry3d_ptr> noReferences;
    const KAM_Point3d none[4] = {KAM_UNSET_POINT, KAM_UNSET_POINT, KAM_UNSET_POINT, KAM_UNSET_POINT};
    switch (strips.GetCount()) {
        case 1: {
            KAM_ArrayHolder<KAM_Surface_ptr> r;
            const bool made = CreateClosedLoopPatch(strips[0], none, none, noReferences, r, 0, 1.0, false);
            result = *r;
            return made;
        }
        case 3: return CreateThreeSidedPatchSurfaces(strips, result, 0, false);
        case 4: return CreateFourSidedPatchSurface(strips, result, 0, 0, false);
        default:
            return CreateMultiSidedPatch(strips, KAM_UNSET_POINT, KAM_UNSET_POINT, noReferences, result, 0, false, 1,
                                         false, 1.0);
    }
}

Handle(Geom_BSplineSurface) FillWithPlate(const Hole& hole, const Handle(Geom_BSplineSurface) & carrier) {
    try {
        GeomPlate_BuildPlateSurface plate(3, 15, 2);
        const Handle(GeomAdaptor_Surface) surface = new GeomAdaptor_Surface(carrier);
        for (const Curve2d& c : hole.curves) {
            const Handle(Geom2dAdaptor_Curve) curve = new Geom2dAdaptor_Curve(ToOcct(c));
            const Handle(Adaptor3d_CurveOnSurface) onSurface = new Adaptor3d_CurveOnSurface(curve, surface);
            plate.Add(new GeomPlate_CurveConstraint(onSurface, 1, 15));
        }
        plate.Perform();
        if (!plate.IsDone()) return Handle(Geom_BSplineSurface)();
        GeomPlate_MakeApprox approx(plate.Surface(), 1e-4, 10, 8, 1e-4, 1);
        return approx.Surface();
    } catch (const Standard_Failure&) {
        return Handle(Geom_BSplineSurface)();
    }
}

// ---------------------------------------------------------------------------------------------
// One measure for both: nearest points by a seeded grid and damped Newton steps

struct Partials {
    KAM_Point3d p, su, sv, suu, suv, svv;
};
using Evaluator = std::function<bool(double, double, Partials&)>;

struct Sheet {
    Evaluator at;
    double u0, u1, v0, v1;
    std::vector<KAM_Point3d> grid;  // seeds
    int n = 0;
};

double Dot(const KAM_Point3d& a, const KAM_Point3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(const KAM_Point3d& a) { return std::sqrt(Dot(a, a)); }
KAM_Point3d Normal(const Partials& q) { return CrossProduct3d(q.su, q.sv); }
double AngleDegrees(const KAM_Point3d& a, const KAM_Point3d& b) {
    return std::atan2(Len(CrossProduct3d(a, b)), std::fabs(Dot(a, b))) * 180.0 / kPi;
}

Sheet MakeSheet(Evaluator at, double u0, double u1, double v0, double v1) {
    Sheet s{std::move(at), u0, u1, v0, v1, {}, 24};
    for (int i = 0; i <= s.n; ++i)
        for (int j = 0; j <= s.n; ++j) {
            Partials q;
            (void)s.at(u0 + (u1 - u0) * i / s.n, v0 + (v1 - v0) * j / s.n, q);  // inside the domain
            s.grid.push_back(q.p);
        }
    return s;
}

Sheet KernelSheet(const KAM_Surface_ptr& surface) {
    const KAM_Interval du = surface->Domain(0), dv = surface->Domain(1);
    return MakeSheet(
        [surface](double u, double v, Partials& q) {
            const KAM_SurfaceDerivatives d = surface->DerivativesAt(u, v, 2, 0, 0);
            if (d.order < 2) return false;
            q = {d.point, d.su, d.sv, d.suu, d.suv, d.svv};
            return true;
        },
        du.Min(), du.Max(), dv.Min(), dv.Max());
}

KAM_Point3d Kam(const gp_Pnt& p) { return KAM_Point3d(p.X(), p.Y(), p.Z()); }
KAM_Point3d Kam(const gp_Vec& v) { return KAM_Point3d(v.X(), v.Y(), v.Z()); }

Sheet OcctSheet(const Handle(Geom_BSplineSurface) & surface) {
    double u0, u1, v0, v1;
    surface->Bounds(u0, u1, v0, v1);
    return MakeSheet(
        [surface](double u, double v, Partials& q) {
            gp_Pnt p;
            gp_Vec su, sv, suu, svv, suv;
            surface->D2(u, v, p, su, sv, suu, svv, suv);
            q = {Kam(p), Kam(su), Kam(sv), Kam(suu), Kam(suv), Kam(svv)};
            return true;
        },
        u0, u1, v0, v1);
}

// The nearest point of the sheet to x: distance, with the partials there.
double Nearest(const Sheet& s, const KAM_Point3d& x, Partials& at) {
    int best = 0;
    for (int k = 1; k < int(s.grid.size()); ++k)
        if (Len(s.grid[std::size_t(k)] - x) < Len(s.grid[std::size_t(best)] - x)) best = k;
    double u = s.u0 + (s.u1 - s.u0) * (best / (s.n + 1)) / s.n, v = s.v0 + (s.v1 - s.v0) * (best % (s.n + 1)) / s.n;
    Partials q;
    if (!s.at(u, v, q)) return 1e300;
    for (int it = 0; it < 40; ++it) {
        const KAM_Point3d r = q.p - x;
        const double gu = Dot(r, q.su), gv = Dot(r, q.sv);
        double huu = Dot(q.su, q.su) + Dot(r, q.suu), huv = Dot(q.su, q.sv) + Dot(r, q.suv),
               hvv = Dot(q.sv, q.sv) + Dot(r, q.svv);
        if (!(huu * hvv - huv * huv > 0.0) || huu <= 0.0) {
            huu = Dot(q.su, q.su);
            huv = Dot(q.su, q.sv);
            hvv = Dot(q.sv, q.sv);
        }
        const double det = huu * hvv - huv * huv;
        if (!(det > 0.0)) break;
        const double du = -(hvv * gu - huv * gv) / det, dv = -(huu * gv - huv * gu) / det;
        bool moved = false;
        for (double step = 1.0; step > 1e-9; step *= 0.5) {
            const double nu = std::clamp(u + step * du, s.u0, s.u1), nv = std::clamp(v + step * dv, s.v0, s.v1);
            Partials t;
            if (s.at(nu, nv, t) && Len(t.p - x) < Len(r)) {
                moved = std::fabs(nu - u) + std::fabs(nv - v) > 1e-15 * (1.0 + std::fabs(u) + std::fabs(v));
                u = nu;
                v = nv;
                q = t;
                break;
            }
        }
        if (!moved) break;
    }
    at = q;
    return Len(q.p - x);
}

double NearestOfAll(const std::vector<Sheet>& sheets, const KAM_Point3d& x, Partials& at) {
    double best = 1e300;
    for (const Sheet& s : sheets) {
        Partials q;
        const double d = Nearest(s, x, q);
        if (d < best) {
            best = d;
            at = q;
        }
    }
    return best;
}

struct Figures {
    double gap = 0, angle = 0, interiorDistance = 0, interiorAngle = 0;
};

Figures Measure(const Hole& hole, const std::vector<Sheet>& result) {
    Figures f;
    const KAM_Surface_ptr carrier(hole.carrier);
    auto carrierAt = [&](const KAM_Point2d& w, Partials& q) {
        const KAM_SurfaceDerivatives d = carrier->DerivativesAt(w.x, w.y, 1, 0, 0);
        q.p = d.point;
        q.su = d.su;
        q.sv = d.sv;
    };
    // Along the boundary, at stations between the curves' ends.
    std::vector<KAM_Point2d> boundary;
    for (const Curve2d& c : hole.curves) {
        const KAM_Curve2d_ptr curve = ToKernel(c);
        const KAM_Interval d = curve->Domain();
        const int stations = hole.curves.size() == 1 ? 96 : 24;
        for (int i = 0; i < stations; ++i) {
            const KAM_Point2d w = curve->PointAt(d.ParameterAt((i + 0.5) / stations), 0);
            boundary.push_back(w);
            Partials c0, r;
            carrierAt(w, c0);
            f.gap = std::max(f.gap, NearestOfAll(result, c0.p, r));
            f.angle = std::max(f.angle, AngleDegrees(Normal(c0), Normal(r)));
        }
    }
    // Inside: the parameter-plane points between the centre and the boundary stations.
    for (const KAM_Point2d& b : boundary) {
        for (double t : {0.2, 0.4, 0.6, 0.8}) {
            const KAM_Point2d w(hole.centre.x + t * (b.x - hole.centre.x), hole.centre.y + t * (b.y - hole.centre.y));
            Partials c0, r;
            carrierAt(w, c0);
            f.interiorDistance = std::max(f.interiorDistance, NearestOfAll(result, c0.p, r));
            f.interiorAngle = std::max(f.interiorAngle, AngleDegrees(Normal(c0), Normal(r)));
        }
    }
    return f;
}

void Report(benchmark::State& state, const Figures& f) {
    state.counters["gap"] = f.gap;
    state.counters["angle_deg"] = f.angle;
    state.counters["inside_dist"] = f.interiorDistance;
    state.counters["inside_deg"] = f.interiorAngle;
}

const std::vector<Hole>& TheHoles() {
    static const std::vector<Hole> holes = Holes();
    return holes;
}

void Patches(benchmark::State& state) {
    const Hole& hole = TheHoles()[std::size_t(state.range(0))];
    state.SetLabel(hole.name);
    const KAM_ArrayHolder<KAM_Strip_ptr> strips = Strips(hole);
    KAM_ObjectArray<KAM_Surface_ptr> result;
    for (auto _ : state) {
        const bool made = FillWithPatches(strips, result);
        if (!made) {
            state.SkipWithError("refused");
            return;
        }
        benchmark::DoNotOptimize(result.GetCount());
    }
    std::vector<Sheet> sheets;
    for (int i = 0; i < result.GetCount(); ++i) sheets.push_back(KernelSheet(result[i]));
    Report(state, Measure(hole, sheets));
}

void Plate(benchmark::State& state) {
    const Hole& hole = TheHoles()[std::size_t(state.range(0))];
    state.SetLabel(hole.name);
    const Handle(Geom_BSplineSurface) carrier = ToOcct(*hole.carrier);
    Handle(Geom_BSplineSurface) result;
    for (auto _ : state) {
        result = FillWithPlate(hole, carrier);
        if (result.IsNull()) {
            state.SkipWithError("plate failed");
            return;
        }
        benchmark::DoNotOptimize(result.get());
    }
    Report(state, Measure(hole, {OcctSheet(result)}));
}

BENCHMARK(Patches)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);
BENCHMARK(Plate)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);

}  // namespace
