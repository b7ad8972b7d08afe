// The document's life as script directives: `@save F [selected|template|geometry]`, `@autosave`,
// `@open F.k3dm`, `@merge F.k3dm`; and `@dlg "TITLE" ACTION TARGET [VALUE]` on the dialogs that
// commands leave open. Paths of .k3dm files are taken from the run folder, where the host writes
// them. Failures throw LineFailure.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/opennurbs/on_uuid.h"
#include "platform/rhino/host/script_parser.h"

namespace kamhost {

class DocumentDirectives {
public:
    // names: the script's object names; run_script runs a script that RunScript queued during an open.
    DocumentDirectives(std::map<std::string, ON_UUID>& names, std::function<void(const std::wstring&)> run_script)
        : m_names(names), m_run_script(std::move(run_script)) {}

    // False for a directive that is not one of these (an @open of anything but a .k3dm included).
    bool Run(const std::string& directive, const std::vector<ScriptToken>& t, const std::string& run_folder);
    // While a .k3dm opens or merges, from begin-open to end-open: RunScript is queued until it ends.
    bool Opening() const { return m_opening; }
    void Queue(const std::wstring& script) { m_queued.push_back(script); }

private:
    void Save(const std::string& path, const std::string& typed, int mode);
    void Open(const std::string& path, const std::string& typed, bool merge);
    void Dialog(const std::vector<ScriptToken>& t);

    std::map<std::string, ON_UUID>& m_names;
    std::function<void(const std::wstring&)> m_run_script;
    bool m_opening = false;
    std::vector<std::wstring> m_queued;
};

}  // namespace kamhost
