// KAM_TopologicalSelectionDisplayThread: turns a list of surface and single-face polysurface objects
// into highlight displayables in the result colour (outlines, and shaded render meshes when asked) in a
// display container, on a worker below normal priority or directly on the calling thread.
#pragma once

#include <memory>

#include "core/thread.h"
#include "display/displayables/display_parameter.h"
#include "display/host/display_container.h"
#include "document/model/doc_element.h"
#include "platform/rhino/rhino_display_material.h"

KAM_DECLARE_PTR(KAM_DisplayParameterSurface);
KAM_DECLARE_PTR(KAM_DisplayParameterBrep);

class KAM_TopologicalSelectionDisplayThread : public KAM_Thread {
public:
    // The channel both the outlines and the shading are drawn in.
    static constexpr int kHighlightChannel = 2048;

    // The container is not owned and must outlive the thread's runs.
    explicit KAM_TopologicalSelectionDisplayThread(KAM_DisplayContainer* container);

    // Takes the given attributes over into the thread's own surface parameter, or sets that to the
    // defaults (white, width 2, shaded, surface geometry only); the brep parameter and the material's
    // diffuse colour follow. Only while the thread is idle.
    void SetDisplayParameters(const KAM_DisplayParameterSurface_ptr& surface = KAM_DisplayParameterSurface_ptr());
    // False, and nothing changed, while the thread runs; otherwise the objects of the next build: the
    // whole list, or with flags (one byte per element) the elements whose flag is set.
    bool SetObjects(const KAM_FeatureList& objects, const unsigned char* flags = nullptr);
    int Run() override;
    // Adds one displayable per surface or polysurface object, empties the object list and asks the
    // container for a redraw. False without a container.
    bool BuildDisplayables();

    const KAM_DisplayParameterSurface_ptr& GetSurfaceDisplay() const { return m_surfaceDisplay; }
    const KAM_DisplayParameterBrep_ptr& GetBrepDisplay() const { return m_brepDisplay; }
    const KAM_FeatureList& GetObjects() const { return m_objects; }
    const CDisplayAttributeMaterial* GetMaterial() const { return m_material.get(); }

private:
    KAM_DisplayContainer* m_container;
    KAM_FeatureList m_objects{10};
    KAM_DisplayParameterSurface_ptr m_surfaceDisplay;
    KAM_DisplayParameterBrep_ptr m_brepDisplay;
    std::unique_ptr<CDisplayAttributeMaterial> m_material;
};
