// KAM_DeviationAnalysisDefinitionImpl: the deviation of test objects from reference objects, measured
// pair by pair with the curve and surface deviations, merged into one minimum and one maximum and
// collected as one graph per measured curve or iso-line.
#pragma once

#include "analysis/geometry/analysis_result.h"
#include "core/base_unknown.h"
#include "document/model/doc_element.h"
#include "platform/opennurbs/on_point.h"

class KAM_ON_Deviation;
class KAM_CurveDeviation;
class KAM_SurfaceDeviation;
class ON_Curve;
class ON_Mesh;
class ON_Surface;

class KAM_DeviationAnalysisDefinitionImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_DeviationAnalysisDefinitionImpl)

public:
    KAM_DeviationAnalysisDefinitionImpl();
    ~KAM_DeviationAnalysisDefinitionImpl() override;

    // The whole computation; pairs that cannot be measured add nothing, so the answer is always true.
    // Equal list lengths pair test object i with reference i; otherwise each test object is measured
    // against every reference.
    bool Calculate(const KAM_FeatureList& tests, const KAM_FeatureList& references, double scalingFactor, int points,
                   int graphs, int projectionMode, bool takeSurfaceEdges);

    // A new array of the current graphs, each with an added reference; the caller deletes the array.
    KAM_AnalysisResultGraphOnCurveArray* GetGraphs() const;
    void ClearGraphs() { m_graphs.Clear(); }
    int GetGraphCount() const { return m_graphs.GetCount(); }

    // Mode to measuring direction: 0 and above 5 by closest point (zero vector, flag set); 1-3 the
    // axes; 4 and 5 the direction vector.
    void GetProjectionDirection(int mode, ON_3dVector& direction, bool& closestPoint) const;
    // One computed measurement into the extremes; its marker of no value is ignored, ties keep the
    // earlier value and point.
    void MergeExtremes(const KAM_ON_Deviation& measurement);
    void AddCurveGraph(const KAM_CurveDeviation& measurement);
    void AddSurfaceGraphs(const KAM_SurfaceDeviation& measurement);

    int m_projectionMode = 0;
    ON_3dVector m_direction{0.0, 0.0, 1.0};
    int m_invertUV = 0;
    bool m_minFilter = false;
    double m_minFilterValue = 2.2250738585072014e-308;
    bool m_maxFilter = false;
    double m_maxFilterValue = 1.7976931348623157e308;
    double m_minDeviation;
    double m_maxDeviation;
    bool m_showMin = true;
    bool m_showMax = true;
    ON_3dPoint m_minPoint{0.0, 0.0, 0.0};
    ON_3dPoint m_maxPoint{0.0, 0.0, 0.0};

private:
    void CalculatePoint(const KAM_FeatureObj_ptr& object, const KAM_FeatureList& references, double scale);
    void CalculateCurveObject(const KAM_FeatureObj_ptr& object, const KAM_FeatureList& references, double scale,
                              int points, bool takeSurfaceEdges);
    void CalculateCurve(const ON_Curve* curve, const KAM_FeatureList& references, double scale, int points,
                        bool takeSurfaceEdges);
    void CalculateSurface(const ON_Surface* surface, const KAM_FeatureList& references, double scale, int points,
                          int graphs);
    void CalculateMesh(const ON_Mesh* mesh, const KAM_FeatureList& references, double scale, int points, int graphs);
    // Scale and filters; with `directed`, also the direction and closest-point flag of the mode.
    void SetUp(KAM_ON_Deviation& measurement, double scale, bool overlap, bool directed) const;

    KAM_AnalysisResultGraphOnCurveArray m_graphs{10};
};
KAM_DECLARE_PTR(KAM_DeviationAnalysisDefinitionImpl);
