// The Surface Align windows: the dialog, its sub-dialogs, menus and point tools; see surface_align_dialog.h.
#include "commands/matching/surface_align_dialog.h"

#include <string>

#include "analysis/deviation/deviation_analysis_definition.h"
#include "commands/matching/surface_align_keys.h"

using namespace surface_align;

namespace {

struct ModeItem {
    const wchar_t* text;
    int value;
};
const ModeItem kModeItems[6] = {{L"Free", -1},
                                {L"Keep (G\u00b0)", 10},
                                {L"Position (G\u00b0)", 0},
                                {L"Tangency (G\u00b9)", 1},
                                {L"Curvature (G\u00b2)", 2},
                                {L"Flow (G\u00b3)", 3}};
const ModeItem* const kEndItems = kModeItems + 2;  // Position .. Flow

template <class D>
void ShowSubDialog(D* d, bool show) {
    if (!d || !d->GetSafeHwnd()) return;
    if (show) {
        d->UpdateWindow();
        (void)d->SetFocus();
        (void)d->ShowWindow(SW_SHOW);
        d->SetClosed(false);
    } else {
        (void)d->ShowWindow(SW_HIDE);
        d->SetClosed(true);
    }
}

// The sub-dialog's window made once (hidden, a child dialog of main; a missing instance made first,
// a failed window tried again at the next run), then hidden and attached to main's control.
template <class D>
void CreateSubDialog(KAM_Dialog& main, D* d, bool& created) {
    if (!created) {
        if (!d) d = new D(nullptr);
        d->SetParentDialog(&main);
        main.AddChildDialog(d);
        if (d->Create(false)) created = true;
    }
    if (d) {
        d->ShowHide(false);
        d->AttachControl(main.GetAttachedControl());
    }
}

template <class D>
void ReleaseSubDialog(D*& d) {
    if (!d) return;
    if (d->GetSafeHwnd()) (void)d->DestroyWindow();
    (void)d->Release();
    d = nullptr;
}

}  // namespace

// Advanced

KAM_SurfaceAlignAdvancedDialog::KAM_SurfaceAlignAdvancedDialog(CWnd* parent)
    : KAM_Dialog(parent, L"Surface Align Advanced", 0) {
    s_instance = this;
}

KAM_SurfaceAlignAdvancedDialog::~KAM_SurfaceAlignAdvancedDialog() {
    if (s_instance == this) {
        s_instance = nullptr;
        s_windowCreated = false;
    }
}

void KAM_SurfaceAlignAdvancedDialog::CreateControls(ETSLayoutPane& root) {
    (void)m_startGroup.Create(this, L"Start");
    (void)m_endGroup.Create(this, L"End");
    for (int i = 0; i < 8; ++i) (void)m_labels[i].Create(this, std::to_wstring(i % 4 + 1).c_str());
    for (int edge = 0; edge < 4; ++edge)
        for (int end = 0; end < 2; ++end) {
            KAM_ComboBox& combo = m_combos[2 * edge + end];
            (void)combo.Create(this, false);
            for (int k = 0; k < 4; ++k) combo.AddItem(kEndItems[k].text, kEndItems[k].value);
            AddComponent(&combo, kContinuityEdge[edge][end]);
        }
    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 0);
    ETSLayoutPane& row = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW, 3);
    for (int end = 0; end < 2; ++end) {
        ETSLayoutPane& group = row.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
        (void)SetGroupFrame(group, end == 0 ? &m_startGroup : &m_endGroup);
        for (int edge = 0; edge < 4; ++edge) {
            ETSLayoutPane& line = group.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
            (void)AddItem(line, &m_labels[4 * end + edge]);
            (void)AddItem(line, &m_combos[2 * edge + end], ETS_GROW_HORZ, CSize(97, 0), CSize(97, 0));
        }
    }
}

void KAM_SurfaceAlignAdvancedDialog::ShowHide(bool show) { ShowSubDialog(this, show); }

// Edge and deviation windows

template <int Edge>
KAM_SurfaceAlignEdgeMatchingAnalysisDialog<Edge>::KAM_SurfaceAlignEdgeMatchingAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog<KAM_SurfaceAlignEdgeMatchingAnalysisDialog>(
          parent, (L"Surface Matching Edge " + std::to_wstring(Edge + 1) + L" Instant Analysis").c_str()) {}

template <int Edge>
void KAM_SurfaceAlignEdgeMatchingAnalysisDialog<Edge>::CreateControls(ETSLayoutPane& root) {
    this->CreateSurfaceMatchingGroup(this->GroupPane(root), KAM_String(kEdgeInstance[Edge]));
}

template class KAM_SurfaceAlignEdgeMatchingAnalysisDialog<0>;
template class KAM_SurfaceAlignEdgeMatchingAnalysisDialog<1>;
template class KAM_SurfaceAlignEdgeMatchingAnalysisDialog<2>;
template class KAM_SurfaceAlignEdgeMatchingAnalysisDialog<3>;

KAM_SurfaceAlignDeviationAnalysisDialog::KAM_SurfaceAlignDeviationAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Surface Deviation Instant Analysis") {}

void KAM_SurfaceAlignDeviationAnalysisDialog::CreateControls(ETSLayoutPane& root) {
    CreateDeviationGroup(GroupPane(root), false, KAM_String(""));
}

// Main dialog

KAM_SurfaceAlignDialogWnd::KAM_SurfaceAlignDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Surface Align", 30),
      m_templates{
          {KAM_ContextMenuItem::kRadioGroup, L""},          {KAM_ContextMenuItem::kCheck, L"Adopt Parameterization"},
          {KAM_ContextMenuItem::kCheck, L"Matching"},       {KAM_ContextMenuItem::kCommand, L"Options"},
          {KAM_ContextMenuItem::kCommand, L"Adjust Scale"}, {KAM_ContextMenuItem::kCommand, L"Reference Selection"}},
      m_endTemplate(KAM_ContextMenuItem::kRadioGroup, L"") {
    m_advanced = new KAM_SurfaceAlignAdvancedDialog(nullptr);
    m_edgeDialogs[0] = new KAM_SurfaceAlignEdge0MatchingAnalysisDialog(nullptr);
    m_edgeDialogs[1] = new KAM_SurfaceAlignEdge1MatchingAnalysisDialog(nullptr);
    m_edgeDialogs[2] = new KAM_SurfaceAlignEdge2MatchingAnalysisDialog(nullptr);
    m_edgeDialogs[3] = new KAM_SurfaceAlignEdge3MatchingAnalysisDialog(nullptr);
    m_deviationDialog = new KAM_SurfaceAlignDeviationAnalysisDialog(nullptr);
}

KAM_SurfaceAlignDialogWnd::~KAM_SurfaceAlignDialogWnd() {
    for (KAM_3DUIPointTool_ptr& t : m_midTools) t.Reset();
    for (KAM_3DUIPointTool_ptr& t : m_endTools) t.Reset();
    m_endMenu.Reset();
    m_midMenu.Reset();
    ReleaseSubDialog(m_deviationDialog);
    for (KAM_LocalAnalysisOptionsDialog*& d : m_edgeDialogs) ReleaseSubDialog(d);
    ReleaseSubDialog(m_advanced);
}

void KAM_SurfaceAlignDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    (void)m_surfaceButton.Create(this, L"Surface");
    m_surfaceButton.SetCheckMode(false);
    (void)m_edgesGroup.Create(this, L"Edges");
    for (KAM_Button& b : m_referenceButtons) {
        (void)b.Create(this, L"Reference");
        b.SetCheckMode(false);
    }
    for (int k = 0; k < 4; ++k) (void)m_edgeLabels[k].Create(this, std::to_wstring(k + 1).c_str());
    for (int k = 0; k < 4; ++k) {
        (void)m_modeCombos[k].Create(this, false);
        for (const ModeItem& item : kModeItems) m_modeCombos[k].AddItem(item.text, item.value);
        (void)m_adoptChecks[k].Create(this, L"Adopt");
        m_adoptChecks[k].SetToolTip(L"Adopt reference parameter flow.");
    }
    (void)m_advancedButton.Create(this, L"Advanced");
    CreateSurfaceAlignAdvancedDialog();
    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_deviationCheck.Create(this, L"Deviation");
    (void)m_deviationOptions.Create(this, L"Options");
    (void)m_matchingCheck.Create(this, L"Matching");
    (void)m_matchingOptions.Create(this, L"Options");
    (void)m_adjustScale.Create(this, L"Adjust Scale");
    CreateSurfaceAlignEdge0MatchingAnalysisDialog();
    CreateSurfaceAlignEdge1MatchingAnalysisDialog();
    CreateSurfaceAlignEdge2MatchingAnalysisDialog();
    CreateSurfaceAlignEdge3MatchingAnalysisDialog();
    CreateSurfaceAlignDeviationAnalysisDialog();

    AddComponent(&m_surfaceButton, kStartAlignSurfaceSelection);
    for (int k = 0; k < 4; ++k) AddComponent(&m_referenceButtons[k], kStartReferenceEdgeSelection[k]);
    for (int k = 0; k < 4; ++k) AddComponent(&m_modeCombos[k], kAlignMode[k]);
    for (int k = 0; k < 4; ++k) AddComponent(&m_adoptChecks[k], kAdoptFlag[k]);
    AddComponent(&m_matchingCheck, kMatchingAnalysisActivityFlag);
    AddComponent(&m_matchingOptions, kMatchingAnalysisOptionsButton);
    AddComponent(&m_adjustScale, kMatchingAnalysisAdjustScaleButton);
    AddComponent(&m_deviationOptions, kDeviationShowButton);
    KAM_String deviationKey;
    KAM_DeviationAnalysisDefinition::ActivityFlagKey(deviationKey, KAM_String(""));
    AddComponent(&m_deviationCheck, deviationKey);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_surfaceButton, ETS_GROW_HORZ);
    ETSLayoutPane& edges = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    (void)SetGroupFrame(edges, &m_edgesGroup);
    for (int k = 0; k < 4; ++k) {
        ETSLayoutPane& line = edges.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
        (void)AddItem(line, &m_edgeLabels[k]);
        (void)AddItem(line, &m_modeCombos[k], ETS_GROW_HORZ, CSize(100, 0), CSize(100, 0));
        (void)AddItem(line, &m_referenceButtons[k], ETS_GROW_HORZ);
        (void)AddItem(line, &m_adoptChecks[k], ETS_GROW_HORZ);
    }
    ETSLayoutPane& advancedRow = edges.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)advancedRow.AddGap(8);
    (void)AddItem(advancedRow, &m_advancedButton, ETS_NORESIZE, CSize(101, 0), CSize(101, 0));
    (void)advancedRow.AddGrowingGap();
    (void)advancedRow.AddGrowingGap();
    ETSLayoutPane& analysis = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(analysis, &m_analysisGroup);
    ETSLayoutPane& checks = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)AddItem(checks, &m_matchingCheck, ETS_GROW_HORZ);
    (void)AddItem(checks, &m_deviationCheck, ETS_GROW_HORZ);
    ETSLayoutPane& buttons = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    ETSLayoutPane& matchingRow = buttons.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 0);
    (void)AddItem(matchingRow, &m_matchingOptions, ETS_GROW_HORZ);
    (void)AddItem(matchingRow, &m_adjustScale, ETS_GROW_HORZ);
    (void)AddItem(buttons, &m_deviationOptions, ETS_GROW_HORZ);

    // The menu templates, in their order; a radio group reserves the ids of its entries.
    const int kinds[6] = {KAM_ContextMenuItem::kRadioGroup, KAM_ContextMenuItem::kCheck,
                          KAM_ContextMenuItem::kCheck,      KAM_ContextMenuItem::kCommand,
                          KAM_ContextMenuItem::kCommand,    KAM_ContextMenuItem::kCommand};
    const wchar_t* texts[6] = {L"",        L"Adopt Parameterization", L"Matching",
                               L"Options", L"Adjust Scale",           L"Reference Selection"};
    for (int i = 0; i < 6; ++i) m_templates[i].Set(this, kinds[i], texts[i], false, 0, -1, true, false);
    m_endTemplate.Set(this, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, -1, true, false);
}

template <int Edge>
void KAM_SurfaceAlignDialogWnd::CreateEdgeDialog() {
    using D = KAM_SurfaceAlignEdgeMatchingAnalysisDialog<Edge>;
    CreateSubDialog(*this, D::Instance(), D::s_windowCreated);
}

void KAM_SurfaceAlignDialogWnd::CreateSurfaceAlignAdvancedDialog() {
    using D = KAM_SurfaceAlignAdvancedDialog;
    CreateSubDialog(*this, D::s_instance, D::s_windowCreated);
}

void KAM_SurfaceAlignDialogWnd::CreateSurfaceAlignEdge0MatchingAnalysisDialog() { CreateEdgeDialog<0>(); }
void KAM_SurfaceAlignDialogWnd::CreateSurfaceAlignEdge1MatchingAnalysisDialog() { CreateEdgeDialog<1>(); }
void KAM_SurfaceAlignDialogWnd::CreateSurfaceAlignEdge2MatchingAnalysisDialog() { CreateEdgeDialog<2>(); }
void KAM_SurfaceAlignDialogWnd::CreateSurfaceAlignEdge3MatchingAnalysisDialog() { CreateEdgeDialog<3>(); }

void KAM_SurfaceAlignDialogWnd::CreateSurfaceAlignDeviationAnalysisDialog() {
    using D = KAM_SurfaceAlignDeviationAnalysisDialog;
    CreateSubDialog(*this, D::Instance(), D::s_windowCreated);
}

void KAM_SurfaceAlignDialogWnd::ShowSurfaceAlignEdge0MatchingAnalysisDialog() {
    ShowSubDialog(KAM_SurfaceAlignEdge0MatchingAnalysisDialog::Instance(), true);
}
void KAM_SurfaceAlignDialogWnd::ShowSurfaceAlignEdge1MatchingAnalysisDialog() {
    ShowSubDialog(KAM_SurfaceAlignEdge1MatchingAnalysisDialog::Instance(), true);
}
void KAM_SurfaceAlignDialogWnd::ShowSurfaceAlignEdge2MatchingAnalysisDialog() {
    ShowSubDialog(KAM_SurfaceAlignEdge2MatchingAnalysisDialog::Instance(), true);
}
void KAM_SurfaceAlignDialogWnd::ShowSurfaceAlignEdge3MatchingAnalysisDialog() {
    ShowSubDialog(KAM_SurfaceAlignEdge3MatchingAnalysisDialog::Instance(), true);
}
void KAM_SurfaceAlignDialogWnd::ShowSurfaceAlignDeviationAnalysisDialog() {
    ShowSubDialog(KAM_SurfaceAlignDeviationAnalysisDialog::Instance(), true);
}

void KAM_SurfaceAlignDialogWnd::ShowEdge(int edge) {
    switch (edge) {
        case 0: ShowSurfaceAlignEdge0MatchingAnalysisDialog(); break;
        case 1: ShowSurfaceAlignEdge1MatchingAnalysisDialog(); break;
        case 2: ShowSurfaceAlignEdge2MatchingAnalysisDialog(); break;
        case 3: ShowSurfaceAlignEdge3MatchingAnalysisDialog(); break;
        default: break;
    }
}

void KAM_SurfaceAlignDialogWnd::Create3DTools() {
    m_midMenu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    m_midMenu->SetOwner(this);
    {
        KAM_ContextMenuItem title(KAM_ContextMenuItem::kTitle, L" ... ");
        title.Set(this, KAM_ContextMenuItem::kTitle, L" ... ", false, 0, -1, false, false);
        AddComponent(m_midMenu->AddItemCopy(title).Get(), kToolMidHeaderText);
    }
    m_midMenu->AddSeparator();
    AddComponent(m_midMenu->AddItemCopy(m_templates[5]).Get(), kToolSelectReferenceEdge);
    m_midMenu->AddSeparator();
    (void)m_midMenu->AddItemCopy(m_templates[0]);
    for (const ModeItem& item : kModeItems)
        if (KAM_UIComponent_ptr radio = m_midMenu->AddRadioItem(m_templates[0], item.text, item.value))
            AddComponent(radio.Get(), kToolMidContinuity);
    m_midMenu->AddSeparator();
    AddComponent(m_midMenu->AddItemCopy(m_templates[1]).Get(), kToolAdopt);
    m_midMenu->AddSeparator();
    m_midMenu->BeginSubMenu(L"Analysis");
    AddComponent(m_midMenu->AddItemCopy(m_templates[2]).Get(), kToolMatching);
    AddComponent(m_midMenu->AddItemCopy(m_templates[3]).Get(), kToolOptions);
    AddComponent(m_midMenu->AddItemCopy(m_templates[4]).Get(), kToolAdjustScale);
    m_midMenu->EndSubMenu();
    for (int k = 0; k < 4; ++k) {
        m_midTools[k] = KAM_3DUIPointTool_ptr::Adopt(new KAM_3DUIPointTool);
        m_midTools[k]->Activate();
        m_midTools[k]->SetContextMenu(KAM_AbstractContextMenu_ptr(m_midMenu));
        Add3DComponent(m_midTools[k].Get(), kPointToolEdge[k][2]);
    }
    m_endMenu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    m_endMenu->SetOwner(this);
    {
        KAM_ContextMenuItem title(KAM_ContextMenuItem::kTitle, L" ... ");
        title.Set(this, KAM_ContextMenuItem::kTitle, L" ... ", false, 0, -1, false, false);
        AddComponent(m_endMenu->AddItemCopy(title).Get(), kToolEndHeaderText);
    }
    m_endMenu->AddSeparator();
    (void)m_endMenu->AddItemCopy(m_endTemplate);
    for (int k = 0; k < 4; ++k)
        if (KAM_UIComponent_ptr radio = m_endMenu->AddRadioItem(m_endTemplate, kEndItems[k].text, kEndItems[k].value))
            AddComponent(radio.Get(), kToolEndContinuity);
    for (int i = 0; i < 8; ++i) {
        m_endTools[i] = KAM_3DUIPointTool_ptr::Adopt(new KAM_3DUIPointTool);
        m_endTools[i]->Activate();
        m_endTools[i]->SetContextMenu(KAM_AbstractContextMenu_ptr(m_endMenu));
        Add3DComponent(m_endTools[i].Get(), kPointToolEdge[i / 2][i % 2]);
    }
}

void KAM_SurfaceAlignDialogWnd::Release3DTools() {
    for (int k = 0; k < 4; ++k) {
        m_endTools[2 * k].Reset();
        m_endTools[2 * k + 1].Reset();
        m_midTools[k].Reset();
    }
    m_midMenu.Reset();
    m_endMenu.Reset();
    // The next run's radio entries take the same ids.
    m_templates[0].SetRadioCount(0);
    m_endTemplate.SetRadioCount(0);
    KAM_Dialog::Release3DTools();
}

void KAM_SurfaceAlignDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    if (m_advancedButton.GetSafeHwnd() && m_advancedButton.HasControlId(id) && code == 0) {
        ShowSubDialog(m_advanced, true);
        return;
    }
    if (m_templates[3].HasControlId(id)) {
        for (int k = 0; k < 4; ++k)
            if (m_midTools[k] && m_midTools[k]->GetUniqueId() == code) {
                ShowEdge(k);
                return;
            }
        return;
    }
    if (m_matchingOptions.GetSafeHwnd() && m_matchingOptions.HasControlId(id) && code == 0) {
        auto* control = dynamic_cast<KAM_SurfaceAlignControl*>(GetAttachedControl().Get());
        if (!control) return;
        const KAM_ParameterListUI_ptr& list = control->GetParameterListUI();
        for (int k = 0; k < 4; ++k) {
            KAM_ValueParameterUI_ptr show;
            if (list && list->GetValueParameterUI(kMatchingShowButton[k], show) && show &&
                show->GetAttributes().m_enabled)
                ShowEdge(k);
        }
        return;
    }
    if (m_deviationOptions.GetSafeHwnd() && m_deviationOptions.HasControlId(id) && code == 0) {
        ShowSurfaceAlignDeviationAnalysisDialog();
        return;
    }
    if (m_deviationCheck.GetSafeHwnd() && m_deviationCheck.HasControlId(id) &&
        m_deviationCheck.GetCheck() != BST_CHECKED)
        ShowSubDialog(m_deviationDialog, false);
}

int ShowSurfaceAlignDialog(const KAM_ControlBase_ptr& control) { return KAM_SurfaceAlignDialogWnd::Show(control); }
