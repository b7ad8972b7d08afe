// The display directives, snapshots and the draw-log dump.
#include "platform/rhino/host/display_directives.h"

#include <cmath>
#include <cstring>

#include <stb_image_write.h>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_context.h"
#include "platform/rhino/host/run_files.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/host/input_text.h"
#include "platform/rhino/rhino_display_attrs_mgr.h"
#include "platform/rhino/rhino_display_conduit.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_view.h"

namespace kamhost {
namespace {

using nlohmann::json;

size_t g_faults_reported = 0;

// Integral values as integers, NaN and infinities as null, so that the dump reads as written.
json Value(double v) {
    if (!std::isfinite(v)) return json(nullptr);
    constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
    if (v == std::floor(v) && std::fabs(v) < kExactIntegers) return json(static_cast<long long>(v));
    return json(v);
}

json BoxJson(const ON_BoundingBox& b) {
    if (!b.IsValid()) return json(nullptr);
    return json::array({json::array({Value(b.m_min.x), Value(b.m_min.y), Value(b.m_min.z)}),
                        json::array({Value(b.m_max.x), Value(b.m_max.y), Value(b.m_max.z)})});
}

CRhinoView* FindView(const std::string& name) {
    const CRhinoApp& app = RhinoApp();
    for (int i = 0; i < app.ViewCount(); ++i) {
        CRhinoView* v = app.View(i);
        const ON_String narrow(v->ActiveViewport().Name().Array());
        if (strcasecmp(narrow.Array(), name.c_str()) == 0) return v;
    }
    return nullptr;
}

std::string ViewNames() {
    std::string names;
    const CRhinoApp& app = RhinoApp();
    for (int i = 0; i < app.ViewCount(); ++i)
        names += (i ? ", " : "") + std::string(ON_String(app.View(i)->ActiveViewport().Name().Array()).Array());
    return names;
}

void Collect(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

std::string Snapshot(const std::vector<ScriptToken>& t, const std::string& run) {
    if (t.size() != 2 || t[0].kind != ScriptToken::Kind::word ||
        (t[1].kind != ScriptToken::Kind::word && t[1].kind != ScriptToken::Kind::text))
        return "@snapshot takes a view and a file F.png";
    CRhinoView* view = FindView(t[0].text);
    if (!view) return "no view is called \"" + t[0].text + "\" (the views are " + ViewNames() + ")";
    const std::string& name = t[1].text;
    if (name.size() < 5 || strcasecmp(name.c_str() + name.size() - 4, ".png") != 0)
        return "@snapshot writes PNG files: \"" + name + "\" does not end in .png";
    // A view out of date shows what was drawn before: the snapshot draws it first, as a redraw would.
    if (!RhinoViewUpToDate(*view)) (void)RhinoDrawViewAlone(*view);
    if (GlBoundBuffer()) glFinish();
    const GlPixelBuffer& buffer = view->DisplayPipeline().Buffer();
    std::vector<unsigned char> rgb(static_cast<size_t>(buffer.width) * static_cast<size_t>(buffer.height) * 3);
    for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        rgb[j] = buffer.rgba[i];
        rgb[j + 1] = buffer.rgba[i + 1];
        rgb[j + 2] = buffer.rgba[i + 2];
    }
    std::string png;
    if (!stbi_write_png_to_func(&Collect, &png, buffer.width, buffer.height, 3, rgb.data(), buffer.width * 3))
        return "cannot encode the snapshot of " + t[0].text;
    const std::string path = ResolvePath(PathRole::run_file, name, run, "");
    std::string why;
    if (!WriteRunFile(path, png.data(), png.size(), why)) return "cannot write " + path + ": " + why;
    return std::string();
}

}  // namespace

bool StartDisplay(bool gl, bool draw_log, std::string& why) {
    RhinoSetDrawLogWanted(false);
    RhinoSetDrawLogging(draw_log);
    RhinoSetLastPassCallsKept(true);
    RhinoResetDisplayLog();
    (void)CRhinoDisplayConduit::RestartSerialNumbers();  // conduits alive before the start keep theirs
    g_faults_reported = 0;
    GlSetOffered(gl);
    if (!GlStartContext(why)) return false;
    RhinoBindActiveView();
    return true;
}

void EndDisplay() {
    RhinoSetDrawLogWanted(false);
    RhinoSetDrawLogging(false);
    RhinoSetLastPassCallsKept(true);
    GlUnbind();  // the context stays for a later session of the process
    GlSetOffered(true);
}

namespace {
// "@view V display MODE" and "@view V background default|solid R G B|gradient R G B R G B|gradient4
// (four colours: top left, top right, bottom left, bottom right)|bitmap FILE|mode".
std::string ViewSetting(const std::vector<ScriptToken>& t) {
    CRhinoView* view = FindView(t[0].text);
    if (!view) return "no view is called \"" + t[0].text + "\" (the views are " + ViewNames() + ")";
    if (t[1].text == "display") {
        if (t.size() != 3) return "@view V display takes a display mode's name";
        const CDisplayAttrsMgrListDesc* mode = CRhinoDisplayAttrsMgr::FindByName(WideFromUtf8(t[2].text).c_str());
        if (!mode || !mode->m_pAttrs || !view->SetDisplayMode(mode->m_pAttrs->Uuid()))
            return "no display mode is called \"" + t[2].text + "\"";
    } else {
        const std::string usage =
            "@view V background default | solid R G B | gradient R G B R G B | gradient4 R G B (x4) | bitmap FILE | "
            "mode";
        if (t.size() < 3) return usage;
        const std::string& kind = t[2].text;
        std::vector<ON_Color> colours;
        for (size_t i = 3; i < t.size() && kind != "bitmap"; i += 3) {
            if (i + 2 >= t.size()) return usage;
            int rgb[3];
            for (int k = 0; k < 3; ++k) {
                const ScriptToken& c = t[i + static_cast<size_t>(k)];
                if (c.kind != ScriptToken::Kind::number || c.number != std::floor(c.number) || c.number < 0 ||
                    c.number > 255)
                    return "@view V background: colours are three whole numbers 0..255";
                rgb[k] = static_cast<int>(c.number);
            }
            colours.emplace_back(rgb[0], rgb[1], rgb[2]);
        }
        CDisplayPipelineAttributes b;
        if (kind == "mode" && t.size() == 3) {
            view->ClearBackground();
        } else if (kind == "default" && t.size() == 3) {
            b.m_eFillMode = CDisplayPipelineAttributes::fill_default_colour;
            view->SetBackground(b);
        } else if (kind == "solid" && colours.size() == 1) {
            b.m_eFillMode = CDisplayPipelineAttributes::fill_solid_colour;
            b.m_SolidColor = colours[0];
            view->SetBackground(b);
        } else if (kind == "gradient" && colours.size() == 2) {
            b.m_eFillMode = CDisplayPipelineAttributes::fill_gradient_2_colour;
            b.m_GradTopLeft = b.m_GradTopRight = colours[0];
            b.m_GradBotLeft = b.m_GradBotRight = colours[1];
            view->SetBackground(b);
        } else if (kind == "gradient4" && colours.size() == 4) {
            b.m_eFillMode = CDisplayPipelineAttributes::fill_gradient_4_colour;
            b.m_GradTopLeft = colours[0];
            b.m_GradTopRight = colours[1];
            b.m_GradBotLeft = colours[2];
            b.m_GradBotRight = colours[3];
            view->SetBackground(b);
        } else if (kind == "bitmap" && t.size() == 4 && !t[3].text.empty()) {
            b.m_eFillMode = CDisplayPipelineAttributes::fill_bitmap;
            b.m_sBitmapFileName = WideFromUtf8(t[3].text).c_str();
            view->SetBackground(b);
        } else {
            return usage;
        }
    }
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
    return "";
}
}  // namespace

bool RunDisplayDirective(const std::string& name, const std::vector<ScriptToken>& t, const std::string& run,
                         std::string& error) {
    error.clear();
    if (name == "view" && t.size() >= 2 && t[0].kind == ScriptToken::Kind::word &&
        (t[1].text == "display" || t[1].text == "background")) {
        error = ViewSetting(t);
        return true;
    }
    if (name == "view") {
        if (t.size() != 1 || t[0].kind != ScriptToken::Kind::word) {
            error = "@view takes a view's name";
        } else if (CRhinoView* view = FindView(t[0].text)) {
            RhinoApp().SetActiveView(view);
            RhinoBindActiveView();
        } else {
            error = "no view is called \"" + t[0].text + "\" (the views are " + ViewNames() + ")";
        }
        return true;
    }
    if (name == "snapshot") {
        error = Snapshot(t, run);
        return true;
    }
    if (name == "redraw") {
        if (!t.empty())
            error = "@redraw takes nothing";
        else if (CRhinoDoc* doc = RhinoApp().ActiveDoc())
            doc->Redraw();
        else
            RhinoDrawViews();
        return true;
    }
    if (name == "zoom") {
        if (t.size() != 2 || t[0].kind != ScriptToken::Kind::word || t[1].kind != ScriptToken::Kind::word ||
            t[1].text != "extents") {
            error = "@zoom takes a view and extents";
        } else if (CRhinoView* view = FindView(t[0].text)) {
            // Nothing visible leaves the view as it was, as Zoom Extents does.
            if (RhinoZoomExtents(view->ActiveViewport(), RhinoVisibleObjectsBox()))
                if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
        } else {
            error = "no view is called \"" + t[0].text + "\" (the views are " + ViewNames() + ")";
        }
        return true;
    }
    if (name == "gl") {
        if (t.size() != 1 || (t[0].text != "on" && t[0].text != "off"))
            error = "@gl on|off";
        else
            GlSetOffered(t[0].text == "on");
        return true;
    }
    return false;
}

namespace {

json CallJson(const CRhinoDrawRecord& r) {
    json args = json::object();
    for (const CRhinoDrawArgument& a : r.args) {
        if (a.is_text) {
            args[a.name] = a.text;
        } else if (a.is_list || a.NumberCount() != 1) {
            json list = json::array();
            for (size_t i = 0; i < a.NumberCount(); ++i) list.push_back(Value(a.Numbers()[i]));
            args[a.name] = list;
        } else {
            args[a.name] = Value(a.Numbers()[0]);
        }
    }
    json entry{{"pass", r.pass}, {"view", r.view}, {"stage", r.stage},          {"channel", r.channel},
               {"call", r.call}, {"args", args},   {"rasterised", r.rasterised}};
    entry["conduit"] = r.conduit ? json(r.conduit) : json(nullptr);
    return entry;
}

// A pass's clipping planes are listed only when its view has some, so that dumps of views without
// them read as before.
json PassJson(const CRhinoPassRecord& p) {
    json entry{{"pass", p.pass}, {"view", p.view}, {"box", BoxJson(p.box)}};
    if (!p.clipping.empty()) {
        json planes = json::array();
        for (const CRhinoPassRecord::ClippingPlane& c : p.clipping)
            planes.push_back({{"plane", {Value(c.plane.x), Value(c.plane.y), Value(c.plane.z), Value(c.plane.d)}},
                              {"enabled", c.enabled}});
        entry["clipping_planes"] = planes;
    }
    return entry;
}

}  // namespace

json TakeDrawLogJson() {
    json passes = json::array();
    json calls = json::array();
    if (RhinoDrawLogComplete()) {
        for (const CRhinoPassRecord& p : RhinoDrawPasses()) passes.push_back(PassJson(p));
        for (const CRhinoDrawRecord& r : RhinoDrawLog()) calls.push_back(CallJson(r));
    } else {
        for (const CRhinoViewPass* v : RhinoLastPasses()) {
            passes.push_back(PassJson(v->pass));
            for (const CRhinoDrawRecord& r : *v) calls.push_back(CallJson(r));
        }
    }
    RhinoClearDrawLog();
    return json{{"passes", passes}, {"calls", calls}, {"faults", RhinoDisplayFaults()}};
}

std::vector<std::string> NewDisplayFaults() {
    std::vector<std::string> fresh = RhinoDisplayFaultsSince(g_faults_reported);
    g_faults_reported += fresh.size();
    return fresh;
}

}  // namespace kamhost
