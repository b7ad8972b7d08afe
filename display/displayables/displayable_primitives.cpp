// Point, line, polyline and polygon-array displayables: copies, boxes, drawing and masks.
#include "display/displayables/displayable_primitives.h"

#include "display/displayables/display_context.h"

KAM_DisplayablePoint::KAM_DisplayablePoint(const ON_3dPoint& point, const KAM_SmartPointerBase& parameter)
    : KAM_DisplayablePrimitive(parameter), m_point(point) {
    UpdateBoundingBox();
}

KAM_Displayable_ptr KAM_DisplayablePoint::Clone() const {
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayablePoint(*this));
}

void KAM_DisplayablePoint::Draw(KAM_DisplayContext& context) const { context.DrawPoint(*this); }

void KAM_DisplayablePoint::SetChannelMask(int which, int mask) {
    if (auto* p = ParameterAs<KAM_DisplayParameterPoint>()) WriteMasks(which, mask, *p, nullptr, nullptr);
}

void KAM_DisplayablePoint::UpdateBoundingBox() {
    m_boundingBox.Destroy();
    (void)m_boundingBox.Set(m_point, false);  // an invalid point leaves the box empty
}

KAM_DisplayableLine::KAM_DisplayableLine(const ON_3dPoint& start, const ON_3dPoint& end,
                                         const KAM_SmartPointerBase& parameter)
    : KAM_DisplayablePrimitive(parameter), m_start(start), m_end(end) {
    UpdateBoundingBox();
}

KAM_Displayable_ptr KAM_DisplayableLine::Clone() const {
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayableLine(*this));
}

void KAM_DisplayableLine::Draw(KAM_DisplayContext& context) const { context.DrawLine(*this); }

void KAM_DisplayableLine::SetChannelMask(int which, int mask) {
    if (auto* p = ParameterAs<KAM_DisplayParameterLine>()) WriteMasks(which, mask, *p, nullptr, nullptr);
}

void KAM_DisplayableLine::UpdateBoundingBox() {
    m_boundingBox.Destroy();
    m_boundingBox.Union(m_start);
    m_boundingBox.Union(m_end);
}

KAM_DisplayablePolyline::KAM_DisplayablePolyline(const ON_Polyline& polyline, const KAM_SmartPointerBase& parameter)
    : KAM_DisplayablePrimitive(parameter), m_polyline(polyline) {
    UpdateBoundingBox();
}

KAM_Displayable_ptr KAM_DisplayablePolyline::Clone() const {
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayablePolyline(*this));
}

void KAM_DisplayablePolyline::Draw(KAM_DisplayContext& context) const { context.DrawPolyline(*this); }

void KAM_DisplayablePolyline::SetChannelMask(int which, int mask) {
    if (auto* p = ParameterAs<KAM_DisplayParameterPolyline>()) WriteMasks(which, mask, *p, nullptr, nullptr);
}

void KAM_DisplayablePolyline::UpdateBoundingBox() {
    m_boundingBox.Destroy();
    (void)m_boundingBox.Set(m_polyline, false);
}

KAM_DisplayablePolygonArray::KAM_DisplayablePolygonArray(const ON_SimpleArray<ON_Polyline*>& polylines,
                                                         const KAM_SmartPointerBase& parameter)
    : KAM_DisplayablePrimitive(parameter) {
    for (int i = 0; i < polylines.Count(); ++i)
        if (polylines[i] && polylines[i]->IsValid(0.0))
            m_polylines.push_back(std::make_unique<ON_Polyline>(*polylines[i]));
    UpdateBoundingBox();
}

KAM_DisplayablePolygonArray::KAM_DisplayablePolygonArray(const KAM_DisplayablePolygonArray& other)
    : KAM_DisplayablePrimitive(other) {
    m_polylines.reserve(other.m_polylines.size());
    for (const auto& polyline : other.m_polylines) m_polylines.push_back(std::make_unique<ON_Polyline>(*polyline));
}

KAM_Displayable_ptr KAM_DisplayablePolygonArray::Clone() const {
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayablePolygonArray(*this));
}

void KAM_DisplayablePolygonArray::Draw(KAM_DisplayContext& context) const { context.DrawPolygonArray(*this); }

bool KAM_DisplayablePolygonArray::IsValid() const {
    for (const auto& polyline : m_polylines)
        if (!polyline->IsValid(0.0)) return false;
    return true;
}

void KAM_DisplayablePolygonArray::SetChannelMask(int which, int mask) {
    if (auto* p = ParameterAs<KAM_DisplayParameterPolyline>()) WriteMasks(which, mask, *p, nullptr, nullptr);
}

void KAM_DisplayablePolygonArray::UpdateBoundingBox() {
    m_boundingBox.Destroy();
    for (const auto& polyline : m_polylines) (void)m_boundingBox.Set(*polyline, true);
}

const ON_Polyline* KAM_DisplayablePolygonArray::GetPolyline(int index) const {
    return index >= 0 && index < GetPolylineCount() ? m_polylines[static_cast<size_t>(index)].get() : nullptr;
}
