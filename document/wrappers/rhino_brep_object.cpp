// KAM_Rhino_Brep_Object: geometry from the host (extrusions through their brep form), render
// meshes, linked faces and edges, rebuilt edges and render data.
#include "document/wrappers/rhino_brep_object.h"

#include <cstdlib>

#include "document/conversions/face_conversions.h"
#include "document/model/on_memory_archive.h"
#include "document/wrappers/curve_sampling.h"
#include "document/wrappers/rhino_surface_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "document/wrappers/wrapper_render_data.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

KAM_Rhino_Brep_Object::KAM_Rhino_Brep_Object(CRhinoObject* host) {
    m_kindMask = kKindFeature | kKindPolysurface;
    if (host) SetHostObject(host);
}

KAM_Rhino_Brep_Object::KAM_Rhino_Brep_Object(ON_Geometry* geometry) {
    m_kindMask = kKindFeature | kKindPolysurface;
    if (ON_Brep::Cast(geometry)) {
        m_objectType = ON::polysrf_filter;
        SetOwnGeometry(geometry, true);
    }
}

KAM_Rhino_Brep_Object::KAM_Rhino_Brep_Object(CRhinoObject* host, ON_Geometry* geometry) : KAM_Rhino_Brep_Object(host) {
    if (geometry && geometry != OwnGeometry()) SetONGeometry(geometry);
}

KAM_Rhino_Brep_Object::KAM_Rhino_Brep_Object(CRhinoObject* host, ON_Brep* extrusionBrep,
                                             const ON_COMPONENT_INDEX* component) {
    m_kindMask = kKindFeature | kKindPolysurface;
    m_extrusionBrep.reset(extrusionBrep);
    if (host) {
        if (component) m_component = *component;
        SetHostObject(host);
    }
}

KAM_Rhino_Brep_Object::~KAM_Rhino_Brep_Object() {
    ClearRenderMeshes();
    ForgetOwnGeometryIf(m_extrusionBrep.get());
    SetOwnGeometry(nullptr, false);
    ClearHostReference();
}

int KAM_Rhino_Brep_Object::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    const int n = KAM_Rhino_Object::Write(writer);
    return n <= 0 ? kBodyFailed : n;
}

int KAM_Rhino_Brep_Object::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    const int n = KAM_Rhino_Object::Read(reader);
    return n <= 0 ? kBodyFailed : n;
}

const ON_Brep* KAM_Rhino_Brep_Object::GetONBrep(const KAM_Rhino_Object& wrapper) {
    const ON_Geometry* g = wrapper.GetOwnGeometry();
    if (!g && wrapper.GetHostObject()) g = wrapper.GetHostObject()->Geometry();
    if (!g) return nullptr;
    if (const ON_Brep* b = ON_Brep::Cast(g)) return b;
    if (g->IsKindOf("ON_Extrusion")) {
        if (const auto* brep = KAM_KindCast<KAM_Rhino_Brep_Object>(&wrapper)) return brep->m_extrusionBrep.get();
        if (const auto* surface = KAM_KindCast<KAM_Rhino_Surface_Object>(&wrapper)) return surface->GetBrepForm();
    }
    return nullptr;
}

KAM_DocElement_ptr KAM_Rhino_Brep_Object::GetLinkedElement(int kind, int index) const {
    KAM_DocElement_ptr out;
    const ON_Brep* brep = GetONBrep();
    if (!brep) return out;
    if (kind == kMaskSurface) {
        const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_face, index);
        if (ON_BrepFace::Cast(brep->BrepComponent(ci)))
            out = CreateRhinoObjectWrapper(m_host, nullptr, nullptr, ON::surface_object, &ci, false);
    } else if (kind == kMaskEdge) {
        const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_edge, index);
        if (const ON_BrepEdge* edge = ON_BrepEdge::Cast(brep->BrepComponent(ci)))
            out = CreateEdgeWrapper(this, edge, ci);
    }
    return out;
}

int KAM_Rhino_Brep_Object::GetLinkedElementCount(int kind) const {
    const ON_Brep* brep = GetONBrep();
    if (!brep) return 0;
    if (kind == kMaskSurface) return brep->m_F.Count();
    if (kind == kMaskEdge) return brep->m_E.Count();
    return 0;
}

void KAM_Rhino_Brep_Object::CollectKernelGeometries(KAM_Geometry3dList& list) const {
    list.Clear();
    const ON_Brep* brep = GetONBrep();
    if (!brep || !brep->IsValid()) return;
    KAM_ObjectArray<KAM_Face_ptr> faces;
    if (!ConvertONBrepToFaces(*brep, faces, true)) return;
    for (int i = 0; i < faces.GetCount(); ++i) list.Append(KAM_Geometry3d_ptr(faces[i]));
}

bool KAM_Rhino_Brep_Object::RebuildEdges(KAM_FeatureObj_ptr& rebuilt, double tolerance) {
    const ON_Brep* brep = GetONBrep();
    if (!brep) return false;
    ON_Brep* copy = brep->Duplicate();
    for (int f = 0; f < copy->m_F.Count(); ++f) {
        if (!copy->RebuildEdges(copy->m_F[f], tolerance, false, true)) {
            delete copy;
            return false;
        }
    }
    KAM_Rhino_Object_ptr w = CreateRhinoObjectWrapperOfMade(m_host, nullptr, copy, ON::polysrf_filter, nullptr, false);
    if (!w) return false;
    w->SetStoredSerialNumber(NextTemporarySerialNumber());
    rebuilt = w;
    return true;
}

bool KAM_Rhino_Brep_Object::RefreshGeometry() {
    if (!m_host) return false;
    if (m_host->ObjectType() == ON::extrusion_object) {
        if (!m_extrusionBrep && m_host->Geometry() && m_host->Geometry()->IsKindOf("ON_Extrusion"))
            m_extrusionBrep.reset(m_host->Geometry()->BrepForm());
        SetOwnGeometry(m_extrusionBrep.get(), false);
    } else {
        SetOwnGeometry(m_host->Geometry(), false);
        if (const ON_Brep* b = CRhinoObjRef(m_host).Brep()) SetOwnGeometry(b, false);
    }
    m_meshesDirty = true;
    m_objectType = ON::polysrf_filter;
    m_attached = true;
    return true;
}

bool KAM_Rhino_Brep_Object::SetONGeometry(ON_Geometry* geometry) {
    if (!geometry) return RefreshGeometry();
    m_objectType = ON::polysrf_filter;
    if (!ON_Brep::Cast(geometry)) return false;
    m_attached = false;
    ForgetOwnGeometryIf(m_extrusionBrep.get());
    SetOwnGeometry(geometry, true);
    m_meshesDirty = true;
    m_extrusionBrep.reset();
    return true;
}

void KAM_Rhino_Brep_Object::ClearRenderMeshes() {
    ClearMeshCache(m_meshes, m_meshesOwned);
    m_meshesHost = nullptr;
}

namespace {

// Edge polylines: 30 samples, thinned to points a hundredth of the edge apart (of a unit for short
// edges).
constexpr int kEdgeSamples = 30;
constexpr double kMinimumDistanceShare = 0.01;
constexpr double kLengthTolerance = 1e-8;

}  // namespace

void KAM_Rhino_Brep_Object::MeshOwnBrep() {
    const ON_Brep* brep = GetONBrep();
    if (!brep) return;
    ON_SimpleArray<ON_Mesh*> made;
    brep->CreateMesh(ActiveRenderMeshParameters(), made);
    for (int i = 0; i < made.Count(); ++i) m_meshes.Append(made[i]);
    m_meshesOwned = m_meshes.Count() > 0;
}

void KAM_Rhino_Brep_Object::UpdateRenderMeshes() {
    ClearRenderMeshes();
    if ((m_attached || !OwnGeometry()) && m_host) TakeHostMeshes(*m_host, m_meshes);
    if (m_meshes.Count() == 0 && OwnGeometry()) MeshOwnBrep();
    // Taken from the host object or made from its geometry: either way they go with it.
    m_meshesHost = m_host.Get();
    m_meshesDirty = false;
}

bool KAM_Rhino_Brep_Object::CreateRenderMeshes() {
    if (!GetONBrep()) return false;
    ClearRenderMeshes();
    MeshOwnBrep();
    m_meshesDirty = false;
    return m_meshes.Count() > 0;
}

ON_SimpleArray<const ON_Mesh*> KAM_Rhino_Brep_Object::GetRenderMeshes() {
    if (m_meshesDirty || m_meshesHost.IsGone()) UpdateRenderMeshes();
    ON_SimpleArray<const ON_Mesh*> copy;
    for (int i = 0; i < m_meshes.Count(); ++i) copy.Append(m_meshes[i]);
    return copy;
}

void KAM_Rhino_Brep_Object::GetHostBoundingBox(ON_BoundingBox& box) const {
    if (m_attached) {
        if (m_host) box.Union(m_host->BoundingBox());
        return;
    }
    if (m_meshes.Count() == 0 || m_meshesHost.IsGone()) {
        if (OwnGeometry()) box = OwnGeometry()->BoundingBox();
        return;
    }
    for (int i = 0; i < m_meshes.Count(); ++i)
        if (m_meshes[i]->FaceCount() > 0) box.Union(m_meshes[i]->BoundingBox());
}

ON_Geometry* KAM_Rhino_Brep_Object::DuplicateONGeometry() const {
    const ON_Brep* brep = GetONBrep();
    return brep ? brep->Duplicate() : nullptr;
}

void KAM_Rhino_Brep_Object::GetGeometryBytes(int& count, unsigned char*& bytes) const {
    if (!OwnGeometry()) return;
    int n = 0;
    unsigned char* b = nullptr;
    SerializeONObject(*OwnGeometry(), n, b);
    if (n <= 0 || !b) {
        std::free(b);
        return;
    }
    count = n;
    bytes = b;
}

bool KAM_Rhino_Brep_Object::BuildRenderData(KAM_ObjectRenderData_ptr& holder) {
    const KAM_SurfaceRenderData_ptr data = SurfaceRenderDataOf(holder);
    if (!FillRenderMeshes(GetRenderMeshes(), *data)) return false;
    const ON_Brep* brep = GetONBrep();
    if (!brep) return false;
    for (int j = 0; brep->Edge(j); ++j) {
        const ON_BrepEdge* edge = brep->Edge(j);
        double length = 0.0;
        const bool measured = edge->GetLength(&length, kLengthTolerance, nullptr);
        const double minimum = measured && length > 1.0 ? kMinimumDistanceShare * length : kMinimumDistanceShare;
        std::unique_ptr<ON_PolylineCurve> polyline(SampleCurveThinned(edge, kEdgeSamples, minimum));
        if (!polyline) continue;
        ON_SimpleArray<ON_3dPoint> points;
        (void)polyline->IsPolyline(&points);
        if (points.Count() <= 0) continue;
        KAM_CurveRenderData_ptr cd = data->GetCurveRenderData(j);
        if (!cd) {
            cd = KAM_CurveRenderData_ptr::Adopt(new KAM_CurveRenderData);
            data->AddObjectRenderData(cd);
        }
        SetCurveRenderPoints(points, *cd);
    }
    return true;
}

void KAM_Rhino_Brep_Object::GetEdgeObjects(KAM_Rhino_Curve_ObjectList& out) {
    const ON_Brep* brep = GetONBrep();
    if (!brep) return;
    for (int e = 0; e < brep->m_E.Count(); ++e) {
        const ON_BrepEdge* edge = brep->Edge(e);
        if (!edge) continue;
        KAM_Rhino_Curve_Object_ptr w = CreateEdgeWrapper(this, edge, edge->ComponentIndex());
        if (w) out.Append(w);
    }
}

void KAM_Rhino_Brep_Object::GetTrimEdgeCurves(KAM_Rhino_Curve_ObjectList& out) {
    const ON_Brep* brep = GetONBrep();
    if (!brep) return;
    for (int f = 0; f < brep->m_F.Count(); ++f) {
        const ON_BrepFace* face = brep->Face(f);
        for (int l = 0; face && l < face->LoopCount(); ++l) {
            const ON_BrepLoop* loop = face->Loop(l);
            for (int t = 0; loop && t < loop->TrimCount(); ++t) {
                const ON_BrepEdge* edge = loop->Trim(t) ? loop->Trim(t)->Edge() : nullptr;
                if (!edge) continue;
                KAM_Rhino_Curve_Object_ptr w = CreateEdgeWrapper(this, edge, edge->ComponentIndex());
                if (w) out.Append(w);
            }
        }
    }
}
