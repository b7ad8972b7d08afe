// KAM_ShadedAnalysisDisplay: the base of the host conduits that draw shaded (false-colour) analyses;
// every one is in a process-wide list, so that the page export can ask each for its colour ramp and
// its triangles.
#pragma once

#include "platform/rhino/rhino_display_conduit.h"

class KAM_ShadedAnalysisDisplay : public CRhinoDisplayConduit {
public:
    // In channel 0x80, appended at the end of the list. Enabled at once: the derived displays draw
    // whenever they hold meshes, and none of them would ever switch itself on.
    KAM_ShadedAnalysisDisplay();
    ~KAM_ShadedAnalysisDisplay() override;  // unlinks it

    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int channel, bool& terminate) override = 0;
    // The ramp's colours, red, green, blue a entry, owned by the display; the base has none.
    virtual const unsigned char* GetColorRamp(int& count);
    // New arrays freed by the caller with delete[]: 9 position and 9 normal floats and 3 texture
    // coordinates (the value's place in the ramp, 0 to 1) a triangle. The base answers 0 and none.
    virtual void GetMeshBuffers(int& triangleCount, float*& positions, float*& normals, float*& textureCoordinates);

    // The list, oldest first.
    static KAM_ShadedAnalysisDisplay* First();
    KAM_ShadedAnalysisDisplay* Next() const { return m_next; }

private:
    KAM_ShadedAnalysisDisplay* m_previous = nullptr;
    KAM_ShadedAnalysisDisplay* m_next = nullptr;
};
