// The host's redraw passes, draw log and display faults.
//
// A pass of one view binds the session's GL context to the view's buffer (cleared to the background
// colour) and loads the viewport's matrices (world to camera as the model-view matrix, camera to
// clip as the projection), then runs channel 0x8 with every buffer write masked (what is drawn there,
// raw GL included, is dropped), 0x200, the document's visible objects (meshes and render meshes shaded with
// their materials, curves as polylines, points), 0x80, 0x400, 0x800, the dynamic drawing, and 0x1000.
// Between passes the context is bound to the active view's buffer, holding its pixels.
//
// After each conduit call the host checks that the conduit left the depth stack, the GL attribute
// and matrix stacks as it found them and raised no GL error; what it left is a logged fault and is
// put back. A conduit that throws is a logged fault too.
#pragma once

#include <string>
#include <vector>

#include "platform/opennurbs/on_bounding_box.h"
#include "platform/rhino/rhino_display_pipeline.h"

class CRhinoView;

// The background of every view, RGB.
constexpr unsigned char kViewBackground[3] = {190, 190, 190};

struct KAM_PLATFORM_API CRhinoPassRecord {
    int pass = 0;
    std::string view;
    ON_BoundingBox box;   // the channel attributes' box after channel 0x8
};

// A pass of every view of the application, in order (asked for during a pass, it becomes a deferred
// redraw); a pass of one view.
KAM_PLATFORM_API void RhinoDrawViews();
KAM_PLATFORM_API void RhinoDrawView(CRhinoView& view);
// A pass of one view on its own, then the active view bound again (print-to-image); false, drawing
// nothing, during a pass or without a GL context.
KAM_PLATFORM_API bool RhinoDrawViewAlone(CRhinoView& view);
// Binds the GL context to the active view's buffer; nothing without a context or an active view.
KAM_PLATFORM_API void RhinoBindActiveView();
// The open get's dynamic drawing, called after channel 0x800 of each pass; null for none.
KAM_PLATFORM_API void RhinoSetDynamicDraw(void (*draw)(void* context, CRhinoDisplayPipeline& dp), void* context);

// The draw log, the passes and the faults since the last reset. At most kMaxDrawRecords records
// are kept; the first one past it is a fault.
constexpr size_t kMaxDrawRecords = 1000000;
KAM_PLATFORM_API const std::vector<CRhinoDrawRecord>& RhinoDrawLog();
KAM_PLATFORM_API const std::vector<CRhinoPassRecord>& RhinoDrawPasses();
KAM_PLATFORM_API const std::vector<std::string>& RhinoDisplayFaults();
// The faults after the first count, for the host to report once.
KAM_PLATFORM_API std::vector<std::string> RhinoDisplayFaultsSince(size_t count);
KAM_PLATFORM_API void RhinoResetDisplayLog();

// For the pipeline.
void RhinoKeepDrawRecord(CRhinoDrawRecord&& record);
void RhinoForgetPipeline(const CRhinoDisplayPipeline* dp);   // as it is destroyed
void RhinoDisplayFault(const std::string& what);
