// The host's colour picker.
#include "platform/rhino/rhino_color_dialog.h"

#include <mutex>

namespace {

std::mutex g_lock;
RhinoColorAnswerer g_answerer = nullptr;
void* g_context = nullptr;

}  // namespace

void RhinoSetColorAnswerer(RhinoColorAnswerer answerer, void* context) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_answerer = answerer;
    g_context = context;
}

bool RhinoColorDialog(HWND, ON_Color& color, bool, const wchar_t* title) {
    RhinoColorAnswerer answerer;
    void* context;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        answerer = g_answerer;
        context = g_context;
    }
    ON_Color picked = color;
    if (!answerer || !answerer(picked, title ? title : L"", context)) return false;
    color = picked;
    return true;
}
