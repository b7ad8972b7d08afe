// Fuzz target: the headless host's script line parser, line by line. Parsed points and numbers
// must be finite, and a directive must have a name.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/rhino/host/script_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        kamhost::ScriptLine parsed;
        std::string error;
        if (!kamhost::ParseScriptLine(line, ++number, parsed, error)) {
            if (error.empty()) __builtin_trap();
            continue;
        }
        if (parsed.kind == kamhost::ScriptLine::directive && parsed.name.empty()) __builtin_trap();
        for (const kamhost::ScriptToken& t : parsed.tokens) {
            if (t.kind == kamhost::ScriptToken::Kind::number && !std::isfinite(t.number)) __builtin_trap();
            if (t.kind == kamhost::ScriptToken::Kind::point &&
                !(std::isfinite(t.point.x) && std::isfinite(t.point.y) && std::isfinite(t.point.z)))
                __builtin_trap();
        }
    }
    return 0;
}
