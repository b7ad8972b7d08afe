// Display materials.
#include "platform/rhino/rhino_display_material.h"

void CDisplayPipelineMaterial::Initialize(bool flag) {
    m_FrontMaterial = ON_Material();
    m_BackMaterial = ON_Material();
    m_initialize_flag = flag;
}

void CDisplayPipelineMaterial::SetTransparency(double transparency) {
    const double t = transparency > 1.0 ? 1.0 : transparency > 0.0 ? transparency : 0.0;  // NaN gives opaque
    m_FrontMaterial.SetTransparency(t);
    m_BackMaterial.SetTransparency(t);
}
