// What a module that uses the class library defines once, in its resources.cpp: the registration of
// its dialog templates (control by control, in dialog units), bitmaps and icons into its own module
// state. The module stub calls it when the library is loaded; a module without it has no resources.
#pragma once

#include "platform/mfc/afx_module_state.h"

void KamRegisterModuleResources(AFX_MODULE_STATE& state);
