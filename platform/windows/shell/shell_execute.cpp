// ShellExecuteW of the stand-in: a recorder with a host answer.
#include "platform/windows/shell/shell_execute.h"

#include <mutex>

namespace {

struct ShellRecord {
    std::mutex lock;
    std::vector<WinShellExecuteCall> calls;
    WinShellExecuteAnswerer answerer = nullptr;
    void* context = nullptr;
};

ShellRecord& Record() {
    static ShellRecord* record = new ShellRecord;  // never freed: calls may come during exit
    return *record;
}

std::wstring Text(LPCWSTR s) { return s ? std::wstring(s) : std::wstring(); }

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show) {
    const WinShellExecuteCall call{Text(verb), Text(file), Text(parameters), Text(directory), show};
    WinShellExecuteAnswerer answerer;
    void* context;
    {
        ShellRecord& r = Record();
        std::lock_guard<std::mutex> hold(r.lock);
        r.calls.push_back(call);
        answerer = r.answerer;
        context = r.context;
    }
    const INT_PTR result = answerer ? answerer(call, context) : SE_ERR_NOASSOC;
    return reinterpret_cast<HINSTANCE>(result);
}

void WinSetShellExecuteAnswerer(WinShellExecuteAnswerer answerer, void* context) {
    ShellRecord& r = Record();
    std::lock_guard<std::mutex> hold(r.lock);
    r.answerer = answerer;
    r.context = context;
}

std::vector<WinShellExecuteCall> WinShellExecuteCalls() {
    ShellRecord& r = Record();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.calls;
}

void WinClearShellExecuteCalls() {
    ShellRecord& r = Record();
    std::lock_guard<std::mutex> hold(r.lock);
    r.calls.clear();
}
