// KAM_ShadedCurvatureDisplay: the conduit that draws value meshes in false colour, as a 1D texture of
// a colour ramp shaded by the angle to the camera, and hands its meshes and ramp to the page export.
// The shaded normal curvature and shaded deviation displays derive from it.
#pragma once

#include <memory>

#include "analysis/shaded/value_mesh.h"
#include "display/host/shaded_analysis_display.h"

class KAM_ShadedCurvatureDisplay : public KAM_ShadedAnalysisDisplay {
public:
    KAM_ShadedCurvatureDisplay();
    ~KAM_ShadedCurvatureDisplay() override;

    // Draws in channel 0x80 only, with meshes, while no light lines show. Always true.
    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool& terminate) override;
    // The gradient ramp in gradient mode, else the threshold ramp.
    const unsigned char* GetColorRamp(int& count) override;
    // Triangles of all meshes (a quad as two), texture coordinates by TexCoord over the meshes' range.
    // A mesh without vertex normals gives its faces' normals.
    void GetMeshBuffers(int& triangleCount, float*& positions, float*& normals, float*& textureCoordinates) override;
    // The gradient ramp of 64 hues from blue to red and the threshold ramp (green, yellow, red).
    virtual void BuildColorRamp();
    virtual void FreeBuffers();

    // The ramp coordinate of a value, 0 to 1: the middle for unset (and NaN) values; in threshold mode
    // 0.9 or 0.1; in gradient mode the place in [lower, upper] (the meshes' range when they are equal),
    // clamped to [0.01, 0.99], and the middle when the range is empty or the values all but equal.
    double TexCoord(double value) const;
    // The range over the meshes, as a draw finds it.
    void UpdateRange();

    std::unique_ptr<KAM_ON_ValueMeshArray> m_valueMeshes;
    bool m_gradient = true;
    double m_lower = -1.0;
    double m_upper = -1.0;
    double m_rangeMinimum = 1.0;
    double m_rangeMaximum = -1.0;
    int m_gradientRampCount = 0;
    std::unique_ptr<unsigned char[]> m_gradientRamp;
    int m_thresholdRampCount = 0;
    std::unique_ptr<unsigned char[]> m_thresholdRamp;
};
