// The Surface Chain Selection command: its dialog base, dialog and framework command; see
// surface_chain_selection_command.h.
#include "commands/selection/surface_chain_selection_command.h"

using namespace topological_selection;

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
    AddComponent(&w.m_surfaceButton, kSelectSurfButton);
    AddComponent(&w.m_position, kCheckPosition);
    AddComponent(&w.m_positionInput, kInputPosition);
    AddComponent(&w.m_tangency, kCheckTangency);
    AddComponent(&w.m_tangencyInput, kInputTangency);
    AddComponent(&w.m_averageNormals, kCheckAverageSurfaceNormals);
    AddComponent(&w.m_curvature, kCheckCurvature);
    AddComponent(&w.m_curvatureInput, kInputCurvature);
    AddComponent(&w.m_points, kNumberOfPoints);
    AddComponent(&w.m_transitivity, kCheckTransitivity);
    AddComponent(&w.m_color, kColorDisplay);
    AddComponent(&w.m_shaded, kCheckShadedDisplay);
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

int ShowSurfaceChainSelectionDialog(const KAM_ControlBase_ptr& control) {
    return KAM_SurfaceChainSelectionDialogWnd::Show(control);
}
