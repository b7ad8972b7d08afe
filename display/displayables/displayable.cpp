// The displayable base: copying, labels, the parameter and the channel masks.
#include "display/displayables/displayable.h"

KAM_Displayable::KAM_Displayable(const KAM_Displayable& other)
    : KAM_BaseUnknown(other), m_boundingBox(other.m_boundingBox), m_visible(other.m_visible), m_name(other.m_name) {}

void KAM_Displayable::CopyFrom(const KAM_Displayable& other) {
    if (&other == this) return;
    m_name = other.m_name;
    m_visible = other.m_visible;
    m_boundingBox = other.m_boundingBox;
}

KAM_DisplayablePrimitive::KAM_DisplayablePrimitive(const KAM_SmartPointerBase& parameter) : m_parameter(parameter) {}

KAM_DisplayablePrimitive::KAM_DisplayablePrimitive(const KAM_DisplayablePrimitive& other)
    : KAM_Displayable(other), m_parameter(other.m_parameter) {
    if (other.m_labels) {
        m_labels = std::make_unique<std::vector<KAM_DisplayLabel_ptr>>();
        m_labels->reserve(other.m_labels->capacity());
        *m_labels = *other.m_labels;
    }
}

int KAM_DisplayablePrimitive::AddLabel(const KAM_DisplayLabel_ptr& label) {
    if (label.IsEmpty()) return -1;
    if (!m_labels) {
        m_labels = std::make_unique<std::vector<KAM_DisplayLabel_ptr>>();
        m_labels->reserve(kLabelCapacityStep);
    }
    if (m_labels->size() == m_labels->capacity()) m_labels->reserve(m_labels->capacity() + kLabelCapacityStep);
    m_labels->push_back(label);
    return GetLabelCount() - 1;
}

KAM_DisplayLabel_ptr KAM_DisplayablePrimitive::GetLabel(int index) const {
    if (index < 0 || index >= GetLabelCount()) return KAM_DisplayLabel_ptr();
    return (*m_labels)[static_cast<size_t>(index)];
}

void KAM_DisplayablePrimitive::WriteMasks(int which, int mask, KAM_DisplayParameter& parameter, int* controlPointMask,
                                          int* shadingMask) {
    const int cut = mask & kChannelMaskBits;
    if (which & KAM_MaskGeometry) parameter.m_geometryMask = cut;
    if (which & KAM_MaskLabel) parameter.m_labelMask = cut;
    if ((which & KAM_MaskControlPoints) && controlPointMask) *controlPointMask = cut;
    if ((which & KAM_MaskShading) && shadingMask) *shadingMask = cut;
}
