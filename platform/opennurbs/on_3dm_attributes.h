// Object attributes as the host document keeps them: id, name, layer, material, visibility, groups.
#pragma once

#include <vector>

#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_string.h"
#include "platform/opennurbs/on_uuid.h"

class KAM_PLATFORM_API ON_3dmObjectAttributes {
public:
    // Construction: the defaults are layer 0, the default material (-1), visible, normal mode.
    ON_3dmObjectAttributes() = default;
    void Default() { *this = ON_3dmObjectAttributes(); }

    // Modes an object may be in; hidden is kept apart from the visibility flag on purpose, as the
    // visibility answers what the user asked for and the mode answers whether picks reach it.
    enum object_mode : int { normal_object = 0, hidden_object = 1, locked_object = 2 };

    // Queries and edits
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    object_mode Mode() const { return m_mode; }
    void SetMode(object_mode mode) { m_mode = mode; }
    int GroupCount() const { return static_cast<int>(m_groups.size()); }
    int Group(int i) const { return i >= 0 && i < GroupCount() ? m_groups[static_cast<size_t>(i)] : -1; }
    void AddToGroup(int group_index);  // once per group; negative indices are refused
    void RemoveFromAllGroups() { m_groups.clear(); }

    bool operator==(const ON_3dmObjectAttributes& o) const;
    bool operator!=(const ON_3dmObjectAttributes& o) const { return !(*this == o); }

    ON_UUID m_uuid;
    ON_wString m_name;
    int m_layer_index = 0;
    int m_material_index = -1;  // -1: the document's default material
    // Where the object's draw colour comes from: its layer's colour, or m_color.
    enum color_source : int { color_from_layer = 0, color_from_object = 1 };
    color_source m_color_source = color_from_layer;
    ON_Color m_color;

private:
    bool m_visible = true;
    object_mode m_mode = normal_object;
    std::vector<int> m_groups;
};
