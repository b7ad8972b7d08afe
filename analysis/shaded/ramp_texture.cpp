// The GL state of the false-colour conduits: a 1D colour ramp as a texture; see ramp_texture.h.
#include "analysis/shaded/ramp_texture.h"

#include "platform/gl/gl_api.h"

void BeginRampTexture(const unsigned char* ramp, int count) {
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_POLYGON_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    glBindTexture(GL_TEXTURE_1D, 0);
    gluBuild1DMipmaps(GL_TEXTURE_1D, 3, count, GL_RGB, GL_UNSIGNED_BYTE, ramp);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glEnable(GL_TEXTURE_1D);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
}

void EndRampTexture() {
    glDisable(GL_TEXTURE_1D);
    glPopAttrib();
}
