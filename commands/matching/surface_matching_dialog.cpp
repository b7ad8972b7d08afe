// The Surface Matching windows: widgets, layout, sub-dialogs, point tools and their menus.
#include "commands/matching/surface_matching_dialog.h"

#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/matching/surface_matching_analysis_definition.h"
#include "platform/mfc/afx_win_app.h"

using namespace surface_matching;

namespace {

constexpr int kRowHeight = 16;
constexpr int kClick = 0;  // BN_CLICKED

void Template(KAM_ContextMenuItem& item, CWnd* owner, int kind, const wchar_t* text) {
    item.Set(owner, kind, text, false, 0, -1, true, false);
}

}  // namespace

KAM_SurfaceMatchingLocalAnalysisDialog::KAM_SurfaceMatchingLocalAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Surface Matching Instant Analysis") {}

void KAM_SurfaceMatchingLocalAnalysisDialog::CreateControls(ETSLayoutPane& pane) {
    CreateSurfaceMatchingGroup(GroupPane(pane), "");
}

KAM_SurfaceMatchingDeviationAnalysisDialog::KAM_SurfaceMatchingDeviationAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Surface Deviation Instant Analysis") {}

void KAM_SurfaceMatchingDeviationAnalysisDialog::CreateControls(ETSLayoutPane& pane) {
    CreateDeviationGroup(GroupPane(pane), false, kMatchingSurfaceInstance);
}

KAM_SurfaceMatching_AdvancedContinuityDialog::KAM_SurfaceMatching_AdvancedContinuityDialog(CWnd* parent)
    : KAM_Dialog(parent, L"Surface Matching Advanced", 0) {
    s_instance = this;
}

KAM_SurfaceMatching_AdvancedContinuityDialog::~KAM_SurfaceMatching_AdvancedContinuityDialog() {
    if (s_instance == this) {
        s_instance = nullptr;
        s_windowCreated = false;
    }
}

void KAM_SurfaceMatching_AdvancedContinuityDialog::CreateControls(ETSLayoutPane& pane) {
    const wchar_t* const titles[2] = {L"Start", L"End"};
    const char* const continuity[2] = {kContinuityMin, kContinuityMax};
    const char* const fixLength[2] = {kFixLengthMinFlag, kFixLengthMaxFlag};
    const char* const partial[2] = {kPartialMinFlag, kPartialMaxFlag};
    for (int s = 0; s < 2; ++s) {
        (void)m_groups[s].Create(this, titles[s]);
        m_continuity[s].Place(this);
        (void)m_continuity[s].AddContinuityButtons();
        m_continuity[s].SetHeight(kRowHeight);
        m_continuity[s].SetWidth(10);
        (void)m_fixLength[s].Create(this, L"Fixed Length");
        m_fixLength[s].SetHeight(kRowHeight);
        (void)m_partial[s].Create(this, L"Partial");
        m_partial[s].SetHeight(kRowHeight);
        m_partial[s].SetToolTip(L"Use fitting part of reference.");
        AddComponent(&m_continuity[s], continuity[s]);
        AddComponent(&m_fixLength[s], fixLength[s]);
        AddComponent(&m_partial[s], partial[s]);
    }
    ETSLayoutPane& all = pane.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW);
    ETSLayoutPane& row = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW, 3);
    for (int s = 0; s < 2; ++s) {
        ETSLayoutPane& group = Framed(*this, row, m_groups[s], ETSLayoutOrientation::Vertical, ETS_GROW);
        for (int v = 0; v < m_continuity[s].GetButtonCount(); ++v)
            (void)AddItem(group, &m_continuity[s].Button(v), ETS_GROW_HORZ, v == 0 ? CSize(90, 0) : CSize(0, 0),
                          v == 0 ? CSize(90, 0) : CSize(0, 0));
        (void)group.AddGap(2);
        (void)AddItem(group, &m_fixLength[s], ETS_GROW_HORZ);
        (void)AddItem(group, &m_partial[s], ETS_GROW_HORZ);
    }
}

void KAM_SurfaceMatching_AdvancedContinuityDialog::ShowHide(bool show) {
    if (show) {
        UpdateWindow();
        (void)SetFocus();
        (void)ShowWindow(SW_SHOW);
        SetClosed(false);
    } else {
        (void)ShowWindow(SW_HIDE);
        SetClosed(true);
    }
}

KAM_SurfaceMatchingDialogWnd::KAM_SurfaceMatchingDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Surface Matching", kOk | kCancel | kApply | kUndoRedo),
      m_localAnalysis(nullptr),
      m_deviation(nullptr),
      m_advanced(nullptr) {}

KAM_SurfaceMatchingDialogWnd::~KAM_SurfaceMatchingDialogWnd() {
    m_midTool.Reset();
    m_endTools[1].Reset();
    m_endTools[0].Reset();
    m_endMenu.Reset();
    m_midMenu.Reset();
}

void KAM_SurfaceMatchingDialogWnd::CreateSubDialog(KAM_Dialog& dialog, bool& created) {
    if (!created) {
        dialog.SetParentDialog(this);
        AddChildDialog(&dialog);
        if (!dialog.Create(false)) return;
        created = true;
    }
    (void)dialog.ShowWindow(SW_HIDE);
    dialog.SetClosed(true);
    if (GetAttachedControl()) dialog.AttachControl(GetAttachedControl());
}

void KAM_SurfaceMatchingDialogWnd::ShowSubDialog(KAM_Dialog& dialog) {
    dialog.UpdateWindow();
    (void)dialog.SetFocus();
    (void)dialog.ShowWindow(SW_SHOW);
    dialog.SetClosed(false);
}

void KAM_SurfaceMatchingDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    (void)m_matchingEdgeButton.Create(this, L"Matching Edge");
    m_matchingEdgeButton.SetCheckMode(false);
    (void)m_referenceEdgesButton.Create(this, L"Reference Edge(s)");
    m_referenceEdgesButton.SetCheckMode(false);
    (void)m_referenceSurfacesButton.Create(this, L"Reference Surface(s)");
    m_referenceSurfacesButton.SetCheckMode(false);
    (void)m_continuityGroup.Create(this, L"Continuity");
    m_continuityRadio.Place(this);
    (void)m_continuityRadio.AddContinuityButtons();
    m_continuityRadio.SetHeight(kRowHeight);
    (void)m_advancedButton.Create(this, L"Advanced");
    CreateSubDialog(m_advanced, KAM_SurfaceMatching_AdvancedContinuityDialog::s_windowCreated);
    (void)m_keepPosition.Create(this, L"Keep Position");
    m_keepPosition.SetHeight(kRowHeight);
    (void)m_oppositeContinuity.Create(this, false);
    for (int v = 0; v < 4; ++v) m_oppositeContinuity.AddItem(KAM_kContinuityNames[v], v);
    (void)m_optionsGroup.Create(this, L"Options");
    const struct {
        KAM_CheckBox* box;
        const wchar_t* text;
        const wchar_t* tip;
    } checks[] = {{&m_average, L"Average", nullptr},
                  {&m_partial, L"Partial", nullptr},
                  {&m_adopt, L"Adopt Parameterization", L"Adopt reference parameter flow."},
                  {&m_adapt, L"Adapt Degree/Spans", L"Adapt to reference degree && segmentation."},
                  {&m_minimizeChanges, L"Minimize Changes", nullptr},
                  {&m_keepOpposite, L"Keep Opposite Edge", nullptr}};
    for (const auto& c : checks) {
        (void)c.box->Create(this, c.text);
        c.box->SetHeight(kRowHeight);
        if (c.tip) c.box->SetToolTip(c.tip);
    }
    (void)m_blendGroup.Create(this, L"Blend");
    (void)m_blendFlag.Create(this, L"Factor");
    (void)m_blendFactor.Create(this);
    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_matchingCheck.Create(this, L"Matching");
    (void)m_deviationCheck.Create(this, L"Deviation");
    (void)m_matchingOptions.Create(this, L"Options");
    (void)m_deviationOptions.Create(this, L"Options");
    (void)m_adjustScale.Create(this, L"Adjust Scale");

    KAM_String deviationActivity;
    KAM_DeviationAnalysisDefinition::ActivityFlagKey(deviationActivity, kMatchingSurfaceInstance);
    AddComponent(&m_matchingOptions, kAnalysisShowButton);
    AddComponent(&m_deviationOptions, kDeviationShowButton);
    AddComponent(&m_adjustScale, kAdjustScaleButton);
    AddComponent(&m_matchingCheck, KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(""));
    AddComponent(&m_deviationCheck, deviationActivity);
    AddComponent(&m_matchingEdgeButton, kStartMatchingEdgeSelection);
    AddComponent(&m_referenceEdgesButton, kStartReferenceEdgesSelection);
    AddComponent(&m_referenceSurfacesButton, kStartReferenceSurfacesSelection);
    AddComponent(&m_continuityRadio, kContinuity);
    AddComponent(&m_average, kAverageFlag);
    AddComponent(&m_partial, kPartialFlag);
    AddComponent(&m_adopt, kAdoptFlag);
    AddComponent(&m_adapt, kAdaptFlag);
    AddComponent(&m_minimizeChanges, kProjectionFlag);
    AddComponent(&m_keepPosition, kKeepMatchingEdgeFlag);
    AddComponent(&m_keepOpposite, kKeepOppositeEdgeFlag);
    AddComponent(&m_oppositeContinuity, kContinuityFix);
    AddComponent(&m_blendFlag, kBlendFlag);
    AddComponent(&m_blendFactor, kBlendFactor);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW);
    ETSLayoutPane& selection = Framed(*this, all, m_selectionGroup, ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(selection, &m_matchingEdgeButton, ETS_GROW_HORZ);
    ETSLayoutPane& references = selection.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW);
    (void)AddItem(references, &m_referenceEdgesButton, ETS_GROW_HORZ);
    (void)AddItem(references, &m_referenceSurfacesButton, ETS_GROW_HORZ);
    ETSLayoutPane& middle = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW);
    ETSLayoutPane& continuity = Framed(*this, middle, m_continuityGroup, ETSLayoutOrientation::Vertical, ETS_GROW);
    for (int v = 0; v < m_continuityRadio.GetButtonCount(); ++v)
        (void)AddItem(continuity, &m_continuityRadio.Button(v), ETS_GROW_HORZ);
    (void)AddItem(continuity, &m_keepPosition, ETS_GROW);
    (void)AddItem(continuity, &m_advancedButton, ETS_GROW_HORZ);
    ETSLayoutPane& options = Framed(*this, middle, m_optionsGroup, ETSLayoutOrientation::Vertical, ETS_GROW);
    ETSLayoutPane& pair = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW);
    (void)AddItem(pair, &m_average, ETS_GROW);
    (void)AddItem(pair, &m_partial, ETS_GROW);
    for (CWnd* w : {static_cast<CWnd*>(&m_adopt), static_cast<CWnd*>(&m_adapt), static_cast<CWnd*>(&m_minimizeChanges),
                    static_cast<CWnd*>(&m_keepOpposite), static_cast<CWnd*>(&m_oppositeContinuity)})
        (void)AddItem(options, w, ETS_GROW);
    ETSLayoutPane& blend = Framed(*this, all, m_blendGroup, ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(blend, &m_blendFlag, ETS_NORESIZE);
    (void)AddItem(blend, &m_blendFactor, ETS_GROW_HORZ);
    ETSLayoutPane& analysis = Framed(*this, all, m_analysisGroup, ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& checks2 = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)AddItem(checks2, &m_matchingCheck, ETS_GROW_HORZ);
    (void)AddItem(checks2, &m_deviationCheck, ETS_GROW_HORZ);
    ETSLayoutPane& buttons = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    ETSLayoutPane& first = buttons.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(first, &m_matchingOptions, ETS_GROW_HORZ);
    (void)AddItem(first, &m_adjustScale, ETS_GROW_HORZ);
    (void)AddItem(buttons, &m_deviationOptions, ETS_GROW_HORZ);

    CreateSubDialog(m_localAnalysis, KAM_SurfaceMatchingLocalAnalysisDialog::s_windowCreated);
    CreateSubDialog(m_deviation, KAM_SurfaceMatchingDeviationAnalysisDialog::s_windowCreated);

    Template(m_continuityGroupTemplate, this, KAM_ContextMenuItem::kRadioGroup, L"");
    Template(m_partialTemplate, this, KAM_ContextMenuItem::kCheck, L"Partial");
    Template(m_invertTemplate, this, KAM_ContextMenuItem::kCheck, L"Invert");
    Template(m_matchingTemplate, this, KAM_ContextMenuItem::kCheck, L"Matching");
    Template(m_optionsTemplate, this, KAM_ContextMenuItem::kCommand, L"Options");
    Template(m_adjustScaleTemplate, this, KAM_ContextMenuItem::kCommand, L"Adjust Scale");
    Template(m_referenceTemplate, this, KAM_ContextMenuItem::kCommand, L"Reference Selection");
    Template(m_endContinuityTemplate, this, KAM_ContextMenuItem::kRadioGroup, L"");
    Template(m_fixLengthTemplate, this, KAM_ContextMenuItem::kCheck, L"Fixed Length");
    Template(m_endPartialTemplate, this, KAM_ContextMenuItem::kCheck, L"Partial");
}

KAM_ContextMenuItem_ptr KAM_SurfaceMatchingDialogWnd::Copy(KAM_ContextMenu& menu, KAM_ContextMenuItem& item,
                                                           const char* key) {
    KAM_ContextMenuItem_ptr copy = menu.AddItemCopy(item);
    if (copy && key) AddComponent(copy.Get(), key);
    return copy;
}

void KAM_SurfaceMatchingDialogWnd::Create3DTools() {
    const auto title = [this](KAM_ContextMenu& menu, const char* key) {
        KAM_ContextMenuItem header(KAM_ContextMenuItem::kTitle, L" ... ");
        header.Set(this, KAM_ContextMenuItem::kTitle, L" ... ", false, 0, -1, false, false);
        (void)Copy(menu, header, key);
    };
    const auto radios = [this](KAM_ContextMenu& menu, KAM_ContextMenuItem& group, const char* key) {
        (void)menu.AddItemCopy(group);
        for (int v = 0; v < 4; ++v)
            if (KAM_UIComponent_ptr item = menu.AddRadioItem(group, KAM_kContinuityNames[v], v))
                AddComponent(item.Get(), key);
    };

    m_midMenu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    KAM_ContextMenu& mid = *m_midMenu;
    mid.SetOwner(this);
    title(mid, kToolMidHeaderText);
    mid.AddSeparator();
    (void)Copy(mid, m_referenceTemplate, kToolSelectReferenceEdge);
    mid.AddSeparator();
    radios(mid, m_continuityGroupTemplate, kContinuity);
    mid.AddSeparator();
    (void)Copy(mid, m_partialTemplate, kPartialFlag);
    (void)Copy(mid, m_invertTemplate, kInvertFlag);
    mid.AddSeparator();
    mid.BeginSubMenu(L"Analysis");
    (void)Copy(mid, m_matchingTemplate, kToolMatching);
    (void)Copy(mid, m_optionsTemplate, kToolOptions);
    (void)Copy(mid, m_adjustScaleTemplate, kToolAdjustScale);
    mid.EndSubMenu();

    m_midTool = KAM_3DUIPointTool_ptr::Adopt(new KAM_3DUIPointTool);
    m_midTool->Activate();
    m_midTool->SetContextMenu(KAM_AbstractContextMenu_ptr(m_midMenu));
    Add3DComponent(m_midTool.Get(), kPointToolMidEdge);

    m_endMenu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    KAM_ContextMenu& end = *m_endMenu;
    end.SetOwner(this);
    title(end, kToolEndHeaderText);
    end.AddSeparator();
    radios(end, m_endContinuityTemplate, kToolEndContinuity);
    end.AddSeparator();
    (void)Copy(end, m_fixLengthTemplate, kToolEndFixLength);
    (void)Copy(end, m_endPartialTemplate, kToolEndPartial);

    const char* const keys[2] = {kPointToolMinEdge, kPointToolMaxEdge};
    for (int i = 0; i < 2; ++i) {
        m_endTools[i] = KAM_3DUIPointTool_ptr::Adopt(new KAM_3DUIPointTool);
        m_endTools[i]->Activate();
        m_endTools[i]->SetContextMenu(KAM_AbstractContextMenu_ptr(m_endMenu));
        Add3DComponent(m_endTools[i].Get(), keys[i]);
    }
}

void KAM_SurfaceMatchingDialogWnd::Release3DTools() {
    m_endTools[0].Reset();
    m_endTools[1].Reset();
    m_midTool.Reset();
    m_midMenu.Reset();
    m_endMenu.Reset();
    // The next run's radio items take the same ids.
    m_continuityGroupTemplate.SetRadioCount(0);
    m_endContinuityTemplate.SetRadioCount(0);
    KAM_Dialog::Release3DTools();
}

void KAM_SurfaceMatchingDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    if (id == m_advancedButton.GetControlId()) {
        if (code == kClick) ShowSubDialog(m_advanced);
    } else if (id == m_optionsTemplate.GetControlId()) {
        ShowSubDialog(m_localAnalysis);
    } else if (id == m_matchingOptions.GetControlId()) {
        if (code == kClick) ShowSubDialog(m_localAnalysis);
    } else if (id == m_matchingCheck.GetControlId()) {
        if (m_matchingCheck.GetCheck() != BST_CHECKED) m_localAnalysis.ShowHide(false);
    } else if (id == m_deviationOptions.GetControlId()) {
        if (code == kClick) ShowSubDialog(m_deviation);
    } else if (id == m_deviationCheck.GetControlId()) {
        if (m_deviationCheck.GetCheck() != BST_CHECKED) m_deviation.ShowHide(false);
    }
}

void KAM_SurfaceMatchingDialogWnd::DestroySubDialogWindows() {
    for (KAM_Dialog* sub : {static_cast<KAM_Dialog*>(&m_localAnalysis), static_cast<KAM_Dialog*>(&m_deviation),
                            static_cast<KAM_Dialog*>(&m_advanced)})
        if (sub->GetSafeHwnd()) (void)sub->DestroyWindow();
}

int ShowSurfaceMatchingDialog(const KAM_ControlBase_ptr& control) {
    return KAM_SurfaceMatchingDialogWnd::Show(control);
}
