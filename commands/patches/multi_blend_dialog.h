// KAM_MultiBlendDialogWnd: the "Multi Blend" dialog, made once per process and reused by every run:
// the edge selection, the degree and single-surface options, the global edge continuity and split
// definition, the shape factor, and the split-point and star-point tools in the views with their
// context menus (per-edge continuity, split definition and invert; seam continuity and star
// definition).
#pragma once

#include <vector>

#include "commands/patches/multi_blend_control.h"
#include "commands/patches/multi_blend_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/context_menu.h"
#include "ui/context_menu_item.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/slider_edit.h"
#include "ui/spin_edit.h"
#include "ui/tools/component_array.h"

class KAM_MultiBlendDialogWnd : public KAM_Dialog,
                                public KAM_DialogSingleton<KAM_MultiBlendDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_MultiBlendDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void Create3DTools() override;
    void Release3DTools() override;

private:
    KAM_ContextMenuItem_ptr AddTitle(KAM_ContextMenu& menu, const char* key);
    void AddRadios(KAM_ContextMenu& menu, KAM_ContextMenuItem& group, const wchar_t* const* texts, const int* values,
                   int count, const char* key);

    KAM_GroupBox m_selectionGroup, m_optionsGroup, m_continuityGroup, m_splitGroup, m_shapeGroup;
    KAM_Button m_edgesButton;
    KAM_CheckBox m_degreeFlag, m_single, m_crossVariation, m_shapeFlag;
    KAM_SpinEdit m_degreeU, m_degreeV;
    KAM_RadioBox m_continuity, m_split;
    KAM_SliderEdit m_shapeFactor;
    // The menus' four radio groups (edge continuity, split definition, seam continuity, star
    // definition) and the invert item.
    KAM_ContextMenuItem_ptr m_radioGroups[4];
    KAM_ContextMenuItem_ptr m_invertItem;
    KAM_ContextMenu_ptr m_edgeMenu, m_starMenu;
    std::vector<KAM_UIComponent_ptr> m_menuItems;
    KAM_3DUIComponentArray_ptr m_edgeTools, m_starTools;
};

int ShowMultiBlendDialog(const KAM_ControlBase_ptr& control);

class KAM_MultiBlendCommand
    : public KAM_CommandFamily<KAM_MultiBlendOperator, KAM_MultiBlendControl, KAM_MultiBlendDialogWnd> {
    KAM_DECLARE_KIND(KAM_MultiBlendCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_MultiBlendCommand);
