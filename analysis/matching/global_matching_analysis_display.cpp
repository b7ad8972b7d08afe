// KAM_GlobalMatchingAnalysisDisplay: the pair composites and the highlight of the selected pairs.
#include "analysis/matching/global_matching_analysis_display.h"

#include "analysis/matching/global_matching_analysis_definition_impl.h"
#include "display/displayables/display_label.h"
#include "display/displayables/displayable_composite.h"
#include "display/displayables/displayable_primitives.h"
#include "display/host/rhino_display_container.h"
#include "platform/opennurbs/on_polyline.h"

namespace {

using Composite_ptr = KAM_Ptr<KAM_DisplayableComposite>;

KAM_DisplayParameterPoint_ptr AnchorParameter(int labelChannel) {
    auto p = KAM_DisplayParameterPoint_ptr::Adopt(new KAM_DisplayParameterPoint);
    p->m_color = KAM_GlobalMatchingAnalysisDisplay::kAnchorColor;
    p->m_size = 10;
    p->m_style = 3;
    p->m_flags = KAM_DisplayParameter::kLabelFlag;  // the anchor point itself is not drawn
    if (labelChannel) p->m_labelMask = labelChannel;
    return p;
}

KAM_DisplayParameterPolyline_ptr PolylineParameter(int color, int geometryChannel) {
    auto p = KAM_DisplayParameterPolyline_ptr::Adopt(new KAM_DisplayParameterPolyline);
    p->m_color = color;
    p->m_width = KAM_GlobalMatchingAnalysisDisplay::kPolylineWidth;
    if (geometryChannel) p->m_geometryMask = geometryChannel;
    return p;
}

KAM_DisplayablePoint_ptr NewAnchor(const ON_3dPoint& at, const KAM_DisplayParameterPoint_ptr& parameter,
                                   const KAM_WString* text, int dotColor, int textColor) {
    auto anchor = KAM_DisplayablePoint_ptr::Adopt(new KAM_DisplayablePoint(at, parameter));
    if (text) {
        auto label = KAM_DisplayLabelPoint_ptr::Adopt(new KAM_DisplayLabelPoint(text->c_str()));
        label->m_fontFace = KAM_WString(L"Arial");
        label->m_height = 16;
        label->m_dotColor = dotColor;
        label->m_textColor = textColor;
        (void)anchor->AddLabel(label);
    }
    return anchor;
}

// White text on dark dots, black on light ones.
int TextColorOn(int color) {
    const double mean = ((color & 0xFF) + ((color >> 8) & 0xFF) + ((color >> 16) & 0xFF)) / 3.0;
    return mean < 128.0 ? kColorWhite : kColorBlack;
}

void Drop(KAM_DisplayContainer& container, KAM_ContainerDisplayableID& id, bool& removed) {
    if (!id.IsInContainer()) return;
    (void)container.Remove(id);
    id.SetId(KAM_ContainerDisplayableID::kNone);
    removed = true;
}

}  // namespace

KAM_GlobalMatchingAnalysisDisplay::KAM_GlobalMatchingAnalysisDisplay(KAM_GlobalMatchingAnalysisDefinitionImpl* owner)
    : m_owner(owner), m_container(KAM_DisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer)) {}

KAM_GlobalMatchingAnalysisDisplay::~KAM_GlobalMatchingAnalysisDisplay() { Clear(true); }

void KAM_GlobalMatchingAnalysisDisplay::Clear(bool redraw) {
    if (!m_container) return;
    (void)m_container->RemoveByKind(nullptr, false);
    for (KAM_ContainerDisplayableID* id :
         {&m_defectiveId, &m_highlightedDefectiveId, &m_nonDefectiveId, &m_highlightedNonDefectiveId})
        id->SetId(KAM_ContainerDisplayableID::kNone);
    if (redraw) m_container->Redraw();
}

void KAM_GlobalMatchingAnalysisDisplay::HideNonDefective(bool hide) {
    bool present = false;
    for (KAM_ContainerDisplayableID* id : {&m_nonDefectiveId, &m_highlightedNonDefectiveId}) {
        if (!id->IsInContainer()) continue;
        present = true;
        (void)m_container->SetVisible(*id, !hide);
    }
    if (present) m_container->Redraw();
}

void KAM_GlobalMatchingAnalysisDisplay::GetPairLabel(int i, int& pairClass, KAM_WString& text) const {
    pairClass = m_owner->GetPairClass(i);
    text = KAM_WString(i);
    switch (pairClass) {
        case 0: break;
        case kMatchingPosition: text += L" (G0)"; break;
        case kMatchingTangency: text += L" (G1)"; break;
        case kMatchingCurvature: text += L" (G2)"; break;
        case kMatchingFlow: text += L" (G3)"; break;
        default: text += L" (Invalid)"; break;
    }
}

void KAM_GlobalMatchingAnalysisDisplay::Build() {
    Clear(false);
    const int c = m_owner->Pairs().GetCount();
    if (c > 0) {
        const bool pairs = m_owner->m_showMatchedEdgePairs, labels = m_owner->m_showLabels;
        auto defective = Composite_ptr::Adopt(new KAM_DisplayableComposite);
        auto clean = Composite_ptr::Adopt(new KAM_DisplayableComposite);
        const KAM_DisplayParameterPoint_ptr anchorParameter = AnchorParameter(0);
        for (int i = 0; i < c; ++i) {
            int cls = 0;
            KAM_WString text;
            GetPairLabel(i, cls, text);
            const int color = m_owner->GetClassColor(cls);
            KAM_DisplayableComposite& target = cls != 0 ? *defective : *clean;
            (void)target.AddChild(NewAnchor(m_owner->GetEdgePairMidPoint(i), anchorParameter, labels ? &text : nullptr,
                                            color, TextColorOn(color)));
            ON_Polyline p1, p2;
            if (pairs && m_owner->GetEdgePairPolylines(i, p1, p2)) {
                const KAM_DisplayParameterPolyline_ptr parameter = PolylineParameter(color, 0);
                (void)target.AddChild(KAM_DisplayablePolyline_ptr::Adopt(new KAM_DisplayablePolyline(p1, parameter)));
                (void)target.AddChild(KAM_DisplayablePolyline_ptr::Adopt(new KAM_DisplayablePolyline(p2, parameter)));
            }
        }
        if (m_owner->m_showDefectivesOnly) clean->SetVisible(false);
        m_defectiveId = m_container->Add(defective);
        m_nonDefectiveId = m_container->Add(clean);
        ShowSelectedPairs();
    }
    m_container->Redraw();
}

void KAM_GlobalMatchingAnalysisDisplay::ShowSelectedPairs() {
    if (!m_container) return;
    bool removed = false;
    Drop(*m_container, m_highlightedDefectiveId, removed);
    Drop(*m_container, m_highlightedNonDefectiveId, removed);
    const KAM_Array<int>& selected = m_owner->m_selectedPairs;
    if (!selected.IsEmpty()) {
        auto defective = Composite_ptr::Adopt(new KAM_DisplayableComposite);
        auto clean = Composite_ptr::Adopt(new KAM_DisplayableComposite);
        const KAM_DisplayParameterPolyline_ptr yellow = PolylineParameter(kHighlightColor, kHighlightChannel);
        const KAM_DisplayParameterPoint_ptr anchorParameter = AnchorParameter(kHighlightChannel);
        int defectiveCount = 0, cleanCount = 0;
        for (int s : selected) {
            int cls = 0;
            KAM_WString text;
            GetPairLabel(s, cls, text);
            KAM_DisplayableComposite& target = cls != 0 ? *defective : *clean;
            int& count = cls != 0 ? defectiveCount : cleanCount;
            if (m_owner->m_showLabels) {
                (void)target.AddChild(
                    NewAnchor(m_owner->GetEdgePairMidPoint(s), anchorParameter, &text, kHighlightColor, kColorBlack));
                ++count;
            }
            ON_Polyline p1, p2;
            if (m_owner->m_showMatchedEdgePairs && m_owner->GetEdgePairPolylines(s, p1, p2)) {
                (void)target.AddChild(KAM_DisplayablePolyline_ptr::Adopt(new KAM_DisplayablePolyline(p1, yellow)));
                (void)target.AddChild(KAM_DisplayablePolyline_ptr::Adopt(new KAM_DisplayablePolyline(p2, yellow)));
                count += 2;
            }
        }
        if (defectiveCount > 0) m_highlightedDefectiveId = m_container->Add(defective);
        if (cleanCount > 0) m_highlightedNonDefectiveId = m_container->Add(clean);
    }
    if (removed || !selected.IsEmpty()) m_container->Redraw();
}
