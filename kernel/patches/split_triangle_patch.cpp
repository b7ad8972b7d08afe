// The split-triangle patch: the hole of one strip closing with a corner, filled by a four-sided
// surface at the corner and two triangles, all built by the four- and three-sided patches.
//
// Construction. The strip's domain is cut at its quarters J1, J2, J3 into four sections, each a
// trimmed copy of the strip that keeps its cross derivatives. A centre Z is chosen (the given
// position, or each junction pushed into the hole along the surrounding surface by factor / 2 of
// its distance to the junctions' centroid, averaged, then moved onto the references when they give
// a point). Three spokes join Z to the junctions: cubic curves that leave each junction in the
// surrounding surface's tangent plane, at right angles to the strip, and reach Z in the plane
// normal to the known normal (given, or from the references; straight towards the junction when
// there is none). The spokes are positional strips. The corner surface is the four-sided patch of
// the chain (spoke Z - J3, section J3 - K, section K - J1, spoke J1 - Z), the triangles the
// three-sided patches of (J1 - J2, spoke J2 - Z, spoke Z - J1) and (J2 - J3, spoke J3 - Z, spoke
// Z - J2), all of one degree. So every boundary row comes from the strip's own curve and cross
// derivatives for the continuity asked, the interiors are filled by the net relaxations, and the
// pieces share each spoke's control row exactly (the same cubic in the same degree).
#include "kernel/patches/split_triangle_patch.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/interval.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/four_sided_patch.h"
#include "kernel/patches/patch_corner_data.h"
#include "kernel/patches/three_sided_patch.h"
#include "kernel/strips/curve_strip.h"

namespace {

// Below this angle (radians) between the end tangents the strip closes smoothly, without a corner.
constexpr double kCornerAngle = 0.001745329252;

bool Finite(const KAM_Point3d& p) { return p.IsSet() && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

KAM_Point3d Unit(const KAM_Point3d& v) {
    const double l = v.Length();
    return l > 0.0 && std::isfinite(l) ? (1.0 / l) * v : KAM_Point3d(0, 0, 0);
}

// A trimmed copy of the strip over [a, b], with the strip's continuity.
KAM_Strip_ptr Section(const KAM_Strip& strip, double a, double b) {
    KAM_Strip_ptr copy;
    copy = strip.Duplicate();
    if (!copy || !copy->Trim(KAM_Interval(a, b), 1e-9)) return KAM_Strip_ptr();
    copy->SetActiveOrder(strip.ActiveOrder());
    return copy;
}

// The positional strip over the cubic from a to b with the given end tangents (handle vectors).
KAM_Strip_ptr Spoke(const KAM_Point3d& a, const KAM_Point3d& ha, const KAM_Point3d& hb, const KAM_Point3d& b) {
    KAM_KnotVector knots(3, KAM_Interval(0.0, 1.0));
    KAM_Array<KAM_Point3d> points;
    points.Append(a);
    points.Append(a + ha);
    points.Append(b + hb);
    points.Append(b);
    const KAM_Curve3d_ptr curve = KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d(knots, &points, nullptr));
    if (!curve || !curve->IsValid()) return KAM_Strip_ptr();
    KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new KAM_CurveStrip(curve));
    strip->SetActiveOrder(0);
    return strip;
}

}  // namespace

bool CreateTriangularBezierPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_Point3d& starPosition,
                                 const KAM_Point3d& starNormal, const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                                 KAM_Surface_ptr& surface, KAM_TriangleSurface_ptr& first,
                                 KAM_TriangleSurface_ptr& second, int degree, bool crossVariation, double factor) {
    if (strips.GetCount() != 1 || !strips[0] || !strips[0]->IsValid()) return false;
    if (!std::isfinite(factor) || !(factor > 0.0) || !(factor < 2.0)) return false;
    // A given point or normal must be usable; the unset point means none.
    if ((starPosition.IsSet() && !Finite(starPosition)) || (starNormal.IsSet() && !Finite(starNormal))) return false;
    const KAM_Strip& strip = *strips[0];
    const int c = std::min(strip.ActiveOrder(), 2);
    if (c < 0) return false;
    const KAM_Interval domain = strip.Domain();
    if (!domain.IsSet() || !std::isfinite(domain.t0) || !std::isfinite(domain.t1) || !(domain.t1 > domain.t0))
        return false;
    const double t0 = domain.t0, q = 0.25 * (domain.t1 - domain.t0);

    // The strip must close, with a corner.
    const KAM_Point3d k0 = strip.PointAt(t0, 0), k1 = strip.PointAt(domain.t1, 0);
    const KAM_Point3d tangent0 = Unit(strip.DerivativeAt(t0, 0)), tangent1 = Unit(strip.DerivativeAt(domain.t1, 0));
    const KAM_Point3d j[3] = {strip.PointAt(t0 + q, 0), strip.PointAt(t0 + 2 * q, 0), strip.PointAt(t0 + 3 * q, 0)};
    double size = 0.0;
    for (const KAM_Point3d& p : j) {
        if (!Finite(p)) return false;
        size = std::max(size, Distance3d(p, k0));
    }
    if (!Finite(k0) || !Finite(k1) || Distance3d(k0, k1) > 1e-9 + 1e-4 * size) return false;
    if (tangent0.SquaredLength() == 0.0 || tangent1.SquaredLength() == 0.0) return false;
    if (CrossProduct3d(tangent0, tangent1).Length() <= std::sin(kCornerAngle) && DotProduct3d(tangent0, tangent1) > 0.0)
        return false;
    // At a reflex corner the strip leaves K away from the hole: the corner surface would fold there.
    if (strip.Order() >= 1 && strip.ActiveOrder() >= 1) {
        const KAM_SurfaceDerivatives arriving = strip.SurfaceDerivatives(domain.t1, 1, 0);
        if (arriving.order >= 1 && DotProduct3d(tangent0, arriving.su) >= 0.0) return false;
    }

    // Degree: the three-sided patch's automatic rule, one degree for all pieces.
    int n = degree;
    if (n == 0) {
        static const int allowance[3][2] = {{0, 0}, {3, 4}, {6, 7}};
        n = strip.GetKnotVector().Degree() + allowance[c][crossVariation ? 1 : 0];
    }
    n = std::max({n, 3 * c + 1, 3});
    if (n > 32) return false;

    // Into-hole directions at the junctions, in the surrounding tangent plane across the strip.
    const KAM_Point3d centroid = (1.0 / 3.0) * (j[0] + j[1] + j[2]);
    KAM_Point3d inward[3];
    for (int i = 0; i < 3; ++i) {
        const double t = t0 + (i + 1) * q;
        const KAM_Point3d along = Unit(strip.DerivativeAt(t, 0));
        KAM_Point3d into = centroid - j[i];
        if (strip.Order() >= 1 && strip.ActiveOrder() >= 1) {
            const KAM_SurfaceDerivatives r = strip.SurfaceDerivatives(t, 1, 0);
            if (r.order >= 1 && Finite(r.su)) into = -r.su;
        }
        inward[i] = Unit(into - DotProduct3d(into, along) * along);
        if (inward[i].SquaredLength() == 0.0) return false;
    }

    // The centre and its normal.
    const double sigma = 0.5 * factor;
    KAM_Point3d z = starPosition, normal = starNormal;
    if (!Finite(z)) {
        z = KAM_Point3d(0, 0, 0);
        for (int i = 0; i < 3; ++i) z += (1.0 / 3.0) * (j[i] + sigma * Distance3d(j[i], centroid) * inward[i]);
        KAM_Point3d projected, projectedNormal;
        if (references.GetCount() > 0 && ProjectStarPoint(z, references, projected, projectedNormal)) {
            z = projected;
            if (!Finite(normal)) normal = projectedNormal;
        }
    }
    if (!Finite(z)) return false;
    const KAM_Point3d unitNormal = Finite(normal) ? Unit(normal) : KAM_Point3d(0, 0, 0);

    // Spokes from the junctions to the centre.
    KAM_Strip_ptr toCentre[3], fromCentre[3];
    for (int i = 0; i < 3; ++i) {
        const double d = Distance3d(j[i], z);
        if (!(d > 0.0)) return false;
        KAM_Point3d atCentre = j[i] - z;
        atCentre = Unit(atCentre - DotProduct3d(atCentre, unitNormal) * unitNormal);
        if (atCentre.SquaredLength() == 0.0) atCentre = Unit(j[i] - z);
        const double handle = sigma * d * (2.0 / 3.0);
        toCentre[i] = Spoke(j[i], handle * inward[i], handle * atCentre, z);
        fromCentre[i] = Spoke(z, handle * atCentre, handle * inward[i], j[i]);
        if (!toCentre[i] || !fromCentre[i]) return false;
    }
    const KAM_Strip_ptr sections[4] = {Section(strip, t0, t0 + q), Section(strip, t0 + q, t0 + 2 * q),
                                       Section(strip, t0 + 2 * q, t0 + 3 * q), Section(strip, t0 + 3 * q, domain.t1)};
    for (const KAM_Strip_ptr& s : sections)
        if (!s) return false;

    KAM_ArrayHolder<KAM_Strip_ptr> corner, triangle0, triangle1;
    corner.Append(fromCentre[2]);
    corner.Append(sections[3]);
    corner.Append(sections[0]);
    corner.Append(toCentre[0]);
    triangle0.Append(sections[1]);
    triangle0.Append(toCentre[1]);
    triangle0.Append(fromCentre[0]);
    triangle1.Append(sections[2]);
    triangle1.Append(toCentre[2]);
    triangle1.Append(fromCentre[1]);

    KAM_Surface_ptr cornerSurface;
    KAM_TriangleSurface_ptr a, b;
    if (!CreateFourSidedPatch(corner, cornerSurface, n, n, crossVariation) ||
        !CreateThreeSidedPatch(triangle0, a, n, crossVariation) || !CreateThreeSidedPatch(triangle1, b, n, crossVariation))
        return false;
    surface = cornerSurface;
    first = a;
    second = b;
    return true;
}

bool CreateSplitTrianglePatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_Point3d& starPosition,
                              const KAM_Point3d& starNormal, const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                              KAM_ObjectArray<KAM_Surface_ptr>& result, int degree, bool crossVariation, double factor) {
    result.Clear();
    KAM_Surface_ptr corner;
    KAM_TriangleSurface_ptr triangles[2];
    if (!CreateTriangularBezierPatch(strips, starPosition, starNormal, references, corner, triangles[0], triangles[1],
                                     degree, crossVariation, factor))
        return false;
    KAM_NurbsSurface_ptr pieces[2][3];
    const double third = 1.0 / 3.0;
    for (int t = 0; t < 2; ++t) {
        KAM_TriangleBezierSurface_ptr bezier;
        bezier = triangles[t];
        if (!bezier || !bezier->SplitIntoQuads(third, third, third, pieces[t][0], pieces[t][1], pieces[t][2]))
            return false;
    }
    result.SetCount(7);
    result[0] = corner;
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 3; ++i) result[1 + 3 * t + i] = pieces[t][i];
    return true;
}
