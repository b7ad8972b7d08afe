// KAM_RhinoGetPosition: the point getter with its preview conduit, which shows the picked points
// and the stroke (smoothed when asked) while the get is open.
#pragma once

#include "display/host/display.h"
#include "framework/host/get_position.h"

class KAM_RhinoGetPosition : public KAM_GetPosition {
public:
    // The smoothed stroke preview: a fit of this degree, shown as this many points.
    static constexpr int kSmoothingDegree = 5;
    static constexpr int kSmoothedPointCount = 20;
    static constexpr int kPointColor = 0xFFFFFF;
    static constexpr int kPointSize = 4;
    static constexpr int kPolylineWidth = 6;

    KAM_RhinoGetPosition();
    ~KAM_RhinoGetPosition() override;

    bool SetConstrainToTargetPlane(bool flag) override;
    void ClearPoints() override;
    // Rebuilds the preview from the samples, with extra as a last, unrecorded point.
    void OnPointsSampled(const ON_3dPoint* extra) override;

    const KAM_Display& GetPreview() const { return m_preview; }

private:
    void RedrawDocument() const;
    KAM_Display m_preview;
};
