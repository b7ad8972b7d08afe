// KAM_GetPosition: the point getter of point and stroke selections. It records the cursor path while
// sampling, keeps the constraint geometry it was given, and leaves the preview to its subclass
// (rhino_get_position.h).
#pragma once

#include "framework/parameters/selection_parameter.h"
#include "platform/opennurbs/on_array.h"
#include "platform/rhino/rhino_get_point.h"

class ON_Brep;
class ON_Curve;
class ON_Mesh;
class ON_Surface;

class KAM_GetPosition : public CRhinoGetPoint {
public:
    // The cursor is recorded when it moved farther than this from the last sample ...
    static constexpr double kSampleDistance = 0.5;
    // ... and longer than this many seconds after it.
    static constexpr double kSampleInterval = 0.02;
    static constexpr int kDefaultPreviewColor = 255;  // red, 0x00BBGGRR

    KAM_GetPosition() = default;
    ~KAM_GetPosition() override;

    // Cursor sampling (see the source).
    void OnMouseMove(CRhinoViewport& viewport, unsigned int flags, const ON_3dPoint& cursor,
                     const ON_2dPoint* view_wnd_point) override;
    // Target plane when the flag is set and a mesh, surface or brep constraint is held; else the
    // construction plane. Answers the host call.
    virtual bool SetConstrainToTargetPlane(bool flag);
    virtual void ClearPoints();
    // After every recorded sample, and on plain cursor moves with the cursor as an extra point.
    virtual void OnPointsSampled(const ON_3dPoint* extra) = 0;

    // Holds the parameter; the one held before gets its start parameter set false.
    void BindSelectionParameter(const KAM_SelectionParameter_ptr& parameter);
    const KAM_SelectionParameter_ptr& GetBoundParameter() const { return m_parameter; }
    ON_3dPointArray GetSampledPoints() const;
    int SampledPointCount() const { return m_points.Count(); }
    // Appends p as the next sample: the clock starts with the first point while sampling, otherwise
    // the preview is rebuilt.
    void RecordPoint(const ON_3dPoint& p);

    bool m_constrainToTarget = false;
    const ON_Curve* m_curve = nullptr;  // the constraints, not owned
    const ON_Mesh* m_mesh = nullptr;
    const ON_Surface* m_surface = nullptr;
    const ON_Brep* m_brep = nullptr;
    int m_previewColor = kDefaultPreviewColor;
    bool m_sampling = false;
    bool m_smoothing = false;
    long m_lastSampleTime = -1;  // WinClock milliseconds; -1 before the first sample

private:
    ON_SimpleArray<ON_3dPoint> m_points;
    KAM_SelectionParameter_ptr m_parameter;
};
