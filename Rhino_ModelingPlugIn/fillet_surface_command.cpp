// The Fillet Surface host command.
#include "Rhino_ModelingPlugIn/fillet_surface_command.h"

CCommandKAMFilletSurface::CCommandKAMFilletSurface()
    : KAM_ModelingHostCommand("4b7e19c2-8d35-4a60-9f1e-3c52a8d07b61", L"TQFilletSurface", 44) {}
