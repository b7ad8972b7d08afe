// CRhinoGetPoint: point answers, constraints, cursor input and the dynamic drawing.
#include "platform/rhino/rhino_get_point.h"

#include <algorithm>

#include <cmath>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_pick.h"
#include "platform/rhino/rhino_view.h"
#include "platform/rhino/rhino_view_input.h"

namespace {

// The point get whose DynamicDraw the passes call; UI thread only.
CRhinoGetPoint* g_drawing = nullptr;

// The reference of the document object a constraint's geometry belongs to: the object's own
// geometry, or a face or edge of its brep; empty when none holds it.
CRhinoObjRef Owner(const ON_Geometry* g) {
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc || !g) return CRhinoObjRef();
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* o = it.First(); o; o = it.Next()) {
        if (o->Geometry() == g) return CRhinoObjRef(o);
        const ON_Brep* b = o->Brep();
        if (!b) continue;
        if (b == g) return CRhinoObjRef(o);
        for (int i = 0; i < b->m_F.Count(); ++i)
            if (b->Face(i) == g) return CRhinoObjRef(o, ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_face, i));
        for (int i = 0; i < b->m_E.Count(); ++i)
            if (b->Edge(i) == g) return CRhinoObjRef(o, ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_edge, i));
    }
    return CRhinoObjRef();
}

}  // namespace

HCURSOR RhinoGetPointCursorHandle(RhinoCursorKind kind) {
    // Opaque: two distinct addresses that nothing dereferences.
    static char cursors[2];
    return reinterpret_cast<HCURSOR>(&cursors[kind == RhinoCursorKind::point ? 0 : 1]);
}

CRhinoGetPoint::~CRhinoGetPoint() {
    if (g_drawing == this) {  // a get that ends with its drawer still set never leaves it dangling
        g_drawing = m_outer_drawing;
        RhinoSetDynamicDraw(g_drawing ? &CRhinoGetPoint::Draw : nullptr, g_drawing);
    }
}

CRhinoCommand::result CRhinoGetPoint::CommandResult() const {
    switch (Result()) {
        case point:
        case number:
        case custom_message: return CRhinoCommand::success;
        case nothing: return CRhinoCommand::nothing;
        default: return CRhinoCommand::cancel;
    }
}

void CRhinoGetPoint::ClearConstraints() {
    m_curve = nullptr;
    m_surface = nullptr;
    m_brep = nullptr;
    m_mesh = nullptr;
    m_allow_off_object = false;
}

bool CRhinoGetPoint::Constrain(const ON_Curve& curve, bool allow_off_object) {
    ClearConstraints();
    m_curve = &curve;
    m_allow_off_object = allow_off_object;
    return true;
}

bool CRhinoGetPoint::Constrain(const ON_Surface& surface, bool allow_off_object) {
    ClearConstraints();
    m_surface = &surface;
    m_allow_off_object = allow_off_object;
    return true;
}

bool CRhinoGetPoint::Constrain(const ON_Brep& brep, int, int face_index, bool allow_off_object) {
    if (face_index >= brep.m_F.Count()) return false;
    ClearConstraints();
    if (face_index >= 0)
        m_surface = brep.Face(face_index);
    else
        m_brep = &brep;
    m_allow_off_object = allow_off_object;
    return true;
}

bool CRhinoGetPoint::Constrain(const ON_Mesh& mesh, bool allow_off_object) {
    ClearConstraints();
    m_mesh = &mesh;
    m_allow_off_object = allow_off_object;
    return true;
}

bool CRhinoGetPoint::ConstrainToTargetPlane() {
    m_target_plane = true;
    return true;
}

bool CRhinoGetPoint::ConstrainToConstructionPlane(bool) {
    m_target_plane = false;
    return true;
}

const ON_Geometry* CRhinoGetPoint::ConstraintGeometry() const {
    if (m_curve) return m_curve;
    if (m_surface) return m_surface;
    if (m_brep) return m_brep;
    return m_mesh;
}

bool CRhinoGetPoint::Project(const ON_3dPoint& p, ON_3dPoint& on, double t[2]) const {
    t[0] = t[1] = 0.0;
    const ON_Geometry* g = ConstraintGeometry();
    if (!g) {
        on = p;
        return true;
    }
    return RhinoClosestPoint(*g, p, on, t);
}

bool CRhinoGetPoint::WindowToWorld(const CRhinoView& view, double x, double y, ON_3dPoint& world) const {
    ON_Line line;
    if (!RhinoWindowLine(view, x, y, line)) return false;
    ON_3dPoint on_plane;
    if (!RhinoLinePlane(line, view.ActiveViewport().ConstructionPlane().m_plane, on_plane)) on_plane = line.from;
    double t[2];
    // The target plane puts cursor points on the constraint's object; the construction plane leaves
    // a curve, surface or mesh constraint to the projection of the answer.
    if (ConstraintGeometry() && (m_target_plane || m_curve)) return Project(on_plane, world, t);
    world = on_plane;
    return true;
}

void CRhinoGetPoint::Answer(const ON_3dPoint& p, const double t[2]) {
    m_point = p;
    m_on_object = Owner(ConstraintGeometry());
    if (!m_on_object.Object()) return;
    if (m_on_object.Curve())
        m_on_object.SetCurvePick(t[0], p);
    else if (m_on_object.Surface() && !m_brep)
        m_on_object.SetSurfacePick(t[0], t[1], p);
}

CRhinoGet::result CRhinoGetPoint::GetPoint(CRhinoHistory*, bool on_mouse_up) {
    m_on_mouse_up = on_mouse_up;
    m_on_object = CRhinoObjRef();
    m_outer_drawing = g_drawing;
    g_drawing = this;
    RhinoSetDynamicDraw(&CRhinoGetPoint::Draw, this);
    const result r = Run();
    g_drawing = m_outer_drawing;
    RhinoSetDynamicDraw(g_drawing ? &CRhinoGetPoint::Draw : nullptr, g_drawing);
    m_outer_drawing = nullptr;
    return r;
}

void CRhinoGetPoint::Draw(void* self, CRhinoDisplayPipeline& dp) {
    CRhinoGetPoint& get = *static_cast<CRhinoGetPoint*>(self);
    get.DynamicDraw(dp, get.m_cursor_point);
}

void CRhinoGetPoint::OnMouseMove(CRhinoViewport&, unsigned int, const ON_3dPoint&, const ON_2dPoint*) {}

void CRhinoGetPoint::DynamicDraw(CRhinoDisplayPipeline&, const ON_3dPoint&) {}

void CRhinoGetPoint::OnMouseDown(CRhinoViewport&, unsigned int, const ON_3dPoint&, const ON_2dPoint*) {}

void CRhinoGetPoint::SetBasePoint(const ON_3dPoint& base_point, bool) {
    m_base_point = base_point;
    m_has_base_point = true;
}

bool CRhinoGetPoint::Interpret(const std::vector<std::wstring>& tokens, result& r, std::wstring& refusal) {
    if (tokens.size() != 1) {
        refusal = L"Type one point x,y,z.";
        return false;
    }
    const std::wstring& w = tokens[0];
    if (ON_wString(L"enter").CompareNoCase(w.c_str()) == 0) {
        r = nothing;
        return true;
    }
    if (MatchOption(w)) {
        r = option;
        return true;
    }
    if (m_getting_rectangle) {
        refusal = L"Drag a rectangle in a view.";
        return false;
    }
    if (m_accept_number && w.find(L',') == std::wstring::npos) {
        wchar_t* end = nullptr;
        const double v = w.empty() ? NAN : std::wcstod(w.c_str(), &end);
        if (!w.empty() && *end == L'\0' && std::isfinite(v)) {
            if (v == 0.0 && !m_accept_zero) {
                refusal = L"Type a number other than 0, or a point x,y,z.";
                return false;
            }
            m_number = v;
            m_on_object = CRhinoObjRef();
            r = number;
            return true;
        }
    }
    // x,y or x,y,z, each finite.
    double xyz[3] = {0.0, 0.0, 0.0};
    size_t from = 0;
    int count = 0;
    while (count < 3) {
        const size_t comma = w.find(L',', from);
        const std::wstring part = w.substr(from, comma == std::wstring::npos ? std::wstring::npos : comma - from);
        wchar_t* end = nullptr;
        const double v = part.empty() ? NAN : std::wcstod(part.c_str(), &end);
        if (part.empty() || *end != L'\0' || !std::isfinite(v)) break;
        xyz[count++] = v;
        if (comma == std::wstring::npos) {
            from = std::wstring::npos;
            break;
        }
        from = comma + 1;
    }
    if (count < 2 || from != std::wstring::npos) {
        refusal = L"Type a point x,y,z.";
        return false;
    }
    const ON_3dPoint typed(xyz[0], xyz[1], xyz[2]);
    ON_3dPoint on;
    double t[2];
    if (m_allow_off_object) {
        on = typed;
        t[0] = t[1] = 0.0;
        m_point = typed;
        m_on_object = CRhinoObjRef();
        r = point;
        return true;
    }
    if (!Project(typed, on, t)) {
        refusal = L"The point cannot be put on the constraint.";
        return false;
    }
    Answer(on, t);
    r = point;
    return true;
}

bool CRhinoGetPoint::InterpretPick(const CRhinoScriptAnswer& pick, result& r, std::wstring& refusal) {
    if (m_getting_rectangle) {
        refusal = L"Drag a rectangle in a view.";
        return false;
    }
    const CRhinoObjRef ref(pick.pick_object);
    const ON_Geometry* g = ConstraintGeometry();
    if (g) {
        // Only the constraint's own object answers a constrained get.
        const CRhinoObjRef owner = Owner(g);
        if (owner.Object() != pick.pick_object ||
            (owner.GeometryComponentIndex() != pick.pick_component &&
             owner.GeometryComponentIndex().m_type != ON_COMPONENT_INDEX::invalid_type)) {
            refusal = L"Pick a point on the object the point is constrained to.";
            return false;
        }
    }
    CRhinoScriptAnswer at = pick;
    if (!at.pick_has_point) {
        // A point object gives its point; other objects the centre of their box, put on them.
        at.pick_has_point = true;
        const CRhinoObjRef whole = at.pick_component.m_type == ON_COMPONENT_INDEX::invalid_type
                                       ? CRhinoObjRef(at.pick_object)
                                       : CRhinoObjRef(at.pick_object, at.pick_component);
        const ON_Geometry* picked = whole.Geometry();
        const ON_BoundingBox box = picked ? picked->BoundingBox() : at.pick_object->BoundingBox();
        at.pick_point = whole.Point() ? whole.Point()->point : box.IsValid() ? box.Center() : ON_3dPoint(0, 0, 0);
    }
    ON_3dPoint on;
    m_on_object = RhinoPickReference(at, RhinoApp().ActiveView(), &on);
    m_point = on;
    r = point;
    return true;
}

bool CRhinoGetPoint::OnViewInput(const CRhinoViewInput& input, result& r) {
    if (!input.IsMouse()) return CRhinoGet::OnViewInput(input, r);
    if (m_getting_rectangle) return RectangleInput(input, r);
    CRhinoView* view = input.m_view;
    if (!view || view != RhinoApp().ActiveView()) return false;
    int x = input.m_screen_x, y = input.m_screen_y;
    view->ScreenToClient(x, y);
    ON_3dPoint world;
    if (!WindowToWorld(*view, x, y, world)) return false;
    m_cursor_point = world;
    const ON_2dPoint window(x, y);
    if (input.m_message == CRhinoViewInput::mouse_move) {
        OnMouseMove(view->ActiveViewport(), input.m_flags, world, &window);
        if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();  // the dynamic drawing follows the cursor
        return false;
    }
    if (input.m_message == CRhinoViewInput::left_button_down)
        OnMouseDown(view->ActiveViewport(), input.m_flags, world, &window);
    const bool ends = m_on_mouse_up ? input.m_message == CRhinoViewInput::left_button_up
                                    : input.m_message == CRhinoViewInput::left_button_down;
    if (!ends) return false;
    ON_3dPoint on;
    double t[2];
    if (!Project(world, on, t)) return false;
    Answer(on, t);
    r = point;
    return true;
}

bool CRhinoGetPoint::OnCustomMessage(unsigned int message, result& r) {
    if (message != kCustomGetMessage) return false;
    r = custom_message;
    return true;
}

CRhinoGet::result CRhinoGetPoint::Get2dRectangle(CRhinoView* view, const ON_2iPoint* first_corner, int, int,
                                                 bool any_view, const wchar_t* prompt) {
    if (prompt) SetCommandPrompt(prompt);
    m_any_view = any_view && !view;
    m_wanted_view = view;
    m_pressed = first_corner != nullptr;
    m_press_x = first_corner ? first_corner->x : 0;
    m_press_y = first_corner ? first_corner->y : 0;
    m_press_view = first_corner ? (view ? view : RhinoApp().ActiveView()) : nullptr;
    m_getting_rectangle = true;
    const result r = Run();
    m_getting_rectangle = false;
    m_pressed = false;
    return r;
}

bool CRhinoGetPoint::RectangleInput(const CRhinoViewInput& input, result& r) {
    CRhinoView* view = input.m_view;
    if (!view || (m_wanted_view && view != m_wanted_view) ||
        (!m_any_view && !m_wanted_view && view != RhinoApp().ActiveView()))
        return false;
    int x = input.m_screen_x, y = input.m_screen_y;
    view->ScreenToClient(x, y);
    if (input.m_message == CRhinoViewInput::left_button_down) {
        m_pressed = true;
        m_press_x = x;
        m_press_y = y;
        m_press_view = view;
        return false;
    }
    if (input.m_message != CRhinoViewInput::left_button_up || !m_pressed || view != m_press_view) return false;
    m_pressed = false;
    const ON_4iRect dragged(std::min(m_press_x, x), std::min(m_press_y, y), std::max(m_press_x, x),
                            std::max(m_press_y, y));
    if (dragged.Width() == 0 || dragged.Height() == 0) {
        RhinoApp().Print(L"The rectangle has no width or no height: drag again.\n");
        return false;
    }
    m_rectangle = dragged;
    m_rectangle_view = view;
    r = rectangle;
    return true;
}
