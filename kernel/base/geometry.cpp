#include "kernel/base/geometry.h"

#include "kernel/base/typed_archive.h"

bool KAM_Geometry::WriteArchive(KAM_TypedArchive&) const { return true; }

bool KAM_Geometry::ReadArchive(KAM_TypedArchive&) { return true; }
