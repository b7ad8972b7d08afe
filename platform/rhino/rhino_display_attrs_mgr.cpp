// The process-wide list of display modes, from the standard three on.
#include "platform/rhino/rhino_display_attrs_mgr.h"

#include <memory>

namespace {

struct Entry {
    CDisplayAttrsMgrListDesc desc;
    std::unique_ptr<CDisplayPipelineAttributes> attrs = std::make_unique<CDisplayPipelineAttributes>();
};

// Wireframe draws no shading and no materials; Shaded and Rendered shade in the objects' own
// materials, Rendered without isocurves.
CDisplayPipelineAttributes Standard(const char* id, const wchar_t* name, bool shade, bool isocurves) {
    CDisplayPipelineAttributes a;
    a.m_bShadeSurface = shade;
    a.m_bUseObjectMaterial = shade;
    a.m_bShowIsocurves = isocurves;
    ON_UUID uuid;
    (void)ON_UuidFromString(id, uuid);  // the literals below are well formed
    a.SetUuid(uuid);
    a.SetName(name);
    return a;
}

// Touched on the UI thread only.
std::vector<std::unique_ptr<Entry>>& List() {
    static std::vector<std::unique_ptr<Entry>> list = [] {
        std::vector<std::unique_ptr<Entry>> standard;
        const CDisplayPipelineAttributes modes[] = {
            Standard("1e8d1c5a-4b0e-4a9c-9d7e-0000000000d1", L"Wireframe", false, true),
            Standard("1e8d1c5a-4b0e-4a9c-9d7e-0000000000d2", L"Shaded", true, true),
            Standard("1e8d1c5a-4b0e-4a9c-9d7e-0000000000d3", L"Rendered", true, false)};
        for (const CDisplayPipelineAttributes& m : modes) {
            auto e = std::make_unique<Entry>();
            *e->attrs = m;
            e->desc.m_pAttrs = e->attrs.get();
            standard.push_back(std::move(e));
        }
        return standard;
    }();
    return list;
}

bool SameNoCase(const wchar_t* a, const wchar_t* b) {
    if (!a || !b) return false;
    const auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
    for (; *a && *b; ++a, ++b)
        if (fold(*a) != fold(*b)) return false;
    return *a == *b;
}

}  // namespace

CDisplayAttrsMgrListDesc* CRhinoDisplayAttrsMgr::FindDisplayAttrsDesc(const ON_UUID& id) {
    if (id == ON_nil_uuid) return nullptr;  // an entry appended and not yet given its id is no mode to find
    for (auto& e : List())
        if (e->attrs->Uuid() == id) return &e->desc;
    return nullptr;
}

CDisplayAttrsMgrListDesc* CRhinoDisplayAttrsMgr::AppendNewEntry(bool add_to_menu, bool supports_shade_cmd,
                                                                bool allow_object_assignment) {
    auto e = std::make_unique<Entry>();
    e->desc.m_pAttrs = e->attrs.get();
    e->desc.m_bAddToMenu = add_to_menu;
    e->desc.m_bSupportsShadeCmd = supports_shade_cmd;
    e->desc.m_bAllowObjectAssignment = allow_object_assignment;
    List().push_back(std::move(e));
    return &List().back()->desc;
}

const CDisplayPipelineAttributes* CRhinoDisplayAttrsMgr::StdShadedAttrs() { return List()[1]->attrs.get(); }

int CRhinoDisplayAttrsMgr::Count() { return static_cast<int>(List().size()); }

CDisplayAttrsMgrListDesc* CRhinoDisplayAttrsMgr::At(int i) {
    return i >= 0 && i < Count() ? &List()[static_cast<size_t>(i)]->desc : nullptr;
}

CDisplayAttrsMgrListDesc* CRhinoDisplayAttrsMgr::FindByName(const wchar_t* name) {
    for (auto& e : List())
        if (SameNoCase(e->attrs->Name(), name)) return &e->desc;
    return nullptr;
}
