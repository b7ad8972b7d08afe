// KAM_ProjectionDialogWnd: the "Projection" dialog; see projection_dialog.h.
#include "commands/approximation/projection_dialog.h"

#include "commands/approximation/projection_basic_operator.h"
#include "document/wrappers/construction_plane_list.h"
#include "ui/selection_list.h"

using namespace projection_cmd;

namespace {
constexpr int kComboAccepted = 9;  // CBN_SELENDOK
}  // namespace

KAM_ProjectionDialogWnd::KAM_ProjectionDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Projection", kOk | kCancel | kApply | kUndoRedo | kNoGap),
      m_deviationDialog(nullptr),
      m_curvatureDialog(nullptr) {}

void KAM_ProjectionDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    (void)m_objectButton.Create(this, L"Object");
    m_objectButton.SetCheckMode(false);
    (void)m_targetButton.Create(this, L"Target");
    m_targetButton.SetCheckMode(false);
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_directionLabel.Create(this, L"Direction");
    (void)m_directionCombo.Create(this, false);
    m_directionCombo.AddItem(L"Normal", kProjectNormal);
    m_directionCombo.AddItem(L"View", kProjectView);
    m_directionCombo.AddItem(L"X", kProjectX);
    m_directionCombo.AddItem(L"Y", kProjectY);
    m_directionCombo.AddItem(L"Z", kProjectZ);
    m_directionCombo.AddItem(L"CPlane", kProjectCPlane);
    (void)m_degreeLabel.Create(this, L"Max. Degree");
    (void)m_degree.Create(this);
    m_degree.SetPrecision(0);
    (void)m_toleranceLabel.Create(this, L"Tolerance");
    (void)m_tolerance.Create(this);
    m_tolerance.SetPrecision(3);
    (void)m_joinCheck.Create(this, L"Join Result");
    (void)m_keepInputCheck.Create(this, L"Keep Input");
    AddComponent(&m_objectButton, kSelectObjectButton);
    AddComponent(&m_targetButton, kSelectTargetButton);
    AddComponent(&m_directionCombo, kProjectionMode);
    AddComponent(&m_degree, kDegree);
    AddComponent(&m_tolerance, kTolerance);
    AddComponent(&m_joinCheck, kJoinResultCurves);
    AddComponent(&m_keepInputCheck, kKeepInputSwitch);
    m_analysis.Create(*this, kDeviationShowButton, kCurvatureShowButton);
    CreateProjectionDeviationDialog(*this);
    CreateProjectionCurvatureDialog(*this);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_objectButton, ETS_GROW_HORZ);
    (void)AddItem(selection, &m_targetButton, ETS_GROW_HORZ);
    ETSLayoutPane& options = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(options, &m_optionsGroup);
    ETSLayoutPane& labels = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)AddItem(labels, &m_directionLabel);
    (void)AddItem(labels, &m_degreeLabel);
    (void)AddItem(labels, &m_toleranceLabel);
    (void)AddItem(labels, &m_joinCheck);
    ETSLayoutPane& controls = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)AddItem(controls, &m_directionCombo, ETS_NORESIZE, CSize(70, 0));
    (void)AddItem(controls, &m_degree);
    (void)AddItem(controls, &m_tolerance);
    m_analysis.Layout(*this, all);
    ETSLayoutPane& keepRow = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(keepRow, &m_keepInputCheck);
}

void KAM_ProjectionDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    auto is = [id](CWnd& w) { return w.GetSafeHwnd() && w.GetDlgCtrlID() == id; };
    if (code == BN_CLICKED && is(m_analysis.m_deviationOptions)) {
        ShowProjectionDeviationDialog();
        return;
    }
    if (code == BN_CLICKED && is(m_analysis.m_curvatureOptions)) {
        ShowProjectionCurvatureDialog();
        return;
    }
    if (code != kComboAccepted || !m_directionCombo.HasControlId(id) || !m_directionCombo.GetSafeHwnd()) return;
    const int selected = m_directionCombo.GetCurSel();
    if (selected < 0 || static_cast<int>(m_directionCombo.GetItemData(selected)) != kProjectCPlane) return;
    auto* control = dynamic_cast<KAM_ProjectionControl*>(GetAttachedControl().Get());
    if (!control) return;
    KAM_Dlg_CPlaneSelectionList chooser(this);
    chooser.SetSelectFlag(true);
    if (chooser.DoModal() == IDOK && chooser.GetSelectedKeys().GetCount() > 0) {
        const int entry = chooser.GetSelectedKeys()[0];
        KAM_ConstructionPlaneList planes;
        planes.Collect();
        if (entry >= 0 && entry < planes.Count()) {
            const KAM_Plane plane = planes.GetPlane(entry);
            control->SetDirection(ON_3dVector(plane.zAxis.x, plane.zAxis.y, plane.zAxis.z));
        }
    }
    // With no usable direction the mode falls back to "Normal".
    control->EndPlaneList();
}

void KAM_ProjectionDialogWnd::DestroySubDialogWindows() {
    DestroyDialogWindows({&m_deviationDialog, &m_curvatureDialog});
}

int ShowProjectionDialog(const KAM_ControlBase_ptr& control) { return KAM_ProjectionDialogWnd::Show(control); }
