// KAM_Geometry's host archive defaults and CopyGeometry3dArray.
#include "kernel/base/geometry.h"

#include "kernel/base/typed_archive.h"

bool KAM_Geometry::WriteArchive(KAM_TypedArchive&) const { return true; }

bool KAM_Geometry::ReadArchive(KAM_TypedArchive&) { return true; }

void CopyGeometry3dArray(const KAM_ArrayHolder<KAM_Geometry3d_ptr>& source,
                         KAM_ArrayHolder<KAM_Geometry3d_ptr>& target) {
    const int count = source.GetCount();
    target.SetCount(count);
    for (int i = 0; i < count; ++i) {
        const KAM_Geometry3d_ptr& entry = (*source)[i];
        if (entry.IsEmpty()) continue;
        (*target)[i] = KAM_Geometry3d_ptr(entry->Duplicate());
    }
}
