// KAM_ShadedNormalCurvatureDisplay: the conduit of the shaded normal curvature analysis. Values inside
// [lower, upper] run through 64 hues from blue to red, values below are black and above white; where a
// value mesh was refined along the two levels, its pieces are drawn instead of the faces they divide,
// so that black and white end on the iso-lines.
#pragma once

#include <memory>

#include "analysis/shaded/mesh_refinement.h"
#include "analysis/shaded/shaded_curvature_display.h"
#include "platform/opennurbs/on_point.h"

class KAM_ShadedNormalCurvatureDisplay : public KAM_ShadedCurvatureDisplay {
public:
    KAM_ShadedNormalCurvatureDisplay();
    ~KAM_ShadedNormalCurvatureDisplay() override;

    // Draws in channel 0x80 only, with meshes, while no light lines show. Always true.
    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int drawChannel, bool& terminate) override;
    // 66 entries: black, the 64 hues, white; the threshold ramp as the base's.
    void BuildColorRamp() override;

    // The texture coordinate of a value over the data range and [lower, upper]: the middle for unset
    // values or an empty range, the black or white texel outside, the hue texels inside.
    double TexCoordOf(double value) const;
    void SetTexCoord(double value) const;
    void DrawUnrefinedFaces(int mesh, bool shade, const ON_3dVector& camera) const;
    void DrawRefinedFaces(int mesh, bool shade, const ON_3dVector& camera) const;
    // The data minimum and maximum over the meshes, as a draw finds them (empty entries skipped).
    void UpdateDataRange();

    std::unique_ptr<KAM_ON_MeshRefinementArray> m_refinements;
    double m_halfTexel = 1.0 / 132.0;
    double m_scale = 63.0 / 66.0;
};
