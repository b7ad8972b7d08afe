// KAM_SurfaceMatchingAnalysisDefinitionImpl: the computing half of the surface matching analysis:
// turns the picked edge and references into curves on surface, runs one continuity diagnosis of the
// edge against them and feeds its display.
#pragma once

#include <memory>
#include <vector>

#include "analysis/geometry/surface_matching_diag_base.h"
#include "analysis/matching/surface_matching_analysis_display.h"
#include "core/base_unknown.h"
#include "document/model/doc_element.h"
#include "platform/opennurbs/on_curve_on_surface.h"

class ON_BrepEdge;
class ON_Curve;

class KAM_SurfaceMatchingAnalysisDefinitionImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SurfaceMatchingAnalysisDefinitionImpl)

public:
    // Every order the diagnoses against surfaces compute: all but the relative Gaussian curvature.
    static constexpr int kSurfaceOrders = 59;
    // The largest sample count a stored or typed list may ask for.
    static constexpr int kMaxSampleCount = 1000;

    KAM_SurfaceMatchingAnalysisDefinitionImpl();
    ~KAM_SurfaceMatchingAnalysisDefinitionImpl() override;
    KAM_SurfaceMatchingAnalysisDefinitionImpl(const KAM_SurfaceMatchingAnalysisDefinitionImpl&) = delete;
    KAM_SurfaceMatchingAnalysisDefinitionImpl& operator=(const KAM_SurfaceMatchingAnalysisDefinitionImpl&) = delete;

    virtual void ClearDisplayContainer(bool redraw);
    virtual ON_3dPoint GetDefaultLabelPosition() const;

    bool Calculate(const KAM_FeatureList& edges, const KAM_FeatureList& references, int transactionMode);
    bool CollectEdgesAndReferences(const KAM_FeatureList& edges, const KAM_FeatureList& references, bool& changed);
    bool BuildDiagnoses(bool rebuild);
    bool BuildCurveReferenceDiagnoses(bool rebuild);
    bool UpdateGraphs();
    bool UpdateCurrentPointDisplay();
    bool UpdateCurvatureGraphDisplay();
    void EvaluateAtPercent(double percentage);
    bool PointAtPercent(double percentage, ON_3dPoint& point) const;
    bool PercentAtPoint(const ON_3dPoint& point, double& percentage) const;
    double GetSuggestedScaleFactor() const;
    // Empties the display, zeroes the three values at the point and redraws.
    void ClearDisplay();
    static bool IsSameEdge(const KAM_FeatureObj_ptr& a, const KAM_FeatureObj_ptr& b);

    bool HasCurveOnSurfaceReferences() const { return !m_referenceCurvesOnSurface.empty(); }
    bool HasCurveReferences() const { return !m_referenceCurves.empty(); }
    const KAM_ON_SurfaceMatchingDiagBase_ptr& GetDiagnosis() const { return m_diagnosis; }
    const KAM_SurfaceMatchingAnalysisDisplay_ptr& GetDisplay() const { return m_display; }
    int GetReferenceCount() const { return m_referenceCount; }

    // Settings (copied in by the definition)
    int m_orderMask = 1;
    int m_sampleCount = 50;
    double m_scalingFactor = 1.0;
    bool m_invertGraph = false;
    bool m_showMinimum = true;
    bool m_showMaximum = true;
    double m_nominalValue = 0.0;
    bool m_showCurrentPoint = false;
    bool m_showCurvatureGraph = false;
    int m_currentSample = 1;
    double m_percentage = KAM_UNSET_VALUE;

    // Results (angles in radians)
    double m_positionAtPoint = 0.0, m_positionMinimum = 0.0, m_positionMaximum = 0.0;
    double m_tangencyAtPoint = 0.0, m_tangencyMinimum = 0.0, m_tangencyMaximum = 0.0;
    double m_curvatureAtPoint = 0.0, m_curvatureMinimum = 0.0, m_curvatureMaximum = 0.0;
    double m_g3AtPoint = 0.0, m_g3Minimum = 0.0, m_g3Maximum = 0.0;
    double m_g4AtPoint = 0.0, m_g4Minimum = 0.0, m_g4Maximum = 0.0;

private:
    // A curve on surface whose surface and parameter curve may be a host brep's (borrowed).
    struct HeldCurve {
        ON_CurveOnSurface curve;
        bool borrowed = false;
        ~HeldCurve();
    };
    // The edge laid over the reference surfaces and breps' faces: one owned curve on surface per
    // strip, 1000 samples each; the strip count, 0 on any failure (nothing kept).
    int BuildSurfaceReferences();
    bool SetFromEdge(const ON_BrepEdge& edge, HeldCurve& held, int trim) const;
    void ReleaseReferences();
    void ReadValuesAtSample();
    // The sample nearest the stored percentage becomes the current one; true when it moved.
    bool PlaceCurrentSample();
    bool DisplayReady() const;

    KAM_ON_SurfaceMatchingDiagBase_ptr m_diagnosis;
    KAM_SurfaceMatchingAnalysisDisplay_ptr m_display;
    KAM_FeatureList m_edgeFeatures{10};
    KAM_FeatureList m_referenceFeatures{10};
    std::unique_ptr<HeldCurve> m_edgeCurve;
    int m_referenceCount = 0;
    std::vector<std::unique_ptr<HeldCurve>> m_referenceCurvesOnSurface;
    std::vector<const ON_Curve*> m_referenceCurves;
};
KAM_DECLARE_PTR(KAM_SurfaceMatchingAnalysisDefinitionImpl);
