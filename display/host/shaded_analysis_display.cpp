// The process-wide list of shaded-analysis displays.
#include "display/host/shaded_analysis_display.h"

namespace {

// Created, destroyed and walked on the user-interface thread only.
KAM_ShadedAnalysisDisplay* g_first = nullptr;
KAM_ShadedAnalysisDisplay* g_last = nullptr;

}  // namespace

KAM_ShadedAnalysisDisplay::KAM_ShadedAnalysisDisplay()
    : CRhinoDisplayConduit(channel_post_draw_objects, true), m_previous(g_last) {
    if (g_last)
        g_last->m_next = this;
    else
        g_first = this;
    g_last = this;
    Enable();
}

KAM_ShadedAnalysisDisplay::~KAM_ShadedAnalysisDisplay() {
    if (m_previous)
        m_previous->m_next = m_next;
    else
        g_first = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    else
        g_last = m_previous;
}

const unsigned char* KAM_ShadedAnalysisDisplay::GetColorRamp(int& count) {
    count = 0;
    return nullptr;
}

void KAM_ShadedAnalysisDisplay::GetMeshBuffers(int& triangleCount, float*& positions, float*& normals,
                                               float*& textureCoordinates) {
    triangleCount = 0;
    positions = normals = textureCoordinates = nullptr;
}

KAM_ShadedAnalysisDisplay* KAM_ShadedAnalysisDisplay::First() { return g_first; }
