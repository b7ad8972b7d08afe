// The context-menu fixture shared by the menu tests and their host plug-in: an operator with a wide
// text, two bools, an int and a double; a control over it; and a dialog that builds its tool's menu
// when a control is attached, as command dialogs do.
#pragma once

#include <vector>

#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/par_factory.h"
#include "ui/context_menu.h"
#include "ui/dialog.h"
#include "ui/menu.h"

namespace menu_fixture {

class MenuOperator : public KAM_CmdOperatorBase {
public:
    MenuOperator() { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = KAM_ParFactory::CreateRootParameterList("Menu", 1);
        KAM_ParFactory::CreateWStringParameter(m_parameterList, "Title", L"Blend", 1);
        KAM_ParFactory::CreateBoolParameter(m_parameterList, "Flag", true, 1);
        KAM_ParFactory::CreateBoolParameter(m_parameterList, "Trigger", false, 1);
        KAM_ParFactory::CreateIntParameter(m_parameterList, "Mode", 1, 1);
        KAM_ParFactory::CreateDoubleParameter(m_parameterList, "Length", 2.0, 1);
    }
    int Execute(int) override { return 0; }
};

class MenuControl : public KAM_CmdControlBase {
public:
    MenuControl(const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list)
        : KAM_CmdControlBase(1, op, list) {}
    void UpdateEnableStates() override {}
};

// A dialog that builds its tool's menu when a control is attached, as command dialogs do: a title,
// a separator, a check entry, a trigger (the default), a radio group of three and a nested sub-menu.
class MenuDialog : public KAM_Dialog {
public:
    MenuDialog() : KAM_Dialog(nullptr, L"Menus", 0) {}
    void Create3DTools() override {
        menu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
        menu->SetOwner(this);
        Register(Copy(KAM_ContextMenuItem::kTitle, L"", false), "Title");
        menu->AddSeparator();
        Register(Copy(KAM_ContextMenuItem::kCheck, L"Flag", false), "Flag");
        Register(Copy(KAM_ContextMenuItem::kCommand, L"Reset", true), "Trigger");
        group = Copy(KAM_ContextMenuItem::kRadioGroup, L"", false);
        if (registerGroup) Register(group, "Mode");
        const wchar_t* names[] = {L"Zero", L"One", L"Two"};
        for (int v = 0; v < 3; ++v) {
            radios[v] = menu->AddRadioItem(*group, names[v], v);
            Register(radios[v], "Mode");
        }
        menu->BeginSubMenu(L"More");
        menu->BeginSubMenu(L"Deeper");
        deep = Copy(KAM_ContextMenuItem::kCommand, L"Deep", false);
        menu->EndSubMenu();
        menu->EndSubMenu();
    }
    void AdjustContextMenu(const KAM_ContextMenu_ptr& shown, KAM_Menu* popup) override {
        ++adjusted;
        adjustedMenu = shown.Get();
        if (extraId) (void)popup->AppendItem(L"Extra", extraId, 77, true, false);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        const auto* r = reinterpret_cast<const NMHDR*>(lParam);
        notes.push_back(
            {static_cast<int>(wParam), r->hwndFrom, static_cast<int>(r->idFrom), static_cast<int>(r->code)});
        return KAM_Dialog::OnNotify(wParam, lParam, result);
    }
    // As a pick that ends the run: the entries unregistered, then the tool with its menu released.
    void OnCommandHook(int, int, NMHDR*) override {
        if (!dropMenuOnPick) return;
        RemoveContextMenuItems();
        menu.Reset();
    }

    KAM_ContextMenuItem_ptr Copy(int kind, const wchar_t* text, bool isDefault) {
        KAM_ContextMenuItem source(kind, text);
        source.Set(nullptr, kind, text, isDefault, 0, -1, true, false);
        source.SetControlId(-1);  // so that the copy draws its own
        return menu->AddItemCopy(source);
    }
    template <class P>
    void Register(const P& item, const char* key) {
        AddComponent(item.Get(), key);
    }

    struct Note {
        int chosen;
        HWND from;
        int notifier;
        int code;
    };
    KAM_ContextMenu_ptr menu;
    KAM_ContextMenuItem_ptr group, deep;
    KAM_UIComponent_ptr radios[3];
    std::vector<Note> notes;
    int adjusted = 0;
    KAM_ContextMenu* adjustedMenu = nullptr;
    int extraId = 0;
    bool registerGroup = false;
    bool dropMenuOnPick = false;
};

}  // namespace menu_fixture
