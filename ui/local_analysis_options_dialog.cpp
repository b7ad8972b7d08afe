// The instant-analysis options dialog and its five option groups.
#include "ui/local_analysis_options_dialog.h"

#include "framework/parameters/activity_flag_keys.h"

namespace {

constexpr int kRadioWidth = 80;         // the curvature mode buttons' layout width
constexpr int kMatchingModeWidth = 90;  // the matching mode buttons' layout size
constexpr int kMatchingModeHeight = 16;
constexpr int kCompactHeight = 16;  // radio box and isoline check boxes of the curvature group
constexpr int kMatchingFieldWidth = 80;
constexpr int kBarWidth = 32;
constexpr int kBarGap = 8;

}  // namespace

KAM_LocalAnalysisOptionsDialog::KAM_LocalAnalysisOptionsDialog(CWnd* parent, const wchar_t* title)
    : KAM_Dialog(parent, title, 0) {}

void KAM_LocalAnalysisOptionsDialog::OnShowCheckChanged(int, int id, NMHDR*) {
    for (KAM_CheckBox* show : {&m_deviation.m_show, &m_curvature.m_show, &m_curveMatching.m_show,
                               &m_surfaceMatching.m_show, &m_distance.m_show}) {
        if (!show->GetSafeHwnd() || show->GetControlId() != id) continue;
        if (show->GetCheck() != BST_CHECKED) ShowOptions(false);
        return;
    }
}

ETSLayoutPane& KAM_LocalAnalysisOptionsDialog::FramedPane(ETSLayoutPane& pane, KAM_GroupBox& box,
                                                          ETSLayoutOrientation orientation) {
    ETSLayoutPane& framed = pane.AddPane(orientation, ETS_GROW_HORZ, kETSDefaultBorder);
    (void)SetGroupFrame(framed, &box);
    return framed;
}

void KAM_LocalAnalysisOptionsDialog::AddFixed(ETSLayoutPane& pane, CWnd& window) {
    (void)AddItem(pane, &window, ETS_NORESIZE);
}

void KAM_LocalAnalysisOptionsDialog::AddStretched(ETSLayoutPane& pane, CWnd& window) {
    (void)AddItem(pane, &window, ETS_GROW_HORZ);
}

void KAM_LocalAnalysisOptionsDialog::AddSized(ETSLayoutPane& pane, CWnd& window, int width, int height) {
    CRect r;
    window.GetWindowRect(&r);
    const CSize size(width, height > 0 ? height : r.Height());
    (void)AddItem(pane, &window, ETS_NORESIZE, size, size);
}

void KAM_LocalAnalysisOptionsDialog::CreateDeviationGroup(ETSLayoutPane& pane, bool curveForm,
                                                          const KAM_String& suffix) {
    KAM_DeviationOptionsGroup& g = m_deviation;
    (void)g.m_box.Create(this, L"Deviation Analysis");
    (void)g.m_show.Create(this, L"Show");
    (void)g.m_scalingLabel.Create(this, L"Scaling Factor:");
    (void)g.m_scaling.Create(this);
    (void)g.m_pointsLabel.Create(this, L"No. of Points:");
    (void)g.m_points.Create(this);
    if (!curveForm) {
        (void)g.m_graphsLabel.Create(this, L"No. of Graphs:");
        (void)g.m_graphs.Create(this);
        (void)g.m_invertUV.Create(this, L"Invert U/V");
    }
    AddComponent(&g.m_show, KAM_DeviationActivityFlagKey(suffix));
    AddComponent(&g.m_scaling, KAM_String("DeviationScalingFactor") + suffix);
    AddComponent(&g.m_points, KAM_String("DeviationNbOfPoints") + suffix);
    if (!curveForm) {
        AddComponent(&g.m_graphs, KAM_String("DeviationNbOfGraphs") + suffix);
        AddComponent(&g.m_invertUV, KAM_String("DeviationInvertUV") + suffix);
    }
    ETSLayoutPane& box = FramedPane(pane, g.m_box, ETSLayoutOrientation::Vertical);
    AddFixed(box, g.m_show);
    ETSLayoutPane& row = box.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& labels = row.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    ETSLayoutPane& fields = row.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    if (!curveForm) {
        AddFixed(labels, g.m_graphsLabel);
        AddStretched(fields, g.m_graphs);
    }
    AddFixed(labels, g.m_pointsLabel);
    AddStretched(fields, g.m_points);
    AddFixed(labels, g.m_scalingLabel);
    AddStretched(fields, g.m_scaling);
    if (!curveForm) AddFixed(labels, g.m_invertUV);
}

void KAM_LocalAnalysisOptionsDialog::CreateCurvatureGroup(ETSLayoutPane& pane, bool curveForm,
                                                          const KAM_String& suffix) {
    KAM_CurvatureOptionsGroup& g = m_curvature;
    (void)g.m_box.Create(this, L"Curvature Analysis");
    (void)g.m_show.Create(this, L"Show");
    (void)g.m_optionsBox.Create(this, L"Options");
    g.m_mode.Place(this);
    (void)g.m_mode.AddButton(L"Curvature", 0);
    (void)g.m_mode.AddButton(L"Radius", 1);
    g.m_mode.SetHeight(kCompactHeight);
    (void)g.m_invertDirection.Create(this, L"Invert Graph Direction");
    (void)g.m_displayBox.Create(this, L"Display Parameters");
    (void)g.m_pointsLabel.Create(this, L"No. of Points");
    (void)g.m_points.Create(this);
    (void)g.m_scalingLabel.Create(this, L"Scaling Factor");
    (void)g.m_scaling.Create(this);
    (void)g.m_adjustScale.Create(this, L"Adjust Scale");
    (void)g.m_showMin.Create(this, L"Show Min.");
    (void)g.m_showMax.Create(this, L"Show Max.");
    if (!curveForm) {
        (void)g.m_graphsLabel.Create(this, L"No. of Graphs");
        (void)g.m_graphs.Create(this);
        (void)g.m_uIsoline.Create(this, L"U Isoline");
        g.m_uIsoline.SetHeight(kCompactHeight);
        (void)g.m_vIsoline.Create(this, L"V Isoline");
        g.m_vIsoline.SetHeight(kCompactHeight);
    }
    AddComponent(&g.m_show, KAM_CurvatureActivityFlagKey(suffix));
    AddComponent(&g.m_mode, KAM_String("CurvatureDisplayMode") + suffix);
    AddComponent(&g.m_invertDirection, KAM_String("CurvatureInvertGraphDirection") + suffix);
    AddComponent(&g.m_points, KAM_String("CurvatureNbOfPoints") + suffix);
    AddComponent(&g.m_scaling, KAM_String("CurvatureScalingFactor") + suffix);
    AddComponent(&g.m_adjustScale, KAM_String("CurvatureAdjustScale") + suffix);
    AddComponent(&g.m_showMin, KAM_String("CurvatureShowMin") + suffix);
    AddComponent(&g.m_showMax, KAM_String("CurvatureShowMax") + suffix);
    if (!curveForm) {
        AddComponent(&g.m_graphs, KAM_String("CurvatureNbOfGraphs") + suffix);
        AddComponent(&g.m_uIsoline, KAM_String("CurvatureUDirection") + suffix);
        AddComponent(&g.m_vIsoline, KAM_String("CurvatureVDirection") + suffix);
    }
    ETSLayoutPane& box = FramedPane(pane, g.m_box, ETSLayoutOrientation::Vertical);
    AddFixed(box, g.m_show);
    ETSLayoutPane& options = FramedPane(box, g.m_optionsBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& modes = curveForm ? options : options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& radios = modes.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    for (int k = 0; k < g.m_mode.GetButtonCount(); ++k) AddSized(radios, g.m_mode.Button(k), kRadioWidth, 0);
    if (!curveForm) {
        ETSLayoutPane& isolines = modes.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
        AddFixed(isolines, g.m_uIsoline);
        AddFixed(isolines, g.m_vIsoline);
    }
    AddFixed(options, g.m_invertDirection);
    ETSLayoutPane& display = FramedPane(box, g.m_displayBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& row = display.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& labels = row.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    ETSLayoutPane& fields = row.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    if (!curveForm) {
        AddFixed(labels, g.m_graphsLabel);
        AddStretched(fields, g.m_graphs);
    }
    AddFixed(labels, g.m_pointsLabel);
    AddStretched(fields, g.m_points);
    AddFixed(labels, g.m_scalingLabel);
    AddStretched(fields, g.m_scaling);
    AddStretched(fields, g.m_adjustScale);
    ETSLayoutPane& extremes = display.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    AddFixed(extremes, g.m_showMin);
    AddFixed(extremes, g.m_showMax);
}

void KAM_LocalAnalysisOptionsDialog::CreateCurveMatchingGroup(ETSLayoutPane& pane, const KAM_String& suffix) {
    KAM_CurveMatchingOptionsGroup& g = m_curveMatching;
    (void)g.m_box.Create(this, L"Matching Analysis");
    (void)g.m_show.Create(this, L"Show");
    (void)g.m_modeBox.Create(this, L"Mode");
    g.m_mode.Place(this);
    (void)g.m_mode.AddButton(L"Position (G\u00B0)", 1);
    (void)g.m_mode.AddButton(L"Tangency (G\u00B9)", 2);
    (void)g.m_mode.AddButton(L"Curvature (G\u00B2)", 4);
    (void)g.m_mode.AddButton(L"Flow (G\u00B3)", 8);
    (void)g.m_displayBox.Create(this, L"Display Parameters");
    (void)g.m_scalingLabel.Create(this, L"Scaling Factor");
    (void)g.m_scaling.Create(this);
    (void)g.m_adjustScale.Create(this, L"Adjust Scale");
    (void)g.m_showLabel.Create(this, L"Show Label");
    AddComponent(&g.m_show, KAM_CurveMatchingActivityFlagKey(suffix));
    AddComponent(&g.m_mode, KAM_String("CMD_DiagMode") + suffix);
    AddComponent(&g.m_scaling, KAM_String("CMD_ScalingFactor") + suffix);
    AddComponent(&g.m_adjustScale, KAM_String("CMD_AdjustScaleButton") + suffix);
    AddComponent(&g.m_showLabel, KAM_String("CMD__ShowLabel") + suffix);
    ETSLayoutPane& box = FramedPane(pane, g.m_box, ETSLayoutOrientation::Vertical);
    AddFixed(box, g.m_show);
    ETSLayoutPane& row = box.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& mode = FramedPane(row, g.m_modeBox, ETSLayoutOrientation::Vertical);
    for (int k = 0; k < g.m_mode.GetButtonCount(); ++k)
        AddSized(mode, g.m_mode.Button(k), kMatchingModeWidth, kMatchingModeHeight);
    ETSLayoutPane& display = FramedPane(row, g.m_displayBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& fieldsRow = display.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& labels = fieldsRow.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    AddFixed(labels, g.m_scalingLabel);
    ETSLayoutPane& fields = fieldsRow.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    AddSized(fields, g.m_scaling, kMatchingFieldWidth, 0);
    AddFixed(fields, g.m_adjustScale);
    AddFixed(display, g.m_showLabel);
}

void KAM_LocalAnalysisOptionsDialog::CreateSurfaceMatchingGroup(ETSLayoutPane& pane, const KAM_String& suffix) {
    KAM_SurfaceMatchingOptionsGroup& g = m_surfaceMatching;
    (void)g.m_box.Create(this, L"Matching Analysis");
    (void)g.m_show.Create(this, L"Show");
    (void)g.m_modeBox.Create(this, L"Mode");
    g.m_mode.Place(this);
    (void)g.m_mode.AddButton(L"Position (G\u00B0)", 1);
    (void)g.m_mode.AddButton(L"Tangency (G\u00B9)", 2);
    (void)g.m_mode.AddButton(L"Curvature (G\u00B2)", 8);
    (void)g.m_mode.AddButton(L"Flow (G\u00B3)", 16);
    (void)g.m_displayBox.Create(this, L"Display Parameters");
    (void)g.m_pointsLabel.Create(this, L"No. of Points");
    (void)g.m_points.Create(this);
    (void)g.m_scalingLabel.Create(this, L"Scaling Factor");
    (void)g.m_scaling.Create(this);
    (void)g.m_adjustScale.Create(this, L"Adjust Scale");
    (void)g.m_invertGraph.Create(this, L"Invert Graph");
    (void)g.m_showMin.Create(this, L"Show Min.");
    (void)g.m_showMax.Create(this, L"Show Max.");
    AddComponent(&g.m_show, KAM_SurfaceMatchingActivityFlagKey(suffix));
    AddComponent(&g.m_mode, KAM_String("SMD_DiagMode") + suffix);
    AddComponent(&g.m_points, KAM_String("SMD_NumberOfPoints") + suffix);
    AddComponent(&g.m_scaling, KAM_String("SMD_ScalingFactor") + suffix);
    AddComponent(&g.m_adjustScale, KAM_String("SMD_AdjustScaleButton") + suffix);
    AddComponent(&g.m_invertGraph, KAM_String("SMD_InvertGraph") + suffix);
    AddComponent(&g.m_showMin, KAM_String("SMD_ShowMinDeviation") + suffix);
    AddComponent(&g.m_showMax, KAM_String("SMD_ShowMaxDeviation") + suffix);
    ETSLayoutPane& box = FramedPane(pane, g.m_box, ETSLayoutOrientation::Vertical);
    AddFixed(box, g.m_show);
    ETSLayoutPane& row = box.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& mode = FramedPane(row, g.m_modeBox, ETSLayoutOrientation::Vertical);
    for (int k = 0; k < g.m_mode.GetButtonCount(); ++k)
        AddSized(mode, g.m_mode.Button(k), kMatchingModeWidth, kMatchingModeHeight);
    mode.AddGrowingGap();
    ETSLayoutPane& display = FramedPane(row, g.m_displayBox, ETSLayoutOrientation::Horizontal);
    ETSLayoutPane& left = display.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    ETSLayoutPane& right = display.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    AddFixed(left, g.m_pointsLabel);
    AddFixed(left, g.m_scalingLabel);
    AddSized(left, g.m_invertGraph, kMatchingFieldWidth, 0);
    AddSized(left, g.m_showMin, kMatchingFieldWidth, 0);
    AddStretched(right, g.m_points);
    AddSized(right, g.m_scaling, kMatchingFieldWidth, 0);
    AddFixed(right, g.m_adjustScale);
    AddSized(right, g.m_showMax, kMatchingFieldWidth, 0);
}

void KAM_LocalAnalysisOptionsDialog::CreateDistanceGroup(ETSLayoutPane& pane) {
    KAM_DistanceOptionsGroup& g = m_distance;
    (void)g.m_box.Create(this, L"Distance Analysis");
    (void)g.m_show.Create(this, L"Show");
    (void)g.m_displayBox.Create(this, L"Display Parameters");
    (void)g.m_showMin.Create(this, L"Show Min.");
    (void)g.m_showMax.Create(this, L"Show Max.");
    (void)g.m_colorBar.Create(this);
    g.m_colorBar.SetWidth(kBarWidth);
    g.m_colorBar.SetLabels(L"", L"");
    (void)g.m_lowerRange.Create(this);
    (void)g.m_upperRange.Create(this);
    for (KAM_SpinEdit* range : {&g.m_lowerRange, &g.m_upperRange}) {
        double lo = -1, hi = 1, step = 0.1;
        range->SetRealRange(lo, hi, step);
        range->SetPrecision(6);
    }
    AddComponent(&g.m_show, MakeShadedDistanceActivityFlagName());
    AddComponent(&g.m_showMin, "SDA_ShowMin");
    AddComponent(&g.m_showMax, "SDA_ShowMax");
    AddComponent(&g.m_colorBar, "SDA_ColorBar");
    AddComponent(&g.m_lowerRange, "SDA_LowerRange");
    AddComponent(&g.m_upperRange, "SDA_UpperRange");
    ETSLayoutPane& column = pane.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW);
    ETSLayoutPane& box = FramedPane(column, g.m_box, ETSLayoutOrientation::Vertical);
    AddFixed(box, g.m_show);
    ETSLayoutPane& display = FramedPane(column, g.m_displayBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& extremes = display.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    AddFixed(extremes, g.m_showMin);
    AddFixed(extremes, g.m_showMax);
    ETSLayoutPane& bar = display.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW);
    (void)AddItem(bar, &g.m_colorBar, ETS_GROW_VERT, CSize(kBarWidth, 0));
    bar.AddGap(kBarGap);
    ETSLayoutPane& values = bar.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW);
    AddStretched(values, g.m_upperRange);
    values.AddGrowingGap();
    AddStretched(values, g.m_lowerRange);
}
