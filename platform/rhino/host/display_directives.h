// The host's display directives and outputs: `@view V` activates a view, `@snapshot V F.png` writes
// a view's pixels as a PNG (F from the run folder; a view out of date is drawn first), `@redraw`
// draws every view, `@zoom V extents` fits a view to the visible objects, `@gl on|off` offers GL to
// the program or withdraws it, and `@dump draw F` writes the draw log as JSON: the passes with their
// views and bounding boxes, the recorded calls, and the display faults.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/rhino/host/script_parser.h"

namespace kamhost {

// At session start: the GL context (false, with the reason, when Mesa makes none; the run goes on
// recording without pixels), GL offered or not, and an empty draw log, logged throughout or only
// while a script asks. At shutdown: the context unbound, kept for a later session of the process.
bool StartDisplay(bool gl, bool draw_log, std::string& why);
void EndDisplay();

// True when name is a display directive, which then ran; error is a script error's text, empty when
// it succeeded.
bool RunDisplayDirective(const std::string& name, const std::vector<ScriptToken>& tokens, const std::string& run_folder,
                         std::string& error);

// The draw log since the start or the last call while logging (then emptied), else the last pass of
// each view.
nlohmann::json TakeDrawLogJson();
// The display faults logged since the last call (since StartDisplay for the first).
std::vector<std::string> NewDisplayFaults();

}  // namespace kamhost
