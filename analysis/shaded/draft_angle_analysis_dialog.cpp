// The draft angle dialog: widgets, keys, layout and the draft-direction tool.
#include "analysis/shaded/draft_angle_analysis_dialog.h"

#include <memory>
#include <vector>

#include "analysis/shaded/draft_angle_analysis_control.h"
#include "analysis/shaded/draft_angle_analysis_operator.h"
#include "framework/analysis/analysis_definition.h"
#include "platform/mfc/afx_win_app.h"
#include "ui/selection_list.h"
#include "ui/dialog_layout.h"

namespace {

constexpr int kValueWidth = 80;

struct MenuCommand {
    const wchar_t* text;
    int value;
    const char* key;
};
constexpr MenuCommand kMenuCommands[] = {{L"Set X Direction", 11, KAM_DraftAngleAnalysisControl::kSetX},
                                         {L"Set Y Direction", 12, KAM_DraftAngleAnalysisControl::kSetY},
                                         {L"Set Z Direction", 13, KAM_DraftAngleAnalysisControl::kSetZ}};

}  // namespace

KAM_DraftAngleAnalysisDialogWnd::KAM_DraftAngleAnalysisDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Draft Angle Analysis", kOk | kCancel) {}

void KAM_DraftAngleAnalysisDialogWnd::CreateControls(ETSLayoutPane& pane) {
    using C = KAM_DraftAngleAnalysisControl;
    m_lastPlane = 0;
    (void)m_selectionBox.Create(this, L"Selection");
    m_objects.SetMode(KAM_Button::kCheck);
    (void)m_objects.Create(this, L"Objects");
    (void)m_all.Create(this, L"All");
    (void)m_vectorBox.Create(this, L"Direction of Draft Vector");
    (void)m_vector.Create(this, 4);
    (void)m_x.Create(this, L"X");
    (void)m_y.Create(this, L"Y");
    (void)m_z.Create(this, L"Z");
    (void)m_createCPlane.Create(this, L"Create CPlane");
    (void)m_selectCPlane.Create(this, L"Select CPlane");
    (void)m_suggest.Create(this, L"Suggest Dir.");
    (void)m_angleBox.Create(this, L"Draft Angle");
    (void)m_angleLabel.Create(this, L"Angle (Degree)");
    (void)m_angle.Create(this);
    m_angle.SetPrecision(2);
    (void)m_both.Create(this, L"Both Directions");
    (void)m_invert.Create(this, L"Invert Direction");
    (void)m_resultsBox.Create(this, L"Results");
    (void)m_goodLabel.Create(this, L"Good Area Size (perc.)");
    (void)m_badLabel.Create(this, L"Bad Area Size (perc.)");
    (void)m_criticalLabel.Create(this, L"Critical Area Size (perc.)");
    for (KAM_Static* value : {&m_good, &m_bad, &m_critical}) {
        (void)value->Create(this, L"");
        value->SetPrecision(2);
        (void)value->ModifyStyle(0, SS_RIGHT);
        (void)value->ModifyStyleEx(0, WS_EX_STATICEDGE);
    }
    (void)m_curvesBox.Create(this, L"Curve Creation Parameters");
    (void)m_positionLabel.Create(this, L"Position Tolerance");
    (void)m_position.Create(this);
    m_position.SetPrecision(6);
    (void)m_defectLabel.Create(this, L"Defect Tolerance (Degree)");
    (void)m_defect.Create(this);
    m_defect.SetPrecision(6);
    (void)m_segmentLabel.Create(this, L"Max. Segment Length");
    (void)m_segment.Create(this);
    m_segment.SetPrecision(3);
    (void)m_writeCurves.Create(this, L"Create Border Curves");
    (void)m_nameBox.Create(this, L"Analysis Name");
    (void)m_name.Create(this);

    AddComponent(&m_objects, KAM_DraftAngleAnalysisOperator::kSelectObjectButton);
    AddComponent(&m_all, "DAA_SelectAllOption");
    AddComponent(&m_vector, "DAA_DraftVector");
    AddComponent(&m_x, C::kSetX);
    AddComponent(&m_y, C::kSetY);
    AddComponent(&m_z, C::kSetZ);
    AddComponent(&m_createCPlane, C::kCreateCPlane);
    AddComponent(&m_selectCPlane, C::kSelectCPlane);
    AddComponent(&m_suggest, C::kSuggest);
    AddComponent(&m_angle, "DAA_DraftAngle");
    AddComponent(&m_both, "DAA_BothDirections");
    AddComponent(&m_invert, "DAA_InvertDirection");
    AddComponent(&m_good, "DAA_GoodAreaSize");
    AddComponent(&m_bad, "DAA_BadAreaSize");
    AddComponent(&m_critical, "DAA_CriticalAreaSize");
    AddComponent(&m_position, "DAA_PostionTolerance");
    AddComponent(&m_defect, "DAA_DefectTolerance");
    AddComponent(&m_segment, "DAA_MaxSegmentLength");
    AddComponent(&m_writeCurves, C::kWriteCurves);
    AddComponent(&m_name, kAnalysisExternalName);

    ETSLayoutPane& selection = Framed(*this, pane, m_selectionBox, ETSLayoutOrientation::Horizontal);
    (void)AddItem(selection, &m_objects, ETS_GROW_HORZ);
    (void)AddItem(selection, &m_all, ETS_NORESIZE);
    ETSLayoutPane& vector = Framed(*this, pane, m_vectorBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(vector, &m_vector, ETS_GROW_HORZ, CSize(180, 48));
    ETSLayoutPane& axes = Row(vector);
    for (KAM_Button* b : {&m_x, &m_y, &m_z}) (void)AddItem(axes, b, ETS_GROW_HORZ);
    ETSLayoutPane& planes = Row(vector);
    for (KAM_Button* b : {&m_createCPlane, &m_selectCPlane, &m_suggest}) (void)AddItem(planes, b, ETS_GROW_HORZ);
    ETSLayoutPane& angle = Framed(*this, pane, m_angleBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& angleRow = Row(angle);
    (void)AddItem(angleRow, &m_angleLabel, ETS_NORESIZE);
    (void)AddItem(angleRow, &m_angle, ETS_GROW_HORZ);
    ETSLayoutPane& flags = Row(angle);
    (void)AddItem(flags, &m_both, ETS_NORESIZE);
    (void)AddItem(flags, &m_invert, ETS_NORESIZE);
    ETSLayoutPane& results = Framed(*this, pane, m_resultsBox, ETSLayoutOrientation::Vertical);
    const std::pair<KAM_Static*, KAM_Static*> shares[] = {
        {&m_goodLabel, &m_good}, {&m_badLabel, &m_bad}, {&m_criticalLabel, &m_critical}};
    for (const auto& [label, value] : shares) {
        ETSLayoutPane& row = Row(results);
        (void)AddItem(row, label, ETS_GROW_HORZ);
        Sized(*this, row, *value, kValueWidth);
    }
    ETSLayoutPane& curves = Framed(*this, pane, m_curvesBox, ETSLayoutOrientation::Vertical);
    const std::pair<KAM_Static*, KAM_SpinEdit*> tolerances[] = {
        {&m_positionLabel, &m_position}, {&m_defectLabel, &m_defect}, {&m_segmentLabel, &m_segment}};
    for (const auto& [label, spin] : tolerances) {
        ETSLayoutPane& row = Row(curves);
        (void)AddItem(row, label, ETS_NORESIZE);
        (void)AddItem(row, spin, ETS_GROW_HORZ);
    }
    (void)AddItem(curves, &m_writeCurves, ETS_GROW_HORZ);
    ETSLayoutPane& name = Framed(*this, pane, m_nameBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(name, &m_name, ETS_GROW_HORZ);
}

void KAM_DraftAngleAnalysisDialogWnd::Create3DTools() {
    m_menu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    m_menu->SetOwner(this);
    KAM_ContextMenuItem title(KAM_ContextMenuItem::kTitle, L"Draft Vector");
    title.Set(nullptr, KAM_ContextMenuItem::kTitle, L"Draft Vector", false, 0, -1, false, false);
    (void)m_menu->AddItemCopy(title);
    m_menu->AddSeparator();
    std::vector<KAM_ContextMenuItem_ptr> items;
    for (const MenuCommand& c : kMenuCommands) {
        KAM_ContextMenuItem source(KAM_ContextMenuItem::kCommand, c.text);
        source.Set(nullptr, KAM_ContextMenuItem::kCommand, c.text, false, c.value, -1, true, false);
        items.push_back(m_menu->AddItemCopy(source));
    }
    m_tool = KAM_3DUIDirectionLightTool_ptr::Adopt(new KAM_3DUIDirectionLightTool);
    m_tool->Activate();
    m_tool->SetContextMenu(KAM_AbstractContextMenu_ptr(m_menu));
    Add3DComponent(m_tool.Get(), "DAA_DraftVector");
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]) AddComponent(items[i].Get(), kMenuCommands[i].key);
}

void KAM_DraftAngleAnalysisDialogWnd::Release3DTools() {
    KAM_Dialog::Release3DTools();
    m_tool.Reset();
    m_menu.Reset();
}

void KAM_DraftAngleAnalysisDialogWnd::OnCommandHook(int, int id, NMHDR*) {
    if (m_selectCPlane.GetSafeHwnd() && id == m_selectCPlane.GetDlgCtrlID()) SelectCPlane();
}

void KAM_DraftAngleAnalysisDialogWnd::SelectCPlane() {
    auto* control = KAM_KindCast<KAM_DraftAngleAnalysisControl>(GetAttachedControl().Get());
    if (!control) return;
    KAM_Dlg_CPlaneSelectionList list(this);
    list.SetSelectFlag(true);
    list.SetPreselectKey(m_lastPlane);
    list.SelectByKey(m_lastPlane);
    if (list.DoModal() != IDOK) return;
    const int index = list.GetSelectedKeys().GetCount() > 0 ? list.GetSelectedKeys()[0] : -1;
    control->SetDraftVectorFromCPlane(index);
    m_lastPlane = index;
}

int ShowDraftAngleAnalysisDialog(const KAM_ControlBase_ptr& control) {
    return KAM_DraftAngleAnalysisDialogWnd::Show(control);
}
