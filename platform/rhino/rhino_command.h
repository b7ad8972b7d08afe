// CRhinoCommand: a command the host runs by name. Command objects register themselves when they are
// built: into the open loading record while a plug-in loads (the host lists them once the plug-in is
// accepted), else into the application's command table at once; the destructor takes them out of
// either. Names match with case ignored; a leading _ asks for the English name only.
//
// RunCommand answers success (0), cancel (1) or failure (3); the host fires OnBeginCommand before it
// and OnEndCommand after it, and the running command is the one undo records carry.
#pragma once

#include "platform/opennurbs/on_string.h"
#include "platform/opennurbs/on_uuid.h"

class CRhinoDoc;
class CRhinoPlugIn;

class KAM_PLATFORM_API CRhinoCommandContext {
public:
    enum command_style : int { interactive_ui = 0, script_ui = 1 };
    CRhinoCommandContext(CRhinoDoc* doc, command_style style) : m_doc(doc), m_style(style) {}
    CRhinoDoc* Document() const { return m_doc; }
    bool IsInteractive() const { return m_style == interactive_ui; }

    CRhinoDoc* m_doc;
    command_style m_style;
};

class KAM_PLATFORM_API CRhinoCommand {
public:
    // Results a command returns to the host.
    enum result : int { success = 0, cancel = 1, nothing = 2, failure = 3 };

    explicit CRhinoCommand(bool transparent = false, bool do_not_repeat = false, const CRhinoPlugIn* plugin = nullptr,
                           bool test_command = false);
    CRhinoCommand(const CRhinoCommand&) = delete;
    CRhinoCommand& operator=(const CRhinoCommand&) = delete;
    virtual ~CRhinoCommand();  // leaves the record or table that holds it

    virtual ON_UUID CommandUUID() const = 0;
    virtual const wchar_t* EnglishCommandName() = 0;
    virtual const wchar_t* LocalCommandName() { return EnglishCommandName(); }
    virtual result RunCommand(const CRhinoCommandContext& context);
    // The command's help page, for the host's help on it; the base has none: an empty text and false.
    virtual bool ContextHelpURL(ON_wString& url) const;

    bool IsTestCommand() const { return m_test; }
    bool IsTransparent() const { return m_transparent; }

protected:
    // The host's own built-ins, which the directives run: kept out of the table.
    struct unlisted_t {};
    explicit CRhinoCommand(unlisted_t);

private:
    bool m_transparent = false;
    bool m_test = false;
};

// A test command: hidden from menus, registered and run by script like any other.
class KAM_PLATFORM_API CRhinoTestCommand : public CRhinoCommand {
public:
    explicit CRhinoTestCommand(bool transparent = false, bool do_not_repeat = false,
                               const CRhinoPlugIn* plugin = nullptr)
        : CRhinoCommand(transparent, do_not_repeat, plugin, true) {}
};

// A command that runs a script of other commands.
class KAM_PLATFORM_API CRhinoScriptCommand : public CRhinoCommand {
public:
    explicit CRhinoScriptCommand(bool transparent = false, bool do_not_repeat = false,
                                 const CRhinoPlugIn* plugin = nullptr)
        : CRhinoCommand(transparent, do_not_repeat, plugin, false) {}
};

// The application's command table, in registration order.
class KAM_PLATFORM_API CRhinoCommandTable {
public:
    // "_Name" matches English names only; "Name" English or local ones; case ignored. Null when none.
    static CRhinoCommand* Find(const wchar_t* name);
    static int Count();
    static CRhinoCommand* At(int i);  // null outside the range
};
