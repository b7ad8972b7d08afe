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
    std::vector<CRhinoObject*> objects;  // storage for the objects a pass lists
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
    bool kept = true;                   // the last passes keep their calls
    CRhinoViewPass* current = nullptr;  // the pass being drawn
    CRhinoDrawRecord scratch;           // the call being made
    bool scratch_in_pass = false;       // it belongs to the pass being drawn
    uint64_t changes = 1;
    // The visible objects' box, as of a change count and document: the views of one redraw share it.
    ON_BoundingBox box;
    uint64_t box_at = 0;
    const CRhinoDoc* box_doc = nullptr;
    // The visible objects likewise.
    std::vector<CRhinoObject*> listed;
    uint64_t listed_at = 0;
    const CRhinoDoc* listed_doc = nullptr;
    bool sharing = false;  // a redraw of every view is running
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

// The scratch record lets go of the object's points it shares.
void ReleaseShared(CRhinoDrawRecord& record) {
    for (CRhinoDrawArgument& a : record.args)
        if (a.shared) {
            a.owner.reset();
            a.shared = nullptr;
            a.shared_count = 0;
        }
}

// The call names and arguments' names and kinds of the packed calls, and their stages: a few dozen
// for the whole process, shared by every pass.
struct CallShape {
    std::string call;
    struct Argument {
        std::string name;
        bool is_text = false;
        bool is_list = false;
    };
    std::vector<Argument> args;
    bool Fits(const CRhinoDrawRecord& r) const {
        if (r.args.size() != args.size() || r.call != call) return false;
        for (size_t i = 0; i < args.size(); ++i)
            if (r.args[i].is_text != args[i].is_text || r.args[i].is_list != args[i].is_list ||
                r.args[i].name != args[i].name)
                return false;
        return true;
    }
};

struct Shapes {
    std::vector<CallShape> shapes;
    uint32_t last = 0;
    std::vector<std::string> stages;
    uint32_t Of(const CRhinoDrawRecord& r) {
        if (last < shapes.size() && shapes[last].Fits(r)) return last;
        for (uint32_t i = 0; i < shapes.size(); ++i)
            if (shapes[i].Fits(r)) return last = i;
        CallShape shape;
        shape.call = r.call;
        for (const CRhinoDrawArgument& a : r.args) shape.args.push_back({a.name, a.is_text, a.is_list});
        shapes.push_back(std::move(shape));
        return last = static_cast<uint32_t>(shapes.size() - 1);
    }
    uint8_t Stage(const std::string& stage) {
        for (size_t i = 0; i < stages.size(); ++i)
            if (stages[i] == stage) return static_cast<uint8_t>(i);
        stages.push_back(stage);
        return static_cast<uint8_t>(stages.size() - 1);
    }
};

Shapes& TheShapes() {
    static Shapes shapes;
    return shapes;
}

// A size with this bit names a shared run of points by its index.
constexpr uint32_t kSharedSize = 0x80000000u;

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

// The objects a walk of the document gives: those listed as the pass began when nothing has changed
// since (a conduit may have changed the document; the walk then finds what it left), else a walk.
class PassObjects {
public:
    PassObjects(CRhinoDoc& doc, const std::vector<CRhinoObject*>* listed)
        : m_it(doc, CRhinoObjectIterator::normal_or_locked_objects), m_listed(listed) {
        m_it.EnableVisibleFilter(true);
    }
    CRhinoObject* First() {
        m_at = 0;
        return m_listed ? Listed() : m_it.First();
    }
    CRhinoObject* Next() { return m_listed ? Listed() : m_it.Next(); }

private:
    CRhinoObject* Listed() { return m_at < m_listed->size() ? (*m_listed)[m_at++] : nullptr; }
    CRhinoObjectIterator m_it;
    const std::vector<CRhinoObject*>* m_listed;
    size_t m_at = 0;
};

void DrawObjects(CRhinoDisplayPipeline& dp, int pass, const std::vector<CRhinoObject*>* listed) {
    const bool shade = !dp.DisplayAttrs() || dp.DisplayAttrs()->m_bShadeSurface;
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    dp.BeginStage(pass, "objects", 0, 0, false, true);
    const bool gl = GlBoundBuffer() == &dp.Buffer();
    PassObjects it(*doc, listed);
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

// The active document's visible normal and locked objects, in order; the views of one redraw share
// one walk while nothing changes.
void VisibleObjects(std::vector<CRhinoObject*>& out) {
    DisplayState& s = State();
    out.clear();
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    if (!s.sharing || s.listed_at != s.changes || s.listed_doc != doc || s.listed.empty()) {
        s.listed.clear();
        CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects);
        it.EnableVisibleFilter(true);
        for (CRhinoObject* o = it.First(); o; o = it.Next()) s.listed.push_back(o);
        s.listed_at = s.changes;
        s.listed_doc = doc;
    }
    out.assign(s.listed.begin(), s.listed.end());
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
    s.scratch_in_pass = s.current && pass != 0 && pass == s.current->pass.pass;
    return s.scratch;
}

void RhinoKeepDrawRecord(CRhinoDrawRecord& record) {
    DisplayState& s = State();
    const bool in_pass = &record == &s.scratch && s.scratch_in_pass;
    if (in_pass) {
        ++s.current->calls;
        if (s.kept) s.current->Pack(record);
    }
    if (!s.Logging()) return;
    if (s.log.size() >= kMaxDrawRecords) {
        if (!s.log_full)
            s.faults.push_back("the draw log is full: calls past " + std::to_string(kMaxDrawRecords) +
                               " are not recorded");
        s.log_full = true;
    } else if (&record == &s.scratch && !in_pass) {
        s.log.push_back(std::move(record));
    } else {
        s.log.push_back(record);
    }
}

void RhinoSetLastPassCallsKept(bool kept) {
    DisplayState& s = State();
    s.kept = kept;
    if (kept) return;
    for (const std::unique_ptr<ViewSlot>& slot : s.views) slot->last.Free();
}

bool RhinoLastPassCallsKept() { return State().kept; }
bool RhinoDrawCallsRecorded() { return State().kept || State().Logging(); }

CRhinoDrawRecord CRhinoViewPass::Record(size_t i) const {
    const Shapes& shapes = TheShapes();
    const Call& c = m_calls[i];
    const CallShape& shape = shapes.shapes[c.shape];
    CRhinoDrawRecord r;
    r.pass = pass.pass;
    r.view = pass.view;
    for (const auto& [at, view] : m_views)
        if (at == i) r.view = view;
    r.stage = shapes.stages[c.stage];
    r.channel = c.channel;
    r.conduit = c.conduit;
    r.call = shape.call;
    r.rasterised = c.rasterised;
    r.args.resize(shape.args.size());
    size_t number = c.numbers, text = c.texts;
    for (size_t k = 0; k < shape.args.size(); ++k) {
        CRhinoDrawArgument& a = r.args[k];
        a.name = shape.args[k].name;
        a.is_text = shape.args[k].is_text;
        a.is_list = shape.args[k].is_list;
        const uint32_t size = m_sizes[c.sizes + k];
        if (size & kSharedSize) {
            const Shared& shared = m_shared[size & ~kSharedSize];
            a.owner = shared.owner;
            a.shared = shared.at;
            a.shared_count = shared.count;
        } else if (a.is_text) {
            a.text.assign(m_texts, text, size);
            text += size;
        } else {
            a.numbers.assign(m_numbers.begin() + static_cast<std::ptrdiff_t>(number),
                             m_numbers.begin() + static_cast<std::ptrdiff_t>(number + size));
            number += size;
        }
    }
    return r;
}

void CRhinoViewPass::Pack(const CRhinoDrawRecord& r) {
    Shapes& shapes = TheShapes();
    Call c;
    c.shape = shapes.Of(r);
    c.numbers = static_cast<uint32_t>(m_numbers.size());
    c.sizes = static_cast<uint32_t>(m_sizes.size());
    c.texts = static_cast<uint32_t>(m_texts.size());
    c.conduit = r.conduit;
    c.channel = r.channel;
    c.stage = shapes.Stage(r.stage);
    c.rasterised = r.rasterised;
    if (r.view != pass.view) m_views.emplace_back(static_cast<uint32_t>(m_calls.size()), r.view);
    for (const CRhinoDrawArgument& a : r.args) {
        if (a.shared) {
            m_sizes.push_back(kSharedSize | static_cast<uint32_t>(m_shared.size()));
            m_shared.push_back({a.owner, a.shared, a.shared_count});
        } else if (a.is_text) {
            m_sizes.push_back(static_cast<uint32_t>(a.text.size()));
            m_texts.append(a.text);
        } else {
            m_sizes.push_back(static_cast<uint32_t>(a.numbers.size()));
            m_numbers.insert(m_numbers.end(), a.numbers.begin(), a.numbers.end());
        }
    }
    m_calls.push_back(c);
}

void CRhinoViewPass::Clear() {
    calls = 0;
    m_calls.clear();
    m_numbers.clear();
    m_sizes.clear();
    m_texts.clear();
    m_shared.clear();
    m_views.clear();
}

void CRhinoViewPass::Free() {
    Clear();
    std::vector<Call>().swap(m_calls);
    std::vector<double>().swap(m_numbers);
    std::vector<uint32_t>().swap(m_sizes);
    std::string().swap(m_texts);
    std::vector<Shared>().swap(m_shared);
    std::vector<std::pair<uint32_t, std::string>>().swap(m_views);
}

size_t CRhinoViewPass::HeapBytes() const {
    size_t bytes = m_calls.capacity() * sizeof(Call) + m_numbers.capacity() * sizeof(double) +
                   m_sizes.capacity() * sizeof(uint32_t) + ::HeapBytes(m_texts) + m_shared.capacity() * sizeof(Shared) +
                   m_views.capacity() * sizeof(m_views[0]) + ::HeapBytes(pass.view) +
                   pass.clipping.capacity() * sizeof(CRhinoPassRecord::ClippingPlane);
    for (const auto& v : m_views) bytes += ::HeapBytes(v.second);
    return bytes;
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
    for (const std::unique_ptr<ViewSlot>& slot : s.views) bytes += sizeof(ViewSlot) + slot->last.HeapBytes();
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
    slot.last.Clear();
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
    const CRhinoDoc* const listed_doc = RhinoApp().ActiveDoc();
    std::vector<CRhinoObject*> objects;
    objects.swap(slot.objects);  // its storage; a pass inside this one finds none
    VisibleObjects(objects);
    dp.ObjectList().assign(objects.begin(), objects.end());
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
    DrawObjects(dp, pass, slot.drawn_at == s.changes && RhinoApp().ActiveDoc() == listed_doc ? &objects : nullptr);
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
    ReleaseShared(s.scratch);
    dp.ObjectList().clear();  // the objects may go before the next pass
    objects.clear();
    objects.swap(slot.objects);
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
    s.sharing = true;
    for (int i = 0; i < app.ViewCount(); ++i) RhinoDrawView(*app.View(i));
    s.sharing = false;
    s.listed.clear();
    s.drawing = false;
    RhinoBindActiveView();
}
