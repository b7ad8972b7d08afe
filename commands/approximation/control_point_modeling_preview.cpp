// The hover getter's picks.
#include "commands/approximation/control_point_modeling_preview.h"

#include <memory>

#include "display/displayables/display_parameter.h"
#include "display/host/display.h"
#include "document/geometry/host_geometry_utilities.h"
#include "document/geometry/surface_cv_editing.h"
#include "document/wrappers/curve_sampling.h"
#include "document/wrappers/host_services.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

constexpr int kPointSize = 6;
constexpr int kRowWidth = 6;
constexpr int kLegWidth = 4;
constexpr int kNeighbourWidth = 3;
constexpr int kLegStyle = 3;  // an arrow at both ends

int Colour(bool hover) { return hover ? kColorYellow : kColorRed; }

void AddMarker(KAM_Display& d, const ON_3dPoint& p, int colour) {
    d.m_pointColour = colour;
    d.m_pointSize = kPointSize;
    (void)d.AddPoint(&p);
}

void AddLine(KAM_Display& d, const ON_3dPoint& a, const ON_3dPoint& b, int colour, int width, int style) {
    ON_3dPointArray points;
    points.Append(a);
    points.Append(b);
    const ON_PolylineCurve line(points);
    d.m_polylineStyle = KAM_Display::PolylineStyle();
    d.m_polylineStyle.colour = colour;
    d.m_polylineStyle.width = width;
    d.m_polylineStyle.arrowMode = style;
    (void)d.AddPolyline(&line);
}

void AddPolygon(KAM_Display& d, const ON_3dPointArray& points, int colour, int width, bool withPoints) {
    if (points.Count() >= 2) {
        const ON_PolylineCurve line(points);
        d.m_polylineStyle = KAM_Display::PolylineStyle();
        d.m_polylineStyle.colour = colour;
        d.m_polylineStyle.width = width;
        (void)d.AddPolyline(&line);
    }
    if (withPoints)
        for (int i = 0; i < points.Count(); ++i) AddMarker(d, points[i], colour);
}

ON_3dPoint CurveCV(const ON_NurbsCurve& c, int i) {
    ON_3dPoint p(0, 0, 0);
    (void)c.GetCV(i, p);
    return p;
}

ON_3dPoint SurfaceCV(const ON_NurbsSurface& s, int i, int j) {
    ON_3dPoint p(0, 0, 0);
    (void)s.GetCV(i, j, p);
    return p;
}

// The control points of row r of direction dir (dir 0: the u index is r).
ON_3dPointArray SurfaceRow(const ON_NurbsSurface& s, int dir, int r) {
    ON_3dPointArray out;
    const int n = s.CVCount(dir == 0 ? 1 : 0);
    for (int k = 0; k < n; ++k) out.Append(dir == 0 ? SurfaceCV(s, r, k) : SurfaceCV(s, k, r));
    return out;
}

void DrawNeighbourLines(KAM_Display& d, const ON_3dPoint& from, const std::vector<ON_3dPoint>& to) {
    for (const ON_3dPoint& p : to) AddLine(d, from, p, kColorYellow, kNeighbourWidth, KAM_Display::kArrowNone);
}

}  // namespace

std::vector<int> GetCurveCVNeighbours(const ON_NurbsCurve& curve, int i) {
    std::vector<int> out;
    const int n = curve.CVCount();
    if (i < 0 || i >= n) return out;
    if (i > 0) {
        out.push_back(i - 1);
    } else if (curve.IsClosed()) {
        const int overlap = GetCurveSeamOverlap(&curve);
        if (overlap > 0 && n - overlap - 1 >= 0) out.push_back(n - overlap - 1);
    }
    if (i < n - 1) out.push_back(i + 1);
    return out;
}

std::vector<KAM_IndexPair> GetSurfaceCVNeighbours(const ON_NurbsSurface& surface, int u, int v) {
    std::vector<KAM_IndexPair> out;
    const int nu = surface.CVCount(0), nv = surface.CVCount(1);
    if (u < 0 || v < 0 || u >= nu || v >= nv) return out;
    if (u > 0) out.emplace_back(u - 1, v);
    if (u < nu - 1) out.emplace_back(u + 1, v);
    if (v > 0) out.emplace_back(u, v - 1);
    if (v < nv - 1) out.emplace_back(u, v + 1);
    // Across the seam of the first row or column of a closed direction.
    int overlap = 0;
    if (u == 0 && IsSurfaceClosedInDirection(surface, 0) && GetSurfaceSeamOverlap(surface, 0, overlap) &&
        nu - overlap - 1 > 0)
        out.emplace_back(nu - overlap - 1, v);
    if (v == 0 && IsSurfaceClosedInDirection(surface, 1) && GetSurfaceSeamOverlap(surface, 1, overlap) &&
        nv - overlap - 1 > 0)
        out.emplace_back(u, nv - overlap - 1);
    return out;
}

void DrawCurveLegHighlight(KAM_Display& display, const ON_NurbsCurve& curve, int leg, int colour) {
    if (leg < 0 || leg > curve.CVCount() - 2) return;
    AddLine(display, CurveCV(curve, leg), CurveCV(curve, leg + 1), colour, kLegWidth, kLegStyle);
}

void DrawCurveControlHighlight(KAM_Display& display, const ON_NurbsCurve& curve, const KAM_ControlPointPick& pick,
                               int mode, const KAM_CVEditConstraints& flags, bool hover) {
    display.ClearPoints();
    display.ClearPolylines();
    const int n = curve.CVCount(), cv = pick.curveCV, leg = pick.leg;
    const bool cvOk = cv >= 0 && cv < n, legOk = leg >= 0 && leg <= n - 2;
    auto neighbours = [&](int i) {
        std::vector<ON_3dPoint> to;
        for (int k : GetCurveCVNeighbours(curve, i)) to.push_back(CurveCV(curve, k));
        DrawNeighbourLines(display, CurveCV(curve, i), to);
    };
    switch (mode) {
        case kModelingSingle:
            if (flags.tangent && legOk) DrawCurveLegHighlight(display, curve, leg, kColorYellow);
            if (!cvOk) break;
            if (!flags.tangent) neighbours(cv);
            AddMarker(display, CurveCV(curve, cv), Colour(hover));
            break;
        case kModelingRow:
            if (!legOk) break;
            if (flags.tangent) {
                DrawCurveLegHighlight(display, curve, leg, Colour(hover));
            } else {
                AddLine(display, CurveCV(curve, leg), CurveCV(curve, leg + 1), kColorRed, kRowWidth,
                        KAM_Display::kArrowNone);
                AddMarker(display, CurveCV(curve, leg), kColorRed);
                AddMarker(display, CurveCV(curve, leg + 1), kColorRed);
            }
            break;
        case kModelingAll:
            for (int i = 0; i < n; ++i) AddMarker(display, CurveCV(curve, i), Colour(hover));
            break;
        case kModelingExtrapolate: {
            if (curve.IsClosed() || n < 2 || (!legOk && !cvOk)) break;
            const int legs = n - 1;
            bool first = legOk ? 2 * leg + 1 < legs : 2 * cv < n - 1;
            // The middle leg of an odd count: the picked control point decides.
            if (legOk && legs % 2 == 1 && leg == legs / 2 && cvOk) first = 2 * cv < n - 1;
            const int end = first ? 0 : n - 1;
            if (!flags.tangent) neighbours(end);
            AddMarker(display, CurveCV(curve, end), Colour(hover));
            break;
        }
        default: break;
    }
}

void DrawSurfaceRowLegsHighlight(KAM_Display& display, const ON_NurbsSurface& surface, int dir, int row,
                                 int neighbour) {
    const int rows = surface.CVCount(dir == 0 ? 0 : 1);
    if (row < 0 || neighbour < 0 || row >= rows || neighbour >= rows) return;
    const ON_3dPointArray a = SurfaceRow(surface, dir, row), b = SurfaceRow(surface, dir, neighbour);
    for (int k = 0; k < a.Count() && k < b.Count(); ++k)
        AddLine(display, a[k], b[k], kColorYellow, kLegWidth, kLegStyle);
}

void DrawSurfaceCornerHighlight(KAM_Display& display, const ON_NurbsSurface& surface, int dir, int row, bool atStart) {
    const bool first = row == 0;
    const int code = dir == 0 ? (first ? kBoundaryUStart : kBoundaryUEnd) : (first ? kBoundaryVStart : kBoundaryVEnd);
    std::unique_ptr<ON_Curve> iso(GetSurfaceIsoCurve(&surface, code));
    if (!iso) return;
    const ON_Interval d = iso->Domain();
    const ON_Interval fifth = atStart ? ON_Interval(d[0], d.ParameterAt(0.2)) : ON_Interval(d.ParameterAt(0.8), d[1]);
    std::unique_ptr<ON_Curve> part(ExtractSubCurve(iso.get(), fifth));
    std::unique_ptr<ON_PolylineCurve> samples(part ? SampleCurveToPolyline(part.get(), 10) : nullptr);
    if (!samples) return;
    display.m_polylineStyle = KAM_Display::PolylineStyle();
    display.m_polylineStyle.colour = kColorYellow;
    display.m_polylineStyle.width = kLegWidth;
    display.m_polylineStyle.arrowMode = atStart ? KAM_Display::kArrowAtStart : KAM_Display::kArrowAtEnd;
    (void)display.AddPolyline(samples.get());
}

void DrawSurfaceControlHighlight(KAM_Display& display, const ON_NurbsSurface& surface, const KAM_ControlPointPick& pick,
                                 int mode, const KAM_CVEditConstraints& flags, bool hover) {
    display.ClearPoints();
    display.ClearPolylines();
    const int u = pick.surfaceCV.first, v = pick.surfaceCV.second;
    const int dir = pick.row.first, row = pick.row.second;
    const bool cvOk = u >= 0 && v >= 0 && u < surface.CVCount(0) && v < surface.CVCount(1);
    const bool rowOk = (dir == 0 || dir == 1) && row >= 0 && row < surface.CVCount(dir);
    auto rowLeg = [&](int colour) {
        if (!rowOk) return;
        const ON_3dPointArray points = SurfaceRow(surface, dir, row);
        if (pick.leg >= 0 && pick.leg + 1 < points.Count())
            AddLine(display, points[pick.leg], points[pick.leg + 1], colour, kLegWidth, kLegStyle);
    };
    switch (mode) {
        case kModelingSingle: {
            if (flags.tangent) rowLeg(kColorYellow);
            if (!cvOk) break;
            if (!flags.tangent) {
                std::vector<ON_3dPoint> to;
                for (const KAM_IndexPair& k : GetSurfaceCVNeighbours(surface, u, v))
                    to.push_back(SurfaceCV(surface, k.first, k.second));
                DrawNeighbourLines(display, SurfaceCV(surface, u, v), to);
            }
            AddMarker(display, SurfaceCV(surface, u, v), Colour(hover));
            break;
        }
        case kModelingRow:
            if (!rowOk) break;
            if (flags.tangent) DrawSurfaceRowLegsHighlight(display, surface, dir, row, pick.neighbour.second);
            AddPolygon(display, SurfaceRow(surface, dir, row), kColorRed, kRowWidth, true);
            break;
        case kModelingAll:
            for (int i = 0; i < surface.CVCount(0); ++i)
                for (int j = 0; j < surface.CVCount(1); ++j)
                    AddMarker(display, SurfaceCV(surface, i, j), Colour(hover));
            break;
        case kModelingExtrapolate: {
            if (!rowOk) break;
            // A direction closed across the picked row's boundaries offers the other direction's.
            int d = dir, r = row;
            if (IsSurfaceClosedInDirection(surface, d)) {
                d = 1 - d;
                r = cvOk ? (d == 0 ? u : v) : 0;
            }
            const int rows = surface.CVCount(d);
            const int boundary = 2 * r + 1 < rows ? 0 : rows - 1;
            if (pick.corner)
                DrawSurfaceCornerHighlight(display, surface, d, boundary, pick.cornerAtStart);
            else
                AddPolygon(display, SurfaceRow(surface, d, boundary), kColorRed, kRowWidth, true);
            break;
        }
        default: break;
    }
}

void KAM_RhinoDynModelingPreview::ClearHighlight(bool redraw) {
    if (!m_display) return;
    m_display->ClearPoints();
    m_display->ClearPolylines();
    if (redraw) m_display->RedrawDocument();
}

void KAM_RhinoDynModelingPreview::SetCurve(const ON_NurbsCurve* curve) {
    if (!curve) return;
    m_curve = curve;
    m_surface = nullptr;
    m_pick.ResetIndices();
    ClearHighlight(true);
}

void KAM_RhinoDynModelingPreview::SetSurface(const ON_NurbsSurface* surface) {
    if (!surface) return;
    m_surface = surface;
    m_curve = nullptr;
    m_pick.ResetIndices();
    m_pick.corner = false;
    ClearHighlight(true);
}

void KAM_RhinoDynModelingPreview::SetMode(int mode) {
    m_mode = mode;
    m_pick.ResetIndices();
    m_pick.corner = false;
    ClearHighlight(false);
}

void KAM_RhinoDynModelingPreview::Clear() {
    m_curve = nullptr;
    m_surface = nullptr;
    m_pick.ResetIndices();
    m_pick.corner = false;
    ClearHighlight(true);
}

void KAM_RhinoDynModelingPreview::PickAt(const ON_Line& pick) {
    ON_3dPoint at;
    if (m_curve) {
        m_pick.curveCV = PickCurveCV(pick, *m_curve, at);
        m_pick.leg = PickCurveSegment(pick, *m_curve, at);
        return;
    }
    if (!m_surface) return;
    const bool extrapolate = m_mode == kModelingExtrapolate;
    KAM_IndexPair cv(-1, -1), neighbour(-1, -1);
    const KAM_IndexPair row = PickSurfaceCVRow(pick, *m_surface, extrapolate, at, cv, neighbour);
    m_pick.row = row;
    m_pick.neighbour = neighbour;
    m_pick.surfaceCV = cv;
    m_pick.corner = false;
    m_pick.cornerAtStart = true;
    if (extrapolate && row.first >= 0) {
        bool at_start = true;
        m_pick.corner = PickExtrapolationEnd(*m_surface, at_start, at, row.first, row.second);
        m_pick.cornerAtStart = at_start;
    }
    if (row.first >= 0) {
        std::unique_ptr<ON_Polyline> polygon(GetControlPolygonPolylines(*m_surface, row.first, row.second));
        ON_3dPoint on;
        m_pick.leg = polygon ? IntersectLineWithPolyline(pick, polygon.get(), on) : -1;
    }
    if ((m_mode == kModelingSingle && !m_flags.tangent) || m_mode == kModelingAll)
        m_pick.surfaceCV = PickSurfaceCV(pick, *m_surface, at);
}

void KAM_RhinoDynModelingPreview::OnMouseMove(CRhinoViewport&, unsigned int, const ON_3dPoint& point,
                                              const ON_2dPoint*) {
    const KAM_ControlPointPick before = m_pick;
    PickAt(GetActiveViewFrustumLine(&point));
    if (!m_display) return;
    const bool same = before.curveCV == m_pick.curveCV && before.leg == m_pick.leg &&
                      before.surfaceCV == m_pick.surfaceCV && before.row == m_pick.row &&
                      before.neighbour == m_pick.neighbour && before.corner == m_pick.corner &&
                      before.cornerAtStart == m_pick.cornerAtStart;
    // The highlight is drawn again only when the pick changed.
    if (same) return;
    if (m_curve)
        DrawCurveControlHighlight(*m_display, *m_curve, m_pick, m_mode, m_flags, true);
    else if (m_surface)
        DrawSurfaceControlHighlight(*m_display, *m_surface, m_pick, m_mode, m_flags, true);
    m_display->RedrawDocument();
}

void KAM_RhinoDynModelingPreview::OnMouseDown(CRhinoViewport&, unsigned int, const ON_3dPoint& point,
                                              const ON_2dPoint*) {
    PickAt(GetActiveViewFrustumLine(&point));  // a press without a move before it picks too
    ClearHighlight(false);
}
