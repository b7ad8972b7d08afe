// The feature-kind table and the conversions between the parameter classes it pairs.
#include "display/displayables/feature_display.h"

#include "document/model/doc_element.h"

namespace {

using Drawing = KAM_FeatureDrawing;
using Class = KAM_DisplayParameterClass;

const KAM_FeatureDisplay kTable[] = {
    {KAM_FeatureObj::kFeaturePoint, Drawing::kPoint, Class::kPoint, Class::kNone},
    {KAM_FeatureObj::kFeatureCurve, Drawing::kCurve, Class::kCurve, Class::kPolyline},
    {KAM_FeatureObj::kFeaturePolylineCurve, Drawing::kPolyline, Class::kPolyline, Class::kCurve},
    // The host draws a brep edge with a brep-edge parameter made from either class, other edges as
    // polylines.
    {KAM_FeatureObj::kFeatureEdge, Drawing::kEdge, Class::kPolyline, Class::kCurve},
    {KAM_FeatureObj::kFeatureMesh, Drawing::kMesh, Class::kMesh, Class::kNone},
    {KAM_FeatureObj::kFeatureSurface, Drawing::kSurface, Class::kSurface, Class::kBrep},
    {KAM_FeatureObj::kFeaturePolysurface, Drawing::kBrep, Class::kBrep, Class::kSurface},
};

const KAM_FeatureDisplay kNothing{KAM_FeatureObj::kFeatureNone, Drawing::kNone, Class::kNone, Class::kNone};

void CopyBase(const KAM_DisplayParameter& from, KAM_DisplayParameter& to) {
    to.m_flags = from.m_flags;
    to.m_geometryMask = from.m_geometryMask;
    to.m_labelMask = from.m_labelMask;
}

// The conversions of the table's convertible pairs: the base fields, the colour, and the shading the
// two classes share.
KAM_DisplayParameter_ptr Converted(const KAM_DisplayParameter& from, Class to) {
    switch (to) {
        case Class::kCurve: {
            const auto& polyline = static_cast<const KAM_DisplayParameterPolyline&>(from);
            auto* curve = new KAM_DisplayParameterCurve();
            CopyBase(polyline, *curve);
            curve->m_color = polyline.m_color;
            curve->m_showControlPoints = false;
            curve->m_showEndPoints = false;
            return KAM_DisplayParameter_ptr::Adopt(curve);
        }
        case Class::kPolyline: {
            const auto& curve = static_cast<const KAM_DisplayParameterCurve&>(from);
            auto* polyline = new KAM_DisplayParameterPolyline();
            CopyBase(curve, *polyline);
            polyline->m_color = curve.m_color;
            return KAM_DisplayParameter_ptr::Adopt(polyline);
        }
        case Class::kSurface: {
            const auto& brep = static_cast<const KAM_DisplayParameterBrep&>(from);
            auto* surface = new KAM_DisplayParameterSurface();
            CopyBase(brep, *surface);
            surface->m_borderColor = brep.m_color;
            surface->m_shaded = brep.m_shaded;
            surface->m_shadingMask = brep.m_shadingMask & kChannelMaskBits;
            return KAM_DisplayParameter_ptr::Adopt(surface);
        }
        case Class::kBrep: {
            const auto& surface = static_cast<const KAM_DisplayParameterSurface&>(from);
            auto* brep = new KAM_DisplayParameterBrep();
            CopyBase(surface, *brep);
            brep->m_color = surface.m_borderColor;
            brep->m_shaded = surface.m_shaded;
            brep->m_shadingMask = surface.m_shadingMask & kChannelMaskBits;
            return KAM_DisplayParameter_ptr::Adopt(brep);
        }
        default: return KAM_DisplayParameter_ptr();
    }
}

}  // namespace

const KAM_FeatureDisplay& KAM_FeatureDisplayOf(int featureKind) {
    for (const KAM_FeatureDisplay& entry : kTable)
        if (entry.featureKind == featureKind) return entry;
    return kNothing;
}

KAM_DisplayParameterClass KAM_DisplayParameterClassOf(const KAM_DisplayParameter* p) {
    if (KAM_KindCast<KAM_DisplayParameterPoint>(p)) return Class::kPoint;
    if (KAM_KindCast<KAM_DisplayParameterPolyline>(p)) return Class::kPolyline;
    if (KAM_KindCast<KAM_DisplayParameterCurve>(p)) return Class::kCurve;
    if (KAM_KindCast<KAM_DisplayParameterMesh>(p)) return Class::kMesh;
    if (KAM_KindCast<KAM_DisplayParameterSurface>(p)) return Class::kSurface;
    if (KAM_KindCast<KAM_DisplayParameterBrep>(p)) return Class::kBrep;
    return Class::kNone;
}

KAM_DisplayParameter_ptr KAM_DisplayParameterForKind(int featureKind, const KAM_DisplayParameter_ptr& given) {
    const KAM_FeatureDisplay& entry = KAM_FeatureDisplayOf(featureKind);
    const Class own = KAM_DisplayParameterClassOf(given.Get());
    if (own == Class::kNone) return KAM_DisplayParameter_ptr();
    if (own == entry.parameter) return given;
    if (own == entry.convertible) return Converted(*given, entry.parameter);
    return KAM_DisplayParameter_ptr();
}
