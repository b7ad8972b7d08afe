// The neighbourhood tests of surfaces and polysurfaces: kind codes, grown boxes, boundary curves.
#include "analysis/matching/surface_neighborhood.h"

#include "document/conversions/curve_on_surface_conversions.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_surface_proxy.h"

namespace {

const KAM_Rhino_Object* Wrapper(const KAM_FeatureObj_ptr& feature) {
    return KAM_KindCast<const KAM_Rhino_Object>(feature.Get());
}

// The samples of the along-test, and the end gap below which a curve counts as closed.
constexpr int kAlongSamples = 20;
constexpr double kClosedCurveGap = 1e-5;
constexpr int kClosedCurveHits = 3;

// A side of the parameter rectangle from (u0, v0) to (u1, v1) with the iso curve along it.
ON_CurveOnSurface* NewSide(const ON_Surface& surface, double u0, double v0, double u1, double v1, int isoDir,
                           double isoValue) {
    ON_Curve* iso = surface.IsoCurve(isoDir, isoValue);
    if (!iso) return nullptr;
    auto* line = new ON_LineCurve(ON_3dPoint(u0, v0, 0.0), ON_3dPoint(u1, v1, 0.0));
    (void)line->ChangeDimension(2);
    // The iso curve runs with its parameter; the sides running against it are reversed to match.
    const bool reversed = isoDir == 1 ? v1 < v0 : u1 < u0;
    if (reversed) (void)iso->Reverse();
    return new ON_CurveOnSurface(line, iso, new ON_SurfaceProxy(&surface));
}

bool Within(const ON_CurveOnSurface& b, const ON_3dPoint& p, double squaredTolerance) {
    double t = 0.0;
    if (!b.m_c3->GetClosestPoint(p, &t)) return false;
    const ON_3dPoint q = b.m_c3->PointAt(t);
    const double d = q.IsValid() ? p.DistanceTo(q) : 0.0;
    return q.IsValid() && d * d <= squaredTolerance;
}

}  // namespace

int GetObjectKindCode(const KAM_FeatureObj_ptr& feature) {
    const KAM_Rhino_Object* w = Wrapper(feature);
    const ON_Geometry* g = w ? w->GetONGeometry() : nullptr;
    if (!g) return kObjectKindNone;
    if (const ON_Surface* surface = ON_Surface::Cast(g)) {
        const ON_BrepFace* face = ON_BrepFace::Cast(g);
        if (face && face->Brep() && !face->Brep()->IsSurface()) return kObjectKindBrepFace;
        int code = kObjectKindSurface;
        if (surface->IsClosed(0)) code |= kObjectKindClosedU;
        if (surface->IsClosed(1)) code |= kObjectKindClosedV;
        return code;
    }
    if (const ON_Brep* brep = ON_Brep::Cast(g)) {
        if (brep->m_F.Count() == 1) return kObjectKindOneFace;
        if (brep->m_F.Count() > 1) return kObjectKindManyFaces;
    }
    return kObjectKindNone;
}

void InflateBoundingBox(ON_BoundingBox& box, double d) {
    const double h = 0.5 * d;
    box.m_min.x -= h;
    box.m_min.y -= h;
    box.m_min.z -= h;
    box.m_max.x += h;
    box.m_max.y += h;
    box.m_max.z += h;
}

bool GetGrownBoundingBox(int kind, const KAM_FeatureObj_ptr& feature, ON_BoundingBox& box, double tolerance,
                         bool useHostBox) {
    const KAM_Rhino_Object* w = Wrapper(feature);
    if (!feature || kind == kObjectKindNone) return false;
    if (useHostBox) {
        if (!w || !w->GetHostObject()) return false;
        box = ON_BoundingBox();
        w->GetHostBoundingBox(box);
        return box.IsValid();
    }
    bool ok = false;
    if (kind & kObjectKindSurface) {
        const auto* s = KAM_KindCast<const KAM_Rhino_Surface_Object>(feature.Get());
        const ON_Surface* surface = s ? s->GetONSurface() : nullptr;
        if (!surface) return false;
        // A face's box is its surface's here: the face proxies it.
        box = ON_BoundingBox();
        ok = surface->GetBoundingBox(box);
    } else if (kind & kObjectKindPolysurface) {
        const auto* b = KAM_KindCast<const KAM_Rhino_Brep_Object>(feature.Get());
        const ON_Brep* brep = b ? b->GetONBrep() : nullptr;
        if (!brep) return false;
        box = ON_BoundingBox();
        if (kind == kObjectKindOneFace && brep->m_F.Count() > 0)
            ok = brep->m_F[0].GetBoundingBox(box);
        else
            ok = brep->GetBoundingBox(box);
    }
    if (ok && tolerance > 0.0) InflateBoundingBox(box, tolerance);
    return ok;
}

int CollectBoundaryCurves(int kind, const KAM_FeatureObj_ptr& feature, ON_SimpleArray<ON_Curve*>& curves) {
    if (!feature) return -1;
    curves.Empty();
    if (kind != kObjectKindNone && (kind & kObjectKindSurface)) {
        const auto* s = KAM_KindCast<const KAM_Rhino_Surface_Object>(feature.Get());
        const ON_Surface* surface = s ? s->GetONSurface() : nullptr;
        if (!surface) return -1;
        if (kind == kObjectKindBrepFace) {
            const ON_BrepFace* face = ON_BrepFace::Cast(surface);
            if (!face || !face->Brep()) return -1;
            CollectBrepTrimCurvesOnSurface(*face->Brep(), curves);
            return curves.Count();
        }
        const ON_Interval u = surface->Domain(0), v = surface->Domain(1);
        ON_CurveOnSurface* sides[4] = {};
        if (!(kind & kObjectKindClosedU)) {
            sides[0] = NewSide(*surface, u.Min(), v.Max(), u.Min(), v.Min(), 1, u.Min());  // west
            sides[1] = NewSide(*surface, u.Max(), v.Min(), u.Max(), v.Max(), 1, u.Max());  // east
        }
        if (!(kind & kObjectKindClosedV)) {
            sides[2] = NewSide(*surface, u.Min(), v.Min(), u.Max(), v.Min(), 0, v.Min());  // south
            sides[3] = NewSide(*surface, u.Max(), v.Max(), u.Min(), v.Max(), 0, v.Max());  // north
        }
        const bool wanted[4] = {!(kind & kObjectKindClosedU), !(kind & kObjectKindClosedU),
                                !(kind & kObjectKindClosedV), !(kind & kObjectKindClosedV)};
        bool failed = false;
        for (int i = 0; i < 4; ++i) failed = failed || (wanted[i] && !sides[i]);
        for (ON_CurveOnSurface* side : sides) {
            if (side && !failed)
                curves.Append(side);
            else
                delete side;
        }
        return failed ? -1 : curves.Count();
    }
    if (kind != kObjectKindNone && (kind & kObjectKindPolysurface)) {
        const auto* b = KAM_KindCast<const KAM_Rhino_Brep_Object>(feature.Get());
        const ON_Brep* brep = b ? b->GetONBrep() : nullptr;
        if (!brep) return -1;
        CollectBrepTrimCurvesOnSurface(*brep, curves);
        return curves.Count();
    }
    return -1;
}

bool CurveLiesAlongCurveOnSurface(const ON_Curve* a, const ON_Curve* b, double squaredTolerance) {
    if (!a || !b) return false;
    const auto* cos = ON_CurveOnSurface::Cast(b);
    if (!cos || !cos->m_c3) return false;
    const ON_Interval d = a->Domain();
    ON_3dPoint p[kAlongSamples];
    for (int i = 0; i < kAlongSamples; ++i) p[i] = a->PointAt(d.Min() + i * (d.Max() - d.Min()) / (kAlongSamples - 1));
    if (p[kAlongSamples - 1].DistanceTo(p[0]) <= kClosedCurveGap) {
        int hits = 0;
        for (const ON_3dPoint& q : p)
            if (Within(*cos, q, squaredTolerance) && ++hits >= kClosedCurveHits) return true;
        return false;
    }
    if (!Within(*cos, p[0], squaredTolerance) || !Within(*cos, p[kAlongSamples - 1], squaredTolerance)) return false;
    for (int i = 1; i < kAlongSamples - 1; ++i)
        if (Within(*cos, p[i], squaredTolerance)) return true;
    return false;
}
