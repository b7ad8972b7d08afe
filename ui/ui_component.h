// KAM_UIComponent, what every dialog element bound to a command parameter shares, and
// KAM_2DUIComponent, what every widget with a window adds. Control ids come from one process-wide
// counter (KAM_NextControlId).
#pragma once

#include "core/base_unknown.h"
#include "core/string.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/parameter_base.h"
#include "platform/mfc/afx_string.h"
#include "platform/mfc/afx_wnd.h"
#include "platform/windows/gdi/win_gdi.h"

class CToolTipCtrl;
class KAM_Menu;
class KAM_ContextMenu;
class KAM_3DUIComponent;
KAM_DECLARE_PTR(KAM_ContextMenu);

// The first of count fresh control ids; the counter starts at 10000 and only grows.
int KAM_NextControlId(int count = 1);

// What a component asks of the window that owns it (the command dialog): its tooltip control, the
// file of its settings, the routing of a notification the component raises itself (a slider's drag
// phase as the record's code), and a last look at a context menu's popup before it is shown.
class KAM_UIComponentOwner {
public:
    // Drag phases of sliders and spinners, and an ordinary change of a slider edit
    static constexpr int kDragIdle = 845;
    static constexpr int kDragStart = 846;
    static constexpr int kDragStep = 847;
    static constexpr int kDragEnd = 848;
    static constexpr int kPlainChange = 849;

    virtual ~KAM_UIComponentOwner() = default;
    virtual CToolTipCtrl* GetToolTipControl() = 0;  // null when it has none
    virtual CString GetSettingsFile() const = 0;
    virtual void HandleCommand(int code, int id, NMHDR* record) = 0;
    // Called with the menu and its built popup, which the owner may still change.
    virtual void AdjustContextMenu(const KAM_ContextMenu_ptr&, KAM_Menu*) {}
};

class KAM_UIComponent : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_UIComponent)

public:
    KAM_UIComponent();
    KAM_UIComponent(const KAM_UIComponent&) = delete;
    KAM_UIComponent& operator=(const KAM_UIComponent&) = delete;
    ~KAM_UIComponent() override;

    virtual bool HasControlId(int id) const { return id == m_controlId; }
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetExtraFlag(bool) {}
    virtual void SetRealRange(double& minimum, double& maximum, double& step);
    virtual void SetIntRange(int& minimum, int& maximum, int& step);
    virtual void SetPrecision(int precision) { m_precision = precision; }
    virtual int GetPrecision() const { return m_precision; }
    // Drops the control, the parameter and the context menu; the name stays.
    virtual void Unbind();
    // Takes both (either may be empty); a parameter also gives the component its key as name.
    virtual void Bind(const KAM_ParameterBase_ptr& parameter, const KAM_ControlBase_ptr& control);
    virtual void UpdateFromParameter() {}
    virtual void OnParameterChanged(const KAM_ParameterBase_ptr&) {}
    // code: the notification code; record: the WM_NOTIFY header, or null.
    virtual void WriteToParameter(int code, NMHDR* record);
    // Enabled, visible and range of a KAM_ValueParameterUI; nothing for any other parameter.
    virtual void ApplyParameterUI();
    virtual void Redraw() {}

    // Queries and plain edits
    const KAM_ParameterBase_ptr& GetParameter() const { return m_parameter; }
    const KAM_ControlBase_ptr& GetControl() const { return m_control; }
    int GetControlId() const { return m_controlId; }
    void SetControlId(int id) { m_controlId = id; }
    const KAM_String& GetName() const { return m_name; }
    void SetName(const KAM_String& name) { m_name = name; }
    CWnd* GetOwnerWindow() const { return m_owner; }
    void SetOwnerWindow(CWnd* owner) { m_owner = owner; }
    const KAM_ContextMenu_ptr& GetContextMenu() const { return m_contextMenu; }
    void SetContextMenu(const KAM_ContextMenu_ptr& menu) { m_contextMenu = menu; }

    bool m_writing = false;   // writing several values one after the other: no refresh, no write asked
    bool m_updating = false;  // showing the parameter: notifications are not written back

protected:
    // Takes the next id unless the component has one.
    void EnsureControlId();

    KAM_ParameterBase_ptr m_parameter;
    KAM_ControlBase_ptr m_control;  // the command control that owns the parameter list
    int m_controlId = -1;
    int m_precision = 3;
    KAM_String m_name;
    CWnd* m_owner = nullptr;  // not counted
    KAM_ContextMenu_ptr m_contextMenu;
};
KAM_DECLARE_PTR(KAM_UIComponent);

class KAM_2DUIComponent : public KAM_UIComponent {
    KAM_DECLARE_KIND(KAM_2DUIComponent, "KAM_UIComponent")

public:
    KAM_2DUIComponent() = default;
    ~KAM_2DUIComponent() override;

    void SetEnabled(bool enabled) override;
    void SetVisible(bool) override {}
    virtual void SetHeight(int height);
    virtual void SetWidth(int width);
    virtual void SetToolTip(const wchar_t* text);
    virtual bool SetTextColor(COLORREF colour);
    virtual bool SetBackgroundColor(COLORREF colour);
    virtual void SetTransparent(bool transparent) { m_transparent = transparent; }
    virtual bool ReadFromSettings();
    virtual bool WriteToSettings();
    // The linked in-view tool is refreshed through its UpdateFromParameters.
    virtual void Link3DComponent(KAM_3DUIComponent* tool) { m_linked3D = tool; }
    // Invalidates (erasing) and updates the own window at once.
    void Redraw() override;

    CString GetSettingsKey() const { return m_settingsKey; }
    CString GetSettingsSection() const { return m_settingsSection; }
    // The owner's settings file; empty without an owner.
    CString GetSettingsFile() const;
    void SetSettingsKey(const wchar_t* key, const wchar_t* section) {
        m_settingsKey = key;
        m_settingsSection = section;
    }
    CWnd* GetOwnWindow() const { return m_ownWindow; }
    int GetParentItemId() const { return m_parentItemId; }
    COLORREF GetTextColor() const { return m_textColour; }
    COLORREF GetBackgroundColor() const { return m_backgroundColour; }
    bool IsTransparent() const { return m_transparent; }
    KAM_3DUIComponent* GetLinked3DComponent() const { return m_linked3D; }

protected:
    // The widget convention at creation: owner, parent item and own window recorded, an id taken.
    void BeginCreate(CWnd* dialog, int parentItemId, CWnd* own);
    // The dialog, or its child of the parent item id when one is given (null when that child is missing).
    CWnd* ParentWindow() const;
    // The widget's setting under its key, section and the owner's file: false without a key or a
    // store, and on reading, false for a key the file lacks.
    bool ReadSetting(int& value) const;
    bool ReadSetting(double& value) const;
    bool WriteSetting(int value) const;
    bool WriteSetting(double value) const;
    // The background brush of the colour, made again only when the colour changed.
    HBRUSH Brush(COLORREF colour);

    COLORREF m_textColour = 0;
    COLORREF m_backgroundColour = 0;
    HBRUSH m_brush = nullptr;
    COLORREF m_brushColour = 0;
    bool m_transparent = false;
    int m_parentItemId = -1;
    KAM_3DUIComponent* m_linked3D = nullptr;  // an in-view tool, not counted
    CWnd* m_ownWindow = nullptr;
    CString m_settingsKey;
    CString m_settingsSection;
};

class KAM_ParameterList;
// Binds the component to the parameter of the list's tree whose key equals its name exactly (case
// counts); false, and the component left unbound (its name kept) without a message, when none does.
bool KAM_BindByName(KAM_UIComponent& component, const KAM_ParameterList& list, const KAM_ControlBase_ptr& control);
