// KAM_HelixSurfDialogWnd: the "Helix Surface" dialog; see helix_surf_dialog.h.
#include "commands/helix/helix_surf_dialog.h"

#include "commands/helix/helix_surf_keys.h"
#include "ui/selection_list.h"

using namespace helix_surf;

IMPLEMENT_DYNAMIC(KAM_HelixSurfDialogWnd, KAM_Dialog)

KAM_HelixSurfDialogWnd::KAM_HelixSurfDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Helix Surface", kOk | kCancel | kUndoRedo) {}

void KAM_HelixSurfDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    (void)m_curveButton.Create(this, L"Curve");
    m_curveButton.SetCheckMode(false);
    m_curveButton.SetToolTip(L"Starts Selection of Curve");
    (void)m_axisGroup.Create(this, L"Rotation Axis");
    (void)m_originLabel.Create(this, L"Origin of Axis");
    (void)m_origin.Create(this, 0);
    m_origin.SetPrecision(1);
    (void)m_directionLabel.Create(this, L"Direction of Axis");
    (void)m_axisType.Create(this, false);
    m_axisType.AddItem(L"Vector", KAM_HelixSurfOperator::kAxisFree);
    m_axisType.AddItem(L"X", KAM_HelixSurfOperator::kAxisX);
    m_axisType.AddItem(L"Y", KAM_HelixSurfOperator::kAxisY);
    m_axisType.AddItem(L"Z", KAM_HelixSurfOperator::kAxisZ);
    (void)m_direction.Create(this, 0);
    (void)m_createCPlaneButton.Create(this, L"Create CPlane");
    (void)m_selectCPlaneButton.Create(this, L"Select CPlane");
    (void)m_suggestButton.Create(this, L"Suggest Axis");
    (void)m_elevationGroup.Create(this, L"Elevation");
    (void)m_stopCheck.Create(this, L"Use Body Stop Point");
    (void)m_stopButton.Create(this, L"Stop Point");
    m_stopButton.SetCheckMode(false);
    m_stopButton.SetToolTip(L"Starts Selection of Body Stop Point");
    (void)m_stopPoint.Create(this, 0);
    (void)m_liftLabel.Create(this, L"Lift Angle");
    (void)m_lift.Create(this);
    m_lift.SetPrecision(1);
    (void)m_rangeGroup.Create(this, L"Surface Range");
    (void)m_fromLabel.Create(this, L"From");
    (void)m_toLabel.Create(this, L"To");
    (void)m_rangeLabel.Create(this, L"Rotation (Degree)");
    (void)m_from.Create(this);
    m_from.SetPrecision(1);
    (void)m_to.Create(this);
    m_to.SetPrecision(1);
    m_chosenPlane = 0;

    AddComponent(&m_curveButton, kSelectCurveButton);
    AddComponent(&m_origin, kPointOnAxis);
    AddComponent(&m_axisType, kTypeOfAxis);
    AddComponent(&m_direction, kDirectionOfAxis);
    AddComponent(&m_createCPlaneButton, kCreateCPlane);
    AddComponent(&m_selectCPlaneButton, kSelectCPlane);
    AddComponent(&m_suggestButton, kSuggestAxisButton);
    AddComponent(&m_stopCheck, kCheckUseStopPoint);
    AddComponent(&m_stopButton, kSelectStopPointButton);
    AddComponent(&m_stopPoint, kStopPoint);
    AddComponent(&m_lift, kLiftAngle);
    AddComponent(&m_from, kRangeRotationFrom);
    AddComponent(&m_to, kRangeRotationTo);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    ETSLayoutPane& curveRow = selection.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(curveRow, &m_curveButton);
    ETSLayoutPane& axis = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(axis, &m_axisGroup);
    (void)AddItem(axis, &m_originLabel);
    (void)AddItem(axis, &m_origin, ETS_GROW_HORZ);
    ETSLayoutPane& directionRow = axis.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(directionRow, &m_directionLabel);
    (void)AddItem(directionRow, &m_axisType);
    (void)AddItem(axis, &m_direction, ETS_GROW_HORZ);
    ETSLayoutPane& buttons = axis.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(buttons, &m_createCPlaneButton);
    (void)AddItem(buttons, &m_selectCPlaneButton);
    (void)AddItem(buttons, &m_suggestButton);
    ETSLayoutPane& elevation = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(elevation, &m_elevationGroup);
    ETSLayoutPane& stopRow = elevation.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(stopRow, &m_stopCheck);
    (void)AddItem(stopRow, &m_stopButton);
    (void)AddItem(elevation, &m_stopPoint, ETS_GROW_HORZ);
    ETSLayoutPane& liftRow = elevation.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(liftRow, &m_liftLabel);
    (void)AddItem(liftRow, &m_lift);
    ETSLayoutPane& range = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(range, &m_rangeGroup);
    ETSLayoutPane& labelColumn = range.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE, 3);
    (void)AddItem(labelColumn, &m_fromLabel, ETS_NORESIZE, CSize(0, 16));  // the space above the label
    (void)AddItem(labelColumn, &m_rangeLabel);
    ETSLayoutPane& fromColumn = range.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE, 3);
    (void)AddItem(fromColumn, &m_from);
    ETSLayoutPane& toColumn = range.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE, 3);
    (void)AddItem(toColumn, &m_toLabel, ETS_NORESIZE, CSize(0, 16));
    (void)AddItem(toColumn, &m_to);
}

void KAM_HelixSurfDialogWnd::Create3DTools() {
    m_pointToolMin = KAM_3DUIPointTool_ptr::Adopt(new KAM_3DUIPointTool);
    m_pointToolMin->Activate();
    Add3DComponent(m_pointToolMin.Get(), kPointToolMin);
    m_pointToolMax = KAM_3DUIPointTool_ptr::Adopt(new KAM_3DUIPointTool);
    m_pointToolMax->Activate();
    Add3DComponent(m_pointToolMax.Get(), kPointToolMax);
    m_arrow = KAM_3DUIVectorTool_ptr::Adopt(new KAM_3DUIVectorTool);
    m_arrow->Activate();
    Add3DComponent(m_arrow.Get(), kVectorTool);
}

void KAM_HelixSurfDialogWnd::Release3DTools() {
    m_pointToolMin.Reset();
    m_pointToolMax.Reset();
    m_arrow.Reset();
    KAM_Dialog::Release3DTools();
}

void KAM_HelixSurfDialogWnd::OnCommandHook(int, int id, NMHDR*) {
    if (m_selectCPlaneButton.GetSafeHwnd() && m_selectCPlaneButton.HasControlId(id)) SelectConstructionPlane();
}

void KAM_HelixSurfDialogWnd::SelectConstructionPlane() {
    auto* control = dynamic_cast<KAM_HelixSurfControl*>(GetAttachedControl().Get());
    if (!control) return;
    KAM_Dlg_CPlaneSelectionList chooser(this);
    chooser.SetSelectFlag(true);
    chooser.SetPreselectKey(m_chosenPlane);
    chooser.SelectByKey(m_chosenPlane);
    if (chooser.DoModal() != IDOK) return;
    const KAM_Array<int>& keys = chooser.GetSelectedKeys();
    const int index = keys.GetCount() > 0 ? keys[0] : -1;
    control->ApplyConstructionPlane(index);
    m_chosenPlane = index;
}

int ShowHelixSurfDialog(const KAM_ControlBase_ptr& control) { return KAM_HelixSurfDialogWnd::Show(control); }
