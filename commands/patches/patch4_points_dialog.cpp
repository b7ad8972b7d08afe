// KAM_Patch4PointsDialogWnd: the "Surface from Points" dialog; see patch4_points_dialog.h.
#include "commands/patches/patch4_points_dialog.h"

#include "ui/analysis_options_switches.h"
#include "ui/tools/point_tool_array.h"

using namespace patch4_points;

KAM_Patch4PointsDialogWnd::KAM_Patch4PointsDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Surface from Points", kOk | kCancel | kUndoRedo | kNoGap), m_deviationDialog(nullptr) {
    for (KAM_ContextMenuItem_ptr& group : m_radioGroups) {
        group = KAM_ContextMenuItem_ptr::Adopt(new KAM_ContextMenuItem(KAM_ContextMenuItem::kRadioGroup, L""));
        group->Set(this, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, -1, true, false);
    }
}

void KAM_Patch4PointsDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    m_pointsButton.SetMode(KAM_Button::kCheck);
    (void)m_pointsButton.Create(this, L"4 Points");
    (void)m_useProjectionBase.Create(this, L"Use Projection Base");
    m_useProjectionBase.SetToolTip(L"Select projection base in \"Plyra Options\" dialog.");
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_degreeULabel.Create(this, L"Degree U");
    (void)m_degreeVLabel.Create(this, L"Degree V");
    (void)m_degreeU.Create(this);
    (void)m_degreeV.Create(this);
    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_deviation.Create(this, L"Deviation");
    (void)m_deviationOptions.Create(this, L"Options");

    AddComponent(&m_pointsButton, kStartPointSelection);
    AddComponent(&m_useProjectionBase, kUseProjectionBase);
    AddComponent(&m_degreeU, kDegree[0]);
    AddComponent(&m_degreeV, kDegree[1]);
    AddComponent(&m_deviation, kDeviationActiveSwitch);
    AddComponent(&m_deviationOptions, kDeviationShowButton);
    CreateDeviationDialog();

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_pointsButton);
    (void)AddItem(selection, &m_useProjectionBase);
    ETSLayoutPane& options = Framed(*this, all, m_optionsGroup, ETSLayoutOrientation::Horizontal);
    ETSLayoutPane& labels = options.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE, 3);
    (void)AddItem(labels, &m_degreeULabel);
    (void)AddItem(labels, &m_degreeVLabel);
    (void)options.AddGap(10);
    ETSLayoutPane& edits = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)AddItem(edits, &m_degreeU, ETS_GROW_HORZ);
    (void)AddItem(edits, &m_degreeV, ETS_GROW_HORZ);
    ETSLayoutPane& analysis = Framed(*this, all, m_analysisGroup, ETSLayoutOrientation::Horizontal);
    (void)AddItem(analysis, &m_deviation);
    (void)AddItem(analysis, &m_deviationOptions);
}

void KAM_Patch4PointsDialogWnd::CreateDeviationDialog() { KAM_Patch4PointsDeviationAnalysisDialog::CreateFor(*this); }

void KAM_Patch4PointsDialogWnd::Create3DTools() {
    m_menu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    m_menu->SetOwner(this);
    const wchar_t* titles[2] = {L"Degree U", L"Degree V"};
    for (int k = 0; k < 2; ++k) {
        m_menu->BeginSubMenu(titles[k]);
        for (int d = kLowestDegree; d <= kHighestDegree; ++d) {
            wchar_t text[4];
            (void)swprintf(text, 4, L"%d", d);
            KAM_UIComponent_ptr item = m_menu->AddRadioItem(*m_radioGroups[k], text, d);
            if (!item) continue;
            AddComponent(item.Get(), kDegree[k]);
            m_menuItems.push_back(item);
        }
        m_menu->EndSubMenu();
    }
    m_tools = AddPointToolArray(*this, m_menu, kToolArray);
}

void KAM_Patch4PointsDialogWnd::Release3DTools() {
    m_tools.Reset();
    m_menuItems.clear();
    m_menu.Reset();
    for (KAM_ContextMenuItem_ptr& group : m_radioGroups)
        group->Set(this, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, -1, true, false);
    KAM_Dialog::Release3DTools();
}

void KAM_Patch4PointsDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    (void)FollowAnalysisSwitches({{m_deviation, m_deviationOptions, m_deviationDialog}}, code, id);
}

void KAM_Patch4PointsDialogWnd::AfterAttach(const KAM_ControlBase_ptr& control) {
    m_deviationDialog.AttachControl(control);
}

void KAM_Patch4PointsDialogWnd::DestroySubDialogWindows() {
    if (m_deviationDialog.GetSafeHwnd()) (void)m_deviationDialog.DestroyWindow();
}

int ShowPatch4PointsDialog(const KAM_ControlBase_ptr& control) { return KAM_Patch4PointsDialogWnd::Show(control); }
