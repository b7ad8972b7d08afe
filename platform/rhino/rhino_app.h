// CRhinoApp and RhinoApp(): the one application object of the process (in the platform library), its
// active document and view, the command window and the application settings.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_string.h"
#include "platform/windows/user/win_user_types.h"

class CRhinoDoc;
class CRhinoPlugIn;
class CRhinoUiToolBarManager;
class CRhinoView;
class CRhinoCommand;
class CRhinoEventWatcher;

class KAM_PLATFORM_API CRhinoAppFileSettings {
public:
    ON_wString m_autosave_file;  // the automatic-save file name the host writes to
};

// The display's OpenGL settings: whether hardware acceleration is on (the host's default; `@probe
// gl.acceleration 0` switches it off for a run).
class KAM_PLATFORM_API CRhinoAppOpenGLSettings {
public:
    bool m_bHardwareAcceleration = true;
};

// Modelling aids: the arrow-key nudge steps (plain, with Shift, with Ctrl), whether nudging takes the
// Alt key held with the arrows, and whether object snap is on (`@setting` sets them for a run).
class KAM_PLATFORM_API CRhinoAppModelAidSettings {
public:
    double m_nudgekey_step = 1.0;
    double m_shift_nudgekey_step = 10.0;
    double m_ctrl_nudgekey_step = 0.1;
    bool m_alt_plus_arrow = false;
    bool m_osnap = false;
};

class KAM_PLATFORM_API CRhinoAppSettings {
public:
    CRhinoAppModelAidSettings& ModelAidSettings() { return m_model_aid; }
    const CRhinoAppModelAidSettings& ModelAidSettings() const { return m_model_aid; }
    CRhinoAppFileSettings& FileSettings() { return m_file; }
    const CRhinoAppFileSettings& FileSettings() const { return m_file; }
    CRhinoAppOpenGLSettings& OpenGLSettings() { return m_gl; }
    const CRhinoAppOpenGLSettings& OpenGLSettings() const { return m_gl; }
    // The colour views clear to in the default fill mode.
    ON_Color ViewportBackgroundColor() const { return m_viewport_background; }
    void SetViewportBackgroundColor(ON_Color colour) { m_viewport_background = colour; }

private:
    CRhinoAppFileSettings m_file;
    CRhinoAppOpenGLSettings m_gl;
    CRhinoAppModelAidSettings m_model_aid;
    ON_Color m_viewport_background{190, 190, 190};
};

class KAM_PLATFORM_API CRhinoApp {
public:
    CRhinoApp();
    CRhinoApp(const CRhinoApp&) = delete;
    CRhinoApp& operator=(const CRhinoApp&) = delete;
    ~CRhinoApp();
    // So that RhinoApp().X() and RhinoApp()->X() both read as the program writes them.
    CRhinoApp* operator->() { return this; }

    // Queries: null when there is none
    CRhinoDoc* ActiveDoc() const { return m_doc.get(); }
    CRhinoView* ActiveView() const { return m_active_view; }
    CRhinoAppSettings& AppSettings() { return m_settings; }
    const CRhinoCommand* RunningCommand() const { return m_running_command; }

    // The command window: the format is formatted with the Windows conventions (WinFormatW); texts
    // that come from users belong in the arguments. Goes to the print handler, else to stdout.
    void Print(const wchar_t* format, ...);
    // Runs the script's commands synchronously; true when the (last) command succeeded. Its text
    // answers the commands' getters before the user does; a `!` ends the innermost open get at its
    // next loop turn, and the text after it runs at once, in place. False without a host.
    bool RunScript(const wchar_t* script, int echo_mode = 1);

    // The menu bar (rhino_menu_bar.h). True, with the bar and the menu's position in it, for a menu
    // of that title (ASCII case ignored); false, with a null bar and -1, when there is none.
    bool FindRhinoMenuItem(const wchar_t* title, HMENU& bar, int& index) const;
    // The popup joins the bar under the title, owned by the plug-in; false as
    // CRhinoPlugIn::InsertPlugInMenuToRhinoMenu, and for a null plug-in.
    bool AddMenu(HMENU popup, const wchar_t* title, CRhinoPlugIn* plugin);

    // The toolbars (rhino_toolbar.h): one manager for the process, emptied at each run's start.
    CRhinoUiToolBarManager& RhinoUiToolBarManager();

    // The application: the command line it was started with (kamhost's --command-line text, empty
    // without one), and its version, V5 SR kExeServiceRelease.
    static constexpr int kExeVersion = 5;
    static constexpr int kExeServiceRelease = 14;
    const wchar_t* CommandLine() const { return m_command_line; }
    int ExeVersion() const { return kExeVersion; }
    int ExeServiceRelease() const { return kExeServiceRelease; }

    // Host controls.
    void SetCommandLine(const wchar_t* text) { m_command_line = text; }
    // A new empty document becomes the active one; the old one hears OnCloseDocument and is freed.
    CRhinoDoc* NewDocument();
    // Fires OnCloseDocument and frees the document; nothing without one.
    void CloseDocument();
    void SetPrintHandler(void (*handler)(void* context, const wchar_t* text), void* context);
    void SetScriptRunner(bool (*runner)(void* context, const wchar_t* script, int echo_mode), void* context);
    // A run that outlives its command's RunCommand (a modeless dialog, whose RunCommand answers success
    // once the run starts) reports its own result when it ends by OK or Cancel, naming the command
    // that started it (RunningCommand() at its start; null reports nothing): a CRhinoCommand::result.
    // The host's handler records it; nothing happens without one.
    void EndCommandRun(const CRhinoCommand* command, int result);
    void SetRunEndHandler(void (*handler)(void* context, const CRhinoCommand* command, int result), void* context);
    void SetRunningCommand(const CRhinoCommand* command) { m_running_command = command; }
    // Views belong to the application's main window; the document lists them.
    void AddView(std::unique_ptr<CRhinoView> view);
    void RemoveAllViews();
    int ViewCount() const { return static_cast<int>(m_views.size()); }
    CRhinoView* View(int i) const;         // null outside the range
    void SetActiveView(CRhinoView* view);  // fires OnSetActiveView when it changes
    // The thread that may edit documents and hears events: the one that built the application,
    // until the host names another.
    void SetUiThread(std::thread::id id) { m_ui_thread = id; }
    bool OnUiThread() const { return std::this_thread::get_id() == m_ui_thread; }

private:
    std::unique_ptr<CRhinoDoc> m_doc;
    std::vector<std::unique_ptr<CRhinoView>> m_views;
    CRhinoView* m_active_view = nullptr;
    CRhinoAppSettings m_settings;
    const CRhinoCommand* m_running_command = nullptr;
    void (*m_print)(void*, const wchar_t*) = nullptr;
    void* m_print_context = nullptr;
    bool (*m_script_runner)(void*, const wchar_t*, int) = nullptr;
    void (*m_run_end)(void*, const CRhinoCommand*, int) = nullptr;
    void* m_run_end_context = nullptr;
    void* m_script_context = nullptr;
    std::thread::id m_ui_thread;
    ON_wString m_command_line;
};

KAM_PLATFORM_API CRhinoApp& RhinoApp();
