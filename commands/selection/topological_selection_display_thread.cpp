// KAM_TopologicalSelectionDisplayThread: the chain's highlight, built on a worker; see
// topological_selection_display_thread.h.
#include "commands/selection/topological_selection_display_thread.h"

#include "display/displayables/displayable_shaded.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "platform/windows/win_thread.h"

KAM_TopologicalSelectionDisplayThread::KAM_TopologicalSelectionDisplayThread(KAM_DisplayContainer* container)
    : m_container(container) {
    m_priority = THREAD_PRIORITY_BELOW_NORMAL;
    SetDisplayParameters();
}

void KAM_TopologicalSelectionDisplayThread::SetDisplayParameters(const KAM_DisplayParameterSurface_ptr& given) {
    if (!m_surfaceDisplay) m_surfaceDisplay = KAM_DisplayParameterSurface_ptr::Adopt(new KAM_DisplayParameterSurface);
    KAM_DisplayParameterSurface& s = *m_surfaceDisplay;
    if (given) {
        if (given.Get() != m_surfaceDisplay.Get()) {
            s.m_borderColor = given->m_borderColor;
            s.m_borderWidth = given->m_borderWidth;
            s.m_isoColor = given->m_isoColor;
            s.m_shaded = given->m_shaded;
            s.m_showSegments = given->m_showSegments;
            s.m_showControlPoints = given->m_showControlPoints;
            s.m_showUV = given->m_showUV;
            s.m_flags = given->m_flags;
        }
    } else {
        s.m_borderColor = kColorWhite;
        s.m_borderWidth = 2;
        s.m_isoColor = kColorWhite;
        s.m_shaded = true;
        s.m_showSegments = false;
        s.m_showControlPoints = false;
        s.m_showUV = false;
        s.m_flags = KAM_DisplayParameter::kGeometryFlag;
    }
    s.m_geometryMask = kHighlightChannel;
    s.m_shadingMask = kHighlightChannel;

    KAM_DisplayParameterBrep_ptr brep = KAM_DisplayParameterBrep_ptr::Adopt(new KAM_DisplayParameterBrep);
    brep->m_color = s.m_borderColor;
    brep->m_width = s.m_borderWidth;
    brep->m_shaded = s.m_shaded;
    brep->m_flags = s.m_flags;
    brep->m_geometryMask = kHighlightChannel;
    brep->m_shadingMask = kHighlightChannel;
    m_brepDisplay = brep;

    if (!m_material) {
        m_material = std::make_unique<CDisplayAttributeMaterial>();
        m_material->SetReflectivity(5.0);
        m_material->SetShine(60.0);
        m_material->SetSpecular(ON_Color(static_cast<uint32_t>(kColorWhite)));
    }
    m_material->SetDiffuse(ON_Color(static_cast<uint32_t>(s.m_borderColor)));
}

bool KAM_TopologicalSelectionDisplayThread::SetObjects(const KAM_FeatureList& objects, const unsigned char* flags) {
    if (IsRunning()) return false;
    if (!flags) {
        m_objects = objects;
        return true;
    }
    m_objects.Empty();
    for (int i = 0; i < objects.GetCount(); ++i)
        if (flags[i]) m_objects.Append(objects[i]);
    return true;
}

int KAM_TopologicalSelectionDisplayThread::Run() { return BuildDisplayables() ? 0 : 1; }

bool KAM_TopologicalSelectionDisplayThread::BuildDisplayables() {
    if (!m_container) return false;
    for (int k = 0; k < m_objects.GetCount(); ++k) {
        KAM_Displayable_ptr made;
        if (auto* b = KAM_KindCast<KAM_Rhino_Brep_Object>(m_objects[k].Get())) {
            const ON_Brep* brep = b->GetONBrep();
            if (!brep) continue;
            auto d = KAM_Ptr<KAM_DisplayableBrep>::Adopt(new KAM_DisplayableBrep(brep, m_brepDisplay));
            if (m_brepDisplay->m_shaded) {
                // Made current on the owner's thread before the hand-over: only read here.
                const ON_SimpleArray<const ON_Mesh*> meshes = b->GetRenderMeshes();
                if (meshes.Count() > 0 && b->GetHostObject()) {
                    d->SetDisplayMaterial(*m_material);
                    for (int i = 0; i < meshes.Count(); ++i) d->m_renderMeshes.push_back(meshes[i]);
                }
            }
            made = d;
        } else if (auto* s = KAM_KindCast<KAM_Rhino_Surface_Object>(m_objects[k].Get())) {
            const ON_Surface* surface = s->GetONSurface();
            if (!surface) continue;
            auto d = KAM_Ptr<KAM_DisplayableSurface>::Adopt(new KAM_DisplayableSurface(surface, m_surfaceDisplay));
            if (m_surfaceDisplay->m_shaded) {
                const ON_SimpleArray<const ON_Mesh*> meshes = s->GetRenderMeshes();
                if (meshes.Count() > 0 && s->GetHostObject()) {
                    d->SetDisplayMaterial(*m_material);
                    d->m_renderMesh = meshes[0];
                }
            }
            made = d;
        }
        if (made) (void)m_container->Add(made);
    }
    m_objects.Empty();
    m_container->Redraw();
    return true;
}
