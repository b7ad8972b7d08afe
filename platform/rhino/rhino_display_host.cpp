// The redraw passes, the draw log and the display faults.
#include "platform/rhino/rhino_display_host.h"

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
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_tables.h"
#include "platform/rhino/rhino_view.h"

namespace {

// A curve of the document is drawn through this many points per span, and at most this many in all.
constexpr int kCurvePointsPerSpan = 16;
constexpr int kMaxCurvePoints = 4096;

struct DisplayState {
    std::vector<CRhinoDrawRecord> log;
    std::vector<CRhinoPassRecord> passes;
    std::vector<std::string> faults;
    bool log_full = false;
    int pass = 0;
    bool drawing = false;
    const CRhinoDisplayPipeline* image = nullptr;   // whose pixels Mesa's image holds
    void (*dynamic_draw)(void*, CRhinoDisplayPipeline&) = nullptr;
    void* dynamic_context = nullptr;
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
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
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
    check("model-view matrix", before->modelview, after.modelview, [] { glMatrixMode(GL_MODELVIEW); glPopMatrix(); });
    check("projection matrix", before->projection, after.projection, [] { glMatrixMode(GL_PROJECTION); glPopMatrix(); });
    check("texture matrix", before->texture, after.texture, [] { glMatrixMode(GL_TEXTURE); glPopMatrix(); });
    DrainGlErrors();   // a stack the conduit underflowed gives errors of our own pops
    // The next conduit starts from the pass's matrices whatever this one loaded.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    dp.LoadViewMatrices();
}

void RunConduit(CRhinoDisplayConduit& conduit, CRhinoDisplayPipeline& dp, int pass, unsigned int channel,
                CChannelAttributes& channel_attributes, bool& terminate) {
    const bool drop = channel == CRhinoDisplayConduit::channel_bounding_box;
    dp.BeginStage(pass, "channel", channel, conduit.SerialNumber(), drop);
    const std::string who = ViewName(dp.View()) + ": conduit " + std::to_string(conduit.SerialNumber()) + " in channel " + Hex(channel);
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
        (void)conduit.ExecConduit(dp, channel, terminate);   // the answer tells the host nothing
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

void DrawCurve(CRhinoDisplayPipeline& dp, const ON_Curve& curve) {
    const int spans = curve.SpanCount();
    if (spans < 1) return;
    std::vector<double> knots(static_cast<size_t>(spans) + 1);
    if (!curve.GetSpanVector(knots.data())) return;
    const int per_span = std::max(1, std::min(kCurvePointsPerSpan, kMaxCurvePoints / spans));
    ON_Polyline polyline;
    for (int s = 0; s < spans; ++s)
        for (int k = 0; k < per_span; ++k) polyline.Append(curve.PointAt(knots[s] + (knots[s + 1] - knots[s]) * k / per_span));
    polyline.Append(curve.PointAt(knots[spans]));
    dp.DrawPolyline(polyline, ON_Color(0, 0, 0), 1);
}

void DrawObjects(CRhinoDisplayPipeline& dp, int pass) {
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    dp.BeginStage(pass, "objects", 0, 0, false);
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects);
    it.EnableVisibleFilter(true);
    for (CRhinoObject* o = it.First(); o; o = it.Next()) {
        ON_SimpleArray<const ON_Mesh*> meshes;
        if (o->GetMeshes(1, meshes) > 0) {
            CDisplayPipelineMaterial material;
            material.m_FrontMaterial = o->ObjectMaterial();
            material.m_BackMaterial = o->ObjectMaterial();
            for (int i = 0; i < meshes.Count(); ++i) dp.DrawShadedMesh(*meshes[i], &material);
        } else if (const ON_Point* p = ON_Point::Cast(o->Geometry())) {
            dp.DrawPoint(p->point, 3, CRhinoDisplayPipeline::ps_square, ON_Color(0, 0, 0));
        } else if (const ON_Curve* c = ON_Curve::Cast(o->Geometry())) {
            DrawCurve(dp, *c);
        }
    }
    dp.EndStage();
}

ON_BoundingBox ObjectsBox() {
    ON_BoundingBox box;
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return box;
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects);
    it.EnableVisibleFilter(true);
    for (CRhinoObject* o = it.First(); o; o = it.Next()) box.Union(o->BoundingBox());
    return box;
}

}  // namespace

void RhinoKeepDrawRecord(CRhinoDrawRecord&& record) {
    DisplayState& s = State();
    if (s.log.size() >= kMaxDrawRecords) {
        if (!s.log_full) s.faults.push_back("the draw log is full: calls past " + std::to_string(kMaxDrawRecords) + " are not recorded");
        s.log_full = true;
        return;
    }
    s.log.push_back(std::move(record));
}

void RhinoDisplayFault(const std::string& what) { State().faults.push_back(what); }

void RhinoForgetPipeline(const CRhinoDisplayPipeline* dp) {
    if (State().image == dp) State().image = nullptr;
}

const std::vector<CRhinoDrawRecord>& RhinoDrawLog() { return State().log; }
const std::vector<CRhinoPassRecord>& RhinoDrawPasses() { return State().passes; }
const std::vector<std::string>& RhinoDisplayFaults() { return State().faults; }

std::vector<std::string> RhinoDisplayFaultsSince(size_t count) {
    const std::vector<std::string>& f = State().faults;
    return count < f.size() ? std::vector<std::string>(f.begin() + static_cast<std::ptrdiff_t>(count), f.end())
                            : std::vector<std::string>();
}

void RhinoResetDisplayLog() {
    DisplayState& s = State();
    s.log.clear();
    s.passes.clear();
    s.faults.clear();
    s.log_full = false;
    s.pass = 0;
}

void RhinoSetDynamicDraw(void (*draw)(void*, CRhinoDisplayPipeline&), void* context) {
    State().dynamic_draw = draw;
    State().dynamic_context = context;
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
    glPixelZoom(1.0f, -1.0f);   // the buffer's first row is the top one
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
    dp.BeginPassGl();
    for (int i = 0; i < CRhinoDisplayConduit::LiveCount(); ++i) {
        CRhinoDisplayConduit* c = CRhinoDisplayConduit::Live(i);
        if (!c->IsEnabled()) continue;
        try {
            c->NotifyConduit(CRhinoDisplayConduit::pass_begins, dp);
        } catch (...) {
            RhinoDisplayFault(ViewName(view) + ": conduit " + std::to_string(c->SerialNumber()) + " threw from NotifyConduit");
        }
    }
    CChannelAttributes channel_attributes;
    channel_attributes.m_BoundingBox = ObjectsBox();
    RunChannel(dp, pass, CRhinoDisplayConduit::channel_bounding_box, channel_attributes);
    s.passes.push_back({pass, ViewName(view), channel_attributes.m_BoundingBox});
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
