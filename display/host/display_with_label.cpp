// Labelled lines and polylines put into display containers.
#include "display/host/display_with_label.h"

#include <cmath>
#include <cstdio>

#include "display/displayables/display_label.h"
#include "display/displayables/displayable_primitives.h"
#include "display/host/display_container.h"
#include "document/conversions/curve_conversions.h"
#include "kernel/base/polyline3d.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

bool HasText(const wchar_t* label) { return label && label[0] != L'\0'; }

// Black on white at the middle; the other attributes are the label's defaults.
template <class Label>
KAM_DisplayLabel_ptr MiddleLabel(const wchar_t* text) {
    auto* label = new Label(text);
    label->m_textColor = kColorBlack;
    label->m_dotColor = kColorWhite;
    return KAM_DisplayLabel_ptr::Adopt(label);
}

KAM_ContainerDisplayableID AddAndRedraw(KAM_DisplayContainer& container, const KAM_Displayable& displayable) {
    KAM_ContainerDisplayableID id = container.AddClone(displayable);
    if (id.IsInContainer()) container.Redraw();
    return id;
}

}  // namespace

KAM_ContainerDisplayableID CreateLineDisplayWithLabel(const ON_3dPoint& start, const ON_3dPoint& end,
                                                      KAM_DisplayContainer& container,
                                                      const KAM_DisplayParameterLine_ptr& parameter,
                                                      const wchar_t* label) {
    KAM_DisplayParameterLine_ptr p = parameter;
    if (!p) {
        p = KAM_DisplayParameterLine_ptr::Adopt(new KAM_DisplayParameterLine);
        p->m_flags = KAM_DisplayParameter::kGeometryFlag | KAM_DisplayParameter::kLabelFlag;
        p->m_geometryMask = kGeometryChannel;
        p->m_labelMask = kLabelChannel;
        p->m_color = kColorRed;
        p->m_width = 5;
        p->m_pattern = kSolidPattern;
    }
    KAM_DisplayableLine line(start, end, p);
    line.UpdateBoundingBox();
    if (HasText(label)) {
        KAM_DisplayLabel_ptr l = MiddleLabel<KAM_DisplayLabelLine>(label);
        static_cast<KAM_DisplayLabelLine*>(l.Get())->m_position = 0.5;
        line.AddLabel(l);
    }
    return AddAndRedraw(container, line);
}

KAM_ContainerDisplayableID CreatePolylineDisplayWithLabel(const KAM_Polyline3d& polyline,
                                                          KAM_DisplayContainer& container,
                                                          const KAM_DisplayParameterPolyline_ptr& parameter,
                                                          const wchar_t* label) {
    ON_PolylineCurve curve;
    if (!ConvertPolyline3dToONPolylineCurve(polyline, curve)) return KAM_ContainerDisplayableID();
    KAM_DisplayParameterPolyline_ptr p = parameter;
    if (!p) {
        p = KAM_DisplayParameterPolyline_ptr::Adopt(new KAM_DisplayParameterPolyline);
        p->m_flags = KAM_DisplayParameter::kGeometryFlag | KAM_DisplayParameter::kLabelFlag;
        p->m_geometryMask = kGeometryChannel;
        p->m_labelMask = kLabelChannel;
        p->m_color = kColorRed;
        p->m_width = 5;
        p->m_pattern = kSolidPattern;
        p->m_showVertices = false;
        p->m_vertexColor = kColorYellow;
        p->m_vertexSize = 3;
        p->m_vertexStyle = 3;
    }
    ON_Polyline points;
    for (int i = 0; i < curve.m_pline.Count(); ++i) points.Append(curve.m_pline[i]);
    KAM_DisplayablePolyline displayable(points, p);
    displayable.UpdateBoundingBox();
    if (HasText(label)) displayable.AddLabel(MiddleLabel<KAM_DisplayLabelPolyline>(label));
    return AddAndRedraw(container, displayable);
}

KAM_DisplayParameterPolyline_ptr MakeDeviationPolylineParameter() {
    auto parameter = KAM_DisplayParameterPolyline_ptr::Adopt(new KAM_DisplayParameterPolyline);
    KAM_DisplayParameterPolyline& p = *parameter;
    p.m_flags = 3;
    p.m_geometryMask = 512;
    p.m_labelMask = 1024;
    p.m_color = 0x007F00;
    p.m_width = 3;
    p.m_pattern = kSolidPattern;
    p.m_showVertices = true;
    p.m_vertexColor = 0x00FFFF;
    p.m_vertexSize = 3;
    p.m_vertexStyle = 6;
    return parameter;
}

void RemoveDisplayWithLabel(KAM_DisplayContainer* container, KAM_ContainerDisplayableID& id, bool redraw) {
    if (!id.IsInContainer() || !container) return;
    (void)container->Remove(id);
    if (redraw) container->Redraw();
    id.SetId(KAM_ContainerDisplayableID::kNone);
}

KAM_WString PositionDeviationLabel(double deviation) {
    const double shown = std::fabs(deviation) < 1e-10 ? 0.0 : deviation;
    wchar_t text[64];
    std::swprintf(text, 64, std::fabs(shown) > 1e12 ? L"P: %g" : L"P: %f", shown);
    return KAM_WString(text);
}
