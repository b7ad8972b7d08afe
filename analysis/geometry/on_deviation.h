// KAM_ON_Deviation: the settings and common result of the deviation and curvature graphs on host geometry.
#pragma once

#include <limits>

#include "analysis/geometry/analysis_values.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_point.h"

// More samples than this on one measured curve are refused rather than allocated.
inline constexpr int kMaxDeviationSamples = 1 << 20;

// The caller sets the measurement fields (OverlapMode to InvertGraph) before each call; the
// measurements never change them. Records are used by value through their most derived type.
class KAM_ON_Deviation {
public:
    // Recomputes BoundingBox from the result (nothing unless Valid).
    virtual void UpdateBoundingBox() = 0;

    // Queries
    // True when the filters drop a sample of deviation d.
    bool IsFilteredOut(double d) const;
    // Direction passes the host's validity test (the zero vector does).
    bool HasValidDirection() const { return Direction.IsValid(); }

    // Edits
    // Takes d into MaxDeviation and MinDeviation when strictly beyond them (ties keep the earlier
    // sample); answers which it became, kNewMaximum and kNewMinimum as bits.
    int TakeExtremes(double d);
    static constexpr int kNewMaximum = 1;
    static constexpr int kNewMinimum = 2;

    int Kind = 0;  // 0 nothing computed, 1 deviation graph, 3 curvature graph
    bool Valid = false;
    bool ShowMaxLabel = true;
    bool PointsInput = false;
    ON_BoundingBox BoundingBox;
    bool OverlapMode = false;
    ON_3dVector Direction{0.0, 0.0, 0.0};
    bool ClosestPointMode = true;
    bool MinFilterOn = false;
    double MinFilterValue = std::numeric_limits<double>::min();
    bool MaxFilterOn = false;
    double MaxFilterValue = std::numeric_limits<double>::max();
    double MinDeviation = kAnalysisUnsetValue;
    double MaxDeviation = kAnalysisUnsetValue;
    ON_3dPoint MinPoint{0.0, 0.0, 0.0};
    ON_3dPoint MaxPoint{0.0, 0.0, 0.0};
    double DeviationSum = 0.0;
    double ScalingFactor = 1.0;
    bool InvertGraph = false;

    static constexpr int kNothing = 0;
    static constexpr int kDeviationGraph = 1;
    static constexpr int kCurvatureGraph = 3;

protected:
    KAM_ON_Deviation() = default;
    KAM_ON_Deviation(const KAM_ON_Deviation&) = default;
    KAM_ON_Deviation& operator=(const KAM_ON_Deviation&) = default;
    ~KAM_ON_Deviation() = default;
};
