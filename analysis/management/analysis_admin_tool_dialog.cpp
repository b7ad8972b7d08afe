// The background run's hidden dialog: the labels' context menu and point-tool array.
#include "analysis/management/analysis_admin_tool_dialog.h"

#include <iterator>
#include <memory>

namespace {

struct Entry {
    const wchar_t* text;
    const char* name;
    bool isDefault;
};
// In menu order; "Edit..." is what a double click on a label runs.
constexpr Entry kEntries[] = {
    {L"Edit...", "EditAnalysis", true},       {L"Management...", "StartAdmin", false},
    {L"Activate", "ActivateAnalysis", false}, {L"Deactivate", "DeactivateAnalysis", false},
    {L"Delete", "DeleteAnalysis", false},     {L"Hide Handle", "HideTool", false},
    {L"Reset Position", "ResetTool", false},
};

}  // namespace

KAM_AnalysisAdminToolDialog::KAM_AnalysisAdminToolDialog(CWnd* parent)
    : KAM_Dialog(parent, L"Analysis Management", kResizable) {}

void KAM_AnalysisAdminToolDialog::CreateControls(ETSLayoutPane&) {
    m_templates.clear();
    for (const Entry& e : kEntries) {
        const KAM_ContextMenuItem_ptr item =
            KAM_ContextMenuItem_ptr::Adopt(new KAM_ContextMenuItem(KAM_ContextMenuItem::kCommand, e.text));
        item->Set(this, KAM_ContextMenuItem::kCommand, e.text, e.isDefault, 0, -1, true, false);
        m_templates.push_back(item);
    }
}

void KAM_AnalysisAdminToolDialog::Create3DTools() {
    m_menu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    m_menu->SetOwner(this);
    KAM_ContextMenuItem title(KAM_ContextMenuItem::kTitle, L" ... ");
    title.Set(nullptr, KAM_ContextMenuItem::kTitle, L" ... ", false, 0, -1, false, false);
    const KAM_ContextMenuItem_ptr header = m_menu->AddItemCopy(title);
    AddComponent(header.Get(), "AnalysisHeaderText");
    m_menu->AddSeparator();
    for (size_t i = 0; i < m_templates.size() && i < std::size(kEntries); ++i) {
        const KAM_ContextMenuItem_ptr copy = m_menu->AddItemCopy(*m_templates[i]);
        AddComponent(copy.Get(), kEntries[i].name);
    }
    const KAM_3DUIPointTool_ptr tool = KAM_3DUIPointTool_ptr::Adopt(new KAM_3DUIPointTool);
    tool->SetContextMenu(KAM_AbstractContextMenu_ptr(m_menu));
    m_labels = KAM_3DUIComponentArray_ptr::Adopt(new KAM_3DUIComponentArray(KAM_3DUIComponent_ptr(tool)));
    m_labels->KAM_3DUIComponent::Activate();
    Add3DComponent(m_labels.Get(), "AnalysisAdminToolArray");
}

void KAM_AnalysisAdminToolDialog::Release3DTools() {
    m_labels.Reset();
    m_menu.Reset();
    KAM_Dialog::Release3DTools();
}

bool ShowAnalysisAdminToolDialog(const KAM_ControlBase_ptr& control) {
    (void)KAM_AnalysisAdminToolDialog::Show(control);
    return KAM_AnalysisAdminToolDialog::Instance() != nullptr;
}
