#include "ui/tools/rhino_tool_display_factory.h"

#include "ui/tools/direction_light_tool.h"
#include "ui/tools/point_display.h"

// The plane and vector displays are not built yet: their tools get none, draw nothing and answer
// every hit test false.
KAM_AbstractPlaneToolDisplay* KAM_RhinoGraphicalToolDisplayFactory::CreatePlaneDisplay() { return nullptr; }
KAM_AbstractPointToolDisplay* KAM_RhinoGraphicalToolDisplayFactory::CreatePointDisplay() {
    return new KAM_3DUIPointDisplay;
}
KAM_AbstractDirectionLightDisplay* KAM_RhinoGraphicalToolDisplayFactory::CreateDirectionLightDisplay() {
    return new KAM_3DUIDirectionLightDisplay;
}
KAM_AbstractVectorToolDisplay* KAM_RhinoGraphicalToolDisplayFactory::CreateVectorDisplay() { return nullptr; }
