// A measured span with an optional text label put into a display container: a line or a polyline,
// labelled at its middle, for the previews of the modelling commands ("Max " and the gap, say).
#pragma once

#include "core/wstring.h"
#include "display/displayables/container_displayable_id.h"
#include "display/displayables/display_parameter.h"
#include "platform/opennurbs/on_point.h"

class KAM_DisplayContainer;
class KAM_Polyline3d;

// Without a parameter the line is red, 5 wide and solid, on channels 0x200 (geometry) and 0x400
// (label). An empty or null text adds no label. The answer is the identifier the container gave the
// added copy, kNone when it refused it; the container is redrawn only when it took it.
KAM_ContainerDisplayableID CreateLineDisplayWithLabel(const ON_3dPoint& start, const ON_3dPoint& end,
                                                      KAM_DisplayContainer& container,
                                                      const KAM_DisplayParameterLine_ptr& parameter,
                                                      const wchar_t* label);
// The same for a polyline; kNone, and nothing added, when the polyline cannot be given to the host.
KAM_ContainerDisplayableID CreatePolylineDisplayWithLabel(const KAM_Polyline3d& polyline,
                                                          KAM_DisplayContainer& container,
                                                          const KAM_DisplayParameterPolyline_ptr& parameter,
                                                          const wchar_t* label);
// The deviation marker of the modelling previews: green, 3 wide and solid, its two ends shown as cyan
// markers, on channels 0x200 (geometry) and 0x400 (label).
KAM_DisplayParameterPolyline_ptr MakeDeviationPolylineParameter();
// Takes the displayable of id out of the container, redraws the container when asked and forgets the
// id; nothing without a container or when the id is in none.
void RemoveDisplayWithLabel(KAM_DisplayContainer* container, KAM_ContainerDisplayableID& id, bool redraw);
// The "P:" label of a preview's position deviation: 0 below 1e-10, six decimals, %g beyond 1e12.
KAM_WString PositionDeviationLabel(double deviation);
