// The host display context: the gate of every drawing, and the drawing of each displayable kind.
#include "display/host/rhino_display_context.h"

#include <memory>

#include "display/displayables/display_label.h"
#include "display/displayables/display_parameter.h"
#include "display/displayables/displayable_curves.h"
#include "display/displayables/displayable_primitives.h"
#include "display/displayables/displayable_shaded.h"
#include "display/host/host_drawing.h"
#include "document/conversions/face_queries.h"
#include "document/wrappers/curve_sampling.h"
#include "platform/gl/gl_api.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_display_pipeline.h"

namespace {

// Polylines wider than this (in pixels, after the display scale) are drawn as raw GL line strips.
constexpr int kThickLine = 3;
// Arrows: 50 pixels long with a head of 7.
constexpr double kArrowPixels = 50.0;
constexpr double kArrowHeadPixels = 7.0;
// Marker sizes of curves: end points, and the knots above the scaled width.
constexpr int kEndPointSize = 5;
constexpr int kKnotSizeExtra = 3;
// The see-through pass of control polygons and points.
constexpr int kSeeThroughPointSize = 2;

ON_Color Colour(int c) { return ON_Color(static_cast<unsigned int>(c)); }

const ON_NurbsSurface* NurbsSurfaceOf(const ON_Surface* surface) {
    if (const ON_NurbsSurface* n = ON_NurbsSurface::Cast(surface)) return n;
    if (const ON_BrepFace* face = ON_BrepFace::Cast(surface)) return ON_NurbsSurface::Cast(face->SurfaceOf());
    return nullptr;
}

}  // namespace

KAM_RhinoDisplayContext::KAM_RhinoDisplayContext(int clip) : m_clip(clip) { (void)UnitCircleTable(); }

bool KAM_RhinoDisplayContext::IsValid() { return m_pipeline != nullptr; }

int KAM_RhinoDisplayContext::HostPointStyle(int styleCode) {
    static const int styles[] = {2, 3, 50, 51, 99, 100, 101, 199, -1};
    return styleCode >= 1 && styleCode <= 9 ? styles[styleCode - 1] : CRhinoDisplayPipeline::ps_square;
}

bool KAM_RhinoDisplayContext::Holds(int mask) const {
    return (static_cast<unsigned int>(mask) & static_cast<unsigned int>(kChannelMaskBits) & m_channel) != 0;
}

bool KAM_RhinoDisplayContext::Admits(const KAM_DisplayParameter* parameter, std::initializer_list<int> masks) const {
    if (!m_pipeline || !parameter || (m_channel & kNoDrawChannels) != 0) return false;
    for (int mask : masks)
        if (Holds(mask)) return true;
    return false;
}

void KAM_RhinoDisplayContext::ApplyClipping() {
    if (m_clip)
        m_pipeline->EnableClippingPlanes();
    else
        m_pipeline->DisableClippingPlanes();
}

void KAM_RhinoDisplayContext::SetShadedColor(int colour, const ON_3dVector& normal) {
    if (m_pipeline) SetShadedGlColor(*m_pipeline, colour, normal);
}

void KAM_RhinoDisplayContext::DrawStyledPoint(const ON_3dPoint& point, int size, int styleCode, int colour) {
    if (!m_pipeline || (m_channel & kNoDrawChannels) != 0 || !point.IsValid()) return;
    ApplyClipping();
    m_pipeline->DrawPoint(point, size, HostPointStyle(styleCode), Colour(colour));
}

void KAM_RhinoDisplayContext::DrawDotLabel(const wchar_t* text, const ON_3dPoint& point, int textColour,
                                           int dotColour) {
    if (!m_pipeline) return;
    KAM_TextDotPlace place;
    place.clippingPlanes = &m_clippingPlanes;
    place.channel = m_channel;
    place.displayScale = m_displayScale;
    DrawTextDot(*m_pipeline, place, text, point, textColour, dotColour);
}

void KAM_RhinoDisplayContext::DrawArrow(const ON_3dPoint& base, const ON_3dVector& direction, const wchar_t* text) {
    if (!m_pipeline) return;
    ON_3dVector d = direction;
    double pixels = 0.0;
    if (d.Unitize() && PixelScaleAt(*m_pipeline, base, pixels)) {
        const ON_3dPoint tip = base + (kArrowPixels / pixels) * d;
        DrawArrowShape(*m_pipeline, base, tip, kArrowHeadPixels / pixels, kColorWhite);
        if (text && *text) DrawDotLabel(text, tip, kColorBlack, kColorWhite);
        return;
    }
    // Without a viewport the arrow has no length: only its text, at the base.
    if (text && *text) DrawDotLabel(text, base, kColorBlack, kColorWhite);
}

void KAM_RhinoDisplayContext::DrawShadedRenderMesh(const ON_Mesh& mesh, const CDisplayPipelineMaterial* material) {
    if (!m_pipeline || (m_channel & kNoDrawChannels) != 0) return;
    ApplyClipping();
    DrawShadedOrLightLineMesh(*m_pipeline, mesh, material);
}

void KAM_RhinoDisplayContext::DrawLabel(const KAM_DisplayLabel& label, const ON_3dPoint& point) {
    if (label.m_dot) {
        DrawDotLabel(label.m_text.c_str(), point, label.m_textColor, label.m_dotColor);
        return;
    }
    ON_2dPoint screen;
    if (!ScreenPointOf(*m_pipeline, point, screen)) return;
    const int length = static_cast<int>(std::min<size_t>(label.m_text.GetLength(), kStringLength));
    m_pipeline->DrawString(label.m_text.c_str(), length, Colour(label.m_textColor), screen,
                           label.m_justification == KAM_DisplayLabel::kCentred, label.m_extraText, label.m_height,
                           label.m_fontFace.c_str());
}

template <class L, class Place>
void KAM_RhinoDisplayContext::DrawLabels(const KAM_DisplayablePrimitive& displayable, Place place) {
    const KAM_DisplayParameter* parameter = displayable.m_parameter.Get();
    if (!parameter || !(parameter->m_flags & KAM_DisplayParameter::kLabelFlag) || !Holds(parameter->m_labelMask))
        return;
    for (int i = displayable.GetLabelCount() - 1; i >= 0; --i) {
        const KAM_DisplayLabel_ptr label = displayable.GetLabel(i);
        const L* typed = KAM_KindCast<L>(label.Get());
        ON_3dPoint point;
        if (typed && place(*typed, point) && point.IsValid()) DrawLabel(*typed, point);
    }
}

void KAM_RhinoDisplayContext::DrawPolylineStrip(const ON_Polyline& polyline, int colour, int thickness,
                                                unsigned int pattern) {
    for (int i = 0; i < polyline.Count(); ++i)
        if (!polyline[i].IsValid()) return;  // a point that is not finite has no place on the screen
    if (thickness > kThickLine && m_pipeline->SupportsShading() && wglGetCurrentContext() != nullptr) {
        const ON_Color c = Colour(colour);
        glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
        glColor3ub(static_cast<GLubyte>(c.Red()), static_cast<GLubyte>(c.Green()), static_cast<GLubyte>(c.Blue()));
        glLineWidth(static_cast<GLfloat>(thickness));
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, static_cast<GLushort>(pattern & 0xFFFF));
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < polyline.Count(); ++i) glVertex3d(polyline[i].x, polyline[i].y, polyline[i].z);
        glEnd();
        glPopAttrib();
        return;
    }
    m_pipeline->DrawPolyline(polyline, Colour(colour), thickness, pattern);
}

void KAM_RhinoDisplayContext::DrawPoint(const KAM_DisplayablePoint& displayable) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterPoint>(displayable.m_parameter.Get());
    if (!Admits(p, {p ? p->m_geometryMask : 0, p ? p->m_labelMask : 0})) return;
    if ((p->m_flags & KAM_DisplayParameter::kGeometryFlag) && Holds(p->m_geometryMask))
        DrawStyledPoint(displayable.m_point, p->m_size, p->m_style, p->m_color);
    DrawLabels<KAM_DisplayLabelPoint>(displayable, [&](const KAM_DisplayLabelPoint&, ON_3dPoint& at) {
        at = displayable.m_point;
        return true;
    });
}

void KAM_RhinoDisplayContext::DrawLine(const KAM_DisplayableLine& displayable) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterLine>(displayable.m_parameter.Get());
    if (!Admits(p, {p ? p->m_geometryMask : 0, p ? p->m_labelMask : 0})) return;
    ApplyClipping();
    if ((p->m_flags & KAM_DisplayParameter::kGeometryFlag) && Holds(p->m_geometryMask) && displayable.IsValid())
        m_pipeline->DrawLine(displayable.m_start, displayable.m_end, Colour(p->m_color), p->m_width * m_displayScale,
                             p->m_pattern);
    DrawLabels<KAM_DisplayLabelLine>(displayable, [&](const KAM_DisplayLabelLine& label, ON_3dPoint& at) {
        at = label.Place(displayable.m_start, displayable.m_end);
        return true;
    });
}

void KAM_RhinoDisplayContext::DrawPolyline(const KAM_DisplayablePolyline& displayable) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterPolyline>(displayable.m_parameter.Get());
    if (!Admits(p, {p ? p->m_geometryMask : 0, p ? p->m_labelMask : 0})) return;
    ApplyClipping();
    const ON_Polyline& polyline = displayable.m_polyline;
    if ((p->m_flags & KAM_DisplayParameter::kGeometryFlag) && Holds(p->m_geometryMask)) {
        if (p->m_fill && wglGetCurrentContext() != nullptr) {
            glPushAttrib(GL_COLOR_BUFFER_BIT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            FillPolygons({&polyline}, p->m_color);
            glPopAttrib();
        }
        DrawPolylineStrip(polyline, p->m_color, p->m_width * m_displayScale, p->m_pattern);
        if (p->m_showVertices)
            for (int i = 0; i < polyline.Count(); ++i)
                DrawStyledPoint(polyline[i], p->m_vertexSize, p->m_vertexStyle, p->m_vertexColor);
    }
    DrawLabels<KAM_DisplayLabelPolyline>(
        displayable, [&](const KAM_DisplayLabelPolyline& label, ON_3dPoint& at) { return label.Place(polyline, at); });
}

void KAM_RhinoDisplayContext::DrawPolygonArray(const KAM_DisplayablePolygonArray& displayable) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterPolyline>(displayable.m_parameter.Get());
    if (displayable.GetPolylineCount() == 0 || !Admits(p, {p ? p->m_geometryMask : 0, p ? p->m_labelMask : 0})) return;
    ApplyClipping();
    if ((p->m_flags & KAM_DisplayParameter::kGeometryFlag) && Holds(p->m_geometryMask)) {
        std::vector<const ON_Polyline*> contours;
        for (int i = 0; i < displayable.GetPolylineCount(); ++i) contours.push_back(displayable.GetPolyline(i));
        if (p->m_fill && wglGetCurrentContext() != nullptr) {
            glPushAttrib(GL_COLOR_BUFFER_BIT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            FillPolygons(contours, p->m_color);
            glPopAttrib();
        }
        for (const ON_Polyline* polyline : contours)
            m_pipeline->DrawPolyline(*polyline, Colour(p->m_color), p->m_width * m_displayScale, p->m_pattern);
    }
    DrawLabels<KAM_DisplayLabelPolyline>(displayable, [&](const KAM_DisplayLabelPolyline& label, ON_3dPoint& at) {
        return label.Place(*displayable.GetPolyline(0), at);
    });
}

// Curves and brep edges: the sampled curve in the geometry mask; the control polygon and its points,
// the end points and the knot points in the control-point mask.
bool KAM_RhinoDisplayContext::DrawCurveParts(const KAM_DisplayableCurve& displayable, const ON_3dPointArray& polygon,
                                             const ON_3dPoint& start, const ON_3dPoint& end,
                                             const ON_3dPointArray& knots) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterCurve>(displayable.m_parameter.Get());
    if (!Admits(p, {p ? p->m_geometryMask : 0, p ? p->m_labelMask : 0, p ? p->m_controlPointMask : 0})) return false;
    ApplyClipping();
    if (!(p->m_flags & KAM_DisplayParameter::kGeometryFlag)) return true;
    CRhinoDisplayPipeline& dp = *m_pipeline;
    if (Holds(p->m_geometryMask)) {
        std::unique_ptr<ON_PolylineCurve> sample(SampleCurveToPolyline(&displayable.m_curve, kCurveSamples));
        if (sample) DrawPolylineStrip(sample->m_pline, p->m_color, p->m_width * m_displayScale, p->m_pattern);
    }
    if (!Holds(p->m_controlPointMask)) return true;
    if (p->m_showControlPoints && polygon.Count() > 0) {
        ON_Polyline line;
        for (int i = 0; i < polygon.Count(); ++i) line.Append(polygon[i]);
        if (p->m_seeThrough) {
            KAM_DepthTestOff off(dp, true);
            dp.DrawPolyline(line, Colour(kColorGrey), 1, kDottedPattern);
        }
        dp.DrawPolyline(line, Colour(p->m_polygonColor), p->m_polygonWidth, kSolidPattern);
        for (int i = 0; i < polygon.Count(); ++i) {
            if (p->m_seeThrough) {
                KAM_DepthTestOff off(dp, true);
                dp.DrawPoint(polygon[i], kSeeThroughPointSize, kHostStyleControlPoint, Colour(kColorGrey));
            }
            dp.DrawPoint(polygon[i], p->m_controlPointSize, kHostStyleControlPoint, Colour(p->m_controlPointColor));
        }
    }
    if (p->m_showEndPoints && start.IsValid() && end.IsValid()) {
        dp.DrawPoint(start, kEndPointSize, kHostStyleEndPoint, Colour(kColorBlue));
        dp.DrawPoint(end, kEndPointSize, kHostStyleEndPoint, Colour(kColorBlue));
    }
    if (p->m_showKnots)
        for (int i = 0; i < knots.Count(); ++i)
            dp.DrawPoint(knots[i], m_displayScale * p->m_width + kKnotSizeExtra, kHostStylePlus,
                         Colour(p->m_knotColor));
    return true;
}

void KAM_RhinoDisplayContext::DrawCurve(const KAM_DisplayableCurve& displayable) {
    const ON_NurbsCurve& curve = displayable.m_curve;
    const ON_Polyline polygon = CurveControlPolygon(curve);
    const ON_3dPoint first = polygon.Count() ? polygon[0] : ON_3dPoint::UnsetPoint;
    const ON_3dPoint last = polygon.Count() ? polygon[polygon.Count() - 1] : ON_3dPoint::UnsetPoint;
    if (!DrawCurveParts(displayable, polygon, first, last, CurveSpanPoints(curve))) return;
    DrawLabels<KAM_DisplayLabelCurve>(
        displayable, [&](const KAM_DisplayLabelCurve& label, ON_3dPoint& at) { return label.Place(curve, at); });
}

void KAM_RhinoDisplayContext::DrawBrepEdge(const KAM_DisplayableBrepEdge& displayable) {
    const ON_NurbsCurve& curve = displayable.m_curve;
    const bool hasCurve = curve.CVCount() > 0;
    if (!DrawCurveParts(displayable, displayable.m_controlPoints,
                        hasCurve ? curve.PointAtStart() : ON_3dPoint::UnsetPoint,
                        hasCurve ? curve.PointAtEnd() : ON_3dPoint::UnsetPoint, displayable.m_knotPoints))
        return;
    DrawLabels<KAM_DisplayLabelBrepEdge>(displayable, [&](const KAM_DisplayLabelBrepEdge& label, ON_3dPoint& at) {
        return label.Place(displayable.m_edge ? static_cast<const ON_Curve&>(*displayable.m_edge) : curve, at);
    });
}

void KAM_RhinoDisplayContext::DrawSurface(const KAM_DisplayableSurface& displayable) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterSurface>(displayable.m_parameter.Get());
    const ON_Surface* surface = displayable.m_surface;
    if (!surface || !Admits(p, {p ? p->m_geometryMask : 0, p ? p->m_labelMask : 0, p ? p->m_controlPointMask : 0,
                                p ? p->m_shadingMask : 0}))
        return;
    ApplyClipping();
    CRhinoDisplayPipeline& dp = *m_pipeline;
    const bool geometry = (p->m_flags & KAM_DisplayParameter::kGeometryFlag) != 0;
    const ON_BrepFace* face = ON_BrepFace::Cast(surface);
    if (geometry && Holds(p->m_shadingMask) && p->m_shaded && displayable.m_renderMesh)
        DrawShadedRenderMesh(*displayable.m_renderMesh, displayable.m_material.get());
    if (geometry && Holds(p->m_geometryMask)) {
        if (p->m_borderWidth != 0) {
            ON_SimpleArray<ON_Polyline*> borders;
            (void)ComputeSurfaceBorderPolylines(surface, borders, kCurveSamples);  // what it gives is drawn
            for (int i = borders.Count() - 1; i >= 0; --i) {
                if (borders[i]) dp.DrawPolyline(*borders[i], Colour(p->m_borderColor), p->m_borderWidth, kSolidPattern);
                delete borders[i];
            }
        }
        if (p->m_showUV) {
            const double u = surface->Domain(0)[0], v = surface->Domain(1)[0];
            ON_3dPoint point;
            ON_3dVector du, dv, normal;
            if (surface->Ev1Der(u, v, point, du, dv) && surface->EvNormal(u, v, normal)) {
                DrawArrow(point, du, L"U");
                DrawArrow(point, dv, L"V");
                DrawArrow(point, face && face->m_bRev ? -normal : normal, L"N");
            }
        }
        if (p->m_showSegments)
            for (const auto& iso : SpanIsoPolylines(*surface, kCurveSamples, false))
                dp.DrawPolyline(iso->m_pline, Colour(p->m_isoColor), p->m_isoWidth, kSolidPattern);
    }
    const ON_NurbsSurface* nurbs = NurbsSurfaceOf(surface);
    if (geometry && Holds(p->m_controlPointMask) && p->m_showControlPoints && nurbs)
        for (int dir = 0; dir < 2; ++dir) {
            const int rows = nurbs->CVCount(dir), along = nurbs->CVCount(1 - dir);
            for (int r = 0; r < rows; ++r) {
                ON_Polyline row;
                for (int k = 0; k < along; ++k) {
                    ON_3dPoint cv;
                    if (dir == 0 ? nurbs->GetCV(r, k, cv) : nurbs->GetCV(k, r, cv)) row.Append(cv);
                }
                if (p->m_seeThrough) {
                    KAM_DepthTestOff off(dp, true);
                    dp.DrawPolyline(row, Colour(kColorGrey), 1, kDottedPattern);
                }
                dp.DrawPolyline(row, Colour(p->m_polygonColor), p->m_polygonWidth, kSolidPattern);
                if (dir == 1 && p->m_showControlPointPoints)
                    for (int k = 0; k < row.Count(); ++k) {
                        if (p->m_seeThrough) {
                            KAM_DepthTestOff off(dp, true);
                            dp.DrawPoint(row[k], kSeeThroughPointSize, kHostStyleControlPoint, Colour(kColorGrey));
                        }
                        dp.DrawPoint(row[k], p->m_controlPointSize, kHostStyleControlPoint,
                                     Colour(p->m_controlPointColor));
                    }
            }
        }
    DrawLabels<KAM_DisplayLabelSurface>(
        displayable, [&](const KAM_DisplayLabelSurface& label, ON_3dPoint& at) { return label.Place(*surface, at); });
}

void KAM_RhinoDisplayContext::DrawBrep(const KAM_DisplayableBrep& displayable) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterBrep>(displayable.m_parameter.Get());
    const ON_Brep* brep = displayable.m_brep;
    if (!brep || !Admits(p, {p ? p->m_geometryMask : 0, p ? p->m_labelMask : 0, p ? p->m_shadingMask : 0})) return;
    ApplyClipping();
    const bool geometry = (p->m_flags & KAM_DisplayParameter::kGeometryFlag) != 0;
    if (geometry && Holds(p->m_shadingMask) && p->m_shaded)
        for (const ON_Mesh* mesh : displayable.m_renderMeshes)
            if (mesh) DrawShadedRenderMesh(*mesh, displayable.m_material.get());
    if (geometry && Holds(p->m_geometryMask))
        for (int f = 0; f < brep->m_F.Count(); ++f) {
            ON_SimpleArray<ON_Polyline*> borders;
            (void)ComputeFaceBorderPolylines(brep->m_F[f], borders, kFaceBorderSamples);
            for (int i = 0; i < borders.Count(); ++i) {
                if (borders[i]) m_pipeline->DrawPolyline(*borders[i], Colour(p->m_color), p->m_width, kSolidPattern);
                delete borders[i];
            }
        }
    DrawLabels<KAM_DisplayLabelBrep>(
        displayable, [&](const KAM_DisplayLabelBrep& label, ON_3dPoint& at) { return label.Place(*brep, at); });
}

void KAM_RhinoDisplayContext::DrawMesh(const KAM_DisplayableMesh& displayable) {
    const auto* p = KAM_KindCast<KAM_DisplayParameterMesh>(displayable.m_parameter.Get());
    if (!Admits(p, {p ? p->m_geometryMask : 0, p ? p->m_labelMask : 0, p ? p->m_shadingMask : 0})) return;
    ApplyClipping();
    const ON_Mesh mesh = displayable.m_mesh;
    const bool geometry = (p->m_flags & KAM_DisplayParameter::kGeometryFlag) != 0;
    if (geometry && Holds(p->m_geometryMask) && (p->m_wires || !p->m_shaded))
        m_pipeline->DrawMeshWires(mesh, Colour(p->m_color), 1);
    if (geometry && Holds(p->m_shadingMask) && p->m_shaded) DrawShadedRenderMesh(mesh, displayable.m_material.get());
    if (displayable.GetLabelCount() > 0)
        DrawLabels<KAM_DisplayLabelMesh>(
            displayable, [&](const KAM_DisplayLabelMesh& label, ON_3dPoint& at) { return label.Place(mesh, at); });
}
