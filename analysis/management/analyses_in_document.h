// The managed analyses in the plug-in's chunk of the host document: the writer, the reader that
// rebuilds and lists them, and the factory of definitions by their stored class name.
#pragma once

#include "framework/analysis/analysis_definition.h"
#include "framework/parameters/parameter_list.h"

class CRhinoDoc;
class ON_BinaryArchive;

// The count of the definitions that have a persistent list, then one record each (the list with its
// header, then the two group records). False on the first record that cannot be written, so that a
// count is never followed by fewer records.
bool WriteAnalysesToDocument(CRhinoDoc& document, ON_BinaryArchive& archive);
// Rebuilds, lists and calculates the stored definitions that pass the version check and still have
// inputs; a record of an unknown class is skipped whole. False on the first record that cannot be
// read (the definitions restored before it stay listed) and for a negative count. When any was
// restored and the background command is not running, the labels' script is run.
bool ReadAnalysesFromDocument(CRhinoDoc& document, ON_BinaryArchive& archive, int major, int minor);
// The definition of the list's "ClassIdent", with the current command and bitmap ids written into
// the list; empty for an unknown or missing class name (and for classes whose command does not
// exist yet).
KAM_AnalysisDefinition_ptr CreateAnalysisDefinitionByClassIdent(const KAM_ParameterList_ptr& list);

// The script that shows the restored analyses' labels.
inline constexpr const wchar_t* kAnalysisBackgroundScript = L"! _TQAnalysisBackground";
