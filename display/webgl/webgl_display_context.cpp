// The WebGL display context: every displayable kind as curves and dots of the page.
#include "display/webgl/webgl_display_context.h"

#include <memory>
#include <vector>

#include "display/displayables/display_label.h"
#include "display/displayables/display_parameter.h"
#include "display/displayables/displayable_curves.h"
#include "display/displayables/displayable_primitives.h"
#include "display/displayables/displayable_shaded.h"
#include "display/host/host_drawing.h"
#include "display/webgl/webgl_export.h"
#include "document/conversions/face_queries.h"
#include "document/wrappers/curve_sampling.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

constexpr int kCurveSamples = 100;
constexpr int kBorderSamples = 20;

bool Has(const KAM_DisplayParameter* p, int flag) { return p && (p->m_flags & flag) != 0; }

}  // namespace

void WebGLDisplayContext::WritePolyline(const ON_Polyline& polyline, int colour) {
    std::vector<double> points;
    points.reserve(static_cast<size_t>(polyline.Count()) * 3);
    for (int i = 0; i < polyline.Count(); ++i)
        points.insert(points.end(), {polyline[i].x, polyline[i].y, polyline[i].z});
    (void)m_writer->WriteCurve(polyline.Count(), points.data(), static_cast<float>((colour & 0xFF) / 255.0),
                               static_cast<float>(((colour >> 8) & 0xFF) / 255.0),
                               static_cast<float>(((colour >> 16) & 0xFF) / 255.0));
}

template <class L, class Place>
void WebGLDisplayContext::AddDots(const KAM_DisplayablePrimitive& displayable, Place place) {
    for (int i = displayable.GetLabelCount() - 1; i >= 0; --i) {
        const KAM_DisplayLabel_ptr label = displayable.GetLabel(i);
        const L* typed = KAM_KindCast<L>(label.Get());
        ON_3dPoint at;
        if (!typed || !typed->m_dot || !place(*typed, at) || !at.IsValid()) continue;
        const float point[3] = {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)};
        const int c = typed->m_dotColor;
        m_writer->AddDot(point, typed->m_text.c_str(), c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
}

void WebGLDisplayContext::DrawPoint(const KAM_DisplayablePoint& displayable) {
    AddDots<KAM_DisplayLabelPoint>(displayable, [&](const KAM_DisplayLabelPoint&, ON_3dPoint& at) {
        at = displayable.m_point;
        return true;
    });
}

void WebGLDisplayContext::DrawLine(const KAM_DisplayableLine& displayable) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterLine>(displayable.m_parameter.Get());
    if (!p) return;
    if (Has(p, KAM_DisplayParameter::kGeometryFlag)) {
        ON_Polyline line;
        line.Append(displayable.m_start);
        line.Append(displayable.m_end);
        WritePolyline(line, p->m_color);
    }
    if (Has(p, KAM_DisplayParameter::kLabelFlag))
        AddDots<KAM_DisplayLabelLine>(displayable, [&](const KAM_DisplayLabelLine& label, ON_3dPoint& at) {
            at = label.Place(displayable.m_start, displayable.m_end);
            return true;
        });
}

void WebGLDisplayContext::DrawPolyline(const KAM_DisplayablePolyline& displayable) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterPolyline>(displayable.m_parameter.Get());
    if (!p) return;
    if (Has(p, KAM_DisplayParameter::kGeometryFlag)) WritePolyline(displayable.m_polyline, p->m_color);
    if (Has(p, KAM_DisplayParameter::kLabelFlag))
        AddDots<KAM_DisplayLabelPolyline>(displayable, [&](const KAM_DisplayLabelPolyline& label, ON_3dPoint& at) {
            return label.Place(displayable.m_polyline, at);
        });
}

void WebGLDisplayContext::DrawPolygonArray(const KAM_DisplayablePolygonArray& displayable) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterPolyline>(displayable.m_parameter.Get());
    if (!p || displayable.GetPolylineCount() == 0) return;
    if (Has(p, KAM_DisplayParameter::kGeometryFlag))
        for (int i = 0; i < displayable.GetPolylineCount(); ++i) WritePolyline(*displayable.GetPolyline(i), p->m_color);
    if (Has(p, KAM_DisplayParameter::kLabelFlag))
        AddDots<KAM_DisplayLabelPolyline>(displayable, [&](const KAM_DisplayLabelPolyline& label, ON_3dPoint& at) {
            return label.Place(*displayable.GetPolyline(0), at);
        });
}

void WebGLDisplayContext::DrawCurve(const KAM_DisplayableCurve& displayable) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterCurve>(displayable.m_parameter.Get());
    if (!p) return;
    if (Has(p, KAM_DisplayParameter::kGeometryFlag)) {
        std::unique_ptr<ON_PolylineCurve> sample(SampleCurveToPolyline(&displayable.m_curve, kCurveSamples));
        if (sample) WritePolyline(sample->m_pline, p->m_color);
        if (p->m_showControlPoints) WritePolyline(CurveControlPolygon(displayable.m_curve), p->m_polygonColor);
    }
    if (Has(p, KAM_DisplayParameter::kLabelFlag))
        AddDots<KAM_DisplayLabelCurve>(displayable, [&](const KAM_DisplayLabelCurve& label, ON_3dPoint& at) {
            return label.Place(displayable.m_curve, at);
        });
}

void WebGLDisplayContext::DrawBrepEdge(const KAM_DisplayableBrepEdge& displayable) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterCurve>(displayable.m_parameter.Get());
    if (!p) return;
    if (Has(p, KAM_DisplayParameter::kGeometryFlag)) {
        std::unique_ptr<ON_PolylineCurve> sample(SampleCurveToPolyline(&displayable.m_curve, kCurveSamples));
        if (sample) WritePolyline(sample->m_pline, p->m_color);
        if (p->m_showControlPoints && displayable.m_controlPoints.Count() > 0) {
            ON_Polyline polygon;
            for (int i = 0; i < displayable.m_controlPoints.Count(); ++i)
                polygon.Append(displayable.m_controlPoints[i]);
            WritePolyline(polygon, p->m_polygonColor);
        }
    }
    if (Has(p, KAM_DisplayParameter::kLabelFlag))
        AddDots<KAM_DisplayLabelBrepEdge>(displayable, [&](const KAM_DisplayLabelBrepEdge& label, ON_3dPoint& at) {
            return label.Place(
                displayable.m_edge ? static_cast<const ON_Curve&>(*displayable.m_edge) : displayable.m_curve, at);
        });
}

void WebGLDisplayContext::DrawSurface(const KAM_DisplayableSurface& displayable) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterSurface>(displayable.m_parameter.Get());
    const ON_Surface* surface = displayable.m_surface;
    if (!p || !surface) return;
    if (Has(p, KAM_DisplayParameter::kGeometryFlag)) {
        ON_SimpleArray<ON_Polyline*> borders;
        (void)ComputeSurfaceBorderPolylines(surface, borders, kBorderSamples);  // what it gives is written
        for (int i = borders.Count() - 1; i >= 0; --i) {
            if (borders[i]) WritePolyline(*borders[i], p->m_borderColor);
            delete borders[i];
        }
        if (p->m_showSegments)
            for (const auto& iso : SpanIsoPolylines(*surface, kCurveSamples, true))
                WritePolyline(iso->m_pline, p->m_isoColor);
        // A brep face is no NURBS surface: it has no control polygon here.
        if (const ON_NurbsSurface* nurbs = ON_NurbsSurface::Cast(surface)) {
            if (p->m_showControlPoints)
                for (int dir = 0; dir < 2; ++dir) {
                    const int rows = nurbs->CVCount(dir), along = nurbs->CVCount(1 - dir);
                    for (int r = 0; r < rows; ++r) {
                        ON_Polyline row;
                        for (int k = 0; k < along; ++k) {
                            ON_3dPoint cv;
                            if (dir == 0 ? nurbs->GetCV(r, k, cv) : nurbs->GetCV(k, r, cv)) row.Append(cv);
                        }
                        WritePolyline(row, p->m_polygonColor);
                    }
                }
        }
    }
    if (Has(p, KAM_DisplayParameter::kLabelFlag))
        AddDots<KAM_DisplayLabelSurface>(displayable, [&](const KAM_DisplayLabelSurface& label, ON_3dPoint& at) {
            return label.Place(*surface, at);
        });
}

void WebGLDisplayContext::DrawBrep(const KAM_DisplayableBrep& displayable) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterBrep>(displayable.m_parameter.Get());
    const ON_Brep* brep = displayable.m_brep;
    if (!p || !brep) return;
    if (Has(p, KAM_DisplayParameter::kGeometryFlag))
        for (int f = 0; f < brep->m_F.Count(); ++f) {
            ON_SimpleArray<ON_Polyline*> borders;
            (void)ComputeFaceBorderPolylines(brep->m_F[f], borders, kBorderSamples);
            for (int i = borders.Count() - 1; i >= 0; --i) {
                if (borders[i]) WritePolyline(*borders[i], p->m_color);
                delete borders[i];
            }
        }
    if (Has(p, KAM_DisplayParameter::kLabelFlag))
        AddDots<KAM_DisplayLabelBrep>(
            displayable, [&](const KAM_DisplayLabelBrep& label, ON_3dPoint& at) { return label.Place(*brep, at); });
}
