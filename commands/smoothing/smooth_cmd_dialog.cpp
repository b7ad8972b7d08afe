// KAM_SmoothCmdDialogWnd: the "Smoothing" dialog; see smooth_cmd_dialog.h.
#include "commands/smoothing/smooth_cmd_dialog.h"

#include "commands/smoothing/smooth_cmd_keys.h"

using namespace smoothing;

namespace {
constexpr int kRadioHeight = 16;
constexpr int kLockSpacer = 21;
const wchar_t* const kChoices[3] = {L"Free", L"Position (G\u00b0)", L"Tangency (G\u00b9)"};
}  // namespace

KAM_SmoothCmdDialogWnd::KAM_SmoothCmdDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Smoothing", kOk | kCancel | kApply | kUndoRedo | kNoGap) {}

void KAM_SmoothCmdDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    // Pressed while the pick runs; a click starts it.
    m_objectButton.SetMode(KAM_Button::kCheck);
    (void)m_objectButton.Create(this, L"Curve / Surface");
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_factorULabel.Create(this, L"Factor U");
    (void)m_factorVLabel.Create(this, L"Factor V");
    AddComponent(&m_factorU, kFactorU);
    (void)m_factorU.Create(this);
    AddComponent(&m_factorV, kFactorV);
    (void)m_factorV.Create(this);
    (void)m_lock.Create(this);
    m_lock.SetToolTip(L"Smoothing Factor Coupling");
    (void)m_blendLabel.Create(this, L"Undo");
    AddComponent(&m_blend, kEfficiencyFactor);
    (void)m_blend.Create(this);
    (void)m_keepGroup.Create(this, L"Keep Ends/Edges");
    m_continuity.Place(this);
    for (int k = 0; k < 3; ++k) (void)m_continuity.AddButton(kChoices[k], k - 1);
    m_continuity.SetHeight(kRadioHeight);
    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_deviationCheck.Create(this, L"Max. Deviation");
    (void)m_deviationValue.Create(this, L"");
    (void)m_deviationValue.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    m_deviationValue.SetPrecision(6);

    AddComponent(&m_objectButton, kSelectButton);
    AddComponent(&m_lock, kFactorCoupling);
    AddComponent(&m_continuity, kFixContinuity);
    AddComponent(&m_deviationCheck, kDeviationValueFlag);
    AddComponent(&m_deviationValue, kDeviationValue);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_objectButton);
    ETSLayoutPane& options = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(options, &m_optionsGroup);
    ETSLayoutPane& uColumn = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)AddItem(uColumn, &m_factorULabel);
    (void)AddItem(uColumn, &m_factorU, ETS_GROW_HORZ);
    ETSLayoutPane& vColumn = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)AddItem(vColumn, &m_factorVLabel);
    (void)AddItem(vColumn, &m_factorV, ETS_GROW_HORZ);
    ETSLayoutPane& blendColumn = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    ETSLayoutPane& lockRow = blendColumn.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 0);
    (void)AddItem(lockRow, &m_lock, ETS_NORESIZE);
    (void)lockRow.AddGrowingGap();
    (void)AddItem(blendColumn, &m_blendLabel, ETS_NORESIZE, CSize(0, kLockSpacer));
    (void)AddItem(blendColumn, &m_blend, ETS_GROW_HORZ);
    ETSLayoutPane& keep = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(keep, &m_keepGroup);
    for (int k = 0; k < m_continuity.GetButtonCount(); ++k) (void)AddItem(keep, &m_continuity.Button(k), ETS_NORESIZE);
    ETSLayoutPane& analysis = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(analysis, &m_analysisGroup);
    (void)AddItem(analysis, &m_deviationCheck);
    (void)AddItem(analysis, &m_deviationValue, ETS_GROW_HORZ);

    m_endGroup.Set(this, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, -1, true, false);
    m_edgeGroup.Set(this, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, -1, true, false);
}

KAM_ContextMenu_ptr KAM_SmoothCmdDialogWnd::MakeContinuityMenu(const char* header, const char* key,
                                                               KAM_ContextMenuItem& group) {
    KAM_ContextMenu_ptr menu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    menu->SetOwner(this);
    KAM_ContextMenuItem title(KAM_ContextMenuItem::kTitle, L" ... ");
    title.Set(nullptr, KAM_ContextMenuItem::kTitle, L" ... ", false, 0, -1, false, false);
    const KAM_ContextMenuItem_ptr head = menu->AddItemCopy(title);
    AddComponent(head.Get(), header);
    m_menuItems.push_back(KAM_UIComponent_ptr(head));
    menu->AddSeparator();
    for (int k = 0; k < 3; ++k) {
        KAM_UIComponent_ptr item = menu->AddRadioItem(group, kChoices[k], k - 1);
        if (!item) continue;
        AddComponent(item.Get(), key);
        m_menuItems.push_back(item);
    }
    return menu;
}

void KAM_SmoothCmdDialogWnd::Create3DTools() {
    m_endMenu = MakeContinuityMenu(kToolEndHeaderText, kToolEndFixContinuity, m_endGroup);
    for (int i = 0; i < 2; ++i) {
        m_endTools[i] = KAM_3DUIPointTool_ptr::Adopt(new KAM_3DUIPointTool);
        m_endTools[i]->Activate();
        m_endTools[i]->SetContextMenu(KAM_AbstractContextMenu_ptr(m_endMenu));
        Add3DComponent(m_endTools[i].Get(), kEndTool[i]);
    }
    m_edgeMenu = MakeContinuityMenu(kToolEdgeHeaderText, kToolEdgeFixContinuity, m_edgeGroup);
    for (int e = 0; e < 4; ++e) {
        m_edgeTools[e] = KAM_3DUIPointTool_ptr::Adopt(new KAM_3DUIPointTool);
        m_edgeTools[e]->Activate();
        m_edgeTools[e]->SetContextMenu(KAM_AbstractContextMenu_ptr(m_edgeMenu));
        Add3DComponent(m_edgeTools[e].Get(), kEdgeTool[e]);
    }
}

void KAM_SmoothCmdDialogWnd::Release3DTools() {
    for (KAM_3DUIPointTool_ptr& t : m_endTools) t.Reset();
    for (KAM_3DUIPointTool_ptr& t : m_edgeTools) t.Reset();
    m_menuItems.clear();
    m_endMenu.Reset();
    m_edgeMenu.Reset();
    m_endGroup.Set(this, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, -1, true, false);
    m_edgeGroup.Set(this, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, -1, true, false);
    KAM_Dialog::Release3DTools();
}

int ShowSmoothCmdDialog(const KAM_ControlBase_ptr& control) { return KAM_SmoothCmdDialogWnd::Show(control); }
