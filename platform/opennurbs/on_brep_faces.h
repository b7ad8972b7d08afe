// What the brep and the mesher share about faces. Internal to the stand-in.
#pragma once

class ON_BrepFace;

namespace on_brep {

// A face without loops, or with one outer loop whose trims all run along sides of the surface's
// domain (W, S, E or N iso, seams and singular trims included): the whole surface.
bool IsUntrimmedFace(const ON_BrepFace& face);

}  // namespace on_brep
