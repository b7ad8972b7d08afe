// The composite editors' binding through their inner edit.
#include "ui/edit_composite.h"

#include "framework/parameters/value_parameter.h"

void KAM_EditComposite::UpdateFromParameter() {
    const auto* p = dynamic_cast<const KAM_ValueParameter*>(m_parameter.Get());
    if (m_created && p) (void)KAM_ShowValue(m_edit, *p, m_coverage);
}

void KAM_EditComposite::WriteToParameter(int, NMHDR*) {
    auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get());
    if (m_created && p) (void)KAM_WriteValue(m_edit, *p, m_coverage);
}
