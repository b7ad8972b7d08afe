// KAM_AnalysisResult and its elements: the element counter and the change marks.
#include "analysis/geometry/analysis_result.h"

#include <atomic>

namespace {
// Shared by every element class; the first element of the process gets 1.
std::atomic<int32_t> g_elementCounter{0};
}  // namespace

KAM_AnalysisResultElement::KAM_AnalysisResultElement(int32_t kind) : m_id(++g_elementCounter), m_kind(kind) {}

bool KAM_AnalysisResultElement::IsSameElement(const KAM_AnalysisResultElement* other) const {
    return other && other->m_id == m_id;
}

bool KAM_AnalysisResultElement::IsNotSameElement(const KAM_AnalysisResultElement* other) const {
    return !IsSameElement(other);
}

void KAM_AnalysisResultElement::MarkChanged() {
    if (m_state != kStateCreated) m_state = kStateChanged;
}

void KAM_AnalysisResultLabel::SetPosition(const ON_3dPoint& position) {
    if (position == m_position) return;
    m_position = position;
    MarkChanged();
}

void KAM_AnalysisResultLabel::SetText(const KAM_WString& text) {
    if (text == m_text) return;
    m_text = text;
    MarkChanged();
}

KAM_AnalysisResultElement_ptr KAM_AnalysisResult::GetElement(int index) const {
    if (index < 0 || index >= m_elements.GetCount()) return {};
    return m_elements[index];
}
