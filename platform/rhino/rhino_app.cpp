// CRhinoApp: the application object, its document, views and command window.
#include "platform/rhino/rhino_app.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_event_dispatch.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "platform/rhino/rhino_view.h"
#include "platform/windows/win_format.h"

CRhinoApp& RhinoApp() {
    static CRhinoApp app;
    return app;
}

CRhinoApp::CRhinoApp() : m_ui_thread(std::this_thread::get_id()) {}

CRhinoApp::~CRhinoApp() = default;

void CRhinoApp::Print(const wchar_t* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = WinVFormatW(nullptr, 0, format, args);
    va_end(args);
    std::vector<wchar_t> text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    (void)WinVFormatW(text.data(), text.size(), format, again);  // the length is known already
    va_end(again);
    if (m_print) {
        m_print(m_print_context, text.data());
        return;
    }
    std::fputs(ON_String(text.data()).Array(), stdout);
}

CRhinoDoc* CRhinoApp::NewDocument() {
    CloseDocument();
    m_doc = std::make_unique<CRhinoDoc>();
    return m_doc.get();
}

void CRhinoApp::CloseDocument() {
    if (!m_doc) return;
    CRhinoDoc& doc = *m_doc;
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnCloseDocument(doc); });
    m_doc.reset();
}

void CRhinoApp::SetPrintHandler(void (*handler)(void*, const wchar_t*), void* context) {
    m_print = handler;
    m_print_context = context;
}

void CRhinoApp::SetScriptRunner(bool (*runner)(void*, const wchar_t*, int), void* context) {
    m_script_runner = runner;
    m_script_context = context;
}

void CRhinoApp::EndCommandRun(const CRhinoCommand* command, int result) {
    if (command && m_run_end) m_run_end(m_run_end_context, command, result);
}

void CRhinoApp::SetRunEndHandler(void (*handler)(void*, const CRhinoCommand*, int), void* context) {
    m_run_end = handler;
    m_run_end_context = context;
}

bool CRhinoApp::RunScript(const wchar_t* script, int echo_mode) {
    return script && m_script_runner && m_script_runner(m_script_context, script, echo_mode);
}

void CRhinoApp::AddView(std::unique_ptr<CRhinoView> view) {
    if (view) m_views.push_back(std::move(view));
}

void CRhinoApp::RemoveAllViews() {
    m_active_view = nullptr;
    m_views.clear();
}

CRhinoView* CRhinoApp::View(int i) const {
    return i >= 0 && i < ViewCount() ? m_views[static_cast<size_t>(i)].get() : nullptr;
}

void CRhinoApp::SetActiveView(CRhinoView* view) {
    if (view == m_active_view) return;
    m_active_view = view;
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnSetActiveView(view); });
}
