// KAM_RhinoGetPosition: the preview of picked points and strokes.
#include "framework/host/rhino_get_position.h"

#include <memory>

#include "analysis/geometry/fitting.h"
#include "document/wrappers/curve_sampling.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

KAM_RhinoGetPosition::KAM_RhinoGetPosition() {
    m_preview.m_foreground = false;
    m_preview.m_pointColour = kPointColor;
    m_preview.m_pointSize = kPointSize;
    m_preview.m_ball = true;
    m_preview.m_polylineStyle.colour = m_previewColor;
    m_preview.m_polylineStyle.width = kPolylineWidth;
    m_preview.m_polylineStyle.endPoints = true;
    m_preview.m_polylineStyle.fill = false;
    m_preview.m_polylineStyle.transparent = false;
    m_preview.m_polylineStyle.vertices = false;
}

KAM_RhinoGetPosition::~KAM_RhinoGetPosition() {
    m_preview.ClearAll();
    RedrawDocument();
}

void KAM_RhinoGetPosition::RedrawDocument() const {
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    if (m_preview.m_regen)
        doc->Regen();
    else
        doc->DeferredRedraw();
}

bool KAM_RhinoGetPosition::SetConstrainToTargetPlane(bool flag) {
    const bool constrained = KAM_GetPosition::SetConstrainToTargetPlane(flag);
    m_preview.m_foreground = flag && (m_mesh || m_surface || m_brep);
    return constrained;
}

void KAM_RhinoGetPosition::ClearPoints() {
    KAM_GetPosition::ClearPoints();
    m_preview.m_foreground = m_constrainToTarget;
    m_preview.ClearAll();
}

void KAM_RhinoGetPosition::OnPointsSampled(const ON_3dPoint* extra) {
    m_preview.ClearAll();
    m_preview.m_foreground = m_constrainToTarget;
    m_preview.m_polylineStyle.colour = m_previewColor;
    const KAM_SelectionParameter_ptr& parameter = GetBoundParameter();
    const KAM_SelectionInfo_ptr info = parameter ? parameter->GetSelectionInfo() : KAM_SelectionInfo_ptr();
    if (info && info->m_showPreview) {
        ON_3dPointArray points = GetSampledPoints();
        if (extra) points.Append(*extra);
        auto polyline = std::make_unique<ON_PolylineCurve>(points);
        int n = polyline->PointCount();
        if (n == 2 && info->m_rubberBand) {
            if (info->m_fixedStart) {
                const KAM_Point3d& s = info->m_fixedStartPoint;
                polyline->m_pline[0] = ON_3dPoint(s.x, s.y, s.z);
            }
        } else if (m_smoothing && n > 2) {
            const std::unique_ptr<ON_NurbsCurve> fit(ApproximatePolylineByNurbs(polyline.get(), kSmoothingDegree));
            std::unique_ptr<ON_PolylineCurve> smoothed(fit ? SampleCurveToPolyline(fit.get(), kSmoothedPointCount)
                                                           : nullptr);
            if (smoothed) polyline = std::move(smoothed);
            n = polyline->PointCount();
        }
        (void)m_preview.AddPolyline(polyline.get());  // fewer than two points are refused
        for (int i = 0; i < n; ++i)
            if (!m_sampling || i == 0 || i == n - 1) (void)m_preview.AddPoint(&polyline->m_pline[i]);
    }
    RedrawDocument();
}
