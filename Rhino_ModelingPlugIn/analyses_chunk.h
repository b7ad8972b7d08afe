// The analyses of the plug-in's document chunk, after its version record.
#pragma once

class CRhinoDoc;
class ON_BinaryArchive;

// Writes the persistent analyses; false when writing fails.
bool WriteAnalysesToDocument(CRhinoDoc& doc, ON_BinaryArchive& archive);
// Reads the analyses of a chunk of that version; false when reading fails.
bool ReadAnalysesFromDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, int major, int minor);
