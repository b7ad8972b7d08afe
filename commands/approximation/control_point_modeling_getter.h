// The modelling getter of the control-point modelling command: a point getter that owns NURBS copies
// of the picked curve or surface for a whole run, turns each mouse move with the button held into a
// move of the picked control point (by mode, constraints and blend law, through the control-point
// edits of document/geometry), keeps the run's own history, and at the end replaces the host object
// or leaves it as it was. The host object is hidden while it is edited.
#pragma once

#include <memory>
#include <vector>

#include "analysis/geometry/curve_deviation.h"
#include "analysis/geometry/surface_deviation.h"
#include "core/event_subscriber.h"
#include "document/geometry/curve_cv_editing.h"
#include "document/geometry/cv_picking.h"
#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_uuid.h"
#include "platform/rhino/rhino_get_point.h"

class CRhinoObject;
class KAM_Display;

// What the hover picked under the cursor, copied into the modelling getter at each drag.
struct KAM_ControlPointPick {
    int curveCV = -1;
    int leg = -1;  // curve: leg (k, k + 1); surface: the leg within the picked row
    KAM_IndexPair surfaceCV{-1, -1};
    KAM_IndexPair row{-1, -1};        // (direction, index)
    KAM_IndexPair neighbour{-1, -1};  // the adjacent row on the cursor's side
    bool corner = false;              // Extrapolate on a surface: near an end of the boundary
    bool cornerAtStart = true;

    // Every index back to none; the corner stays.
    void ResetIndices() {
        curveCV = leg = -1;
        surfaceCV = row = neighbour = KAM_IndexPair(-1, -1);
    }
};

enum KAM_ModelingMode : int { kModelingSingle = 0, kModelingRow = 1, kModelingAll = 2, kModelingExtrapolate = 3 };

// The active view's frustum line through the cursor's screen position; an invalid line without an
// active view or with an invalid viewport.
ON_Line GetCursorPickLine();

class KAM_RhinoDynamicModeling;

// Hears the plug-in's display options for one modelling getter (the name is the one the options
// know it by).
class KAM_RhinoDynamicModelingEventReciever : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_RhinoDynamicModelingEventReciever, "KAM_EventSubscriber")

public:
    explicit KAM_RhinoDynamicModelingEventReciever(KAM_RhinoDynamicModeling* owner) : m_owner(owner) {}
    KAM_RhinoDynamicModeling* m_owner;
};
KAM_DECLARE_PTR(KAM_RhinoDynamicModelingEventReciever);

class KAM_RhinoDynamicModeling : public CRhinoGetPoint {
public:
    KAM_RhinoDynamicModeling();
    ~KAM_RhinoDynamicModeling() override;

    // Loads a curve, a surface or a polysurface of one face as NURBS copies and hides the object;
    // false (nothing loaded) for any other object or one without a NURBS form.
    bool SetObject(const CRhinoObject* object);
    // Ends the edit: shows the object again and, committing, replaces it by valid edited geometry
    // when it is still in the document; then forgets the geometry and the history. A second call
    // does nothing to the document.
    void Finish(bool commit);
    bool IsEditing() const { return m_curve || m_surface; }
    // Shows the object the edit hid. Call it before opening the commit's undo record: the hiding was
    // no recorded step, so an undo of the record must not hide the object again.
    void ShowHostObject();
    // Whether the edited object is still in the document (a deleted one is never written back).
    bool HostObjectAlive() const { return LiveObject() != nullptr; }

    void ResetDrag();
    void OnMouseDown(CRhinoViewport& viewport, unsigned int flags, const ON_3dPoint& point,
                     const ON_2dPoint* view_wnd_point) override;
    void OnMouseMove(CRhinoViewport& viewport, unsigned int flags, const ON_3dPoint& point,
                     const ON_2dPoint* view_wnd_point) override;
    // The move of the picked control point for a pick line (the first move of a drag only measures
    // the offset and answers zero).
    ON_3dVector ComputeMoveVector(const ON_Line& pick, const ON_3dPoint& host_point);
    void ApplyMove(const ON_Line& pick, const ON_3dVector& move);

    // A keyboard nudge of the control point under the cursor's pick line by step along the view's
    // camera axes (direction 1 Left, 2 Up, 3 Right, 4 Down), or with a digit 1 to 32 a degree change
    // instead; the cursor follows the nudged point. Nothing without an active view.
    void NudgePoint(bool first, int direction, int digit, double step);

    // Degrees 1 to 32 (others ignored); a surface's V too.
    void SetDegree(int du, int dv);
    void GetDegrees(int& du, int& dv) const;
    // The edited geometry faired by factor in [0, 1] (a surface keeps its edges); a new history entry.
    // Unchanged when the fit gives nothing.
    void Smooth(double factor);

    void PushHistory();
    void Undo();
    void Redo();
    void ClearHistory();
    int HistoryPosition() const { return m_position; }
    int HistoryLength() const { return static_cast<int>(m_curve ? m_curves.size() : m_surfaces.size()); }

    // Redraws the preview display (when one is set) with the edited geometry, and with announce tells
    // the document model of the edited state.
    void UpdatePreview(bool announce);
    // One modification event from the state announced last to the edited state (final: to the object
    // as the document holds it, which ends the announcements); only with a display and a live object.
    void PublishModification(bool announce, bool final);
    // The plug-in's display switches, scale and transparency into the preview display.
    void ApplyDisplayOptions();
    // A change of the display options redraws the preview without announcing it.
    void OnDisplayOptionsEvent();
    // How far the last smoothing or degree change moved the geometry from the entry before it; shown
    // as a label until the next move, undo or redo.
    void ComputeStepDeviation();
    bool IsStepDeviationShown() const { return m_curve_deviation_shown || m_surface_deviation_shown; }
    double StepDeviation() const;

    // The projection base: a mesh given replaces any surface, a surface any mesh. With the projection
    // on, the edited geometry goes onto the base after each change.
    void SetProjectionMesh(const ON_Mesh* mesh);
    void SetProjectionSurface(const ON_NurbsSurface* surface);
    bool HasProjectionBase() const { return m_projection_mesh || m_projection_surface; }
    // Along the view direction at the mouse; with onlyPicked (a surface on a mesh) the picked control
    // point alone. Nothing with the projection off or in Extrapolate.
    void ProjectOntoBase(bool onlyPicked);

    const ON_NurbsCurve* Curve() const { return m_curve.get(); }
    const ON_NurbsSurface* Surface() const { return m_surface.get(); }
    // Whole numbers 1 to 50; any other value keeps the scale in use.
    bool SetMouseMoveScale(int scale);
    int MouseMoveScale() const { return m_scale; }

    // Settings the dialog writes.
    KAM_CVEditConstraints m_flags;
    int m_mode = kModelingSingle;
    bool m_blend = false;
    int m_law = kBlendLinear;
    KAM_ControlPointPick m_pick;
    int m_moves = 0;  // mouse moves of the current drag
    KAM_Display* m_display = nullptr;
    bool m_projection = false;

private:
    // The picked control point's position in the edited geometry; false when none is picked.
    bool PickedPoint(ON_3dPoint& p) const;
    // After a degree change or a smoothing: onto the projection base, a new drag, a history entry and
    // the step's deviation.
    void AfterWholeChange();
    // The face brep with its face switched to a copy of the edited surface, edges rebuilt.
    void RebuildTrimmedFace();
    void WriteBack(bool commit);
    CRhinoObject* LiveObject() const;

    ON_UUID m_object_id = ON_nil_uuid;
    const CRhinoObject* m_object = nullptr;
    bool m_hidden = false;
    std::unique_ptr<ON_NurbsCurve> m_curve, m_curve_start;
    std::unique_ptr<ON_NurbsSurface> m_surface, m_surface_start;
    std::unique_ptr<ON_Brep> m_face_brep;  // a one-face polysurface whose face is trimmed or reversed
    KAM_Rhino_Object_ptr m_published;      // the wrapper that carries the last announced state
    bool m_first_move = true;
    ON_3dVector m_offset = ON_3dVector(0, 0, 0);
    ON_3dVector m_nudge_offset = ON_3dVector(0, 0, 0);  // from the nudged point to its pick line
    ON_3dPoint m_base = ON_3dPoint(0, 0, 0);
    int m_scale = 1;
    std::vector<std::unique_ptr<ON_NurbsCurve>> m_curves;
    std::vector<std::unique_ptr<ON_NurbsSurface>> m_surfaces;
    int m_position = 0;
    std::unique_ptr<KAM_CurveDeviation> m_curve_deviation;
    bool m_curve_deviation_shown = false;
    std::unique_ptr<KAM_SurfaceDeviation> m_surface_deviation;
    bool m_surface_deviation_shown = false;
    KAM_RhinoDynamicModelingEventReciever_ptr m_receiver;
    std::unique_ptr<ON_Mesh> m_projection_mesh;
    std::unique_ptr<ON_NurbsSurface> m_projection_surface;
    void ReleaseReceiver();
};
