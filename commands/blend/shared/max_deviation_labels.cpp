// The "Max" labels of the two sides' largest deviations.
#include "commands/blend/shared/max_deviation_labels.h"

#include "display/host/display_with_label.h"

KAM_MaxDeviationLabels::KAM_MaxDeviationLabels()
    : m_lineStyle(KAM_DisplayParameterLine_ptr::Adopt(new KAM_DisplayParameterLine)),
      m_container(KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer)) {
    m_lineStyle->m_color = 0x007F00;
    m_lineStyle->m_width = 3;
}

KAM_MaxDeviationLabels::~KAM_MaxDeviationLabels() {
    Remove(0);
    Remove(1);
}

void KAM_MaxDeviationLabels::Show(int side, const KAM_WString& text, const KAM_Point3d& exact,
                                  const KAM_Point3d& result, double fraction) {
    if (!m_container) return;
    const KAM_Point3d p = result + (exact - result) * fraction;
    const KAM_ContainerDisplayableID id = CreateLineDisplayWithLabel(
        ON_3dPoint(p.x, p.y, p.z), ON_3dPoint(result.x, result.y, result.z), *m_container, m_lineStyle, text.c_str());
    m_ids[side & 1].SetId(id.GetId());
}

void KAM_MaxDeviationLabels::Remove(int side) {
    KAM_ContainerDisplayableID& id = m_ids[side & 1];
    if (!id.IsInContainer() || !m_container) return;
    (void)m_container->Remove(id);
    m_container->Redraw();
    id.SetId(KAM_ContainerDisplayableID::kNone);
}
