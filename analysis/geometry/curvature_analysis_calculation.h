// KAM_CurvatureAnalysisCalculation: the curvature combs along curves, edges, polylines and surface
// iso-lines, with the "Min " and "Max " labels and the numbers a suggested comb scale comes from.
#pragma once

#include "analysis/geometry/analysis_result.h"
#include "document/model/doc_element.h"
#include "platform/opennurbs/on_bounding_box.h"

class ON_Curve;
class ON_Surface;

// A tooth runs from a sample to sample + value * direction, unscaled: the display applies the
// analysis's scaling factor.
class KAM_CurvatureAnalysisCalculation {
public:
    static constexpr double kNoMaximum = -1.23432101234321e308;
    static constexpr double kLargeValue = 99999.99999999999;  // radius for a curvature below kSmallValue
    static constexpr double kSmallValue = 1e-5;
    static constexpr double kLargestArcRadius = 9999.99;
    static constexpr double kEdgeMargin = 0.0001;

    KAM_CurvatureAnalysisCalculation();
    virtual ~KAM_CurvatureAnalysisCalculation();
    KAM_CurvatureAnalysisCalculation(const KAM_CurvatureAnalysisCalculation&) = delete;
    KAM_CurvatureAnalysisCalculation& operator=(const KAM_CurvatureAnalysisCalculation&) = delete;

    void Reset();
    // One comb per curve, edge and polyline of the features; false at the first object that fails
    // (the earlier combs stay). Fewer than 2 points: true and nothing.
    bool CalculateCurves(const KAM_FeatureList& features, int points, bool radius, bool showMin, bool showMax,
                         bool outward);
    // One comb per iso-line of every surface and face; direction 1 lines of constant u, 0 of constant v.
    bool CalculateSurfaces(const KAM_FeatureList& features, int direction, int graphs, int points, bool radius,
                           bool showMin, bool showMax, bool outward);
    // A tenth of the inputs' diagonal over the largest value (at most 1000), or KAM_UNSET_VALUE.
    double GetSuggestedScale() const;

    // New arrays holding the same elements.
    KAM_AnalysisResultLabelArray* GetMinLabels() const;
    KAM_AnalysisResultLabelArray* GetMaxLabels() const;
    KAM_AnalysisResultGraphOnCurveArray* GetGraphs() const;

    // Direct access for the definition and tests
    const KAM_AnalysisResultLabelArray& MinLabels() const { return m_minLabels; }
    const KAM_AnalysisResultLabelArray& MaxLabels() const { return m_maxLabels; }
    const KAM_AnalysisResultGraphOnCurveArray& Graphs() const { return m_graphs; }

    // One object, as the passes do it
    bool CalculateCurve(const ON_Curve& curve, int points, bool radius, bool showMin, bool showMax, bool outward);
    bool CalculatePolyline(const ON_3dPointArray& points, bool radius, bool showMin, bool showMax, bool outward);
    bool CalculateSurface(const ON_Surface& surface, int direction, int graphs, int points, bool radius, bool showMin,
                          bool showMax, bool outward);

private:
    bool CalculateSampledCurve(const ON_Curve& curve, int points, bool radius, bool showMin, bool showMax,
                               bool outward);
    void AddLabels(const ON_3dPoint& minTip, double minValue, const ON_3dPoint& maxTip, double maxValue, bool showMin,
                   bool showMax);
    void AddCurveBox(const ON_BoundingBox& box, double maximum);

    ON_BoundingBox m_surfaceBox;
    double m_surfaceMaximum[2] = {kNoMaximum, kNoMaximum};
    ON_BoundingBox m_curveBox;
    double m_curveMaximum = kNoMaximum;
    KAM_AnalysisResultLabelArray m_minLabels;
    KAM_AnalysisResultLabelArray m_maxLabels;
    KAM_AnalysisResultGraphOnCurveArray m_graphs;
};

// The label text: prefix and the value with 4 to 6 decimals.
KAM_WString CurvatureLabelText(const wchar_t* prefix, double value);
