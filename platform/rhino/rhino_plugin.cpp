// The registry of plug-ins and commands: loading records, the command table, the loaded plug-ins;
// and the base members of CRhinoCommand and CRhinoPlugIn.
#include "platform/rhino/rhino_plugin.h"

#include <algorithm>
#include <cwctype>

#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_plugin_registry.h"

namespace {

// Touched only on the thread that loads plug-ins and builds commands (the UI thread).
struct Registry {
    RhinoLoadingRecord* open = nullptr;
    std::vector<RhinoLoadingRecord*> records;  // every record not yet forgotten, the open one included
    std::vector<CRhinoCommand*> table;
    std::vector<CRhinoPlugIn*> plugins;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

template <class T>
void Erase(std::vector<T*>& v, const T* p) {
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

bool SameName(const wchar_t* a, const wchar_t* b) {
    if (!a || !b || !*a) return false;
    for (; *a && *b; ++a, ++b)
        if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b))) return false;
    return *a == *b;
}

}  // namespace

void RhinoOpenLoadingRecord(RhinoLoadingRecord* record) {
    Registry& r = TheRegistry();
    r.open = record;
    if (record && std::find(r.records.begin(), r.records.end(), record) == r.records.end()) r.records.push_back(record);
}

void RhinoForgetLoadingRecord(RhinoLoadingRecord* record) {
    Registry& r = TheRegistry();
    if (r.open == record) r.open = nullptr;
    Erase(r.records, record);
}

bool RhinoListCommands(const std::vector<CRhinoCommand*>& commands, std::string& why) {
    Registry& r = TheRegistry();
    for (size_t i = 0; i < commands.size(); ++i) {
        const wchar_t* name = commands[i]->EnglishCommandName();
        const ON_UUID id = commands[i]->CommandUUID();
        // Those listed, then those of the batch before this one.
        std::vector<CRhinoCommand*> before = r.table;
        before.insert(before.end(), commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(i));
        bool taken = !name || !*name;
        for (CRhinoCommand* c : before) taken = taken || SameName(c->EnglishCommandName(), name);
        if (taken) {
            why = "the command name \"" + ON_String(name ? name : L"").Std() + "\" is empty or taken";
            return false;
        }
        for (CRhinoCommand* c : before) {
            if (c->CommandUUID() == id) {
                why = "the command id " + ON_UuidToString(id).Std() + " of \"" + ON_String(name).Std() +
                      "\" is taken by \"" + ON_String(c->EnglishCommandName()).Std() + "\"";
                return false;
            }
        }
    }
    r.table.insert(r.table.end(), commands.begin(), commands.end());
    return true;
}

void RhinoUnlistCommand(CRhinoCommand* command) { Erase(TheRegistry().table, command); }

bool RhinoCommandListed(const CRhinoCommand* command) {
    const auto& t = TheRegistry().table;
    return std::find(t.begin(), t.end(), command) != t.end();
}

void RhinoAddLoadedPlugIn(CRhinoPlugIn* plugin) { TheRegistry().plugins.push_back(plugin); }
void RhinoRemoveLoadedPlugIn(CRhinoPlugIn* plugin) { Erase(TheRegistry().plugins, plugin); }

CRhinoCommand::CRhinoCommand(bool transparent, bool, const CRhinoPlugIn*, bool test_command)
    : m_transparent(transparent), m_test(test_command) {
    Registry& r = TheRegistry();
    if (r.open)
        r.open->commands.push_back(this);
    else
        r.table.push_back(this);
}

CRhinoCommand::CRhinoCommand(unlisted_t) {}

CRhinoCommand::~CRhinoCommand() {
    Registry& r = TheRegistry();
    Erase(r.table, this);
    for (RhinoLoadingRecord* record : r.records) Erase(record->commands, this);
}

CRhinoCommand::result CRhinoCommand::RunCommand(const CRhinoCommandContext&) { return failure; }

bool CRhinoCommand::ContextHelpURL(ON_wString& url) const {
    url.Empty();
    return false;
}

CRhinoCommand* CRhinoCommandTable::Find(const wchar_t* name) {
    if (!name) return nullptr;
    const bool english_only = name[0] == L'_';
    if (english_only) ++name;
    for (CRhinoCommand* c : TheRegistry().table)
        if (SameName(c->EnglishCommandName(), name)) return c;
    if (english_only) return nullptr;
    for (CRhinoCommand* c : TheRegistry().table)
        if (SameName(c->LocalCommandName(), name)) return c;
    return nullptr;
}

int CRhinoCommandTable::Count() { return static_cast<int>(TheRegistry().table.size()); }

CRhinoCommand* CRhinoCommandTable::At(int i) {
    const auto& t = TheRegistry().table;
    return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<size_t>(i)] : nullptr;
}

void CRhinoFileWriteOptions::SetMode(int mode, bool on) {
    if (mode < 0 || mode >= 32) return;
    m_modes = on ? (m_modes | (1u << mode)) : (m_modes & ~(1u << mode));
}

void CRhinoFileReadOptions::SetMode(int mode, bool on) {
    if (mode < 0 || mode >= 32) return;
    m_modes = on ? (m_modes | (1u << mode)) : (m_modes & ~(1u << mode));
}

CRhinoPlugIn::CRhinoPlugIn() {
    if (RhinoLoadingRecord* open = TheRegistry().open) open->plugins.push_back(this);
}

CRhinoPlugIn::~CRhinoPlugIn() {
    Registry& r = TheRegistry();
    Erase(r.plugins, this);
    for (RhinoLoadingRecord* record : r.records) Erase(record->plugins, this);
}

bool CRhinoPlugIn::CallWriteDocument(const CRhinoFileWriteOptions& options) {
    return !options.Mode(CRhinoFileWriteOptions::selected_mode) &&
           !options.Mode(CRhinoFileWriteOptions::as_template_mode) &&
           !options.Mode(CRhinoFileWriteOptions::geometry_only_mode);
}

bool CRhinoPlugIn::WriteDocument(CRhinoDoc&, ON_BinaryArchive&, const CRhinoFileWriteOptions&) { return true; }
bool CRhinoPlugIn::ReadDocument(CRhinoDoc&, ON_BinaryArchive&, const CRhinoFileReadOptions&) { return true; }

int CRhinoPlugInTable::Count() { return static_cast<int>(TheRegistry().plugins.size()); }

CRhinoPlugIn* CRhinoPlugInTable::At(int i) {
    const auto& p = TheRegistry().plugins;
    return i >= 0 && i < static_cast<int>(p.size()) ? p[static_cast<size_t>(i)] : nullptr;
}

CRhinoPlugIn* CRhinoPlugInTable::Find(const ON_UUID& id) {
    for (CRhinoPlugIn* p : TheRegistry().plugins)
        if (p->PlugInID() == id) return p;
    return nullptr;
}

BOOL CRhinoPlugIn::OnDisplayPlugInHelp(HWND) const { return FALSE; }
BOOL CRhinoPlugIn::OnPlugInMenuCommand(WPARAM) { return FALSE; }
void CRhinoPlugIn::AddPagesToOptionsDialog(HWND, ON_SimpleArray<CRhinoOptionsDialogPage*>&) {}
