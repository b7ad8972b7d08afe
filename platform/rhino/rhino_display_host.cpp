// The redraw passes, the last pass of each view, the draw log and the display faults.
#include "platform/rhino/rhino_display_host.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

#include "platform/gl/gl_api.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_point_geometry.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_material.h"
#include "platform/rhino/rhino_visual_analysis_mode.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_tables.h"
#include "platform/rhino/rhino_view.h"

namespace {

// The depth offset of the host's shading under the edges drawn on it (glPolygonOffset).
constexpr float kShadingOffsetFactor = 1.0f;
constexpr float kShadingOffsetUnits = 1.0f;

// A view's last pass, and the change count when it began.
struct ViewSlot {
    const CRhinoDisplayPipeline* dp = nullptr;
    CRhinoViewPass last;
    uint64_t drawn_at = 0;
};

struct DisplayState {
    std::vector<CRhinoDrawRecord> log;
    std::vector<CRhinoPassRecord> passes;
    std::vector<std::unique_ptr<ViewSlot>> views;
    std::vector<std::string> faults;
    bool log_full = false;
    bool logging = false;  // the run's switch
    bool wanted = false;   // the script's
    bool gap = false;      // a pass ran unlogged since the log was emptied
    int pass = 0;
    CRhinoViewPass* current = nullptr;  // the pass being drawn
    CRhinoDrawRecord scratch;           // a call outside the pass being drawn
    uint64_t changes = 1;
    // The visible objects' box, as of a change count and document: the views of one redraw share it.
    ON_BoundingBox box;
    uint64_t box_at = 0;
    const CRhinoDoc* box_doc = nullptr;
    bool drawing = false;
    const CRhinoDisplayPipeline* image = nullptr;  // whose pixels Mesa's image holds
    void (*dynamic_draw)(void*, CRhinoDisplayPipeline&) = nullptr;
    void* dynamic_context = nullptr;
    bool Logging() const { return logging || wanted; }
};

DisplayState& State() {
    static DisplayState state;
    return state;
}

std::string Hex(unsigned int v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// The GL stacks a conduit must leave as it found them.
struct GlStacks {
    GLint attrib = 0, client_attrib = 0, modelview = 0, projection = 0, texture = 0;
    static GlStacks Read() {
        GlStacks s;
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &s.attrib);
        glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &s.client_attrib);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelview);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projection);
        glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &s.texture);
        return s;
    }
};

void DrainGlErrors() {
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {}
}

ViewSlot& SlotOf(const CRhinoDisplayPipeline& dp) {
    DisplayState& s = State();
    for (const std::unique_ptr<ViewSlot>& slot : s.views)
        if (slot->dp == &dp) return *slot;
    s.views.push_back(std::make_unique<ViewSlot>());
    s.views.back()->dp = &dp;
    return *s.views.back();
}

// Heap bytes of a string beyond its own object (a short one lives inside it).
size_t HeapBytes(const std::string& text) {
    const char* at = text.data();
    const char* self = reinterpret_cast<const char*>(&text);
    return at >= self && at < self + sizeof text ? 0 : text.capacity() + 1;
}

// An argument's shared points are the object's, not counted here.
size_t HeapBytes(const CRhinoDrawRecord& r) {
    size_t bytes =
        HeapBytes(r.view) + HeapBytes(r.stage) + HeapBytes(r.call) + r.args.capacity() * sizeof(CRhinoDrawArgument);
    for (const CRhinoDrawArgument& a : r.args)
        bytes += HeapBytes(a.name) + HeapBytes(a.text) + a.numbers.capacity() * sizeof(double);
    return bytes;
}

size_t HeapBytes(const std::vector<CRhinoDrawRecord>& records) {
    size_t bytes = records.capacity() * sizeof(CRhinoDrawRecord);
    for (const CRhinoDrawRecord& r : records) bytes += HeapBytes(r);
    return bytes;
}

// The slots past a pass's calls let go of what they share, so that they keep no object's points.
void ReleaseSpareSlots(CRhinoViewPass& pass) {
    for (size_t i = pass.count; i < pass.records.size(); ++i)
        for (CRhinoDrawArgument& a : pass.records[i].args)
            if (a.shared) {
                a.owner.reset();
                a.shared = nullptr;
                a.shared_count = 0;
            }
}

void DropLog() {
    DisplayState& s = State();
    std::vector<CRhinoDrawRecord>().swap(s.log);
    std::vector<CRhinoPassRecord>().swap(s.passes);
    s.log_full = false;
    s.gap = !s.Logging();
}

std::string ViewName(const CRhinoView& view) {
    const ON_String narrow(view.ActiveViewport().Name().Array());
    return narrow.Array() ? std::string(narrow.Array()) : std::string();
}

// What a conduit left behind, as fault texts; the GL state is put back.
void CheckAfterConduit(CRhinoDisplayPipeline& dp, const std::string& who, int depth_before, const GlStacks* before) {
    if (dp.DepthStackSize() != depth_before) {
        RhinoDisplayFault(who + " left the depth-testing stack " + std::to_string(dp.DepthStackSize() - depth_before) +
                          " deeper than it found it");
        dp.ResetDepthStack(depth_before);
    }
    if (!before || !GlBoundBuffer()) return;
    std::string errors;
    for (int i = 0; i < 8; ++i) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        errors += (errors.empty() ? "" : ", ") + Hex(e);
    }
    DrainGlErrors();
    if (!errors.empty()) RhinoDisplayFault(who + " left GL errors " + errors);
    const GlStacks after = GlStacks::Read();
    const auto check = [&](const char* what, GLint was, GLint now, auto pop) {
        if (now == was) return;
        RhinoDisplayFault(who + " left the GL " + what + " stack at depth " + std::to_string(now) + " (it found " +
                          std::to_string(was) + ")");
        for (GLint d = now; d > was; --d) pop();
    };
    check("attribute", before->attrib, after.attrib, [] { glPopAttrib(); });
    check("client attribute", before->client_attrib, after.client_attrib, [] { glPopClientAttrib(); });
    check("model-view matrix", before->modelview, after.modelview, [] {
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    });
    check("projection matrix", before->projection, after.projection, [] {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
    });
    check("texture matrix", before->texture, after.texture, [] {
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
    });
    DrainGlErrors();  // a stack the conduit underflowed gives errors of our own pops
    // The next conduit starts from the pass's matrices whatever this one loaded.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    dp.LoadViewMatrices();
}

void RunConduit(CRhinoDisplayConduit& conduit, CRhinoDisplayPipeline& dp, int pass, unsigned int channel,
                CChannelAttributes& channel_attributes, bool& terminate) {
    const bool drop = channel == CRhinoDisplayConduit::channel_bounding_box;
    dp.BeginStage(pass, "channel", channel, conduit.SerialNumber(), drop);
    const std::string who =
        ViewName(dp.View()) + ": conduit " + std::to_string(conduit.SerialNumber()) + " in channel " + Hex(channel);
    const bool gl = GlBoundBuffer() != nullptr;
    GlStacks before;
    if (gl) {
        DrainGlErrors();
        before = GlStacks::Read();
        // Channel 0x8 draws nothing, raw GL included: every buffer write is masked there.
        const GLboolean write = drop ? GL_FALSE : GL_TRUE;
        glColorMask(write, write, write, write);
        glDepthMask(write);
        glStencilMask(drop ? 0u : ~0u);
    }
    channel_attributes.m_nChannel = channel;
    conduit.m_pChannelAttrs = &channel_attributes;
    conduit.m_pDisplayAttrs = dp.DisplayAttrs();
    try {
        (void)conduit.ExecConduit(dp, channel, terminate);  // the answer tells the host nothing
    } catch (const std::exception& e) {
        RhinoDisplayFault(who + " threw: " + e.what());
    } catch (...) {
        RhinoDisplayFault(who + " threw");
    }
    if (CRhinoDisplayConduit::IsLive(&conduit)) {
        conduit.m_pChannelAttrs = nullptr;
        conduit.m_pDisplayAttrs = nullptr;
    }
    CheckAfterConduit(dp, who, 0, gl ? &before : nullptr);
    if (gl && drop) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(~0u);
    }
    dp.EndStage();
}

void RunChannel(CRhinoDisplayPipeline& dp, int pass, unsigned int channel, CChannelAttributes& channel_attributes) {
    // A conduit may make or destroy conduits while it draws: those made now wait for the next pass,
    // those destroyed are skipped.
    std::vector<CRhinoDisplayConduit*> conduits;
    for (int i = 0; i < CRhinoDisplayConduit::LiveCount(); ++i) conduits.push_back(CRhinoDisplayConduit::Live(i));
    bool terminate = false;
    for (CRhinoDisplayConduit* c : conduits) {
        if (!CRhinoDisplayConduit::IsLive(c) || !c->IsEnabled() || (c->ChannelMask() & channel) == 0) continue;
        RunConduit(*c, dp, pass, channel, channel_attributes, terminate);
        if (terminate) break;
    }
}

void DrawObjects(CRhinoDisplayPipeline& dp, int pass) {
    const bool shade = !dp.DisplayAttrs() || dp.DisplayAttrs()->m_bShadeSurface;
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    dp.BeginStage(pass, "objects", 0, 0, false, true);
    const bool gl = GlBoundBuffer() == &dp.Buffer();
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects);
    it.EnableVisibleFilter(true);
    for (CRhinoObject* o = it.First(); o; o = it.Next()) {
        const ON_Color wire = o->ObjectDrawColor(true);
        if (const ON_TextDot* d = ON_TextDot::Cast(o->Geometry())) {
            dp.DrawDot(d->m_point, d->m_text, wire, ON_Color(255, 255, 255));
            continue;
        }
        if (const ON_Point* p = ON_Point::Cast(o->Geometry())) {
            dp.DrawPoint(p->point, 3, CRhinoDisplayPipeline::ps_square, wire);
            continue;
        }
        ON_SimpleArray<const ON_Mesh*> meshes;
        if (shade && o->GetMeshes(1, meshes) > 0) {
            CDisplayPipelineMaterial material;
            material.m_FrontMaterial = o->ObjectMaterial();
            material.m_BackMaterial = o->ObjectMaterial();
            // Each mode of the object may change the materials; a copy of the list, since a mode may
            // switch itself off for the object from inside the call.
            const std::vector<ON_UUID> modes = o->AnalysisModes();
            for (const ON_UUID& id : modes) {
                const CRhinoVisualAnalysisMode* mode = CRhinoVisualAnalysisMode::Mode(id);
                if (!mode || !o->InAnalysisMode(id)) continue;
                CDisplayPipelineAttributes attributes;
                if (dp.DisplayAttrs()) attributes = *dp.DisplayAttrs();
                attributes.m_pMaterial = &material;
                (void)mode->ShowIsoCurves();
                mode->SetUpDisplayAttributes(o, attributes);
            }
            // The shading sits a step behind, so that the edges on it are drawn over it.
            if (gl) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(kShadingOffsetFactor, kShadingOffsetUnits);
            }
            for (int i = 0; i < meshes.Count(); ++i) dp.DrawShadedMesh(*meshes[i], &material);
            if (gl) glDisable(GL_POLYGON_OFFSET_FILL);
        }
        const std::shared_ptr<const std::vector<ON_Polyline>> wires = o->SharedWirePolylines();
        const std::shared_ptr<const void> owner = wires;
        // Wires are finite but for a broken object's, whose polylines are then asked one by one.
        const bool all_finite = o->WirePolylinesFinite();
        for (const ON_Polyline& polyline : *wires) {
            bool finite = true;
            for (int i = 0; !all_finite && i < polyline.Count(); ++i) finite = finite && polyline[i].IsValid();
            dp.DrawPolyline(polyline, owner, finite, wire, 1);
        }
    }
    dp.EndStage();
}

}  // namespace

ON_BoundingBox RhinoVisibleObjectsBox() {
    DisplayState& s = State();
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return ON_BoundingBox();
    if (s.box_at == s.changes && s.box_doc == doc) return s.box;
    ON_BoundingBox box;
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects);
    it.EnableVisibleFilter(true);
    for (CRhinoObject* o = it.First(); o; o = it.Next()) box.Union(o->BoundingBox());
    s.box = box;
    s.box_at = s.changes;
    s.box_doc = doc;
    return box;
}

CRhinoDrawRecord& RhinoNextDrawRecord(int pass) {
    DisplayState& s = State();
    if (!s.current || pass == 0 || pass != s.current->pass.pass) return s.scratch;
    CRhinoViewPass& p = *s.current;
    if (p.count == p.records.size()) p.records.emplace_back();
    return p.records[p.count++];
}

void RhinoKeepDrawRecord(CRhinoDrawRecord& record) {
    DisplayState& s = State();
    if (!s.Logging()) return;
    if (s.log.size() >= kMaxDrawRecords) {
        if (!s.log_full)
            s.faults.push_back("the draw log is full: calls past " + std::to_string(kMaxDrawRecords) +
                               " are not recorded");
        s.log_full = true;
    } else if (&record == &s.scratch) {
        s.log.push_back(std::move(record));
    } else {
        s.log.push_back(record);
    }
}

void RhinoDisplayFault(const std::string& what) { State().faults.push_back(what); }

void RhinoForgetPipeline(const CRhinoDisplayPipeline* dp) {
    DisplayState& s = State();
    if (s.image == dp) s.image = nullptr;
    for (auto it = s.views.begin(); it != s.views.end(); ++it) {
        if ((*it)->dp != dp) continue;
        if (s.current == &(*it)->last) s.current = nullptr;
        s.views.erase(it);
        break;
    }
}

void RhinoSetDrawLogging(bool on) {
    State().logging = on;
    if (!State().Logging()) DropLog();
}

void RhinoSetDrawLogWanted(bool wanted) {
    State().wanted = wanted;
    if (!State().Logging()) DropLog();
}

bool RhinoDrawLogging() { return State().Logging(); }
bool RhinoDrawLogComplete() { return State().Logging() && !State().gap; }
const std::vector<CRhinoDrawRecord>& RhinoDrawLog() { return State().log; }
const std::vector<CRhinoPassRecord>& RhinoDrawPasses() { return State().passes; }
void RhinoClearDrawLog() { DropLog(); }

std::vector<const CRhinoViewPass*> RhinoLastPasses() {
    std::vector<const CRhinoViewPass*> out;
    for (const std::unique_ptr<ViewSlot>& slot : State().views)
        if (slot->last.pass.pass > 0) out.push_back(&slot->last);
    std::sort(out.begin(), out.end(),
              [](const CRhinoViewPass* a, const CRhinoViewPass* b) { return a->pass.pass < b->pass.pass; });
    return out;
}

size_t RhinoDrawRecordBytes() {
    const DisplayState& s = State();
    size_t bytes = HeapBytes(s.log) + s.passes.capacity() * sizeof(CRhinoPassRecord);
    for (const CRhinoPassRecord& p : s.passes) bytes += HeapBytes(p.view);
    for (const std::unique_ptr<ViewSlot>& slot : s.views)
        bytes += sizeof(ViewSlot) + HeapBytes(slot->last.records) + HeapBytes(slot->last.pass.view);
    bytes += HeapBytes(s.scratch);
    return bytes;
}

void RhinoViewsChanged() { ++State().changes; }

bool RhinoViewUpToDate(const CRhinoView& view) {
    const CRhinoDisplayPipeline& dp = view.DisplayPipeline();
    for (const std::unique_ptr<ViewSlot>& slot : State().views)
        if (slot->dp == &dp) return dp.Drawn() && slot->drawn_at == State().changes;
    return false;
}
const std::vector<std::string>& RhinoDisplayFaults() { return State().faults; }

std::vector<std::string> RhinoDisplayFaultsSince(size_t count) {
    const std::vector<std::string>& f = State().faults;
    return count < f.size() ? std::vector<std::string>(f.begin() + static_cast<std::ptrdiff_t>(count), f.end())
                            : std::vector<std::string>();
}

void RhinoResetDisplayLog() {
    DisplayState& s = State();
    DropLog();
    s.gap = false;  // nothing drawn yet
    for (const std::unique_ptr<ViewSlot>& slot : s.views) slot->last = CRhinoViewPass();
    s.faults.clear();
    s.pass = 0;
    s.box_at = 0;
}

void RhinoSetDynamicDraw(void (*draw)(void*, CRhinoDisplayPipeline&), void* context) {
    State().dynamic_draw = draw;
    State().dynamic_context = context;
    RhinoViewsChanged();
}

void RhinoBindActiveView() {
    CRhinoView* view = RhinoApp().ActiveView();
    if (!view || !GlHasContext()) return;
    CRhinoDisplayPipeline& dp = view->DisplayPipeline();
    GlPixelBuffer& buffer = dp.Buffer();
    if (!GlBind(buffer)) return;
    // Mesa keeps one image per buffer size and copies it into the bound buffer when GL flushes:
    // the active view's pixels go into it, so that a flush between passes keeps them. The view drawn
    // last is in it already; a view never drawn is the background.
    DisplayState& s = State();
    if (s.image == &dp) {
        dp.LoadViewMatrices();
        return;
    }
    s.image = &dp;
    if (!dp.Drawn()) {
        glPushAttrib(GL_COLOR_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(kViewBackground[0] / 255.0f, kViewBackground[1] / 255.0f, kViewBackground[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glPopAttrib();
        dp.LoadViewMatrices();
        return;
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DITHER);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelZoom(1.0f, -1.0f);  // the buffer's first row is the top one
    glWindowPos2i(0, buffer.height);
    glDrawPixels(buffer.width, buffer.height, GL_RGBA, GL_UNSIGNED_BYTE, buffer.rgba.data());
    glPopAttrib();
    glFinish();
    dp.LoadViewMatrices();
}

void RhinoDrawView(CRhinoView& view) {
    DisplayState& s = State();
    CRhinoDisplayPipeline& dp = view.DisplayPipeline();
    const int pass = ++s.pass;
    s.gap = s.gap || !s.Logging();
    ViewSlot& slot = SlotOf(dp);
    slot.drawn_at = s.changes;
    slot.last.count = 0;
    slot.last.pass.pass = pass;
    slot.last.pass.view = ViewName(view);
    slot.last.pass.box = ON_BoundingBox();
    slot.last.pass.clipping.clear();
    const CRhinoViewport& vp = view.ActiveViewport();
    for (int i = 0; i < vp.ClippingPlaneCount(); ++i)
        slot.last.pass.clipping.push_back({*vp.ClippingPlane(i), vp.ClippingPlaneIsEnabled(i)});
    CRhinoViewPass* const outer = s.current;  // a pass a conduit started inside another
    s.current = &slot.last;
    view.SyncDisplayAttributes();  // the mode may have changed since the last pass
    dp.ObjectList().clear();
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) {
        CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects);
        it.EnableVisibleFilter(true);
        for (CRhinoObject* o = it.First(); o; o = it.Next()) dp.ObjectList().push_back(o);
    }
    dp.BeginPassGl();
    for (int i = 0; i < CRhinoDisplayConduit::LiveCount(); ++i) {
        CRhinoDisplayConduit* c = CRhinoDisplayConduit::Live(i);
        if (!c->IsEnabled()) continue;
        try {
            c->NotifyConduit(CRhinoDisplayConduit::pass_begins, dp);
        } catch (...) {
            RhinoDisplayFault(ViewName(view) + ": conduit " + std::to_string(c->SerialNumber()) +
                              " threw from NotifyConduit");
        }
    }
    CChannelAttributes channel_attributes;
    channel_attributes.m_BoundingBox = RhinoVisibleObjectsBox();
    RunChannel(dp, pass, CRhinoDisplayConduit::channel_bounding_box, channel_attributes);
    slot.last.pass.box = channel_attributes.m_BoundingBox;
    if (s.Logging()) s.passes.push_back(slot.last.pass);
    RunChannel(dp, pass, CRhinoDisplayConduit::channel_pre_draw_objects, channel_attributes);
    DrawObjects(dp, pass);
    RunChannel(dp, pass, CRhinoDisplayConduit::channel_post_draw_objects, channel_attributes);
    RunChannel(dp, pass, CRhinoDisplayConduit::channel_labels, channel_attributes);
    RunChannel(dp, pass, CRhinoDisplayConduit::channel_foreground, channel_attributes);
    if (s.dynamic_draw) {
        dp.BeginStage(pass, "dynamic", 0, 0, false);
        const bool gl = GlBoundBuffer() != nullptr;
        GlStacks before;
        if (gl) before = GlStacks::Read();
        try {
            s.dynamic_draw(s.dynamic_context, dp);
        } catch (...) {
            RhinoDisplayFault(ViewName(view) + ": the dynamic drawing threw");
        }
        CheckAfterConduit(dp, ViewName(view) + ": the dynamic drawing", 0, gl ? &before : nullptr);
        dp.EndStage();
    }
    RunChannel(dp, pass, CRhinoDisplayConduit::channel_overlay, channel_attributes);
    if (GlBoundBuffer()) {
        glFinish();
        s.image = &dp;
    }
    ReleaseSpareSlots(slot.last);
    dp.ObjectList().clear();  // the objects may go before the next pass
    s.current = outer;
}

bool RhinoDrawViewAlone(CRhinoView& view) {
    DisplayState& s = State();
    if (s.drawing || !GlHasContext()) return false;
    s.drawing = true;
    RhinoDrawView(view);
    s.drawing = false;
    RhinoBindActiveView();
    return view.DisplayPipeline().Drawn();
}

void RhinoDrawViews() {
    DisplayState& s = State();
    const CRhinoApp& app = RhinoApp();
    // A redraw asked for while a pass runs (a conduit's) waits for the next idle step.
    if (s.drawing) {
        if (CRhinoDoc* doc = app.ActiveDoc()) doc->DeferredRedraw();
        return;
    }
    s.drawing = true;
    for (int i = 0; i < app.ViewCount(); ++i) RhinoDrawView(*app.View(i));
    s.drawing = false;
    RhinoBindActiveView();
}
