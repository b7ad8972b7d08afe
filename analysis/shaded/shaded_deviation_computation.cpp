// The shaded deviation computation and its false-colour conduit.
#include "analysis/shaded/shaded_deviation_computation.h"

#include <algorithm>
#include <cmath>

#include "analysis/geometry/curvature_analysis_calculation.h"
#include "display/displayables/display_label.h"
#include "display/displayables/display_parameter.h"
#include "display/displayables/displayable_primitives.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_uuid.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_project_points.h"

namespace {

constexpr double kRefinementTolerance = 1e-6;
constexpr int kSizeSamples = 16;

void DeferredRedraw() {
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
}

CRhinoObject* HostObjectOf(const KAM_FeatureObj_ptr& feature) {
    const auto* wrapper = KAM_KindCast<KAM_Rhino_Object>(feature.Get());
    return wrapper ? wrapper->GetHostObject() : nullptr;
}

// The longest sampled iso polyline along dir over a few stations across the other direction.
bool IsoLength(const ON_Surface& surface, int dir, double& length) {
    const ON_Interval along = surface.Domain(dir), across = surface.Domain(1 - dir);
    length = 0.0;
    for (int k = 0; k <= 4; ++k) {
        const double c = across.ParameterAt(k / 4.0);
        double sum = 0.0;
        ON_3dPoint previous;
        for (int i = 0; i <= kSizeSamples; ++i) {
            const double a = along.ParameterAt(double(i) / kSizeSamples);
            ON_3dPoint p;
            if (!(dir == 0 ? surface.EvPoint(a, c, p) : surface.EvPoint(c, a, p))) return false;
            if (i > 0) sum += p.DistanceTo(previous);
            previous = p;
        }
        length = std::max(length, sum);
    }
    return true;
}

using ClosestPoint = bool (*)(const void* geometry, const ON_3dPoint& vertex, ON_3dPoint& closest);

bool FillDistances(const void* geometry, ClosestPoint query, KAM_ON_ValueMesh& valueMesh) {
    if (!valueMesh.m_mesh) return false;
    const bool isSigned = valueMesh.m_mesh->HasVertexNormals();
    const ON_MeshTopology& top = valueMesh.m_mesh->Topology();
    const int count = std::min(valueMesh.m_count, top.TopVertexCount());
    for (int i = 0; i < count; ++i) {
        const ON_3dPoint v(top.TopVertexPoint(i));
        ON_3dPoint c;
        if (!query(geometry, v, c)) return false;
        SetVertexDistance(isSigned, i, v, c, valueMesh);
    }
    return true;
}

bool PointQuery(const void* g, const ON_3dPoint&, ON_3dPoint& c) {
    c = *static_cast<const ON_3dPoint*>(g);
    return true;
}

bool CurveQuery(const void* g, const ON_3dPoint& v, ON_3dPoint& c) {
    const auto& curve = *static_cast<const ON_Curve*>(g);
    double t = 0.0;
    return curve.GetClosestPoint(v, &t) && curve.EvPoint(t, c);
}

bool MeshQuery(const void* g, const ON_3dPoint& v, ON_3dPoint& c) {
    ON_MESH_POINT point;
    if (!static_cast<const ON_Mesh*>(g)->GetClosestPoint(v, &point)) return false;
    c = point.m_P;
    return true;
}

bool SurfaceQuery(const void* g, const ON_3dPoint& v, ON_3dPoint& c) {
    const auto& surface = *static_cast<const ON_Surface*>(g);
    double s = 0.0, t = 0.0;
    return surface.GetClosestPoint(v, &s, &t) && surface.EvPoint(s, t, c);
}

bool BrepQuery(const void* g, const ON_3dPoint& v, ON_3dPoint& c) {
    return RhinoBrepClosestPoint(*static_cast<const ON_Brep*>(g), v, c);
}

}  // namespace

KAM_ShadedDistanceDisplay::KAM_ShadedDistanceDisplay() { BuildDistanceRamp(); }

void KAM_ShadedDistanceDisplay::BuildColorRamp() { BuildDistanceRamp(); }

void KAM_ShadedDistanceDisplay::BuildDistanceRamp() {
    FreeBuffers();
    KAM_ShadedNormalCurvatureDisplay::BuildColorRamp();
}

bool GetSurfaceSize(const ON_Surface& surface, double* width, double* height) {
    if (!width || !height || !surface.IsValid()) return false;
    double w = 0.0, h = 0.0;
    if (!IsoLength(surface, 0, w) || !IsoLength(surface, 1, h)) return false;
    if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h)) return false;
    *width = w;
    *height = h;
    return true;
}

void SetVertexDistance(bool isSigned, int i, const ON_3dPoint& vertex, const ON_3dPoint& closest,
                       KAM_ON_ValueMesh& valueMesh) {
    const ON_3dVector offset = closest - vertex;
    double value = offset.Length();
    if (isSigned) {
        if (!valueMesh.m_mesh) {
            value = kValueUnset;
        } else {
            const ON_MeshTopology& top = valueMesh.m_mesh->Topology();
            ON_3dVector n(0.0, 0.0, 0.0);
            if (i >= 0 && i < top.TopVertexCount()) {
                const ON_MeshTopologyVertex& tv = top.m_topv[i];
                for (int k = 0; k < tv.m_v_count; ++k) n = n + ON_3dVector(valueMesh.m_mesh->m_N[tv.m_vi[k]]);
            }
            (void)n.Unitize();
            if (offset.x * n.x + offset.y * n.y + offset.z * n.z < 0.0) value = -value;
        }
    }
    valueMesh.SetValue(i, value);
}

bool ComputeReferenceDistances(const KAM_FeatureObj_ptr& reference, KAM_ON_ValueMesh& valueMesh) {
    if (!reference) return false;
    switch (reference->GetFeatureKind()) {
        case KAM_FeatureObj::kFeaturePoint: {
            ON_3dPoint point;
            if (!GetFeaturePoint(reference, point)) return false;
            return FillDistances(&point, PointQuery, valueMesh);
        }
        case KAM_FeatureObj::kFeatureCurve:
        case KAM_FeatureObj::kFeaturePolylineCurve: {
            const ON_Curve* curve = GetFeatureONCurve(reference);
            if (!curve || (reference->GetFeatureKind() == KAM_FeatureObj::kFeaturePolylineCurve &&
                           !ON_PolylineCurve::Cast(curve)))
                return false;
            return FillDistances(curve, CurveQuery, valueMesh);
        }
        case KAM_FeatureObj::kFeatureMesh: {
            const ON_Mesh* mesh = GetFeatureONMesh(reference);
            return mesh && FillDistances(mesh, MeshQuery, valueMesh);
        }
        case KAM_FeatureObj::kFeatureSurface: {
            const ON_Surface* surface = GetFeatureONSurface(reference);
            // Measured untrimmed: a face answers its underlying surface.
            if (const ON_BrepFace* face = ON_BrepFace::Cast(surface)) surface = face->SurfaceOf();
            return surface && FillDistances(surface, SurfaceQuery, valueMesh);
        }
        case KAM_FeatureObj::kFeaturePolysurface: {
            const ON_Brep* brep = GetFeatureONBrep(reference);
            return brep && FillDistances(brep, BrepQuery, valueMesh);
        }
        default: return false;
    }
}

KAM_ShadedDistanceAnalysisDefinitionImpl::KAM_ShadedDistanceAnalysisDefinitionImpl()
    : m_display(new KAM_ShadedDistanceDisplay), m_labels(new KAM_RhinoDisplayContainer) {
    ON_UUID id;
    ON_CreateUuid(id);
    m_analysisMode.reset(new KAM_ShadedAnalysisMode(id, L"KAMShadedDistanceAnalysisDisplay"));
}

KAM_ShadedDistanceAnalysisDefinitionImpl::~KAM_ShadedDistanceAnalysisDefinitionImpl() {
    if (m_analysisMode) m_analysisMode->DisableForAllObjects();
    ClearDisplay(true);
    m_display.reset();
    m_labels.reset();
    m_analysisMode.reset();
}

void KAM_ShadedDistanceAnalysisDefinitionImpl::ClearDisplay(bool redraw) {
    if (m_display) {
        m_display->m_valueMeshes->Empty();
        m_display->m_refinements->Empty();
    }
    if (m_labels) (void)m_labels->RemoveByName(nullptr);
    if (redraw) DeferredRedraw();
}

bool KAM_ShadedDistanceAnalysisDefinitionImpl::AddValueMesh(const KAM_ON_ValueMesh_ptr& valueMesh) {
    if (!valueMesh || !m_display) return false;
    m_display->m_valueMeshes->Append(valueMesh);
    if (valueMesh->m_minimum < m_minimum) m_minimum = valueMesh->m_minimum;
    if (valueMesh->m_maximum > m_maximum) m_maximum = valueMesh->m_maximum;
    return true;
}

bool KAM_ShadedDistanceAnalysisDefinitionImpl::CreateSurfaceValueMesh(const ON_Surface& surface,
                                                                      const KAM_FeatureObj_ptr& reference,
                                                                      KAM_ON_ValueMesh_ptr& valueMesh) {
    if (!surface.IsValid() || !reference) return false;
    ON_MeshParameters parameters = ON_MeshParameters::DefaultAnalysisMeshParameters;
    double w = 0.0, h = 0.0;
    if (!GetSurfaceSize(surface, &w, &h)) return false;
    std::unique_ptr<ON_NurbsSurface> nurbs(surface.NurbsSurface());
    if (!nurbs) return false;
    const int nu = std::max(5 * nurbs->CVCount(0) - 1, 2), nv = std::max(5 * nurbs->CVCount(1) - 1, 2);
    const double wu = w / nu, hv = h / nv;
    const double m = wu < hv ? wu : hv;
    parameters.m_max_edge_length = parameters.m_max_edge_length <= 0.0 ? m : std::min(parameters.m_max_edge_length, m);
    valueMesh = KAM_ON_ValueMesh_ptr::Adopt(new KAM_ON_ValueMesh(surface, &parameters));
    if (!valueMesh->m_mesh || !valueMesh->m_mesh->IsValid()) return false;
    return ComputeReferenceDistances(reference, *valueMesh);
}

bool KAM_ShadedDistanceAnalysisDefinitionImpl::CalculateForFeature(const KAM_FeatureList& objects,
                                                                   const KAM_FeatureObj_ptr& reference) {
    m_minimum = kValueUnset;
    m_maximum = -kValueUnset;
    m_display->m_valueMeshes->Empty();
    m_display->m_refinements->Empty();
    m_analysisMode->DisableForAllObjects();
    bool result = objects.GetCount() > 0;
    for (int i = 0; result && i < objects.GetCount(); ++i) {
        const KAM_FeatureObj_ptr& object = objects[i];
        const int kind = object ? object->GetFeatureKind() : 0;
        if (kind == KAM_FeatureObj::kFeatureMesh) {
            const ON_Mesh* mesh = GetFeatureONMesh(object);
            result = mesh && mesh->IsValid() && reference;
            if (result) {
                auto valueMesh = KAM_ON_ValueMesh_ptr::Adopt(new KAM_ON_ValueMesh(*mesh));
                result = ComputeReferenceDistances(reference, *valueMesh);
                if (result) result = AddValueMesh(valueMesh);
            }
        } else if (kind == KAM_FeatureObj::kFeatureSurface) {
            const ON_Surface* surface = GetFeatureONBrepFace(object);
            if (!surface) surface = GetFeatureONSurface(object);
            KAM_ON_ValueMesh_ptr valueMesh;
            result = surface && CreateSurfaceValueMesh(*surface, reference, valueMesh) && AddValueMesh(valueMesh);
        } else if (kind == KAM_FeatureObj::kFeaturePolysurface) {
            const ON_Brep* brep = GetFeatureONBrep(object);
            result = brep != nullptr;
            for (int j = 0; result && j < brep->m_F.Count(); ++j) {
                const ON_BrepFace* face = brep->Face(j);
                KAM_ON_ValueMesh_ptr valueMesh;
                result = face && CreateSurfaceValueMesh(*face, reference, valueMesh) && AddValueMesh(valueMesh);
            }
        } else {
            result = false;
        }
        if (CRhinoObject* host = object ? HostObjectOf(object) : nullptr) {
            if (result)
                m_analysisMode->EnableForObject(host);
            else
                m_analysisMode->DisableForObject(host);
        }
    }
    UpdateDisplay();
    return result;
}

void KAM_ShadedDistanceAnalysisDefinitionImpl::UpdateDisplay() {
    if (m_lower == kValueUnset || m_upper == kValueUnset) {
        m_lower = m_minimum;
        m_upper = m_maximum;
    }
    if (m_display) {
        m_display->m_lower = m_lower;
        m_display->m_upper = m_upper;
        m_display->m_rangeMinimum = m_minimum;
        m_display->m_rangeMaximum = m_maximum;
        m_display->m_gradient = true;
    }
    RefineValueMeshes();
    if (m_labels) {
        (void)m_labels->RemoveByName(nullptr);
        (void)BuildMinMaxLabels();
    }
    DeferredRedraw();
}

void KAM_ShadedDistanceAnalysisDefinitionImpl::RefineValueMeshes() {
    if (!m_display) return;
    KAM_ON_MeshRefinementArray& refinements = *m_display->m_refinements;
    refinements.Empty();
    if (!(m_lower > m_minimum || m_maximum > m_upper)) return;
    const KAM_ON_ValueMeshArray& meshes = *m_display->m_valueMeshes;
    for (int i = 0; i < meshes.GetCount(); ++i)
        refinements.Append(meshes[i] ? KAM_ON_MeshRefinement::Create(meshes[i], m_lower, m_upper, kRefinementTolerance)
                                     : KAM_ON_MeshRefinement_ptr());
}

bool KAM_ShadedDistanceAnalysisDefinitionImpl::BuildMinMaxLabels() {
    if (!m_labels || !m_display) return false;
    const KAM_ON_ValueMeshArray& meshes = *m_display->m_valueMeshes;
    if (meshes.GetCount() == 0) return false;
    if (!m_showMinimum && !m_showMaximum) return true;
    double smallest = kValueUnset, largest = -kValueUnset;
    ON_3dPoint smallestAt, largestAt;
    for (int i = 0; i < meshes.GetCount(); ++i) {
        const KAM_ON_ValueMesh* mesh = meshes[i].Get();
        if (!mesh || !mesh->m_mesh) return false;
        const ON_MeshTopology& top = mesh->m_mesh->Topology();
        if (mesh->m_minimum < smallest && mesh->m_minimumIndex >= 0 && mesh->m_minimumIndex < top.TopVertexCount()) {
            smallest = mesh->m_minimum;
            smallestAt = ON_3dPoint(top.TopVertexPoint(mesh->m_minimumIndex));
        }
        if (mesh->m_maximum > largest && mesh->m_maximumIndex >= 0 && mesh->m_maximumIndex < top.TopVertexCount()) {
            largest = mesh->m_maximum;
            largestAt = ON_3dPoint(top.TopVertexPoint(mesh->m_maximumIndex));
        }
    }
    auto parameter = KAM_DisplayParameterPoint_ptr::Adopt(new KAM_DisplayParameterPoint);
    parameter->m_geometryMask = 512;
    parameter->m_labelMask = 1024;
    parameter->m_color = 255;
    parameter->m_size = 2;
    parameter->m_style = 0;
    auto add = [&](const wchar_t* prefix, double value, const ON_3dPoint& at) {
        const KAM_WString text = CurvatureLabelText(prefix, value);
        auto label = KAM_DisplayLabelPoint_ptr::Adopt(new KAM_DisplayLabelPoint(text.c_str()));
        label->m_fontFace = KAM_WString(L"Arial");
        label->m_height = 16;
        // Dark text on a light dot, as the other analyses' labels: white on the white dot was unreadable.
        label->m_textColor = kColorBlack;
        label->m_dotColor = kColorWhite;
        label->m_dot = true;
        auto point = KAM_DisplayablePoint_ptr::Adopt(new KAM_DisplayablePoint(at, parameter));
        (void)point->AddLabel(label);
        (void)m_labels->Add(point);
    };
    if (m_showMinimum && smallest != kValueUnset) add(L"Min ", smallest, smallestAt);
    if (m_showMaximum && largest != -kValueUnset) add(L"Max ", largest, largestAt);
    return true;
}
