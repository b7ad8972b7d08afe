// A fixture dialog for the widget tests: a top-level window that owns widgets, routes their commands
// and notifications first (by control id, to WriteToParameter) and only then lets the class library
// reflect them, as the command dialogs do; it logs what reaches it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/parameters/par_factory.h"
#include "platform/mfc/afx_common_controls.h"
#include "platform/mfc/afx_wnd.h"
#include "platform/windows/user/win_user_input.h"
#include "ui/ui_component.h"
#include "ui/ui_utilities.h"

namespace ui_fixture {

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class FixtureDialog : public CWnd, public KAM_UIComponentOwner {
public:
    FixtureDialog() {
        (void)CreateEx(0, nullptr, L"Fixture", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
        (void)m_tips.Create(this);
    }
    ~FixtureDialog() override {
        if (m_tips.GetSafeHwnd()) (void)m_tips.DestroyWindow();
    }

    void Register(KAM_UIComponent& component) { m_components.push_back(&component); }
    // Every registered component bound by its name and shown.
    void Attach(const KAM_ParameterList_ptr& list) {
        for (KAM_UIComponent* c : m_components) {
            (void)KAM_BindByName(*c, *list, KAM_ControlBase_ptr());
            c->m_updating = true;
            c->UpdateFromParameter();
            c->m_updating = false;
        }
    }

    CToolTipCtrl* GetToolTipControl() override { return m_tips.GetSafeHwnd() ? &m_tips : nullptr; }
    CString GetSettingsFile() const override { return m_settingsFile; }
    // What a component raised itself (a slider's drag phase): "id:code:record code".
    void HandleCommand(int code, int id, NMHDR* record) override {
        m_raised.push_back(std::to_string(id) + ":" + std::to_string(code) + ":" +
                           (record ? std::to_string(record->code) : "-"));
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        m_received.push_back({WM_COMMAND, wParam, lParam});
        Route(LOWORD(wParam), HIWORD(wParam), nullptr);
        return CWnd::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        m_received.push_back({WM_NOTIFY, wParam, lParam});
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        Route(static_cast<int>(header->idFrom), static_cast<int>(header->code), header);
        return CWnd::OnNotify(wParam, lParam, result);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_HSCROLL || message == WM_VSCROLL) m_received.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }

    std::vector<Received> m_received;
    std::vector<std::string> m_routed;  // "id:code" for each component routed to
    std::vector<std::string> m_raised;  // what components raised through HandleCommand
    CString m_settingsFile;
    std::function<void(KAM_UIComponent&)> m_onRoute;  // called as a component is routed to

private:
    void Route(int id, int code, NMHDR* record) {
        for (KAM_UIComponent* c : m_components) {
            if (!c->HasControlId(id)) continue;
            m_routed.push_back(std::to_string(id) + ":" + std::to_string(code));
            if (m_onRoute) m_onRoute(*c);
            if (!c->m_updating && !c->m_writing) c->WriteToParameter(code, record);
            return;
        }
    }

    std::vector<KAM_UIComponent*> m_components;
    CToolTipCtrl m_tips;
};

// Counts the change notifications of one parameter.
class ChangeCounter : public KAM_EventSubscriber {
public:
    static void OnChange(KAM_EventSubscriber* self, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
        ++static_cast<ChangeCounter*>(self)->m_count;
    }
    void Watch(const KAM_ParameterBase_ptr& parameter) {
        parameter->Subscribe(this, KAM_ParameterChangeEvent(), &ChangeCounter::OnChange);
    }
    int m_count = 0;
};

// A list owns a cycle of references until invalidated.
struct ListHolder {
    KAM_ParameterList_ptr list = KAM_ParFactory::CreateRootParameterList("Fixture", 1);
    ~ListHolder() { list->Invalidate(); }
};

inline CString Text(const CWnd& w) {
    CString t;
    w.GetWindowText(t);
    return t;
}

}  // namespace ui_fixture
