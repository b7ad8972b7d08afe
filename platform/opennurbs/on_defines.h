// The stand-in's constants, the ON:: enumerations and the component index.
#pragma once

#include <cstdint>

#include "platform/opennurbs/opennurbs_api.h"

// The unset value; compared exactly.
constexpr double ON_UNSET_VALUE = 1.23432101234321e308;
// The unset float: our own choice, negative as callers expect.
constexpr float ON_UNSET_FLOAT = -3.0e38f;
// Lengths, unit-vector deviations and determinants at most this are zero.
constexpr double ON_ZERO_TOLERANCE = 1.490116119385e-8;
// The spacing of doubles at 1.
constexpr double ON_EPSILON = 2.2204460492503131e-16;
constexpr double ON_PI = 3.141592653589793238462643;
// The square root of ON_EPSILON.
constexpr double ON_SQRT_EPSILON = 1.490116119385000000e-8;
// Unit tangents whose dot product is at least this differ by at most 1 degree.
constexpr double ON_DEFAULT_ANGLE_TOLERANCE_COSINE = 0.99984769515639127;
// The largest order a curve or surface may have.
constexpr int ON_MAX_ORDER = 33;

KAM_PLATFORM_API bool ON_IsValid(double x);  // finite and not the unset value

class KAM_PLATFORM_API ON {
public:
    enum object_type : unsigned int {
        unknown_object_type = 0,
        point_object = 1,
        pointset_object = 2,
        curve_object = 4,
        surface_object = 8,
        brep_object = 0x10,
        mesh_object = 0x20,
        instance_reference = 0x1000,
        text_dot = 0x2000,
        loop_object = 0x80000,
        polysrf_filter = 0x200000,
        edge_filter = 0x400000,
        polyedge_filter = 0x800000,
        meshvertex_object = 0x1000000,
        meshedge_object = 0x2000000,
        meshface_object = 0x4000000,
        extrusion_object = 0x40000000,
        any_object = 0xFFFFFFFF
    };
    // The meshes a host may keep with geometry, for DestroyMesh.
    enum mesh_type { default_mesh = 0, render_mesh = 1, analysis_mesh = 2, preview_mesh = 3, any_mesh = 5 };
    enum archive_mode { unknown_archive_mode = 0, read3dm = 1, write3dm = 2 };
    enum coordinate_system { world_cs = 0, camera_cs = 1, clip_cs = 2, screen_cs = 3 };
    enum view_projection { unknown_view = 0, parallel_view = 1, perspective_view = 2 };
    // Continuity of a curve at a parameter: C the derivatives, G the unit tangents (and curvature).
    enum continuity : int {
        unknown_continuity = 0,
        C0_continuous = 1,
        C1_continuous = 2,
        G1_continuous = 4,
        G2_continuous = 5
    };
};

struct KAM_PLATFORM_API ON_COMPONENT_INDEX {
    enum TYPE : int { invalid_type = 0, brep_edge = 2, brep_face = 3, brep_trim = 4, idef_part = 21 };
    ON_COMPONENT_INDEX() = default;
    ON_COMPONENT_INDEX(TYPE type, int index) : m_type(type), m_index(index) {}
    bool IsIDefComponentIndex() const { return m_type == idef_part; }
    bool operator==(const ON_COMPONENT_INDEX& other) const {
        return m_type == other.m_type && m_index == other.m_index;
    }
    bool operator!=(const ON_COMPONENT_INDEX& other) const { return !(*this == other); }

    TYPE m_type = invalid_type;
    int m_index = -1;
};
