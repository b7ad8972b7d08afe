// KAM_SectionAnalysisNDefinition: the persistent multi-plane section analysis: a family of planes
// from its parameters and the inputs' box, sections kept per object by its implementation between
// calculations, curvature samples along them and their display.
#pragma once

#include <memory>

#include "analysis/sections/section_analysis_classic_definition.h"
#include "analysis/sections/section_analysis_n_definition_impl.h"
#include "analysis/sections/section_analysis_n_display.h"
#include "framework/analysis/rhino_analysis_definition.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/value_parameter.h"
#include "kernel/base/bounding_box.h"

inline constexpr const char* kSectionPlaneList = "SectionPlaneList";
inline constexpr const char* kSectionClipPlaneInvert = "SectionClipPlaneInvert";

using KAM_SectionSamples = KAM_SectionAnalysisNDefinitionImpl::SampleList;
using KAM_SectionValueFunction = double (*)(double);

// Each replaces the list's content. A fixed step asking for more than kMaxSectionPlanes planes gives
// none and answers false; every other outcome answers true.
bool ComputeAxisSectionPlanes(KAM_ObjectArray<KAM_Plane>& planes, int axis, const KAM_BoundingBox& box, int mode,
                              int count, double step, double position);
bool ComputeRadialSectionPlanes(KAM_ObjectArray<KAM_Plane>& planes, int kind, int mode, int count, double position,
                                const KAM_Curve3d& curve);
bool ComputeParallelSectionPlanes(KAM_ObjectArray<KAM_Plane>& planes, const KAM_BoundingBox& box, int mode, int count,
                                  double step, double position, const KAM_Plane& plane);
void GetBoxExtremesAlongNormal(const KAM_Plane& plane, const KAM_BoundingBox& box, KAM_Point3d& first,
                               KAM_Point3d& second);

double IdentityValue(double x);
double ReciprocalValue(double x);
void ProjectDirectionIntoPlane(KAM_Point3d& out, const KAM_Point3d& direction, const KAM_Plane& plane);
// Circles through consecutive point triples; fewer than three points leave the extremes at +-DBL_MAX.
void SamplePolylineCurvature(const KAM_Polyline3d& polyline,
                             const KAM_SectionAnalysisNDefinitionImpl::PlaneResult& entry, KAM_SectionSamples& out,
                             double& minimum, double& maximum, KAM_SectionValueFunction value);
// The normal curvature along a parameter polyline; nothing below two points.
void SampleCurveOnSurfaceCurvature(const KAM_Surface& surface, const KAM_Polyline2d& polyline,
                                   const KAM_SectionAnalysisNDefinitionImpl::PlaneResult& entry,
                                   KAM_SectionSamples& out, double& minimum, double& maximum,
                                   KAM_SectionValueFunction value);

class KAM_SectionAnalysisNDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(KAM_SectionAnalysisNDefinition, "KAM_Rhino_AnalysisDefinition", "KAM_AnalysisDefinition",
                     "KAM_Serializable")

public:
    static constexpr double kSuggestDivisorCap = 1000.0;
    static constexpr double kRadiusScaleFactor = 0.3;

    KAM_SectionAnalysisNDefinition();
    ~KAM_SectionAnalysisNDefinition() override;

    KAM_String GetActivityFlagKey() const override { return kSectionActivityFlag; }
    bool Calculate(int transactionMode) override;
    bool CalculateIncremental(int transactionMode, const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos) override;
    bool CalculateFromCommandList(bool, const KAM_Transaction_ptr&) override { return true; }
    KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr& parent, const KAM_String& listName,
                                           bool lock) override;
    void AfterBuildParameterList() override;
    void ApplySelectAllOption(int transactionMode) override;
    void GetResultFeatures(KAM_FeatureList& out) override;
    // Lets go of the input objects too: the document's objects may go next.
    void Deactivate() override;

    void BindDisplayParameters();
    void EnsurePlanes();
    void ComputePlanes(const KAM_ParameterList& list);
    void ComputeSectionCurvatures();
    double GetSuggestedScale() const;
    void UpdateDisplay();
    // Lets go of every input object and empties the display (before the document's objects go).
    void ReleaseObjects();

    const KAM_ObjectArray<KAM_Plane>& GetPlanes() const { return *m_planes; }
    KAM_SectionAnalysisNDefinitionImpl& GetImpl() { return *m_impl; }
    KAM_SectionAnalysisNDisplay& GetDisplay() { return *m_display; }
    const KAM_BoundingBox& GetBox() const { return m_box; }
    void SetBox(const KAM_BoundingBox& box) {
        m_box = box;
        m_planesValid = true;
    }
    double GetLargestCurvature() const { return m_largestCurvature; }
    bool IsStepRefused() const { return m_stepRefused; }

private:
    void RunPasses();

    KAM_ObjListParameter_ptr m_radialObjects;
    KAM_ObjectArray<KAM_Plane>* m_planes;
    KAM_ValueParameter_ptr m_scalingFactor, m_checkCurvature, m_displayMode, m_invert, m_suggestScale, m_color;
    KAM_SectionAnalysisNDefinitionImpl* m_impl;
    bool m_planesValid = false;
    bool m_stepRefused = false;
    KAM_BoundingBox m_box;
    std::unique_ptr<KAM_SectionAnalysisNDisplay> m_display;
    double m_largestCurvature = -1.7976931348623157e308;
};
KAM_DECLARE_PTR(KAM_SectionAnalysisNDefinition);
