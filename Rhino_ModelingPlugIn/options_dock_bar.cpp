// The display and selection options dock bar, its page, the page's event handler and TQPlyraOptions.
#include "Rhino_ModelingPlugIn/options_dock_bar.h"

#include <cstdlib>

#include "commands/selection/projection_base_selection.h"
#include "core/event_classes.h"
#include "core/rhino_settings_impl.h"
#include "core/settings.h"
#include "display/displayables/display_options.h"
#include "document/events/model_event_handler.h"
#include "framework/parameters/feature_options.h"
#include "framework/parameters/projection_base.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/opennurbs/on_uuid.h"
#include "platform/windows/user/win_controls.h"
#include "ui/shell/help.h"

namespace {

constexpr const char* kBarIdText = "c5a1e7d2-4b3f-4f8e-9a61-2d7c0b5e8f13";
constexpr const char* kCommandIdText = "5e0b9c74-1d2a-4f36-8b57-93a6e2c1d408";

struct CheckRow {
    const wchar_t* label;
    int indent;
    const wchar_t* key;
    int display;  // the display option, -1 for the others
};

// In the page's Check order.
constexpr CheckRow kChecks[] = {
    {L"Shading", 1, L"UseShading", KAM_OptUseShading},
    {L"Transparent", 2, L"ShadingTransparent", KAM_OptShadingTransparent},
    {L"Control Points", 1, L"SurfaceControlPoints", KAM_OptSurfaceControlPoints},
    {L"Visible Through Shading", 2, L"ShineThrough", KAM_OptShineThrough},
    {L"Spans", 1, L"SurfaceSegments", KAM_OptSurfaceSegments},
    {L"U/V", 1, L"SurfaceShowUV", KAM_OptSurfaceShowUV},
    {L"Control Points", 1, L"CurveControlPoints", KAM_OptCurveControlPoints},
    {L"Spans", 1, L"CurveSegments", KAM_OptCurveSegments},
    {L"Chain Selection", 1, KAM_kChainSelectionKey, -1},
    {L"Select Results", 1, KAM_kSelectResultsKey, -1},
    {L"Active", 1, KAM_kProjectionBaseActiveKey, -1},
    {L"Display", 1, KAM_kProjectionBaseDisplayKey, -1},
};

constexpr const wchar_t* kHeaders[] = {L"Surfaces", L"Curves", L"Selection", L"Projection Base", L"Display Scale"};

ON_UUID Uuid(const char* text) {
    ON_UUID id{};
    (void)ON_UuidFromString(text, id);
    return id;
}

void SetUpHeader(KAM_OptionsListCtrlStatic& item, const wchar_t* text) {
    item.SetAutoDelete(false);
    item.SetIndentLevel(0);
    item.SetText(text);
    item.SetFullRowItem(true);
}

}  // namespace

ON_UUID KAM_PlyraOptionsBarId() { return Uuid(kBarIdText); }

void KAM_RegisterOptionsBarResources(AFX_MODULE_STATE& state) {
    // The list is made over the whole client area instead of the frame.
    constexpr UINT page = KAM_DockBarDialog::kTemplateId;
    (void)state.RegisterDialogTemplate(page, L"", WS_CHILD, 0, 0, 181, 199, L"MS Shell Dlg", 8);
    (void)state.AddDialogItem(page, L"Static", L"", KAM_DockBarDialog::kFrameId, WS_CHILD | WS_VISIBLE | SS_BLACKFRAME,
                              7, 7, 167, 185);
}

void PublishDisplayChange(int changeKind) { KAM_PlyraDisplayOptions::Instance()->PublishAllChanged(changeKind); }

void SetDisplayOption(int index, const wchar_t* key, bool value) {
    if (KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore()) (void)store->SetPlyraOption(key, value);
    const KAM_PlyraDisplayOptions_ptr options = KAM_PlyraDisplayOptions::Instance();
    if (index < 0 || index >= KAM_OptCount || options->m_options[index] == (value ? 1 : 0)) return;
    options->m_options[index] = value ? 1 : 0;
    PublishDisplayChange(index);
}

void SetFeatureOption(int index, const wchar_t* key, bool value) {
    if (KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore()) (void)store->SetPlyraOption(key, value);
    const KAM_FeatureOptions_ptr options = KAM_FeatureOptions::Instance();
    const int v = value ? 1 : 0;
    if (index == 0 && options->GetSelectResults() != v) options->SetSelectResults(v);
    if (index == 2 && options->GetChainSelection() != v) options->SetChainSelection(v);
}

// The bar

IMPLEMENT_DYNCREATE(KAM_Plyra_DockBarOptions, CRhinoUiDockBar)

ON_UUID KAM_Plyra_DockBarOptions::BarId() const { return KAM_PlyraOptionsBarId(); }

bool KAM_Plyra_DockBarOptions::CreateClient() {
    return RhinoUiDockBarManager().CreateDockBarClientDialog(KAM_DockBarDialog::kTemplateId,
                                                             RUNTIME_CLASS(KAM_Plyra_DialogOptions),
                                                             AfxGetStaticModuleState()) != nullptr;
}

void KAM_Plyra_DockBarOptions::Refresh(bool shown) {
    if (!shown) return;
    if (auto* page = dynamic_cast<KAM_Plyra_DialogOptions*>(ClientWnd())) page->LoadOptions();
}

// The handler

KAM_Plyra_DialogOptionsMsHandler::KAM_Plyra_DialogOptionsMsHandler(KAM_Plyra_DialogOptions* dialog) : m_dialog(dialog) {
    KAM_GlobalProjectionBase::Instance()->Subscribe(this, KAM_GlobalProjectionBaseEvent(),
                                                    &OnOptionsProjectionBaseEvent);
    if (KAM_ModelEventHandler_ptr events = KAM_ModelEventHandler::Instance())
        events->Subscribe(this, KAM_SelectionEvent(), &OnOptionsSelectionEvent);
}

KAM_Plyra_DialogOptionsMsHandler::~KAM_Plyra_DialogOptionsMsHandler() { m_dialog = nullptr; }

void KAM_Plyra_DialogOptionsMsHandler::Detach() {
    PublishInvalidate();
    m_dialog = nullptr;
    // The publishers are long-lived and hold the handler: they let it go here.
    KAM_GlobalProjectionBase::Instance()->Unsubscribe(this);
    if (KAM_ModelEventHandler_ptr events = KAM_ModelEventHandler::Instance()) events->Unsubscribe(this);
}

void KAM_Plyra_DialogOptionsMsHandler::OnOptionsProjectionBaseEvent(KAM_EventSubscriber* self, KAM_Event* event,
                                                                    KAM_EventSubscriber_ptr&, int) {
    auto* handler = static_cast<KAM_Plyra_DialogOptionsMsHandler*>(self);
    if (handler && handler->m_dialog && event && event->IsKindOf("KAM_GlobalProjectionBaseEvent"))
        handler->m_dialog->OnProjectionBaseChanged(*static_cast<KAM_GlobalProjectionBaseEvent*>(event));
}

void KAM_Plyra_DialogOptionsMsHandler::OnOptionsSelectionEvent(KAM_EventSubscriber* self, KAM_Event* event,
                                                               KAM_EventSubscriber_ptr&, int) {
    auto* handler = static_cast<KAM_Plyra_DialogOptionsMsHandler*>(self);
    if (handler && handler->m_dialog && event && event->IsKindOf("KAM_SelectionEvent"))
        handler->m_dialog->OnSelectionChanged(*static_cast<KAM_SelectionEvent*>(event));
}

// The page

IMPLEMENT_DYNCREATE(KAM_Plyra_DialogOptions, KAM_DockBarDialog)

KAM_Plyra_DialogOptions::KAM_Plyra_DialogOptions() : KAM_DockBarDialog(kTemplateId) {}

KAM_Plyra_DialogOptions::~KAM_Plyra_DialogOptions() {
    if (m_handler) {
        m_handler->Detach();
        m_handler = KAM_Plyra_DialogOptionsMsHandler_ptr();
    }
}

int KAM_Plyra_DialogOptions::DisplayIndex(int check) { return kChecks[check].display; }

BOOL KAM_Plyra_DialogOptions::OnInitDialog() {
    const BOOL result = KAM_DockBarDialog::OnInitDialog();
    if (!m_handler) m_handler = KAM_Plyra_DialogOptionsMsHandler_ptr::Adopt(new KAM_Plyra_DialogOptionsMsHandler(this));

    m_list.SetIndentItems(true);
    m_list.SetBorders(0, 0, 0, 0);
    RECT client{};
    GetClientRect(&client);
    if (!m_list.CreateOptionsList(WS_CHILD | WS_VISIBLE, client, this, kListId)) return FALSE;
    m_list.ModifyListStyle(0, 2);

    for (int i = 0; i < kCheckCount; ++i) InitOptionsListCheckBox(m_checks[i], kChecks[i].indent, kChecks[i].label);
    for (int i = 0; i < kScaleHeader; ++i) SetUpHeader(m_headers[i], kHeaders[i]);
    m_select.SetAutoDelete(false);
    m_select.SetIndentLevel(1);
    m_select.SetText(L"Select");
    m_select.SetFullRowItem(true);

    const auto add = [this](CRhinoUiOptionsListCtrlItem& item) { (void)m_list.AddItem(&item); };
    add(m_headers[kSurfacesHeader]);
    for (int c : {kShading, kTransparent, kSurfaceControlPoints, kShineThrough, kSurfaceSpans, kSurfaceUV})
        add(m_checks[c]);
    add(m_headers[kCurvesHeader]);
    add(m_checks[kCurveControlPoints]);
    add(m_checks[kCurveSpans]);
    add(m_headers[kSelectionHeader]);
    add(m_checks[kChainSelection]);
    add(m_checks[kSelectResults]);
    add(m_headers[kBaseHeader]);
    add(m_select);
    add(m_checks[kActive]);
    add(m_checks[kDisplay]);

    if (KAM_PlyraDisplayOptions::IsScaleOffered()) {
        SetUpHeader(m_headers[kScaleHeader], kHeaders[kScaleHeader]);
        InitOptionsListRealEdit(m_scale, 1.0, KAM_PlyraDisplayOptions::kMinScale, KAM_PlyraDisplayOptions::kMaxScale);
        m_scale.SetEditType(CRhinoUiOptionsListCtrlEditBox::integer_edit);
        m_scale.SetNumber(1.0);
        add(m_headers[kScaleHeader]);
        add(m_scale);
    }
    (void)m_Resize.Add(&m_list, CRhinoUiDialogItemResizer::anchor_all);
    return result;
}

void KAM_Plyra_DialogOptions::LoadOptions() {
    KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore();
    // The display switches: stored into the singleton where they differ, without announcing them.
    const KAM_PlyraDisplayOptions_ptr display = KAM_PlyraDisplayOptions::Instance();
    if (store) {
        (void)display->Load(*store);
    } else {
        for (int i = 0; i < KAM_OptCount; ++i)
            display->m_options[i] = KAM_PlyraDisplayOptions::kOptionKeys[i].missingValue;
        display->m_loaded = true;
    }
    for (int c = 0; c < kCheckCount; ++c)
        if (DisplayIndex(c) >= 0) m_checks[c].SetCheck(display->GetOption(DisplayIndex(c)));

    // The selection switches and the projection base's flags; the base's pick runs from here on.
    LoadFeatureOptions(store);
    const KAM_FeatureOptions_ptr features = KAM_FeatureOptions::Instance();
    m_checks[kChainSelection].SetCheck(features->GetChainSelection());
    m_checks[kSelectResults].SetCheck(features->GetSelectResults());
    const KAM_GlobalProjectionBase_ptr base = KAM_GlobalProjectionBase::Instance();
    StartProjectionBaseSelection();
    m_checks[kActive].SetCheck(base->GetActive() ? 1 : 0);
    m_checks[kDisplay].SetCheck(base->GetDisplay() ? 1 : 0);

    UpdateProjectionBaseItems(false);
    if (m_hWnd) Invalidate();
}

int KAM_Plyra_DialogOptions::CheckOf(const CRhinoUiOptionsListCtrlItem* item) const {
    for (int c = 0; c < kCheckCount; ++c)
        if (item == &m_checks[c]) return c;
    return -1;
}

LRESULT KAM_Plyra_DialogOptions::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CRhinoUiOptionsListCtrl::m_custom_win_msg_id) return OnOptionChanged(wParam, lParam);
    return KAM_DockBarDialog::WindowProc(message, wParam, lParam);
}

LRESULT KAM_Plyra_DialogOptions::OnOptionChanged(WPARAM, LPARAM lParam) {
    const auto* note = reinterpret_cast<const CRhinoUiOptionsListCtrlNotification*>(lParam);
    if (!note || !note->m_item) return 0;
    switch (note->m_code) {
        case CRhinoUiOptionsListCtrlNotification::button_pressed:
            // Started first (it may have ended with a document), then asked to pick again.
            if (note->m_item == &m_select) {
                StartProjectionBaseSelection();
                KAM_GlobalProjectionBase::Instance()->PublishKind(KAM_GlobalProjectionBaseEvent::kPickRequested);
            }
            break;
        case CRhinoUiOptionsListCtrlNotification::check_changed: {
            const int c = CheckOf(note->m_item);
            if (c < 0) break;
            const bool value = m_checks[c].GetCheck() == 1;
            if (DisplayIndex(c) >= 0)
                SetDisplayOption(DisplayIndex(c), kChecks[c].key, value);
            else if (c == kChainSelection)
                SetFeatureOption(2, KAM_kChainSelectionKey, value);
            else if (c == kSelectResults)
                SetFeatureOption(0, KAM_kSelectResultsKey, value);
            else if (c == kActive)
                OnActiveChanged();
            else if (c == kDisplay)
                OnDisplayChanged();
            break;
        }
        case CRhinoUiOptionsListCtrlNotification::edit_changed:
            if (note->m_item == &m_scale) {
                const KAM_PlyraDisplayOptions_ptr display = KAM_PlyraDisplayOptions::Instance();
                if (display->m_displayScale != m_scale.IntValue()) display->SetDisplayScale(m_scale.IntValue());
            }
            break;
        default: break;
    }
    return 0;
}

void KAM_Plyra_DialogOptions::OnActiveChanged() {
    const bool value = m_checks[kActive].GetCheck() == 1;
    if (KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore())
        (void)store->SetPlyraOption(KAM_kProjectionBaseActiveKey, value);
    const KAM_GlobalProjectionBase_ptr base = KAM_GlobalProjectionBase::Instance();
    if (base->GetActive() != value) {
        base->SetActive(value);
        base->PublishKind(KAM_GlobalProjectionBaseEvent::kActiveChanged);
    }
    UpdateProjectionBaseItems(true);
}

void KAM_Plyra_DialogOptions::OnDisplayChanged() {
    const bool value = m_checks[kDisplay].GetCheck() == 1;
    if (KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore())
        (void)store->SetPlyraOption(KAM_kProjectionBaseDisplayKey, value);
    const KAM_GlobalProjectionBase_ptr base = KAM_GlobalProjectionBase::Instance();
    if (base->GetDisplay() != value) {
        base->SetDisplay(value);
        base->PublishKind(KAM_GlobalProjectionBaseEvent::kDisplayChanged);
    }
    UpdateProjectionBaseItems(true);
}

void KAM_Plyra_DialogOptions::SetItemEnabled(CRhinoUiOptionsListCtrlItem& item, bool enabled, bool& changed) {
    if (item.Enabled() == enabled) return;
    item.SetEnabled(enabled, true);
    changed = true;
}

void KAM_Plyra_DialogOptions::UpdateProjectionBaseItems(bool redraw) {
    const KAM_GlobalProjectionBase_ptr base = KAM_GlobalProjectionBase::Instance();
    const KAM_ObjListParameter_ptr objects = base->GetBaseList();
    const bool holds = objects && objects->GetCount() > 0;
    bool changed = false;
    SetItemEnabled(m_select, base->GetFollowerCount() + base->GetUserCount() <= 0, changed);
    SetItemEnabled(m_checks[kActive], holds, changed);
    SetItemEnabled(m_checks[kDisplay], holds, changed);
    if (changed && redraw && m_hWnd) Invalidate();
}

void KAM_Plyra_DialogOptions::OnProjectionBaseChanged(const KAM_GlobalProjectionBaseEvent& event) {
    switch (event.m_kind) {
        case KAM_GlobalProjectionBaseEvent::kSetFromDialog: {
            const KAM_GlobalProjectionBase_ptr base = KAM_GlobalProjectionBase::Instance();
            const KAM_ObjListParameter_ptr objects = base->GetBaseList();
            if (objects && objects->GetCount() > 0 && !base->GetActive()) {
                if (KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore())
                    (void)store->SetPlyraOption(KAM_kProjectionBaseActiveKey, true);
                m_checks[kActive].SetCheck(1);
                if (m_hWnd) Invalidate();
                base->SetActive(true);
                base->PublishKind(KAM_GlobalProjectionBaseEvent::kActiveChanged);
            }
            const bool display = m_checks[kDisplay].GetCheck() == 1;
            if (base->GetDisplay() != display) {
                base->SetDisplay(display);
                base->PublishKind(KAM_GlobalProjectionBaseEvent::kDisplayChanged);
            }
            UpdateProjectionBaseItems(false);
            break;
        }
        case KAM_GlobalProjectionBaseEvent::kSetOtherwise:
        case KAM_GlobalProjectionBaseEvent::kDocumentClosed:
        case KAM_GlobalProjectionBaseEvent::kUsersChanged: UpdateProjectionBaseItems(false); break;
        default: break;
    }
}

void KAM_Plyra_DialogOptions::OnSelectionChanged(const KAM_SelectionEvent& event) {
    CRhinoUiOptionsListCtrlItem& chain = m_checks[kChainSelection];
    if (event.m_kind == 4) {
        if (!chain.Enabled()) {
            chain.SetEnabled(true);
            if (m_hWnd) Invalidate();
        }
    } else if (event.m_kind == 3) {
        if (event.m_flag != chain.Enabled()) {
            chain.SetEnabled(event.m_flag, true);
            if (m_hWnd) Invalidate();
        }
    }
}

// The command

ON_UUID CCommandKAMPlyraOptions::CommandUUID() const { return Uuid(kCommandIdText); }

CRhinoCommand::result CCommandKAMPlyraOptions::RunCommand(const CRhinoCommandContext&) {
    const ON_UUID bar = KAM_PlyraOptionsBarId();
    if (!RhinoUiDockBarManager().IsDockBarVisible(bar)) (void)RhinoUiDockBarManager().ShowDockBar(bar, true, false);
    return success;
}

bool CCommandKAMPlyraOptions::ContextHelpURL(ON_wString& url) const {
    url = BuildHelpFileUrl();
    url += L"::KAM_PlyraOptions.htm";
    return true;
}
