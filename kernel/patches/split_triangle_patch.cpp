// The split-triangle patch: the hole of one strip closing with a corner, filled by the split-loop
// patches (a four-sided surface at the corner and two triangles), the triangles then split at their
// centres into three four-sided surfaces each.
#include "kernel/patches/split_triangle_patch.h"

#include <algorithm>
#include <cmath>

#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/split_loop_patch.h"

namespace {

// Below this angle (radians) between the end tangents the strip closes smoothly, without a corner.
constexpr double kCornerAngle = 0.001745329252;

bool Finite(const KAM_Point3d& p) {
    return p.IsSet() && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

KAM_Point3d Unit(const KAM_Point3d& v) {
    const double l = v.Length();
    return l > 0.0 && std::isfinite(l) ? (1.0 / l) * v : KAM_Point3d(0, 0, 0);
}

// The strip ends where it starts, with its tangent turning there.
bool ClosesWithACorner(const KAM_Strip& strip) {
    const KAM_Interval domain = strip.Domain();
    if (!domain.IsSet() || !std::isfinite(domain.t0) || !std::isfinite(domain.t1) || !(domain.t1 > domain.t0))
        return false;
    const double t0 = domain.t0, q = 0.25 * (domain.t1 - domain.t0);
    const KAM_Point3d k0 = strip.PointAt(t0, 0), k1 = strip.PointAt(domain.t1, 0);
    double size = 0.0;
    for (int i = 1; i <= 3; ++i) {
        const KAM_Point3d j = strip.PointAt(t0 + i * q, 0);
        if (!Finite(j)) return false;
        size = std::max(size, Distance3d(j, k0));
    }
    if (!Finite(k0) || !Finite(k1) || Distance3d(k0, k1) > 1e-9 + 1e-4 * size) return false;
    const KAM_Point3d tangent0 = Unit(strip.DerivativeAt(t0, 0)), tangent1 = Unit(strip.DerivativeAt(domain.t1, 0));
    if (tangent0.SquaredLength() == 0.0 || tangent1.SquaredLength() == 0.0) return false;
    return !(CrossProduct3d(tangent0, tangent1).Length() <= std::sin(kCornerAngle) &&
             DotProduct3d(tangent0, tangent1) > 0.0);
}

}  // namespace

bool CreateTriangularBezierPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_Point3d& starPosition,
                                 const KAM_Point3d& starNormal, const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                                 KAM_Surface_ptr& surface, KAM_TriangleSurface_ptr& first,
                                 KAM_TriangleSurface_ptr& second, int degree, bool crossVariation, double factor) {
    if (strips.GetCount() != 1 || !strips[0] || !strips[0]->IsValid()) return false;
    // A given point or normal must be usable; the unset point means none.
    if ((starPosition.IsSet() && !Finite(starPosition)) || (starNormal.IsSet() && !Finite(starNormal))) return false;
    if (!ClosesWithACorner(*strips[0])) return false;
    KAM_Surface_ptr corner;
    KAM_TriangleSurface_ptr a, b;
    if (!CreateSplitLoopPatches(*strips, starPosition, starNormal, references, corner, a, b, degree, crossVariation,
                                factor))
        return false;
    surface = corner;
    first = a;
    second = b;
    return true;
}

bool CreateSplitTrianglePatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_Point3d& starPosition,
                              const KAM_Point3d& starNormal, const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                              KAM_ObjectArray<KAM_Surface_ptr>& result, int degree, bool crossVariation,
                              double factor) {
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
