// A layer record of the host document: name, id, colour and visibility.
#pragma once

#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_string.h"
#include "platform/opennurbs/on_uuid.h"

class KAM_PLATFORM_API ON_Layer {
public:
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    const ON_wString& LayerName() const { return m_name; }
    void SetLayerName(const wchar_t* name) { m_name = ON_wString(name); }
    bool operator==(const ON_Layer& o) const {
        return m_name == o.m_name && m_uuid == o.m_uuid && m_color == o.m_color && m_visible == o.m_visible &&
               m_layer_index == o.m_layer_index;
    }

    ON_UUID m_uuid;
    ON_Color m_color;
    int m_layer_index = -1;

private:
    ON_wString m_name;
    bool m_visible = true;
};
