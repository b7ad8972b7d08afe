// The surface matching analysis panels: widgets bound by key, their layout, the evaluation point tool
// and the details panel.
#include "analysis/matching/surface_matching_analysis_dialog.h"

#include <memory>

#include "analysis/matching/surface_matching_analysis_control.h"
#include "framework/analysis/analysis_definition.h"
#include "platform/mfc/afx_win_app.h"
#include "ui/dialog_layout.h"

namespace {

constexpr int kRadioWidth = 90;
constexpr int kRadioHeight = 16;
constexpr int kValueWidth = 80;
constexpr int kSliderWidth = 200;

std::unique_ptr<KAM_SurfaceMatchingAnalysisLocalDetailsDialog> g_details;
bool g_detailsCreated = false;

CWnd* MainWindow() { return CWnd::FromHandle(AfxGetHostMainWindow()); }

void Toggle(KAM_Button& button, KAM_Dialog& dialog, const wchar_t* caption) {
    button.SetMode(KAM_Button::kCheck);
    (void)button.Create(&dialog, caption);
}

}  // namespace

KAM_SurfaceMatchingAnalysisDetailsDialog::KAM_SurfaceMatchingAnalysisDetailsDialog(CWnd* parent)
    : KAM_Dialog(parent, L"Details of Surface Matching Analysis", 0) {}

void KAM_SurfaceMatchingAnalysisDetailsDialog::BuildControls(ETSLayoutPane& pane) {
    (void)m_optionsBox.Create(this, L"Options");
    (void)m_nominalLabel.Create(this, L"Nominal Value Position");
    (void)m_nominal.Create(this);
    (void)m_curvatureGraph.Create(this, L"Show Perpendicular Curvature Graph");
    (void)m_resultsBox.Create(this, L"Results");
    (void)m_evaluateLabel.Create(this, L"Evaluate At");
    (void)m_evaluateAt.Create(this);
    const wchar_t* captions[7] = {
        L"At Point",      L"Minimum", L"Maximum", L"Position (G\u00b0)", L"Tangency (G\u00b9)", L"Curvature (G\u00b2)",
        L"Flow (G\u00b3)"};
    for (int k = 0; k < 7; ++k) (void)m_captions[k].Create(this, captions[k]);
    // Column by column: at point, minimum, maximum; rows position, tangency, curvature, flow.
    const char* keys[12] = {"SMD_DevPosAtPoint", "SMD_DevTangAtPoint", "SMD_DevCurvAtPoint", "SMD_DevG3AtPoint",
                            "SMD_MinDevPos",     "SMD_MinDevTang",     "SMD_MinDevCurv",     "SMD_MinDevG3",
                            "SMD_MaxDevPos",     "SMD_MaxDevTang",     "SMD_MaxDevCurv",     "SMD_MaxDevG3"};
    for (KAM_Static& value : m_values) {
        (void)value.Create(this, L"");
        value.SetPrecision(8);
        (void)value.ModifyStyle(0, SS_RIGHT);
        (void)value.ModifyStyleEx(0, WS_EX_STATICEDGE);
    }
    AddComponent(&m_nominal, "SMD_NominalValuePosition");
    AddComponent(&m_curvatureGraph, "SMD_ShowCurvatureGraph");
    AddComponent(&m_evaluateAt, "SMD_EvaluateAtPointPerc");
    for (int k = 0; k < 12; ++k) AddComponent(&m_values[k], keys[k]);

    ETSLayoutPane& options = Framed(*this, pane, m_optionsBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& nominal = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(nominal, &m_nominalLabel, ETS_NORESIZE);
    (void)AddItem(nominal, &m_nominal, ETS_GROW_HORZ);
    (void)AddItem(options, &m_curvatureGraph, ETS_NORESIZE);
    ETSLayoutPane& results = Framed(*this, pane, m_resultsBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& evaluate = results.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(evaluate, &m_evaluateLabel, ETS_NORESIZE);
    CRect r;
    m_evaluateAt.GetWindowRect(&r);
    (void)AddItem(evaluate, &m_evaluateAt, ETS_GROW_HORZ, CSize(kSliderWidth, r.Height()),
                  CSize(kSliderWidth, r.Height()));
    ETSLayoutPane& table = results.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& rows = table.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    (void)rows.AddGrowingGap();
    for (int k = 3; k < 7; ++k) (void)AddItem(rows, &m_captions[k], ETS_NORESIZE);
    for (int c = 0; c < 3; ++c) {
        ETSLayoutPane& column = table.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
        (void)AddItem(column, &m_captions[c], ETS_NORESIZE);
        for (int k = 0; k < 4; ++k) Sized(*this, column, m_values[4 * c + k], kValueWidth);
    }
}

void KAM_SurfaceMatchingAnalysisLocalDetailsDialog::CreateControls(ETSLayoutPane& pane) {
    BuildControls(pane.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ));
}

KAM_SurfaceMatchingAnalysisDialogWnd::KAM_SurfaceMatchingAnalysisDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Surface Matching Analysis", kOk | kCancel) {}

void KAM_SurfaceMatchingAnalysisDialogWnd::CreateControls(ETSLayoutPane& pane) {
    (void)m_selectionBox.Create(this, L"Selection");
    Toggle(m_object, *this, L"Object");
    Toggle(m_referenceEdges, *this, L"Reference Edge(s)");
    Toggle(m_referenceSurfaces, *this, L"Reference Surface(s)");
    (void)m_modeBox.Create(this, L"Mode");
    m_mode.Place(this);
    (void)m_mode.AddButton(L"Position (G\u00b0)", 1);
    (void)m_mode.AddButton(L"Tangency (G\u00b9)", 2);
    (void)m_mode.AddButton(L"Curvature (G\u00b2)", 8);
    (void)m_mode.AddButton(L"Flow (G\u00b3)", 16);
    m_mode.SetHeight(kRadioHeight);
    (void)m_displayBox.Create(this, L"Display Parameters");
    (void)m_pointsLabel.Create(this, L"No. of Points");
    (void)m_points.Create(this);
    (void)m_scalingLabel.Create(this, L"Scaling Factor");
    (void)m_scaling.Create(this);
    (void)m_adjustScale.Create(this, L"Adjust Scale");
    (void)m_invert.Create(this, L"Invert Graph");
    (void)m_showMin.Create(this, L"Show Min.");
    (void)m_showMax.Create(this, L"Show Max.");
    (void)m_showAtPoint.Create(this, L"Show Deviation At Point");
    (void)m_details.Create(this, L"Details", kDetailsButtonId);
    (void)m_nameBox.Create(this, L"Analysis Name");
    (void)m_name.Create(this);

    AddComponent(&m_object, "SMD_SelectSurfEdgeButton");
    AddComponent(&m_referenceEdges, "SMD_SelectRefObjButton");
    AddComponent(&m_referenceSurfaces, "SMD_SelectRefSurfObjButton");
    AddComponent(&m_mode, "SMD_DiagMode");
    AddComponent(&m_points, "SMD_NumberOfPoints");
    AddComponent(&m_scaling, "SMD_ScalingFactor");
    AddComponent(&m_adjustScale, "SMD_AdjustScaleButton");
    AddComponent(&m_invert, "SMD_InvertGraph");
    AddComponent(&m_showMin, "SMD_ShowMinDeviation");
    AddComponent(&m_showMax, "SMD_ShowMaxDeviation");
    AddComponent(&m_showAtPoint, "SMD_ShowCurrPoint");
    AddComponent(&m_details, "SMD_DetailsButton");
    AddComponent(&m_name, kAnalysisExternalName);
    CreateDetailsPanel();

    ETSLayoutPane& selection = Framed(*this, pane, m_selectionBox, ETSLayoutOrientation::Horizontal);
    ETSLayoutPane& left = selection.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)AddItem(left, &m_object, ETS_GROW_HORZ);
    (void)left.AddGrowingGap();
    ETSLayoutPane& right = selection.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)AddItem(right, &m_referenceEdges, ETS_GROW_HORZ);
    (void)AddItem(right, &m_referenceSurfaces, ETS_GROW_HORZ);

    ETSLayoutPane& row = pane.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& mode = Framed(*this, row, m_modeBox, ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    for (int k = 0; k < m_mode.GetButtonCount(); ++k) Sized(*this, mode, m_mode.Button(k), kRadioWidth, kRadioHeight);
    (void)mode.AddGrowingGap();
    (void)AddItem(mode, &m_details, ETS_NORESIZE);
    ETSLayoutPane& display = Framed(*this, row, m_displayBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& grid = display.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& labels = grid.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    ETSLayoutPane& fields = grid.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)AddItem(labels, &m_pointsLabel, ETS_NORESIZE);
    (void)AddItem(labels, &m_scalingLabel, ETS_NORESIZE);
    (void)AddItem(labels, &m_invert, ETS_NORESIZE);
    (void)AddItem(labels, &m_showMin, ETS_NORESIZE);
    (void)AddItem(fields, &m_points, ETS_GROW_HORZ);
    (void)AddItem(fields, &m_scaling, ETS_GROW_HORZ);
    (void)AddItem(fields, &m_adjustScale, ETS_GROW_HORZ);
    (void)AddItem(fields, &m_showMax, ETS_NORESIZE);
    (void)AddItem(display, &m_showAtPoint, ETS_NORESIZE);

    ETSLayoutPane& name = Framed(*this, pane, m_nameBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(name, &m_name, ETS_GROW_HORZ);
}

void KAM_SurfaceMatchingAnalysisDialogWnd::CreateDetailsPanel() {
    if (!g_detailsCreated) {
        if (!g_details) g_details = std::make_unique<KAM_SurfaceMatchingAnalysisLocalDetailsDialog>(MainWindow());
        g_details->SetOwnerPanel(this);
        // A child leaves the run to its parent: its OK or Cancel never ends the run.
        g_details->SetParentDialog(this);
        AddChildDialog(g_details.get());
        if (!g_details->Create(false)) {
            g_details.reset();
            return;
        }
        g_detailsCreated = true;
    }
    (void)g_details->ShowWindow(SW_HIDE);
    g_details->SetClosed(true);
    if (GetAttachedControl()) g_details->AttachControl(GetAttachedControl());
}

void KAM_SurfaceMatchingAnalysisDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    if (code != BN_CLICKED || id != kDetailsButtonId || !g_details) return;
    g_details->UpdateWindow();
    (void)g_details->SetFocus();
    (void)g_details->ShowWindow(SW_SHOW);
    g_details->SetClosed(false);
}

void KAM_SurfaceMatchingAnalysisDialogWnd::Create3DTools() {
    m_menu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    m_menu->SetOwner(this);
    KAM_ContextMenuItem title(KAM_ContextMenuItem::kTitle, L"Evaluation Point");
    title.Set(nullptr, KAM_ContextMenuItem::kTitle, L"Evaluation Point", false, 0, -1, false, false);
    (void)m_menu->AddItemCopy(title);
    KAM_ContextMenuItem separator(KAM_ContextMenuItem::kSeparator, L"");
    (void)m_menu->AddItemCopy(separator);
    KAM_ContextMenuItem point(KAM_ContextMenuItem::kSubMenu, L"Point");
    (void)m_menu->AddItemCopy(point);
    KAM_ContextMenuItem end(KAM_ContextMenuItem::kEndSubMenu, L"");
    (void)m_menu->AddItemCopy(end);
    m_tool = KAM_3DUIPointTool_ptr::Adopt(new KAM_3DUIPointTool);
    m_tool->SetContextMenu(KAM_AbstractContextMenu_ptr(m_menu));
    m_tool->Activate();
    Add3DComponent(m_tool.Get(), KAM_SurfaceMatchingAnalysisControl::kToolKey);
}

void KAM_SurfaceMatchingAnalysisDialogWnd::Release3DTools() {
    m_tool.Reset();
    m_menu.Reset();
    KAM_Dialog::Release3DTools();
}

KAM_SurfaceMatchingAnalysisLocalDetailsDialog* KAM_SurfaceMatchingAnalysisDialogWnd::DetailsInstance() {
    return g_details.get();
}

// The details panel goes after this panel, which lists it as a child.
KAM_SurfaceMatchingAnalysisDialogWnd::~KAM_SurfaceMatchingAnalysisDialogWnd() {
    g_details.reset();
    g_detailsCreated = false;
}
