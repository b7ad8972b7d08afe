// KAM_ActiveViewportDisplay: while the export dialog is open, counts in each pass of the active
// viewport what a page of it would hold (weighted triangles, meshes, wire curves, polyline points)
// and dims every other viewport; a watcher of its own redraws when the active view changes.
#pragma once

#include "platform/rhino/rhino_display_conduit.h"
#include "platform/rhino/rhino_event_watcher.h"

class KAM_ActiveViewportDisplay : public CRhinoDisplayConduit {
public:
    class ActiveViewEvent : public CRhinoEventWatcher {
    public:
        void OnSetActiveView(CRhinoView* view) override;
    };

    KAM_ActiveViewportDisplay();
    ~KAM_ActiveViewportDisplay() override;

    // Arms the counting, registers and enables the watcher and the conduit, and has the document
    // refreshed and redrawn.
    void Enable();
    // Unregisters and disables the watcher and the conduit, and refreshes; the armed flag stays.
    void Disable();
    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool& terminate) override;

    bool m_armed = false;
    int m_triangles = 0;  // weighted: a quad counts two, textured meshes a third more
    int m_meshes = 0;
    int m_curves = 0;
    int m_points = 0;

private:
    ActiveViewEvent m_watcher;
};
