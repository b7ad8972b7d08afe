// CRhinoCommand: the identity a command shows to the document (undo records carry the running one).
#pragma once

#include "platform/opennurbs/on_uuid.h"

class KAM_PLATFORM_API CRhinoCommand {
public:
    // Results a command returns to the host.
    enum result : int { success = 0, cancel = 1, nothing = 2, failure = 3 };

    CRhinoCommand() = default;
    CRhinoCommand(const CRhinoCommand&) = delete;
    CRhinoCommand& operator=(const CRhinoCommand&) = delete;
    virtual ~CRhinoCommand() = default;

    virtual ON_UUID CommandId() const = 0;
    virtual const wchar_t* EnglishCommandName() = 0;
};
