// The application object's view input routing.
#include "ui/modeling_app.h"

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view.h"

CRhino_ModelingApp::~CRhino_ModelingApp() { m_hub = nullptr; }

BOOL CRhino_ModelingApp::InitInstance() {
    if (!CWinApp::InitInstance()) return FALSE;
    const KAM_UIEventHandler_ptr hub;
    m_hub = hub.Get();
    return TRUE;
}

int CRhino_ModelingApp::EventKind(UINT message) {
    switch (message) {
        case WM_MOUSEMOVE: return KAM_UIEvent::MouseMove;
        case WM_LBUTTONDOWN: return KAM_UIEvent::LeftButtonDown;
        case WM_LBUTTONUP: return KAM_UIEvent::LeftButtonUp;
        case WM_LBUTTONDBLCLK: return KAM_UIEvent::LeftDoubleClick;
        case WM_RBUTTONDOWN: return KAM_UIEvent::RightButtonDown;
        case WM_RBUTTONUP: return KAM_UIEvent::RightButtonUp;
        case WM_RBUTTONDBLCLK: return KAM_UIEvent::RightDoubleClick;
        case WM_MBUTTONDOWN: return KAM_UIEvent::MiddleButtonDown;
        case WM_MBUTTONUP: return KAM_UIEvent::MiddleButtonUp;
        case WM_MBUTTONDBLCLK: return KAM_UIEvent::MiddleDoubleClick;
        case WM_KEYDOWN: return KAM_UIEvent::KeyDown;
        case WM_KEYUP: return KAM_UIEvent::KeyUp;
        default: return 0;
    }
}

BOOL CRhino_ModelingApp::PreTranslateMessage(MSG* msg) {
    // Without listeners (no tool active, no selection running) the one test is all it costs.
    if (!m_hub || !m_hub->HasSubscribers()) return CWinApp::PreTranslateMessage(msg);
    const int kind = EventKind(msg->message);
    if (kind == 0) return CWinApp::PreTranslateMessage(msg);
    const CRhinoView* view = RhinoApp().ActiveView();
    if (!view || msg->hwnd != view->GetSafeHwnd()) return CWinApp::PreTranslateMessage(msg);
    KAM_UIToolEvent tool(kind, msg->pt.x, msg->pt.y);
    {
        const KAM_UIEventHandler_ptr hub;
        hub->Publish(tool);
    }
    if (tool.m_consumed) return TRUE;
    if (kind == KAM_UIEvent::LeftButtonDown) {
        KAM_UISelEvent selection(kind, msg->pt.x, msg->pt.y);
        {
            const KAM_UIEventHandler_ptr hub;
            hub->Publish(selection);
        }
        if (selection.m_consumed) return TRUE;
    }
    return CWinApp::PreTranslateMessage(msg);
}
