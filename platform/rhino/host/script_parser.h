// The headless host's script lines: a directive (@name tokens…), a command line ([!] [_]Name
// tokens…) or an answer (tokens only, the first not a word); blank lines and # comments are nothing. Tokens are
// numbers, points written x,y or x,y,z, stamped window points T:X,Y (a time in milliseconds, then a point), "quoted
// text" (no escapes) and words.
#pragma once

#include <string>
#include <vector>

#include "platform/opennurbs/on_point.h"

namespace kamhost {

struct ScriptToken {
    enum class Kind { word, number, point, text, stamped };
    Kind kind = Kind::word;
    std::string text;     // as written; without the quotes for text
    double number = 0.0;  // a number; a stamped point's time
    ON_3dPoint point;     // a point; a stamped point's X, Y (z 0)
};

struct ScriptLine {
    enum Kind { nothing, directive, command, answer };
    Kind kind = nothing;
    int line = 0;
    bool cancel = false;  // a leading !
    std::string name;     // the directive without @, or the command name
    std::vector<ScriptToken> tokens;
};

// False, with error "what" (the caller adds file and line), for an unterminated quote, a malformed
// point or number (a word of digits, signs, dots and exponents that no number reads, as 1.2.3; without
// a digit, as . or .., it is a word), a byte that is not UTF-8 or a control character other than tab, a character no
// token may hold, or a bare @. A CR is taken as a blank.
KAM_PLATFORM_API bool ParseScriptLine(const std::string& text, int line_number, ScriptLine& out, std::string& error);

}  // namespace kamhost
