// The UI mirrors: attribute assignment, building a mirror tree, write-through and attribute events.
#include "framework/parameters/parameter_ui.h"

KAM_UIAttributes& KAM_UIAttributes::operator=(const KAM_UIAttributes& other) {
    if (this == &other) return *this;
    m_changed = false;
    auto take = [this](bool& mine, bool theirs) {
        if (mine != theirs) {
            mine = theirs;
            m_changed = true;
        }
    };
    take(m_enabled, other.m_enabled);
    take(m_visible, other.m_visible);
    take(m_selected, other.m_selected);
    take(m_fourthFlag, other.m_fourthFlag);
    m_minimum = other.m_minimum;
    m_maximum = other.m_maximum;
    m_step = other.m_step;
    m_toolState = other.m_toolState;
    m_label = other.m_label;
    m_index = other.m_index;
    return *this;
}

// KAM_ParameterListUI

KAM_ParameterListUI::KAM_ParameterListUI(const KAM_EventSubscriber_ptr& father, const KAM_ParameterList_ptr& model)
    : KAM_ParameterList(father, model ? model->GetKey() : KAM_String(""), 0), m_model(model) {
    if (!m_model) return;
    const KAM_EventSubscriber_ptr self(this);
    for (int i = 0; i < m_model->GetCount(); ++i) {
        KAM_ParameterBase_ptr child = m_model->GetChild(i);
        if (!child) continue;
        KAM_ParameterBase_ptr mirror = child->CreateUIParameter(self);
        if (!mirror) continue;
        if (!m_locked) AddParameter(mirror);
        mirror->SetFather(self);
    }
}

KAM_ParameterListUI::KAM_ParameterListUI(const KAM_EventSubscriber_ptr& father, const KAM_String& key)
    : KAM_ParameterList(father, key, 0) {}

KAM_ParameterListUI::~KAM_ParameterListUI() { KAM_ParameterListUI::Invalidate(); }

void KAM_ParameterListUI::Invalidate() {
    m_model.Reset();
    KAM_ParameterList::Invalidate();
}

bool KAM_ParameterListUI::GetValueParameterUI(const KAM_String& key, KAM_ValueParameterUI_ptr& out) const {
    out.Reset();
    out = KAM_ValueParameterUI_ptr(FindChild(key, true));
    return !out.IsEmpty();
}

bool KAM_ParameterListUI::SetPersistent(const KAM_String& key) {
    KAM_ValueParameterUI* p = KAM_KindCast<KAM_ValueParameterUI>(FindChild(key, true));
    if (!p) return false;
    p->SetSettingsFlag(true);
    return true;
}

void KAM_ParameterListUI::SyncFromModel() {
    if (!m_model) return;
    KAM_ParameterList_ptr model = m_model;
    SyncData(*model);
    DispatchModified();
}

// KAM_ValueParameterUI

KAM_ValueParameterUI::KAM_ValueParameterUI(const KAM_EventSubscriber_ptr& father, const KAM_ValueParameter_ptr& model)
    : KAM_ValueParameter(model ? model->GetTypeCode() : ParTypeIntValue, father,
                         model ? model->GetKey() : KAM_String(""), 0, 10),
      m_model(model) {
    // The copy runs through this mirror's own SetModified, so a value other than the type's default
    // leaves the mirror and its lists flagged (no event) and the model's flag cleared.
    if (m_model) CopyData(*m_model, false);
}

KAM_ValueParameterUI::KAM_ValueParameterUI(const KAM_EventSubscriber_ptr& father, int typeCode, const KAM_String& key)
    : KAM_ValueParameter(typeCode, father, key, 0, 10) {}

KAM_ValueParameterUI::~KAM_ValueParameterUI() = default;

KAM_ParameterBase_ptr KAM_ValueParameterUI::Clone() {
    if (!m_model) return KAM_ParameterBase_ptr();
    KAM_EventSubscriber_ptr father;
    if (GetFatherParameter()) father = m_father;
    KAM_ValueParameterUI_ptr copy = KAM_ValueParameterUI_ptr::Adopt(new KAM_ValueParameterUI(father, m_model));
    copy->CopyData(*this, false);
    return KAM_ParameterBase_ptr(copy);
}

void KAM_ValueParameterUI::Invalidate() {
    m_model.Reset();
    KAM_ValueParameter::Invalidate();
}

void KAM_ValueParameterUI::SetModified(bool notify) {
    if (m_model) {
        KAM_ValueParameter_ptr model = m_model;
        model->CopyData(*this, notify);
    }
    KAM_ValueParameter::SetModified(notify);
}

void KAM_ValueParameterUI::SendAttributeChange(bool notify) {
    if (!m_attributes.m_changed) return;
    if (notify) {
        KAM_ParameterChangeAttributeEvent event(m_attributes, kAttributeParameter);
        Publish(event);
    }
    m_attributes.m_changed = false;
}

void KAM_ValueParameterUI::SetRange(int minimum, int maximum, int step) {
    SetRealRange(static_cast<double>(minimum), static_cast<double>(maximum), static_cast<double>(step));
}

void KAM_ValueParameterUI::SetRealRange(double minimum, double maximum, double step) {
    if (!(m_attributes.m_minimum == minimum && m_attributes.m_maximum == maximum && m_attributes.m_step == step)) {
        m_attributes.m_minimum = minimum;
        m_attributes.m_maximum = maximum;
        m_attributes.m_step = step;
        m_attributes.m_changed = true;
    }
    SendAttributeChange(true);
}
