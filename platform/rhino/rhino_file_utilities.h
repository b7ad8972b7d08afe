// CRhinoFileUtilities::FindFile: the host's search for a file the document names, a texture's.
#pragma once

#include "platform/opennurbs/on_string.h"

class KAM_PLATFORM_API CRhinoFileUtilities {
public:
    // The first regular file of: the name as given (a Windows or Linux path, relative names from the
    // current folder); the name's last part in the active document's folder; the name's last part in
    // the run folder (the folder drives map into, when the host has set one). The path found, with
    // slashes; empty when none is.
    static ON_wString FindFile(const wchar_t* name);
};
