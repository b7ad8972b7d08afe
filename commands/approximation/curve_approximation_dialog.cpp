// KAM_CurveApproximationDialogWnd: the "Curve Approximation" dialog; see curve_approximation_dialog.h.
#include "commands/approximation/curve_approximation_dialog.h"

#include "ui/tools/point_tool.h"
#include "ui/analysis_options_switches.h"
#include "ui/tools/point_tool_array.h"

using namespace curve_approximation;

namespace {
constexpr int kRadioHeight = 16;
}

KAM_CurveApproximationDialogWnd::KAM_CurveApproximationDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Curve Approximation", kOk | kCancel | kApply | kUndoRedo),
      m_deviationDialog(nullptr),
      m_curvatureDialog(nullptr) {}

void KAM_CurveApproximationDialogWnd::CreateControls(ETSLayoutPane& root) {
    m_curveButton.SetMode(KAM_Button::kCheck);
    (void)m_curveButton.Create(this, L"Reference");
    m_curveButton.SetToolTip(L"Selection of Reference Curve or Polyline.");
    (void)m_selectionGroup.Create(this, L"Selection");
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_degreeLabel.Create(this, L"Max. Degree");
    (void)m_degree.Create(this);
    (void)m_deviationLabel.Create(this, L"Max. Deviation");
    (void)m_deviation.Create(this);
    m_deviation.SetPrecision(3);
    (void)m_discLabel.Create(this, L"Discretization");
    CreateDiscretizationCombo(m_disc, this);
    (void)m_keepInput.Create(this, L"Keep Input");
    m_splitPointButton.SetMode(KAM_Button::kCheck);
    (void)m_splitPointButton.Create(this, L"Split Point");
    m_splitPointButton.SetToolTip(L"Selection of Split Point on Curve or Polyline.");
    (void)m_split.Create(this, L"Split");
    (void)m_join.Create(this, L"Join Result");
    (void)m_splitGroup.Create(this, L"Split Curve");
    (void)m_continuityGroup.Create(this, L"Continuity");
    m_continuity.Place(this);
    (void)m_continuity.AddContinuityButtons();
    m_continuity.SetHeight(kRadioHeight);

    m_analysis.Create(*this, kDeviationShowButton, kCurvatureShowButton);
    CreateDeviationOptionsDialog(*this);
    CreateCurvatureOptionsDialog(*this);

    AddComponent(&m_curveButton, kSelectCurveButton);
    AddComponent(&m_degree, kDegree);
    AddComponent(&m_deviation, kDeviation);
    AddComponent(&m_disc, kDiscMethod);
    AddComponent(&m_keepInput, kKeepInputSwitch);
    AddComponent(&m_splitPointButton, kSelectSplitPointButton);
    AddComponent(&m_split, kSplitCurve);
    AddComponent(&m_join, kSingleCurve);
    AddComponent(&m_continuity, kGlobalContinuity);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_curveButton);
    ETSLayoutPane& options = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(options, &m_optionsGroup);
    ETSLayoutPane& labels = options.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE, 3);
    (void)AddItem(labels, &m_degreeLabel);
    (void)AddItem(labels, &m_deviationLabel);
    (void)AddItem(labels, &m_discLabel);
    ETSLayoutPane& edits = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)AddItem(edits, &m_degree, ETS_GROW_HORZ);
    (void)AddItem(edits, &m_deviation, ETS_GROW_HORZ);
    (void)AddItem(edits, &m_disc, ETS_GROW_HORZ, CSize(75, 0));
    ETSLayoutPane& splitRow = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    ETSLayoutPane& split = splitRow.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(split, &m_splitGroup);
    (void)AddItem(split, &m_join);
    (void)AddItem(split, &m_split);
    (void)AddItem(split, &m_splitPointButton);
    ETSLayoutPane& continuity = splitRow.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(continuity, &m_continuityGroup);
    for (int k = 0; k < m_continuity.GetButtonCount(); ++k)
        (void)AddItem(continuity, &m_continuity.Button(k), ETS_NORESIZE);
    m_analysis.Layout(*this, all);
    ETSLayoutPane& keep = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)keep.AddGrowingGap();
    (void)AddItem(keep, &m_keepInput);
}

void KAM_CurveApproximationDialogWnd::Create3DTools() {
    m_menu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    m_menu->SetOwner(this);
    KAM_ContextMenuItem title(KAM_ContextMenuItem::kTitle, L" ... ");
    title.Set(nullptr, KAM_ContextMenuItem::kTitle, L" ... ", false, 0, -1, false, false);
    const KAM_ContextMenuItem_ptr header = m_menu->AddItemCopy(title);
    AddComponent(header.Get(), kToolHeaderText);
    m_menuItems.push_back(KAM_UIComponent_ptr(header));
    m_menu->AddSeparator();
    m_radioGroup = KAM_ContextMenuItem_ptr::Adopt(new KAM_ContextMenuItem(KAM_ContextMenuItem::kRadioGroup, L""));
    m_radioGroup->Set(this, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, -1, true, false);
    for (int k = 0; k < 4; ++k) {
        KAM_UIComponent_ptr item = m_menu->AddRadioItem(*m_radioGroup, KAM_kContinuityNames[k], k);
        if (!item) continue;
        AddComponent(item.Get(), kToolContinuity);
        m_menuItems.push_back(item);
    }
    m_menu->AddSeparator();
    struct Entry {
        const wchar_t* text;
        const char* key;
    };
    for (const Entry& e : {Entry{L"Remove", kToolRemove}, Entry{L"Remove All", kToolRemoveAll}}) {
        KAM_ContextMenuItem item(KAM_ContextMenuItem::kCommand, e.text);
        item.Set(this, KAM_ContextMenuItem::kCommand, e.text, false, 0, -1, true, false);
        const KAM_ContextMenuItem_ptr copy = m_menu->AddItemCopy(item);
        AddComponent(copy.Get(), e.key);
        m_menuItems.push_back(KAM_UIComponent_ptr(copy));
    }
    m_tools = AddPointToolArray(*this, m_menu, kToolArray);
}

void KAM_CurveApproximationDialogWnd::Release3DTools() {
    m_tools.Reset();
    m_menuItems.clear();
    m_radioGroup.Reset();
    m_menu.Reset();
    KAM_Dialog::Release3DTools();
}

void KAM_CurveApproximationDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    (void)FollowAnalysisSwitches({{m_analysis.m_deviationCheck, m_analysis.m_deviationOptions, m_deviationDialog},
                                  {m_analysis.m_curvatureCheck, m_analysis.m_curvatureOptions, m_curvatureDialog}},
                                 code, id);
}

void KAM_CurveApproximationDialogWnd::DestroySubDialogWindows() {
    DestroyDialogWindows({&m_deviationDialog, &m_curvatureDialog});
}

int ShowCurveApproximationDialog(const KAM_ControlBase_ptr& control) {
    return KAM_CurveApproximationDialogWnd::Show(control);
}
