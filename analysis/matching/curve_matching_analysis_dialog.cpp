// The curve matching analysis dialog: its widgets bound by key and their layout.
#include "analysis/matching/curve_matching_analysis_dialog.h"

#include <memory>

#include "framework/analysis/analysis_definition.h"
#include "platform/mfc/afx_win_app.h"

namespace {

constexpr int kRadioHeight = 16;

}  // namespace

KAM_CurveMatchingAnalysisDialogWnd::KAM_CurveMatchingAnalysisDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Curve Matching Analysis", kOk | kCancel) {}

void KAM_CurveMatchingAnalysisDialogWnd::CreateControls(ETSLayoutPane& pane) {
    (void)m_selectionBox.Create(this, L"Selection");
    m_object.SetMode(KAM_Button::kCheck);
    (void)m_object.Create(this, L"Object");
    m_references.SetMode(KAM_Button::kCheck);
    (void)m_references.Create(this, L"References");
    (void)m_modeBox.Create(this, L"Mode");
    m_mode.Place(this);
    (void)m_mode.AddButton(L"Position (G\u00b0)", 1);
    (void)m_mode.AddButton(L"Tangency (G\u00b9)", 2);
    (void)m_mode.AddButton(L"Curvature (G\u00b2)", 4);
    (void)m_mode.AddButton(L"Flow (G\u00b3)", 8);
    m_mode.SetHeight(kRadioHeight);
    (void)m_displayBox.Create(this, L"Display Parameters");
    (void)m_scalingLabel.Create(this, L"Scaling Factor");
    (void)m_scaling.Create(this);
    (void)m_adjustScale.Create(this, L"Adjust Scale");
    (void)m_showLabel.Create(this, L"Show Label");
    (void)m_resultsBox.Create(this, L"Results");
    const wchar_t* captions[4] = {L"Position (G\u00b0)", L"Tangency (G\u00b9)", L"Curvature (G\u00b2)",
                                  L"Flow (G\u00b3)"};
    const char* keys[4] = {"CMD_DevPosition", "CMD_DevTangential", "CMD_DevCurvature", "CMD_DevFlow"};
    for (int k = 0; k < 4; ++k) {
        (void)m_captions[k].Create(this, captions[k]);
        (void)m_values[k].Create(this, L"");
        m_values[k].SetPrecision(8);
        (void)m_values[k].ModifyStyle(0, SS_RIGHT);
        (void)m_values[k].ModifyStyleEx(0, WS_EX_STATICEDGE);
    }
    (void)m_nameBox.Create(this, L"Analysis Name");
    (void)m_name.Create(this);

    AddComponent(&m_object, "CMD_SelectObjectButton");
    AddComponent(&m_references, "CMD_SelectRefObjButton");
    AddComponent(&m_mode, "CMD_DiagMode");
    AddComponent(&m_scaling, "CMD_ScalingFactor");
    AddComponent(&m_adjustScale, "CMD_AdjustScaleButton");
    AddComponent(&m_showLabel, "CMD__ShowLabel");
    for (int k = 0; k < 4; ++k) AddComponent(&m_values[k], keys[k]);
    AddComponent(&m_name, kAnalysisExternalName);

    ETSLayoutPane& selection = Framed(*this, pane, m_selectionBox, ETSLayoutOrientation::Horizontal);
    (void)AddItem(selection, &m_object, ETS_GROW_HORZ);
    (void)AddItem(selection, &m_references, ETS_GROW_HORZ);
    ETSLayoutPane& mode = Framed(*this, pane, m_modeBox, ETSLayoutOrientation::Vertical);
    for (int k = 0; k < m_mode.GetButtonCount(); ++k) (void)AddItem(mode, &m_mode.Button(k), ETS_NORESIZE);
    ETSLayoutPane& display = Framed(*this, pane, m_displayBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& row = display.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& left = row.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    (void)AddItem(left, &m_scalingLabel, ETS_NORESIZE);
    (void)left.AddGrowingGap();
    ETSLayoutPane& right = row.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)AddItem(right, &m_scaling, ETS_GROW_HORZ);
    (void)AddItem(right, &m_adjustScale, ETS_GROW_HORZ);
    (void)AddItem(display, &m_showLabel, ETS_NORESIZE);
    ETSLayoutPane& results = Framed(*this, pane, m_resultsBox, ETSLayoutOrientation::Horizontal);
    ETSLayoutPane& names = results.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    ETSLayoutPane& values = results.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    for (int k = 0; k < 4; ++k) {
        (void)AddItem(names, &m_captions[k], ETS_NORESIZE);
        (void)AddItem(values, &m_values[k], ETS_GROW_HORZ);
    }
    ETSLayoutPane& name = Framed(*this, pane, m_nameBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(name, &m_name, ETS_GROW_HORZ);
}
