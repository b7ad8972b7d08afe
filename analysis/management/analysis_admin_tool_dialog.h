// KAM_AnalysisAdminToolDialog: the hidden dialog of the background run, which owns the labels'
// point-tool array and their context menu. One window per process, made by the first show.
#pragma once

#include <vector>

#include "ui/context_menu.h"
#include "ui/context_menu_item.h"
#include "ui/dialog.h"
#include "ui/tools/component_array.h"
#include "ui/tools/point_tool.h"
#include "ui/dialog_singleton.h"

class KAM_AnalysisAdminToolDialog : public KAM_Dialog, public KAM_DialogSingleton<KAM_AnalysisAdminToolDialog> {
public:
    explicit KAM_AnalysisAdminToolDialog(CWnd* parent);

    // The seven entry templates.
    void CreateControls(ETSLayoutPane& pane) override;
    // A fresh menu (title, separator, the seven entries) and the label array over one point tool.
    void Create3DTools() override;
    void Release3DTools() override;

    const KAM_ContextMenu_ptr& GetMenu() const { return m_menu; }
    const KAM_3DUIComponentArray_ptr& GetLabels() const { return m_labels; }

private:
    KAM_ContextMenu_ptr m_menu;
    std::vector<KAM_ContextMenuItem_ptr> m_templates;
    KAM_3DUIComponentArray_ptr m_labels;
};

// Makes the window on the first call, binds the control and shows the window; false when the window
// cannot be made.
bool ShowAnalysisAdminToolDialog(const KAM_ControlBase_ptr& control);
