// The component base: binding by name, the control-id counter and the attributes of a parameter.
#include "ui/ui_component.h"

#include "core/rhino_settings_impl.h"
#include "core/settings.h"
#include "core/trace.h"
#include "framework/parameters/parameter_ui.h"
#include "platform/mfc/afx_common_controls.h"
#include "ui/tools/ui_3d_component.h"

namespace {
// User-interface thread only.
int g_nextControlId = 10000;
}  // namespace

int KAM_NextControlId(int count) {
    const int first = g_nextControlId;
    g_nextControlId += count > 0 ? count : 1;
    return first;
}

KAM_UIComponent::KAM_UIComponent() : m_name("-1") {}

KAM_UIComponent::~KAM_UIComponent() = default;

void KAM_UIComponent::SetRealRange(double&, double&, double&) {}

void KAM_UIComponent::SetIntRange(int&, int&, int&) {}

void KAM_UIComponent::Unbind() {
    m_control.Reset();
    m_parameter.Reset();
    m_contextMenu.Reset();
}

void KAM_UIComponent::Bind(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control) {
    m_parameter = parameter;
    m_control = control;
    if (m_parameter) m_name = m_parameter->GetKey();
}

void KAM_UIComponent::WriteToParameter(int, NMHDR*) {}

void KAM_UIComponent::ApplyParameterUI() {
    const auto* ui = KAM_KindCast<KAM_ValueParameterUI>(m_parameter.RawObject());
    if (!ui) return;
    const KAM_UIAttributes& a = ui->GetAttributes();
    SetEnabled(a.m_enabled);
    SetVisible(a.m_visible);
    switch (ui->GetTypeCode()) {
        case ParTypeIntValue:
        case ParTypeIntListValue:
        case ParTypeLongValue: {
            int minimum = static_cast<int>(a.m_minimum), maximum = static_cast<int>(a.m_maximum),
                step = static_cast<int>(a.m_step);
            SetIntRange(minimum, maximum, step);
            break;
        }
        case ParTypeDoubleValue:
        case ParTypeAngleValue:
        case ParTypeDoubleListValue:
        case ParTypePoint:
        case ParTypeVector:
        case ParTypePlane: {
            double minimum = a.m_minimum, maximum = a.m_maximum, step = a.m_step;
            SetRealRange(minimum, maximum, step);
            break;
        }
        default: break;
    }
}

void KAM_UIComponent::EnsureControlId() {
    if (m_controlId == -1) m_controlId = KAM_NextControlId();
}

KAM_2DUIComponent::~KAM_2DUIComponent() {
    if (m_brush) (void)DeleteObject(m_brush);
}

void KAM_2DUIComponent::SetEnabled(bool enabled) {
    if (m_controlId == -1) return;
    if (m_ownWindow && m_ownWindow->GetSafeHwnd()) (void)m_ownWindow->EnableWindow(enabled);
    if (m_linked3D) m_linked3D->UpdateFromParameters();
}

void KAM_2DUIComponent::SetHeight(int height) {
    if (m_controlId == -1 || !m_ownWindow || !m_ownWindow->GetSafeHwnd()) return;
    CRect r;
    m_ownWindow->GetWindowRect(&r);
    (void)m_ownWindow->SetWindowPos(nullptr, 0, 0, r.Width(), height, SWP_NOMOVE | SWP_NOZORDER);
}

void KAM_2DUIComponent::SetWidth(int width) {
    if (m_controlId == -1 || !m_ownWindow || !m_ownWindow->GetSafeHwnd()) return;
    CRect r;
    m_ownWindow->GetWindowRect(&r);
    (void)m_ownWindow->SetWindowPos(nullptr, 0, 0, width, r.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

void KAM_2DUIComponent::SetToolTip(const wchar_t* text) {
    if (!m_ownWindow || !m_ownWindow->GetSafeHwnd()) return;
    auto* owner = dynamic_cast<KAM_UIComponentOwner*>(m_owner);
    CToolTipCtrl* tips = owner ? owner->GetToolTipControl() : nullptr;
    if (!tips) return;
    // A disabled window takes no tool: enabled for the registration only.
    const bool disabled = !m_ownWindow->IsWindowEnabled();
    if (disabled) (void)m_ownWindow->EnableWindow(TRUE);
    (void)tips->AddTool(m_ownWindow, text);
    if (disabled) (void)m_ownWindow->EnableWindow(FALSE);
}

void KAM_2DUIComponent::Redraw() {
    if (!m_ownWindow || !m_ownWindow->GetSafeHwnd()) return;
    m_ownWindow->Invalidate(TRUE);
    m_ownWindow->UpdateWindow();
}

bool KAM_2DUIComponent::SetTextColor(COLORREF colour) {
    m_textColour = colour;
    Redraw();
    return true;
}

bool KAM_2DUIComponent::SetBackgroundColor(COLORREF colour) {
    m_backgroundColour = colour;
    Redraw();
    return true;
}

bool KAM_2DUIComponent::ReadFromSettings() {
    TraceText("KAM_2DUIComponent: Read from settings for this kind of widget not yet implemented.", true);
    return false;
}

bool KAM_2DUIComponent::WriteToSettings() {
    TraceText("KAM_2DUIComponent: Write to settings for this kind of widget not yet implemented.", true);
    return false;
}

namespace {

template <class T, class Get>
bool ReadStored(const CString& key, const CString& file, const CString& section, T& value, Get get) {
    if (key.IsEmpty()) return false;
    KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore();
    if (!store) return false;
    const wchar_t* f = file.IsEmpty() ? nullptr : file.GetString();
    const wchar_t* s = section.IsEmpty() ? nullptr : section.GetString();
    // A missing key reads back as its default: a second default tells it apart from a stored value.
    T read = 0, probe = 1;
    (void)(store->*get)(key, read, 0, f, s);
    (void)(store->*get)(key, probe, 1, f, s);
    if (read == 0 && probe == 1) return false;
    value = read;
    return true;
}

}  // namespace

bool KAM_2DUIComponent::ReadSetting(int& value) const {
    return ReadStored(m_settingsKey, GetSettingsFile(), m_settingsSection, value, &KAM_RhinoSettingsImpl::GetInt);
}

bool KAM_2DUIComponent::ReadSetting(double& value) const {
    return ReadStored(m_settingsKey, GetSettingsFile(), m_settingsSection, value, &KAM_RhinoSettingsImpl::GetDouble);
}

bool KAM_2DUIComponent::WriteSetting(int value) const {
    KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore();
    if (m_settingsKey.IsEmpty() || !store) return false;
    const CString file = GetSettingsFile();
    return store->SetInt(m_settingsKey, value, file.IsEmpty() ? nullptr : file.GetString(),
                         m_settingsSection.IsEmpty() ? nullptr : m_settingsSection.GetString());
}

bool KAM_2DUIComponent::WriteSetting(double value) const {
    KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore();
    if (m_settingsKey.IsEmpty() || !store) return false;
    const CString file = GetSettingsFile();
    return store->SetDouble(m_settingsKey, value, file.IsEmpty() ? nullptr : file.GetString(),
                            m_settingsSection.IsEmpty() ? nullptr : m_settingsSection.GetString());
}

CString KAM_2DUIComponent::GetSettingsFile() const {
    const auto* owner = dynamic_cast<const KAM_UIComponentOwner*>(m_owner);
    return owner ? owner->GetSettingsFile() : CString();
}

void KAM_2DUIComponent::BeginCreate(CWnd* dialog, int parentItemId, CWnd* own) {
    m_owner = dialog;
    m_parentItemId = parentItemId;
    m_ownWindow = own;
    EnsureControlId();
}

CWnd* KAM_2DUIComponent::ParentWindow() const {
    if (!m_owner || m_parentItemId == -1) return m_owner;
    return m_owner->GetDlgItem(m_parentItemId);
}

HBRUSH KAM_2DUIComponent::Brush(COLORREF colour) {
    if (m_brush && m_brushColour == colour) return m_brush;
    if (m_brush) (void)DeleteObject(m_brush);
    m_brush = CreateSolidBrush(colour);
    m_brushColour = colour;
    return m_brush;
}

bool KAM_BindByName(KAM_UIComponent& component, const KAM_ParameterList& list, const KAM_ControlBase_ptr& control) {
    KAM_ParameterBase_ptr found;
    if (!list.FindParameter(component.GetName(), found, true)) {
        component.Unbind();
        return false;
    }
    component.Bind(found, control);
    return true;
}
