// The Surface Chain Selection command: its dialog base, dialog and framework command; see
// surface_chain_selection_command.h.
#include "commands/selection/surface_chain_selection_command.h"

void KAM_TopologicalSelectionDialogWnd::CreateSelectionControls() {
    KAM_TopologicalSelectionWidgets& w = m_widgets;
    (void)w.m_selectionGroup.Create(this, L"Selection");
    // A toggle that stays pressed while the pick runs.
    (void)w.m_surfaceButton.Create(this, L"Surface");
    w.m_surfaceButton.SetCheckMode(false);
    (void)w.m_parametersGroup.Create(this, L"Parameters");
    (void)w.m_position.Create(this, L"Position");
    (void)w.m_positionInput.Create(this);
    (void)w.m_tangency.Create(this, L"Tangency");
    (void)w.m_tangencyInput.Create(this);
    (void)w.m_averageNormals.Create(this, L"Average Surface Normals");
    (void)w.m_curvature.Create(this, L"Curvature");
    (void)w.m_curvatureInput.Create(this);
    (void)w.m_pointsLabel.Create(this, L"No. of Points");
    (void)w.m_points.Create(this);
    (void)w.m_transitivity.Create(this, L"Transitivity");
    (void)w.m_displayGroup.Create(this, L"Result Display Options");
    (void)w.m_colorLabel.Create(this, L"Result Color");
    (void)w.m_color.Create(this, L"");
    w.m_color.SetMode(KAM_Button::kColour);
    (void)w.m_shaded.Create(this, L"Shaded Display");
    AddComponent(&w.m_surfaceButton, "TSS_SelectSurfButton");
    AddComponent(&w.m_position, "TSS_CheckPosition");
    AddComponent(&w.m_positionInput, "TSS_InputPosition");
    AddComponent(&w.m_tangency, "TSS_CheckTangency");
    AddComponent(&w.m_tangencyInput, "TSS_InputTangency");
    AddComponent(&w.m_averageNormals, "TSS_CheckAverageSurfaceNormals");
    AddComponent(&w.m_curvature, "TSS_CheckCurvature");
    AddComponent(&w.m_curvatureInput, "TSS_InputCurvature");
    AddComponent(&w.m_points, "TSS_NumberOfPoints");
    AddComponent(&w.m_transitivity, "TSS_CheckTransitivity");
    AddComponent(&w.m_color, "TSS_ColorDisplay");
    AddComponent(&w.m_shaded, "TSS_CheckShadedDisplay");
}

void KAM_TopologicalSelectionDialogWnd::LayoutSelectionControls(ETSLayoutPane& root) {
    KAM_TopologicalSelectionWidgets& w = m_widgets;
    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)SetGroupFrame(selection, &w.m_selectionGroup);
    (void)AddItem(selection, &w.m_surfaceButton);

    ETSLayoutPane& parameters = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(parameters, &w.m_parametersGroup);
    auto row = [&](CWnd* left, CWnd* right) {
        ETSLayoutPane& r = parameters.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
        (void)AddItem(r, left);
        if (right) (void)AddItem(r, right);
    };
    row(&w.m_position, &w.m_positionInput);
    row(&w.m_tangency, &w.m_tangencyInput);
    row(&w.m_averageNormals, nullptr);
    row(&w.m_curvature, &w.m_curvatureInput);
    row(&w.m_pointsLabel, &w.m_points);
    row(&w.m_transitivity, nullptr);

    ETSLayoutPane& display = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(display, &w.m_displayGroup);
    ETSLayoutPane& colour = display.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(colour, &w.m_colorLabel);
    (void)AddItem(colour, &w.m_color);
    (void)AddItem(display, &w.m_shaded);
}

void KAM_TopologicalSelectionDialogWnd::CreateControls(ETSLayoutPane& root) {
    CreateSelectionControls();
    LayoutSelectionControls(root);
}

KAM_SurfaceChainSelectionDialogWnd::KAM_SurfaceChainSelectionDialogWnd(CWnd* parent)
    : KAM_TopologicalSelectionDialogWnd(parent, L"Surface Chain Selection", kOk | kCancel | kApply) {}

KAM_SurfaceChainSelectionDialogWnd::~KAM_SurfaceChainSelectionDialogWnd() = default;

int ShowSurfaceChainSelectionDialog(const KAM_ControlBase_ptr& control) {
    return KAM_SurfaceChainSelectionDialogWnd::Show(control);
}
