// Object attributes: group membership and comparison.
#include "platform/opennurbs/on_3dm_attributes.h"

#include <algorithm>

void ON_3dmObjectAttributes::AddToGroup(int group_index) {
    if (group_index < 0) return;
    if (std::find(m_groups.begin(), m_groups.end(), group_index) == m_groups.end()) m_groups.push_back(group_index);
}

bool ON_3dmObjectAttributes::operator==(const ON_3dmObjectAttributes& o) const {
    return m_uuid == o.m_uuid && m_name == o.m_name && m_layer_index == o.m_layer_index &&
           m_material_index == o.m_material_index && m_visible == o.m_visible && m_mode == o.m_mode &&
           m_groups == o.m_groups && m_color_source == o.m_color_source && m_color == o.m_color;
}
