// The registry of visual analysis modes.
#include "platform/rhino/rhino_visual_analysis_mode.h"

#include <algorithm>
#include <vector>

#include "platform/rhino/rhino_display_conduit.h"
#include "platform/rhino/rhino_display_host.h"

namespace {

// Made, destroyed and asked for on the user-interface thread.
std::vector<CRhinoVisualAnalysisMode*>& Modes() {
    static std::vector<CRhinoVisualAnalysisMode*> modes;
    return modes;
}

}  // namespace

CRhinoVisualAnalysisMode::CRhinoVisualAnalysisMode(const ON_UUID& id, int style) : m_id(id), m_style(style) {
    Modes().push_back(this);
}

CRhinoVisualAnalysisMode::~CRhinoVisualAnalysisMode() {
    std::vector<CRhinoVisualAnalysisMode*>& modes = Modes();
    modes.erase(std::remove(modes.begin(), modes.end(), this), modes.end());
    RhinoViewsChanged();
}

bool CRhinoVisualAnalysisMode::ShowIsoCurves() const { return false; }

void CRhinoVisualAnalysisMode::SetUpDisplayAttributes(const CRhinoObject*, CDisplayPipelineAttributes&) const {}

CRhinoVisualAnalysisMode* CRhinoVisualAnalysisMode::Mode(const ON_UUID& id) {
    for (CRhinoVisualAnalysisMode* m : Modes())
        if (m->m_id == id) return m;
    return nullptr;
}
