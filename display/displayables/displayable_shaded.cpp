// Surface, brep and mesh displayables: references, boxes, masks and their display materials.
#include "display/displayables/displayable_shaded.h"

#include "display/displayables/display_context.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_surface.h"
#include "platform/rhino/rhino_tables.h"

namespace {

std::unique_ptr<CDisplayPipelineMaterial> CopyOf(const std::unique_ptr<CDisplayPipelineMaterial>& material) {
    return material ? std::make_unique<CDisplayPipelineMaterial>(*material) : nullptr;
}

CDisplayPipelineMaterial& Created(std::unique_ptr<CDisplayPipelineMaterial>& material) {
    if (!material) {
        material = std::make_unique<CDisplayPipelineMaterial>();
        material->Initialize(false);
    }
    return *material;
}

void ApplyTransparency(CDisplayPipelineMaterial& material, double transparency) {
    if (transparency > kTransparencyThreshold) material.SetTransparency(transparency);
}

// Front and back from the own default material, then the parameter's transparency.
void SetFromDefault(std::unique_ptr<CDisplayPipelineMaterial>& material, const ON_Material& own, double transparency) {
    CDisplayPipelineMaterial& m = Created(material);
    m.m_FrontMaterial = own;
    m.m_BackMaterial = own;
    ApplyTransparency(m, transparency);
}

// The shared rule of surfaces and breps.
void SetHostMaterial(std::unique_ptr<CDisplayPipelineMaterial>& material, const ON_Material& own, double transparency,
                     const CRhinoMaterial& host) {
    if (host.IsDefaultMaterial() || host.MaterialIndex() < 0) {
        SetFromDefault(material, own, transparency);
        return;
    }
    CDisplayPipelineMaterial& m = Created(material);
    m.m_FrontMaterial = host;
    m.m_BackMaterial = host;
}

void SetAttributes(std::unique_ptr<CDisplayPipelineMaterial>& material, const CDisplayAttributeMaterial& attributes) {
    CDisplayPipelineMaterial& m = Created(material);
    m.m_FrontMaterial = attributes;
    m.m_BackMaterial = attributes;
}

}  // namespace

ON_Material KAM_DefaultDisplayMaterial() {
    ON_Material m;
    m.SetDiffuse(ON_Color(static_cast<uint32_t>(kColorBlue)));
    m.SetSpecular(ON_Color(static_cast<uint32_t>(kColorWhite)));
    m.SetReflectivity(5.0);
    m.SetShine(60.0);
    return m;
}

KAM_DisplayableSurface::KAM_DisplayableSurface(const ON_Surface* surface, const KAM_SmartPointerBase& parameter)
    : KAM_DisplayablePrimitive(parameter), m_surface(surface), m_defaultMaterial(KAM_DefaultDisplayMaterial()) {
    UpdateBoundingBox();
}

KAM_DisplayableSurface::KAM_DisplayableSurface(const KAM_DisplayableSurface& other)
    : KAM_DisplayablePrimitive(other),
      m_surface(other.m_surface),
      m_renderMesh(other.m_renderMesh),
      m_defaultMaterial(KAM_DefaultDisplayMaterial()),
      m_material(CopyOf(other.m_material)) {}

KAM_Displayable_ptr KAM_DisplayableSurface::Clone() const {
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayableSurface(*this));
}

void KAM_DisplayableSurface::Draw(KAM_DisplayContext& context) const { context.DrawSurface(*this); }

bool KAM_DisplayableSurface::IsValid() const { return m_surface && m_surface->IsValid(); }

void KAM_DisplayableSurface::SetChannelMask(int which, int mask) {
    if (auto* p = ParameterAs<KAM_DisplayParameterSurface>())
        WriteMasks(which, mask, *p, &p->m_controlPointMask, &p->m_shadingMask);
}

void KAM_DisplayableSurface::UpdateBoundingBox() {
    m_boundingBox = m_surface ? m_surface->BoundingBox() : ON_BoundingBox();
}

void KAM_DisplayableSurface::SetMaterial(const CRhinoMaterial& material) {
    const auto* p = ParameterAs<KAM_DisplayParameterSurface>();
    SetHostMaterial(m_material, m_defaultMaterial, p ? p->m_transparency : 0.0, material);
}

void KAM_DisplayableSurface::SetDisplayMaterial(const CDisplayAttributeMaterial& material) {
    SetAttributes(m_material, material);
}

void KAM_DisplayableSurface::SetDefaultMaterial() {
    if (m_material) return;
    const auto* p = ParameterAs<KAM_DisplayParameterSurface>();
    SetFromDefault(m_material, m_defaultMaterial, p ? p->m_transparency : 0.0);
}

KAM_DisplayableBrep::KAM_DisplayableBrep(const ON_Brep* brep, const KAM_SmartPointerBase& parameter)
    : KAM_DisplayablePrimitive(parameter), m_brep(brep), m_defaultMaterial(KAM_DefaultDisplayMaterial()) {
    UpdateBoundingBox();
}

KAM_DisplayableBrep::KAM_DisplayableBrep(const KAM_DisplayableBrep& other)
    : KAM_DisplayablePrimitive(other),
      m_brep(other.m_brep),
      m_renderMeshes(other.m_renderMeshes),
      m_defaultMaterial(KAM_DefaultDisplayMaterial()),
      m_material(CopyOf(other.m_material)) {}

KAM_Displayable_ptr KAM_DisplayableBrep::Clone() const {
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayableBrep(*this));
}

void KAM_DisplayableBrep::Draw(KAM_DisplayContext& context) const { context.DrawBrep(*this); }

bool KAM_DisplayableBrep::IsValid() const { return m_brep && m_brep->IsValid(); }

void KAM_DisplayableBrep::SetChannelMask(int which, int mask) {
    if (auto* p = ParameterAs<KAM_DisplayParameterBrep>()) WriteMasks(which, mask, *p, nullptr, &p->m_shadingMask);
}

void KAM_DisplayableBrep::UpdateBoundingBox() { m_boundingBox = m_brep ? m_brep->BoundingBox() : ON_BoundingBox(); }

void KAM_DisplayableBrep::SetMaterial(const CRhinoMaterial& material) {
    const auto* p = ParameterAs<KAM_DisplayParameterBrep>();
    SetHostMaterial(m_material, m_defaultMaterial, p ? p->m_transparency : 0.0, material);
}

void KAM_DisplayableBrep::SetDisplayMaterial(const CDisplayAttributeMaterial& material) {
    SetAttributes(m_material, material);
}

void KAM_DisplayableBrep::SetDefaultMaterial() {
    if (m_material) return;
    const auto* p = ParameterAs<KAM_DisplayParameterBrep>();
    SetFromDefault(m_material, m_defaultMaterial, p ? p->m_transparency : 0.0);
}

KAM_DisplayableMesh::KAM_DisplayableMesh(const ON_Mesh& mesh, const KAM_SmartPointerBase& parameter)
    : KAM_DisplayablePrimitive(parameter), m_mesh(mesh) {
    UpdateBoundingBox();
}

KAM_DisplayableMesh::KAM_DisplayableMesh(const KAM_DisplayableMesh& other)
    : KAM_DisplayablePrimitive(other), m_mesh(other.m_mesh), m_material(CopyOf(other.m_material)) {}

KAM_Displayable_ptr KAM_DisplayableMesh::Clone() const {
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayableMesh(*this));
}

void KAM_DisplayableMesh::Draw(KAM_DisplayContext& context) const { context.DrawMesh(*this); }

void KAM_DisplayableMesh::SetChannelMask(int which, int mask) {
    if (auto* p = ParameterAs<KAM_DisplayParameterMesh>()) WriteMasks(which, mask, *p, nullptr, &p->m_shadingMask);
}

void KAM_DisplayableMesh::UpdateBoundingBox() { m_boundingBox = m_mesh.BoundingBox(); }

void KAM_DisplayableMesh::SetMaterial(const CRhinoMaterial& material) {
    CDisplayPipelineMaterial& m = Created(m_material);
    m.m_FrontMaterial = material;
    m.m_BackMaterial = material;
}

void KAM_DisplayableMesh::SetDefaultMaterial() {
    if (m_material) return;
    const auto* p = ParameterAs<KAM_DisplayParameterMesh>();
    ApplyTransparency(Created(m_material), p ? p->m_transparency : 0.0);
}
