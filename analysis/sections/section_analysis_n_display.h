// KAM_SectionAnalysisNDisplay: the display builder of the multi-plane sections: one composite per
// record without a display, of its section polylines and, when asked, its curvature graphs.
#pragma once

#include <vector>

#include "analysis/sections/section_analysis_n_definition_impl.h"
#include "display/displayables/displayable_composite.h"
#include "display/host/rhino_display_container.h"

struct KAM_SectionAnalysisNDisplay {
    static constexpr int kSectionWidth = 2;
    static constexpr int kCombColor = 0xFF0000;  // blue
    static constexpr int kHullColor = 255;       // red
    static constexpr double kHullClean = 1e-6;

    KAM_SectionAnalysisNDisplay();

    // Adds the displays of the records that have none and requests a redraw.
    void Build();
    void AddPolylines(KAM_DisplayableComposite& composite, const KAM_ObjectArray<KAM_Polyline3d_ptr>& polylines) const;
    void AddCurvatureGraph(KAM_DisplayableComposite& composite,
                           const KAM_SectionAnalysisNDefinitionImpl::SampleList& samples) const;

    bool showCurvatureGraphs = false;
    bool invertGraphDirection = false;
    bool radiusMode = false;
    double graphScale = 1.0;
    std::vector<KAM_SectionAnalysisNDefinitionImpl::ObjectRecord*>* records = nullptr;
    int sectionColor = 255;
    KAM_RhinoDisplayContainer_ptr container;
};
