// CRhinoDisplayPipeline: recording and rasterising the draw calls.
#include "platform/rhino/rhino_display_pipeline.h"

#include "platform/rhino/rhino_app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>
#include <optional>
#include <utility>

#include "platform/gl/gl_api.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/rhino/rhino_dib.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_display_material.h"
#include "platform/rhino/rhino_view.h"
#include "platform/windows/gdi/win_gdi.h"
#include "platform/windows/win_paths.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCircleSegments = 24;
constexpr int kMaxClipPlanes = 6;           // what GL 1.x guarantees
constexpr size_t kSquareBatch = 4096;       // squares drawn together at most
constexpr char kDrawPoint[] = "DrawPoint";  // by its address: the one call that leaves squares undrawn

void AssignUtf8(std::string& out, const wchar_t* w, int length = -1) {
    out.clear();
    if (!w) return;
    for (int i = 0; (length < 0 || i < length) && w[i]; ++i) WinAppendUtf8(out, static_cast<char32_t>(w[i]), U'\uFFFD');
}

std::string Utf8(const wchar_t* w) {
    std::string out;
    AssignUtf8(out, w);
    return out;
}

// The arguments of a record, written into the storage its slot already holds.
// A slot mostly holds the same call as in the last pass: a text that is already right is kept.
void SetText(std::string& text, const char* value) {
    if (text.compare(value) != 0) text.assign(value);
}
void SetText(std::string& text, const std::string& value) {
    if (text != value) text.assign(value);
}

CRhinoDrawArgument& Plain(CRhinoDrawArgument& a, const char* name, bool is_text, bool is_list) {
    SetText(a.name, name);
    a.is_text = is_text;
    a.is_list = is_list;
    if (a.shared) {
        a.owner.reset();
        a.shared = nullptr;
        a.shared_count = 0;
    }
    if (is_text)
        a.numbers.clear();
    else
        a.text.clear();
    return a;
}
void Numbers(CRhinoDrawArgument& a, const char* name, std::initializer_list<double> v, bool is_list) {
    Plain(a, name, false, is_list).numbers.assign(v);
}
void Number(CRhinoDrawArgument& a, const char* name, double v) { Numbers(a, name, {v}, false); }
void Text(CRhinoDrawArgument& a, const char* name, const char* text) { Plain(a, name, true, false).text.assign(text); }
void Text(CRhinoDrawArgument& a, const char* name, const wchar_t* text, int length = -1) {
    AssignUtf8(Plain(a, name, true, false).text, text, length);
}
void Point(CRhinoDrawArgument& a, const char* name, const ON_3dPoint& p) { Numbers(a, name, {p.x, p.y, p.z}, true); }
void Colour(CRhinoDrawArgument& a, const char* name, ON_Color c) {
    Numbers(a, name, {double(c.Red()), double(c.Green()), double(c.Blue())}, true);
}
void MaterialSide(CRhinoDrawArgument& a, const char* name, const ON_Material& m) {
    Numbers(a, name,
            {double(m.Diffuse().Red()), double(m.Diffuse().Green()), double(m.Diffuse().Blue()), m.Transparency()},
            true);
}

bool ValidStyle(int style) {
    switch (style) {
        case 1:
        case 2:
        case 3:
        case 50:
        case 51:
        case 99:
        case 100:
        case 101:
        case 199:
        case -1: return true;
        default: return false;
    }
}

void LoadXform(const ON_Xform& x) {
    double m[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[j * 4 + i] = x.m_xform[i][j];  // GL reads columns
    glLoadMatrixd(m);
}

void Colour3(ON_Color c) {
    glColor3ub(static_cast<GLubyte>(c.Red()), static_cast<GLubyte>(c.Green()), static_cast<GLubyte>(c.Blue()));
}

void MaterialToGl(GLenum face, const ON_Material& m) {
    const float alpha = static_cast<float>(1.0 - (m.Transparency() > 1.0   ? 1.0
                                                  : m.Transparency() > 0.0 ? m.Transparency()
                                                                           : 0.0));
    const ON_Color d = m.Diffuse(), s = m.Specular();
    const float diffuse[4] = {d.Red() / 255.0f, d.Green() / 255.0f, d.Blue() / 255.0f, alpha};
    const float ambient[4] = {0.2f * diffuse[0], 0.2f * diffuse[1], 0.2f * diffuse[2], alpha};
    // Reflectivity above 1 (the program's materials use 5) saturates the highlight.
    const double r = m.Reflectivity() > 1.0 ? 1.0 : m.Reflectivity() > 0.0 ? m.Reflectivity() : 0.0;
    const float specular[4] = {float(s.Red() / 255.0 * r), float(s.Green() / 255.0 * r), float(s.Blue() / 255.0 * r),
                               alpha};
    const double shine = m.Shine() > 128.0 ? 128.0 : m.Shine() > 0.0 ? m.Shine() : 0.0;
    glMaterialfv(face, GL_AMBIENT, ambient);
    glMaterialfv(face, GL_DIFFUSE, diffuse);
    glMaterialfv(face, GL_SPECULAR, specular);
    glMaterialf(face, GL_SHININESS, static_cast<float>(shine));
}

// The arrays through plain pointers: every pass checks and draws each mesh whole, and the checked
// element access of the sanitizer builds was most of that.
bool MeshFacesValid(const ON_Mesh& mesh) {
    const int n = mesh.VertexCount(), faces = mesh.FaceCount();
    const ON_MeshFace* f = mesh.m_F.Array();
    const ON_3fPoint* v = mesh.m_V.Array();
    for (int i = 0; i < faces; ++i)
        for (int k = 0; k < 4; ++k)
            if (f[i].vi[k] < 0 || f[i].vi[k] >= n) return false;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y) || !std::isfinite(v[i].z)) return false;
    return true;
}

ON_3dVector FaceNormal(const ON_3fPoint* vertices, const ON_MeshFace& f) {
    const ON_3dPoint a = vertices[f.vi[0]], b = vertices[f.vi[1]], c = vertices[f.vi[2]], d = vertices[f.vi[3]];
    // The diagonals' cross product serves triangles (c == d) and quads alike.
    const ON_3dVector u(c.x - a.x, c.y - a.y, c.z - a.z), v(d.x - b.x, d.y - b.y, d.z - b.z);
    const ON_3dVector w = f.IsTriangle() ? ON_3dVector(b.x - a.x, b.y - a.y, b.z - a.z) : v;
    const ON_3dVector n = f.IsTriangle()
                              ? ON_3dVector(w.y * u.z - w.z * u.y, w.z * u.x - w.x * u.z, w.x * u.y - w.y * u.x)
                              : ON_3dVector(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    return n;
}

// Whether a GL point of size 3 and the quad of a 3-pixel square give the same fragments now: nothing
// that treats points or polygons alone (smoothing, sprites, size attenuation and limits, polygon
// modes, culling, offsets and stipples) is in use, as a pass leaves the state unless a conduit
// changed it.
bool PointsDrawAsQuads() {
    GLint modes[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    GLfloat attenuation[3] = {1.0f, 0.0f, 0.0f}, size_min = 0.0f, size_max = 0.0f, range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    glGetFloatv(GL_POINT_SIZE_MIN, &size_min);
    glGetFloatv(GL_POINT_SIZE_MAX, &size_max);
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
    GLint sample_buffers = 0, program = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sample_buffers);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (sample_buffers != 0 || program != 0) return false;
    for (GLenum what : {GL_POINT_SMOOTH, GL_POINT_SPRITE, GL_POLYGON_SMOOTH, GL_CULL_FACE, GL_POLYGON_OFFSET_FILL,
                        GL_POLYGON_STIPPLE})
        if (glIsEnabled(what)) return false;
    return modes[0] == GL_FILL && modes[1] == GL_FILL && attenuation[0] == 1.0f && attenuation[1] == 0.0f &&
           attenuation[2] == 0.0f && size_min <= 3.0f && size_max >= 3.0f && range[0] <= 3.0f && range[1] >= 3.0f;
}

// The pixels of views that are gone, for the next views: every session of an in-process driver
// makes four views, and fresh pages cost more than the drawing.
constexpr size_t kMaxSpareBuffers = 8;
std::vector<std::vector<uint8_t>>& SpareBuffers() {
    static std::vector<std::vector<uint8_t>> spare;
    return spare;
}

}  // namespace

// The GL state a point or line changes, read before and put back after: cheaper than pushing the
// enable, current and line attributes, which Mesa copies and re-applies whole for every call.
class CRhinoDisplayPipeline::LineState {
public:
    LineState() {
        m_lighting = glIsEnabled(GL_LIGHTING);
        m_blend = glIsEnabled(GL_BLEND);
        m_stipple = glIsEnabled(GL_LINE_STIPPLE);
        glGetFloatv(GL_LINE_WIDTH, &m_width);
        glGetFloatv(GL_POINT_SIZE, &m_point_size);
        glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &m_pattern);
        glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &m_repeat);
        glGetFloatv(GL_CURRENT_COLOR, m_colour);
    }
    ~LineState() {
        Set(GL_LIGHTING, m_lighting);
        Set(GL_BLEND, m_blend);
        Set(GL_LINE_STIPPLE, m_stipple);
        glLineWidth(m_width);
        glPointSize(m_point_size);
        glLineStipple(m_repeat, static_cast<GLushort>(m_pattern));
        glColor4fv(m_colour);
    }
    LineState(const LineState&) = delete;
    LineState& operator=(const LineState&) = delete;
    static void Set(GLenum what, GLboolean on) {
        if (on)
            glEnable(what);
        else
            glDisable(what);
    }

private:
    GLboolean m_lighting, m_blend, m_stipple;
    GLfloat m_width = 1.0f, m_point_size = 1.0f, m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLint m_pattern = 0xFFFF, m_repeat = 1;
};

bool CRhinoDisplayEngine::IsOpenGL() const { return GlHasContext() && GlOffered(); }

CRhinoDisplayPipeline::CRhinoDisplayPipeline(CRhinoView& view)
    : m_view(view), m_buffer(view.ClientWidth(), view.ClientHeight()) {}

GlPixelBuffer& CRhinoDisplayPipeline::Pixels() const {
    if (!m_buffer.Allocated() && m_buffer.width > 0 && m_buffer.height > 0) {
        const size_t row = static_cast<size_t>(m_buffer.width) * 4;
        std::vector<std::vector<uint8_t>>& spare = SpareBuffers();
        if (!spare.empty()) {
            m_buffer.rgba.swap(spare.back());
            spare.pop_back();
        }
        m_buffer.rgba.resize(row * static_cast<size_t>(m_buffer.height));
        for (size_t i = 0; i < row; i += 4) {
            m_buffer.rgba[i] = kViewBackground[0];
            m_buffer.rgba[i + 1] = kViewBackground[1];
            m_buffer.rgba[i + 2] = kViewBackground[2];
            m_buffer.rgba[i + 3] = 255;
        }
        for (size_t at = row; at < m_buffer.rgba.size(); at += row)
            std::memcpy(&m_buffer.rgba[at], m_buffer.rgba.data(), row);
    }
    return m_buffer;
}

CRhinoDisplayPipeline::~CRhinoDisplayPipeline() {
    if (GlBoundBuffer() == &m_buffer) GlUnbind();
    RhinoForgetPipeline(this);
    if (!m_buffer.rgba.empty() && SpareBuffers().size() < kMaxSpareBuffers)
        SpareBuffers().push_back(std::move(m_buffer.rgba));
}

const ON_Viewport& CRhinoDisplayPipeline::VP() const { return m_view.ActiveViewport().VP(); }
CRhinoViewport& CRhinoDisplayPipeline::GetRhinoVP() const { return m_view.ActiveViewport(); }
bool CRhinoDisplayPipeline::SupportsShading() const { return m_engine.IsOpenGL(); }

void CRhinoDisplayPipeline::BeginStage(int pass, const char* stage, unsigned int channel, int conduit, bool drop,
                                       bool own_gl) {
    m_in_stage = true;
    AssignUtf8(m_view_name, m_view.ActiveViewport().Name().Array());
    m_pass = pass;
    m_stage = stage;
    m_channel = channel;
    m_conduit = conduit;
    m_drop = drop;
    // Every stage starts alike: depth testing on, the clipping planes applied.
    m_depth_stack.clear();
    m_depth_test = true;
    m_clipping = true;
    ApplyState();
    if (own_gl && BoundHere()) {
        m_own_saved = std::make_unique<LineState>();
        m_own_width = 0.0f;
        m_own_screen = false;
        m_own_screen_made = false;
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        m_own_points = PointsDrawAsQuads();
    }
}

void CRhinoDisplayPipeline::EndStage() {
    if (m_own_saved) LeaveOwnScreen();
    m_own_saved.reset();  // the line state as the stage found it
    m_in_stage = false;
    m_stage = "outside";
    m_channel = 0;
    m_conduit = 0;
    m_drop = false;
}

void CRhinoDisplayPipeline::ResetDepthStack(int size) {
    while (static_cast<int>(m_depth_stack.size()) > size && size >= 0) {
        m_depth_test = m_depth_stack.back();
        m_depth_stack.pop_back();
    }
    ApplyState();
}

bool CRhinoDisplayPipeline::BoundHere() const { return GlHasContext() && GlBoundBuffer() == &m_buffer; }

void CRhinoDisplayPipeline::LoadViewMatrices() const {
    if (!GlHasContext() || !GlBoundBuffer()) return;
    ON_Xform world_to_camera, camera_to_clip;
    (void)VP().GetXform(ON::world_cs, ON::camera_cs, world_to_camera);  // the identity for an invalid viewport
    (void)VP().GetXform(ON::camera_cs, ON::clip_cs, camera_to_clip);
    glViewport(0, 0, m_buffer.width, m_buffer.height);
    glMatrixMode(GL_PROJECTION);
    LoadXform(camera_to_clip);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A headlight: the light's place is taken in eye coordinates, before the world is loaded.
    const float toward_viewer[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, toward_viewer);
    LoadXform(world_to_camera);
    // Clipping planes are given in world coordinates, under the world's model-view matrix.
    const CRhinoViewport& vp = m_view.ActiveViewport();
    for (int i = 0; i < kMaxClipPlanes; ++i) {
        const ON_PlaneEquation* e = vp.ClippingPlane(i);
        if (!e) break;
        const double equation[4] = {e->x, e->y, e->z, e->d};
        glClipPlane(GL_CLIP_PLANE0 + i, equation);
    }
}

void CRhinoDisplayPipeline::ApplyState() const {
    if (!GlHasContext() || !GlBoundBuffer()) return;
    if (m_depth_test)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    const int planes = m_view.ActiveViewport().ClippingPlaneCount();
    for (int i = 0; i < kMaxClipPlanes; ++i) {
        if (m_clipping && i < planes && m_view.ActiveViewport().ClippingPlaneIsEnabled(i))
            glEnable(GL_CLIP_PLANE0 + i);
        else
            glDisable(GL_CLIP_PLANE0 + i);
    }
}

void CRhinoDisplayPipeline::BeginPassGl() {
    if (!GlHasContext() || !GlBind(Pixels())) return;
    m_drawn = true;
    // A solid fill clears to its colour; every other mode to the host's viewport background colour
    // (gradients and bitmaps are kept for the program and not drawn).
    const ON_Color clear = m_attributes.m_eFillMode == CDisplayPipelineAttributes::fill_solid_colour
                               ? m_attributes.m_SolidColor
                               : RhinoApp().AppSettings().ViewportBackgroundColor();
    glClearColor(clear.Red() / 255.0f, clear.Green() / 255.0f, clear.Blue() / 255.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f}, black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    LoadViewMatrices();
    ApplyState();
}

CRhinoDrawRecord& CRhinoDisplayPipeline::Start(const char* call, size_t arguments) {
    if (!m_square_centres.empty() && call != kDrawPoint) FlushSquares();
    CRhinoDrawRecord& r = RhinoNextDrawRecord(m_in_stage ? m_pass : 0);
    // A call that nothing keeps needs its name only for the fault of a call outside a stage.
    m_recorded = RhinoDrawCallsRecorded();
    if (!m_in_stage || m_recorded) SetText(r.call, call);
    r.args.resize(arguments);
    r.pass = 0;
    r.channel = 0;
    r.conduit = 0;
    r.rasterised = false;
    return r;
}

bool CRhinoDisplayPipeline::Admit(CRhinoDrawRecord& record) {
    if (!m_in_stage) {
        AssignUtf8(record.view, m_view.ActiveViewport().Name().Array());
        record.stage.assign("outside");
        Fault(record.call + " outside a conduit call");
        return false;
    }
    if (m_recorded) {
        SetText(record.view, m_view_name);
        SetText(record.stage, m_stage);
    }
    record.pass = m_pass;
    record.channel = m_channel;
    record.conduit = m_conduit;
    return true;
}

void CRhinoDisplayPipeline::Keep(CRhinoDrawRecord& record) { RhinoKeepDrawRecord(record); }

bool CRhinoDisplayPipeline::Raster() const { return m_in_stage && !m_drop && BoundHere(); }

void CRhinoDisplayPipeline::Fault(const std::string& what) {
    RhinoDisplayFault(Utf8(m_view.ActiveViewport().Name().Array()) + ": " + what);
}

bool CRhinoDisplayPipeline::Clipped(const ON_3dPoint& p) const {
    if (!m_clipping) return false;
    const CRhinoViewport& vp = m_view.ActiveViewport();
    for (int i = 0; i < vp.ClippingPlaneCount() && i < kMaxClipPlanes; ++i)
        if (vp.ClippingPlaneIsEnabled(i) && vp.ClippingPlane(i)->ValueAt(p) < 0.0) return true;
    return false;
}

void CRhinoDisplayPipeline::DrawPoint(const ON_3dPoint& point, int size, int style, ON_Color colour) {
    CRhinoDrawRecord& r = Start(kDrawPoint, 4);
    if (m_recorded) {
        Point(r.args[0], "point", point);
        Number(r.args[1], "size", size);
        Number(r.args[2], "style", style);
        Colour(r.args[3], "colour", colour);
    }
    if (Admit(r)) {
        if (!point.IsValid())
            Fault("DrawPoint of a point that is not finite");
        else if (!ValidStyle(style))
            Fault("DrawPoint with the unknown point style " + std::to_string(style));
        else if (Raster()) {
            RasterPoint(point, size, style, colour);
            r.rasterised = true;
        }
    }
    Keep(r);
}

void CRhinoDisplayPipeline::EnterScreen() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Pixels from the top left; depth as the screen's z, 0 at the near plane.
    glOrtho(0.0, m_buffer.width, m_buffer.height, 0.0, 0.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (int i = 0; i < kMaxClipPlanes; ++i) glDisable(GL_CLIP_PLANE0 + i);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(1.0f);
}

void CRhinoDisplayPipeline::LeaveScreen() {
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

namespace {

// The first pixel at or after a side of a quad at v (GL takes a corner as floats, maps it to the
// window in float arithmetic and snaps it to 1/256 of a pixel): the first whose centre is not before
// it, in whole numbers. Unknown (false) where the window's rounding could tip it either way.
bool FirstPixel(float v, long long& first) {
    constexpr double kWindowError = 1e-3;  // far above float's error in mapping a corner to the window
    const auto at = [](double w) {
        const double scaled = w * 256.0 + 0.5;
        long long snapped = static_cast<long long>(scaled);  // rounded half up to 1/256
        if (static_cast<double>(snapped) > scaled) --snapped;
        return (snapped - 128 + 255) >> 8;  // ceil(snapped / 256 - 1/2)
    };
    first = at(v - kWindowError);
    return first == at(v + kWindowError);
}

// The first and last pixel a quad's side from a to b covers: those whose centres lie in it, the lower
// end included; false where unknown.
bool QuadPixels(float a, float b, long long& first, long long& last) {
    if (!FirstPixel(a, first) || !FirstPixel(b, last)) return false;
    --last;
    return true;
}

}  // namespace

bool CRhinoDisplayPipeline::BatchSquare(double x, double y, double z, ON_Color colour) {
    // The square's quad covers three columns and three rows (GL's window rows count up from the
    // bottom); a point of size 3 at the middle pixel's centre covers the same nine pixels.
    // A quad wholly outside the view covers no pixel centre: nothing to draw.
    if (x + 1.5 < -0.5 || x - 1.5 > m_buffer.width + 0.5 || y + 1.5 < -0.5 || y - 1.5 > m_buffer.height + 0.5)
        return true;
    if (!(std::fabs(x) < 1e6 && std::fabs(y) < 1e6)) return false;  // not a number
    const float height = static_cast<float>(m_buffer.height);
    long long left = 0, right = 0, bottom = 0, top = 0;
    if (!QuadPixels(static_cast<float>(x - 1.5), static_cast<float>(x + 1.5), left, right) ||
        !QuadPixels(height - static_cast<float>(y + 1.5), height - static_cast<float>(y - 1.5), bottom, top))
        return false;
    // Near or past the view's edge GL drops a point whose centre is outside: the quad draws those.
    if (!(right - left == 2 && top - bottom == 2 && left >= 0 && bottom >= 0 && right < m_buffer.width &&
          top < m_buffer.height))
        return false;
    const double centre[3] = {static_cast<double>(left) + 1.5, m_buffer.height - (static_cast<double>(bottom) + 1.5),
                              z};
    for (double c : centre) m_square_centres.push_back(static_cast<float>(c));
    // As glColor3ub makes a colour.
    m_square_colours.push_back(static_cast<float>(colour.Red()) / 255.0f);
    m_square_colours.push_back(static_cast<float>(colour.Green()) / 255.0f);
    m_square_colours.push_back(static_cast<float>(colour.Blue()) / 255.0f);
    if (m_square_centres.size() >= kSquareBatch * 3) FlushSquares();
    return true;
}

void CRhinoDisplayPipeline::FlushSquares() {
    if (m_square_centres.empty()) return;
    if (BoundHere()) {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        for (GLenum array : {GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_INDEX_ARRAY, GL_EDGE_FLAG_ARRAY,
                             GL_FOG_COORD_ARRAY, GL_SECONDARY_COLOR_ARRAY})
            glDisableClientState(array);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, m_square_centres.data());
        glColorPointer(3, GL_FLOAT, 0, m_square_colours.data());
        glPointSize(3.0f);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(m_square_centres.size() / 3));
        glPopClientAttrib();
    }
    m_square_centres.clear();
    m_square_colours.clear();
}

void CRhinoDisplayPipeline::LeaveOwnScreen() {
    FlushSquares();
    if (!m_own_screen) return;
    LeaveScreen();
    ApplyState();        // the clipping planes again
    m_own_width = 0.0f;  // the line state is set afresh at the next line
    m_own_screen = false;
}

void CRhinoDisplayPipeline::RasterPoint(const ON_3dPoint& point, int size, int style, ON_Color colour) {
    if (Clipped(point)) return;
    // The host's stage draws its points one after another in the screen's frame, entered once; the
    // view cannot change meanwhile.
    ON_Xform world_to_screen;
    if (m_own_saved && m_own_screen_made)
        world_to_screen = m_own_world_to_screen;
    else if (!VP().GetXform(ON::world_cs, ON::screen_cs, world_to_screen))
        return;
    if (m_own_saved && !m_own_screen_made) {
        m_own_world_to_screen = world_to_screen;
        m_own_screen_made = true;
    }
    const ON_3dPoint s = world_to_screen * point;
    if (!(s.z >= 0.0 && s.z <= 1.0)) return;  // before the near plane or past the far one
    std::optional<LineState> saved;
    GLboolean planes[kMaxClipPlanes] = {};
    if (m_own_saved) {
        if (!m_own_screen) EnterScreen();
        m_own_screen = true;
    } else {
        saved.emplace();
        for (int i = 0; i < kMaxClipPlanes; ++i) planes[i] = glIsEnabled(GL_CLIP_PLANE0 + i);
        EnterScreen();
    }
    const double h = (size > 1 ? size : 1) / 2.0;
    const double x = s.x, y = s.y, z = s.z;
    const auto square = [&](GLenum mode, double half) {
        glBegin(mode);
        glVertex3d(x - half, y - half, z);
        glVertex3d(x + half, y - half, z);
        glVertex3d(x + half, y + half, z);
        glVertex3d(x - half, y + half, z);
        glEnd();
    };
    const auto circle = [&](GLenum mode, double radius) {
        glBegin(mode);
        for (int i = 0; i < kCircleSegments; ++i) {
            const double a = 2.0 * kPi * i / kCircleSegments;
            glVertex3d(x + radius * std::cos(a), y + radius * std::sin(a), z);
        }
        glEnd();
    };
    if (m_own_saved && m_own_points && style == ps_square && size == 3 && BatchSquare(x, y, z, colour)) return;
    FlushSquares();
    const ON_Color white(255, 255, 255);
    switch (style) {
        case ps_square:
            Colour3(colour);
            square(GL_QUADS, h);
            break;
        case ps_square_outline:
            Colour3(colour);
            square(GL_LINE_LOOP, h);
            break;
        case ps_circle:
            Colour3(colour);
            circle(GL_POLYGON, h);
            break;
        case ps_circle_outline:
            Colour3(colour);
            circle(GL_LINE_LOOP, h);
            break;
        case ps_plus:
            Colour3(colour);
            glBegin(GL_LINES);
            glVertex3d(x - h, y, z);
            glVertex3d(x + h, y, z);
            glVertex3d(x, y - h, z);
            glVertex3d(x, y + h, z);
            glEnd();
            break;
        case ps_cross:
            Colour3(colour);
            glBegin(GL_LINES);
            glVertex3d(x - h, y - h, z);
            glVertex3d(x + h, y + h, z);
            glVertex3d(x - h, y + h, z);
            glVertex3d(x + h, y - h, z);
            glEnd();
            break;
        case ps_control_point:
            Colour3(white);
            square(GL_QUADS, h);
            Colour3(colour);
            square(GL_LINE_LOOP, h);
            break;
        case ps_selected_control_point:
            Colour3(colour);
            square(GL_QUADS, h);
            Colour3(white);
            square(GL_LINE_LOOP, h);
            break;
        case ps_end_point:
            Colour3(colour);
            circle(GL_POLYGON, h);
            Colour3(white);
            circle(GL_LINE_LOOP, h);
            break;
        default:
            Colour3(colour);
            glPointSize(1.0f);
            glBegin(GL_POINTS);
            glVertex3d(x, y, z);
            glEnd();
            break;
    }
    if (m_own_saved) return;
    LeaveScreen();
    for (int i = 0; i < kMaxClipPlanes; ++i) LineState::Set(GL_CLIP_PLANE0 + i, planes[i]);
}

void CRhinoDisplayPipeline::RasterStrip(const ON_3dPoint* points, int count, ON_Color colour, int thickness,
                                        unsigned int pattern, bool strip) {
    LeaveOwnScreen();
    std::optional<LineState> saved;
    if (!m_own_saved) {
        saved.emplace();
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
    }
    // In the host's stage a state that stays as it was is not set again: a change makes Mesa draw
    // what it has gathered, and lines of one state are drawn together.
    const float width = static_cast<float>(thickness > 1 ? thickness : 1);
    const unsigned int stipple = pattern & 0xFFFFu;
    const bool fresh = !m_own_saved || m_own_width == 0.0f;
    if (fresh || width != m_own_width) glLineWidth(width);
    if (fresh || stipple != m_own_pattern) {
        if (stipple != 0xFFFFu) {
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(1, static_cast<GLushort>(stipple));
        } else {
            glDisable(GL_LINE_STIPPLE);
        }
    }
    if (fresh || colour != m_own_colour) Colour3(colour);
    if (m_own_saved) {
        m_own_width = width;
        m_own_pattern = stipple;
        m_own_colour = colour;
    }
    glBegin(strip ? GL_LINE_STRIP : GL_LINES);
    for (int i = 0; i < count; ++i) glVertex3d(points[i].x, points[i].y, points[i].z);
    glEnd();
}

void CRhinoDisplayPipeline::DrawLine(const ON_3dPoint& from, const ON_3dPoint& to, ON_Color colour, int thickness,
                                     unsigned int pattern) {
    CRhinoDrawRecord& r = Start("DrawLine", 5);
    Point(r.args[0], "from", from);
    Point(r.args[1], "to", to);
    Colour(r.args[2], "colour", colour);
    Number(r.args[3], "thickness", thickness);
    Number(r.args[4], "pattern", pattern);
    if (Admit(r)) {
        if (!from.IsValid() || !to.IsValid())
            Fault("DrawLine of a point that is not finite");
        else if (Raster()) {
            const ON_3dPoint ends[2] = {from, to};
            RasterStrip(ends, 2, colour, thickness, pattern, false);
            r.rasterised = true;
        }
    }
    Keep(r);
}

void CRhinoDisplayPipeline::DrawPolyline(const ON_Polyline& polyline, ON_Color colour, int thickness,
                                         unsigned int pattern) {
    bool finite = true;
    for (int i = 0; i < polyline.Count(); ++i) finite = finite && polyline[i].IsValid();
    DrawPolylineKept(polyline, nullptr, finite, colour, thickness, pattern);
}

void CRhinoDisplayPipeline::DrawPolyline(const ON_Polyline& polyline, const std::shared_ptr<const void>& owner,
                                         bool finite, ON_Color colour, int thickness) {
    DrawPolylineKept(polyline, &owner, finite, colour, thickness, kSolidPattern);
}

void CRhinoDisplayPipeline::DrawPolylineKept(const ON_Polyline& polyline, const std::shared_ptr<const void>* owner,
                                             bool finite, ON_Color colour, int thickness, unsigned int pattern) {
    static_assert(sizeof(ON_3dPoint) == 3 * sizeof(double), "a point is three doubles");
    CRhinoDrawRecord& r = Start("DrawPolyline", 5);
    if (m_recorded) {
        Number(r.args[0], "count", polyline.Count());
        CRhinoDrawArgument& points = Plain(r.args[1], "points", false, true);
        const double* first = polyline.Count() > 0 ? &polyline[0].x : nullptr;
        const size_t numbers = static_cast<size_t>(polyline.Count()) * 3;
        if (owner && *owner && first) {
            points.numbers.clear();
            points.owner = *owner;
            points.shared = first;
            points.shared_count = numbers;
        } else if (first) {
            points.numbers.assign(first, first + numbers);
        } else {
            points.numbers.clear();
        }
        Colour(r.args[2], "colour", colour);
        Number(r.args[3], "thickness", thickness);
        Number(r.args[4], "pattern", pattern);
    }
    if (Admit(r)) {
        if (!finite)
            Fault("DrawPolyline of a point that is not finite");
        else if (Raster() && polyline.Count() >= 2) {
            RasterStrip(polyline.Array(), polyline.Count(), colour, thickness, pattern, true);
            r.rasterised = true;
        }
    }
    Keep(r);
}

void CRhinoDisplayPipeline::DrawMeshWires(const ON_Mesh& mesh, ON_Color colour, int thickness) {
    CRhinoDrawRecord& r = Start("DrawMeshWires", 4);
    Number(r.args[0], "vertices", mesh.VertexCount());
    Number(r.args[1], "faces", mesh.FaceCount());
    Colour(r.args[2], "colour", colour);
    Number(r.args[3], "thickness", thickness);
    if (Admit(r)) {
        if (!MeshFacesValid(mesh))
            Fault("DrawMeshWires of a mesh whose faces name missing vertices or whose vertices are not finite");
        else if (Raster()) {
            std::vector<ON_3dPoint> ends;
            ends.reserve(static_cast<size_t>(mesh.FaceCount()) * 8);
            for (int i = 0; i < mesh.FaceCount(); ++i) {
                const ON_MeshFace& f = mesh.m_F[i];
                const int corners = f.IsTriangle() ? 3 : 4;
                for (int k = 0; k < corners; ++k) {
                    ends.push_back(mesh.m_V[f.vi[k]]);
                    ends.push_back(mesh.m_V[f.vi[(k + 1) % corners]]);
                }
            }
            RasterStrip(ends.data(), static_cast<int>(ends.size()), colour, thickness, kSolidPattern, false);
            r.rasterised = true;
        }
    }
    Keep(r);
}

void CRhinoDisplayPipeline::DrawShadedMesh(const ON_Mesh& mesh, const CDisplayPipelineMaterial* material) {
    const CDisplayPipelineMaterial fallback;
    const CDisplayPipelineMaterial& m = material ? *material : fallback;
    const bool vertex_normals = mesh.HasVertexNormals();
    CRhinoDrawRecord& r = Start("DrawShadedMesh", 6);
    if (m_recorded) {
        Number(r.args[0], "vertices", mesh.VertexCount());
        Number(r.args[1], "faces", mesh.FaceCount());
        Text(r.args[2], "normals", vertex_normals ? "vertices" : "faces");
        Text(r.args[3], "material", material ? "given" : "default");
        MaterialSide(r.args[4], "front", m.m_FrontMaterial);
        MaterialSide(r.args[5], "back", m.m_BackMaterial);
    }
    if (Admit(r)) {
        bool normals_finite = true;
        const ON_3fVector* normals = vertex_normals ? mesh.m_N.Array() : nullptr;
        for (int i = 0; vertex_normals && i < mesh.VertexCount(); ++i)
            normals_finite = normals_finite && std::isfinite(normals[i].x) && std::isfinite(normals[i].y) &&
                             std::isfinite(normals[i].z);
        if (!MeshFacesValid(mesh) || !normals_finite)
            Fault(
                "DrawShadedMesh of a mesh whose faces name missing vertices or whose vertices or normals are not "
                "finite");
        else if (Raster()) {
            LeaveOwnScreen();
            glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_LIGHTING);
            glEnable(GL_LIGHT0);
            MaterialToGl(GL_FRONT, m.m_FrontMaterial);
            MaterialToGl(GL_BACK, m.m_BackMaterial);
            if (m.m_FrontMaterial.Transparency() > 0.0 || m.m_BackMaterial.Transparency() > 0.0) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            // A fully clear mesh shows nothing, so it hides nothing drawn after it either.
            if (m.m_FrontMaterial.Transparency() >= 1.0 && m.m_BackMaterial.Transparency() >= 1.0)
                glDepthMask(GL_FALSE);
            glBegin(GL_TRIANGLES);
            const ON_MeshFace* faces = mesh.m_F.Array();
            const ON_3fPoint* vertices = mesh.m_V.Array();
            for (int i = 0; i < mesh.FaceCount(); ++i) {
                const ON_MeshFace& f = faces[i];
                const ON_3dVector n = FaceNormal(vertices, f);
                const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
                for (int t = 0; t < (f.IsTriangle() ? 1 : 2); ++t)
                    for (int k : order[t]) {
                        const int v = f.vi[k];
                        if (vertex_normals)
                            glNormal3f(normals[v].x, normals[v].y, normals[v].z);
                        else
                            glNormal3d(n.x, n.y, n.z);
                        glVertex3f(vertices[v].x, vertices[v].y, vertices[v].z);
                    }
            }
            glEnd();
            glPopAttrib();
            r.rasterised = true;
        }
    }
    Keep(r);
}

void CRhinoDisplayPipeline::DrawDot(float x, float y, const wchar_t* text, ON_Color dot_colour, ON_Color text_colour) {
    CRhinoDrawRecord& r = Start("DrawDot", 4);
    Numbers(r.args[0], "at", {x, y}, true);
    Text(r.args[1], "text", text);
    Colour(r.args[2], "dot_colour", dot_colour);
    Colour(r.args[3], "text_colour", text_colour);
    if (Admit(r) && !(std::isfinite(x) && std::isfinite(y))) Fault("DrawDot at a screen point that is not finite");
    Keep(r);
}

void CRhinoDisplayPipeline::DrawDot(float x, float y, const wchar_t* text, ON_Color dot_colour, ON_Color text_colour,
                                    HFONT font) {
    WinFontInfo info;
    const bool known = WinGetFontInfo(font, info);
    CRhinoDrawRecord& r = Start("DrawDot", known ? 7 : 4);
    Numbers(r.args[0], "at", {x, y}, true);
    Text(r.args[1], "text", text);
    Colour(r.args[2], "dot_colour", dot_colour);
    Colour(r.args[3], "text_colour", text_colour);
    if (known) {
        Text(r.args[4], "font", info.face.c_str());
        Number(r.args[5], "font_height", info.height);
        Number(r.args[6], "font_weight", info.weight);
    }
    if (Admit(r)) {
        if (!known)
            Fault("DrawDot with a font handle that is not a live font");
        else if (!(std::isfinite(x) && std::isfinite(y)))
            Fault("DrawDot at a screen point that is not finite");
    }
    Keep(r);
}

void CRhinoDisplayPipeline::DrawString(const wchar_t* text, int length, ON_Color colour, const ON_2dPoint& point,
                                       bool middle, int extra, int height, const wchar_t* font_face) {
    CRhinoDrawRecord& r = Start("DrawString", 8);
    Text(r.args[0], "text", text, length);
    Number(r.args[1], "length", length);
    Colour(r.args[2], "colour", colour);
    Numbers(r.args[3], "at", {point.x, point.y}, true);
    Number(r.args[4], "middle", middle ? 1 : 0);
    Number(r.args[5], "extra", extra);
    Number(r.args[6], "height", height);
    Text(r.args[7], "font", font_face);
    if (Admit(r) && !point.IsValid()) Fault("DrawString at a screen point that is not finite");
    Keep(r);
}

void CRhinoDisplayPipeline::DrawString(int x, int y, const wchar_t* text, ON_Color colour, ON_Color second_colour) {
    CRhinoDrawRecord& r = Start("DrawString", 4);
    Text(r.args[0], "text", text);
    Colour(r.args[1], "colour", colour);
    Numbers(r.args[2], "at", {double(x), double(y)}, true);
    Colour(r.args[3], "second_colour", second_colour);
    (void)Admit(r);
    Keep(r);
}

void CRhinoDisplayPipeline::DrawDot(const ON_3dPoint& point, const wchar_t* text, ON_Color dot_colour,
                                    ON_Color text_colour) {
    CRhinoDrawRecord& r = Start("DrawDot", 4);
    Numbers(r.args[0], "point", {point.x, point.y, point.z}, true);
    Text(r.args[1], "text", text);
    Colour(r.args[2], "dot_colour", dot_colour);
    Colour(r.args[3], "text_colour", text_colour);
    if (Admit(r) && !point.IsValid()) Fault("DrawDot at a world point that is not finite");
    Keep(r);
}

void CRhinoDisplayPipeline::DrawBitmap(const CRhinoDib& dib, int x, int y, bool blend) {
    CRhinoDrawRecord& r = Start("DrawBitmap", 3);
    Numbers(r.args[0], "at", {double(x), double(y)}, true);
    Numbers(r.args[1], "size", {double(dib.Width()), double(dib.Height())}, true);
    Number(r.args[2], "blend", blend ? 1 : 0);
    if (Admit(r) && !dib.IsValid()) Fault("DrawBitmap of an empty image");
    Keep(r);
}

void CRhinoDisplayPipeline::DrawFilledRectangle(const ON_4iRect& rect, ON_Color colour, int transparency) {
    CRhinoDrawRecord& r = Start("DrawFilledRectangle", 3);
    Numbers(r.args[0], "rect", {double(rect.left), double(rect.top), double(rect.right), double(rect.bottom)}, true);
    Colour(r.args[1], "colour", colour);
    Number(r.args[2], "transparency", transparency);
    if (Admit(r) && Raster() && rect.right > rect.left && rect.bottom > rect.top) {
        LeaveOwnScreen();
        const int t = std::clamp(transparency, 0, 255);
        LineState saved;
        GLboolean planes[kMaxClipPlanes] = {};
        for (int i = 0; i < kMaxClipPlanes; ++i) planes[i] = glIsEnabled(GL_CLIP_PLANE0 + i);
        const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
        GLint source = GL_ONE, destination = GL_ZERO;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        EnterScreen();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4ub(static_cast<GLubyte>(colour.Red()), static_cast<GLubyte>(colour.Green()),
                   static_cast<GLubyte>(colour.Blue()), static_cast<GLubyte>(255 - t));
        glRecti(rect.left, rect.top, rect.right, rect.bottom);
        LeaveScreen();
        glBlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
        LineState::Set(GL_DEPTH_TEST, depth);
        for (int i = 0; i < kMaxClipPlanes; ++i) LineState::Set(GL_CLIP_PLANE0 + i, planes[i]);
        r.rasterised = true;
    }
    Keep(r);
}

bool CRhinoDisplayPipeline::MeasureString(ON_4iRect& rect, const wchar_t* text, const ON_2dPoint& anchor, bool centred,
                                          int height, const wchar_t* /*font_face: one metric for every face*/) const {
    // Clamped first, then in wider arithmetic: an anchor projected from far away, a long text or a
    // huge height give a rectangle far outside the view, never an overflow.
    const long long x = ON_WholePixel(anchor.x), y = ON_WholePixel(anchor.y);
    const size_t count = text ? std::wcslen(text) : 0;
    if (count == 0) {
        rect = ON_4iRect(ON_ClampedPixels(x), ON_ClampedPixels(y), ON_ClampedPixels(x), ON_ClampedPixels(y));
        return false;
    }
    const long long width = static_cast<long long>(std::min<size_t>(count, INT_MAX)) * WinTextCharacterWidth(height);
    const long long h = height < 0 ? -static_cast<long long>(height) : height;
    const long long left = centred ? x - width / 2 : x, top = centred ? y - h / 2 : y;
    rect = ON_4iRect(ON_ClampedPixels(left), ON_ClampedPixels(top), ON_ClampedPixels(left + width),
                     ON_ClampedPixels(top + h));
    return true;
}

void CRhinoDisplayPipeline::EnableClippingPlanes() {
    CRhinoDrawRecord& r = Start("EnableClippingPlanes", 0);
    if (Admit(r)) {
        m_clipping = true;
        if (BoundHere()) ApplyState();
    }
    Keep(r);
}

void CRhinoDisplayPipeline::DisableClippingPlanes() {
    CRhinoDrawRecord& r = Start("DisableClippingPlanes", 0);
    if (Admit(r)) {
        m_clipping = false;
        if (BoundHere()) ApplyState();
    }
    Keep(r);
}

void CRhinoDisplayPipeline::PushDepthTesting(bool on) {
    CRhinoDrawRecord& r = Start("PushDepthTesting", 1);
    Number(r.args[0], "on", on ? 1 : 0);
    if (Admit(r)) {
        m_depth_stack.push_back(m_depth_test);
        m_depth_test = on;
        if (BoundHere()) ApplyState();
    }
    Keep(r);
}

void CRhinoDisplayPipeline::PopDepthTesting() {
    CRhinoDrawRecord& r = Start("PopDepthTesting", 0);
    if (Admit(r)) {
        if (m_depth_stack.empty()) {
            Fault("PopDepthTesting with nothing pushed");
        } else {
            m_depth_test = m_depth_stack.back();
            m_depth_stack.pop_back();
            if (BoundHere()) ApplyState();
        }
    }
    Keep(r);
}
