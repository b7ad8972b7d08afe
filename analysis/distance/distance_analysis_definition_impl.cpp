// The distance analysis computation: which closest-point query serves which pair of kinds, how the
// results of several references combine, and the projection onto the construction plane.
#include "analysis/distance/distance_analysis_definition_impl.h"

#include <cfloat>
#include <cmath>

#include "analysis/geometry/curve_deviation.h"
#include "analysis/geometry/surface_deviation.h"
#include "document/conversions/face_conversions.h"
#include "document/conversions/surface_conversions.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/closest_points_between_curves.h"
#include "kernel/queries/curve_surface_queries.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/queries/surface_surface_queries.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_closest_point.h"
#include "kernel/strips/face_face_queries.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view.h"

namespace {

constexpr double kFaceTolerance = 0.001;
constexpr double kNaturalFaceTolerance = 1e-6;

double Straight(const KAM_Point3d& a, const KAM_Point3d& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    const double s = dx * dx + dy * dy + dz * dz;
    return s > 0.0 ? std::sqrt(s) : 0.0;
}

KAM_Point3d FromON(const ON_3dPoint& p) { return KAM_Point3d(p.x, p.y, p.z); }
ON_3dPoint ToON(const KAM_Point3d& p) { return ON_3dPoint(p.x, p.y, p.z); }

constexpr int kMeshGraphLines = 30;
constexpr int kMeshGraphPoints = 30;

// The smallest sample distance of a deviation against a mesh with its sample and foot; false when
// the deviation kept no sample.
bool MinimumOf(const KAM_SurfaceDeviation& deviation, double& distance, KAM_Point3d& a, KAM_Point3d& b) {
    if (!deviation.Valid || deviation.LineCount < 1 || deviation.MinLine < 0 || deviation.MinIndex < 0) return false;
    if (deviation.MinLine >= deviation.SampleLines.Count() || deviation.MinLine >= deviation.GraphLines.Count())
        return false;
    const ON_Polyline* samples = deviation.SampleLines[deviation.MinLine];
    const ON_Polyline* feet = deviation.GraphLines[deviation.MinLine];
    if (!samples || !feet || deviation.MinIndex >= samples->Count() || deviation.MinIndex >= feet->Count())
        return false;
    if (!std::isfinite(deviation.MinDeviation)) return false;
    distance = deviation.MinDeviation;
    a = FromON((*samples)[deviation.MinIndex]);
    b = FromON((*feet)[deviation.MinIndex]);
    return true;
}

}  // namespace

// One object read for the measurement; what could not be read stays empty.
struct KAM_DistanceAnalysisDefinitionImpl::Input {
    enum Kind { kNone, kPoint, kCurve, kSurface, kFace, kBrep, kMesh };
    Kind kind = kNone;
    KAM_Point3d point{0, 0, 0};
    KAM_Curve3d_ptr curve;
    KAM_Surface_ptr surface;
    KAM_Face_ptr face;
    bool faceComplete = false;  // false: the face conversion failed part way
    const ON_Brep* brep = nullptr;
    bool brepValid = false;
    bool allFaces = false;  // every face of a valid brep converted
    KAM_ObjectArray<KAM_Face_ptr> faces{10};
    const ON_Mesh* mesh = nullptr;
    const ON_Curve* onCurve = nullptr;  // the host curve, for the mesh measurement

    bool Read(const KAM_FeatureObj_ptr& feature) {
        const auto* wrapper = KAM_KindCast<const KAM_Rhino_Object>(feature.Get());
        if (!wrapper) return false;
        switch (wrapper->GetFeatureKind()) {
            case KAM_FeatureObj::kFeaturePoint: {
                ON_3dPoint p;
                if (!GetPointFeatureLocation(feature, p)) return false;
                point = FromON(p);
                kind = kPoint;
                return true;
            }
            case KAM_FeatureObj::kFeatureCurve:
            case KAM_FeatureObj::kFeaturePolylineCurve:
            case KAM_FeatureObj::kFeatureEdge:
                curve = KAM_Curve3d_ptr(GetFeatureKernelGeometry(feature));
                onCurve = GetFeatureONCurve(feature);
                if (!curve) return false;
                kind = kCurve;
                return true;
            case KAM_FeatureObj::kFeatureSurface: {
                const auto* surfaceObject = KAM_KindCast<const KAM_Rhino_Surface_Object>(wrapper);
                if (surfaceObject && surfaceObject->IsTrimmedFace()) {
                    const ON_BrepFace* hostFace = wrapper->GetONBrepFace();
                    if (!hostFace) return false;
                    faceComplete = ConvertONBrepFaceToFace(*hostFace, face, kFaceTolerance);
                    if (!face) return false;
                    kind = kFace;
                    return true;
                }
                surface = KAM_Surface_ptr(GetFeatureKernelGeometry(feature));
                if (!surface) return false;
                kind = kSurface;
                return true;
            }
            case KAM_FeatureObj::kFeaturePolysurface:
                brep = GetFeatureONBrep(feature);
                if (!brep) return false;
                brepValid = brep->IsValid();
                if (brepValid) allFaces = ConvertONBrepToFaces(*brep, faces, true);
                kind = kBrep;
                return true;
            case KAM_FeatureObj::kFeatureMesh:
                mesh = GetFeatureONMesh(feature);
                if (!mesh) return false;
                kind = kMesh;
                return true;
            default: return false;
        }
    }
    // The surface as a face with its natural boundary, or the trimmed face.
    KAM_Face_ptr AsFace() const {
        if (kind == kFace) return face;
        if (kind != kSurface) return {};
        return KAM_Face_ptr::Adopt(new KAM_Face(surface, kNaturalFaceTolerance));
    }
};

KAM_DistanceAnalysisDefinitionImpl::KAM_DistanceAnalysisDefinitionImpl()
    : m_distance(DBL_MAX), m_label(KAM_AnalysisResultDistanceLabel_ptr::Adopt(new KAM_AnalysisResultDistanceLabel)) {
    // Left invalid on purpose: without a stored plane a projection without a view takes world XY.
    (void)m_plane.CreateFromNormal(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 0));
}

bool KAM_DistanceAnalysisDefinitionImpl::Calculate(const KAM_FeatureList& group0, const KAM_FeatureList& group1) {
    m_distance = KAM_UNSET_VALUE;
    m_a = m_b = KAM_Point3d(0, 0, 0);
    if (group0.GetCount() == 0 || group1.GetCount() == 0) return false;
    Input first;
    if (!first.Read(group0[0])) return false;
    const bool meshFirst = first.kind == Input::kMesh;
    double best = DBL_MAX;
    KAM_Point3d bestA(0, 0, 0), bestB(0, 0, 0);
    for (int i = 0; i < group1.GetCount(); ++i) {
        Input second;
        if (!second.Read(group1[i])) continue;
        Measure(first, second);
        if (meshFirst && m_distance < best) {
            best = m_distance;
            bestA = m_a;
            bestB = m_b;
        }
    }
    if (meshFirst) {
        m_distance = best;
        m_a = bestA;
        m_b = bestB;
    }
    // Nothing measured: no number to show, and the owner writes no result.
    if (m_distance == KAM_UNSET_VALUE || m_distance == DBL_MAX || !std::isfinite(m_distance)) {
        m_distance = KAM_UNSET_VALUE;
        return false;
    }
    UpdateLabel();
    return true;
}

void KAM_DistanceAnalysisDefinitionImpl::Measure(const Input& first, const Input& second) {
    using K = Input;
    KAM_Point3d a, b;
    double d = KAM_UNSET_VALUE;
    // "always": stored whatever the query answers; "if set": only a set answer.
    auto always = [&](double value, const KAM_Point3d& pa, const KAM_Point3d& pb) {
        m_distance = value;
        m_a = pa;
        m_b = pb;
    };
    auto ifSet = [&](double value, const KAM_Point3d& pa, const KAM_Point3d& pb) {
        if (value != KAM_UNSET_VALUE) always(value, pa, pb);
    };
    switch (first.kind) {
        case K::kPoint:
            switch (second.kind) {
                case K::kPoint: always(Straight(first.point, second.point), first.point, second.point); return;
                case K::kCurve:
                    ClosestPointOnCurve(first.point, second.curve, b, nullptr, &d);
                    always(d, first.point, b);
                    return;
                case K::kFace:
                    ClosestPointOnFace(first.point, *second.face, b, nullptr, &d);
                    always(d, first.point, b);
                    return;
                case K::kSurface: {
                    int flags[2] = {0, 0};
                    ClosestPointOnSurface(first.point, second.surface, b, nullptr, &d, flags);
                    always(d, first.point, b);
                    return;
                }
                case K::kBrep: MeasurePointToBrep(first.point, second); return;
                case K::kMesh: MeasurePointToMesh(first.point, second); return;
                default: return;
            }
        case K::kCurve:
            switch (second.kind) {
                case K::kPoint:
                    ClosestPointOnCurve(second.point, first.curve, a, nullptr, &d);
                    always(d, a, second.point);
                    return;
                case K::kCurve:
                    d = ClosestPointsBetweenCurves(first.curve, second.curve, &a, &b, nullptr, nullptr);
                    ifSet(d, a, b);
                    return;
                case K::kFace:
                    d = ClosestPointsCurveFace(first.curve, *second.face, &a, &b, nullptr, nullptr);
                    always(d, a, b);
                    return;
                case K::kSurface:
                    d = ClosestPointsCurveSurface(first.curve, second.surface, &a, &b, nullptr, nullptr);
                    ifSet(d, a, b);
                    return;
                case K::kBrep: MeasureCurveToBrep(first, second); return;
                case K::kMesh: MeasureCurveToMesh(first, second); return;
                default: return;
            }
        case K::kSurface:
        case K::kFace: {
            // A face that converted only in part is measured against points, curves and meshes only.
            const bool whole = first.kind == K::kSurface || first.faceComplete;
            switch (second.kind) {
                case K::kPoint:
                    if (first.kind == K::kFace) {
                        ClosestPointOnFace(second.point, *first.face, a, nullptr, &d);
                    } else {
                        int flags[2] = {0, 0};
                        ClosestPointOnSurface(second.point, first.surface, a, nullptr, &d, flags);
                    }
                    always(d, a, second.point);
                    return;
                case K::kCurve:
                    if (first.kind == K::kFace)
                        d = ClosestPointsCurveFace(second.curve, *first.face, &b, &a, nullptr, nullptr);
                    else
                        d = ClosestPointsCurveSurface(second.curve, first.surface, &b, &a, nullptr, nullptr);
                    ifSet(d, a, b);
                    return;
                case K::kFace:
                case K::kSurface: {
                    if (!whole) return;
                    if (first.kind == K::kSurface && second.kind == K::kSurface) {
                        d = ClosestPointsBetweenSurfaces(first.surface, second.surface, &a, &b);
                        ifSet(d, a, b);
                        return;
                    }
                    const KAM_Face_ptr fa = first.AsFace(), fb = second.AsFace();
                    if (!fa || !fb) return;
                    d = ClosestPointsBetweenFaces(*fa, *fb, &a, &b);
                    // A trimmed face against an untrimmed surface puts A on the surface.
                    if (first.kind == K::kFace && second.kind == K::kSurface)
                        ifSet(d, b, a);
                    else
                        ifSet(d, a, b);
                    return;
                }
                case K::kBrep:
                    if (whole) MeasureFaceToBrep(first, second);
                    return;
                case K::kMesh:
                    if (first.kind == K::kFace)
                        MeasureFaceToMesh(first, second);
                    else
                        MeasureSurfaceToMesh(first, second);
                    return;
                default: return;
            }
        }
        case K::kBrep:
            switch (second.kind) {
                case K::kPoint: MeasurePointToBrep(second.point, first); return;
                case K::kCurve: MeasureCurveToBrep(second, first); return;
                case K::kFace:
                    if (second.faceComplete) MeasureFaceToBrep(second, first);
                    return;
                case K::kSurface: MeasureFaceToBrep(second, first); return;
                case K::kBrep: MeasureBrepToBrep(first, second); return;
                case K::kMesh: MeasureBrepToMesh(first, second); return;
                default: return;
            }
        case K::kMesh:
            switch (second.kind) {
                case K::kPoint: MeasurePointToMesh(second.point, first); return;
                case K::kCurve: MeasureCurveToMesh(second, first); return;
                // A face that converted only in part is still measured against the mesh.
                case K::kFace: MeasureFaceToMesh(second, first); return;
                case K::kSurface: MeasureSurfaceToMesh(second, first); return;
                case K::kBrep: MeasureBrepToMesh(second, first); return;
                case K::kMesh: MeasureMeshToMesh(first, second); return;
                default: return;
            }
        default: return;
    }
}

void KAM_DistanceAnalysisDefinitionImpl::MeasurePointToMesh(const KAM_Point3d& p, const Input& mesh) {
    if (!mesh.mesh) return;
    ON_MESH_POINT found;
    if (!mesh.mesh->GetClosestPoint(ToON(p), &found, DBL_MAX)) return;
    m_b = FromON(found.m_P);
    m_distance = Straight(p, m_b);
    m_a = p;
}

void KAM_DistanceAnalysisDefinitionImpl::MeasureCurveToMesh(const Input& curve, const Input& mesh) {
    if (!curve.onCurve || !mesh.mesh) return;
    KAM_CurveDeviation deviation;
    if (!deviation.ComputeCurveToMesh(curve.onCurve, mesh.mesh, 100) || !deviation.Valid) return;
    const ON_Polyline* samples = deviation.SamplePoints;
    const ON_Polyline* feet = deviation.GraphPoints;
    if (!samples || !feet || samples->Count() == 0 || feet->Count() != samples->Count()) return;
    // Each sample with its foot on the mesh: the nearest pair, the earlier of equal ones.
    int best = 0;
    double distance = (*samples)[0].DistanceTo((*feet)[0]);
    for (int i = 1; i < samples->Count(); ++i) {
        const double d = (*samples)[i].DistanceTo((*feet)[i]);
        if (d < distance) distance = d, best = i;
    }
    m_distance = distance;
    m_a = FromON((*samples)[best]);
    m_b = FromON((*feet)[best]);
}

void KAM_DistanceAnalysisDefinitionImpl::MeasurePointToBrep(const KAM_Point3d& p, const Input& brep) {
    if (!brep.brep) return;
    m_distance = DBL_MAX;
    for (int i = 0; i < brep.faces.GetCount(); ++i) {
        if (!brep.faces[i]) continue;
        KAM_Point3d q;
        double d = KAM_UNSET_VALUE;
        ClosestPointOnFace(p, *brep.faces[i], q, nullptr, &d);
        // Of equal distances the later face stands.
        if (d <= m_distance) {
            m_distance = d;
            m_a = p;
            m_b = q;
        }
    }
}

void KAM_DistanceAnalysisDefinitionImpl::MeasureCurveToBrep(const Input& curve, const Input& brep) {
    if (!brep.brep) return;
    m_distance = DBL_MAX;
    for (int i = 0; i < brep.faces.GetCount(); ++i) {
        if (!brep.faces[i]) continue;
        KAM_Point3d a, b;
        const double d = ClosestPointsCurveFace(curve.curve, *brep.faces[i], &a, &b, nullptr, nullptr);
        if (d <= m_distance) {
            m_distance = d;
            m_a = a;
            m_b = b;
        }
    }
}

void KAM_DistanceAnalysisDefinitionImpl::MeasureFaceToBrep(const Input& face, const Input& brep) {
    if (!brep.brep || !brep.brepValid || !brep.allFaces) return;
    m_distance = DBL_MAX;
    for (int i = 0; i < brep.faces.GetCount(); ++i) {
        if (!brep.faces[i]) continue;
        KAM_Point3d a, b;
        const double d = face.kind == Input::kSurface ? ClosestPointsSurfaceFace(face.surface, *brep.faces[i], &a, &b)
                                                      : ClosestPointsBetweenFaces(*face.face, *brep.faces[i], &a, &b);
        if (d <= m_distance) {
            m_distance = d;
            m_a = a;
            m_b = b;
        }
    }
}

void KAM_DistanceAnalysisDefinitionImpl::MeasureBrepToBrep(const Input& first, const Input& second) {
    if (!first.brep || !second.brep || !first.allFaces || !second.allFaces) return;
    m_distance = DBL_MAX;
    for (int i = 0; i < first.faces.GetCount(); ++i)
        for (int j = 0; j < second.faces.GetCount(); ++j) {
            if (!first.faces[i] || !second.faces[j]) continue;
            KAM_Point3d a, b;
            const double d = ClosestPointsBetweenFaces(*first.faces[i], *second.faces[j], &a, &b);
            if (d <= m_distance) {
                m_distance = d;
                m_a = a;
                m_b = b;
            }
        }
}

void KAM_DistanceAnalysisDefinitionImpl::MeasureSurfaceToMesh(const Input& surface, const Input& mesh) {
    if (!surface.surface || !mesh.mesh) return;
    // The iso-lines are sampled on the host form of the surface, which only a NURBS surface has here.
    const KAM_Geometry_ptr copy = surface.surface->Duplicate();
    const auto* nurbs = KAM_KindCast<const KAM_NurbsSurface>(copy.Get());
    if (!nurbs || !nurbs->IsValid()) return;
    ON_NurbsSurface host;
    if (!ConvertNurbsSurfaceToONNurbsSurface(*nurbs, host)) return;
    KAM_SurfaceDeviation deviation;
    ON_SimpleArray<ON_PolylineCurve*> lines = deviation.BuildIsoLineGraphs(&host, kMeshGraphLines, kMeshGraphPoints);
    const bool measured = deviation.MeasureLinesToGeometry(lines, &host, mesh.mesh);
    for (int i = 0; i < lines.Count(); ++i) delete lines[i];
    double d;
    KAM_Point3d a, b;
    if (!measured || !MinimumOf(deviation, d, a, b)) return;
    m_distance = d;
    m_a = a;
    m_b = b;
}

void KAM_DistanceAnalysisDefinitionImpl::MeasureFaceToMesh(const Input& face, const Input& mesh) {
    if (!face.face || !mesh.mesh) return;
    ON_Brep brep;
    if (!ConvertFaceToONBrep(*face.face, brep) || brep.m_F.Count() < 1) return;
    KAM_SurfaceDeviation deviation;
    double d;
    KAM_Point3d a, b;
    if (!deviation.ComputeSurfaceToGeometry(&brep.m_F[0], kMeshGraphLines, kMeshGraphPoints, mesh.mesh) ||
        !MinimumOf(deviation, d, a, b))
        return;
    m_distance = d;
    m_a = a;
    m_b = b;
}

void KAM_DistanceAnalysisDefinitionImpl::MeasureBrepToMesh(const Input& brep, const Input& mesh) {
    // The faces are sampled as they are: no validity test and no kernel conversion.
    if (!brep.brep || !mesh.mesh || brep.brep->m_F.Count() < 1) return;
    m_distance = DBL_MAX;
    KAM_SurfaceDeviation deviation;
    for (int i = 0; i < brep.brep->m_F.Count(); ++i) {
        double d;
        KAM_Point3d a, b;
        if (!deviation.ComputeSurfaceToGeometry(&brep.brep->m_F[i], kMeshGraphLines, kMeshGraphPoints, mesh.mesh) ||
            !MinimumOf(deviation, d, a, b))
            continue;
        // Of equal distances the later face stands.
        if (d <= m_distance) {
            m_distance = d;
            m_a = a;
            m_b = b;
        }
    }
}

void KAM_DistanceAnalysisDefinitionImpl::MeasureMeshToMesh(const Input& first, const Input& second) {
    if (!first.mesh || !second.mesh) return;
    KAM_SurfaceDeviation deviation;
    double d;
    KAM_Point3d a, b;
    if (!deviation.MeasurePolylineToMesh(first.mesh, second.mesh) || !MinimumOf(deviation, d, a, b)) return;
    if (d <= m_distance) {
        m_distance = d;
        m_a = a;
        m_b = b;
    }
}

void KAM_DistanceAnalysisDefinitionImpl::ProjectToCPlane() {
    ON_Plane plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1));
    if (CRhinoView* view = RhinoApp().ActiveView()) {
        const ON_Plane& cplane = view->ActiveViewport().ConstructionPlane().m_plane;
        plane = cplane;
        (void)m_plane.CreateFromNormal(KAM_Point3d(cplane.origin.x, cplane.origin.y, cplane.origin.z),
                                       KAM_Point3d(cplane.zaxis.x, cplane.zaxis.y, cplane.zaxis.z));
    } else if (m_plane.IsValid()) {
        ON_Plane stored;
        if (stored.CreateFromNormal(ToON(m_plane.origin),
                                    ON_3dVector(m_plane.zAxis.x, m_plane.zAxis.y, m_plane.zAxis.z)))
            plane = stored;
    }
    if (!plane.IsValid()) return;
    const ON_3dPoint a = plane.ClosestPointTo(ToON(m_a)), b = plane.ClosestPointTo(ToON(m_b));
    m_projectedA = FromON(a);
    m_projectedB = FromON(b);
    m_distance = a.DistanceTo(b);
}

void KAM_DistanceAnalysisDefinitionImpl::UpdateLabel() {
    m_label->SetPoints(ToON(m_a), ToON(m_b));
    m_label->SetProjected(m_projectToCPlane);
    if (m_projectToCPlane) {
        ProjectToCPlane();
        m_label->SetProjectedPoints(ToON(m_projectedA), ToON(m_projectedB));
    }
    // 4 decimals, up to 6 while a small distance would show as zero.
    m_label->SetText(KAM_WString(m_projectToCPlane ? L"2D: " : L"3D: ", m_distance, 4, 6));
}
