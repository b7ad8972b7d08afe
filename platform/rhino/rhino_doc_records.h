// The steps of an undo record, shared by the document's edit and undo halves; internal.
#pragma once

#include <string>
#include <vector>

#include "platform/rhino/rhino_doc.h"

struct CRhinoDoc::UndoStep {
    enum class Kind { add, remove, replace, attributes, layer };
    Kind kind = Kind::add;
    CRhinoObject* object = nullptr;  // the object; for a replacement the replaced one
    CRhinoObject* other = nullptr;   // for a replacement the new one
    CRhinoObjectAttributes before;
    CRhinoObjectAttributes after;
    int layer_index = -1;
    ON_Layer layer_before;
    ON_Layer layer_after;
};

struct CRhinoDoc::UndoRecord {
    unsigned int serial = 0;
    std::wstring description;
    const CRhinoCommand* command = nullptr;
    std::vector<UndoStep> steps;
};
