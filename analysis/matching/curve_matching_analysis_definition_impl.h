// KAM_CurveMatchingAnalysisDefinitionImpl: the computing half of the curve matching analysis: the
// diagnosis of a curve end against a reference curve, edge or point, its results and its display.
#pragma once

#include <memory>

#include "analysis/geometry/curve_matching_diag.h"
#include "analysis/matching/curve_matching_analysis_display.h"
#include "core/base_unknown.h"
#include "document/model/doc_element.h"
#include "platform/opennurbs/on_curve_on_surface.h"

class ON_BrepEdge;

// The display modes.
enum KAM_CurveMatchingMode : int {
    kCurveMatchingPosition = 1,
    kCurveMatchingTangency = 2,
    kCurveMatchingCurvature = 4,
    kCurveMatchingFlow = 8,
    kCurveMatchingSpeed = 16,
};

class KAM_CurveMatchingAnalysisDefinitionImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_CurveMatchingAnalysisDefinitionImpl)

public:
    KAM_CurveMatchingAnalysisDefinitionImpl();
    ~KAM_CurveMatchingAnalysisDefinitionImpl() override;
    KAM_CurveMatchingAnalysisDefinitionImpl(const KAM_CurveMatchingAnalysisDefinitionImpl&) = delete;
    KAM_CurveMatchingAnalysisDefinitionImpl& operator=(const KAM_CurveMatchingAnalysisDefinitionImpl&) = delete;

    virtual void ClearDisplayContainer(bool redraw);
    virtual ON_3dPoint GetDefaultLabelPosition() const;

    bool Calculate(const KAM_FeatureList& matched, const KAM_FeatureList& references);
    bool BuildDisplay();
    double GetSuggestedScaleFactor();

    // The matched curve's start (t at its domain minimum) or end nearer the reference curve, with the
    // reference's parameter there.
    static bool FindNearestCurveEnd(const ON_Curve& curve, const ON_Curve& reference, double& t, double& tReference);
    static const ON_Curve* GetFeatureCurve(const KAM_FeatureObj_ptr& feature);
    static const ON_BrepEdge* GetFeatureBrepEdge(const KAM_FeatureObj_ptr& feature);
    static bool GetFeaturePoint(const KAM_FeatureObj_ptr& feature, ON_3dPoint& point);

    const KAM_ON_CurveMatchingDiagBase_ptr& GetDiagnosis() const { return m_diagnosis; }
    KAM_CurveMatchingAnalysisDisplay* GetDisplay() const { return m_display.get(); }

    int m_modes = kCurveMatchingPosition;
    double m_scalingFactor = 1.0;
    bool m_showLabel = true;
    // Results; angles in radians.
    double m_position = 0.0, m_tangency = 0.0, m_curvature = 0.0, m_flow = 0.0, m_speed = 0.0;
    bool m_computeEvaluationPoints = true;
    double m_parameter = 0.0;
    double m_referenceParameter = 0.0;

private:
    // The edge's curve on its first face; the face and trim stay the brep's.
    struct EdgeHolder {
        ON_CurveOnSurface curve;
        ~EdgeHolder();
        bool Set(const ON_BrepEdge& edge);
    };

    // The inputs of the diagnosis, kept while it borrows their curves.
    KAM_FeatureObj_ptr m_matchedFeature;
    KAM_FeatureObj_ptr m_referenceFeature;
    EdgeHolder m_matchedEdge;
    EdgeHolder m_referenceEdge;
    KAM_ON_CurveMatchingDiagBase_ptr m_diagnosis;
    std::unique_ptr<KAM_CurveMatchingAnalysisDisplay> m_display;
};
KAM_DECLARE_PTR(KAM_CurveMatchingAnalysisDefinitionImpl);
