// KAM_CPlaneDisplay: the construction-plane list's preview, a silver square of 50 pixels half side on
// the plane and the plane's name at its origin. It draws from its construction until it is deleted.
#pragma once

#include "kernel/base/plane.h"
#include "platform/opennurbs/on_string.h"
#include "platform/rhino/rhino_display_conduit.h"

class KAM_CPlaneDisplay : public CRhinoDisplayConduit {
public:
    static constexpr int kHalfSidePixels = 50;
    static constexpr unsigned int kFrameColour = 12632256;  // red, green and blue 192
    static constexpr int kFrameThickness = 2;

    KAM_CPlaneDisplay();

    // Edits
    void SetPlane(const KAM_Plane& plane) { m_plane = plane; }
    void SetName(const wchar_t* name) { m_name = name ? name : L""; }

    // Queries
    const KAM_Plane& GetPlane() const { return m_plane; }
    const ON_wString& GetName() const { return m_name; }

    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool& terminate) override;

private:
    KAM_Plane m_plane;  // world XY until the first preview
    ON_wString m_name;
};
