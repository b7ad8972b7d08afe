// Document records: model settings (the absolute tolerance), named construction planes and the
// render-mesh parameters the stand-in mesher reads.
#pragma once

#include "platform/opennurbs/on_defines.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_string.h"
#include "platform/opennurbs/on_uuid.h"

class KAM_PLATFORM_API ON_3dmSettings {
public:
    // The model's absolute tolerance; ON_UNSET_VALUE when the document has none.
    double m_ModelAbsoluteTolerance = ON_UNSET_VALUE;
    double m_ModelAngleToleranceRadians = ON_PI / 180.0;
};

class KAM_PLATFORM_API ON_3dmConstructionPlane {
public:
    ON_Plane m_plane;
    ON_wString m_name;
    double m_grid_spacing = 1.0;
    int m_grid_line_count = 70;
    int m_grid_thick_frequency = 5;
};

class KAM_PLATFORM_API ON_MeshParameters {
public:
    // Zero switches a limit off, as the mesher reads them.
    double m_tolerance = 0.0;
    double m_relative_tolerance = 0.0;
    double m_refine_angle = 20.0 * ON_PI / 180.0;
    double m_max_edge_length = 0.0;
    double m_min_edge_length = 0.0001;
    int m_grid_min_count = 16;
    int m_grid_max_count = 0;
    bool m_refine = true;
    bool operator==(const ON_MeshParameters& o) const {
        return m_tolerance == o.m_tolerance && m_relative_tolerance == o.m_relative_tolerance &&
               m_refine_angle == o.m_refine_angle && m_max_edge_length == o.m_max_edge_length &&
               m_min_edge_length == o.m_min_edge_length && m_grid_min_count == o.m_grid_min_count &&
               m_grid_max_count == o.m_grid_max_count && m_refine == o.m_refine;
    }
    bool operator!=(const ON_MeshParameters& o) const { return !(*this == o); }
};

class KAM_PLATFORM_API ON_TextureMapping {
public:
    enum TYPE : int { no_mapping = 0, srf_mapping = 1, plane_mapping = 2 };
    ON_UUID m_mapping_id;
    TYPE m_type = srf_mapping;
    ON_wString m_name;
};
