// The chunk's analyses while no analysis is persistent: the count alone, always 0.
#include "Rhino_ModelingPlugIn/analyses_chunk.h"

#include "platform/opennurbs/on_binary_archive.h"

bool WriteAnalysesToDocument(CRhinoDoc&, ON_BinaryArchive& archive) { return archive.WriteInt(0); }

bool ReadAnalysesFromDocument(CRhinoDoc&, ON_BinaryArchive& archive, int, int) {
    int count = -1;
    // A count of analyses that cannot be read here is refused rather than skipped.
    return archive.ReadInt(&count) && count == 0;
}
