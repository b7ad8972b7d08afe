// KAM_ActiveViewportDisplay: while the export dialog is open, counts in each pass of the active
// viewport what a page of it would hold (weighted triangles, meshes, wire curves, polyline points)
// and dims every other viewport; a watcher of its own redraws when the active view changes.
#pragma once

#include <unordered_map>

#include "platform/rhino/rhino_display_conduit.h"
#include "platform/rhino/rhino_event_watcher.h"

class CRhinoObject;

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
    // The wires of one object as counted: an edit makes a new object, so an object's count holds
    // while it lives. Kept for the objects of the last pass, by runtime serial number.
    struct WireCount {
        const CRhinoObject* object = nullptr;
        int curves = 0;
        int points = 0;
    };
    WireCount CountWires(const CRhinoObject& object);

    ActiveViewEvent m_watcher;
    std::unordered_map<unsigned int, WireCount> m_wires, m_nextWires;
};
