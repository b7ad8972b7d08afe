// KAM_3DUIComponent: the root of the in-view manipulators. Bound by name to one parameter of a
// command's list and to the command's control, like a widget; it draws through the tool display a
// concrete tool makes, and takes a unique id from its own counter when activated.
#pragma once

#include <cstdint>

#include "core/base_unknown.h"
#include "core/string.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/parameter_base.h"
#include "ui/context_menu.h"

class KAM_3DUIAbstractToolDisplay;

class KAM_3DUIComponent : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_3DUIComponent)

public:
    enum Flags : int32_t { kEnabled = 2, kVisible = 4, kHot = 8, kDragging = 0x10 };
    // Where the unique ids start: above every control id of the 2D widgets.
    static constexpr int32_t kFirstUniqueId = 1073741824;

    KAM_3DUIComponent();
    KAM_3DUIComponent(const KAM_3DUIComponent&) = delete;
    KAM_3DUIComponent& operator=(const KAM_3DUIComponent&) = delete;
    ~KAM_3DUIComponent() override;

    virtual void WriteToParameters() {}
    virtual void UpdateFromParameters() = 0;
    virtual void Activate();  // takes the next unique id
    virtual void Deactivate() {}
    virtual void Bind(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control);
    virtual void BindWithId(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control, int32_t id);
    virtual KAM_Ptr<KAM_3DUIComponent> NewInstance() const = 0;
    // A visible component is always enabled, a disabled one always hidden; an unchanged state does nothing.
    virtual void SetVisible(bool visible, bool redraw);
    virtual void SetVisible(bool visible) { SetVisible(visible, true); }
    virtual void SetEnabled(bool enabled, bool redraw);
    virtual void SetEnabled(bool enabled) { SetEnabled(enabled, true); }
    virtual void UpdateDisplay() = 0;
    virtual void UpdateHandleStates() = 0;
    virtual KAM_3DUIAbstractToolDisplay* GetDisplay() const = 0;
    // The same display; the base's visibility steps use this one.
    virtual KAM_3DUIAbstractToolDisplay* GetToolDisplay() const = 0;

    // Queries
    KAM_ParameterBase_ptr GetParameter() const { return m_parameter; }
    const KAM_ControlBase_ptr& GetControl() const { return m_control; }
    int32_t GetFlags() const { return m_flags; }
    bool IsVisible() const { return (m_flags & kVisible) != 0; }
    bool IsEnabled() const { return (m_flags & kEnabled) != 0; }
    int32_t GetId() const { return m_id; }
    int32_t GetUniqueId() const { return m_uniqueId; }
    const KAM_String& GetName() const { return m_name; }
    void SetName(const KAM_String& name) { m_name = name; }
    const KAM_AbstractContextMenu_ptr& GetContextMenu() const { return m_contextMenu; }
    void SetContextMenu(const KAM_AbstractContextMenu_ptr& menu) { m_contextMenu = menu; }

    // Set by the owner while it shows the parameters in the component.
    bool m_updating = false;

protected:
    KAM_ControlBase_ptr m_control;
    KAM_ParameterBase_ptr m_parameter;
    int32_t m_flags = 0;
    int32_t m_id = -1;
    int32_t m_uniqueId = -1;  // until activated
    KAM_String m_name;
    KAM_AbstractContextMenu_ptr m_contextMenu;
};
KAM_DECLARE_PTR(KAM_3DUIComponent);
