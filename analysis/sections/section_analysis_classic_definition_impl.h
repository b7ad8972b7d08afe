// KAM_SectionAnalysisClassicDefinitionImpl: the computing part of the classic and dynamic section
// analyses: every input sectioned with every plane through the host, curvature graphs on the
// sections, their display with caps for a single clipping plane, and the suggested graph scale.
#pragma once

#include "analysis/sections/analysis_obj_sections.h"
#include "core/base_unknown.h"
#include "core/object_array.h"
#include "display/displayables/display_parameter.h"
#include "display/host/rhino_display_container.h"
#include "document/model/doc_element.h"
#include "kernel/base/plane.h"
#include "platform/opennurbs/on_point.h"

class KAM_SectionAnalysisClassicDefinitionImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SectionAnalysisClassicDefinitionImpl)

public:
    // 0x00BBGGRR: red 255, green 50, blue 50.
    static constexpr int kDefaultColor = 3289855;
    static constexpr double kSuggestDivisorCap = 1000.0;
    static constexpr double kRadiusScaleFactor = 0.3;
    static constexpr double kSmallestScale = 1e-5;

    KAM_SectionAnalysisClassicDefinitionImpl();
    ~KAM_SectionAnalysisClassicDefinitionImpl() override;
    KAM_SectionAnalysisClassicDefinitionImpl(const KAM_SectionAnalysisClassicDefinitionImpl&) = delete;
    KAM_SectionAnalysisClassicDefinitionImpl& operator=(const KAM_SectionAnalysisClassicDefinitionImpl&) = delete;

    // Every input with every plane, an entry per input; then the display. Nothing without inputs or
    // planes.
    void Calculate(const KAM_FeatureList& features);
    // Sections one surface, polysurface or mesh that has no entry yet (never a clipping plane) and
    // shows it.
    void AddObjectSections(const KAM_FeatureObj_ptr& object);
    int FindObjectSections(const KAM_FeatureObj_ptr& object) const;  // -1 when none
    void BuildObjectDisplay(int index);
    // Every entry's display and, for one plane with clipping and caps on, the caps; the redraw request.
    void UpdateDisplay();
    double GetSuggestedScale() const;
    // Nothing below kSmallestScale or for the current scale; else every graph takes it.
    void SetCurvatureScale(double scale);
    // New host curve features of the merged section curves; the caller owns the list.
    KAM_FeatureList* GetSectionCurves() const;

    // Removes an entry and its display (the incremental path).
    void RemoveObjectSections(int index);
    // Empties the container and the entries.
    void ClearAll();
    void SetColor(int color);
    void SetPlanes(const KAM_ObjectArray<KAM_Plane>& planes);

    KAM_DisplayContainer& GetContainer() const { return *m_container; }
    const KAM_AnalysisObj_SectionsArray& GetSectionObjects() const { return *m_sections; }
    const KAM_ObjectArray<KAM_Plane>& GetPlanes() const { return *m_planes; }
    const ON_3dPoint& GetBoxMin() const { return m_boxMin; }
    const ON_3dPoint& GetBoxMax() const { return m_boxMax; }

    int m_color = kDefaultColor;
    bool m_clipping = false;
    bool m_caps = false;
    bool m_curvature = false;
    bool m_radiusMode = false;
    double m_graphScale = 1.0;
    bool m_invert = false;
    double m_largestCurvature = -1.0;
    bool m_planesSet = true;

private:
    void SectionObject(const KAM_Rhino_Object_ptr& object);
    void ResetBox();

    KAM_AnalysisObj_SectionsArray* m_sections;
    ON_3dPoint m_boxMin;
    ON_3dPoint m_boxMax;
    KAM_RhinoDisplayContainer_ptr m_container;
    KAM_DisplayParameterPolyline_ptr m_sectionParameter;
    KAM_DisplayParameterPolyline_ptr m_capParameter;
    KAM_ObjectArray<KAM_Plane>* m_planes;
};
KAM_DECLARE_PTR(KAM_SectionAnalysisClassicDefinitionImpl);
