// KAM_ApproximationDeviationLine: an approximation's largest deviation as a labelled line; see
// approximation_deviation_line.h.
#include "commands/approximation/approximation_deviation_line.h"

#include "display/host/display_with_label.h"

KAM_ApproximationDeviationLine::KAM_ApproximationDeviationLine()
    : m_parameter(KAM_DisplayParameterLine_ptr::Adopt(new KAM_DisplayParameterLine)) {
    m_parameter->m_color = 0x7f00;
    m_parameter->m_width = 3;
}

void KAM_ApproximationDeviationLine::Show(KAM_DisplayContainer& container, const KAM_Point3d& from,
                                          const KAM_Point3d& toward, double scale, const KAM_WString& label) {
    const ON_3dPoint start(from.x, from.y, from.z);
    const ON_3dPoint end(from.x + scale * (toward.x - from.x), from.y + scale * (toward.y - from.y),
                         from.z + scale * (toward.z - from.z));
    m_id.SetId(CreateLineDisplayWithLabel(start, end, container, m_parameter, label.c_str()).GetId());
}

void KAM_ApproximationDeviationLine::Remove(KAM_DisplayContainer* container, bool redraw) {
    RemoveDisplayWithLabel(container, m_id, redraw);
}
