// KAM_EditComposite, the base of the composite editors whose value lives in one inner KAM_Edit (the
// spin edit and the slider edit): precision, tooltip and a linked tool go to that edit, and the bound
// parameter is shown and written through it for the value types the composite covers.
#pragma once

#include "ui/container.h"
#include "ui/edit.h"

class KAM_EditComposite : public KAM_Container {
public:
    explicit KAM_EditComposite(unsigned coverage) : m_coverage(coverage) {}

    void SetPrecision(int precision) override { m_edit.SetPrecision(precision); }
    int GetPrecision() const override { return m_edit.GetPrecision(); }
    void SetToolTip(const wchar_t* text) override { m_edit.SetToolTip(text); }
    void Link3DComponent(KAM_3DUIComponent* tool) override { m_edit.Link3DComponent(tool); }
    // Nothing before the composite is created.
    void UpdateFromParameter() override;
    void WriteToParameter(int code, NMHDR* record) override;

    KAM_Edit& GetEdit() { return m_edit; }
    bool IsCreated() const { return m_created; }
    unsigned GetCoverage() const { return m_coverage; }

protected:
    const unsigned m_coverage;
    KAM_Edit m_edit;
    bool m_created = false;
};
