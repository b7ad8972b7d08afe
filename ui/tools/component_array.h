// KAM_3DUIComponentArray: the 3D component bound to a parameter array of tool lists: one element
// tool per array element, made from a prototype, created and removed with the elements.
#pragma once

#include "core/object_array.h"
#include "ui/tools/ui_3d_component.h"

class KAM_3DUIComponentArray : public KAM_3DUIComponent {
    KAM_DECLARE_KIND(KAM_3DUIComponentArray, "KAM_3DUIComponent")

public:
    explicit KAM_3DUIComponentArray(const KAM_3DUIComponent_ptr& prototype) : m_prototype(prototype) {}
    ~KAM_3DUIComponentArray() override;

    void UpdateFromParameters() override;
    KAM_3DUIComponent_ptr NewInstance() const override;
    // The argument is not used: each element tool follows its element's UI attributes.
    void SetVisible(bool visible, bool redraw) override;
    void SetEnabled(bool enabled, bool redraw) override;
    using KAM_3DUIComponent::SetEnabled;
    using KAM_3DUIComponent::SetVisible;
    void UpdateDisplay() override;
    void UpdateHandleStates() override {}
    // The element tools leave the views with the array: deactivated and dropped; the prototype stays.
    void Deactivate() override;
    KAM_3DUIAbstractToolDisplay* GetDisplay() const override { return nullptr; }
    KAM_3DUIAbstractToolDisplay* GetToolDisplay() const override { return nullptr; }
    // Drops the prototype, deactivates every element tool and empties the list.
    virtual void ReleaseElements();
    // Selects, non-exclusively, each element whose highlight differs from its tool's dragging flag,
    // with the selection value !flag.
    virtual void SyncSelection(bool flag);

    int GetElementCount() const { return m_elements.GetCount(); }
    KAM_3DUIComponent_ptr GetElement(int index) const;
    KAM_3DUIComponent_ptr FindElement(int id) const;  // the first of that id

private:
    void CreateElement(int id);

    KAM_ObjectArray<KAM_3DUIComponent_ptr> m_elements{10};
    KAM_3DUIComponent_ptr m_prototype;
};
KAM_DECLARE_PTR(KAM_3DUIComponentArray);
