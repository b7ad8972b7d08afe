// KAM_FloatBoundingBox::Union.
#include "kernel/base/float_bounding_box.h"

void KAM_FloatBoundingBox::Union(int count, const float* points) {
    if (count < 1 || points == nullptr) return;
    for (int i = 0; i < count; ++i) {
        const float* p = points + 3 * i;
        for (int k = 0; k < 3; ++k) {
            if (p[k] < m_min[k]) m_min[k] = p[k];
            if (p[k] > m_max[k]) m_max[k] = p[k];
        }
    }
}
