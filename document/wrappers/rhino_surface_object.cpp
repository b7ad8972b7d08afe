// KAM_Rhino_Surface_Object: geometry from the host (extrusions through their brep form), owners,
// edge wrappers of the face, render meshes and surface render data.
#include "document/wrappers/rhino_surface_object.h"

#include "document/conversions/face_queries.h"
#include "document/conversions/surface_conversions.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/wrapper_factories.h"
#include "document/wrappers/wrapper_render_data.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/sum_surface.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "platform/opennurbs/on_sum_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

KAM_Rhino_Surface_Object::KAM_Rhino_Surface_Object(CRhinoObject* host) {
    m_kindMask = kMaskSurface;
    if (host) SetHostObject(host);
}

KAM_Rhino_Surface_Object::KAM_Rhino_Surface_Object(ON_Geometry* geometry) {
    m_kindMask = kMaskSurface;
    if (ON_Surface::Cast(geometry)) SetSurfaceGeometry(geometry);
}

KAM_Rhino_Surface_Object::KAM_Rhino_Surface_Object(CRhinoObject* host, ON_Geometry* surface)
    : KAM_Rhino_Surface_Object(host) {
    if (surface && surface != OwnGeometry() && !(host && host->ObjectType() == ON::extrusion_object))
        SetONGeometry(surface);
}

KAM_Rhino_Surface_Object::KAM_Rhino_Surface_Object(CRhinoObject* host, ON_Brep* brepForm,
                                                   const ON_COMPONENT_INDEX* component) {
    m_kindMask = kMaskSurface;
    m_brepForm.reset(brepForm);
    if (component) m_component = *component;
    if (host) SetHostObject(host);
}

KAM_Rhino_Surface_Object::~KAM_Rhino_Surface_Object() {
    ClearRenderMeshes();
    // A face points into the brep form or another brep.
    if (ON_BrepFace::Cast(OwnGeometry())) ForgetOwnGeometry();
    SetOwnGeometry(nullptr, false);
    ClearHostReference();
}

int KAM_Rhino_Surface_Object::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    const int n = KAM_Rhino_Object::Write(writer);
    return n <= 0 ? kBodyFailed : n;
}

int KAM_Rhino_Surface_Object::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    const int n = KAM_Rhino_Object::Read(reader);
    return n <= 0 ? kBodyFailed : n;
}

KAM_DocElement_ptr KAM_Rhino_Surface_Object::GetLinkedElement(int kind, int index) const {
    KAM_DocElement_ptr out;
    if (kind != kMaskEdge || !m_host) return out;
    const ON_Brep* brep = CRhinoObjRef(m_host).Brep();
    const ON_BrepEdge* edge =
        brep ? ON_BrepEdge::Cast(brep->BrepComponent(ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_edge, index)))
             : nullptr;
    if (!edge) return out;
    out = CreateEdgeWrapper(this, edge, edge->ComponentIndex());
    return out;
}

int KAM_Rhino_Surface_Object::GetLinkedElementCount(int kind) const {
    if (kind != kMaskEdge || !m_host) return 0;
    const ON_Brep* brep = CRhinoObjRef(m_host).Brep();
    return brep ? brep->m_E.Count() : 0;
}

bool KAM_Rhino_Surface_Object::GetOwnerBrep(KAM_FeatureObj_ptr& owner) const {
    if (!GetONBrepFace() || !m_host) return false;
    KAM_Rhino_Object_ptr w;
    w.Attach(GetGeometryFromObjectReference(m_host, nullptr, ON::polysrf_filter));
    if (!w) return false;
    owner = w;
    return true;
}

const ON_Geometry* KAM_Rhino_Surface_Object::GetONGeometry() const {
    if (OwnGeometry()) return OwnGeometry();
    if (!m_host) return nullptr;
    if (m_host->ObjectType() != ON::extrusion_object) return m_host->Geometry();
    if (!m_brepForm) return nullptr;
    if (const ON_BrepFace* f = m_brepForm->Face(m_component.m_index)) return f;
    if (m_brepForm->m_F.Count() == 1) return m_brepForm->Face(0);
    return m_host->Geometry();
}

bool KAM_Rhino_Surface_Object::RefreshGeometry() {
    if (!m_host) return false;
    if (m_host->ObjectType() != ON::extrusion_object) {
        SetOwnGeometry(CRhinoObjRef(m_host).Surface(), false);
    } else if (!m_brepForm) {
        m_brepForm.reset(m_host->Geometry() ? m_host->Geometry()->BrepForm() : nullptr);
        if (m_brepForm) {
            const ON_BrepFace* f = m_brepForm->Face(m_component.m_index);
            if (!f && m_brepForm->m_F.Count() == 1) f = m_brepForm->Face(0);
            SetOwnGeometry(f, false);
        }
    }
    m_objectType = ON::surface_object;
    m_attached = true;
    m_meshesStale = true;
    return true;
}

bool KAM_Rhino_Surface_Object::SetONGeometry(ON_Geometry* geometry) {
    if (!geometry) return RefreshGeometry();
    if (!ON_Surface::Cast(geometry)) return false;
    return SetSurfaceGeometry(geometry);
}

bool KAM_Rhino_Surface_Object::SetSurfaceGeometry(ON_Geometry* geometry) {
    if (ON_BrepFace::Cast(OwnGeometry()) && m_brepForm) ForgetOwnGeometry();
    m_brepForm.reset();
    m_attached = false;
    ON_NurbsSurface* nurbs = ConvertExtrusionToNurbsSurface(ON_Surface::Cast(geometry));
    if (nurbs) {
        ConsumeGiven(geometry);
        geometry = nurbs;
        AdoptOwnGeometry(nurbs);
    } else {
        SetOwnGeometry(geometry, true);
    }
    m_meshesStale = true;
    if (!geometry) return false;
    m_objectType = ON::surface_object;
    return true;
}

void KAM_Rhino_Surface_Object::GetHostBoundingBox(ON_BoundingBox& box) const {
    if (m_attached && m_host) {
        box = m_host->BoundingBox();
        return;
    }
    if (m_meshes.Count() == 0 || m_meshesHost.IsGone()) {
        if (const ON_Geometry* g = GetONGeometry()) box = g->BoundingBox();
        return;
    }
    for (int i = 0; i < m_meshes.Count(); ++i)
        if (m_meshes[i]->FaceCount() > 0) box.Union(m_meshes[i]->BoundingBox());
}

ON_Geometry* KAM_Rhino_Surface_Object::DuplicateONGeometry() const {
    if (!OwnGeometry()) return nullptr;
    if (const ON_BrepFace* f = ON_BrepFace::Cast(OwnGeometry())) {
        // Face 0 of a copy of a single-face brep: the caller owns the copy, the face's Brep().
        const ON_Brep* b = f->Brep();
        if (!b || b->m_F.Count() != 1) return nullptr;
        ON_Brep* copy = b->Duplicate();
        return copy ? copy->Face(0) : nullptr;
    }
    const ON_Surface* s = ON_Surface::Cast(OwnGeometry());
    return s ? s->DuplicateSurface() : nullptr;
}

void KAM_Rhino_Surface_Object::ClearRenderMeshes() {
    ClearMeshCache(m_meshes, m_meshesOwned);
    m_meshesHost = nullptr;
}

void KAM_Rhino_Surface_Object::UpdateRenderMeshes() {
    ClearRenderMeshes();
    if ((m_attached || !OwnGeometry()) && m_host) TakeHostMeshes(*m_host, m_meshes);
    if (m_meshes.Count() == 0 && OwnGeometry()) (void)CreateRenderMeshes();
    // Taken from the host object or made from its geometry: either way they go with it.
    m_meshesHost = m_host.Get();
    m_meshesStale = false;
}

bool KAM_Rhino_Surface_Object::CreateRenderMeshes() {
    const ON_Surface* s = GetONSurface();
    if (!s) return false;
    ClearRenderMeshes();
    if (ON_Mesh* mesh = s->CreateMesh(ActiveRenderMeshParameters())) m_meshes.Append(mesh);
    m_meshesOwned = m_meshes.Count() > 0;
    m_meshesStale = false;
    return m_meshes.Count() > 0;
}

ON_SimpleArray<const ON_Mesh*> KAM_Rhino_Surface_Object::GetRenderMeshes() {
    if (m_meshesStale || m_meshesHost.IsGone()) UpdateRenderMeshes();
    ON_SimpleArray<const ON_Mesh*> copy;
    for (int i = 0; i < m_meshes.Count(); ++i) copy.Append(m_meshes[i]);
    return copy;
}

void KAM_Rhino_Surface_Object::GetCurveObjects(KAM_Rhino_Curve_ObjectList& out) {
    const ON_BrepFace* f = GetONBrepFace();
    if (!f) {
        const ON_Surface* s = GetONSurface();
        if (!s) return;
        if (!m_edgeBrep || m_edgeBrepSurface != s) {
            ON_NurbsSurface nurbs;
            if (s->GetNurbForm(nurbs, 0.0) <= 0) return;
            if (m_edgeBrep) m_oldEdgeBreps.push_back(std::move(m_edgeBrep));
            m_edgeBrep.reset(ON_BrepFromSurface(nurbs, nullptr));
            m_edgeBrepSurface = s;
        }
        f = m_edgeBrep ? m_edgeBrep->Face(0) : nullptr;
        if (!f) return;
    }
    for (int l = 0; l < f->LoopCount(); ++l) {
        const ON_BrepLoop* loop = f->Loop(l);
        for (int t = 0; loop && t < loop->TrimCount(); ++t) {
            const ON_BrepEdge* edge = loop->Trim(t) ? loop->Trim(t)->Edge() : nullptr;
            if (!edge) continue;
            KAM_Rhino_Curve_Object_ptr w = CreateEdgeWrapper(this, edge, edge->ComponentIndex());
            if (w) out.Append(w);
        }
    }
}

const ON_RevSurface* KAM_Rhino_Surface_Object::GetONRevSurface() const {
    const ON_Surface* s = GetONSurface();
    if (const ON_BrepFace* f = ON_BrepFace::Cast(s)) s = f->SurfaceOf();
    return ON_RevSurface::Cast(s);
}

const ON_SumSurface* KAM_Rhino_Surface_Object::GetONSumSurface() const {
    const ON_Surface* s = GetONSurface();
    if (const ON_BrepFace* f = ON_BrepFace::Cast(s)) s = f->SurfaceOf();
    return ON_SumSurface::Cast(s);
}

int KAM_Rhino_Surface_Object::GetRevolutionSurface(KAM_RevolutionSurface_ptr& out) const {
    const ON_RevSurface* rev = GetONRevSurface();
    if (!rev) return 0;
    auto r = KAM_RevolutionSurface_ptr::Adopt(new KAM_RevolutionSurface);
    if (!ConvertONRevSurfaceToRevolutionSurface(*rev, *r)) return -1;
    out = r;
    return 0;
}

int KAM_Rhino_Surface_Object::GetSumSurface(KAM_SumSurface_ptr& out) const {
    const ON_SumSurface* sum = GetONSumSurface();
    if (!sum) return 0;
    auto r = KAM_SumSurface_ptr::Adopt(new KAM_SumSurface);
    if (!ConvertONSumSurfaceToSumSurface(*sum, *r)) return -1;
    out = r;
    return 0;
}

bool KAM_Rhino_Surface_Object::IsTrimmedFace() const {
    const ON_BrepFace* face = GetONBrepFace();
    return face && !IsFaceUntrimmed(face);
}

bool KAM_Rhino_Surface_Object::BuildRenderData(KAM_ObjectRenderData_ptr& holder) {
    const KAM_SurfaceRenderData_ptr data = SurfaceRenderDataOf(holder);
    if (!FillRenderMeshes(GetRenderMeshes(), *data)) return false;
    KAM_Rhino_Curve_ObjectList edges;
    GetCurveObjects(edges);
    for (int j = 0; j < edges.GetCount(); ++j) {
        KAM_ObjectRenderData_ptr cd(data->GetCurveRenderData(j));
        if (!cd) {
            cd = KAM_ObjectRenderData_ptr::Adopt(new KAM_CurveRenderData);
            data->AddObjectRenderData(cd);
        }
        if (!edges[j]->BuildRenderData(cd)) return false;
    }
    return true;
}
