// The pre-translation hook list of view input.
#include "platform/rhino/rhino_view_input.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<CRhinoPreTranslateHook, void*>>& Hooks() {
    static std::vector<std::pair<CRhinoPreTranslateHook, void*>> hooks;  // UI thread only
    return hooks;
}
}  // namespace

bool RhinoAddPreTranslateHook(CRhinoPreTranslateHook hook, void* context) {
    auto& hooks = Hooks();
    if (!hook || std::find(hooks.begin(), hooks.end(), std::make_pair(hook, context)) != hooks.end()) return false;
    hooks.emplace_back(hook, context);
    return true;
}

bool RhinoRemovePreTranslateHook(CRhinoPreTranslateHook hook, void* context) {
    auto& hooks = Hooks();
    const auto it = std::find(hooks.begin(), hooks.end(), std::make_pair(hook, context));
    if (it == hooks.end()) return false;
    hooks.erase(it);
    return true;
}

int RhinoPreTranslateHookCount() { return static_cast<int>(Hooks().size()); }

bool RhinoPreTranslate(const CRhinoViewInput& input) {
    // A copy: a hook may add or remove hooks while it runs.
    const auto hooks = Hooks();
    for (const auto& [hook, context] : hooks)
        if (hook(context, input)) return true;
    return false;
}

void RhinoClearPreTranslateHooks() { Hooks().clear(); }
