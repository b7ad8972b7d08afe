// The light-lines dialog: widgets, keys, layout and the direction tool.
#include "analysis/sections/light_lines_dialog.h"

#include <memory>

#include "analysis/sections/light_lines_control.h"
#include "analysis/sections/light_lines_operator.h"
#include "platform/mfc/afx_win_app.h"
#include "ui/dialog_layout.h"

namespace {

// The context menu's commands with their values.
struct MenuCommand {
    const wchar_t* text;
    int value;
    const char* key;
    bool isDefault;
};
constexpr MenuCommand kMenuCommands[] = {{L"Set X Direction", 11, KAM_LightLinesControl::kSetXDirection, false},
                                         {L"Set Y Direction", 12, KAM_LightLinesControl::kSetYDirection, false},
                                         {L"Set Z Direction", 13, KAM_LightLinesControl::kSetZDirection, false},
                                         {L"Invert Direction", 14, KAM_LightLinesControl::kInvertDirection, true}};

}  // namespace

KAM_LightLinesDialogWnd::KAM_LightLinesDialogWnd(CWnd* parent) : KAM_Dialog(parent, L"Light Lines Analysis", kOk) {}

void KAM_LightLinesDialogWnd::CreateControls(ETSLayoutPane& pane) {
    using Op = KAM_LightLinesOperator;
    (void)m_visibilityBox.Create(this, L"Visibility");
    (void)m_enable.Create(this, L"Enable");
    (void)m_transparent.Create(this, L"Transparent");
    (void)m_optionsBox.Create(this, L"Options");
    (void)m_colorLabel.Create(this, L"Color");
    (void)m_color.Create(this, false);
    m_color.AddItem(L"Light", 0);
    m_color.AddItem(L"Colored", 1);
    m_color.AddItem(L"Black&White", 2);
    (void)m_cyclesLabel.Create(this, L"Cycles");
    (void)m_cycles.Create(this);
    (void)m_modeLabel.Create(this, L"Mode");
    (void)m_mode.Create(this, false);
    m_mode.AddItem(L"Direction", 0);
    m_mode.AddItem(L"Cylinder", 1);
    (void)m_directionBox.Create(this, L"Direction");
    (void)m_direction.Create(this, 4);
    (void)m_x.Create(this, L"X");
    (void)m_y.Create(this, L"Y");
    (void)m_z.Create(this, L"Z");

    AddComponent(&m_enable, Op::kEnable);
    AddComponent(&m_transparent, Op::kTransparent);
    AddComponent(&m_color, Op::kMode);
    AddComponent(&m_cycles, Op::kCycles);
    AddComponent(&m_mode, Op::kProjection);
    AddComponent(&m_direction, Op::kDirection);
    AddComponent(&m_x, KAM_LightLinesControl::kSetXDirection);
    AddComponent(&m_y, KAM_LightLinesControl::kSetYDirection);
    AddComponent(&m_z, KAM_LightLinesControl::kSetZDirection);

    ETSLayoutPane& visibility = Framed(*this, pane, m_visibilityBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(visibility, &m_enable, ETS_GROW_HORZ);
    (void)AddItem(visibility, &m_transparent, ETS_GROW_HORZ);
    ETSLayoutPane& options = Framed(*this, pane, m_optionsBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& cycles = Row(options);
    (void)AddItem(cycles, &m_cyclesLabel, ETS_NORESIZE);
    (void)AddItem(cycles, &m_cycles, ETS_GROW_HORZ);
    ETSLayoutPane& lists = Row(options);
    ETSLayoutPane& labels = lists.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    ETSLayoutPane& boxes = lists.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)AddItem(labels, &m_colorLabel, ETS_NORESIZE);
    (void)AddItem(labels, &m_modeLabel, ETS_NORESIZE);
    (void)AddItem(boxes, &m_color, ETS_GROW_HORZ);
    (void)AddItem(boxes, &m_mode, ETS_GROW_HORZ);
    ETSLayoutPane& direction = Framed(*this, pane, m_directionBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(direction, &m_direction, ETS_GROW_HORZ, CSize(180, 48));
    ETSLayoutPane& buttons = Row(direction);
    (void)AddItem(buttons, &m_x, ETS_GROW_HORZ);
    (void)AddItem(buttons, &m_y, ETS_GROW_HORZ);
    (void)AddItem(buttons, &m_z, ETS_GROW_HORZ);
}

void KAM_LightLinesDialogWnd::Create3DTools() {
    m_menu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    m_menu->SetOwner(this);
    KAM_ContextMenuItem title(KAM_ContextMenuItem::kTitle, L" Light Lines Direction ");
    title.Set(nullptr, KAM_ContextMenuItem::kTitle, L" Light Lines Direction ", false, 0, -1, false, false);
    (void)m_menu->AddItemCopy(title);
    m_menu->AddSeparator();
    std::vector<KAM_ContextMenuItem_ptr> items;
    for (const MenuCommand& c : kMenuCommands) {
        KAM_ContextMenuItem source(KAM_ContextMenuItem::kCommand, c.text);
        source.Set(nullptr, KAM_ContextMenuItem::kCommand, c.text, c.isDefault, c.value, -1, true, false);
        items.push_back(m_menu->AddItemCopy(source));
    }
    m_tool = KAM_3DUIDirectionLightTool_ptr::Adopt(new KAM_3DUIDirectionLightTool);
    m_tool->Activate();
    m_tool->SetContextMenu(KAM_AbstractContextMenu_ptr(m_menu));
    Add3DComponent(m_tool.Get(), KAM_LightLinesOperator::kDirection);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]) AddComponent(items[i].Get(), kMenuCommands[i].key);
    m_tool->SetEnabled(true);
    m_tool->SetVisible(true);
}

void KAM_LightLinesDialogWnd::Release3DTools() {
    KAM_Dialog::Release3DTools();
    m_tool.Reset();
    m_menu.Reset();
}

int ShowLightLinesDialog(const KAM_ControlBase_ptr& control) { return KAM_LightLinesDialogWnd::Show(control); }
