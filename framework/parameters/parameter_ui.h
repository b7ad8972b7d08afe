// The UI mirrors of the parameter tree: KAM_UIAttributes and their change event, KAM_ParameterListUI
// and KAM_ValueParameterUI, which write through to the model parameters of the same keys.
#pragma once

#include "core/wstring.h"
#include "framework/parameters/parameter_list.h"
#include "framework/parameters/value_parameter.h"

// What the dialog applies to every widget and 3D tool bound to a key.
struct KAM_UIAttributes {
    static constexpr double kDefaultMinimum = -99999999.9;
    static constexpr double kDefaultMaximum = 99999999.9;

    bool m_enabled = true;
    bool m_visible = true;
    bool m_selected = false;
    bool m_fourthFlag = false;  // carried and compared only
    bool m_changed = false;     // differs from what was last published
    double m_minimum = kDefaultMinimum;
    double m_maximum = kDefaultMaximum;
    double m_step = 0.0;
    bool m_toolState = false;
    KAM_WString m_label;
    int m_index = -1;  // carried only

    KAM_UIAttributes() = default;
    KAM_UIAttributes(const KAM_UIAttributes& other) = default;
    // The target's changed flag is cleared, then set by each of the four flags that differs; the
    // numbers, the tool state, the label and the index are copied without touching it.
    KAM_UIAttributes& operator=(const KAM_UIAttributes& other);
};

// Kinds of KAM_ParameterChangeAttributeEvent: the dialog's buttons (published by the control) and the
// attributes of the publishing parameter.
enum KAM_AttributeEventKind : int {
    kAttributeOkButton = 0,
    kAttributeApplyButton = 1,
    kAttributeUndoButton = 2,
    kAttributeRedoButton = 3,
    kAttributeCancelButton = 4,
    kAttributeParameter = 5,
};

class KAM_ParameterChangeAttributeEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_ParameterChangeAttributeEvent, "KAM_Event")

public:
    KAM_ParameterChangeAttributeEvent() = default;
    KAM_ParameterChangeAttributeEvent(const KAM_UIAttributes& attributes, int kind) : m_kind(kind) {
        m_attributes = attributes;
    }
    KAM_UIAttributes m_attributes;
    int m_kind = kAttributeParameter;
};

class KAM_ParameterListUI;
class KAM_ValueParameterUI;
KAM_DECLARE_PTR(KAM_ParameterListUI);
KAM_DECLARE_PTR(KAM_ValueParameterUI);

// The mirror of a model list, built child by child from the model's own UI parameters.
class KAM_ParameterListUI : public KAM_ParameterList {
    KAM_DECLARE_KIND(KAM_ParameterListUI, "KAM_ParameterList", "KAM_ParameterBase", "KAM_EventSubscriber")

public:
    // Over a model list (kept when it is a list), with its key; the whole tree below is mirrored.
    KAM_ParameterListUI(const KAM_EventSubscriber_ptr& father, const KAM_ParameterList_ptr& model);
    // A UI-only list without a model.
    KAM_ParameterListUI(const KAM_EventSubscriber_ptr& father, const KAM_String& key);
    ~KAM_ParameterListUI() override;

    void Invalidate() override;

    // The UI value parameter of the key (recursive search): false when there is none.
    bool GetValueParameterUI(const KAM_String& key, KAM_ValueParameterUI_ptr& out) const;
    // Sets the settings flag of the UI value parameter of the key: false when there is none.
    bool SetPersistent(const KAM_String& key);
    // Brings the model's values into the mirror (marking, no write-back), then dispatches: one event
    // per UI parameter whose value changed, then the flagged UI lists, the root last.
    void SyncFromModel();

    const KAM_ParameterList_ptr& GetModel() const { return m_model; }

private:
    KAM_ParameterList_ptr m_model;
};

// The mirror of a model value parameter: each change is written into the model before any UI
// observer hears of it. Carries the UI attributes and the settings flag.
class KAM_ValueParameterUI : public KAM_ValueParameter {
    KAM_DECLARE_KIND(KAM_ValueParameterUI, "KAM_ValueParameter", "KAM_ParameterBase", "KAM_EventSubscriber")

public:
    // Over a model value parameter (kept when it is one): its type code, key and value, persist 0.
    KAM_ValueParameterUI(const KAM_EventSubscriber_ptr& father, const KAM_ValueParameter_ptr& model);
    // A UI-only parameter of a type code.
    KAM_ValueParameterUI(const KAM_EventSubscriber_ptr& father, int typeCode, const KAM_String& key);
    ~KAM_ValueParameterUI() override;

    // Empty without a model.
    KAM_ParameterBase_ptr Clone() override;
    void Invalidate() override;
    // The model's CopyData from this mirror first, then the node's SetModified.
    void SetModified(bool notify) override;

    // Publishes the attributes (kind 5) when they changed and notify is set; clears the changed flag.
    virtual void SendAttributeChange(bool notify);
    // Stores a range that differs (and marks it changed), then SendAttributeChange(true).
    void SetRange(int minimum, int maximum, int step);
    void SetRealRange(double minimum, double maximum, double step);

    KAM_UIAttributes& GetAttributes() { return m_attributes; }
    const KAM_UIAttributes& GetAttributes() const { return m_attributes; }
    bool GetSettingsFlag() const { return m_settingsFlag; }
    void SetSettingsFlag(bool on) { m_settingsFlag = on; }
    const KAM_ValueParameter_ptr& GetModel() const { return m_model; }

private:
    KAM_UIAttributes m_attributes;
    KAM_ValueParameter_ptr m_model;
    bool m_settingsFlag = false;
};
