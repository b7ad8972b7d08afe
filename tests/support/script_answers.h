// Answers for the host's getters from a list, one line each (counting what was read), and a sink for the
// command window: what the tests of getters and command-line pickers share.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_get.h"

namespace test_support {

class ListSource : public CRhinoScriptSource {
public:
    explicit ListSource(std::deque<std::vector<std::wstring>> answers) : m_answers(std::move(answers)) {}
    bool NextAnswer(std::vector<std::wstring>& tokens) override {
        if (m_answers.empty()) return false;
        tokens = m_answers.front();
        m_answers.pop_front();
        ++read;
        return true;
    }
    int read = 0;

private:
    std::deque<std::vector<std::wstring>> m_answers;
};

// Installs the source for the getters of one scope, and a print sink.
class ScriptScope {
public:
    explicit ScriptScope(std::deque<std::vector<std::wstring>> answers) : source(std::move(answers)) {
        CRhinoGet::SetScriptSource(&source);
        RhinoApp().SetPrintHandler(&Put, this);
    }
    ScriptScope(const ScriptScope&) = delete;
    ScriptScope& operator=(const ScriptScope&) = delete;
    ~ScriptScope() {
        CRhinoGet::SetScriptSource(nullptr);
        RhinoApp().SetPrintHandler(nullptr, nullptr);
    }
    ListSource source;
    std::wstring printed;

private:
    static void Put(void* self, const wchar_t* t) { static_cast<ScriptScope*>(self)->printed += t; }
};

}  // namespace test_support
