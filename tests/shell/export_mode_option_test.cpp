// The export plug-in's mode prompt against a script source of its own: more than four modes answer 0
// without asking; otherwise "Email" gives 2 and "File", Enter, Escape and no answer give 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Rhino_WebGLPlugIn/export_mode_option.h"
#include "platform/rhino/rhino_get.h"

namespace {

// Answers the gets with its tokens in turn, counting what it was asked; false when it has none left.
class Answers : public CRhinoScriptSource {
public:
    explicit Answers(std::vector<std::wstring> tokens) : m_tokens(std::move(tokens)) {}
    bool NextAnswer(CRhinoScriptAnswer& answer) override {
        ++asked;
        if (m_next >= m_tokens.size()) return false;
        answer.tokens = {m_tokens[m_next++]};
        return true;
    }
    int asked = 0;

private:
    std::vector<std::wstring> m_tokens;
    std::size_t m_next = 0;
};

TEST(ExportModeOption, TheAnswersOfThePrompt) {
    const struct Case {
        const char* name;
        int modes;
        std::vector<std::wstring> tokens;
        int answer;
        bool asked;
    } cases[] = {
        {"five modes", 5, {L"Email"}, 0, false},
        {"many modes", 100, {L"Email"}, 0, false},
        {"email", 2, {L"Email"}, 2, true},
        {"email, any case", 2, {L"eMAIL"}, 2, true},
        {"file", 2, {L"File"}, 1, true},
        {"enter", 2, {L"enter"}, 1, true},
        {"escape", 2, {L"escape"}, 1, true},
        {"no answer", 4, {}, 1, true},
        {"refused, then email", 2, {L"Zip", L"Email"}, 2, true},
    };
    for (const Case& c : cases) {
        Answers answers(c.tokens);
        CRhinoGet::SetScriptSource(&answers);
        EXPECT_EQ(GetExportModeOption(c.modes), c.answer) << c.name;
        EXPECT_EQ(answers.asked > 0, c.asked) << c.name;
        EXPECT_EQ(CRhinoGet::OpenGetCount(), 0) << c.name;
        CRhinoGet::SetScriptSource(nullptr);
    }
}

}  // namespace
