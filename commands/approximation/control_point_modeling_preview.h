// The hover getter of the control-point modelling command: while the cursor moves over the edited
// curve or surface it finds the control point, leg or row under the pick line; a press ends the get
// with what it found, which the drag then takes.
#pragma once

#include "commands/approximation/control_point_modeling_getter.h"

class KAM_RhinoDynModelingPreview : public CRhinoGetPoint {
public:
    // The edited geometry, not owned (null keeps the previous one); the pick starts again.
    void SetCurve(const ON_NurbsCurve* curve);
    void SetSurface(const ON_NurbsSurface* surface);
    void SetMode(int mode);
    void Clear();

    void OnMouseMove(CRhinoViewport& viewport, unsigned int flags, const ON_3dPoint& point,
                     const ON_2dPoint* view_wnd_point) override;
    void OnMouseDown(CRhinoViewport& viewport, unsigned int flags, const ON_3dPoint& point,
                     const ON_2dPoint* view_wnd_point) override;
    // The pick under a pick line, as the hover finds it.
    void PickAt(const ON_Line& pick);

    KAM_ControlPointPick m_pick;
    KAM_CVEditConstraints m_flags;
    int m_mode = kModelingSingle;

private:
    const ON_NurbsCurve* m_curve = nullptr;
    const ON_NurbsSurface* m_surface = nullptr;
};
