// The GL state the false-colour conduits draw in: a 1D colour ramp as a texture over filled,
// unlit, depth-tested polygons.
#pragma once

// Saves the enable, texture, polygon, lighting and current state, loads the RGB ramp of count texels
// as a clamped, linearly filtered 1D texture and switches texturing on.
void BeginRampTexture(const unsigned char* ramp, int count);
// Switches texturing off and restores the saved state.
void EndRampTexture();
