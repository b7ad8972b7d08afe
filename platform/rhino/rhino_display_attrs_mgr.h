// The display modes: one process-wide list of entries, each with its attributes, which starts as the
// standard list (Wireframe, Shaded, Rendered) and keeps every mode a plug-in appends for the rest of
// the process, across the host's runs (so that a plug-in unloaded and loaded again finds its mode).
#pragma once

#include <vector>

#include "platform/rhino/rhino_display_conduit.h"

// An entry of the list. The flags are kept for the program; this host's menus and pipelines read
// none of them.
class KAM_PLATFORM_API CDisplayAttrsMgrListDesc {
public:
    CDisplayPipelineAttributes* m_pAttrs = nullptr;  // owned by the list
    bool m_bAddToMenu = true;
    bool m_bSupportsShadeCmd = true;
    bool m_bAllowObjectAssignment = true;
    bool m_bShadedPipelineRequired = true;
    bool m_bWireframePipelineRequired = true;
};

class KAM_PLATFORM_API CRhinoDisplayAttrsMgr {
public:
    // The entry whose attributes have that UUID; null when none has, and for the nil UUID.
    static CDisplayAttrsMgrListDesc* FindDisplayAttrsDesc(const ON_UUID& id);
    // A new entry at the end, with default attributes (nil UUID, no name) and the three flags; null
    // when it cannot be made.
    static CDisplayAttrsMgrListDesc* AppendNewEntry(bool add_to_menu, bool supports_shade_cmd,
                                                    bool allow_object_assignment);
    // The standard Shaded mode's attributes.
    static const CDisplayPipelineAttributes* StdShadedAttrs();

    // Host side: the entries in list order, and the one of that name (ASCII case aside), or null.
    static int Count();
    static CDisplayAttrsMgrListDesc* At(int i);  // null outside the range
    static CDisplayAttrsMgrListDesc* FindByName(const wchar_t* name);
};
