// The export services' directives and transcript lines: `@mapi result N` sets the mail client's next
// answer, `@mapi absent` makes "MAPI32.DLL" fail to load; `@zip stall` keeps the zip folder's item
// count at 0, `@zip fail` makes NameSpace answer none. Each MAPISendMail call is a transcript line
// `mapi` (flags, owner, answer, the mail file from the run folder or null), each CopyHere a line `zip`
// (archive and source from the run folder where they lie in it, answer). Mail files go to
// $RUN/outbox/.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/rhino/host/script_parser.h"

class CFileDialog;

namespace kamhost {

class ExportDirectives {
public:
    explicit ExportDirectives(std::function<void(nlohmann::json)> transcript) : m_transcript(std::move(transcript)) {}

    // A new run in the run folder: modes off, the outbox empty, the recorders on.
    void Start(const std::string& run_folder);
    // The recorders off, no outbox.
    void Finish();
    // False for a directive that is not one of these; error is a script error's text, empty when
    // the directive succeeded.
    bool Run(const std::string& directive, const std::vector<ScriptToken>& t, std::string& error);
    // One `@file` line for the open dialog: select NAME, cancel, or a path to confirm (a name from
    // the dialog's folder, or a Windows path). The act goes to the transcript as `file_dialog`.
    // `settle` waits for the threads made since the dialog's first line to end (10 s at most) and
    // then dispatches what they posted, so that a preview worker's result is shown before the next line.
    bool AnswerFileDialog(CFileDialog& dialog, const std::vector<ScriptToken>& t, std::string& error);

private:
    std::string FromRun(const std::string& path) const;

    std::function<void(nlohmann::json)> m_transcript;
    std::string m_run;
    bool m_zip_stall = false;
    bool m_zip_fail = false;
    // The dialog the lines answer and the thread count when its first line came.
    const CFileDialog* m_dialog = nullptr;
    unsigned long m_dialog_threads = 0;
};

}  // namespace kamhost
