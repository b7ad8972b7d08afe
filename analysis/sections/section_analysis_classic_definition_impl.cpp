// The classic and dynamic sections: host plane sections per object, curvature graphs, display and caps.
#include "analysis/sections/section_analysis_classic_definition_impl.h"

#include <algorithm>
#include <memory>

#include "analysis/geometry/curve_deviation.h"
#include "analysis/sections/host_plane_intersections.h"
#include "display/displayables/displayable_composite.h"
#include "display/displayables/displayable_primitives.h"
#include "document/conversions/on_curve_on_surface.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/analysis/analysis_display.h"
#include "framework/commands/wait_cursor.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_merge_curves.h"

namespace {

constexpr unsigned int kClippingPlaneObjectType = 0x20000000u;
constexpr int kSectionWidth = 2;

bool IsUsableBox(const ON_3dPoint& lo, const ON_3dPoint& hi) {
    return lo.IsValid() && hi.IsValid() && lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z;
}

ON_Plane HostPlane(const KAM_Plane& plane) {
    ON_Plane host;
    (void)host.CreateFromNormal(ON_3dPoint(plane.origin.x, plane.origin.y, plane.origin.z),
                                ON_3dVector(plane.zAxis.x, plane.zAxis.y, plane.zAxis.z));
    return host;
}

double DocumentTolerance() {
    const CRhinoDoc* doc = RhinoApp().ActiveDoc();
    const double t = doc ? doc->Properties().GetCurrentSettings().m_ModelAbsoluteTolerance : ON_UNSET_VALUE;
    return ON_IsValid(t) && t > 0.0 ? t : 0.001;
}

}  // namespace

KAM_SectionAnalysisClassicDefinitionImpl::KAM_SectionAnalysisClassicDefinitionImpl()
    : m_sections(new KAM_AnalysisObj_SectionsArray(10)),
      m_container(KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer)),
      m_sectionParameter(KAM_DisplayParameterPolyline_ptr::Adopt(new KAM_DisplayParameterPolyline)),
      m_capParameter(KAM_DisplayParameterPolyline_ptr::Adopt(new KAM_DisplayParameterPolyline)),
      m_planes(new KAM_ObjectArray<KAM_Plane>(10)) {
    ResetBox();
    m_container->m_clip = true;
    for (KAM_DisplayParameterPolyline* p : {m_sectionParameter.Get(), m_capParameter.Get()}) {
        p->m_color = m_color;
        p->m_width = kSectionWidth;
        p->m_geometryMask = kGeometryChannel;
        p->m_labelMask = kLabelChannel;
    }
    m_capParameter->m_fill = true;
}

KAM_SectionAnalysisClassicDefinitionImpl::~KAM_SectionAnalysisClassicDefinitionImpl() {
    m_container->RemoveByName(nullptr);
    m_container->Redraw();
    m_container.Reset();
    delete m_sections;
    delete m_planes;
}

void KAM_SectionAnalysisClassicDefinitionImpl::ResetBox() {
    m_boxMin = ON_3dPoint(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
    m_boxMax = ON_3dPoint(-ON_UNSET_VALUE, -ON_UNSET_VALUE, -ON_UNSET_VALUE);
}

void KAM_SectionAnalysisClassicDefinitionImpl::SetColor(int color) {
    m_color = color;
    m_sectionParameter->m_color = color;
    m_capParameter->m_color = color;
}

void KAM_SectionAnalysisClassicDefinitionImpl::SetPlanes(const KAM_ObjectArray<KAM_Plane>& planes) {
    *m_planes = planes;
    m_planesSet = true;
}

void KAM_SectionAnalysisClassicDefinitionImpl::ClearAll() {
    m_container->RemoveByName(nullptr);
    m_sections->Empty();
}

void KAM_SectionAnalysisClassicDefinitionImpl::SectionObject(const KAM_Rhino_Object_ptr& object) {
    auto entry = KAM_AnalysisObj_Sections_ptr::Adopt(new KAM_AnalysisObj_Sections(object));
    KAM_BoundingBox box;
    if (object->GetBoundingBox(box) && !box.IsEmpty()) {
        m_boxMin = ON_3dPoint(std::min(m_boxMin.x, box.m_min.x), std::min(m_boxMin.y, box.m_min.y),
                              std::min(m_boxMin.z, box.m_min.z));
        m_boxMax = ON_3dPoint(std::max(m_boxMax.x, box.m_max.x), std::max(m_boxMax.y, box.m_max.y),
                              std::max(m_boxMax.z, box.m_max.z));
    }
    const int kind = object->GetFeatureKind();
    for (const KAM_Plane& plane : *m_planes) {
        const ON_Plane host = HostPlane(plane);
        ON_SimpleArray<ON_Curve*> found, curves;
        ON_SimpleArray<KAM_CurveDeviation*> graphs;
        const bool faces = kind == 6 || kind == 7;
        if (faces)
            IntersectObjectWithPlane(object.Get(), &host, found);
        else
            (void)IntersectObjectMeshesWithPlane(object.Get(), &host, found);
        for (int i = 0; i < found.Count(); ++i) {
            ON_Curve* curve = found[i];
            if (m_curvature) {
                auto* graph = new KAM_CurveDeviation;
                graph->ScalingFactor = m_graphScale;
                graph->InvertGraph = m_invert;
                const KAM_ON_CurveOnSurface* on_surface = KAM_ON_CurveOnSurface::Cast(curve);
                const bool computed = faces ? graph->ComputeCurvatureGraphInPlane(on_surface, m_radiusMode, &host)
                                            : graph->ComputeCurvatureGraph(curve, m_radiusMode);
                if (computed && graph->Valid && graph->MaxDeviation != kAnalysisUnsetValue)
                    m_largestCurvature = std::max(m_largestCurvature, graph->MaxDeviation);
                graphs.Append(graph);
            }
            if (faces) {
                ON_3dPointArray points;
                if (GetSectionPolyline(curve, points) && points.Count() > 1)
                    curves.Append(new ON_PolylineCurve(points));
                delete curve;
            } else {
                curves.Append(curve);
            }
        }
        entry->AddSections(curves, graphs);
    }
    m_sections->Append(entry);
}

void KAM_SectionAnalysisClassicDefinitionImpl::Calculate(const KAM_FeatureList& features) {
    if (features.IsEmpty() || !m_planesSet) return;
    const KAM_WaitCursor cursor(m_planes->GetCount() > 1);
    ResetBox();
    for (const KAM_FeatureObj_ptr& feature : features) {
        const KAM_Rhino_Object_ptr object(feature);
        if (object) SectionObject(object);
    }
    UpdateDisplay();
}

int KAM_SectionAnalysisClassicDefinitionImpl::FindObjectSections(const KAM_FeatureObj_ptr& feature) const {
    const KAM_Rhino_Object_ptr object(feature);
    if (!object) return -1;
    for (int i = 0; i < m_sections->GetCount(); ++i) {
        const KAM_Rhino_Object_ptr mine = (*m_sections)[i] ? (*m_sections)[i]->GetObject() : KAM_Rhino_Object_ptr();
        if (!mine || mine->GetSerialNumber() != object->GetSerialNumber()) continue;
        if (mine->IsInstancePart() && !mine->IsSameHostObject(*object)) continue;
        return i;
    }
    return -1;
}

void KAM_SectionAnalysisClassicDefinitionImpl::AddObjectSections(const KAM_FeatureObj_ptr& feature) {
    const KAM_Rhino_Object_ptr object(feature);
    if (!object) return;
    const CRhinoObject* host = object->GetHostObject();
    if (host && static_cast<unsigned int>(host->ObjectType()) == kClippingPlaneObjectType) return;
    const int kind = object->GetFeatureKind();
    if (kind < 5 || kind > 7 || FindObjectSections(feature) >= 0) return;
    SectionObject(object);
    BuildObjectDisplay(m_sections->GetCount() - 1);
}

void KAM_SectionAnalysisClassicDefinitionImpl::RemoveObjectSections(int index) {
    if (index < 0 || index >= m_sections->GetCount()) return;
    const KAM_AnalysisObj_Sections_ptr& entry = (*m_sections)[index];
    if (entry && entry->m_displayId != 0) m_container->RemoveById(entry->m_displayId);
    m_sections->RemoveAt(index);
}

void KAM_SectionAnalysisClassicDefinitionImpl::BuildObjectDisplay(int index) {
    if (index < 0 || index >= m_sections->GetCount() || !(*m_sections)[index]) return;
    KAM_AnalysisObj_Sections& entry = *(*m_sections)[index];
    KAM_DisplayableComposite composite;
    const ON_SimpleArray<ON_Curve*>& curves = entry.GetCurves();
    for (int i = 0; i < curves.Count(); ++i)
        if (const ON_PolylineCurve* polyline = ON_PolylineCurve::Cast(curves[i]))
            (void)composite.AddChild(KAM_DisplayablePrimitive_ptr::Adopt(
                new KAM_DisplayablePolyline(polyline->m_pline, m_sectionParameter)));
    if (m_curvature) {
        const ON_SimpleArray<KAM_CurveDeviation*>& graphs = entry.GetGraphs();
        for (int i = 0; i < graphs.Count(); ++i)
            if (graphs[i]) (void)AddCurveDeviationDisplay(*graphs[i], composite, m_invert);
    }
    entry.m_displayId = composite.GetChildCount() > 0 ? m_container->AddClone(composite).GetId() : 0;
}

void KAM_SectionAnalysisClassicDefinitionImpl::UpdateDisplay() {
    m_container->RemoveByName(nullptr);
    for (int i = 0; i < m_sections->GetCount(); ++i) BuildObjectDisplay(i);
    if (m_planes->GetCount() == 1 && m_clipping && m_caps) {
        KAM_DisplayableComposite caps;
        auto addGroups = [&](const ON_SimpleArray<const ON_Curve*>& loops, bool closedOnly) {
            ON_SimpleArray<int> sizes;
            ON_SimpleArray<ON_PolylineCurve*> grouped;
            GroupCapLoops(loops, sizes, grouped);
            int next = 0;
            for (int g = 0; g < sizes.Count(); ++g) {
                ON_SimpleArray<ON_Polyline*> polygons;
                for (int k = 0; k < sizes[g]; ++k, ++next) {
                    ON_PolylineCurve* c = grouped[next];
                    if (!closedOnly || c->PointAtStart().DistanceTo(c->PointAtEnd()) <= kCapLoopTolerance)
                        polygons.Append(&c->m_pline);
                }
                if (polygons.Count() > 0)
                    (void)caps.AddChild(
                        KAM_DisplayablePrimitive_ptr::Adopt(new KAM_DisplayablePolygonArray(polygons, m_capParameter)));
            }
            for (int i = 0; i < grouped.Count(); ++i) delete grouped[i];
        };
        ON_SimpleArray<const ON_Curve*> pooled;
        for (const KAM_AnalysisObj_Sections_ptr& entry : *m_sections) {
            if (!entry) continue;
            const KAM_Rhino_Object_ptr object = entry->GetObject();
            const ON_SimpleArray<ON_Curve*>& curves = entry->GetCurves();
            if (object && GetSectionKind(object.Get()) == kSectionClosedPolysurface) {
                ON_SimpleArray<const ON_Curve*> loops;
                for (int i = 0; i < curves.Count(); ++i) loops.Append(curves[i]);
                addGroups(loops, false);
            } else {
                for (int i = 0; i < curves.Count(); ++i) pooled.Append(curves[i]);
            }
        }
        addGroups(pooled, true);
        (void)m_container->AddClone(caps);
    }
    m_container->Redraw();
}

double KAM_SectionAnalysisClassicDefinitionImpl::GetSuggestedScale() const {
    if (!(m_largestCurvature > 0.0)) return m_graphScale;
    if (!IsUsableBox(m_boxMin, m_boxMax)) return m_graphScale;
    double d = 0.1 * m_boxMin.DistanceTo(m_boxMax);
    if (!(d > 1e-5)) return m_graphScale;
    d /= std::min(m_largestCurvature, kSuggestDivisorCap);
    if (m_radiusMode) d *= kRadiusScaleFactor;
    return d;
}

void KAM_SectionAnalysisClassicDefinitionImpl::SetCurvatureScale(double scale) {
    if (scale < kSmallestScale || scale == m_graphScale) return;
    m_graphScale = scale;
    for (const KAM_AnalysisObj_Sections_ptr& entry : *m_sections) {
        if (!entry) continue;
        const ON_SimpleArray<KAM_CurveDeviation*>& graphs = entry->GetGraphs();
        for (int i = 0; i < graphs.Count(); ++i)
            if (graphs[i]) graphs[i]->ScalingFactor = scale;
    }
}

KAM_FeatureList* KAM_SectionAnalysisClassicDefinitionImpl::GetSectionCurves() const {
    auto* out = new KAM_FeatureList(10);
    ON_SimpleArray<const ON_Curve*> collected;
    for (const KAM_AnalysisObj_Sections_ptr& entry : *m_sections) {
        if (!entry) continue;
        const ON_SimpleArray<ON_Curve*>& curves = entry->GetCurves();
        for (int i = 0; i < curves.Count(); ++i) {
            const ON_Curve* c = curves[i];
            if (const ON_CurveOnSurface* on_surface = ON_CurveOnSurface::Cast(c)) c = on_surface->m_c3;
            if (c && c->IsValid()) collected.Append(c);
        }
    }
    if (collected.Count() == 0) return out;
    ON_SimpleArray<ON_Curve*> merged;
    (void)RhinoMergeCurves(collected, merged, DocumentTolerance());
    for (int i = 0; i < merged.Count(); ++i) {
        if (!merged[i] || !merged[i]->IsValid()) {
            delete merged[i];
            continue;
        }
        const KAM_Rhino_Object_ptr wrapper = CreateRhinoObjectFromONGeometry(merged[i]);
        if (wrapper && KAM_KindCast<KAM_Rhino_Curve_Object>(wrapper.Get())) {
            out->Append(KAM_FeatureObj_ptr(wrapper));
        } else if (!wrapper) {
            delete merged[i];
        }
    }
    return out;
}
