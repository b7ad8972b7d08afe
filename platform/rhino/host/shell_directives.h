// What a person does with the plug-ins' shell: `@menu "Title > Sub > Item"` chooses a menu-bar item
// (its id goes to the owning plug-in's OnPlugInMenuCommand, in that plug-in's module state), `@help
// Name` asks a command for its help URL, `@toolbar "Toolbar" "tooltip"` presses a button of a shown
// toolbar (its macro runs through RunScript), and `@dump menus|toolbars F` writes the menu bar or the
// toolbar collections, `@displaymode rename "Old" "New"` renames a display mode and `@dump displaymodes
// F` writes them; `@dock "Bar name" show|hide` shows or hides a dock bar and `@dump dockbars F` writes
// them; `@options` opens the Options dialog with every loaded plug-in's pages, `@options ok` applies
// them in order and closes it, `@options cancel` closes it. A missing, ambiguous or greyed path, a hidden toolbar, an
// unknown command, button or mode, and a name another mode has, are script errors.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/rhino/host/script_parser.h"
#include "platform/windows/user/win_user_types.h"

namespace kamhost {

class PlugInLoader;

class ShellDirectives {
public:
    // transcript records one JSON line; window prints to the command window.
    ShellDirectives(const PlugInLoader& plugins, std::function<void(nlohmann::json)> transcript,
                    std::function<void(const std::string&)> window)
        : m_plugins(plugins), m_transcript(std::move(transcript)), m_window(std::move(window)) {}

    // False for a directive that is not one of these; error is a script error's text, empty when
    // the directive succeeded.
    bool Run(const std::string& directive, const std::vector<ScriptToken>& t, std::string& error);
    // False for a dump that is not one of these (menus, toolbars, displaymodes, dockbars).
    bool Dump(const std::string& what, nlohmann::json& out) const;
    // The window of the open Options dialog's page of that title; null when none is open.
    static HWND FindOptionsPage(const std::string& title);
    // Cancels an open Options dialog: every page destroyed in its module's state, then the window.
    static void CloseOptions();
    // A new run: no Options dialog, no dock bars, an empty menu bar and no toolbars.
    static void Reset();

private:
    void Menu(const std::vector<ScriptToken>& t);
    void Help(const std::vector<ScriptToken>& t);
    void ToolBar(const std::vector<ScriptToken>& t);
    void DisplayMode(const std::vector<ScriptToken>& t);
    void Dock(const std::vector<ScriptToken>& t);
    void OptionsDialog(const std::vector<ScriptToken>& t);

    const PlugInLoader& m_plugins;
    std::function<void(nlohmann::json)> m_transcript;
    std::function<void(const std::string&)> m_window;
};

}  // namespace kamhost
