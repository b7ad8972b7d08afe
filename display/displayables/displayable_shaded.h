// The shaded displayables: a surface (or brep face), a brep and a mesh, with the render meshes and
// display materials they are shaded with.
#pragma once

#include <memory>
#include <vector>

#include "display/displayables/displayable.h"
#include "platform/opennurbs/on_material.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/rhino/rhino_display_material.h"

class CRhinoMaterial;
class ON_Brep;
class ON_Surface;

// A transparency at or below this is opaque: the default material's own transparency stays.
inline constexpr double kTransparencyThreshold = 1e-5;

// The material of surfaces and breps shown without a host material: blue, white highlights.
ON_Material KAM_DefaultDisplayMaterial();

class KAM_DisplayableSurface : public KAM_DisplayablePrimitive {
    KAM_DECLARE_KIND(KAM_DisplayableSurface, "KAM_DisplayablePrimitive", "KAM_Displayable")

public:
    // The surface is referenced and must outlive the displayable. Drawn with a
    // KAM_DisplayParameterSurface.
    KAM_DisplayableSurface(const ON_Surface* surface, const KAM_SmartPointerBase& parameter);

    KAM_Displayable_ptr Clone() const override;
    void Draw(KAM_DisplayContext& context) const override;
    bool IsValid() const override;
    void SetChannelMask(int which, int mask) override;
    void UpdateBoundingBox() override;

    // Materials: the host material, or the own default one (with the parameter's transparency) for
    // the host's default material or a negative material index.
    void SetMaterial(const CRhinoMaterial& material);
    void SetDisplayMaterial(const CDisplayAttributeMaterial& material);
    // Only while no material is set.
    void SetDefaultMaterial();

    const ON_Surface* m_surface = nullptr;
    const ON_Mesh* m_renderMesh = nullptr;  // referenced, set by the creator
    ON_Material m_defaultMaterial;
    std::unique_ptr<CDisplayPipelineMaterial> m_material;  // absent until a material operation

private:
    KAM_DisplayableSurface(const KAM_DisplayableSurface& other);
};

class KAM_DisplayableBrep : public KAM_DisplayablePrimitive {
    KAM_DECLARE_KIND(KAM_DisplayableBrep, "KAM_DisplayablePrimitive", "KAM_Displayable")

public:
    // The brep is referenced and must outlive the displayable. Drawn with a KAM_DisplayParameterBrep.
    KAM_DisplayableBrep(const ON_Brep* brep, const KAM_SmartPointerBase& parameter);

    KAM_Displayable_ptr Clone() const override;
    void Draw(KAM_DisplayContext& context) const override;
    bool IsValid() const override;
    void SetChannelMask(int which, int mask) override;
    void UpdateBoundingBox() override;

    // As for surfaces.
    void SetMaterial(const CRhinoMaterial& material);
    void SetDisplayMaterial(const CDisplayAttributeMaterial& material);
    void SetDefaultMaterial();

    const ON_Brep* m_brep = nullptr;
    std::vector<const ON_Mesh*> m_renderMeshes;  // referenced, filled by the creator
    ON_Material m_defaultMaterial;
    std::unique_ptr<CDisplayPipelineMaterial> m_material;

private:
    KAM_DisplayableBrep(const KAM_DisplayableBrep& other);
};

class KAM_DisplayableMesh : public KAM_DisplayablePrimitive {
    KAM_DECLARE_KIND(KAM_DisplayableMesh, "KAM_DisplayablePrimitive", "KAM_Displayable")

public:
    // Drawn with a KAM_DisplayParameterMesh.
    KAM_DisplayableMesh(const ON_Mesh& mesh, const KAM_SmartPointerBase& parameter);

    KAM_Displayable_ptr Clone() const override;
    void Draw(KAM_DisplayContext& context) const override;
    bool IsValid() const override { return m_mesh.IsValid(); }
    void SetChannelMask(int which, int mask) override;
    void UpdateBoundingBox() override;

    // The host material on both sides, without the default-material test.
    void SetMaterial(const CRhinoMaterial& material);
    // Only while no material is set: an initialised material with the parameter's transparency.
    void SetDefaultMaterial();

    ON_Mesh m_mesh;
    std::unique_ptr<CDisplayPipelineMaterial> m_material;

private:
    KAM_DisplayableMesh(const KAM_DisplayableMesh& other);
};

KAM_DECLARE_PTR(KAM_DisplayableSurface);
KAM_DECLARE_PTR(KAM_DisplayableBrep);
KAM_DECLARE_PTR(KAM_DisplayableMesh);
