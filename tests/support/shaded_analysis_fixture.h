// FixtureShadedAnalysisDisplay: a shaded-analysis display with a ramp of n colours and t triangles
// in the plane z = 0 (cells of 0.05, 40 a row, two triangles a cell), for the page export's tests.
#pragma once

#include <vector>

#include "display/host/shaded_analysis_display.h"

class FixtureShadedAnalysisDisplay : public KAM_ShadedAnalysisDisplay {
public:
    FixtureShadedAnalysisDisplay(int rampEntries, int triangles) : m_triangles(triangles) {
        for (int i = 0; i < rampEntries; ++i)
            m_ramp.insert(m_ramp.end(),
                          {static_cast<unsigned char>(255 * i / (rampEntries > 1 ? rampEntries - 1 : 1)), 0,
                           static_cast<unsigned char>(255 - 255 * i / (rampEntries > 1 ? rampEntries - 1 : 1))});
    }
    bool ExecConduit(CRhinoDisplayPipeline&, unsigned int, bool&) override { return true; }
    const unsigned char* GetColorRamp(int& count) override {
        count = static_cast<int>(m_ramp.size() / 3);
        return m_ramp.empty() ? nullptr : m_ramp.data();
    }
    void GetMeshBuffers(int& triangleCount, float*& positions, float*& normals, float*& textureCoordinates) override {
        triangleCount = m_triangles;
        positions = new float[static_cast<size_t>(m_triangles) * 9 + 1];
        normals = new float[static_cast<size_t>(m_triangles) * 9 + 1];
        textureCoordinates = new float[static_cast<size_t>(m_triangles) * 3 + 1];
        for (int t = 0; t < m_triangles; ++t) {
            const int cell = t / 2;
            const float x = static_cast<float>(cell % 40) * 0.05f, y = static_cast<float>(cell / 40) * 0.05f, d = 0.05f;
            const float corners[9] = {x, y, 0, x + d, t % 2 ? y + d : y, 0, t % 2 ? x : x + d, y + d, 0};
            for (int k = 0; k < 9; ++k) {
                positions[9 * t + k] = corners[k];
                normals[9 * t + k] = k % 3 == 2 ? 1.0f : 0.0f;
            }
            for (int k = 0; k < 3; ++k) textureCoordinates[3 * t + k] = static_cast<float>((t + k) % 10) / 10.0f;
        }
    }

private:
    std::vector<unsigned char> m_ramp;
    int m_triangles;
};
