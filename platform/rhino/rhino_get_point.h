// CRhinoGetPoint: the point getter. Answers: a point token x,y,z (projected onto the constraint), a
// pick `@pick O [at x,y,z]` (the point on O, which PointOnObject references with its parameter), a
// left button press in the active view (on release with on_mouse_up), or the posted message
// kCustomGetMessage (result custom_message). Each mouse input of the active view that reaches the
// get calls OnMouseMove (moves) with the cursor's world point: the point where the view's frustum
// line through the cursor meets the view's construction plane, projected onto the constraint.
// While the get is open its DynamicDraw runs in every pass, at the last cursor point.
//
// Constraints: one of a curve, a surface, a brep or a mesh (each replaces the one before), not
// owned. A point is projected onto it by its closest point; PointOnObject then references the
// document object whose geometry the constraint is (its edge or face for a brep component), with
// the curve or surface parameter, or is null when the constraint belongs to no object.
#pragma once

#include "platform/opennurbs/on_4i_rect.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_get.h"
#include "platform/rhino/rhino_obj_ref.h"

// The host's cursors are opaque handles, declared as the Windows stand-in declares them.
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;

class CRhinoDisplayPipeline;
class CRhinoHistory;
class CRhinoView;
class CRhinoViewport;
class ON_Brep;
class ON_Curve;
class ON_Mesh;
class ON_Surface;

// The application's cursors for getting points: the cross for single points, the pen for strokes.
enum class RhinoCursorKind { point, stroke };
KAM_PLATFORM_API HCURSOR RhinoGetPointCursorHandle(RhinoCursorKind kind);

class KAM_PLATFORM_API CRhinoGetPoint : public CRhinoGet {
public:
    CRhinoGetPoint() = default;
    ~CRhinoGetPoint() override;

    // history is not kept; on_mouse_up ends a mouse answer at the button's release, not its press.
    result GetPoint(CRhinoHistory* history = nullptr, bool on_mouse_up = false);
    ON_3dPoint Point() const { return m_point; }
    // The object the point lies on, with its parameter; null for a free point.
    const CRhinoObjRef* PointOnObject() const { return m_on_object.Object() ? &m_on_object : nullptr; }
    // success for a point, a number or the custom message, nothing for nothing, cancel otherwise.
    CRhinoCommand::result CommandResult() const;

    // allow_off_object keeps a typed point where it is.
    bool Constrain(const ON_Curve& curve, bool allow_off_object = false);
    bool Constrain(const ON_Surface& surface, bool allow_off_object = false);
    bool Constrain(const ON_Brep& brep, int wire_density = -1, int face_index = -1, bool allow_off_object = false);
    bool Constrain(const ON_Mesh& mesh, bool allow_off_object = false);
    // Cursor points on the constraint's target; without an object constraint, the construction plane.
    bool ConstrainToTargetPlane();
    bool ConstrainToConstructionPlane(bool through_base_point = true);
    void ClearConstraints();
    void PermitObjectSnap(bool permit = true) { m_object_snap = permit; }
    bool ObjectSnapPermitted() const { return m_object_snap; }
    void SetGetPointCursor(HCURSOR cursor) { m_cursor = cursor; }
    HCURSOR GetPointCursor() const { return m_cursor; }

    // Called per mouse input of the active view that reaches the get. view_wnd_point is the cursor in
    // the view window's client coordinates.
    virtual void OnMouseMove(CRhinoViewport& viewport, unsigned int flags, const ON_3dPoint& point,
                             const ON_2dPoint* view_wnd_point);
    // Called at a left press in the active view, before the press answers the get (when it does).
    virtual void OnMouseDown(CRhinoViewport& viewport, unsigned int flags, const ON_3dPoint& point,
                             const ON_2dPoint* view_wnd_point);
    // Kept for the program (nothing is drawn from it); show_distance is the SDK's status-bar flag.
    void SetBasePoint(const ON_3dPoint& base_point, bool show_distance = false);
    bool HasBasePoint() const { return m_has_base_point; }
    ON_3dPoint BasePoint() const { return m_base_point; }
    void ClearBasePoint() { m_has_base_point = false; }
    // A typed number (one token) ends the get with result number; accept_zero false refuses 0.
    void AcceptNumber(bool enable = true, bool accept_zero = true) {
        m_accept_number = enable;
        m_accept_zero = accept_zero;
    }
    double Number() const { return m_number; }
    // Called in each pass while the get is open, with the last cursor point.
    virtual void DynamicDraw(CRhinoDisplayPipeline& dp, const ON_3dPoint& point);

    // The world point of a window point of the view, as the cursor gives it (see above).
    bool WindowToWorld(const CRhinoView& view, double x, double y, ON_3dPoint& world) const;

    // A rectangle dragged with the left button: from the press to the release, in the view's window
    // pixels (left < right, top < bottom); with a first corner, from the corner to the release. In
    // view, else in the active view, or with any_view in whichever view the press is; the style and
    // pen are kept for the SDK's form. rectangle when dragged, cancel on escape (or the script's end);
    // a drag without width or height is refused and the get stays open.
    result Get2dRectangle(CRhinoView* view = nullptr, const ON_2iPoint* first_corner = nullptr, int style = 0,
                          int pen = 0, bool any_view = true, const wchar_t* prompt = nullptr);
    ON_4iRect Rectangle2d() const { return m_rectangle; }
    // The view of the last rectangle; null before one.
    CRhinoView* View() const { return m_rectangle_view; }

protected:
    bool Interpret(const std::vector<std::wstring>& tokens, result& r, std::wstring& refusal) override;
    bool InterpretPick(const CRhinoScriptAnswer& pick, result& r, std::wstring& refusal) override;
    bool OnViewInput(const CRhinoViewInput& input, result& r) override;
    bool OnCustomMessage(unsigned int message, result& r) override;

private:
    static void Draw(void* self, CRhinoDisplayPipeline& dp);
    // The point on the constraint (p itself without one); false when the projection fails.
    bool Project(const ON_3dPoint& p, ON_3dPoint& on, double t[2]) const;
    // A point answer, with PointOnObject from the constraint's owner.
    void Answer(const ON_3dPoint& p, const double t[2]);
    const ON_Geometry* ConstraintGeometry() const;

    const ON_Curve* m_curve = nullptr;
    const ON_Surface* m_surface = nullptr;
    const ON_Brep* m_brep = nullptr;
    const ON_Mesh* m_mesh = nullptr;
    bool m_allow_off_object = false;
    bool m_target_plane = false;
    bool m_object_snap = false;
    bool m_on_mouse_up = false;
    bool m_has_base_point = false;
    ON_3dPoint m_base_point = ON_3dPoint(0, 0, 0);
    bool m_accept_number = false;
    bool m_accept_zero = true;
    double m_number = 0.0;
    HCURSOR m_cursor = nullptr;
    ON_3dPoint m_point = ON_3dPoint(0, 0, 0);
    ON_3dPoint m_cursor_point = ON_3dPoint(0, 0, 0);
    CRhinoObjRef m_on_object;
    CRhinoGetPoint* m_outer_drawing = nullptr;  // the open point get whose drawing this one's replaced

    // Get2dRectangle's state: open while it runs.
    bool RectangleInput(const CRhinoViewInput& input, result& r);
    bool m_getting_rectangle = false;
    bool m_any_view = true;
    CRhinoView* m_wanted_view = nullptr;  // the view the drag must be in; null for the active one
    bool m_pressed = false;
    int m_press_x = 0, m_press_y = 0;
    CRhinoView* m_press_view = nullptr;
    ON_4iRect m_rectangle;
    CRhinoView* m_rectangle_view = nullptr;
};
