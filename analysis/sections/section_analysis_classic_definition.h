// KAM_SectionAnalysisClassicDefinition: the persistent classic section analysis: a family of
// parallel, radial or construction-plane sections computed from its parameters and the inputs' box,
// handed with the display settings to its implementation.
#pragma once

#include "analysis/geometry/analysis_values.h"
#include "analysis/sections/section_analysis_classic_definition_impl.h"
#include "framework/analysis/rhino_analysis_definition.h"
#include "framework/parameters/obj_list_parameter.h"
#include "kernel/base/bounding_box.h"

// The section keys, shared with the multi-plane definition and the section commands.
inline constexpr const char* kSectionActivityFlag = "SectionActivityFlag";
inline constexpr const char* kSectionUseAllObjects = "SectionUseAllObjects";
inline constexpr const char* kSectionSelectedObjects = "SectionSelectedObjects";
inline constexpr const char* kSectionOffsetMode = "SectionOffsetMode";
inline constexpr const char* kSectionNbOfPlanes = "SectionNbOfPlanes";
inline constexpr const char* kSectionPlane = "SectionPlane";
inline constexpr const char* kSectionOffset = "SectionOffset";
inline constexpr const char* kSectionDiscrete = "SectionDiscrete";
inline constexpr const char* kSectionCheckCurvature = "SectionCheckCurvature";
inline constexpr const char* kSectionColor = "SectionColor";
inline constexpr const char* kSectionDefinedPlane = "SectionDefinedPlane";
inline constexpr const char* kSectionClippingPlane = "SectionClippingPlane";
inline constexpr const char* kSectionPlaneCap = "SectionPlaneCap";
inline constexpr const char* kSectionCurvatureDisplayMode = "SectionCurvatureDisplayMode";
inline constexpr const char* kSectionCurvatureScalingFactor = "SectionCurvatureScalingFactor";
inline constexpr const char* kSectionCurvatureInvertGraphDirection = "SectionCurvatureInvertGraphDirection";
inline constexpr const char* kSectionSelectedRadialObjects = "SectionSelectedRadialObjects";
inline constexpr const char* kDynamicSectionPlane = "DynamicSectionPlane";
inline constexpr const char* kSectionSuggestScale = "SectionSuggestScale";
inline constexpr const char* kSectionScaleFactorCurvature = "SectionScaleFactorCurvature";
inline constexpr const char* kSectionScaleFactorRadius = "SectionScaleFactorRadius";

// Plane families ("SectionPlane") and spacings ("SectionOffsetMode").
enum KAM_SectionPlaneKind {
    kSectionPlaneX = 1,
    kSectionPlaneY = 2,
    kSectionPlaneZ = 3,
    kSectionPlaneRadial = 4,
    kSectionPlaneCPlane = 5
};
enum KAM_SectionOffsetMode { kSectionByNumber = 0, kSectionByOffset = 1, kSectionDiscreteMode = 2 };

// A fixed step above this many planes is refused: no planes at all (a box of 1000 and a step of 1e-7
// would ask for 10^10).
inline constexpr int kMaxSectionPlanes = 1000000;

// The grid value k * |step| from base nearest base on the side of value that does not pass value (0
// for a step below 2^-52).
double SnapToStepGrid(double base, double step, double value);
// A plane count as an int: -1 above kMaxSectionPlanes (infinity included), 0 below 1 and for NaN.
int BoundedPlaneCount(double count);

class KAM_SectionAnalysisClassicDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(KAM_SectionAnalysisClassicDefinition, "KAM_Rhino_AnalysisDefinition", "KAM_AnalysisDefinition",
                     "KAM_Serializable")

public:
    static constexpr double kMaxScalingFactor = kMaxGraphScalingFactor;
    static constexpr int kAllSectionKinds = 7;  // surfaces, polysurfaces and meshes

    KAM_SectionAnalysisClassicDefinition();
    ~KAM_SectionAnalysisClassicDefinition() override;

    KAM_String GetActivityFlagKey() const override { return kSectionActivityFlag; }
    bool Calculate(int transactionMode) override;
    bool CalculateIncremental(int transactionMode, const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos) override;
    bool CalculateFromCommandList(bool, const KAM_Transaction_ptr&) override { return true; }
    KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr& parent, const KAM_String& listName,
                                           bool lock) override;
    void AfterBuildParameterList() override;
    void ApplySelectAllOption(int transactionMode) override;
    void GetResultFeatures(KAM_FeatureList& out) override;
    // Lets go of the sectioned objects too: the document's objects may go next.
    void Deactivate() override;

    void ComputePlanes(const KAM_ParameterList& list);
    double GetExtentAlongNormal(const KAM_Plane& plane) const;
    void ApplySettings(KAM_ParameterList& list);
    void CalculateAll(KAM_ParameterList& list, const KAM_FeatureList& features);

    const KAM_ObjectArray<KAM_Plane>& GetPlanes() const { return *m_planes; }
    KAM_SectionAnalysisClassicDefinitionImpl& GetImpl() { return *m_impl; }
    const KAM_BoundingBox& GetBox() const { return m_box; }
    void SetBox(const KAM_BoundingBox& box) { m_box = box; }
    // The mode-1 step asked for more than kMaxSectionPlanes planes at the last plane computation.
    bool IsStepRefused() const { return m_stepRefused; }

private:
    KAM_SectionAnalysisClassicDefinitionImpl* m_impl;
    KAM_ObjListParameter_ptr m_radialObjects;
    KAM_BoundingBox m_box;
    KAM_ObjectArray<KAM_Plane>* m_planes;
    bool m_stepRefused = false;
};
KAM_DECLARE_PTR(KAM_SectionAnalysisClassicDefinition);

// Shared with the multi-plane definition: group 0 takes every surface, polysurface and mesh of the
// document, or the selected objects.
void ApplySectionSelectAllOption(KAM_AnalysisDefinition& definition);
