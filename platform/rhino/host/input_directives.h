// The host's view input directives: `@mouse down|up|move X Y` at a window point of the active view,
// `@drag T:X,Y…` (press at the first point, a move to each point after it, release at the last),
// `@stroke T:X,Y…` (a move to each point) and `@key down|up|press K`. Each queues messages for the
// active view; the idle step delivers them in order: the virtual clock moves on to the message's
// time stamp (the stamps are milliseconds from the line's time, never decreasing), a key message
// sets the key's state (WinSetKeyDown), pre-translation sees the message, and when no hook consumed
// it the innermost open get does. Delivery stops at a message that ended that get, so that the next
// get the program opens receives the rest (a drag's press answers one get, its moves and release
// the next).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/rhino/host/script_parser.h"
#include "platform/rhino/rhino_view_input.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/win_types.h"

namespace kamhost {

class InputDirectives {
public:
    // True when name is an input directive, which then queued its input or set error (a script error).
    bool Run(const std::string& name, const std::vector<ScriptToken>& tokens, std::string& error);
    // Delivers queued input as above. With a filter, each message first passes it as the Win32 message
    // of the view's window (the plug-ins' application objects); true consumes it.
    void Drain(WinMessageFilter filter = nullptr, void* context = nullptr);
    // Forgets queued input and releases every key (start and shutdown).
    void Reset();
    size_t Pending() const { return m_queue.size(); }

private:
    struct Input {
        CRhinoViewInput message;
        DWORD advance = 0;  // milliseconds the clock moves on before delivery
    };
    bool Mouse(const std::vector<ScriptToken>& t, std::string& error);
    bool Path(bool drag, const std::vector<ScriptToken>& t, std::string& error);
    bool Key(const std::vector<ScriptToken>& t, std::string& error);
    std::deque<Input> m_queue;  // the cursor's position is the platform's (GetCursorPos)
};

// The virtual key of a key name, case ignored (escape, enter, tab, space, backspace, delete, shift,
// ctrl, alt and their left and right forms, arrows, a to z, 0 to 9, f1 to f12); 0 for a name the
// table does not hold.
int VirtualKeyFromName(const std::string& name);

}  // namespace kamhost
