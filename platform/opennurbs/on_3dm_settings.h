// Document records: model settings (the absolute tolerance), named construction planes and the
// render-mesh parameters the stand-in mesher reads.
#pragma once

#include "platform/opennurbs/on_defines.h"
#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_string.h"
#include "platform/opennurbs/on_uuid.h"

class KAM_PLATFORM_API ON_3dmSettings {
public:
    // The model's absolute tolerance; ON_UNSET_VALUE when the document has none.
    double m_ModelAbsoluteTolerance = ON_UNSET_VALUE;
    double m_ModelAngleToleranceRadians = ON_PI / 180.0;
};

// The document's notes: their text and whether the host shows them.
class KAM_PLATFORM_API ON_3dmNotes {
public:
    ON_wString m_notes;
    bool m_bVisible = false;
    bool m_bHTML = false;
};

// The document's revision history: who made it and who saved it last, and how many saves.
class KAM_PLATFORM_API ON_3dmRevisionHistory {
public:
    ON_wString m_sCreatedBy;
    ON_wString m_sLastEditedBy;
    int m_revision_count = 0;
};

class KAM_PLATFORM_API ON_3dmConstructionPlane {
public:
    ON_Plane m_plane;
    ON_wString m_name;
    double m_grid_spacing = 1.0;
    int m_grid_line_count = 70;
    int m_grid_thick_frequency = 5;
};

// What the mesher reads (on_mesher.cpp): the grid has at least m_grid_min_count cells, and each span
// is split until the normal and the iso-curve tangents turn by at most m_refine_angle (radians)
// across a cell, cell sides are at most m_max_edge_length long and the chord lies within m_tolerance
// of the surface. m_grid_max_count caps the cell count. m_relative_tolerance and m_min_edge_length are
// kept for the records that carry them.
class KAM_PLATFORM_API ON_MeshParameters {
public:
    // The host's presets: the quality render mesh (finer angle, denser grid) and the analysis mesh.
    static const ON_MeshParameters QualityRenderMesh;
    static const ON_MeshParameters DefaultAnalysisMeshParameters;

    // Zero switches a limit off, as the mesher reads them; a negative or NaN limit makes no mesh.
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

// Texture coordinates from a mesh vertex: a surface-parameter mapping takes the vertex's surface
// parameters (m_S) through m_uvw; a planar one takes the point through m_Pxyz (world to the mapping's
// unit box) and then m_uvw. ON_Mesh::SetTextureCoordinates applies one to a mesh.
class KAM_PLATFORM_API ON_TextureMapping {
public:
    enum TYPE : int { no_mapping = 0, srf_mapping = 1, plane_mapping = 2 };
    // The surface parameters as they are (m_uvw the identity).
    bool SetSurfaceParameterMapping();
    // The plane's x and y over dx and dy (and the normal over dz) onto 0..1; false for an invalid
    // plane or an empty interval.
    bool SetPlaneMapping(const ON_Plane& plane, const ON_Interval& dx, const ON_Interval& dy, const ON_Interval& dz);
    // The texture point of a world point (planar) or of a surface parameter given as (s, t, 0)
    // (surface); false for no_mapping or an invalid input.
    bool Evaluate(const ON_3dPoint& point, ON_3dPoint* texture_point) const;

    ON_UUID m_mapping_id;
    TYPE m_type = srf_mapping;
    ON_wString m_name;
    ON_Xform m_Pxyz;  // world to mapping space (planar)
    ON_Xform m_uvw;   // mapping space to texture space
};
