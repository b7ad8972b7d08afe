// The modeless command dialog and its binding to a command's control.
#include "ui/dialog.h"

#include <algorithm>

#include "core/event_classes.h"
#include "document/events/model_event_handler.h"
#include "framework/parameters/parameter_ui.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/quicklist/quick_list.h"
#include "platform/windows/gdi/win_resource_image.h"
#include "platform/windows/user/win_menu.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/win_thread.h"
#include "ui/edit.h"
#include "ui/multi_edit.h"
#include "ui/slider_edit.h"
#include "ui/spin_edit.h"
#include "ui/slider.h"

IMPLEMENT_DYNAMIC(KAM_Dialog, ETSLayoutDialog)

namespace {

KAM_UIComponent* ComponentOf(HWND window) { return dynamic_cast<KAM_UIComponent*>(CWnd::FromHandlePermanent(window)); }

// The component of the dialog's child window of a parent item id; null for -1 or a missing child.
KAM_UIComponent* ItemComponent(const CWnd& dialog, int itemId) {
    CWnd* item = itemId != -1 ? dialog.GetDlgItem(itemId) : nullptr;
    return item ? ComponentOf(item->GetSafeHwnd()) : nullptr;
}

KAM_Dialog* DialogOf(KAM_EventSubscriber* self) { return static_cast<KAM_DialogEvent*>(self)->m_dialog; }

}  // namespace

void KAM_DialogEvent::OnDialogCloseDocument(KAM_EventSubscriber* self, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
    KAM_Dialog* dialog = DialogOf(self);
    if (!dialog) return;
    dialog->OnCancel();
    if (dialog->GetSafeHwnd()) (void)dialog->ShowWindow(SW_HIDE);
}

void KAM_DialogEvent::OnDialogSaveDocument(KAM_EventSubscriber* self, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
    KAM_Dialog* dialog = DialogOf(self);
    if (dialog && dialog->FinishBeforeSave() && dialog->GetSafeHwnd()) (void)dialog->ShowWindow(SW_HIDE);
}

void KAM_DialogEvent::OnDialogParameterChange(KAM_EventSubscriber* self, KAM_Event* event,
                                              KAM_EventSubscriber_ptr& publisher, int) {
    KAM_Dialog* dialog = DialogOf(self);
    if (!dialog || !event->IsKindOf("KAM_ParameterChangeEvent")) return;
    KAM_ParameterBase_ptr parameter(publisher);
    if (parameter) dialog->OnParameterChanged(parameter);
}

void KAM_DialogEvent::OnDialogAttributeChange(KAM_EventSubscriber* self, KAM_Event* event,
                                              KAM_EventSubscriber_ptr& publisher, int) {
    KAM_Dialog* dialog = DialogOf(self);
    if (!dialog || !event->IsKindOf("KAM_ParameterChangeAttributeEvent")) return;
    auto* e = static_cast<KAM_ParameterChangeAttributeEvent*>(event);
    const bool on = e->m_attributes.m_enabled;
    switch (e->m_kind) {
        case kAttributeOkButton: dialog->EnableOk(on); break;
        case kAttributeApplyButton: dialog->EnableApply(on); break;
        case kAttributeUndoButton: dialog->EnableUndo(on); break;
        case kAttributeRedoButton: dialog->EnableRedo(on); break;
        case kAttributeCancelButton: dialog->EnableCancel(on); break;
        case kAttributeParameter:
            dialog->ApplyAttributeChange(KAM_ParameterBase_ptr(publisher), e->m_attributes);
            break;
        default: break;
    }
}

void KAM_DialogEvent::OnDialogTimerEvent(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
    KAM_Dialog* dialog = DialogOf(self);
    if (!dialog || !event->IsKindOf("KAM_TimerEvent")) return;
    auto* e = static_cast<KAM_TimerEvent*>(event);
    dialog->OnDialogTimer(e->m_interval, e->m_stop != 0);
}

void KAM_DialogEvent::OnDialogProgress(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr& publisher,
                                       int) {
    KAM_Dialog* dialog = DialogOf(self);
    if (!dialog || !publisher || !publisher->IsKindOf("KAM_ThreadProgressInfo")) return;
    if (!event->IsKindOf("KAM_ProgressInfoEvent")) return;
    dialog->OnThreadProgress(*static_cast<KAM_ProgressInfoEvent*>(event));
}

KAM_Dialog::KAM_Dialog(CWnd* parent, const wchar_t* title, int flags)
    : ETSLayoutDialog((flags & kResizable) ? kResizableTemplate : kFixedTemplate, parent, title),
      m_flags(flags),
      m_title(title ? title : L""),
      m_uiThread(GetCurrentThreadId()) {}

KAM_Dialog::~KAM_Dialog() {
    // Only the subscriptions and the control: the registered widgets may be gone already.
    ReleaseEventObject();
    m_attached = KAM_ControlBase_ptr();
    if (GetSafeHwnd()) (void)DestroyWindow();
}

bool KAM_Dialog::Create(bool resizable) {
    const UINT id = (resizable || (m_flags & kResizable)) ? kResizableTemplate : kFixedTemplate;
    m_nIDTemplate = id;
    m_uiThread = GetCurrentThreadId();
    return CDialog::Create(id, AfxGetMainWnd()) != FALSE;
}

BOOL KAM_Dialog::OnInitDialog() {
    (void)ETSLayoutDialog::OnInitDialog();
    (void)m_tips.Create(this, TTS_ALWAYSTIP);
    if (!m_title.IsEmpty()) SetWindowText(m_title);
    SubscribeDocumentEvents();
    ETSLayoutPane& root = CreateRoot(ETSLayoutOrientation::Horizontal, ETS_GROW, 3);
    ETSLayoutPane& content = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    BuildHeader(root);
    CreateControls(content);
    UpdateLayout();
    Refresh();
    return TRUE;
}

void KAM_Dialog::BuildHeader(ETSLayoutPane& root) {
    if (!(m_flags & (kOk | kCancel | kApply | kUndoRedo))) return;
    // The column's entries are added after the separator so that the pane order matches the window.
    (void)m_separator.Create(this, false);
    (void)AddItem(root, &m_separator, ETS_GROW_VERT);
    ETSLayoutPane& column = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_VERT, 3);
    if (m_flags & kUndoRedo) {
        ETSLayoutPane& row = column.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 0);
        const struct {
            KAM_Button* button;
            UINT icon;
            const wchar_t* tip;
        } pair[] = {{&m_undo, kUndoIcon, L"Undo"}, {&m_redo, kRedoIcon, L"Redo"}};
        for (const auto& b : pair) {
            if (!b.button->Create(this, L"")) continue;
            b.button->SetIcon(b.icon, 16, 16);
            b.button->SetToolTip(b.tip);
            CRect r;
            b.button->GetWindowRect(&r);
            (void)AddItem(row, b.button, ETS_GROW_HORZ, CSize(30, r.Height()));
        }
    }
    if (!(m_flags & kNoGap)) column.AddGap(4);
    const HBITMAP picture = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kHeaderBitmap));
    if (m_headerBitmap.Create(this, 66, 43, picture))
        (void)AddItem(column, &m_headerBitmap, ETS_NORESIZE, CSize(65, 43));
    column.AddGrowingGap();
    const struct {
        int flag;
        KAM_Button* button;
        const wchar_t* caption;
        int id;
    } bottom[] = {
        {kApply, &m_apply, L"Apply", -1}, {kCancel, &m_cancel, L"Cancel", IDCANCEL}, {kOk, &m_ok, L"Ok", IDOK}};
    for (const auto& b : bottom) {
        if (!(m_flags & b.flag) || !b.button->Create(this, b.caption, b.id)) continue;
        (void)AddItem(column, b.button, ETS_GROW_HORZ);
    }
}

KAM_Button& KAM_Dialog::HeaderButton(int flag) {
    switch (flag) {
        case kOk: return m_ok;
        case kCancel: return m_cancel;
        case kApply: return m_apply;
        case kUndoRedo: return m_undo;
        default: return m_redo;
    }
}

void KAM_Dialog::EnableOk(bool enable) { m_ok.SetEnabled(enable); }
void KAM_Dialog::EnableApply(bool enable) { m_apply.SetEnabled(enable); }
void KAM_Dialog::EnableUndo(bool enable) { m_undo.SetEnabled(enable); }
void KAM_Dialog::EnableRedo(bool enable) { m_redo.SetEnabled(enable); }

void KAM_Dialog::EnableCancel(bool enable) {
    m_cancel.SetEnabled(enable);
    if (!GetSafeHwnd()) return;
    if (HMENU menu = GetSystemMenu(GetSafeHwnd(), FALSE))
        (void)EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
}

void KAM_Dialog::Redraw() {
    if (!GetSafeHwnd()) return;
    Invalidate(TRUE);
    UpdateWindow();
}

void KAM_Dialog::EndRun(bool cancel) {
    UnsubscribeAll();
    // A child leaves the control to its parent.
    if (!m_parentDialog) {
        if (m_attached) {
            KAM_ControlBase_ptr control = m_attached;
            control->OnDialogClose(cancel);
        }
        Detach();
    }
    if (cancel)
        OnCancelHook();
    else
        OnOkHook();
    if (!cancel && GetSafeHwnd()) WriteDescendantSettings(this);
    for (KAM_Dialog* child : m_childDialogs) {
        child->Detach();
        child->OnCancel();
    }
    ReleaseEventObject();
}

void KAM_Dialog::OnOK() {
    EndRun(false);
    if (GetSafeHwnd()) EndDialog(IDOK);
}

void KAM_Dialog::OnCancel() {
    EndRun(true);
    if (GetSafeHwnd()) ETSLayoutDialog::OnCancel();  // keeps the placement, then ends the dialog
}

void KAM_Dialog::WriteDescendantSettings(CWnd* window) {
    for (CWnd* child = window->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        KAM_UIComponent* component = ComponentOf(child->GetSafeHwnd());
        if (component && (component->IsKindOf("KAM_CheckBox") || component->IsKindOf("KAM_Slider")))
            if (auto* widget = dynamic_cast<KAM_2DUIComponent*>(component)) (void)widget->WriteToSettings();
        WriteDescendantSettings(child);
    }
}

void KAM_Dialog::AbandonDescendantDrags(CWnd* window) {
    for (CWnd* child = window->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (auto* slider = dynamic_cast<KAM_Slider*>(ComponentOf(child->GetSafeHwnd()))) slider->AbandonDrag();
        AbandonDescendantDrags(child);
    }
}

bool KAM_Dialog::FinishBeforeSave() {
    if (!m_attached) return false;
    bool ok = false;
    KAM_ControlBase_ptr control = m_attached;
    if (!control->QueryFinishOnSave(ok)) return false;
    if (ok)
        OnOK();
    else
        OnCancel();
    return true;
}

void KAM_Dialog::TakeHelpTopicFromControl() {
    if (m_attached) m_helpTopic = m_attached->GetHelpTopic();
}

void KAM_Dialog::SubscribeDocumentEvents() {
    if (m_subscribed && m_event) return;
    if (!m_event) m_event = KAM_DialogEvent_ptr::Adopt(new KAM_DialogEvent(this));
    KAM_ModelEventHandler_ptr handler = KAM_ModelEventHandler::Instance();
    if (handler) {
        handler->Subscribe(m_event.Get(), KAM_CloseDocumentEvent(), &KAM_DialogEvent::OnDialogCloseDocument);
        handler->Subscribe(m_event.Get(), KAM_SaveDocumentEvent(), &KAM_DialogEvent::OnDialogSaveDocument);
        m_documentPublishers.push_back(KAM_EventSubscriber_ptr(handler));
    }
    m_subscribed = true;
}

void KAM_Dialog::UnsubscribeAll() {
    m_closed = true;
    if (!m_subscribed) return;
    if (m_event) m_event->PublishInvalidate();
    m_subscribed = false;
}

void KAM_Dialog::ReleaseEventObject() {
    if (!m_event) return;
    // The long-lived publishers would otherwise keep calling a dialog that let the object go.
    for (KAM_EventSubscriber_ptr& p : m_documentPublishers) p->Unsubscribe(m_event.Get());
    for (KAM_EventSubscriber_ptr& p : m_publishers) p->Unsubscribe(m_event.Get());
    m_documentPublishers.clear();
    m_publishers.clear();
    m_event->m_dialog = nullptr;
    m_event = KAM_DialogEvent_ptr();
    m_subscribed = false;
}

void KAM_Dialog::AddComponent(KAM_UIComponent* component, const KAM_String& name) {
    if (!component) return;
    const int id = component->GetControlId();
    if (id != -1)
        for (const KAM_UIComponent* c : m_components)
            if (c->GetControlId() == id) return;
    component->SetName(name);
    m_components.push_back(component);
    if (component->IsKindOf("KAM_ContextMenuItem")) m_menuItems.push_back(KAM_UIComponent_ptr(component));
}

void KAM_Dialog::Add3DComponent(KAM_3DUIComponent* component, const KAM_String& name) {
    if (!component) return;
    const int id = component->GetUniqueId();
    if (id != -1)
        for (const KAM_3DUIComponent_ptr& c : m_3dComponents)
            if (c->GetUniqueId() == id) return;
    component->SetName(name);
    m_3dComponents.push_back(KAM_3DUIComponent_ptr(component));
}

void KAM_Dialog::AddProgress(KAM_UIComponent* component, const KAM_String& name) {
    auto* display = dynamic_cast<KAM_ProgressDisplay*>(component);
    if (!display) return;
    for (const KAM_UIComponent* c : m_progress)
        if (c == component) return;
    display->SetProgressName(name);
    m_progress.push_back(component);
}

KAM_UIComponent_ptr KAM_Dialog::FindComponentById(int id) const {
    // The component of the id itself comes before one that claims a range (a context-menu radio
    // group claims its entries' ids but writes its own value).
    for (KAM_UIComponent* c : m_components)
        if (c->GetControlId() == id) return KAM_UIComponent_ptr(c);
    for (KAM_UIComponent* c : m_components)
        if (c->HasControlId(id)) return KAM_UIComponent_ptr(c);
    return {};
}

void KAM_Dialog::AddChildDialog(KAM_Dialog* dialog) {
    if (!dialog || std::find(m_childDialogs.begin(), m_childDialogs.end(), dialog) != m_childDialogs.end()) return;
    m_childDialogs.push_back(dialog);
}

void KAM_Dialog::AttachControl(const KAM_ControlBase_ptr& control) {
    if (m_attached) OnOK();
    m_attached = control;
    if (!control) return;
    TakeHelpTopicFromControl();
    SubscribeDocumentEvents();
    if (m_event) {
        KAM_ParameterList_ptr list(control->GetParameterListUI());
        if (list) {
            Create3DTools();
            KAM_EventSubscriber* me = m_event.Get();
            control->Subscribe(me, KAM_ParameterChangeAttributeEvent(), &KAM_DialogEvent::OnDialogAttributeChange);
            if (!m_parentDialog) control->Subscribe(me, KAM_TimerEvent(), &KAM_DialogEvent::OnDialogTimerEvent);
            m_publishers.push_back(KAM_EventSubscriber_ptr(control));
            auto watch = [&](const KAM_ParameterBase_ptr& p) {
                p->Subscribe(me, KAM_ParameterChangeEvent(), &KAM_DialogEvent::OnDialogParameterChange);
                p->Subscribe(me, KAM_ParameterChangeAttributeEvent(), &KAM_DialogEvent::OnDialogAttributeChange);
                m_publishers.push_back(KAM_EventSubscriber_ptr(p));
            };
            const std::vector<KAM_UIComponent*> components = m_components;
            for (KAM_UIComponent* c : components) {
                KAM_ParameterBase_ptr found;
                if (!list->FindParameter(c->GetName(), found, true)) continue;
                c->Bind(found, control);
                TagWithKey(c);
                c->m_updating = true;
                c->UpdateFromParameter();
                c->ApplyParameterUI();
                c->m_updating = false;
                watch(found);
            }
            const std::vector<KAM_3DUIComponent_ptr> tools = m_3dComponents;
            for (const KAM_3DUIComponent_ptr& c : tools) {
                KAM_ParameterBase_ptr found;
                if (!list->FindParameter(c->GetName(), found, true)) continue;
                c->Bind(found, control);
                c->m_updating = true;
                c->UpdateFromParameters();
                c->UpdateDisplay();
                c->m_updating = false;
                watch(found);
            }
            if (const KAM_CmdOperatorBase_ptr& op = control->GetOperator()) {
                std::vector<KAM_String> paired;
                for (KAM_UIComponent* c : m_progress) {
                    auto* display = dynamic_cast<KAM_ProgressDisplay*>(c);
                    const KAM_String& name = display->GetProgressName();
                    if (std::find(paired.begin(), paired.end(), name) != paired.end()) continue;
                    KAM_ThreadProgressInfo_ptr record = op->GetProgressInfo(name);
                    if (!record) continue;
                    paired.push_back(name);
                    display->SetProgressInfo(record);
                    record->Subscribe(me, KAM_ProgressInfoEvent(), &KAM_DialogEvent::OnDialogProgress);
                    m_publishers.push_back(KAM_EventSubscriber_ptr(record));
                }
            }
            EnableUndo(false);
            EnableRedo(false);
        }
    }
    for (KAM_Dialog* child : m_childDialogs) child->AttachControl(control);
}

void KAM_Dialog::TagWithKey(KAM_UIComponent* component) {
    auto* widget = dynamic_cast<KAM_2DUIComponent*>(component);
    CWnd* own = widget ? widget->GetOwnWindow() : nullptr;
    if (!own || !own->GetSafeHwnd()) return;
    const char* name = component->GetName().c_str();
    const std::wstring key(name, name + std::char_traits<char>::length(name));
    std::vector<std::pair<CWnd*, std::wstring>> parts;
    if (auto* composite = dynamic_cast<KAM_Container*>(component)) composite->KeyedParts(parts);
    if (parts.empty()) parts.emplace_back(own, std::wstring());
    for (const auto& [window, suffix] : parts) {
        if (!window->GetSafeHwnd()) continue;
        std::wstring& tag = m_keyTags[window];
        tag = key + suffix;
        (void)SetPropW(window->GetSafeHwnd(), L"KAM_Key", const_cast<wchar_t*>(tag.c_str()));
    }
}

void KAM_Dialog::RemoveContextMenuItems() {
    for (const KAM_UIComponent_ptr& held : m_menuItems) {
        KAM_UIComponent* item = held.Get();
        if (!item->IsKindOf("KAM_ContextMenuItem") || !item->IsKindOf("KAM_UIComponent")) continue;
        auto same = [&](const KAM_UIComponent* c) {
            return c->GetControlId() == item->GetControlId() && c->GetName() == item->GetName() &&
                   c->GetParameter().Get() == item->GetParameter().Get();
        };
        auto it = std::find_if(m_components.begin(), m_components.end(), same);
        if (it != m_components.end()) m_components.erase(it);
        item->Unbind();
    }
    m_menuItems.clear();
}

void KAM_Dialog::Release3DTools() {
    const std::vector<KAM_3DUIComponent_ptr> tools = std::move(m_3dComponents);
    m_3dComponents.clear();
    for (const KAM_3DUIComponent_ptr& c : tools) c->Deactivate();
}

void KAM_Dialog::Detach() {
    if (GetSafeHwnd()) AbandonDescendantDrags(this);
    RemoveContextMenuItems();
    for (KAM_UIComponent* c : m_progress) dynamic_cast<KAM_ProgressDisplay*>(c)->SetProgressInfo({});
    Release3DTools();
    if (m_event) {
        // The run's publishers no longer reach this dialog; its document hooks stay.
        for (KAM_EventSubscriber_ptr& p : m_publishers) p->Unsubscribe(m_event.Get());
        m_publishers.clear();
    }
    m_attached = KAM_ControlBase_ptr();
    for (KAM_UIComponent* c : m_components) c->Bind({}, {});
    for (const KAM_3DUIComponent_ptr& c : m_3dComponents) c->Bind({}, {});
}

BOOL KAM_Dialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int code = HIWORD(wParam);
    int id = LOWORD(wParam);
    const HWND sender = reinterpret_cast<HWND>(lParam);
    NMHDR part{sender, static_cast<UINT_PTR>(id), 0};  // which part of a composite changed, and how
    NMHDR* passed = nullptr;
    // Enter clicks a button without taking the focus from an edit: the edit's rule for leaving comes
    // first, so that a refused text never stands beside the value in force that the click acts on.
    if (code == BN_CLICKED) {
        const HWND focus = ::GetFocus();
        if (focus && ::IsChild(GetSafeHwnd(), focus))
            if (auto* edit = dynamic_cast<KAM_Edit*>(CWnd::FromHandlePermanent(focus)))
                if (edit->ValidateText() != KAM_Edit::kValid) edit->OnKillFocus();
    }
    if (code == EN_CHANGE && sender) {
        if (auto* edit = dynamic_cast<KAM_Edit*>(CWnd::FromHandlePermanent(sender))) {
            // A text set without notification is no user's change.
            if (!edit->NotifiesChanges()) return 0;
            // An edit inside a composite editor writes through the composite.
            KAM_UIComponent* composite = ItemComponent(*this, edit->GetParentItemId());
            if (auto* spin = dynamic_cast<KAM_SpinEdit*>(composite)) {
                id = spin->GetControlId();
                if (auto* multi = dynamic_cast<KAM_MultiEdit*>(ItemComponent(*this, spin->GetParentItemId()))) {
                    id = multi->GetControlId();
                    if (const int index = multi->IndexOf(spin); index != -1) {
                        part.code = static_cast<UINT>(index);
                        passed = &part;
                    }
                }
            } else if (auto* slider = dynamic_cast<KAM_SliderEdit*>(composite)) {
                id = slider->GetControlId();
                // Only a running drag lends its phase: after its end the slider keeps the focus, and a
                // spinner click then must not end a dynamic run that never started (its step was lost).
                const int phase = slider->GetSlider().GetDragPhase();
                const bool dragging =
                    ::GetFocus() == slider->GetSlider().GetSafeHwnd() && (phase == kDragStart || phase == kDragStep);
                part.code = static_cast<UINT>(dragging ? phase : kPlainChange);
                passed = &part;
                slider->SyncSliderToEdit();
            }
        }
    }
    if (code == BN_CLICKED && sender) {
        auto* button = dynamic_cast<KAM_Button*>(CWnd::FromHandlePermanent(sender));
        if (button) {
            const int parentId = button->GetParentItemId();
            CWnd* parent = parentId == -1 ? static_cast<CWnd*>(this) : GetDlgItem(parentId);
            if (auto* display = dynamic_cast<KAM_ProgressDisplay*>(parent))
                if (const KAM_ThreadProgressInfo_ptr& record = display->GetProgressInfo())
                    record->SetState(KAM_ThreadProgressInfo::StopRequested);
        }
    }
    HandleCommand(code, id, passed);
    Refresh();
    return ETSLayoutDialog::OnCommand(wParam, lParam);
}

BOOL KAM_Dialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* record = reinterpret_cast<NMHDR*>(lParam);
    if (record && record->code != NM_CUSTOMDRAW && record->code != BCN_HOTITEMCHANGE) {
        HandleCommand(static_cast<int>(record->code), static_cast<int>(wParam), record);
        Refresh();
    }
    return ETSLayoutDialog::OnNotify(wParam, lParam, result);
}

LRESULT KAM_Dialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam) {
        int id = -1;
        KAM_UIComponent* sender = ComponentOf(reinterpret_cast<HWND>(lParam));
        if (sender && (sender->IsKindOf("KAM_Spinner") || sender->IsKindOf("KAM_Slider"))) {
            id = sender->GetControlId();
            if (auto* widget = dynamic_cast<KAM_2DUIComponent*>(sender))
                if (KAM_UIComponent* parent = ItemComponent(*this, widget->GetParentItemId());
                    parent && parent->IsKindOf("KAM_SliderEdit"))
                    id = parent->GetControlId();
        }
        HandleCommand(LOWORD(wParam), id, nullptr);
        Refresh();
    } else if (message == WM_QUICKLIST_CLICK ||
               (message >= WM_QUICKLIST_EDITEND && message <= WM_QUICKLIST_DESCRIBECOMBO)) {
        // What a table widget forwards from the list kit: a cell click, the ends of an in-place text
        // and combo edit, and the widget's own message before a combo cell is described.
        HandleCommand(static_cast<int>(message), LOWORD(wParam), reinterpret_cast<NMHDR*>(lParam));
    }
    return ETSLayoutDialog::DefWindowProc(message, wParam, lParam);
}

void KAM_Dialog::HandleCommand(int code, int id, NMHDR* record) {
    KAM_ControlBase_ptr control = m_attached;
    const bool click = code == BN_CLICKED;
    if ((m_flags & kApply) && m_apply.GetSafeHwnd() && id == m_apply.GetControlId()) {
        if (click) {
            if (control) {
                control->OnApplyButton();
                control->Apply(0, "ApplyButton");
            }
            AfterApply();
        }
    } else if ((m_flags & kUndoRedo) && m_undo.GetSafeHwnd() && id == m_undo.GetControlId()) {
        if (click) {
            if (control) control->UndoRedo(true);
            AfterUndo();
        }
    } else if ((m_flags & kUndoRedo) && m_redo.GetSafeHwnd() && id == m_redo.GetControlId()) {
        if (click) {
            if (control) control->UndoRedo(false);
            AfterRedo();
        }
    } else if (KAM_UIComponent_ptr component = FindComponentById(id)) {
        KAM_ControlBase_ptr c = component->GetControl();
        const bool bound = static_cast<bool>(component->GetParameter());
        const int phase = record ? static_cast<int>(record->code) : 0;
        // A notification that the component's own display caused (an edit refreshed with notification
        // while a slider of its key is dragged) is no user's change: it must not turn the running
        // drag's mode into an ordinary apply.
        const bool quiet = component->m_writing || component->m_updating;
        int mode = KAM_TransactionApply;
        if (phase == kDragStart) {
            if (c && bound) c->StartDynamic(component->GetName());
            mode = KAM_TransactionDynamicStart;
        } else if (phase == kDragStep || phase == kDragEnd) {
            mode = KAM_TransactionDynamicStep;
        }
        if (c && !quiet) c->setTransactionMode(mode);
        if (!quiet) component->WriteToParameter(code, record);
        if (phase == kDragEnd) {
            if (c) c->setTransactionMode(KAM_TransactionDynamicEnd);
            if (c && bound) c->EndDynamic(component->GetName());
        }
    }
    OnCommandHook(code, id, record);
}

void KAM_Dialog::OnParameterChanged(const KAM_ParameterBase_ptr& parameter) {
    if (!parameter) return;
    const KAM_String key = parameter->GetKey();
    const std::vector<KAM_UIComponent*> components = m_components;
    for (KAM_UIComponent* c : components) {
        if (c->GetName() != key || c->m_writing) continue;
        c->m_updating = true;
        c->UpdateFromParameter();
        c->m_updating = false;
    }
    const std::vector<KAM_3DUIComponent_ptr> tools = m_3dComponents;
    for (const KAM_3DUIComponent_ptr& c : tools) {
        if (c->GetName() != key || c->m_updating) continue;
        c->m_updating = true;
        c->UpdateFromParameters();
        c->m_updating = false;
    }
}

void KAM_Dialog::ApplyAttributeChange(const KAM_ParameterBase_ptr& parameter, const KAM_UIAttributes& a) {
    if (!parameter) return;
    const KAM_String key = parameter->GetKey();
    for (KAM_UIComponent* c : m_components) {
        if (c->GetName() != key) continue;
        c->SetEnabled(a.m_enabled);
        c->SetVisible(a.m_visible);
        c->SetExtraFlag(a.m_selected);
        if (parameter->GetTypeCode() == ParTypeDoubleValue) {
            double lo = a.m_minimum, hi = a.m_maximum, step = a.m_step;
            c->SetRealRange(lo, hi, step);
        } else if (parameter->GetTypeCode() == ParTypeIntValue) {
            int lo = static_cast<int>(a.m_minimum), hi = static_cast<int>(a.m_maximum),
                step = static_cast<int>(a.m_step);
            c->SetIntRange(lo, hi, step);
        }
    }
    const std::vector<KAM_3DUIComponent_ptr> tools = m_3dComponents;
    for (const KAM_3DUIComponent_ptr& c : tools) {
        if (c->GetName() != key) continue;
        c->SetVisible(a.m_enabled);
        c->SetEnabled(a.m_visible);
    }
}

void KAM_Dialog::OnThreadProgress(const KAM_ProgressInfoEvent& event) {
    if (GetCurrentThreadId() != m_uiThread) {
        // The worker holds the record's lock: touching a window here could wait on the user-interface
        // thread, which may itself wait on the lock (a Stop click).
        if (GetSafeHwnd()) (void)PostMessage(kProgressMessage, static_cast<WPARAM>(event.m_code), 0);
        return;
    }
    RefreshProgress(event.m_code);
}

void KAM_Dialog::RefreshProgress(int code) {
    for (KAM_UIComponent* c : m_progress) {
        auto* display = dynamic_cast<KAM_ProgressDisplay*>(c);
        if (!display->GetProgressInfo() || display->m_handlingProgress) continue;
        display->m_handlingProgress = true;
        display->ShowProgress(code);
        display->m_handlingProgress = false;
    }
}

void KAM_Dialog::OnDialogTimer(int interval, bool stop) {
    if (!GetSafeHwnd()) return;
    if (!stop) {
        (void)SetTimer(kWaitTimer, static_cast<UINT>(interval));
        return;
    }
    (void)KillTimer(kWaitTimer);
    if (m_busy) {
        m_busy = false;
        (void)SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
}

LRESULT KAM_Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kProgressMessage: RefreshProgress(static_cast<int>(wParam)); return 0;
        case WM_TIMER:
            if (wParam == kWaitTimer) {
                (void)KillTimer(kWaitTimer);
                m_busy = true;
                (void)SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            } else if (wParam == kTickTimer) {
                (void)KillTimer(kTickTimer);
                OnTimerTick();
            }
            break;
        case WM_SETCURSOR:
            if (m_busy) {
                (void)SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_SHOWWINDOW:
            // The host's main window coming back must not bring up a dialog whose run ended.
            if (wParam && lParam == SW_PARENTOPENING && m_closed) return 0;
            break;
        case WM_HELP: return TRUE;
        case WM_DESTROY: ReleaseEventObject(); break;
        default: break;
    }
    return ETSLayoutDialog::WindowProc(message, wParam, lParam);
}

BOOL KAM_Dialog::PreTranslateMessage(MSG* msg) {
    if (msg->message >= WM_MOUSEMOVE && msg->message <= 0x020D && m_tips.GetSafeHwnd()) m_tips.RelayEvent(msg);
    return ETSLayoutDialog::PreTranslateMessage(msg);
}

ETSLayoutPane& Framed(KAM_Dialog& dialog, ETSLayoutPane& pane, CWnd& box, ETSLayoutOrientation o, unsigned mode) {
    ETSLayoutPane& framed = pane.AddPane(o, mode, kETSDefaultBorder);
    (void)dialog.SetGroupFrame(framed, &box);
    return framed;
}
