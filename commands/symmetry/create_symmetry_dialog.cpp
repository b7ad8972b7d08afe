// KAM_CreateSymmetryDialogWnd: the "Symmetry" dialog of the Create Symmetry command; see create_symmetry_dialog.h.
#include "commands/symmetry/create_symmetry_dialog.h"

#include "commands/symmetry/cplane_chooser.h"
#include "commands/symmetry/create_symmetry_keys.h"

using namespace create_symmetry;

KAM_CreateSymmetryDialogWnd::KAM_CreateSymmetryDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Symmetry", kOk | kCancel | kApply | kUndoRedo | kNoGap) {}

void KAM_CreateSymmetryDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    (void)m_selectButton.Create(this, L"Curves / Surfaces");
    m_selectButton.SetCheckMode(false);
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_planeLabel.Create(this, L"Symmetry Plane ");
    (void)m_planeCombo.Create(this, false);
    m_planeCombo.AddItem(L"X = Const", kPlaneX);
    m_planeCombo.AddItem(L"Y = Const", kPlaneY);
    m_planeCombo.AddItem(L"Z = Const", kPlaneZ);
    m_planeCombo.AddItem(L"CPlane", kPlaneCPlane);
    (void)m_invertCheck.Create(this, L"Invert Plane");
    (void)m_centerCheck.Create(this, L"Center Plane");
    (void)m_createCPlaneButton.Create(this, L"Create CPlane");
    m_modeRadio.Place(this);
    (void)m_modeRadio.AddButton(L"Average around Plane", KAM_CreateSymmetryOperator::kAverage);
    (void)m_modeRadio.AddButton(L"Master/Slave around Plane", KAM_CreateSymmetryOperator::kMasterSlave);
    AddComponent(&m_selectButton, kSelectButton);
    AddComponent(&m_planeCombo, kPlane);
    AddComponent(&m_invertCheck, kInvertSymmetryPlane);
    AddComponent(&m_centerCheck, kOptimizeSymmetryPlane);
    AddComponent(&m_createCPlaneButton, kCreateCPlaneButton);
    AddComponent(&m_modeRadio, kMode);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_selectButton, ETS_GROW_HORZ);
    ETSLayoutPane& options = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(options, &m_optionsGroup);
    ETSLayoutPane& planeRow = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(planeRow, &m_planeLabel);
    (void)AddItem(planeRow, &m_planeCombo, ETS_NORESIZE, CSize(70, 0));
    (void)AddItem(options, &m_invertCheck);
    (void)AddItem(options, &m_centerCheck);
    (void)AddItem(options, &m_createCPlaneButton, ETS_GROW_HORZ);
    for (int k = 0; k < m_modeRadio.GetButtonCount(); ++k) (void)AddItem(options, &m_modeRadio.Button(k));
}

void KAM_CreateSymmetryDialogWnd::Create3DTools() {
    m_planeTool = KAM_3DUIPlaneTool_ptr::Adopt(new KAM_3DUIPlaneTool);
    m_planeTool->Activate();
    Add3DComponent(m_planeTool.Get(), kPlaneTool);
}

void KAM_CreateSymmetryDialogWnd::Release3DTools() {
    KAM_Dialog::Release3DTools();
    m_planeTool.Reset();
    m_toolAccess.Reset();
}

void KAM_CreateSymmetryDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    RunConstructionPlaneChooser(this, m_planeTool, m_toolAccess, m_planeCombo, kPlaneCPlane, code, id);
}

int ShowCreateSymmetryDialog(const KAM_ControlBase_ptr& control) { return KAM_CreateSymmetryDialogWnd::Show(control); }
