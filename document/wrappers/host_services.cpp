// Host services: view projections, pixel sizes, command-line pickers.
#include "document/wrappers/host_services.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <vector>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_doc_properties.h"
#include "platform/rhino/rhino_get.h"
#include "platform/rhino/rhino_view.h"

namespace {

const CRhinoViewport* ActiveViewport() {
    const CRhinoView* view = RhinoApp().ActiveView();
    if (!view || !view->ActiveViewport().VP().IsValid()) return nullptr;
    return &view->ActiveViewport();
}

}  // namespace

ON_2dPoint WorldToScreenInViewport(const ON_Viewport& viewport, const ON_3dPoint& point) {
    ON_Xform xform;
    if (!viewport.GetXform(ON::world_cs, ON::screen_cs, xform)) return ON_2dPoint(ON_UNSET_VALUE, ON_UNSET_VALUE);
    ON_3dPoint q = point;
    q.Transform(xform);
    return ON_2dPoint(q.x, q.y);
}

ON_2dPoint WorldToScreen(const CRhinoView& view, const ON_3dPoint& point) {
    const ON_Viewport& vp = view.ActiveViewport().VP();
    if (!vp.IsValid()) return ON_2dPoint(ON_UNSET_VALUE, ON_UNSET_VALUE);
    return WorldToScreenInViewport(vp, point);
}

ON_Line GetActiveViewFrustumLine(const ON_3dPoint* point) {
    ON_Line line;
    const CRhinoViewport* viewport = ActiveViewport();
    if (!viewport) return line;
    const ON_Viewport& vp = viewport->VP();
    if (point && point->IsValid()) {
        const ON_2dPoint q = WorldToScreen(*RhinoApp().ActiveView(), *point);
        if (q.IsValid()) {
            ON_Line l;
            if (vp.GetFrustumLine(q.x, q.y, l)) line = l;
            return line;
        }
    }
    int left = 0, right = 0, bottom = 0, top = 0;
    if (!vp.GetScreenPort(&left, &right, &bottom, &top)) return line;
    const double x = std::abs(right - left) / 2.0;
    const double y = std::abs(top - bottom) / 2.0;
    ON_Line l;
    if (vp.GetFrustumLine(x, y, l)) line = l;
    return line;
}

double GetViewportPixelSize(const ON_Viewport& viewport, int n, const ON_3dPoint* point) {
    if (n < 1 || !viewport.IsValid()) return 0.0;
    double scale = 1.0;
    const ON_3dPoint at = point ? *point : viewport.TargetPoint();
    if (!viewport.GetWorldToScreenScale(at, &scale) || !(scale > 0.0)) scale = 1.0;
    return n / scale;
}

double GetActiveViewPixelSize(int n, const ON_3dPoint* point) {
    if (n <= 0) return 0.0;
    const CRhinoViewport* viewport = ActiveViewport();
    return viewport ? GetViewportPixelSize(viewport->VP(), n, point) : 0.0;
}

int AskScaleMode(int largest_mode) {
    if (largest_mode > 4) return 0;
    static const wchar_t* const kModes[] = {L"Horizontal", L"Vertical", L"Equal", L"Window"};
    CRhinoGetOption get;
    get.SetCommandPrompt(L"Scale Mode");
    const int offered = std::max(2, largest_mode);
    for (int i = 0; i < offered; ++i) get.AddCommandOption(ON_wString(kModes[i]), ON_wString(kModes[i]));
    get.SetCommandPromptDefault(kModes[0]);
    if (get.GetOption() == CRhinoGet::option && get.Option()) {
        for (int i = 0; i < offered; ++i)
            if (get.Option()->m_english_name == kModes[i]) return i + 1;
    }
    return 1;
}

int AskCommandOption(const wchar_t* prompt, int count, const wchar_t* const* options, int default_index) {
    if (count < 2 || !options) return default_index;
    CRhinoGetOption get;
    get.SetCommandPrompt(prompt);
    // Option index (1-based, as the getter counts them) to list position.
    std::vector<int> position(1, 0);
    for (int i = 0; i < count; ++i) {
        if (!options[i] || !*options[i]) continue;
        if (get.AddCommandOption(ON_wString(options[i]), ON_wString(options[i])) > 0) position.push_back(i + 1);
    }
    if (default_index >= 1 && default_index <= count && options[default_index - 1])
        get.SetCommandPromptDefault(options[default_index - 1]);
    if (get.GetOption() == CRhinoGet::option && get.Option()) {
        const int k = get.Option()->m_option_index;
        if (k > 0 && k < static_cast<int>(position.size())) return position[static_cast<size_t>(k)];
    }
    return default_index;
}

int AskAnalysisAdminAction(const wchar_t* prompt, int count, int default_index, ...) {
    std::vector<const wchar_t*> texts;
    va_list args;
    va_start(args, default_index);
    for (int i = 0; i < count; ++i)
        if (const wchar_t* t = va_arg(args, const wchar_t*)) texts.push_back(t);
    va_end(args);
    return AskCommandOption(prompt, static_cast<int>(texts.size()), texts.data(), default_index);
}

bool SortUniqueInts(int* values, int& n) {
    if (!values || n <= 0) return true;
    for (int i = 1; i < n;) {
        bool repeat = false;
        for (int k = 0; k < i && !repeat; ++k) repeat = values[k] == values[i];
        if (repeat) {
            std::copy(values + i + 1, values + n, values + i);
            --n;
        } else {
            ++i;
        }
    }
    std::sort(values, values + n);
    return true;
}
