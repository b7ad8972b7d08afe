// The events the publishers exchange: modify, close, save, apply, undo, timer, display, selection...
#pragma once

#include "core/event.h"
#include "core/object_array.h"
#include "core/string.h"
#include "core/wstring.h"

// The events that the publishers of the system exchange. Each is built with the defaults below; publishers
// set the payload before publishing, and the payload of a prototype given to Subscribe is ignored.

// One modification of a document object, as collected by the document adapter.
struct KAM_FeatureModificationInfo {
    enum Type { Modified = 1, Deleted = 2, Created = 3, Undeleted = 4 };

    int m_reservedInt = -1;         // carried through every copy, never set
    KAM_BaseUnknown_ptr oldObject;  // empty for a creation
    KAM_BaseUnknown_ptr newObject;  // empty for a deletion
    bool m_reservedFlag = false;    // carried through every copy, never set
    int m_type = Modified;
};

// A batch of modifications published as one event. Built on the heap and held by pointer while it collects.
class KAM_FeatureModifyEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_FeatureModifyEvent, "KAM_Event")

public:
    KAM_FeatureModifyEvent() = default;
    KAM_ObjectArray<KAM_FeatureModificationInfo>& GetModifications() { return m_modifications; }
    const KAM_ObjectArray<KAM_FeatureModificationInfo>& GetModifications() const { return m_modifications; }

private:
    KAM_ObjectArray<KAM_FeatureModificationInfo> m_modifications{10};
};

// A command's control or dialog closes; cancel when the command is to end as cancelled.
class KAM_CloseEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_CloseEvent, "KAM_Event")

public:
    KAM_CloseEvent() = default;
    explicit KAM_CloseEvent(bool cancel) : m_cancel(cancel) {}
    bool m_cancel = false;
};

// The host document is closed, or another one opened.
class KAM_CloseDocumentEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_CloseDocumentEvent, "KAM_Event")

public:
    KAM_CloseDocumentEvent() = default;
};

// The host document is about to be saved.
class KAM_SaveDocumentEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_SaveDocumentEvent, "KAM_Event")

public:
    KAM_SaveDocumentEvent() = default;
};

// A control asks its command to run one step.
class KAM_ApplyEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_ApplyEvent, "KAM_Event")

public:
    KAM_ApplyEvent() = default;
    int m_mode = 0;         // transaction mode: 0 apply, 1 OK, 2 to 4 dynamic start, step, end, 5 external update
    KAM_String m_stepName;  // "OK" for the final step
    bool m_execute = true;  // whether the operator is to compute
};

// A dialog's Undo or Redo for one command run.
class KAM_UndoRedoEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_UndoRedoEvent, "KAM_Event")

public:
    enum Kind { Undo = 2, Redo = 4 };
    KAM_UndoRedoEvent() = default;
    KAM_UndoRedoEvent(int kind, int runId) : m_kind(kind), m_runId(runId) {}
    // Kinds 1 and 2 are undo, every other kind redo.
    bool IsUndo() const { return m_kind == 1 || m_kind == 2; }
    int m_kind = Undo;
    int m_runId = -1;
};

// The host finished an undo (kind 1) or redo (kind 3) of its own.
class KAM_GlobalUndoRedoEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_GlobalUndoRedoEvent, "KAM_Event")

public:
    KAM_GlobalUndoRedoEvent() = default;
    explicit KAM_GlobalUndoRedoEvent(int kind) : m_kind(kind) {}
    int m_kind = 2;
};

// Starts (stop 0) a dialog's wait timer with the interval, or stops it and ends the wait cursor.
class KAM_TimerEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_TimerEvent, "KAM_Event")

public:
    KAM_TimerEvent() = default;
    KAM_TimerEvent(int interval, int stop) : m_interval(interval), m_stop(stop) {}
    int m_interval = 0;  // milliseconds
    int m_stop = 0;
};

// Registered by dialogs, never published.
class KAM_HardwareInfoEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_HardwareInfoEvent, "KAM_Event")

public:
    KAM_HardwareInfoEvent() = default;
};

// Registered by dialogs, never published.
class KAM_AddEnvironmentEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_AddEnvironmentEvent, "KAM_Event")

public:
    KAM_AddEnvironmentEvent() = default;
};

// A change of display objects (one named object, or all of them) or of the display options.
class KAM_DisplayEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_DisplayEvent, "KAM_Event")

public:
    KAM_DisplayEvent() = default;
    bool m_objectChanged = false;
    bool m_value = false;
    bool m_allChanged = false;
    int m_changeKind = 0;
    KAM_String m_objectName;
};

// The state of an interactive selection: kind 3 while a selection parameter is current, kind 4 at its end.
class KAM_SelectionEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_SelectionEvent, "KAM_Event")

public:
    KAM_SelectionEvent() = default;
    bool m_flag = false;  // true while the parameter allows further objects
    KAM_WString m_text;   // the parameter's prompt
    int m_kind = 0;
};

// A change of the analyses, in the analysis manager's own numbering of change kinds.
class KAM_AnalysisModifyEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_AnalysisModifyEvent, "KAM_Event")

public:
    KAM_AnalysisModifyEvent() = default;
    KAM_AnalysisModifyEvent(int serialNumber, int changeKind)
        : m_serialNumber(serialNumber), m_changeKind(changeKind) {}
    // Publishes one event on the analysis manager; defined with the manager in the analysis framework.
    static void Publish(int serialNumber, int changeKind);
    int m_serialNumber = -1;  // -1 for all analyses
    int m_changeKind = 0;
};

// Base of the view input events. Its name is in neither of their chains of kinds, so a registration for
// "KAM_UIEvent" matches no event; no object of it is built.
class KAM_UIEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_UIEvent, "KAM_Event")

public:
    enum Kind {
        MouseMove = 11,
        LeftButtonDown = 12,
        LeftButtonUp = 13,
        LeftDoubleClick = 14,
        RightButtonDown = 15,
        RightButtonUp = 16,
        RightDoubleClick = 17,
        MiddleButtonDown = 18,
        MiddleButtonUp = 19,
        MiddleDoubleClick = 20,
        KeyDown = 22,
        KeyUp = 23,
    };
    int m_kind = 0;
    int m_x = 0;  // cursor position on the screen
    int m_y = 0;
    bool m_consumed = false;  // set by the handler that used it

protected:
    KAM_UIEvent() = default;
    KAM_UIEvent(int kind, int x, int y) : m_kind(kind), m_x(x), m_y(y) {}
};

// A mouse or key message of the active view.
class KAM_UIToolEvent : public KAM_UIEvent {
    KAM_DECLARE_KIND(KAM_UIToolEvent, "KAM_Event")

public:
    KAM_UIToolEvent() = default;
    KAM_UIToolEvent(int kind, int x, int y) : KAM_UIEvent(kind, x, y) {}
};

// Sent after a left button down that no tool consumed, for selection picking.
class KAM_UISelEvent : public KAM_UIEvent {
    KAM_DECLARE_KIND(KAM_UISelEvent, "KAM_Event")

public:
    KAM_UISelEvent() = default;
    KAM_UISelEvent(int kind, int x, int y) : KAM_UIEvent(kind, x, y) {}
};

KAM_DECLARE_PTR(KAM_FeatureModifyEvent);
KAM_DECLARE_PTR(KAM_CloseEvent);
KAM_DECLARE_PTR(KAM_CloseDocumentEvent);
KAM_DECLARE_PTR(KAM_SaveDocumentEvent);
KAM_DECLARE_PTR(KAM_ApplyEvent);
KAM_DECLARE_PTR(KAM_UndoRedoEvent);
KAM_DECLARE_PTR(KAM_GlobalUndoRedoEvent);
KAM_DECLARE_PTR(KAM_TimerEvent);
KAM_DECLARE_PTR(KAM_DisplayEvent);
KAM_DECLARE_PTR(KAM_SelectionEvent);
KAM_DECLARE_PTR(KAM_AnalysisModifyEvent);
KAM_DECLARE_PTR(KAM_UIToolEvent);
KAM_DECLARE_PTR(KAM_UISelEvent);
