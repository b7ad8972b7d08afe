// The Curve Blend windows: widgets, layout, the curvature options, the end tools and their menu.
#include "commands/blend/curve_blend/blend_curve_dialog.h"

#include "analysis/curvature/curvature_analysis_definition.h"
#include "commands/blend/curve_blend/blend_curve_keys.h"
#include "framework/parameters/parameter_values.h"

using namespace blend_dialog;
using namespace curve_blend;

// The curvature options

void KAM_BlendCurveCurvatureAnalysisDialog::CreateControls(ETSLayoutPane& pane) {
    CreateCurvatureGroup(GroupPane(pane), true, "");
}

void PrepareBlendCurveCurvatureDialog(KAM_Dialog* owner) {
    PrepareSubDialog<KAM_BlendCurveCurvatureAnalysisDialog>(owner);
}

// The panel

KAM_BlendCurveDialogWnd::KAM_BlendCurveDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Curve Blend", kOk | kCancel | kApply | kUndoRedo), m_curvatureOptions(nullptr) {}

KAM_BlendCurveDialogWnd::~KAM_BlendCurveDialogWnd() {
    for (auto& t : m_tools) t.Reset();
    m_menu.Reset();
}

void KAM_BlendCurveDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    const wchar_t* const references[2] = {L"Reference 1", L"Reference 2"};
    for (int i = 0; i < 2; ++i) CreateLatch(m_referenceButtons[i], this, references[i]);
    (void)m_optionGroups[0].Create(this, L"Options 1");
    (void)m_optionGroups[1].Create(this, L"Options 2");
    m_shape.CreateFrame(this);
    for (int i = 0; i < 2; ++i) {
        PlaceContinuityRadios(m_continuity[i], this);
        (void)m_angle[i].Create(this, L"Angle");
        m_angle[i].SetToolTip(L"Requires Surface Edge as Input");
        (void)m_angleEdit[i].Create(this);
        m_shape.CreateSliders(this, i);
        (void)m_join[i].Create(this, L"Join");
        (void)m_trim[i].Create(this, L"Trim");
        m_join[i].SetHeight(kRowHeight);
        m_trim[i].SetHeight(kRowHeight);
    }
    (void)m_continuityGroups[0].Create(this, L"Continuity 1");
    (void)m_continuityGroups[1].Create(this, L"Continuity 2");
    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_curvatureCheck.Create(this, L"Curvature");
    (void)m_optionsButton.Create(this, L"Options");
    (void)m_adjustScaleButton.Create(this, L"Adjust Scale");
    PrepareBlendCurveCurvatureDialog(this);

    for (int i = 0; i < 2; ++i) {
        const char* d = i == 0 ? "0" : "1";
        AddComponent(&m_referenceButtons[i], KAM_String(kStartReferenceSelection) + d);
        AddComponent(&m_continuity[i], KAM_String(kContinuityEdge) + d);
        AddComponent(&m_angle[i], KAM_String(kAngleFlag) + d);
        AddComponent(&m_angleEdit[i], KAM_String(kAngleEdge) + d);
        AddComponent(&m_shape.factorSliders[i], KAM_String(kScaleFactorEdge) + d);
        AddComponent(&m_shape.ratioSliders[i], KAM_String(kLengthRatioEdge) + d);
        AddComponent(&m_join[i], KAM_String(kMergeCurves) + d);
        AddComponent(&m_trim[i], KAM_String(kTrimRefCurve) + d);
    }
    AddComponent(&m_shape.factorLock, kScaleFactorCoupling);
    AddComponent(&m_shape.ratioLock, kLengthRatioCoupling);
    AddComponent(&m_optionsButton, kCurvatureShowButton);
    AddComponent(&m_adjustScaleButton, kCurvatureAdjustScale);
    KAM_String curvatureActivity;
    KAM_CurvatureAnalysisDefinition::ActivityFlagKey(curvatureActivity, KAM_String(""));
    AddComponent(&m_curvatureCheck, curvatureActivity);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = Framed(*this, all, m_selectionGroup, ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(selection, &m_referenceButtons[0], ETS_GROW_HORZ);
    (void)AddItem(selection, &m_referenceButtons[1], ETS_GROW_HORZ);
    ETSLayoutPane& continuity = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    for (int i = 0; i < 2; ++i) {
        ETSLayoutPane& group = ContinuityPane(*this, continuity, m_continuityGroups[i], m_continuity[i]);
        ETSLayoutPane& angle = group.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
        (void)AddItem(angle, &m_angle[i], ETS_NORESIZE);
        (void)AddItem(angle, &m_angleEdit[i], ETS_GROW_HORZ);
    }
    ETSLayoutPane& options = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    for (int i = 0; i < 2; ++i) {
        ETSLayoutPane& group = Framed(*this, options, m_optionGroups[i], ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
        ETSLayoutPane& row = group.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
        (void)AddItem(row, &m_join[i], ETS_NORESIZE);
        (void)AddItem(row, &m_trim[i], ETS_NORESIZE);
    }
    m_shape.Layout(*this, all);
    ETSLayoutPane& analysis = Framed(*this, all, m_analysisGroup, ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& check = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    (void)AddItem(check, &m_curvatureCheck, ETS_NORESIZE, CSize(80, 0));
    ETSLayoutPane& buttons = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    ETSLayoutPane& buttonRow = buttons.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(buttonRow, &m_optionsButton, ETS_GROW_HORZ);
    (void)AddItem(buttonRow, &m_adjustScaleButton, ETS_GROW_HORZ);

    m_radioTemplate.Set(this, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, -1, true, false);
    m_angleTemplate.Set(this, KAM_ContextMenuItem::kCheck, L"Angle", false, 0, -1, true, false);
    m_invertTemplate.Set(this, KAM_ContextMenuItem::kCheck, L"Invert", false, 0, -1, true, false);
    m_resetTemplate.Set(this, KAM_ContextMenuItem::kCommand, L"Reset Shape", false, 0, -1, true, false);
}

void KAM_BlendCurveDialogWnd::Create3DTools() {
    m_menu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    m_menu->SetOwner(this);
    KAM_ContextMenu& menu = *m_menu;
    KAM_ContextMenuItem header(KAM_ContextMenuItem::kTitle, L" ... ");
    header.Set(this, KAM_ContextMenuItem::kTitle, L" ... ", false, 0, -1, false, false);
    if (KAM_ContextMenuItem_ptr copy = menu.AddItemCopy(header)) AddComponent(copy.Get(), kToolHeaderText);
    menu.AddSeparator();
    for (int v = 0; v < 4; ++v)
        if (KAM_UIComponent_ptr item = menu.AddRadioItem(m_radioTemplate, KAM_kContinuityNames[v], v))
            AddComponent(item.Get(), kToolContinuity);
    menu.AddSeparator();
    if (KAM_ContextMenuItem_ptr copy = menu.AddItemCopy(m_angleTemplate)) AddComponent(copy.Get(), kToolAngleFlag);
    if (KAM_ContextMenuItem_ptr copy = menu.AddItemCopy(m_invertTemplate)) AddComponent(copy.Get(), kToolInvert);
    if (KAM_ContextMenuItem_ptr copy = menu.AddItemCopy(m_resetTemplate)) AddComponent(copy.Get(), kToolResetShape);
    for (int i = 0; i < 2; ++i) {
        m_tools[i] = KAM_3DUIVectorTool_ptr::Adopt(new KAM_3DUIVectorTool);
        m_tools[i]->Activate();
        m_tools[i]->SetContextMenu(KAM_AbstractContextMenu_ptr(m_menu));
        Add3DComponent(m_tools[i].Get(), i == 0 ? SideKey(kVectorTool, 0) : SideKey(kVectorTool, 1));
    }
}

void KAM_BlendCurveDialogWnd::Release3DTools() {
    m_menu.Reset();
    for (auto& t : m_tools) t.Reset();
    // The next run's radio items take the same ids.
    m_radioTemplate.SetRadioCount(0);
    KAM_Dialog::Release3DTools();
}

void KAM_BlendCurveDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    if (id == m_optionsButton.GetControlId()) {
        if (code == kClick) m_curvatureOptions.ShowHide(true);
    } else if (id == m_curvatureCheck.GetControlId()) {
        if (m_curvatureCheck.GetCheck() != BST_CHECKED) m_curvatureOptions.ShowHide(false);
    }
}

void KAM_BlendCurveDialogWnd::DestroySubDialogWindows() {
    if (m_curvatureOptions.GetSafeHwnd()) (void)m_curvatureOptions.DestroyWindow();
}

int ShowBlendCurveDialog(const KAM_ControlBase_ptr& control) { return KAM_BlendCurveDialogWnd::Show(control); }
