// Internal to the window manager: the window record, the per-thread message state and the helpers
// the controls share (notifying the parent, running a call on the window's own thread).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/windows/user/win_user_types.h"

namespace kam_win {

// Class-specific state of a standard control, owned by its record.
struct ControlState {
    virtual ~ControlState() = default;
};

struct WindowRecord {
    HWND handle = nullptr;
    std::wstring class_name;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    UINT_PTR id = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children;  // creation order
    // Where the window last stood among its parent's children: a walk over siblings then steps in
    // constant time instead of searching the parent's list at every step.
    std::size_t sibling_hint = 0;
    DWORD thread = 0;
    HINSTANCE module = nullptr;
    RECT rect{0, 0, 0, 0};  // parent client coordinates for children, screen coordinates otherwise
    std::wstring text;
    void* font = nullptr;
    std::map<std::wstring, HANDLE> props;
    void* object = nullptr;
    LONG_PTR user_data = 0;
    HMENU system_menu = nullptr;
    bool minimised = false;
    bool hidden_with_owner = false;
    bool destroying = false;
    bool paints = false;  // answers WM_PAINT (an owner-drawn static); InvalidateRect queues it
    std::unique_ptr<ControlState> control;
};

// The live record of a handle; null for a handle never made or destroyed.
std::shared_ptr<WindowRecord> FindWindowRecord(HWND window);
// The record when the calling thread owns the window; null otherwise.
std::shared_ptr<WindowRecord> OwnRecord(HWND window);

// Runs call on the window's thread (at once when that is the calling thread, else as a send) and
// answers its result; fallback when the window is not live.
LRESULT OnWindowThread(HWND window, LRESULT fallback, const std::function<LRESULT(WindowRecord&)>& call);

// Runs call on the thread (at once when it is the calling thread or 0, else as a send served where
// sends are: its peeks, idle steps and own blocked sends) and answers its result; fallback when that
// thread has ended. The watchdog names what in its message ("the message box").
LRESULT OnThread(DWORD thread, LRESULT fallback, const std::function<LRESULT()>& call, const char* what);

// WM_COMMAND to the parent with the control's id and the code; WM_NOTIFY with the record's header
// filled in. Both answer the parent's result (0 without a parent).
LRESULT NotifyParentCommand(const WindowRecord& control, UINT code);
LRESULT NotifyParent(const WindowRecord& control, NMHDR& header, UINT code);

// Sends WM_PAINT to the calling thread's windows that InvalidateRect queued and that still paint;
// the idle step runs it after its messages. Answers how many were painted.
int PaintInvalidWindows();

// The standard controls' procedures, by class (win_controls.cpp holds the table).
WNDPROC BuiltinClassProcedure(const std::wstring& lower_name, std::wstring& canonical_name);

// ASCII lower case: class names and registered messages ignore case.
std::wstring LowerAscii(const std::wstring& text);
// Lower case over ISO-8859-1 (the code page): the case-insensitive order and prefixes of combo boxes
// and list views.
std::wstring FoldCase(const std::wstring& text);
// Every live record, in creation order.
std::vector<std::shared_ptr<WindowRecord>> AllWindowRecords();

// The class state of a control, made at first use.
template <class State>
State& ControlOf(WindowRecord& r) {
    if (State* s = dynamic_cast<State*>(r.control.get())) return *s;
    r.control = std::make_unique<State>();
    return static_cast<State&>(*r.control);
}

// The standard controls' procedures, and what a person does to some of them (win_user_input.cpp).
LRESULT CALLBACK ButtonProcedure(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProcedure(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProcedure(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProcedure(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TrackbarProcedure(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UpDownProcedure(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ProgressProcedure(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ToolTipProcedure(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListViewProcedure(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK HeaderProcedure(HWND, UINT, WPARAM, LPARAM);
bool ComboUserPick(WindowRecord& combo, int index);
bool TrackbarUserDrag(WindowRecord& trackbar, const int* values, int count, bool release);
bool UpDownUserSpin(WindowRecord& updown, int steps);
// The text of the first tool (of any tooltip control) that stands for the window; false when none does.
bool ToolTipTextFor(HWND tool_window, std::wstring& text);

// The focus of the calling thread, read and written by SetFocus and by destruction.
HWND& ThreadFocus();
// Drops the calling thread's queued messages and timers of a window being destroyed.
void ForgetWindowMessages(HWND window);

}  // namespace kam_win
