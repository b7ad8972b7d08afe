// KAM_MeshAdapter and KAM_MeshAdapterPoint: the host's triangle mesh as seen by kernel queries.
#pragma once

#include "kernel/base/geometry.h"

// A point found on a mesh: its position and the mesh normal there.
class KAM_MeshAdapterPoint : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_MeshAdapterPoint)
public:
    virtual KAM_Point3d Point() const = 0;
    virtual KAM_Point3d Normal() const = 0;
};
KAM_DECLARE_PTR(KAM_MeshAdapterPoint);

// Access to a triangle mesh of the host, so that kernel queries can work on meshes.
class KAM_MeshAdapter : public KAM_Geometry3d {
    KAM_DECLARE_KIND(KAM_MeshAdapter, "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    // The point of the mesh closest to p; empty when there is none.
    virtual KAM_MeshAdapterPoint_ptr ClosestPoint(const KAM_Point3d& p) const = 0;
};
KAM_DECLARE_PTR(KAM_MeshAdapter);
