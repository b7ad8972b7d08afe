// CRhinoPrintInfo: print-to-image of one view, through the view's own redraw pass.
#pragma once

#include "platform/opennurbs/opennurbs_api.h"

class CRhinoDib;
class CRhinoViewport;

class KAM_PLATFORM_API CRhinoPrintInfo {
public:
    // The page in pixels: left, top, right, bottom.
    void SetLayoutRectangles(int left, int top, int right, int bottom);
    // Dots per inch, written into the image's header as pixels per metre; values below 1 are ignored.
    void SetResolution(double horizontal_dpi, double vertical_dpi);
    // The viewport of the view to draw (a view's own; the object is not copied).
    void SetViewport(const CRhinoViewport& viewport);

    // Draws a pass of the view whose viewport was set (its conduits, objects and dynamic drawing, as
    // a redraw does, into its own buffer) and copies the pixels into a 24-bit image of the page's
    // size; the GL context is left bound to the active view. The two flags change nothing here.
    // False, the image left as it was, when no viewport of a view was set, the page is not the view's
    // size, a pass is running, or there is no GL context.
    bool DrawToSingleDib(CRhinoDib& dib, bool first_flag, bool second_flag) const;

private:
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    double m_dpi_x = 72.0, m_dpi_y = 72.0;
    const CRhinoViewport* m_viewport = nullptr;
};
