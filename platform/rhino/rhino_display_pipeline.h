// CRhinoDisplayPipeline: the drawing calls a conduit makes in a view's pass. Every call is recorded
// in the host's draw log with its view, channel, conduit and arguments; lines, polylines, points and
// meshes are also rasterised, through the session's GL context, into the view's 800 x 600 buffer,
// while dots and strings are recorded only. A call made outside a conduit call of a pass, a point
// that is not finite, a mesh whose faces name missing vertices and an unknown point style are
// logged faults and draw nothing.
//
// Point styles (the shapes are this host's): 1 filled square, 2 outlined square, 3 filled circle,
// 50 outlined circle, 51 plus, 99 cross, 100 control point (white square, outlined), 101 selected
// control point (filled square, white outline), 199 end point (filled circle, white outline), -1 a
// single pixel. The size is the shape's width in pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_context.h"
#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/on_4i_rect.h"
#include "platform/opennurbs/on_viewport.h"
#include "platform/rhino/rhino_display_conduit.h"
#include "platform/windows/gdi/win_font.h"

class CRhinoView;
class CRhinoObject;
class CRhinoViewport;
class CDisplayPipelineMaterial;
class CRhinoDib;
class ON_Mesh;
class ON_Polyline;

// What draws: OpenGL through the session's context, unless there is none or `@gl off` withdrew it.
class KAM_PLATFORM_API CRhinoDisplayEngine {
public:
    bool IsOpenGL() const;
};

// One argument of a recorded call: numbers (one or several) or a UTF-8 text. The numbers are its
// own, or, for points an object keeps (its wires), the object's: count numbers at shared, kept
// alive by owner.
struct KAM_PLATFORM_API CRhinoDrawArgument {
    std::string name;
    std::vector<double> numbers;
    std::string text;
    bool is_text = false;
    bool is_list = false;  // numbers written as a list even when there is one
    std::shared_ptr<const void> owner;
    const double* shared = nullptr;
    size_t shared_count = 0;

    const double* Numbers() const { return shared ? shared : numbers.data(); }
    size_t NumberCount() const { return shared ? shared_count : numbers.size(); }
};

// One recorded call.
struct KAM_PLATFORM_API CRhinoDrawRecord {
    int pass = 0;       // the pass number; 0 for a call outside every pass
    std::string view;   // UTF-8
    std::string stage;  // "channel", "objects" (the host's own), "dynamic", "outside"
    unsigned int channel = 0;
    int conduit = 0;  // the conduit's serial number; 0 for the host and the dynamic drawing
    std::string call;
    std::vector<CRhinoDrawArgument> args;
    bool rasterised = false;  // pixels were drawn for it
};

class KAM_PLATFORM_API CRhinoDisplayPipeline {
public:
    enum point_style : int {
        ps_square = 1,
        ps_square_outline = 2,
        ps_circle = 3,
        ps_circle_outline = 50,
        ps_plus = 51,
        ps_cross = 99,
        ps_control_point = 100,
        ps_selected_control_point = 101,
        ps_end_point = 199,
        ps_pixel = -1,
    };
    static constexpr unsigned int kSolidPattern = 0xFFFFFFFFu;

    explicit CRhinoDisplayPipeline(CRhinoView& view);
    CRhinoDisplayPipeline(const CRhinoDisplayPipeline&) = delete;
    CRhinoDisplayPipeline& operator=(const CRhinoDisplayPipeline&) = delete;
    ~CRhinoDisplayPipeline();

    // Drawing. Colours are 0x00BBGGRR; a thickness is in pixels; a pattern is a stipple mask whose low
    // 16 bits repeat along the line (all bits set: solid).
    void DrawPoint(const ON_3dPoint& point, int size = 3, int style = ps_square, ON_Color colour = ON_Color(0, 0, 0));
    void DrawLine(const ON_3dPoint& from, const ON_3dPoint& to, ON_Color colour = ON_Color(0, 0, 0), int thickness = 1,
                  unsigned int pattern = kSolidPattern);
    void DrawPolyline(const ON_Polyline& polyline, ON_Color colour = ON_Color(0, 0, 0), int thickness = 1,
                      unsigned int pattern = kSolidPattern);
    // A polyline that owner keeps alive and unchanged, whose points the caller knows to be finite or
    // not: its record refers to the points, not a copy.
    void DrawPolyline(const ON_Polyline& polyline, const std::shared_ptr<const void>& owner, bool finite,
                      ON_Color colour, int thickness = 1);
    void DrawMeshWires(const ON_Mesh& mesh, ON_Color colour = ON_Color(0, 0, 0), int thickness = 1);
    // Lit by a light at the camera; front faces by the front material, back faces by the back one.
    // Without a material the default one; without vertex normals the faces' own.
    void DrawShadedMesh(const ON_Mesh& mesh, const CDisplayPipelineMaterial* material = nullptr);
    // Screen points, in pixels from the view's top left; recorded only.
    void DrawDot(float x, float y, const wchar_t* text, ON_Color dot_colour = ON_Color(0, 0, 0),
                 ON_Color text_colour = ON_Color(255, 255, 255));
    void DrawDot(float x, float y, const wchar_t* text, ON_Color dot_colour, ON_Color text_colour, HFONT font);
    void DrawString(const wchar_t* text, int length, ON_Color colour, const ON_2dPoint& point, bool middle = false,
                    int extra = 0, int height = 12, const wchar_t* font_face = L"Arial");
    // A text at a pixel position, in a colour and a second colour (the outline's); recorded only.
    void DrawString(int x, int y, const wchar_t* text, ON_Color colour, ON_Color second_colour);
    // A text dot at a world point; recorded only.
    void DrawDot(const ON_3dPoint& point, const wchar_t* text, ON_Color dot_colour = ON_Color(0, 0, 0),
                 ON_Color text_colour = ON_Color(255, 255, 255));
    // An image with its top left corner at a pixel position, blended by its alpha when blend is set;
    // recorded only. An empty image is a fault.
    void DrawBitmap(const CRhinoDib& dib, int x, int y, bool blend);
    // A translucent rectangle over the view, in pixels from its top left (left and top inside, right
    // and bottom outside): the colour blended over what is drawn by 1 - transparency / 255
    // (transparency clamped to 0..255, 0 opaque), without depth testing, and unclipped.
    void DrawFilledRectangle(const ON_4iRect& rect, ON_Color colour, int transparency);
    // The rectangle a text takes by the platform's one metric (win_gdi.h): (|height| + 1) / 2 pixels a
    // character and |height| high, its top left at the anchor or, when centred, its centre there. False,
    // and an empty rectangle at the anchor, for a null or empty text. Not recorded.
    bool MeasureString(ON_4iRect& rect, const wchar_t* text, const ON_2dPoint& anchor, bool centred = false,
                       int height = 12, const wchar_t* font_face = L"Arial") const;

    // State: the view's clipping planes apply while enabled (at the start of each conduit call); depth
    // testing (on at the start) is pushed and popped, and a conduit leaves the stack as it found it.
    void EnableClippingPlanes();
    void DisableClippingPlanes();
    void PushDepthTesting(bool on);
    void PopDepthTesting();  // a logged fault on an empty stack

    // Queries
    bool SupportsShading() const;
    const CRhinoDisplayEngine* Engine() const { return &m_engine; }
    const ON_Viewport& VP() const;
    CRhinoViewport& GetRhinoVP() const;
    const CDisplayPipelineAttributes* DisplayAttrs() const { return &m_attributes; }
    // The pass's objects: the active document's visible normal and locked objects, in document order,
    // listed when the pass begins; none outside a pass. Each is drawn in model coordinates (its
    // transform is the identity).
    int ObjectCount() const { return static_cast<int>(m_objects.size()); }
    const CRhinoObject* Object(int i) const {
        return i >= 0 && i < ObjectCount() ? m_objects[static_cast<size_t>(i)] : nullptr;
    }

    // Two states of the pipeline that no caller names: -1 (draw) by default; tests set them, and the
    // point tool's display draws nothing while both are 0 or more.
    int m_unnamed_state_0 = -1;
    int m_unnamed_state_1 = -1;

    // Host side
    CRhinoView& View() const { return m_view; }
    // The view's pixels, the background until a pass draws them (allocated at first use).
    GlPixelBuffer& Buffer() { return Pixels(); }
    const GlPixelBuffer& Buffer() const { return Pixels(); }
    // Whether a pass has drawn the buffer: a view never drawn shows only the background.
    bool Drawn() const { return m_drawn; }
    CDisplayPipelineAttributes& Attributes() { return m_attributes; }
    std::vector<const CRhinoObject*>& ObjectList() { return m_objects; }
    // Where calls are allowed: begun by the pass for each conduit call, the objects and the dynamic
    // drawing; nothing is rasterised while drop is set (channel 0x8). In the host's own stage
    // (own_gl) nothing but the pipeline touches GL until EndStage: the line state is read once, set
    // only where a call changes it (so that Mesa batches the lines) and put back at the end.
    void BeginStage(int pass, const char* stage, unsigned int channel, int conduit, bool drop, bool own_gl = false);
    void EndStage();
    int DepthStackSize() const { return static_cast<int>(m_depth_stack.size()); }
    void ResetDepthStack(int size);  // pops back to size
    bool ClippingEnabled() const { return m_clipping; }
    // GL: binds the buffer, clears it and sets the pass's state; loads the viewport's matrices and
    // clipping planes; applies the depth test and clipping of the stage. Nothing without a context.
    void BeginPassGl();
    void LoadViewMatrices() const;
    void ApplyState() const;

private:
    class LineState;
    // The record of the next call, its storage reused from the last pass: the call's name and
    // argument count set, the rest left to fill.
    CRhinoDrawRecord& Start(const char* call, size_t arguments);
    bool Admit(CRhinoDrawRecord& record);  // fills the record's place; false outside a stage
    void Keep(CRhinoDrawRecord& record);
    void DrawPolylineKept(const ON_Polyline& polyline, const std::shared_ptr<const void>* owner, bool finite,
                          ON_Color colour, int thickness, unsigned int pattern);
    bool Raster() const;     // pixels may be drawn now
    bool BoundHere() const;  // the context draws into this view's buffer
    GlPixelBuffer& Pixels() const;
    void Fault(const std::string& what);
    bool Clipped(const ON_3dPoint& point) const;
    void RasterPoint(const ON_3dPoint& point, int size, int style, ON_Color colour);
    // The screen's frame for points (pixels from the top left, no clipping planes, plain lines) and
    // back; in the host's stage it is left only when a call needs the world's.
    void EnterScreen();
    void LeaveScreen();
    void LeaveOwnScreen();
    void RasterStrip(const ON_3dPoint* points, int count, ON_Color colour, int thickness, unsigned int pattern,
                     bool strip);

    CRhinoView& m_view;
    mutable GlPixelBuffer m_buffer;
    bool m_drawn = false;
    CRhinoDisplayEngine m_engine;
    CDisplayPipelineAttributes m_attributes;
    std::vector<const CRhinoObject*> m_objects;
    std::vector<bool> m_depth_stack;
    bool m_depth_test = true;
    bool m_clipping = true;
    // The current stage
    bool m_in_stage = false;
    bool m_drop = false;
    int m_pass = 0;
    const char* m_stage = "outside";
    unsigned int m_channel = 0;
    int m_conduit = 0;
    std::string m_view_name;                 // UTF-8, read at the stage's start
    std::unique_ptr<LineState> m_own_saved;  // the GL line state before the host's stage
    float m_own_width = 0.0f;                // what the host's stage set last; 0 for nothing yet
    unsigned int m_own_pattern = 0;
    ON_Color m_own_colour;
    // The host stage's 3-pixel squares not yet drawn: drawn together, in order, before anything else
    // is drawn or the stage ends, as GL points on the pixels the squares' quads cover (one GL draw and
    // one vertex a point instead of a quad each). Only while the GL state draws points and quads alike
    // (m_own_points), and for squares wholly inside the view.
    bool BatchSquare(double x, double y, double z, ON_Color colour);
    void FlushSquares();
    bool m_own_points = false;
    bool m_recorded = true;               // the call being made is kept (RhinoDrawCallsRecorded, read as it starts)
    std::vector<float> m_square_centres;  // x, y, z in the screen's frame, as glVertex3d takes them
    std::vector<float> m_square_colours;  // r, g, b
    bool m_own_screen = false;            // the host's stage is in the screen's frame
    bool m_own_screen_made = false;       // m_own_world_to_screen holds the view's
    ON_Xform m_own_world_to_screen;
};
