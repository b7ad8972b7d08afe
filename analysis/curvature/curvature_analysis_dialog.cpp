// The curvature analysis dialog: its widgets bound by key and their layout.
#include "analysis/curvature/curvature_analysis_dialog.h"

#include <memory>

#include "analysis/curvature/curvature_analysis_control.h"
#include "analysis/curvature/curvature_analysis_definition.h"
#include "framework/analysis/analysis_definition.h"
#include "platform/mfc/afx_win_app.h"
#include "ui/dialog_layout.h"

namespace {

constexpr int kRadioWidth = 80;
constexpr int kCompactHeight = 16;

}  // namespace

KAM_CurvatureAnalysisDialogWnd::KAM_CurvatureAnalysisDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Curvature Analysis", kOk | kCancel) {}

void KAM_CurvatureAnalysisDialogWnd::CreateControls(ETSLayoutPane& pane) {
    (void)m_selectionBox.Create(this, L"Selection");
    m_objects.SetMode(KAM_Button::kCheck);
    (void)m_objects.Create(this, L"Objects");
    (void)m_optionsBox.Create(this, L"Options");
    m_mode.Place(this);
    (void)m_mode.AddButton(L"Curvature", 0);
    (void)m_mode.AddButton(L"Radius", 1);
    m_mode.SetHeight(kCompactHeight);
    (void)m_uIsoline.Create(this, L"U Isoline");
    m_uIsoline.SetHeight(kCompactHeight);
    (void)m_vIsoline.Create(this, L"V Isoline");
    m_vIsoline.SetHeight(kCompactHeight);
    (void)m_invert.Create(this, L"Invert Graph Direction");
    (void)m_displayBox.Create(this, L"Display Parameters");
    (void)m_graphsLabel.Create(this, L"No. of Graphs");
    (void)m_graphs.Create(this);
    (void)m_pointsLabel.Create(this, L"No. of Points");
    (void)m_points.Create(this);
    (void)m_scalingLabel.Create(this, L"Scaling Factor");
    (void)m_scaling.Create(this);
    (void)m_adjustScale.Create(this, L"Adjust Scale");
    (void)m_showMin.Create(this, L"Show Min.");
    (void)m_showMax.Create(this, L"Show Max.");
    (void)m_nameBox.Create(this, L"Analysis Name");
    (void)m_name.Create(this);

    AddComponent(&m_objects, kCurvatureSelectButton);
    AddComponent(&m_mode, kCurvatureDisplayMode);
    AddComponent(&m_uIsoline, kCurvatureUDirection);
    AddComponent(&m_vIsoline, kCurvatureVDirection);
    AddComponent(&m_invert, kCurvatureInvertGraphDirection);
    AddComponent(&m_graphs, kCurvatureNbOfGraphs);
    AddComponent(&m_points, kCurvatureNbOfPoints);
    AddComponent(&m_scaling, kCurvatureScalingFactor);
    AddComponent(&m_adjustScale, kCurvatureAdjustScale);
    AddComponent(&m_showMin, kCurvatureShowMin);
    AddComponent(&m_showMax, kCurvatureShowMax);
    AddComponent(&m_name, kAnalysisExternalName);

    ETSLayoutPane& selection = Framed(*this, pane, m_selectionBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(selection, &m_objects, ETS_GROW_HORZ);
    ETSLayoutPane& options = Framed(*this, pane, m_optionsBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& modes = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& radios = modes.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    for (int k = 0; k < m_mode.GetButtonCount(); ++k) Sized(*this, radios, m_mode.Button(k), kRadioWidth);
    ETSLayoutPane& isolines = modes.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    (void)AddItem(isolines, &m_uIsoline, ETS_NORESIZE);
    (void)AddItem(isolines, &m_vIsoline, ETS_NORESIZE);
    (void)AddItem(options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ), &m_invert, ETS_NORESIZE);
    ETSLayoutPane& display = Framed(*this, pane, m_displayBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& row = display.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& labels = row.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    ETSLayoutPane& fields = row.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    for (KAM_Static* label : {&m_graphsLabel, &m_pointsLabel, &m_scalingLabel})
        (void)AddItem(labels, label, ETS_NORESIZE);
    (void)labels.AddGrowingGap();
    for (KAM_SpinEdit* field : {&m_graphs, &m_points, &m_scaling}) (void)AddItem(fields, field, ETS_GROW_HORZ);
    (void)AddItem(fields, &m_adjustScale, ETS_GROW_HORZ);
    ETSLayoutPane& extremes = display.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(extremes, &m_showMin, ETS_NORESIZE);
    (void)AddItem(extremes, &m_showMax, ETS_NORESIZE);
    ETSLayoutPane& name = Framed(*this, pane, m_nameBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(name, &m_name, ETS_GROW_HORZ);
}
