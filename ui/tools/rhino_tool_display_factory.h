// KAM_RhinoGraphicalToolDisplayFactory: the host displays of the tools, drawn in display conduits.
#pragma once

#include "ui/tools/tool_display.h"

class KAM_RhinoGraphicalToolDisplayFactory : public KAM_AbstractGraphicalToolDisplayFactory {
public:
    KAM_AbstractPlaneToolDisplay* CreatePlaneDisplay() override;
    KAM_AbstractPointToolDisplay* CreatePointDisplay() override;
    KAM_AbstractDirectionLightDisplay* CreateDirectionLightDisplay() override;
    KAM_AbstractVectorToolDisplay* CreateVectorDisplay() override;
};
