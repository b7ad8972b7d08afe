// The dialog templates and images the user-interface layer loads from its module's resources.
#pragma once

#include "platform/mfc/afx_module_state.h"

// The resizable and fixed dialog templates, the dialog icon, the header picture and the Undo and
// Redo icons and the selection lists' template, into the module's state.
void KAM_RegisterUiResources(AFX_MODULE_STATE& state);
