// The distance label: points, projections and text, each marked as a change for the display.
#include "analysis/geometry/analysis_result_distance_label.h"

KAM_AnalysisResultDistanceLabel::KAM_AnalysisResultDistanceLabel() : KAM_AnalysisResultElement(kKindDistanceLabel) {}

void KAM_AnalysisResultDistanceLabel::SetPoints(const ON_3dPoint& a, const ON_3dPoint& b) {
    if (!(a == m_a)) m_a = a;
    if (!(b == m_b)) m_b = b;
    MarkChanged();
}

void KAM_AnalysisResultDistanceLabel::SetProjectedPoints(const ON_3dPoint& a, const ON_3dPoint& b) {
    if (!(a == m_projectedA)) m_projectedA = a;
    if (!(b == m_projectedB)) m_projectedB = b;
    m_projected = true;
    MarkChanged();
}

void KAM_AnalysisResultDistanceLabel::SetText(const KAM_WString& text) {
    if (!(text == m_text)) m_text = text;
    MarkChanged();
}
