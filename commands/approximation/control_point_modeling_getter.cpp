// The modelling getter: loading, the drag step, the modes' edits, history and the write-back.
#include "commands/approximation/control_point_modeling_getter.h"

#include <cmath>

#include "analysis/geometry/curve_projection.h"
#include "analysis/geometry/fitting.h"
#include "analysis/geometry/surface_projection.h"
#include "commands/approximation/control_point_modeling_preview.h"
#include "core/event_classes.h"
#include "display/displayables/display_options.h"
#include "display/host/display.h"
#include "framework/parameters/feature_options.h"
#include "document/conversions/chord_tolerance.h"
#include "document/conversions/face_queries.h"
#include "document/geometry/surface_cv_editing.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/host_services.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_4i_rect.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_obj_ref.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_view.h"
#include "platform/rhino/rhino_view_input.h"
#include "platform/windows/user/win_cursor.h"

namespace {

constexpr int kMaxScale = 50;
constexpr int kMaxDegree = 32;

bool CurveCV(const ON_NurbsCurve& c, int i, ON_3dPoint& p) { return i >= 0 && i < c.CVCount() && c.GetCV(i, p); }

bool SurfaceCV(const ON_NurbsSurface& s, KAM_IndexPair cv, ON_3dPoint& p) {
    return cv.first >= 0 && cv.second >= 0 && cv.first < s.CVCount(0) && cv.second < s.CVCount(1) &&
           s.GetCV(cv.first, cv.second, p);
}

ON_3dPoint ClosestOnLine(const ON_Line& line, const ON_3dPoint& p) {
    double t = 0.0;
    return line.ClosestPointTo(p, &t) ? line.PointAt(t) : line.from;
}

bool AnyConstraint(const KAM_CVEditConstraints& f) { return f.lockX || f.lockY || f.lockZ || f.normal || f.tangent; }

}  // namespace

ON_Line GetCursorPickLine() {
    ON_Line line;  // invalid until a viewport gives one
    line.from = line.to = ON_3dPoint::UnsetPoint;
    CRhinoView* view = RhinoApp().ActiveView();
    if (!view) return line;
    POINT at{0, 0};
    if (!GetCursorPos(&at)) return line;
    int x = at.x, y = at.y;
    view->ScreenToClient(x, y);
    const ON_Viewport& vp = view->ActiveViewport().VP();
    ON_Line l;
    if (vp.IsValid() && vp.GetFrustumLine(x, y, l)) line = l;
    return line;
}

KAM_RhinoDynamicModeling::KAM_RhinoDynamicModeling() {
    ClearHistory();
    ResetDrag();
}

void KAM_RhinoDynamicModeling::ReleaseReceiver() {
    if (!m_receiver) return;
    m_receiver->m_owner = nullptr;
    if (KAM_PlyraDisplayOptions_ptr options = KAM_PlyraDisplayOptions::Instance())
        options->Unsubscribe(m_receiver.Get());
    m_receiver->PublishInvalidate();
    m_receiver.Reset();
}

void KAM_RhinoDynamicModeling::ApplyDisplayOptions() {
    if (!m_display) return;
    const KAM_PlyraDisplayOptions_ptr options = KAM_PlyraDisplayOptions::Instance();
    if (!options || !options->m_loaded) return;
    KAM_Display& d = *m_display;
    d.m_surfaceStyle.shaded = options->GetOption(KAM_OptUseShading) != 0;
    d.m_surfaceStyle.showControlPoints = options->GetOption(KAM_OptSurfaceControlPoints) != 0;
    d.m_surfaceStyle.showSegments = options->GetOption(KAM_OptSurfaceSegments) != 0;
    d.m_surfaceStyle.showUV = options->GetOption(KAM_OptSurfaceShowUV) != 0;
    d.m_curveShowControlPoints = options->GetOption(KAM_OptCurveControlPoints) != 0;
    d.m_curveShowKnots = options->GetOption(KAM_OptCurveSegments) != 0;
    d.m_seeThrough = options->GetOption(KAM_OptShineThrough) != 0;
    d.m_displayScale = options->m_displayScale;
    d.m_surfaceStyle.transparency = options->GetOption(KAM_OptShadingTransparent) != 0 ? 0.7 : 0.0;
}

void KAM_RhinoDynamicModeling::OnDisplayOptionsEvent() { UpdatePreview(false); }

void KAM_RhinoDynamicModeling::ComputeStepDeviation() {
    if (m_position < 1) return;
    const size_t previous = static_cast<size_t>(m_position - 1);
    if (m_curve && previous < m_curves.size()) {
        m_curve_deviation = std::make_unique<KAM_CurveDeviation>();
        m_curve_deviation_shown = m_curve_deviation->ComputeCurveToCurve(m_curve.get(), m_curves[previous].get(), 20) &&
                                  m_curve_deviation->Valid;
    } else if (m_surface && previous < m_surfaces.size()) {
        m_surface_deviation = std::make_unique<KAM_SurfaceDeviation>();
        m_surface_deviation_shown = m_surface_deviation->ComputeSurfaceToSurfaceAlongVector(
                                        m_surface.get(), 10, 10, m_surfaces[previous].get()) &&
                                    m_surface_deviation->Valid;
    }
}

double KAM_RhinoDynamicModeling::StepDeviation() const {
    if (m_curve_deviation_shown && m_curve_deviation) return m_curve_deviation->MaxDeviation;
    if (m_surface_deviation_shown && m_surface_deviation) return m_surface_deviation->MaxDeviation;
    return -1.0;
}

KAM_RhinoDynamicModeling::~KAM_RhinoDynamicModeling() { ReleaseReceiver(); }

namespace {
void OnDisplayOptionsChanged(KAM_EventSubscriber* subscriber, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
    auto* receiver = dynamic_cast<KAM_RhinoDynamicModelingEventReciever*>(subscriber);
    if (receiver && receiver->m_owner) receiver->m_owner->OnDisplayOptionsEvent();
}
}  // namespace

CRhinoObject* KAM_RhinoDynamicModeling::LiveObject() const {
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc || !m_object) return nullptr;
    CRhinoObject* o = doc->LookupObject(m_object_id);
    return o == m_object && !o->IsDeleted() ? o : nullptr;
}

bool KAM_RhinoDynamicModeling::SetObject(const CRhinoObject* object) {
    if (!object || !object->Geometry()) return false;
    std::unique_ptr<ON_NurbsCurve> curve;
    std::unique_ptr<ON_NurbsSurface> surface;
    std::unique_ptr<ON_Brep> face_brep;
    const ON_Geometry* g = object->Geometry();
    if (const ON_Curve* c = ON_Curve::Cast(g)) {
        curve = std::make_unique<ON_NurbsCurve>();
        if (c->GetNurbForm(*curve, 0.0) <= 0) return false;
    } else if (const ON_Surface* s = ON_Surface::Cast(g)) {
        surface = std::make_unique<ON_NurbsSurface>();
        if (s->GetNurbForm(*surface, 0.0) <= 0) return false;
    } else if (const ON_Brep* b = ON_Brep::Cast(g)) {
        if (b->m_F.Count() != 1 || !b->Face(0)) return false;
        const ON_BrepFace& face = b->m_F[0];
        const ON_Surface* fs = face.SurfaceOf();
        surface = std::make_unique<ON_NurbsSurface>();
        if (!fs || fs->GetNurbForm(*surface, 0.0) <= 0) return false;
        if (!IsFaceUntrimmed(&face) || face.m_bRev) face_brep = std::make_unique<ON_Brep>(*b);
    } else {
        return false;
    }
    if (IsEditing()) Finish(false);
    if (!m_receiver) {
        m_receiver = KAM_RhinoDynamicModelingEventReciever_ptr::Adopt(new KAM_RhinoDynamicModelingEventReciever(this));
        if (KAM_PlyraDisplayOptions_ptr options = KAM_PlyraDisplayOptions::Instance())
            options->Subscribe(m_receiver.Get(), KAM_DisplayEvent(), &OnDisplayOptionsChanged);
    }
    m_curve = std::move(curve);
    m_surface = std::move(surface);
    m_face_brep = std::move(face_brep);
    m_object = object;
    m_object_id = object->ModelObjectId();
    ClearHistory();
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) m_hidden = doc->HideObject(CRhinoObjRef(object));
    ResetDrag();
    UpdatePreview(true);
    return true;
}

void KAM_RhinoDynamicModeling::ResetDrag() {
    m_first_move = true;
    m_pick.ResetIndices();
    m_offset = ON_3dVector(0, 0, 0);
    m_base = HasBasePoint() ? BasePoint() : ON_3dPoint(0, 0, 0);
    m_curve_start = m_curve ? std::make_unique<ON_NurbsCurve>(*m_curve) : nullptr;
    m_surface_start = m_surface ? std::make_unique<ON_NurbsSurface>(*m_surface) : nullptr;
    m_curve_deviation_shown = m_surface_deviation_shown = false;
}

bool KAM_RhinoDynamicModeling::SetMouseMoveScale(int scale) {
    if (scale < 1 || scale > kMaxScale) return false;
    m_scale = scale;
    return true;
}

void KAM_RhinoDynamicModeling::OnMouseDown(CRhinoViewport&, unsigned int, const ON_3dPoint& point, const ON_2dPoint*) {
    m_base = point;
}

void KAM_RhinoDynamicModeling::OnMouseMove(CRhinoViewport&, unsigned int flags, const ON_3dPoint& point,
                                           const ON_2dPoint*) {
    ++m_moves;
    if (!(flags & CRhinoViewInput::left_button)) {
        // The button went up outside the host's release: end the drag.
        if (m_moves >= 2) (void)CRhinoGet::PostCustomWindowsMessage(kCustomGetMessage);
        return;
    }
    const ON_3dPoint scaled = m_base + (point - m_base) / static_cast<double>(m_scale);
    const ON_Line pick = GetActiveViewFrustumLine(&scaled);
    if (!pick.from.IsValid() || !pick.to.IsValid() || pick.Length() <= 0.0) return;
    ApplyMove(pick, ComputeMoveVector(pick, point));
}

bool KAM_RhinoDynamicModeling::PickedPoint(ON_3dPoint& p) const {
    if (m_curve) return CurveCV(*m_curve, m_pick.curveCV, p);
    if (m_surface) return SurfaceCV(*m_surface, m_pick.surfaceCV, p);
    return false;
}

ON_3dVector KAM_RhinoDynamicModeling::ComputeMoveVector(const ON_Line& pick, const ON_3dPoint& host_point) {
    // Without object snap every move follows the pick line; with it, only the moves the snapped
    // point cannot serve (constraints, a scale, extrapolation) do.
    const bool osnap = RhinoApp().AppSettings().ModelAidSettings().m_osnap;
    const bool free = !osnap || m_mode == kModelingExtrapolate || m_scale != 1 || AnyConstraint(m_flags);
    ON_3dPoint p;
    if (m_first_move) {
        m_first_move = false;
        ON_3dPoint line_point;
        if (m_curve) {
            const int i = PickCurveCV(pick, *m_curve, line_point);
            if (m_pick.curveCV < 0) m_pick.curveCV = i;
        } else if (m_surface) {
            const KAM_IndexPair cv = PickSurfaceCV(pick, *m_surface, line_point);
            if (m_pick.surfaceCV.first < 0) m_pick.surfaceCV = cv;
        }
        m_offset = free && PickedPoint(p) ? p - line_point : ON_3dVector(0, 0, 0);
        return ON_3dVector(0, 0, 0);
    }
    if (!PickedPoint(p)) return ON_3dVector(0, 0, 0);
    const ON_3dPoint r = p - m_offset;
    const ON_3dPoint target = free ? ClosestOnLine(pick, r) : host_point;
    return target - r;
}

void KAM_RhinoDynamicModeling::ApplyMove(const ON_Line& pick, const ON_3dVector& move) {
    m_curve_deviation_shown = m_surface_deviation_shown = false;
    const ON_3dVector direction = pick.Direction();
    if (m_curve) {
        ON_NurbsCurve& c = *m_curve;
        const int n = c.CVCount();
        ON_3dPoint at;
        if (m_pick.curveCV < 0) m_pick.curveCV = PickCurveCV(pick, c, at);
        if (m_pick.leg < 0) m_pick.leg = PickCurveSegment(pick, c, at);  // the edits refuse a missing leg
        const int a = m_pick.curveCV;
        switch (m_mode) {
            case kModelingSingle:
                if (m_flags.tangent)
                    MoveCurveCVTangent(c, a, m_pick.leg, m_blend, m_law, move);
                else
                    MoveCurveCV(c, m_curve_start.get(), a, m_pick.leg, m_blend, m_law, m_flags, move, direction, n);
                break;
            case kModelingRow:
                MoveCurveSegmentCVs(c, m_curve_start.get(), m_pick.leg, m_blend, m_law, m_flags, move, direction, n);
                break;
            case kModelingAll: MoveAllCurveCVs(c, m_curve_start.get(), a, m_flags, move, direction); break;
            case kModelingExtrapolate:
                if (!c.IsClosed() && a >= 0) {
                    ON_3dPoint p;
                    if (CurveCV(c, a, p)) (void)ExtrapolateCurveEnd(c, a < n / 2, ClosestOnLine(pick, p) + m_offset);
                }
                break;
            default: break;
        }
    } else if (m_surface && m_pick.surfaceCV.first >= 0) {
        const ON_NurbsSurface& s = *m_surface;
        const ON_NurbsSurface* ref = m_surface_start.get();
        std::unique_ptr<ON_NurbsSurface> moved;
        switch (m_mode) {
            case kModelingSingle:
                moved.reset(m_flags.tangent ? MoveSurfaceCVTangent(s, ref, m_pick.surfaceCV, m_pick.row, m_pick.leg,
                                                                   m_blend, m_law, move)
                                            : MoveSurfaceCV(s, ref, m_pick.surfaceCV, m_flags, m_blend, m_law, move));
                break;
            case kModelingRow:
                moved.reset(MoveSurfaceRow(s, ref, m_pick.surfaceCV, m_pick.row.first, m_pick.row.second,
                                           m_pick.neighbour.second, m_flags, m_blend, m_law, move));
                break;
            case kModelingAll: moved.reset(MoveAllSurfaceCVs(s, ref, m_pick.surfaceCV, m_flags, move)); break;
            case kModelingExtrapolate: {
                ON_3dPoint line_point;
                (void)PickSurfaceCV(pick, s, line_point);
                const ON_3dPoint target = line_point + m_offset;
                auto copy = std::make_unique<ON_NurbsSurface>(s);
                const bool done =
                    m_pick.corner ? ExtrapolateSurfaceBoundary(*copy, m_pick.row, m_pick.cornerAtStart, target, m_law)
                                  : m_pick.row.first >= 0 &&
                                        ExtrapolateSurfaceRow(*copy, target, m_pick.row.first, m_pick.row.second);
                if (done) moved = std::move(copy);
                break;
            }
            default: break;
        }
        if (moved) m_surface = std::move(moved);
    }
    if (m_projection && HasProjectionBase()) ProjectOntoBase(m_mode == kModelingSingle && !m_blend);
    UpdatePreview(true);
}

void KAM_RhinoDynamicModeling::SetProjectionMesh(const ON_Mesh* mesh) {
    if (!mesh) return;
    m_projection_mesh = std::make_unique<ON_Mesh>(*mesh);
    m_projection_surface.reset();
    if (m_projection) {
        ProjectOntoBase(false);
        UpdatePreview(true);
    }
}

void KAM_RhinoDynamicModeling::SetProjectionSurface(const ON_NurbsSurface* surface) {
    m_projection_surface = surface ? std::make_unique<ON_NurbsSurface>(*surface) : nullptr;
    if (surface) m_projection_mesh.reset();
}

void KAM_RhinoDynamicModeling::ProjectOntoBase(bool onlyPicked) {
    if (!m_projection || m_mode == kModelingExtrapolate || !HasProjectionBase()) return;
    const ON_Line pick = GetCursorPickLine();
    if (!pick.from.IsValid() || !pick.to.IsValid()) return;
    const ON_3dVector direction = pick.Direction();
    if (m_curve) {
        ON_SimpleArray<ON_NurbsCurve*> results;
        const int degree = m_curve->Degree();
        if (m_projection_surface) {
            ON_SimpleArray<ON_NurbsCurve*> r = ProjectCurveToSurfaceAlongVector(
                m_curve.get(), true, true, direction, m_projection_surface.get(), degree, 0.001);
            for (int i = 0; i < r.Count(); ++i) results.Append(r[i]);
        }
        if (m_projection_mesh) {
            ON_SimpleArray<ON_NurbsCurve*> r = ProjectCurveToMeshAlongVector(m_curve.get(), true, true, direction,
                                                                             m_projection_mesh.get(), degree, 0.001);
            for (int i = 0; i < r.Count(); ++i) results.Append(r[i]);
        }
        // The first piece replaces the curve; the others go.
        for (int i = 0; i < results.Count(); ++i) {
            if (i == 0 && results[i])
                m_curve.reset(results[i]);
            else
                delete results[i];
        }
        return;
    }
    if (!m_surface) return;
    std::unique_ptr<ON_NurbsSurface> projected;
    if (m_projection_mesh) {
        const KAM_IndexPair cv = m_pick.surfaceCV;
        if (onlyPicked && cv.first >= 0 && cv.second >= 0)
            projected.reset(ProjectSurfaceControlPointToMesh(m_surface.get(), cv.first, cv.second, direction,
                                                             m_projection_mesh.get(), 0.1));
        else
            projected.reset(
                ProjectSurfaceToMeshAlongVector(m_surface.get(), true, direction, m_projection_mesh.get(), -1, 0.1));
    } else if (m_projection_surface) {
        projected.reset(
            ProjectSurfaceToSurfaceAlongVector(m_surface.get(), true, direction, m_projection_surface.get(), -1, 0.1));
    }
    if (projected) m_surface = std::move(projected);
}

void KAM_RhinoDynamicModeling::NudgePoint(bool first, int direction, int digit, double step) {
    CRhinoView* view = RhinoApp().ActiveView();
    const ON_Line pick = GetCursorPickLine();
    if (!view || !pick.from.IsValid() || !pick.to.IsValid() || pick.Length() <= 0.0 || !IsEditing()) return;
    const ON_Viewport& vp = view->ActiveViewport().VP();
    ON_3dVector base(0, 0, 0);
    if (direction == 1) base = -vp.CameraX();
    if (direction == 2) base = vp.CameraY();
    if (direction == 3) base = vp.CameraX();
    if (direction == 4) base = -vp.CameraY();
    const bool degree_key = digit >= 1 && digit <= kMaxDegree;
    ON_3dPoint line_point(0, 0, 0);
    if (first) {
        if (m_curve) {
            m_pick.curveCV = PickCurveCV(pick, *m_curve, line_point);
        } else {
            m_pick.surfaceCV = PickSurfaceCV(pick, *m_surface, line_point);
            ON_3dPoint on;
            KAM_IndexPair cv(-1, -1), neighbour(-1, -1);
            const KAM_IndexPair row =
                PickSurfaceCVRow(pick, *m_surface, m_mode == kModelingExtrapolate || degree_key, on, cv, neighbour);
            if (row.first >= 0) {
                m_pick.row = row;
                m_pick.neighbour = neighbour;
                m_pick.surfaceCV = cv;
            }
        }
    }
    ON_3dVector pick_direction = pick.Direction();
    (void)pick_direction.Unitize();
    ON_3dVector n(0, 0, 1);
    if (m_flags.normal) {
        n = m_curve ? GetCurveNormalAtCV(m_curve_start ? *m_curve_start : *m_curve, m_pick.curveCV, pick_direction)
                    : GetCVNormal(m_surface_start ? *m_surface_start : *m_surface, m_pick.surfaceCV.first,
                                  m_pick.surfaceCV.second);
        ON_3dVector unit = n;
        if (unit.Unitize() && ON_DotProduct(unit, pick_direction) >= std::cos(ON_PI / 4.0))
            base = (direction == 1 || direction == 4) ? -unit : unit;
    }
    ON_3dVector move(0, 0, 0);
    (void)ConstrainNudgeDirection(base, n, m_flags, move);
    if (move.Unitize()) move = move * step;
    if (degree_key) {
        if (m_curve) {
            SetDegree(digit, digit);
        } else {
            int du = -1, dv = -1;
            GetDegrees(du, dv);
            if (m_pick.row.first == 1) du = digit;
            if (m_pick.row.first == 0) dv = digit;
            SetDegree(du, dv);
        }
        return;
    }
    if (move.Length() <= 0.0) return;
    ON_3dPoint before;
    if (!PickedPoint(before)) return;
    if (first) m_nudge_offset = line_point - before;
    ApplyMove(pick, move);
    // The cursor follows the nudged point.
    const ON_2dPoint at = WorldToScreen(*view, before + move + m_nudge_offset);
    if (at.IsValid()) {
        int x = ON_WholePixel(std::round(at.x)), y = ON_WholePixel(std::round(at.y));
        view->ClientToScreen(x, y);
        (void)SetCursorPos(x, y);
    }
    PushHistory();
}

void KAM_RhinoDynamicModeling::GetDegrees(int& du, int& dv) const {
    du = m_curve ? m_curve->Degree() : m_surface ? m_surface->Degree(0) : -1;
    dv = m_surface ? m_surface->Degree(1) : -1;
}

void KAM_RhinoDynamicModeling::SetDegree(int du, int dv) {
    if (du < 1 || du > kMaxDegree) return;
    if (m_curve) {
        if (m_curve->Degree() == du) return;
        std::unique_ptr<ON_NurbsCurve> c(ChangeCurveDegree(m_curve.get(), du));
        if (!c) return;
        m_curve = std::move(c);
    } else if (m_surface) {
        if (dv < 1 || dv > kMaxDegree || (m_surface->Degree(0) == du && m_surface->Degree(1) == dv)) return;
        std::unique_ptr<ON_NurbsSurface> s(ChangeSurfaceDegree(m_surface.get(), du, dv));
        if (!s) return;
        m_surface = std::move(s);
    } else {
        return;
    }
    AfterWholeChange();
}

void KAM_RhinoDynamicModeling::Smooth(double factor) {
    if (m_curve) {
        std::unique_ptr<ON_NurbsCurve> c(SmoothCurve(m_curve.get(), factor));
        if (c) m_curve = std::move(c);
    } else if (m_surface) {
        std::unique_ptr<ON_NurbsSurface> s(SmoothSurface(m_surface.get(), true, factor));
        if (s) m_surface = std::move(s);
    } else {
        return;
    }
    AfterWholeChange();
}

void KAM_RhinoDynamicModeling::AfterWholeChange() {
    if (m_projection && HasProjectionBase()) ProjectOntoBase(false);
    ResetDrag();
    PushHistory();
    ComputeStepDeviation();
    UpdatePreview(true);
}

void KAM_RhinoDynamicModeling::PushHistory() {
    if (m_curve) {
        m_curves.resize(m_curves.empty() ? 0 : static_cast<size_t>(m_position) + 1);
        m_curves.push_back(std::make_unique<ON_NurbsCurve>(*m_curve));
        m_position = static_cast<int>(m_curves.size()) - 1;
    } else if (m_surface) {
        m_surfaces.resize(m_surfaces.empty() ? 0 : static_cast<size_t>(m_position) + 1);
        m_surfaces.push_back(std::make_unique<ON_NurbsSurface>(*m_surface));
        m_position = static_cast<int>(m_surfaces.size()) - 1;
    } else {
        return;
    }
    UpdatePreview(true);
}

void KAM_RhinoDynamicModeling::Undo() {
    m_curve_deviation_shown = m_surface_deviation_shown = false;
    if (m_position < 1) return;
    --m_position;
    if (m_curve && m_position < static_cast<int>(m_curves.size()))
        m_curve = std::make_unique<ON_NurbsCurve>(*m_curves[static_cast<size_t>(m_position)]);
    if (m_surface && m_position < static_cast<int>(m_surfaces.size()))
        m_surface = std::make_unique<ON_NurbsSurface>(*m_surfaces[static_cast<size_t>(m_position)]);
    UpdatePreview(true);
}

void KAM_RhinoDynamicModeling::Redo() {
    m_curve_deviation_shown = m_surface_deviation_shown = false;
    if (m_position + 1 >= HistoryLength()) return;
    ++m_position;
    if (m_curve) m_curve = std::make_unique<ON_NurbsCurve>(*m_curves[static_cast<size_t>(m_position)]);
    if (m_surface) m_surface = std::make_unique<ON_NurbsSurface>(*m_surfaces[static_cast<size_t>(m_position)]);
    UpdatePreview(true);
}

void KAM_RhinoDynamicModeling::ClearHistory() {
    m_curves.clear();
    m_surfaces.clear();
    m_position = 0;
}

void KAM_RhinoDynamicModeling::RebuildTrimmedFace() {
    if (!m_face_brep || !m_surface || m_face_brep->m_F.Count() < 1) return;
    const int si = m_face_brep->AddSurface(new ON_NurbsSurface(*m_surface));
    if (si < 0 || !m_face_brep->ChangeSurface(0, si)) return;
    (void)m_face_brep->CullUnusedSurfaces();
    (void)m_face_brep->RebuildEdges(m_face_brep->m_F[0], GetActiveDocumentChordTolerance(), false, true);
}

void KAM_RhinoDynamicModeling::UpdatePreview(bool announce) {
    if (!m_display) return;
    ApplyDisplayOptions();
    m_display->ClearLabels();
    m_display->ClearPolylines();
    m_display->ClearCurves();
    m_display->ClearSurfaces();
    if (m_curve) {
        (void)m_display->AddCurve(m_curve.get());
        DrawCurveControlHighlight(*m_display, *m_curve, m_pick, m_mode, m_flags, false);
        if (m_curve_deviation_shown && m_curve_deviation) {
            const ON_3dPoint at = m_curve_deviation->MaxPoint;
            m_display->AddDistanceLine(at, at, m_curve_deviation->MaxDeviation);
        }
    }
    if (m_surface) {
        RebuildTrimmedFace();
        if (m_face_brep && m_face_brep->m_F.Count() > 0)
            (void)m_display->AddSurface(m_face_brep->Face(0));
        else
            (void)m_display->AddSurface(m_surface.get());
        DrawSurfaceControlHighlight(*m_display, *m_surface, m_pick, m_mode, m_flags, false);
        if (m_surface_deviation_shown && m_surface_deviation) {
            const ON_3dPoint at = m_surface_deviation->MaxPoint;
            m_display->AddDistanceLine(at, at, m_surface_deviation->MaxDeviation);
        }
    }
    PublishModification(announce, false);
    m_display->RedrawDocument();
}

void KAM_RhinoDynamicModeling::PublishModification(bool announce, bool final) {
    CRhinoObject* live = LiveObject();
    if (!m_display || !live || !announce) return;
    constexpr unsigned int kCurveType = 4, kSurfaceType = 8, kBrepType = 0x200000;
    KAM_Rhino_Object_ptr now;
    if (m_curve) {
        now = CreateRhinoObjectWrapperOfMade(live, nullptr, new ON_NurbsCurve(*m_curve), kCurveType, nullptr, true);
    } else if (m_surface) {
        if (m_face_brep)
            now = CreateRhinoObjectWrapperOfMade(live, nullptr, new ON_Brep(*m_face_brep), kBrepType, nullptr, true);
        else
            now = CreateRhinoObjectWrapperOfMade(live, nullptr, new ON_NurbsSurface(*m_surface), kSurfaceType, nullptr,
                                                 true);
    } else {
        now = CreateRhinoObjectWrapper(live, nullptr, nullptr, m_face_brep ? kBrepType : 0, nullptr, false);
    }
    if (!now) return;
    if (!final && (!m_published || m_published->GetHostObject() != live))
        m_published = CreateRhinoObjectWrapper(live, nullptr, nullptr, 0, nullptr, false);
    KAM_FeatureModifyEvent event;
    KAM_FeatureModificationInfo info;
    info.oldObject = KAM_BaseUnknown_ptr(m_published);
    info.newObject = KAM_BaseUnknown_ptr(now);
    info.m_type = KAM_FeatureModificationInfo::Modified;
    event.GetModifications().Append(info);
    KAM_ModelEventHandler::Instance()->Publish(event);
    m_published = final ? KAM_Rhino_Object_ptr() : now;
}

void KAM_RhinoDynamicModeling::WriteBack(bool commit) {
    if (!m_object) return;
    CRhinoObject* live = LiveObject();
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!commit || !live || !doc) return;  // discarding writes nothing: the object was only hidden
    CRhinoObject* replaced = nullptr;
    if (m_curve && m_curve->IsValid()) {
        replaced = doc->ReplaceObject(CRhinoObjRef(live), *m_curve);
    } else if (m_surface && m_surface->IsValid()) {
        if (m_face_brep) {
            RebuildTrimmedFace();
            if (m_face_brep->IsValid()) replaced = doc->ReplaceObject(CRhinoObjRef(live), *m_face_brep);
        } else {
            replaced = doc->ReplaceObject(CRhinoObjRef(live), *m_surface);
        }
    }
    if (replaced) {
        m_object = replaced;
        m_object_id = replaced->ModelObjectId();
    }
}

void KAM_RhinoDynamicModeling::ShowHostObject() {
    if (CRhinoObject* live = LiveObject(); live && m_hidden)
        if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) (void)doc->ShowObject(CRhinoObjRef(live));
    m_hidden = false;
}

void KAM_RhinoDynamicModeling::Finish(bool commit) {
    if (!m_object) return;
    ReleaseReceiver();
    if (m_display) {
        m_display->ClearCurves();
        m_display->ClearSurfaces();
    }
    ShowHostObject();
    WriteBack(commit);
    ClearHistory();
    m_curve.reset();
    m_surface.reset();
    PublishModification(true, true);  // the object as the document now holds it
    if (commit) {
        const KAM_Ptr<KAM_FeatureOptions> options = KAM_FeatureOptions::Instance();
        CRhinoObject* live = LiveObject();
        if (options && options->GetSelectResults() && live && !live->IsLocked() && !live->IsHidden())
            (void)live->Select(true, true, true, false);
    }
    m_face_brep.reset();
    ResetDrag();
    m_object = nullptr;
    m_object_id = ON_nil_uuid;
}
