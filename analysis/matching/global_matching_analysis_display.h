// KAM_GlobalMatchingAnalysisDisplay: the checked edge pairs of a global matching analysis as coloured
// polylines with labels, and the pairs selected in the result list highlighted in yellow.
#pragma once

#include "core/base_unknown.h"
#include "core/wstring.h"
#include "display/displayables/container_displayable_id.h"
#include "display/host/display_container.h"

class KAM_GlobalMatchingAnalysisDefinitionImpl;

class KAM_GlobalMatchingAnalysisDisplay : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_GlobalMatchingAnalysisDisplay)

public:
    static constexpr int kAnchorColor = 0xFF0000;
    static constexpr int kHighlightColor = 0x00FFFF;  // yellow, 0x00BBGGRR
    static constexpr int kHighlightChannel = 2048;
    static constexpr int kPolylineWidth = 6;

    explicit KAM_GlobalMatchingAnalysisDisplay(KAM_GlobalMatchingAnalysisDefinitionImpl* owner);
    ~KAM_GlobalMatchingAnalysisDisplay() override;
    KAM_GlobalMatchingAnalysisDisplay(const KAM_GlobalMatchingAnalysisDisplay&) = delete;
    KAM_GlobalMatchingAnalysisDisplay& operator=(const KAM_GlobalMatchingAnalysisDisplay&) = delete;

    // Rebuilds everything from the owner's pairs and classes.
    void Build();
    // Replaces only the two highlight composites.
    void ShowSelectedPairs();
    // The class of pair i and its label: the index, then the class's suffix.
    void GetPairLabel(int i, int& pairClass, KAM_WString& text) const;
    // Removes everything and clears the four ids.
    void Clear(bool redraw);
    // The non-defective and highlighted non-defective composites shown or hidden; redraws when any exists.
    void HideNonDefective(bool hide);

    KAM_DisplayContainer* GetContainer() const { return m_container.Get(); }
    const KAM_ContainerDisplayableID& GetDefectiveId() const { return m_defectiveId; }
    const KAM_ContainerDisplayableID& GetHighlightedDefectiveId() const { return m_highlightedDefectiveId; }
    const KAM_ContainerDisplayableID& GetNonDefectiveId() const { return m_nonDefectiveId; }
    const KAM_ContainerDisplayableID& GetHighlightedNonDefectiveId() const { return m_highlightedNonDefectiveId; }

private:
    KAM_GlobalMatchingAnalysisDefinitionImpl* m_owner = nullptr;
    KAM_DisplayContainer_ptr m_container;
    KAM_ContainerDisplayableID m_defectiveId;
    KAM_ContainerDisplayableID m_highlightedDefectiveId;
    KAM_ContainerDisplayableID m_nonDefectiveId;
    KAM_ContainerDisplayableID m_highlightedNonDefectiveId;
};
KAM_DECLARE_PTR(KAM_GlobalMatchingAnalysisDisplay);
