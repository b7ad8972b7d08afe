// KAM_AlignSymmetryPlaneDialogWnd: the "Align to Symmetry Plane" dialog; see align_symmetry_plane_dialog.h.
#include "commands/symmetry/align_symmetry_plane_dialog.h"

#include "commands/symmetry/align_symmetry_plane_keys.h"
#include "commands/symmetry/cplane_chooser.h"

using namespace align_symmetry_plane;

KAM_AlignSymmetryPlaneDialogWnd::KAM_AlignSymmetryPlaneDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Align to Symmetry Plane", kOk | kCancel | kApply | kUndoRedo) {}

void KAM_AlignSymmetryPlaneDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    (void)m_selectButton.Create(this, L"Objects");
    m_selectButton.SetCheckMode(false);
    (void)m_allCheck.Create(this, L"All");
    (void)m_continuityGroup.Create(this, L"Continuity");
    (void)m_planeLabel.Create(this, L"Symmetry Plane");
    (void)m_planeCombo.Create(this, false);
    m_planeCombo.AddItem(L"X = 0", kPlaneX);
    m_planeCombo.AddItem(L"Y = 0", kPlaneY);
    m_planeCombo.AddItem(L"Z = 0", kPlaneZ);
    m_planeCombo.AddItem(L"CPlane", kPlaneCPlane);
    (void)m_distanceLabel.Create(this, L"Maximum Distance");
    (void)m_distance.Create(this);
    m_continuityRadio.Place(this);
    (void)m_continuityRadio.AddButton(L"Position (G\u00b0)", 0);
    (void)m_continuityRadio.AddButton(L"Tangency/Curvature (G\u00b9/G\u00b2)", 1);
    (void)m_continuityRadio.AddButton(L"Flow (G\u00b3)", 3);
    m_continuityRadio.SetEnabled(false);
    (void)m_blendGroup.Create(this, L"Blend");
    (void)m_blendCheck.Create(this, L"Factor");
    m_blend.SetEditWidth(48);
    m_blend.SetPrecision(2);
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_phantomsCheck.Create(this, L"Display Mirrored Image");
    AddComponent(&m_selectButton, kSelectButton);
    AddComponent(&m_allCheck, kSelectAll);
    AddComponent(&m_planeCombo, kPlane);
    AddComponent(&m_distance, kTolerance);
    AddComponent(&m_continuityRadio, kContinuity);
    AddComponent(&m_blendCheck, kBlendFactorCheckBox);
    AddComponent(&m_blend, kBlendFactor);
    (void)m_blend.Create(this);
    AddComponent(&m_phantomsCheck, kDisplayPhantoms);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_selectButton, ETS_NORESIZE, CSize(126, 0));
    (void)AddItem(selection, &m_allCheck);
    ETSLayoutPane& continuity = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(continuity, &m_continuityGroup);
    ETSLayoutPane& planeRow = continuity.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(planeRow, &m_planeLabel);
    (void)AddItem(planeRow, &m_planeCombo, ETS_NORESIZE, CSize(60, 0));
    ETSLayoutPane& distanceRow = continuity.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(distanceRow, &m_distanceLabel);
    (void)AddItem(distanceRow, &m_distance, ETS_NORESIZE, CSize(60, 0));
    for (int k = 0; k < m_continuityRadio.GetButtonCount(); ++k)
        (void)AddItem(continuity, &m_continuityRadio.Button(k));
    ETSLayoutPane& blend = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(blend, &m_blendGroup);
    (void)AddItem(blend, &m_blendCheck);
    (void)AddItem(blend, &m_blend, ETS_NORESIZE, CSize(135, 0));
    ETSLayoutPane& options = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(options, &m_optionsGroup);
    (void)AddItem(options, &m_phantomsCheck);
}

void KAM_AlignSymmetryPlaneDialogWnd::Create3DTools() {
    m_planeTool = KAM_3DUIPlaneTool_ptr::Adopt(new KAM_3DUIPlaneTool);
    m_planeTool->Activate();
    Add3DComponent(m_planeTool.Get(), kPlaneTool);
}

void KAM_AlignSymmetryPlaneDialogWnd::Release3DTools() {
    KAM_Dialog::Release3DTools();
    m_planeTool.Reset();
    m_toolAccess.Reset();
}

void KAM_AlignSymmetryPlaneDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    RunConstructionPlaneChooser(this, m_planeTool, m_toolAccess, m_planeCombo, kPlaneCPlane, code, id);
}

int ShowAlignSymmetryPlaneDialog(const KAM_ControlBase_ptr& control) {
    return KAM_AlignSymmetryPlaneDialogWnd::Show(control);
}
