// KAM_CurveMatchingAnalysisDisplay: the end points, position line, direction lines, angle arcs and
// curvature lines of one curve-end matching diagnosis, in a host display container of its own.
#pragma once

#include "analysis/geometry/curve_matching_diag.h"
#include "display/host/display_container.h"
#include "platform/opennurbs/on_point.h"

class KAM_DisplayableComposite;

class KAM_CurveMatchingAnalysisDisplay {
public:
    // Colours in the host layout 0x00BBGGRR.
    static constexpr int kMatchedColor = 0xFF64C8;
    static constexpr int kReferenceColor = 0x0064C8;
    static constexpr int kConnectorColor = 0x0000FF;

    explicit KAM_CurveMatchingAnalysisDisplay(const KAM_ON_CurveMatchingDiagBase_ptr& diagnosis);
    virtual ~KAM_CurveMatchingAnalysisDisplay();
    KAM_CurveMatchingAnalysisDisplay(const KAM_CurveMatchingAnalysisDisplay&) = delete;
    KAM_CurveMatchingAnalysisDisplay& operator=(const KAM_CurveMatchingAnalysisDisplay&) = delete;

    bool ShowEndPoints();
    bool ShowPosition(double scale, bool showLabel);
    bool ShowTangent(double scale, bool showLabel);
    bool ShowCurvature(double scale, bool showLabel);
    bool ShowFlow(double scale, bool showLabel);
    bool ShowSpeed(double scale, bool showLabel);
    // The arc from P + s/2 u through the middle to Q + s/2 v, or a label-only point between P and Q
    // for an angle of at most 2^-23; flow picks the "F: " prefix.
    static bool AddAngleArc(KAM_DisplayableComposite& composite, const ON_3dPoint& P, const ON_3dPoint& Q,
                            const ON_3dVector& u, const ON_3dVector& v, double angle, double scale, bool showLabel,
                            bool flow);

    KAM_DisplayContainer* GetContainer() const { return m_container.Get(); }
    // The matched curve's point and the reference point; false without them.
    bool GetEndPoints(ON_3dPoint& matched, ON_3dPoint& reference) const;

private:
    bool ShowAngle(double scale, bool showLabel, bool flow);
    bool ShowCurvatureLines(double scale, bool showLabel, bool speed);

    KAM_ON_CurveMatchingDiagBase_ptr m_diagnosis;
    KAM_DisplayContainer_ptr m_container;
};
