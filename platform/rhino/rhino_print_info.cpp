// Print-to-image: a pass of the view, its buffer (top row first) copied into the image bottom up.
#include "platform/rhino/rhino_print_info.h"

#include <cmath>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_context.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_dib.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_view.h"

namespace {

constexpr double kInchesPerMeter = 1.0 / 0.0254;

}  // namespace

void CRhinoPrintInfo::SetLayoutRectangles(int left, int top, int right, int bottom) {
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

void CRhinoPrintInfo::SetResolution(double horizontal_dpi, double vertical_dpi) {
    if (horizontal_dpi >= 1.0) m_dpi_x = horizontal_dpi;
    if (vertical_dpi >= 1.0) m_dpi_y = vertical_dpi;
}

void CRhinoPrintInfo::SetViewport(const CRhinoViewport& viewport) { m_viewport = &viewport; }

bool CRhinoPrintInfo::DrawToSingleDib(CRhinoDib& dib, bool /*first_flag*/, bool /*second_flag*/) const {
    CRhinoView* view = nullptr;
    const CRhinoApp& app = RhinoApp();
    for (int i = 0; i < app.ViewCount() && !view; ++i)
        if (&app.View(i)->ActiveViewport() == m_viewport) view = app.View(i);
    if (!view) return false;
    const int width = m_right - m_left, height = m_bottom - m_top;
    if (width != view->ClientWidth() || height != view->ClientHeight()) return false;
    if (!RhinoDrawViewAlone(*view)) return false;
    glFinish();
    const GlPixelBuffer& buffer = view->DisplayPipeline().Buffer();
    if (!buffer.Allocated() || buffer.width != width || buffer.height != height) return false;
    CRhinoDib image;
    if (!image.CreateDib(width, height, 24)) return false;
    image.SetPixelsPerMeter(static_cast<int32_t>(std::lround(m_dpi_x * kInchesPerMeter)),
                            static_cast<int32_t>(std::lround(m_dpi_y * kInchesPerMeter)));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &buffer.rgba[static_cast<size_t>(y) * static_cast<size_t>(width) * 4];
        for (int x = 0; x < width; ++x)
            (void)image.SetPixel(x, height - 1 - y, row[4 * x], row[4 * x + 1], row[4 * x + 2]);  // within the image
    }
    dib = image;
    return true;
}
