// A plug-in with the main plug-in's application object, for the session test of view input: its
// commands put listeners on the user-interface event hub that print what they hear and take tool or
// selection events, and open a point get.
#include <string>

#include "core/ui_event_handler.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_get_point.h"
#include "platform/rhino/rhino_plugin.h"
#include "ui/modeling_app.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

namespace {

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);  // the literals below are well formed
    return id;
}

CRhino_ModelingApp the_app;

class Listener : public KAM_EventSubscriber {
public:
    static void OnTool(KAM_EventSubscriber* self, KAM_Event* e, KAM_EventSubscriber_ptr&, int) {
        static_cast<Listener*>(self)->Hear(L"tool", *static_cast<KAM_UIEvent*>(e));
    }
    static void OnSelection(KAM_EventSubscriber* self, KAM_Event* e, KAM_EventSubscriber_ptr&, int) {
        static_cast<Listener*>(self)->Hear(L"sel", *static_cast<KAM_UIEvent*>(e));
    }
    void Hear(const wchar_t* what, KAM_UIEvent& e) {
        const bool take = m_take == what;
        RhinoApp().Print(L"%s %d %d %d%s\n", what, e.m_kind, e.m_x, e.m_y, take ? L" taken" : L"");
        if (take) e.m_consumed = true;
    }
    std::wstring m_take;  // "tool", "sel" or nothing
};

KAM_EventSubscriber_ptr g_listener;

void Stop() {
    if (!g_listener) return;
    KAM_UIEventHandler_ptr hub;
    hub->Unsubscribe(g_listener.Get());
    g_listener.Reset();
}

void Listen(const wchar_t* take) {
    Stop();
    auto* listener = new Listener;
    listener->m_take = take;
    g_listener = KAM_EventSubscriber_ptr::Adopt(listener);
    KAM_UIEventHandler_ptr hub;
    hub->Subscribe(listener, KAM_UIToolEvent(), &Listener::OnTool);
    hub->Subscribe(listener, KAM_UISelEvent(), &Listener::OnSelection);
}

class InputPlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000005c1"); }
    const wchar_t* PlugInName() const override { return L"ViewInputPlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override { return 1; }
    void OnUnloadPlugIn() override { Stop(); }
} the_plugin;

class ListenCommand : public CRhinoTestCommand {
public:
    ListenCommand(const char* id, const wchar_t* name, const wchar_t* take) : m_id(id), m_name(name), m_take(take) {}
    ON_UUID CommandUUID() const override { return Id(m_id); }
    const wchar_t* EnglishCommandName() override { return m_name; }
    result RunCommand(const CRhinoCommandContext&) override {
        if (m_take)
            Listen(m_take);
        else
            Stop();
        return success;
    }

private:
    const char* m_id;
    const wchar_t* m_name;
    const wchar_t* m_take;
};
ListenCommand the_listen("6a3c1f0e-2b4d-4c8e-9f10-0000000005c2", L"TestUiListen", L"");
ListenCommand the_take_tools("6a3c1f0e-2b4d-4c8e-9f10-0000000005c3", L"TestUiTakeTools", L"tool");
ListenCommand the_take_selection("6a3c1f0e-2b4d-4c8e-9f10-0000000005c4", L"TestUiTakeSelection", L"sel");
ListenCommand the_stop("6a3c1f0e-2b4d-4c8e-9f10-0000000005c5", L"TestUiStop", nullptr);

class PointCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000005c6"); }
    const wchar_t* EnglishCommandName() override { return L"TestUiPoint"; }
    result RunCommand(const CRhinoCommandContext&) override {
        CRhinoGetPoint get;
        get.SetCommandPrompt(L"Point");
        if (get.GetPoint() != CRhinoGet::point) return cancel;
        const ON_3dPoint p = get.Point();
        RhinoApp().Print(L"point %g %g %g\n", p.x, p.y, p.z);
        return success;
    }
} the_point;

}  // namespace
