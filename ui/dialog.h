// KAM_Dialog, the modeless command dialog: a content area filled by the derived dialog and a header
// column of command buttons on the right; the widgets, menu items, in-view tools and progress displays
// registered under parameter names are bound to a running command's control when it is attached.
// KAM_DialogEvent is the subscriber through which the dialog hears the control, the parameters, the
// progress records and the document.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/event_subscriber.h"
#include "core/thread_progress_info.h"
#include "core/wstring.h"
#include "framework/commands/control_base.h"
#include "platform/etslayout/layout_dialog.h"
#include "platform/mfc/afx_common_controls.h"
#include "ui/bitmap.h"
#include "ui/button.h"
#include "ui/lock_button.h"
#include "ui/tools/ui_3d_component.h"
#include "ui/ui_component.h"

class KAM_Dialog;
class KAM_ContextMenu;
KAM_DECLARE_PTR(KAM_ContextMenu);

// What the dialog asks of a registered progress display: its name, the record it shows, and the
// refresh of one part of the display from that record (code of KAM_ProgressInfoEvent).
class KAM_ProgressDisplay {
public:
    virtual ~KAM_ProgressDisplay() = default;
    virtual const KAM_String& GetProgressName() const = 0;
    virtual void SetProgressName(const KAM_String& name) = 0;
    virtual const KAM_ThreadProgressInfo_ptr& GetProgressInfo() const = 0;
    virtual void SetProgressInfo(const KAM_ThreadProgressInfo_ptr& info) = 0;
    virtual void ShowProgress(int code) = 0;
    bool m_handlingProgress = false;
};

class KAM_DialogEvent : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_DialogEvent, "KAM_EventSubscriber")

public:
    explicit KAM_DialogEvent(KAM_Dialog* dialog) : m_dialog(dialog) {}
    KAM_Dialog* m_dialog;  // not counted; cleared when the dialog lets the object go

    static void OnDialogCloseDocument(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr& publisher,
                                      int);
    static void OnDialogSaveDocument(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr& publisher,
                                     int);
    static void OnDialogParameterChange(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr& publisher,
                                        int);
    static void OnDialogAttributeChange(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr& publisher,
                                        int);
    static void OnDialogTimerEvent(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr& publisher,
                                   int);
    static void OnDialogProgress(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr& publisher, int);
};
KAM_DECLARE_PTR(KAM_DialogEvent);

class KAM_Dialog : public ETSLayoutDialog, public KAM_2DUIComponent, public KAM_UIComponentOwner {
    DECLARE_DYNAMIC(KAM_Dialog)
    KAM_DECLARE_KIND(KAM_Dialog, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    using ETSLayoutDialog::Create;
    using KAM_2DUIComponent::SetEnabled;

    // Header flags
    static constexpr int kResizable = 1;
    static constexpr int kOk = 2;
    static constexpr int kCancel = 4;
    static constexpr int kApply = 8;
    static constexpr int kUndoRedo = 0x10;
    static constexpr int kNoGap = 0x20;
    // Templates, resources and window timers
    static constexpr UINT kResizableTemplate = 119;
    static constexpr UINT kFixedTemplate = 2016;
    static constexpr UINT kDialogIcon = 163;
    static constexpr UINT kHeaderBitmap = 165;
    static constexpr UINT kUndoIcon = 133;
    static constexpr UINT kRedoIcon = 113;
    static constexpr UINT_PTR kWaitTimer = 11112;
    static constexpr UINT_PTR kTickTimer = 11113;
    // Posted by a progress record's worker thread; wParam is the event's code.
    static constexpr UINT kProgressMessage = WM_APP + 0x356;

    KAM_Dialog(CWnd* parent, const wchar_t* title, int flags);
    ~KAM_Dialog() override;

    // Window
    virtual bool Create(bool resizable);
    virtual void OnCommandHook(int, int, NMHDR*) {}
    virtual void Refresh() {}
    virtual void InitData() {}
    virtual void CreateControls(ETSLayoutPane&) {}
    virtual void OnCancelHook() {}
    virtual void OnOkHook() {}
    virtual void AfterApply() {}
    virtual void AfterUndo() {}
    virtual void AfterRedo() {}
    virtual void OnTimerTick() {}
    virtual void EnableOk(bool enable);
    virtual void EnableCancel(bool enable);
    virtual void EnableApply(bool enable);
    virtual void EnableUndo(bool enable);
    virtual void EnableRedo(bool enable);
    virtual void UnsubscribeAll();
    virtual void SubscribeDocumentEvents();
    virtual bool FinishBeforeSave();
    virtual void TakeHelpTopicFromControl();
    virtual void Create3DTools() {}
    virtual void Release3DTools();
    virtual void RemoveContextMenuItems();
    virtual void Detach();
    // What a kept dialog does at each Show once the run's control is attached (its sub-dialogs follow
    // the control), and the sub-dialogs' windows it destroys before its own at release.
    virtual void AfterAttach(const KAM_ControlBase_ptr&) {}
    virtual void DestroySubDialogWindows() {}

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Registration and binding
    void AddComponent(KAM_UIComponent* component, const KAM_String& name);
    void Add3DComponent(KAM_3DUIComponent* component, const KAM_String& name);
    // component must be a KAM_ProgressDisplay as well; anything else is ignored.
    void AddProgress(KAM_UIComponent* component, const KAM_String& name);
    KAM_UIComponent_ptr FindComponentById(int id) const;
    void AttachControl(const KAM_ControlBase_ptr& control);
    void AddChildDialog(KAM_Dialog* dialog);
    void SetParentDialog(KAM_Dialog* parent) { m_parentDialog = parent; }

    // Routing and refresh
    void HandleCommand(int code, int id, NMHDR* record) override;
    void OnParameterChanged(const KAM_ParameterBase_ptr& parameter) override;
    void ApplyAttributeChange(const KAM_ParameterBase_ptr& parameter, const KAM_UIAttributes& attributes);
    // On the user-interface thread the displays are refreshed at once; from any other thread only a
    // message is posted, so the worker never touches a window while it holds the record's lock.
    void OnThreadProgress(const KAM_ProgressInfoEvent& event);
    void OnDialogTimer(int interval, bool stop);
    void Redraw() override;

    // KAM_UIComponentOwner
    CToolTipCtrl* GetToolTipControl() override { return m_tips.GetSafeHwnd() ? &m_tips : nullptr; }
    CString GetSettingsFile() const override { return m_settingsFile; }
    void SetSettingsFile(const wchar_t* file) { m_settingsFile = file; }

    // Queries
    const KAM_ControlBase_ptr& GetAttachedControl() const { return m_attached; }
    const KAM_WString& GetHelpTopic() const { return m_helpTopic; }
    int GetFlags() const { return m_flags; }
    bool IsClosed() const { return m_closed; }
    void SetClosed(bool closed) { m_closed = closed; }
    bool IsBusy() const { return m_busy; }
    bool IsSubscribed() const { return m_subscribed; }
    const KAM_DialogEvent_ptr& GetEventObject() const { return m_event; }
    KAM_Dialog* GetParentDialog() const { return m_parentDialog; }
    const std::vector<KAM_UIComponent*>& GetComponents() const { return m_components; }
    KAM_Button& HeaderButton(int flag);  // kOk, kCancel, kApply; kUndoRedo: Undo, kNoGap: Redo

protected:
    void ReleaseEventObject();
    // What OK and Cancel share before the window is ended.
    void EndRun(bool cancel);
    void BuildHeader(ETSLayoutPane& root);
    // Every descendant window (children of composite widgets included) that is a check box or a
    // slider keeps its state in the settings.
    void WriteDescendantSettings(CWnd* window);
    // Every descendant slider's running drag ends with the run (Detach).
    void AbandonDescendantDrags(CWnd* window);
    void RefreshProgress(int code);
    // The host's scripts find a bound widget by its key (the KAM_Key window property); a composite's
    // parts carry it instead, with their suffixes.
    void TagWithKey(KAM_UIComponent* component);

    bool m_closed = true;
    int m_flags;
    CString m_title;
    KAM_DialogEvent_ptr m_event;
    bool m_subscribed = false;
    KAM_Button m_undo, m_redo, m_ok, m_cancel, m_apply;
    bool m_busy = false;
    KAM_ControlBase_ptr m_attached;
    // The registries do not count: the widgets are members of the derived dialog, gone before this
    // base's destructor runs.
    std::vector<KAM_UIComponent*> m_components;
    std::vector<KAM_UIComponent*> m_progress;
    KAM_WString m_helpTopic;
    std::vector<KAM_3DUIComponent_ptr> m_3dComponents;  // counted
    // Counted: a menu may let its entries go before the dialog unregisters them.
    std::vector<KAM_UIComponent_ptr> m_menuItems;
    std::vector<KAM_Dialog*> m_childDialogs;
    KAM_Dialog* m_parentDialog = nullptr;
    KAM_Bitmap m_headerBitmap;
    KAM_Separator m_separator;
    CString m_settingsFile;
    CToolTipCtrl m_tips;
    DWORD m_uiThread;
    std::map<const CWnd*, std::wstring> m_keyTags;              // the texts the tags point at, by tagged window
    std::vector<KAM_EventSubscriber_ptr> m_documentPublishers;  // where the close and save hooks sit
    std::vector<KAM_EventSubscriber_ptr> m_publishers;          // control, parameters and records
};

// The pane added to pane with the orientation and the mode at the default border, framed by the group
// box.
ETSLayoutPane& Framed(KAM_Dialog& dialog, ETSLayoutPane& pane, CWnd& box, ETSLayoutOrientation o,
                      unsigned mode = ETS_GROW_HORZ);
