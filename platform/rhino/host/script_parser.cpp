// The script line parser.
#include "platform/rhino/host/script_parser.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/rhino/host/input_text.h"

namespace kamhost {
namespace {

bool IsWordChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-' || c == '+' || c == '.' || c == ':' || c == '#' || c == '/' ||
           c == '>' || c == '=' || c == '|';
}

// The whole text as one finite number.
bool ParseNumber(const std::string& s, double& value) {
    if (s.empty()) return false;
    const char c = s[0];
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')) return false;
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(value);
}

}  // namespace

bool ParseScriptLine(const std::string& text, int line_number, ScriptLine& out, std::string& error) {
    out = ScriptLine();
    out.line = line_number;
    // Bytes no token may hold, said by their value: the line itself may not be printable.
    char what[120];
    if (const size_t bad = FindInvalidUtf8(text); bad != std::string::npos) {
        std::snprintf(what, sizeof what, "unexpected character: byte 0x%02X at column %zu is not UTF-8",
                      static_cast<unsigned char>(text[bad]), bad + 1);
        error = what;
        return false;
    }
    for (size_t k = 0; k < text.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
            std::snprintf(what, sizeof what, "unexpected character: the control character U+%04X at column %zu", c,
                          k + 1);
            error = what;
            return false;
        }
    }
    std::vector<ScriptToken> tokens;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#' && tokens.empty() && !out.cancel) return true;  // a comment line
        if (c == '!' && tokens.empty() && !out.cancel) {
            out.cancel = true;
            ++i;
            continue;
        }
        ScriptToken t;
        if (c == '"') {
            const size_t close = text.find('"', i + 1);
            if (close == std::string::npos) {
                error = "unterminated quoted text";
                return false;
            }
            t.kind = ScriptToken::Kind::text;
            t.text = text.substr(i + 1, close - i - 1);
            i = close + 1;
            if (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
                error = "quoted text runs into \"" + text.substr(i, 1) + "\"";
                return false;
            }
            tokens.push_back(t);
            continue;
        }
        size_t j = i;
        while (j < n && text[j] != ' ' && text[j] != '\t' && text[j] != '\r') ++j;
        t.text = text.substr(i, j - i);
        i = j;
        if (const size_t colon = t.text.find(':');
            colon != std::string::npos && t.text.find(',') != std::string::npos) {
            // T:X,Y, all finite numbers
            const std::string stamp = t.text.substr(0, colon), xy = t.text.substr(colon + 1);
            const size_t comma = xy.find(',');
            double x = 0.0, y = 0.0;
            if (comma == std::string::npos || !ParseNumber(stamp, t.number) || !ParseNumber(xy.substr(0, comma), x) ||
                !ParseNumber(xy.substr(comma + 1), y)) {
                error = "\"" + t.text + "\" is not a stamped point T:X,Y";
                return false;
            }
            t.kind = ScriptToken::Kind::stamped;
            t.point = ON_3dPoint(x, y, 0.0);
        } else if (t.text.find(',') != std::string::npos) {
            double xyz[3] = {0.0, 0.0, 0.0};
            int count = 0;
            size_t from = 0;
            while (true) {
                const size_t comma = t.text.find(',', from);
                const std::string part =
                    t.text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                if (count == 3 || !ParseNumber(part, xyz[count])) {
                    error = "\"" + t.text + "\" is not a point x,y or x,y,z";
                    return false;
                }
                ++count;
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
            if (count < 2) {
                error = "\"" + t.text + "\" is not a point x,y or x,y,z";
                return false;
            }
            t.kind = ScriptToken::Kind::point;
            t.point = ON_3dPoint(xyz[0], xyz[1], xyz[2]);
        } else if (ParseNumber(t.text, t.number)) {
            t.kind = ScriptToken::Kind::number;
        } else {
            const size_t first = tokens.empty() && t.text[0] == '@' ? 1 : 0;
            if (first == 1 && t.text.size() == 1) {
                error = "a bare @ names no directive";
                return false;
            }
            for (size_t k = first; k < t.text.size(); ++k) {
                if (!IsWordChar(static_cast<unsigned char>(t.text[k]))) {
                    error = "unexpected character in \"" + t.text + "\"";
                    return false;
                }
            }
            if (std::isdigit(static_cast<unsigned char>(t.text[first])) || t.text[first] == '-' ||
                t.text[first] == '+' || t.text[first] == '.') {
                if (tokens.empty() || first == 0) {
                    // a word that starts like a number but is none, e.g. 1.2.3; without a digit (".",
                    // "..") it is a word, a path perhaps, for the directive to judge
                    bool digits_only = true, digit = false;
                    for (char ch : t.text) {
                        digit = digit || std::isdigit(static_cast<unsigned char>(ch));
                        digits_only = digits_only && (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' ||
                                                      ch == '-' || ch == '+' || ch == 'e' || ch == 'E');
                    }
                    if (digits_only && digit) {
                        error = "\"" + t.text + "\" is not a number";
                        return false;
                    }
                }
            }
            t.kind = ScriptToken::Kind::word;
        }
        tokens.push_back(t);
    }
    if (tokens.empty()) {
        if (out.cancel) out.kind = ScriptLine::command;  // a lone ! cancels, runs nothing
        return true;
    }
    if (tokens[0].kind == ScriptToken::Kind::word && tokens[0].text[0] == '@') {
        if (out.cancel) {
            error = "! cannot precede a directive";
            return false;
        }
        out.kind = ScriptLine::directive;
        out.name = tokens[0].text.substr(1);
    } else {
        if (tokens[0].kind != ScriptToken::Kind::word) {
            out.kind = ScriptLine::answer;  // tokens only: the answer to an open get
            out.tokens = tokens;
            return true;
        }
        out.kind = ScriptLine::command;
        out.name = tokens[0].text;
    }
    out.tokens.assign(tokens.begin() + 1, tokens.end());
    return true;
}

}  // namespace kamhost
