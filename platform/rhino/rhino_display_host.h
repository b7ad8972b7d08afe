// The host's redraw passes, what it keeps of their drawing, and display faults.
//
// A pass of one view binds the session's GL context to the view's buffer (cleared to the background
// colour) and loads the viewport's matrices (world to camera as the model-view matrix, camera to
// clip as the projection), then runs channel 0x8 with every buffer write masked (what is drawn there,
// raw GL included, is dropped), 0x200, the document's visible objects (meshes and render meshes shaded with
// their materials with their edges or boundaries over them, curves as polylines, points), 0x80, 0x400,
// 0x800, the dynamic drawing, and 0x1000. Between passes the context is bound to the active view's
// buffer, holding its pixels.
//
// The host keeps the last pass of each view, replaced by the view's next pass, with its calls while
// something may read them; every call and pass is kept in the draw log only while logging is on,
// since a script that dumps no draw log later reads nothing else.
//
// After each conduit call the host checks that the conduit left the depth stack, the GL attribute
// and matrix stacks as it found them and raised no GL error; what it left is a logged fault and is
// put back. A conduit that throws is a logged fault too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/rhino/rhino_display_pipeline.h"

class CRhinoView;

// The background of every view, RGB.
constexpr unsigned char kViewBackground[3] = {190, 190, 190};
// The document's curves and points, and the edges of surfaces and breps and the boundaries of meshes
// over their shading, RGB; a selected object's in the selection colour.
constexpr unsigned char kWireColour[3] = {0, 0, 0};
constexpr unsigned char kSelectionColour[3] = {255, 255, 0};

struct KAM_PLATFORM_API CRhinoPassRecord {
    struct ClippingPlane {
        ON_PlaneEquation plane;
        bool enabled = true;
    };
    int pass = 0;
    std::string view;
    ON_BoundingBox box;                   // the channel attributes' box after channel 0x8
    std::vector<ClippingPlane> clipping;  // the view's clipping planes as the pass began
};

// The last pass of a view: its record, how many calls it made, and, while the host keeps them, its
// calls, packed: the numbers, sizes and texts of all of them in arrays of the pass, which its view's
// next pass fills again in place (no allocation once they have grown to a pass's size); a wire's
// points stay the object's (shared with it, alive while the pass is). A call is unpacked as it is read.
class KAM_PLATFORM_API CRhinoViewPass {
public:
    class Iterator {
    public:
        Iterator(const CRhinoViewPass* pass, size_t at) : m_pass(pass), m_at(at) {}
        CRhinoDrawRecord operator*() const { return m_pass->Record(m_at); }
        Iterator& operator++() { return ++m_at, *this; }
        bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

    private:
        const CRhinoViewPass* m_pass;
        size_t m_at;
    };

    CRhinoPassRecord pass;
    size_t calls = 0;  // every call of the pass, kept or not

    // The kept calls (none while the host keeps none).
    size_t size() const { return m_calls.size(); }
    CRhinoDrawRecord Record(size_t i) const;
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_calls.size()); }
    size_t HeapBytes() const;

    // The host's side: emptied for the next pass (the storage kept, the objects' points let go), a
    // call of the pass packed, the storage freed.
    void Clear();
    void Pack(const CRhinoDrawRecord& record);
    void Free();

private:
    struct Call {
        uint32_t shape = 0;    // the call's name and its arguments' names and kinds
        uint32_t numbers = 0;  // its first number
        uint32_t sizes = 0;    // its first size: an argument's count of numbers, length of text or shared points
        uint32_t texts = 0;    // its first text byte
        int conduit = 0;
        unsigned int channel = 0;
        uint8_t stage = 0;
        bool rasterised = false;
    };
    struct Shared {
        std::shared_ptr<const void> owner;
        const double* at = nullptr;
        size_t count = 0;
    };
    std::vector<Call> m_calls;
    std::vector<double> m_numbers;
    std::vector<uint32_t> m_sizes;
    std::string m_texts;
    std::vector<Shared> m_shared;
    std::vector<std::pair<uint32_t, std::string>> m_views;  // calls made while the view had another name
};

// A pass of every view of the application, in order (asked for during a pass, it becomes a deferred
// redraw); a pass of one view.
KAM_PLATFORM_API void RhinoDrawViews();
KAM_PLATFORM_API void RhinoDrawView(CRhinoView& view);
// A pass of one view on its own, then the active view bound again (print-to-image); false, drawing
// nothing, during a pass or without a GL context.
KAM_PLATFORM_API bool RhinoDrawViewAlone(CRhinoView& view);
// Whether the view shows what a pass would draw now: false when it was never drawn, or when the
// document (its objects, their attributes and selection, its layers), a viewport, the conduits or
// the dynamic drawing changed since its last pass began.
KAM_PLATFORM_API bool RhinoViewUpToDate(const CRhinoView& view);
// Something a pass draws changed: every view is out of date.
KAM_PLATFORM_API void RhinoViewsChanged();
// Binds the GL context to the active view's buffer; nothing without a context or an active view.
KAM_PLATFORM_API void RhinoBindActiveView();
// The open get's dynamic drawing, called after channel 0x800 of each pass; null for none.
KAM_PLATFORM_API void RhinoSetDynamicDraw(void (*draw)(void* context, CRhinoDisplayPipeline& dp), void* context);
// The box of the active document's visible objects (invalid when there are none).
KAM_PLATFORM_API ON_BoundingBox RhinoVisibleObjectsBox();

// The draw log: every call and pass since the reset or the last RhinoClearDrawLog, kept while
// logging is on, which it is while either switch is: the run's own (`--draw-log`, or a test's one
// call) or the script's (a later line reads the log). Turning logging off drops the log. At most
// kMaxDrawRecords records are logged; the first one past it is a fault.
constexpr size_t kMaxDrawRecords = 1000000;
KAM_PLATFORM_API void RhinoSetDrawLogging(bool on);
KAM_PLATFORM_API void RhinoSetDrawLogWanted(bool wanted);
KAM_PLATFORM_API bool RhinoDrawLogging();
// Whether the log holds every pass since the reset or the last RhinoClearDrawLog: logging has been
// on throughout.
KAM_PLATFORM_API bool RhinoDrawLogComplete();
KAM_PLATFORM_API const std::vector<CRhinoDrawRecord>& RhinoDrawLog();
KAM_PLATFORM_API const std::vector<CRhinoPassRecord>& RhinoDrawPasses();
KAM_PLATFORM_API void RhinoClearDrawLog();
// The last pass of each view alive, in the order they were drawn.
KAM_PLATFORM_API std::vector<const CRhinoViewPass*> RhinoLastPasses();
// Whether the last passes keep their calls (on from the start): off, they keep their records and
// counts only, and what they kept is freed, for a run in which nothing can read them.
KAM_PLATFORM_API void RhinoSetLastPassCallsKept(bool kept);
KAM_PLATFORM_API bool RhinoLastPassCallsKept();
// Whether a call is kept at all, in the draw log or a last pass: otherwise the pipeline leaves its
// arguments unrecorded.
KAM_PLATFORM_API bool RhinoDrawCallsRecorded();
// The heap bytes the kept records hold (the log and the last passes), for tests and benchmarks.
KAM_PLATFORM_API size_t RhinoDrawRecordBytes();
KAM_PLATFORM_API const std::vector<std::string>& RhinoDisplayFaults();
// The faults after the first count, for the host to report once.
KAM_PLATFORM_API std::vector<std::string> RhinoDisplayFaultsSince(size_t count);
// The log, the last passes and the faults emptied; the pass numbers start again at 1. The switches
// stay.
KAM_PLATFORM_API void RhinoResetDisplayLog();

// For the pipeline: the record to fill for the next call of pass (0 outside every pass), one the
// host reuses, valid until RhinoKeepDrawRecord, which counts it in the view's pass being drawn, packs
// it there while the last passes keep their calls, and logs it while logging.
CRhinoDrawRecord& RhinoNextDrawRecord(int pass);
void RhinoKeepDrawRecord(CRhinoDrawRecord& record);
void RhinoForgetPipeline(const CRhinoDisplayPipeline* dp);  // as it is destroyed
void RhinoDisplayFault(const std::string& what);
