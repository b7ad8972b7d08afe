// The hover getter of the control-point modelling command: while the cursor moves over the edited
// curve or surface it finds the control point, leg or row under the pick line; a press ends the get
// with what it found, which the drag then takes.
#pragma once

#include <vector>

#include "commands/approximation/control_point_modeling_getter.h"

class KAM_Display;

// The control points next to CV i: i - 1 (across the seam of a closed curve at 0) and i + 1.
std::vector<int> GetCurveCVNeighbours(const ON_NurbsCurve& curve, int i);
// The four direct neighbours of CV (u, v) within the net, and across the seam of a closed direction.
std::vector<KAM_IndexPair> GetSurfaceCVNeighbours(const ON_NurbsSurface& surface, int u, int v);

// The highlights of the pick in the display's points and polylines (both cleared first): yellow
// while hovering, red for the drag's own preview.
void DrawCurveControlHighlight(KAM_Display& display, const ON_NurbsCurve& curve, const KAM_ControlPointPick& pick,
                               int mode, const KAM_CVEditConstraints& flags, bool hover);
void DrawCurveLegHighlight(KAM_Display& display, const ON_NurbsCurve& curve, int leg, int colour);
void DrawSurfaceControlHighlight(KAM_Display& display, const ON_NurbsSurface& surface, const KAM_ControlPointPick& pick,
                                 int mode, const KAM_CVEditConstraints& flags, bool hover);
void DrawSurfaceRowLegsHighlight(KAM_Display& display, const ON_NurbsSurface& surface, int dir, int row, int neighbour);
void DrawSurfaceCornerHighlight(KAM_Display& display, const ON_NurbsSurface& surface, int dir, int row, bool atStart);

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
    KAM_Display* m_display = nullptr;  // the dialog's preview display, not owned

private:
    const ON_NurbsCurve* m_curve = nullptr;
    const ON_NurbsSurface* m_surface = nullptr;

    // Points and polylines cleared; the document redrawn with the display.
    void ClearHighlight(bool redraw);
};
