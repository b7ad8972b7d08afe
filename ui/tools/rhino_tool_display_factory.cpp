#include "ui/tools/rhino_tool_display_factory.h"

#include "ui/tools/direction_light_tool.h"
#include "ui/tools/plane_display.h"
#include "ui/tools/point_display.h"
#include "ui/tools/vector_display.h"

KAM_AbstractPlaneToolDisplay* KAM_RhinoGraphicalToolDisplayFactory::CreatePlaneDisplay() {
    return new KAM_3DUIPlaneDisplay;
}
KAM_AbstractPointToolDisplay* KAM_RhinoGraphicalToolDisplayFactory::CreatePointDisplay() {
    return new KAM_3DUIPointDisplay;
}
KAM_AbstractDirectionLightDisplay* KAM_RhinoGraphicalToolDisplayFactory::CreateDirectionLightDisplay() {
    return new KAM_3DUIDirectionLightDisplay;
}
KAM_AbstractVectorToolDisplay* KAM_RhinoGraphicalToolDisplayFactory::CreateVectorDisplay() {
    return new KAM_3DUIVectorDisplay;
}
