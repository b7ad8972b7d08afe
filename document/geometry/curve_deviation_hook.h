// The curve-to-curve deviation that the curve intersections fall back on when curves do not meet: a
// measurement of the analysis layer, which sets it at start-up. Unset, every such distance is the
// far value ("not measurable"), never a guess.
#pragma once

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_point.h"

class ON_Curve;

// Half the kernel's unset value: a distance that could not be measured.
constexpr double kNotMeasurableDistance = 6.17160506171605e307;

// What a measurement of curve A against reference curve B answers: A's sample points, the index of
// the sample of the minimum (negative when none) and the point at which the minimum was found.
struct KAM_CurveDeviationRecord {
    bool valid = false;
    double minimum = kNotMeasurableDistance;
    ON_3dPoint minimum_point;
    ON_SimpleArray<ON_3dPoint> samples;
    int minimum_index = -1;
};

// Samples A (its own points when A is a polyline of at least 3 points, else n > 1 points) and measures
// them against B into the record.
using KAM_CurveToCurveDeviation = void (*)(KAM_CurveDeviationRecord& record, const ON_Curve& a, const ON_Curve& b,
                                           int n);

// Set once at start-up, before any thread measures; null unsets.
void SetCurveToCurveDeviation(KAM_CurveToCurveDeviation measure);
KAM_CurveToCurveDeviation GetCurveToCurveDeviation();
