// CRhino_ModelingApp: the main plug-in's application object. Its pre-translation turns the mouse and
// key messages of the active view into view input events on the user-interface event hub; a consumed
// event keeps the message from the host, and a left press no tool took goes on to the selectors.
#pragma once

#include "core/ui_event_handler.h"
#include "platform/mfc/afx_win_app.h"

class CRhino_ModelingApp : public CWinApp {
public:
    CRhino_ModelingApp() = default;
    ~CRhino_ModelingApp() override;

    BOOL InitInstance() override;
    // Nonzero when the message must go no further.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The view input kind of a window message; 0 for a message that is none.
    static int EventKind(UINT message);

private:
    KAM_UIEventHandler* m_hub = nullptr;  // the process-wide hub, never freed: no reference held
};
