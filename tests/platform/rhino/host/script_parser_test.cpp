// Script lines: kinds, names and tokens, and the lines refused with their reason.
#include "platform/rhino/host/script_parser.h"

#include <gtest/gtest.h>

namespace {

using kamhost::ScriptLine;
using kamhost::ScriptToken;
using K = ScriptToken::Kind;

// Tokens as "kind:text" words, numbers and points by value.
std::string Describe(const ScriptLine& l) {
    std::string out = std::to_string(int(l.kind)) + (l.cancel ? "!" : "") + "[" + l.name + "]";
    for (const ScriptToken& t : l.tokens) {
        switch (t.kind) {
            case K::word: out += " w:" + t.text; break;
            case K::text: out += " t:" + t.text; break;
            case K::number: out += " n:" + std::to_string(t.number); break;
            case K::point:
                out += " p:" + std::to_string(t.point.x) + "/" + std::to_string(t.point.y) + "/" +
                       std::to_string(t.point.z);
                break;
            case K::stamped:
                out += " s:" + std::to_string(t.number) + "@" + std::to_string(t.point.x) + "/" +
                       std::to_string(t.point.y);
                break;
        }
    }
    return out;
}

TEST(ScriptParser, LinesSplitIntoKindsAndTokens) {
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"", "0[]"},
        {"   # a comment", "0[]"},
        {"@open scene.json", "1[open] w:scene.json"},
        {"@move dome 0,0,-1.5", "1[move] w:dome p:0.000000/0.000000/-1.500000"},
        {"@move 1,2", "1[move] p:1.000000/2.000000/0.000000"},
        {"@dlg \"Blend Options\" type key:Tension 0.5\r", "1[dlg] t:Blend Options w:type w:key:Tension n:0.500000"},
        {"_TQBlend 3 Option=2", "2[_TQBlend] n:3.000000 w:Option=2"},
        {"! _Cancel", "2![_Cancel]"},
        {"!", "2![]"},
        {"12 3,4,5", "3[] n:12.000000 p:3.000000/4.000000/5.000000"},
        {"\"only text\"", "3[] t:only text"},
        {"@expect printed \"a # not a comment\"", "1[expect] w:printed t:a # not a comment"},
        {"@popup \"A > B\"", "1[popup] t:A > B"},
        {"@wait 1e3", "1[wait] n:1000.000000"},
        {"@stroke 0:10,20 12.5:-1,2e1", "1[stroke] s:0.000000@10.000000/20.000000 s:12.500000@-1.000000/20.000000"},
        {"@pick brep.edge 2 at 1,0,0", "1[pick] w:brep.edge n:2.000000 w:at p:1.000000/0.000000/0.000000"},
        // Words without a digit that start as a number might: paths, for the directive to judge.
        {"@open .", "1[open] w:."},
        {"@dump doc ..", "1[dump] w:doc w:.."},
        {"@open -", "1[open] w:-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptLine l;
        std::string error;
        ASSERT_TRUE(kamhost::ParseScriptLine(c.line, 7, l, error)) << error;
        EXPECT_EQ(Describe(l), c.expected);
        EXPECT_EQ(l.line, 7);
    }
}

TEST(ScriptParser, RefusesMalformedLines) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"@open \"scene.json", "unterminated quoted text"},
        {"@dlg \"A\"B", "quoted text runs into"},
        {"@move a 1,2,x", "is not a point"},
        {"@move a 1,2,3,4", "is not a point"},
        {"@move a ,1", "is not a point"},
        {"@move a 1,", "is not a point"},
        {"@", "a bare @"},
        {"@open sc$ne", "unexpected character"},
        {"Cmd @x", "unexpected character"},
        {"! @undo", "! cannot precede a directive"},
        {"@wait 1.2.3", "is not a number"},
        {"@open -2e", "is not a number"},
        {"@move a 1e999,0,0", "is not a point"},
        {"@stroke 0:1,2,3", "is not a stamped point"},
        {"@stroke x:1,2", "is not a stamped point"},
        {"@stroke 0:nan,2", "is not a stamped point"},
        {"@stroke 5:1,", "is not a stamped point"},
        {"1,nan,0", "is not a point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptLine l;
        l.name = "stale";
        std::string error;
        EXPECT_FALSE(kamhost::ParseScriptLine(c.line, 1, l, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
