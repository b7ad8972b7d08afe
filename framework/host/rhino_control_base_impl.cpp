// The host control implementation: displayables for display objects by feature kind, with the
// display options applied, and the host queries of a control.
#include "framework/host/rhino_control_base_impl.h"

#include <string>
#include <vector>

#include "core/event_classes.h"
#include "display/displayables/curve_tessellate_operator.h"
#include "display/displayables/display_options.h"
#include "display/displayables/displayable_curves.h"
#include "display/displayables/displayable_primitives.h"
#include "display/displayables/displayable_shaded.h"
#include "display/displayables/feature_display.h"
#include "document/wrappers/host_services.h"
#include "framework/analysis/analysis_display.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_mesh_object.h"
#include "document/wrappers/rhino_point_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_object.h"

namespace {

std::string Narrow(const KAM_WString& text) {
    std::string out;
    for (const wchar_t* c = text.c_str(); *c; ++c) out.push_back(static_cast<char>(*c));
    return out;
}

KAM_WString Widen(const char* text) {
    std::wstring out;
    for (const char* c = text; *c; ++c) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    return KAM_WString(out.c_str());
}

// The display object's parameter when it is of class P, else a new one that the caller fills.
template <class P>
KAM_Ptr<P> OwnOrNew(const KAM_DisplayParameter_ptr& given, bool& own) {
    KAM_Ptr<P> p(given);
    own = !p.IsEmpty();
    if (!own) p = KAM_Ptr<P>::Adopt(new P);
    return p;
}

// The host object's material, or the displayable's default without a host object.
void SetShadingMaterial(const KAM_FeatureObj_ptr& feature, KAM_Displayable& displayable) {
    const KAM_Rhino_Object_ptr wrapper(feature);
    const CRhinoObject* host = wrapper ? wrapper->GetHostObject() : nullptr;
    if (auto* m = dynamic_cast<KAM_DisplayableMesh*>(&displayable))
        host ? m->SetMaterial(host->ObjectMaterial()) : m->SetDefaultMaterial();
    else if (auto* s = dynamic_cast<KAM_DisplayableSurface*>(&displayable))
        host ? s->SetMaterial(host->ObjectMaterial()) : s->SetDefaultMaterial();
    else if (auto* b = dynamic_cast<KAM_DisplayableBrep*>(&displayable))
        host ? b->SetMaterial(host->ObjectMaterial()) : b->SetDefaultMaterial();
}

KAM_Displayable_ptr MakePoint(const KAM_FeatureObj_ptr& feature, const KAM_DisplayParameter_ptr& given) {
    const KAM_Ptr<KAM_Rhino_Point_Object> wrapper(feature);
    if (!wrapper) return {};
    bool own = false;
    const KAM_DisplayParameterPoint_ptr p = OwnOrNew<KAM_DisplayParameterPoint>(given, own);
    if (!own) {
        p->m_color = kColorBlue;
        p->m_size = 10;
        p->m_style = 3;
    }
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayablePoint(wrapper->GetLocation(), p));
}

KAM_Displayable_ptr MakeCurve(const KAM_FeatureObj_ptr& feature, const KAM_DisplayParameter_ptr& given) {
    const KAM_Rhino_Curve_Object_ptr wrapper(feature);
    const ON_Curve* curve = wrapper ? ON_Curve::Cast(wrapper->GetONGeometry()) : nullptr;
    if (!curve) return {};
    ON_NurbsCurve nurbs;
    if (!curve->GetNurbForm(nurbs)) return {};
    bool own = false;
    const KAM_DisplayParameterCurve_ptr p = OwnOrNew<KAM_DisplayParameterCurve>(given, own);
    if (!own) {
        p->m_color = kColorBlue;
        p->m_width = 4;
    }
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayableCurve(nurbs, p));
}

KAM_Displayable_ptr MakePolyline(const KAM_FeatureObj_ptr& feature, const KAM_DisplayParameter_ptr& given) {
    const KAM_Rhino_Curve_Object_ptr wrapper(feature);
    const ON_PolylineCurve* pline = wrapper ? ON_PolylineCurve::Cast(wrapper->GetONGeometry()) : nullptr;
    if (!pline) return {};
    bool own = false;
    const KAM_DisplayParameterPolyline_ptr p = OwnOrNew<KAM_DisplayParameterPolyline>(given, own);
    if (!own) {
        p->m_color = kColorWhite;
        p->m_width = 1;
    }
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayablePolyline(pline->m_pline, p));
}

KAM_DisplayParameterBrepEdge_ptr EdgeParameter(const KAM_DisplayParameter_ptr& given) {
    if (KAM_DisplayParameterBrepEdge_ptr own(given); own) return own;
    auto p = KAM_DisplayParameterBrepEdge_ptr::Adopt(new KAM_DisplayParameterBrepEdge);
    if (const KAM_DisplayParameterCurve_ptr c(given); c) {
        p->m_flags = c->m_flags;
        p->m_geometryMask = c->m_geometryMask & kChannelMaskBits;
        p->m_labelMask = c->m_labelMask & kChannelMaskBits;
        p->m_controlPointMask = c->m_controlPointMask & kChannelMaskBits;
        p->m_color = c->m_color;
        p->m_width = c->m_width;
        p->m_pattern = c->m_pattern;
        p->m_knotColor = c->m_knotColor;
        p->m_showKnots = c->m_showKnots;
        p->m_showControlPoints = c->m_showControlPoints;
        p->m_polygonColor = c->m_polygonColor;
        p->m_polygonWidth = c->m_polygonWidth;
        p->m_controlPointColor = c->m_controlPointColor;
        p->m_controlPointSize = c->m_controlPointSize;
        p->m_seeThrough = c->m_seeThrough;
        p->m_showEndPoints = c->m_showEndPoints;
    } else if (const KAM_DisplayParameterPolyline_ptr l(given); l) {
        p->m_flags = l->m_flags;
        p->m_geometryMask = l->m_geometryMask;
        p->m_labelMask = l->m_labelMask;
        p->m_color = l->m_color;
        p->m_width = l->m_width;
        p->m_pattern = l->m_pattern;
        p->m_showControlPoints = l->m_showVertices;
        p->m_controlPointColor = l->m_vertexColor;
        p->m_controlPointSize = l->m_vertexSize;
        p->m_showEndPoints = false;
    } else {
        p->m_color = kColorWhite;
        p->m_width = 2;
        p->m_showKnots = false;
        p->m_showControlPoints = false;
        p->m_showEndPoints = false;
    }
    return p;
}

KAM_DisplayParameterPolyline_ptr EdgePolylineParameter(const KAM_DisplayParameter_ptr& given) {
    if (KAM_DisplayParameterPolyline_ptr own(given); own) return own;
    auto p = KAM_DisplayParameterPolyline_ptr::Adopt(new KAM_DisplayParameterPolyline);
    if (const KAM_DisplayParameterCurve_ptr c(given); c) {
        p->m_flags = c->m_flags;
        p->m_geometryMask = c->m_geometryMask;
        p->m_labelMask = c->m_labelMask;
        p->m_color = c->m_color;
        p->m_width = c->m_width;
        p->m_pattern = c->m_pattern;
        p->m_showVertices = c->m_showControlPoints;
        p->m_vertexColor = c->m_controlPointColor;
        p->m_vertexSize = c->m_controlPointSize;
    } else {
        p->m_color = kColorWhite;
        p->m_width = 2;
    }
    return p;
}

KAM_Displayable_ptr MakeEdge(const KAM_FeatureObj_ptr& feature, const KAM_DisplayParameter_ptr& given) {
    const KAM_Rhino_Curve_Object_ptr wrapper(feature);
    const ON_Curve* curve = wrapper ? ON_Curve::Cast(wrapper->GetONGeometry()) : nullptr;
    if (!curve) return {};
    if (const ON_BrepEdge* edge = ON_BrepEdge::Cast(curve))
        return KAM_Displayable_ptr::Adopt(new KAM_DisplayableBrepEdge(*edge, EdgeParameter(given)));
    const KAM_DisplayParameterPolyline_ptr p = EdgePolylineParameter(given);
    if (const ON_PolylineCurve* pline = ON_PolylineCurve::Cast(curve)) {
        if (pline->m_pline.Count() < 2) return {};
        return KAM_Displayable_ptr::Adopt(new KAM_DisplayablePolyline(pline->m_pline, p));
    }
    auto tessellate = KAM_CurveTessellateOperator_ptr::Adopt(new KAM_CurveTessellateOperator);
    tessellate->SetInput(feature);
    tessellate->m_pointCount = 100;
    tessellate->m_tolerance = 0.001;
    if (!tessellate->Tessellate()) return {};
    const KAM_Rhino_Curve_Object_ptr result(tessellate->GetResult());
    const ON_PolylineCurve* pline = result ? ON_PolylineCurve::Cast(result->GetONGeometry()) : nullptr;
    if (!pline || pline->m_pline.Count() < 2) return {};
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayablePolyline(pline->m_pline, p));
}

KAM_Displayable_ptr MakeMesh(const KAM_FeatureObj_ptr& feature, const KAM_DisplayParameter_ptr& given) {
    const KAM_Ptr<KAM_Rhino_Mesh_Object> wrapper(feature);
    const ON_Mesh* mesh = wrapper ? wrapper->GetMesh() : nullptr;
    if (!mesh) return {};
    bool own = false;
    const KAM_DisplayParameterMesh_ptr p = OwnOrNew<KAM_DisplayParameterMesh>(given, own);
    if (!own) {
        p->m_flags = 3;
        p->m_geometryMask = kGeometryChannel;
        p->m_labelMask = kLabelChannel;
        p->m_color = kColorWhite;
        p->m_shaded = true;
        p->m_wires = true;
        p->m_shadingMask = kGeometryChannel;
    }
    auto displayable = KAM_Displayable_ptr::Adopt(new KAM_DisplayableMesh(*mesh, p));
    if (p->m_shaded) SetShadingMaterial(feature, *displayable);
    return displayable;
}

KAM_Displayable_ptr MakeSurface(const KAM_FeatureObj_ptr& feature, const KAM_DisplayParameter_ptr& given) {
    const KAM_Ptr<KAM_Rhino_Surface_Object> wrapper(feature);
    if (!wrapper) return {};
    const ON_Surface* surface = ON_BrepFace::Cast(wrapper->GetONGeometry());
    if (!surface) surface = wrapper->GetONSurface();
    if (!surface) return {};
    bool own = false;
    const KAM_DisplayParameterSurface_ptr p = OwnOrNew<KAM_DisplayParameterSurface>(given, own);
    auto* displayable = new KAM_DisplayableSurface(surface, p);
    auto result = KAM_Displayable_ptr::Adopt(displayable);
    if (p->m_shaded) {
        const ON_SimpleArray<const ON_Mesh*> meshes = wrapper->GetRenderMeshes();
        if (meshes.Count() > 0 && meshes[0]) {
            SetShadingMaterial(feature, *displayable);
            displayable->m_renderMesh = meshes[0];
        }
    }
    return result;
}

KAM_Displayable_ptr MakeBrep(const KAM_FeatureObj_ptr& feature, const KAM_DisplayParameter_ptr& given) {
    const KAM_Ptr<KAM_Rhino_Brep_Object> wrapper(feature);
    const ON_Brep* brep = wrapper ? wrapper->GetONBrep() : nullptr;
    if (!brep) return {};
    bool own = false;
    const KAM_DisplayParameterBrep_ptr p = OwnOrNew<KAM_DisplayParameterBrep>(given, own);
    if (!own) {
        p->m_flags = 3;
        p->m_geometryMask = kGeometryChannel;
        p->m_labelMask = kLabelChannel;
        p->m_color = kColorBlue;
        p->m_width = 5;
        p->m_shaded = false;
        p->m_shadingMask = kGeometryChannel;
    }
    auto* displayable = new KAM_DisplayableBrep(brep, p);
    auto result = KAM_Displayable_ptr::Adopt(displayable);
    if (p->m_shaded) {
        const ON_SimpleArray<const ON_Mesh*> meshes = wrapper->GetRenderMeshes();
        if (meshes.Count() > 0) {
            SetShadingMaterial(feature, *displayable);
            for (int i = 0; i < meshes.Count(); ++i)
                if (meshes[i]) displayable->m_renderMeshes.push_back(meshes[i]);
        }
    }
    return result;
}

}  // namespace

KAM_RhinoControlBaseImpl::KAM_RhinoControlBaseImpl()
    : m_conduit(KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer)) {}

KAM_RhinoControlBaseImpl::~KAM_RhinoControlBaseImpl() {
    if (m_conduit) {
        (void)m_conduit->RemoveByKind(nullptr, false);
        m_conduit->Redraw();
        m_conduit.Reset();
    }
    // The control usually left the container already.
    if (GetContainer()) DetachContainer();
}

bool KAM_RhinoControlBaseImpl::GetPickLine(const KAM_Point3d& point, KAM_Point3d& direction) {
    const ON_3dPoint at(point.x, point.y, point.z);
    const ON_Line line = GetActiveViewFrustumLine(&at);
    if (!line.IsValid()) return false;
    const ON_3dVector d = line.Direction();
    direction = KAM_Point3d(d.x, d.y, d.z);
    return true;
}

void KAM_RhinoControlBaseImpl::RunBackgroundAnalysis() { (void)RhinoApp().RunScript(L"! TQAnalysisBackground", 0); }

void KAM_RhinoControlBaseImpl::CreateAnalysisDisplay() { (void)KAM_RhinoAnalysisDisplay::Instance(); }

double KAM_RhinoControlBaseImpl::GetDocumentSettings() { return GetActiveDocumentChordTolerance(); }

void KAM_RhinoControlBaseImpl::ApplyDisplayOptions(KAM_DisplayParameter& parameter, bool whole) {
    const KAM_PlyraDisplayOptions_ptr options = KAM_PlyraDisplayOptions::Instance();
    const bool loaded = options && options->m_loaded;
    auto option = [&](int which) { return options->GetOption(which) != 0; };
    if (auto* s = dynamic_cast<KAM_DisplayParameterSurface*>(&parameter)) {
        if (!loaded) {
            s->m_shaded = whole;
            return;
        }
        s->m_shaded = option(KAM_OptUseShading) && whole;
        s->m_transparency = option(KAM_OptShadingTransparent) ? 0.7 : 0.0;
        s->m_showControlPoints = option(KAM_OptSurfaceControlPoints);
        s->m_showSegments = option(KAM_OptSurfaceSegments);
        s->m_showUV = option(KAM_OptSurfaceShowUV);
        s->m_seeThrough = option(KAM_OptShineThrough);
    } else if (auto* b = dynamic_cast<KAM_DisplayParameterBrep*>(&parameter)) {
        if (!loaded) {
            b->m_shaded = whole;
            return;
        }
        b->m_shaded = option(KAM_OptUseShading) && whole;
        b->m_transparency = option(KAM_OptShadingTransparent) ? 0.7 : 0.0;
    } else if (auto* c = dynamic_cast<KAM_DisplayParameterCurve*>(&parameter)) {
        if (!loaded) return;
        c->m_showControlPoints = option(KAM_OptCurveControlPoints);
        c->m_showKnots = option(KAM_OptCurveSegments);
        c->m_seeThrough = option(KAM_OptShineThrough);
    }
}

KAM_BaseUnknown_ptr KAM_RhinoControlBaseImpl::CreateDisplayable(const KAM_DisplayObject_ptr& object) {
    if (!object) return {};
    const KAM_FeatureObj_ptr feature(object->GetSource());
    if (!feature) return {};
    const bool keep = object->m_keepParameter;
    const KAM_DisplayParameter_ptr given = object->m_parameter;
    const bool whole = !feature->HasSubIndices();
    if (!keep && given) ApplyDisplayOptions(*given, whole);
    KAM_Displayable_ptr displayable;
    switch (KAM_FeatureDisplayOf(feature->GetFeatureKind()).drawing) {
        case KAM_FeatureDrawing::kPoint: displayable = MakePoint(feature, given); break;
        case KAM_FeatureDrawing::kCurve: displayable = MakeCurve(feature, given); break;
        case KAM_FeatureDrawing::kPolyline: displayable = MakePolyline(feature, given); break;
        case KAM_FeatureDrawing::kEdge: displayable = MakeEdge(feature, given); break;
        case KAM_FeatureDrawing::kMesh: displayable = MakeMesh(feature, given); break;
        case KAM_FeatureDrawing::kSurface: displayable = MakeSurface(feature, given); break;
        case KAM_FeatureDrawing::kBrep: displayable = MakeBrep(feature, given); break;
        case KAM_FeatureDrawing::kNone: return {};
    }
    if (!displayable) return {};
    if (!keep && !given)
        if (auto* primitive = dynamic_cast<KAM_DisplayablePrimitive*>(displayable.Get()))
            if (const KAM_DisplayParameter_ptr own = primitive->GetParameter()) ApplyDisplayOptions(*own, whole);
    displayable->m_name = object->m_name;
    return KAM_BaseUnknown_ptr(displayable);
}

void KAM_RhinoControlBaseImpl::RebuildName(const char* name, bool clone) {
    const KAM_DisplayObjectContainer_ptr& container = GetContainer();
    if (!container) return;
    std::vector<KAM_DisplayObject_ptr> objects;
    container->FindByName(name, objects);
    for (const KAM_DisplayObject_ptr& object : objects) {
        const KAM_Displayable_ptr displayable(CreateDisplayable(object));
        if (!displayable) continue;
        if (clone)
            (void)m_conduit->AddClone(*displayable);
        else
            (void)m_conduit->Add(displayable);
    }
}

void KAM_RhinoControlBaseImpl::OnDisplayEvent(KAM_Event* event) {
    if (!m_conduit || !event || !event->IsKindOf("KAM_DisplayEvent")) return;
    const auto* e = static_cast<const KAM_DisplayEvent*>(event);
    KAM_ObjectArray<KAM_WString>& names = GetGroupNames();
    if (e->m_allChanged) {
        for (int i = 0; i < names.GetCount(); ++i) {
            const std::string name = Narrow(names[i]);
            (void)m_conduit->RemoveByName(name.c_str());
            RebuildName(name.c_str(), true);
        }
        m_conduit->Redraw();
        return;
    }
    if (e->m_objectChanged) {
        const char* name = e->m_objectName.c_str();
        if (*name) {
            const KAM_WString wide = Widen(name);
            bool seen = false;
            for (int i = 0; i < names.GetCount() && !seen; ++i) seen = names[i] == wide;
            if (!seen) names.Append(wide);
            (void)m_conduit->RemoveByName(name);
        } else {
            (void)m_conduit->RemoveByKind(nullptr, false);
        }
        RebuildName(name, false);
    }
    if (e->m_value) m_conduit->Redraw();
}
