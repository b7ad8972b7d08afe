// Trimmed faces between kernel and host (rules in face_conversions.h).
#include "document/conversions/face_conversions.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/conversions/chord_tolerance.h"
#include "document/conversions/curve_conversions.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "document/conversions/surface_conversions.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/curve_on_surface.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"

namespace {

// Edge assignment of a trim before its edge exists.
constexpr int kNoEdge = 2147483646;

// The host iso kind of a singular trim from the kernel's iso flags.
ON_BrepTrim::ISO SingularIso(int flags) {
    switch (flags) {
        case KAM_FaceTrim::kIsoConstantU: return ON_Surface::x_iso;
        case KAM_FaceTrim::kIsoConstantV: return ON_Surface::y_iso;
        case KAM_FaceTrim::kIsoConstantU | KAM_FaceTrim::kIsoAtMinimum: return ON_Surface::W_iso;
        case KAM_FaceTrim::kIsoConstantU | KAM_FaceTrim::kIsoAtMaximum: return ON_Surface::E_iso;
        case KAM_FaceTrim::kIsoConstantV | KAM_FaceTrim::kIsoAtMinimum: return ON_Surface::S_iso;
        case KAM_FaceTrim::kIsoConstantV | KAM_FaceTrim::kIsoAtMaximum: return ON_Surface::N_iso;
        default: return ON_Surface::not_iso;
    }
}

bool SurfacePoint(const KAM_Surface& surface, const KAM_Point2d& uv, KAM_Point3d& out) {
    double v[3];
    if (!KAM_IsSet(uv.x) || !KAM_IsSet(uv.y) || !surface.Evaluate(uv.x, uv.y, v, 0, 1, 1)) return false;
    out = KAM_Point3d(v[0], v[1], v[2]);
    return true;
}

// Squared distances within the tolerance's square; an unset tolerance matches any two points.
struct Matcher {
    double tolerance;
    bool operator()(const KAM_Point3d& a, const KAM_Point3d& b) const {
        if (!KAM_IsSet(tolerance)) return true;
        const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz <= tolerance * tolerance;
    }
};

ON_Curve* EdgeCurve(const KAM_NurbsCurve2d_ptr& curve, const KAM_Surface_ptr& surface,
                    const KAM_TessellationSettings& settings) {
    KAM_CurveOnSurface on_surface(KAM_Curve2d_ptr(curve), surface, true, false);
    KAM_PolylineCurve3d polyline;
    if (!on_surface.Tessellate(settings, polyline, nullptr)) return nullptr;
    const KAM_NurbsCurve3d_ptr nurbs = polyline.ToNurbsCurve();
    if (!nurbs || !nurbs->IsValid()) return nullptr;
    auto host = std::make_unique<ON_NurbsCurve>();
    if (!ConvertNurbsCurve3dToONNurbsCurve(*nurbs, *host)) return nullptr;
    return host.release();
}

}  // namespace

bool AddFaceTrimsToONBrep(const KAM_Surface_ptr& surface, const KAM_FaceLoop_ptr& loop,
                          const KAM_TessellationSettings& settings, ON_BrepFace& host_face) {
    ON_Brep* brep = host_face.Brep();
    if (!loop || !surface || !brep) return false;
    const int v0 = brep->m_V.Count(), c20 = brep->m_C2.Count(), c30 = brep->m_C3.Count();
    const double tol = loop->IsValid() ? loop->Tolerance() : KAM_UNSET_VALUE;
    const Matcher match{tol};
    const int n = loop->TrimCount();
    if (n == 0) return false;

    // Corners, corner indices per trim, seam partners, iso flags and singular trims.
    std::vector<KAM_Point3d> corners;
    std::vector<int> V(static_cast<size_t>(n) + 1, 0), E(static_cast<size_t>(n), kNoEdge), T(static_cast<size_t>(n), 0);
    std::vector<bool> S(static_cast<size_t>(n), false);
    std::vector<KAM_FaceTrim_ptr> trims;
    for (int i = 0; i < n; ++i) {
        const KAM_FaceTrim_ptr trim = loop->Trim(i);
        if (!trim) return false;
        trims.push_back(trim);
        KAM_Point3d s0, s1;
        if (!SurfacePoint(*surface, trim->StartPoint(), s0) || !SurfacePoint(*surface, trim->EndPoint(), s1))
            return false;
        if (i == 0) corners.push_back(s0);
        if (match(s0, s1)) {
            const KAM_Interval interval = trim->Interval();
            const KAM_Curve2d_ptr curve = trim->Curve();
            const double mid =
                KAM_IsSet(interval.t0) && KAM_IsSet(interval.t1) ? 0.5 * (interval.t0 + interval.t1) : KAM_UNSET_VALUE;
            KAM_Point2d uv;
            KAM_Point3d middle;
            if (!curve || !KAM_IsSet(mid) || !curve->EvPoint(mid, uv, 1) || !SurfacePoint(*surface, uv, middle))
                return false;
            S[static_cast<size_t>(i)] = match(middle, s0);
            V[static_cast<size_t>(i) + 1] = V[static_cast<size_t>(i)];
        } else {
            int j = -1;
            for (int k = 0; k < static_cast<int>(corners.size()) && j < 0; ++k)
                if (match(corners[static_cast<size_t>(k)], s1)) j = k;
            if (j < 0) {
                corners.push_back(s1);
                V[static_cast<size_t>(i) + 1] = static_cast<int>(corners.size()) - 1;
            } else {
                V[static_cast<size_t>(i) + 1] = j;
                for (int k = 0; k < i; ++k)
                    if (V[static_cast<size_t>(k)] == j && V[static_cast<size_t>(k) + 1] == V[static_cast<size_t>(i)]) {
                        E[static_cast<size_t>(i)] = k;
                        E[static_cast<size_t>(k)] = k;
                        break;
                    }
            }
        }
        T[static_cast<size_t>(i)] = trim->GetIsoType();
    }
    // Only two iso trims between the same corners in opposite directions share an edge.
    for (int i = 0; i < n; ++i) {
        const int k = E[static_cast<size_t>(i)];
        if (k == kNoEdge || k == i) continue;
        if (T[static_cast<size_t>(i)] == 0 || T[static_cast<size_t>(k)] == 0) {
            E[static_cast<size_t>(i)] = kNoEdge;
            E[static_cast<size_t>(k)] = kNoEdge;
        }
    }

    ON_BrepLoop& host_loop = brep->NewLoop(
        loop->LoopType() == KAM_FaceLoop::kOuterLoop ? ON_BrepLoop::outer : ON_BrepLoop::inner, host_face);
    const int loop_index = host_loop.m_loop_index;
    for (const KAM_Point3d& p : corners) (void)brep->NewVertex(ON_3dPoint(p.x, p.y, p.z), tol);

    // The parameter curves in loop direction, and the edge curves: a polyline through the
    // tessellation of each trim that owns its edge on the surface. The surface is a copy, so that
    // extending it over a trim leaves the face as it was.
    const KAM_Surface_ptr carrier(surface->Duplicate());
    if (!carrier) return false;
    int edges = 0;
    for (int i = 0; i < n; ++i) {
        const KAM_NurbsCurve2d_ptr curve = trims[static_cast<size_t>(i)]->ToNurbsCurve();
        if (!curve) return false;
        auto host2d = std::make_unique<ON_NurbsCurve>();
        if (!ConvertNurbsCurve2dToONParameterCurve(*curve, *host2d)) return false;
        (void)brep->AddTrimCurve(host2d.release());
        int& e = E[static_cast<size_t>(i)];
        if ((e == kNoEdge || e == i) && !S[static_cast<size_t>(i)]) {
            e = edges++;
            ON_Curve* c3 = EdgeCurve(curve, carrier, settings);
            if (!c3) return false;
            (void)brep->AddEdgeCurve(c3);
        } else if (e != kNoEdge && e != i && !S[static_cast<size_t>(i)]) {
            if (S[static_cast<size_t>(e)]) return false;  // a seam partner stays on one point: no edge to share
            e = -1 - E[static_cast<size_t>(e)];
        }
    }

    // The trims. An edge polyline lies within the chord tolerance of its trims, so its tolerance is
    // that when the face tolerance is smaller.
    const double edge_tol = KAM_IsSet(tol) ? std::max(tol, settings.chordTolerance) : tol;
    const ON_Surface* host_surface = host_face.SurfaceOf();
    for (int i = 0; i < n; ++i) {
        const int c2 = c20 + i;
        ON_BrepLoop& l = brep->m_L[loop_index];
        ON_BrepTrim* made = nullptr;
        const int e = E[static_cast<size_t>(i)];
        if (S[static_cast<size_t>(i)]) {
            const ON_BrepVertex* vertex = brep->Vertex(v0 + V[static_cast<size_t>(i)]);
            if (!vertex) return false;
            made = &brep->NewSingularTrim(*vertex, l, SingularIso(T[static_cast<size_t>(i)]), c2);
            made->m_type = ON_BrepTrim::singular;
        } else if (e >= 0) {
            ON_BrepVertex* a = brep->Vertex(v0 + V[static_cast<size_t>(i)]);
            ON_BrepVertex* b = brep->Vertex(v0 + V[static_cast<size_t>(i) + 1]);
            if (!a || !b) return false;
            ON_BrepEdge& edge = brep->NewEdge(*a, *b, c30 + e, nullptr, ON_UNSET_VALUE);
            edge.m_tolerance = edge_tol;
            made = &brep->NewTrim(edge, false, l, c2);
            made->m_type = ON_BrepTrim::boundary;
        } else {
            ON_BrepEdge* edge = brep->Edge(c30 + (-1 - e));
            if (!edge) return false;
            made = &brep->NewTrim(*edge, true, l, c2);
            made->m_type = ON_BrepTrim::seam;
        }
        made->m_tolerance[0] = made->m_tolerance[1] = tol;
        if (!S[static_cast<size_t>(i)] && host_surface) made->m_iso = host_surface->IsIsoparametric(*made);
    }
    return true;
}

KAM_TessellationSettings FaceEdgeTessellationSettings(double chord_tolerance) {
    KAM_TessellationSettings s;
    s.initialSegmentCount = 10;
    s.insertCount = 1;
    s.minimumLength = 0.01;
    s.maximumLength = -1.0;
    s.chordTolerance = chord_tolerance;
    s.angleTolerance = -1.0;
    return s;
}

bool ConvertFaceToONBrep(const KAM_Face& face, ON_Brep& out, const KAM_TessellationSettings& settings) {
    out.Destroy();
    if (!face.IsValid()) return false;
    ON_Surface* host = nullptr;
    if (!ConvertSurfaceToONSurface(face.Surface(), host)) return false;
    if (out.AddSurface(host) != 0) {
        out.Destroy();
        return false;
    }
    ON_BrepFace& host_face = out.NewFace(0);
    for (int i = 0; i < face.LoopCount(); ++i) {
        if (!AddFaceTrimsToONBrep(face.Surface(), face.Loop(i), settings, host_face)) {
            out.Destroy();
            return false;
        }
    }
    return out.IsValid();
}

bool ConvertFaceToONBrep(const KAM_Face& face, ON_Brep& out) {
    // The document is the user-interface thread's: a worker converts as without a document.
    const double chord = RhinoApp().OnUiThread() ? GetActiveDocumentChordTolerance() : kNoDocumentChordTolerance;
    return ConvertFaceToONBrep(face, out, FaceEdgeTessellationSettings(chord));
}

bool ConvertONBrepFaceToFace(const ON_BrepFace& face, KAM_Face_ptr& out, double tolerance) {
    const ON_Surface* surface = face.SurfaceOf();
    if (!face.IsValid() || !surface) return false;
    KAM_Surface_ptr kernel;
    if (!ConvertONSurfaceToSurface(*surface, kernel, true)) return false;
    if (tolerance < 0.0) tolerance = kBrepFaceTolerance;
    tolerance = std::min(tolerance, kBrepFaceMaximumTolerance);
    (void)out.Attach(new KAM_Face(kernel, tolerance));
    for (int i = 0; i < face.LoopCount(); ++i) {
        const ON_BrepLoop* loop = face.Loop(i);
        KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
        if (!loop || !loop->IsValid() || !ConvertONBrepLoopToFaceTrims(*loop, trims, true)) return false;
        if (i == 0 ? !out->AddOuterLoop(trims) : trims.IsEmpty() || !out->AddInnerLoop(trims)) return false;
    }
    return true;
}

bool ConvertONBrepLoopToFaceTrims(const ON_BrepLoop& loop, KAM_ObjectArray<KAM_FaceTrim_ptr>& out, bool go_on) {
    out.SetCount(loop.TrimCount());
    for (int i = 0; i < out.GetCount(); ++i) out[i] = KAM_FaceTrim_ptr();
    for (int i = 0; i < loop.TrimCount() && go_on; ++i) {
        const ON_BrepTrim* trim = loop.Trim(i);
        std::unique_ptr<ON_NurbsCurve> form(trim ? trim->NurbsCurve() : nullptr);
        auto curve = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d());
        go_on = form && form->IsValid() && ConvertONNurbsCurveToNurbsCurve2d(*form, *curve);
        if (go_on) out[i] = KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr(curve)));
    }
    return go_on;
}

bool ConvertONBrepToFaces(const ON_Brep& brep, KAM_ObjectArray<KAM_Face_ptr>& out, bool go_on) {
    out.SetCount(brep.m_F.Count());
    for (int i = 0; i < out.GetCount(); ++i) out[i] = KAM_Face_ptr();
    for (int i = 0; i < brep.m_F.Count() && go_on; ++i) {
        const ON_BrepFace* face = brep.Face(i);
        go_on = face && ConvertONBrepFaceToFace(*face, out[i], kBrepFaceTolerance);
    }
    return go_on;
}
