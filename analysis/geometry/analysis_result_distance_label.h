// KAM_AnalysisResultDistanceLabel: two points joined by a line with their distance as text ("3D: "
// or "2D: "), the projections onto a construction plane kept beside the points in space.
#pragma once

#include "analysis/geometry/analysis_result.h"

class KAM_AnalysisResultDistanceLabel : public KAM_AnalysisResultElement {
    KAM_DECLARE_KIND(KAM_AnalysisResultDistanceLabel, "KAM_AnalysisResultElement")

public:
    KAM_AnalysisResultDistanceLabel();

    // Each point is replaced only when it differs; the element is marked changed in any case.
    void SetPoints(const ON_3dPoint& a, const ON_3dPoint& b);
    // The same for the projections, and the label shows the projected distance.
    void SetProjectedPoints(const ON_3dPoint& a, const ON_3dPoint& b);
    void SetProjected(bool projected) { m_projected = projected; }
    // Replaced only when it differs; the element is marked changed in any case.
    void SetText(const KAM_WString& text);

    const ON_3dPoint& GetPointA() const { return m_a; }
    const ON_3dPoint& GetPointB() const { return m_b; }
    const ON_3dPoint& GetProjectedPointA() const { return m_projectedA; }
    const ON_3dPoint& GetProjectedPointB() const { return m_projectedB; }
    bool IsProjected() const { return m_projected; }
    const KAM_WString& GetText() const { return m_text; }

private:
    ON_3dPoint m_a = ON_3dPoint(0.0, 0.0, 0.0), m_b = ON_3dPoint(0.0, 0.0, 0.0);
    ON_3dPoint m_projectedA = ON_3dPoint(0.0, 0.0, 0.0), m_projectedB = ON_3dPoint(0.0, 0.0, 0.0);
    bool m_projected = false;
    KAM_WString m_text;
};
KAM_DECLARE_PTR(KAM_AnalysisResultDistanceLabel);
