// KAM_SurfaceMatchingAnalysisDisplay: the graphs, extreme labels, current-point marker and curvature
// combs of one surface-edge matching diagnosis, drawn into a host display container of its own.
#pragma once

#include "analysis/geometry/surface_matching_diag_base.h"
#include "core/base_unknown.h"
#include "display/displayables/container_displayable_id.h"
#include "display/host/display_container.h"

class KAM_SurfaceMatchingAnalysisDisplay : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SurfaceMatchingAnalysisDisplay)

public:
    // Colours in the host layout 0x00BBGGRR.
    static constexpr int kEdgeColor = 0xFF64C8;
    static constexpr int kReferenceColor = 0x0064C8;
    static constexpr int kGraphColor = 0xFF0000;
    static constexpr int kHairColor = 0x0000FF;
    static constexpr int kMarkerColor = 0xFF0000;
    static constexpr int kCombHairColor = 0x0000FF;
    static constexpr int kCombEdgeColor = 0xFF0080;
    static constexpr int kCombReferenceColor = 0xFF0000;

    explicit KAM_SurfaceMatchingAnalysisDisplay(const KAM_ON_SurfaceMatchingDiagBase_ptr& diagnosis);
    ~KAM_SurfaceMatchingAnalysisDisplay() override;
    KAM_SurfaceMatchingAnalysisDisplay(const KAM_SurfaceMatchingAnalysisDisplay&) = delete;
    KAM_SurfaceMatchingAnalysisDisplay& operator=(const KAM_SurfaceMatchingAnalysisDisplay&) = delete;

    void Clear(bool redraw);

    bool ShowPositionGraph(double scale, double nominal, bool showMin, bool showMax);
    bool ShowTangentGraph(double scale, bool showMin, bool showMax);
    bool ShowRelativeCurvatureGraph(double scale, bool showMin, bool showMax);
    bool ShowCurvatureDeviationGraph(double scale, bool showMin, bool showMax);
    bool ShowFlowGraph(double scale, bool showMin, bool showMax);
    bool ShowG4Graph(double scale, bool showMin, bool showMax);

    bool ShowPositionAtPoint(bool show, int index, double scale, double nominal);
    bool ShowTangentAtPoint(bool show, int index, double scale);
    bool ShowRelativeCurvatureAtPoint(bool show, int index, double scale);
    bool ShowCurvatureAtPoint(bool show, int index, double scale);
    bool ShowFlowAtPoint(bool show, int index, double scale);
    bool ShowG4AtPoint(bool show, int index, double scale);

    // Kind 1 normal curvature across the edge, 2 Gaussian curvature.
    bool ShowCurvatureCombAtPoint(bool show, int index, int kind, bool invert);

    // The label text of the matching display: prefix and value with 4 to 6 decimals.
    static KAM_WString LabelText(const wchar_t* prefix, double value);

    const KAM_ON_SurfaceMatchingDiagBase_ptr& GetDiagnosis() const { return m_diagnosis; }
    KAM_DisplayContainer* GetContainer() const { return m_container.Get(); }
    double GetCombScale() const { return m_combScale; }
    const KAM_ContainerDisplayableID& GetMarkerId() const { return m_markerId; }

private:
    bool ShowOrderGraph(int order, double scale, bool showMin, bool showMax);
    bool ShowOrderAtPoint(int order, bool show, int index, double scale);
    bool AddSideCombs(const ON_Surface* surface, const ON_2dPoint& uv, ON_2dVector direction, int kind, double scale,
                      int polylineColor, class KAM_DisplayableComposite& composite) const;

    KAM_ON_SurfaceMatchingDiagBase_ptr m_diagnosis;
    KAM_ContainerDisplayableID m_markerId;
    KAM_ContainerDisplayableID m_edgeCombsId;
    KAM_ContainerDisplayableID m_referenceCombsId;
    double m_combScale = 0.0;
    KAM_DisplayContainer_ptr m_container;
};
KAM_DECLARE_PTR(KAM_SurfaceMatchingAnalysisDisplay);
