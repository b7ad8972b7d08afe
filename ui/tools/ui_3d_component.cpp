#include "ui/tools/ui_3d_component.h"

#include <atomic>

#include "ui/tools/tool_display.h"

namespace {

std::atomic<int32_t> g_nextUniqueId{KAM_3DUIComponent::kFirstUniqueId};

}  // namespace

KAM_3DUIComponent::KAM_3DUIComponent() = default;

KAM_3DUIComponent::~KAM_3DUIComponent() = default;

void KAM_3DUIComponent::Activate() { m_uniqueId = g_nextUniqueId.fetch_add(1); }

void KAM_3DUIComponent::Bind(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control) {
    m_parameter = parameter;
    m_control = control;
}

void KAM_3DUIComponent::BindWithId(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control,
                                   int32_t id) {
    m_id = id;
    Bind(parameter, control);
}

void KAM_3DUIComponent::SetVisible(bool visible, bool redraw) {
    if (visible == IsVisible()) return;
    if (visible) {
        SetEnabled(true, false);
        m_flags |= kVisible;
    } else {
        m_flags &= ~(kVisible | kHot | kDragging);
    }
    KAM_3DUIAbstractToolDisplay* display = GetToolDisplay();
    if (display) display->SetVisible(visible);
    UpdateHandleStates();
    if (redraw && display) display->Redraw();
}

void KAM_3DUIComponent::SetEnabled(bool enabled, bool redraw) {
    if (enabled == IsEnabled()) return;
    if (enabled) {
        m_flags |= kEnabled;
    } else {
        SetVisible(false, false);
        m_flags &= ~kEnabled;
    }
    UpdateHandleStates();
    KAM_3DUIAbstractToolDisplay* display = GetToolDisplay();
    if (redraw && display) display->Redraw();
}
