// The multi-plane section display: section polylines and curvature combs with their hulls.
#include "analysis/sections/section_analysis_n_display.h"

#include "display/displayables/display_parameter.h"
#include "display/displayables/displayable_primitives.h"
#include "platform/opennurbs/on_polyline.h"

KAM_SectionAnalysisNDisplay::KAM_SectionAnalysisNDisplay()
    : container(KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer)) {}

void KAM_SectionAnalysisNDisplay::AddPolylines(KAM_DisplayableComposite& composite,
                                               const KAM_ObjectArray<KAM_Polyline3d_ptr>& polylines) const {
    auto parameter = KAM_DisplayParameterPolyline_ptr::Adopt(new KAM_DisplayParameterPolyline);
    parameter->m_width = kSectionWidth;
    parameter->m_color = sectionColor;
    parameter->m_geometryMask = kGeometryChannel;
    parameter->m_labelMask = kLabelChannel;
    for (const KAM_Polyline3d_ptr& polyline : polylines) {
        if (!polyline) continue;
        ON_Polyline points;
        for (const KAM_Point3d& p : polyline->Points()) points.Append(ON_3dPoint(p.x, p.y, p.z));
        (void)points.Clean(0.0);
        (void)composite.AddChild(KAM_DisplayablePrimitive_ptr::Adopt(new KAM_DisplayablePolyline(points, parameter)));
    }
}

void KAM_SectionAnalysisNDisplay::AddCurvatureGraph(
    KAM_DisplayableComposite& composite, const KAM_SectionAnalysisNDefinitionImpl::SampleList& samples) const {
    const double s = invertGraphDirection ? -graphScale : graphScale;
    auto comb = KAM_DisplayParameterLine_ptr::Adopt(new KAM_DisplayParameterLine);
    comb->m_color = kCombColor;
    comb->m_width = 1;
    comb->m_geometryMask = kGeometryChannel;
    comb->m_labelMask = kLabelChannel;
    ON_Polyline hull;
    for (const KAM_SectionAnalysisNDefinitionImpl::CurvatureSample& sample : samples) {
        const ON_3dPoint base(sample.point[0], sample.point[1], sample.point[2]);
        const ON_3dPoint tip(base.x - s * sample.value * sample.direction[0],
                             base.y - s * sample.value * sample.direction[1],
                             base.z - s * sample.value * sample.direction[2]);
        (void)composite.AddChild(KAM_DisplayablePrimitive_ptr::Adopt(new KAM_DisplayableLine(base, tip, comb)));
        hull.Append(tip);
    }
    (void)hull.Clean(kHullClean);
    auto outline = KAM_DisplayParameterPolyline_ptr::Adopt(new KAM_DisplayParameterPolyline);
    outline->m_color = kHullColor;
    outline->m_width = 1;
    outline->m_geometryMask = kGeometryChannel;
    outline->m_labelMask = kLabelChannel;
    (void)composite.AddChild(KAM_DisplayablePrimitive_ptr::Adopt(new KAM_DisplayablePolyline(hull, outline)));
}

void KAM_SectionAnalysisNDisplay::Build() {
    if (records) {
        for (KAM_SectionAnalysisNDefinitionImpl::ObjectRecord* record : *records) {
            if (record->displayId != -1) continue;
            auto composite = KAM_DisplayableComposite_ptr::Adopt(new KAM_DisplayableComposite);
            for (const KAM_SectionAnalysisNDefinitionImpl::ResultVector& results : record->results)
                for (const KAM_SectionAnalysisNDefinitionImpl::PlaneResult& result : results) {
                    AddPolylines(*composite, *result.polylines);
                    if (showCurvatureGraphs)
                        for (const KAM_SectionAnalysisNDefinitionImpl::SampleList& samples : result.samples)
                            AddCurvatureGraph(*composite, samples);
                }
            record->displayId = container->Add(KAM_Displayable_ptr(composite.Get())).GetId();
        }
    }
    container->Redraw();
}
