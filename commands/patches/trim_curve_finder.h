// KAM_TrimCurveFinder: the split curve on a target surface, from a limiting curve (used as it lies
// on the target, else projected along z) or a limiting surface (one of its boundaries lying on the
// target, else the intersection), with the closest miss of a failed candidate.
#pragma once

#include <memory>

#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/on_surface.h"

struct KAM_TrimCurveFinder {
    // Deviation above which a limiting curve is projected onto the target.
    static constexpr double kOnTargetTolerance = 0.01;
    static constexpr double kExtendFraction = 0.2;
    // The measurement's answer when it gives no maximum.
    static constexpr double kNoDeviation = 6.17160506171605e307;

    std::unique_ptr<ON_Curve> curve;  // the limiting curve, then the candidate, finally the split curve
    std::unique_ptr<ON_Surface> limitSurface;
    std::unique_ptr<ON_Surface> target;
    double edgeTolerance = 0.01;
    double maxEdgeDeviation = 0.5;
    bool allowExtrapolation = false;
    bool found = false;
    bool runsAlongU = true;  // joins the u-min and u-max edges; else the v edges
    bool missRecorded = false;
    double missDistance = 1.7976931348623157e308;
    ON_3dPoint missPointOnEdge{0, 0, 0};
    ON_3dPoint missPointOnCurve{0, 0, 0};

    // Copies of the valid inputs; -1 when target or limit is then missing, else 0 when found.
    int SetCurveLimit(const ON_Surface* targetSurface, const ON_Curve* limit);
    int SetSurfaceLimit(const ON_Surface* targetSurface, const ON_Surface* limit);
    void Compute();
    void FindFromCurve();
    void FindFromSurface();
    void Clear();
    // Replaces the curve by its copy extended at both ends; false, unchanged, when that fails.
    bool ExtendCurve();

private:
    void ClearMiss();
    // The miss cleared and the curve computed; 0 when found, -1 otherwise.
    int ComputeAfresh();
    void RecordMiss(double distance, const ON_3dPoint& onEdge, const ON_3dPoint& onCurve, bool replace);
    // The crossing test of the held curve; true when found.
    bool TestCurve(bool replaceMiss);
};
